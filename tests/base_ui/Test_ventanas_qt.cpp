/*
 * Exercises a text grid, the folder chooser, the file icon writer and window opacity on real Qt
 * widgets. The grid tests share a fixture that ties a TRejillaTexto to a QTableWidget and adds
 * three columns before each test. The folder chooser blocks in a modal dialog, so its tests first
 * arm Con_Dialogo, whose timer acts on the dialog from within its event loop. The other tests
 * check the file written or the widget changed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Test_util.h"
#include "Unit_frame_ventanas.h"
#include "Ventanas.h"

namespace {

// Runs `accion` on the file dialog once it is up.
void Con_Dialogo(std::function<void(QFileDialog*)> accion) {
  // The timer is on the heap because it must outlive this function. It ticks until the active
  // modal widget is a file dialog, then stops and deletes itself, so `accion` runs once.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, accion] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      accion(d);
    }
  });
  timer->start();
}

struct Table : ::testing::Test {
  QTableWidget grid;
  TRejillaTexto t;
  void SetUp() override {
    // The grid must be attached before columns are added, since they are created in it. Each call
    // returns the index of the new column.
    t.Rejilla = &grid;
    EXPECT_EQ(t.Anade_Columna("Nombre", 120), 0);
    EXPECT_EQ(t.Anade_Columna("Fecha", 80), 1);
    EXPECT_EQ(t.Anade_Columna("Notas", 60), 2);
  }
  // A cell without an item reads as empty text, so a cell never filled and a blank one look the
  // same.
  std::string Celda(int f, int c) {
    auto* i = grid.item(f, c);
    return i ? i->text().toStdString() : std::string();
  }
};

TEST_F(Table, ColumnsAndTabSeparatedRows) {
  EXPECT_EQ(grid.columnCount(), 3);
  EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "Fecha");
  EXPECT_EQ(grid.columnWidth(0), 120);
  t.Vacia();
  EXPECT_EQ(t.Num_Filas(), 0);
  EXPECT_EQ(t.Anade_Fila("a\tb"), 0);
  EXPECT_EQ(t.Anade_Fila("x\t\tz"), 1);
  EXPECT_EQ(t.Num_Filas(), 2);
  EXPECT_EQ(Celda(0, 0), "a");
  EXPECT_EQ(Celda(0, 1), "b");
  EXPECT_EQ(Celda(0, 2), "");
  EXPECT_EQ(Celda(1, 0), "x");
  EXPECT_EQ(Celda(1, 1), "");  // two tabs in a row: the middle cell is empty
  EXPECT_EQ(Celda(1, 2), "z");
  t.Vacia();
  EXPECT_EQ(t.Num_Filas(), 0);
  t.Borra_Columnas();
  EXPECT_EQ(grid.columnCount(), 0);
  EXPECT_EQ(t.Num_Columnas(), 0);
}

TEST_F(Table, SelectingRows) {
  t.Vacia();
  // The result is 0 here too, the same as for a selected first row. The current row of -1 is what
  // tells an empty table apart.
  EXPECT_EQ(t.Selecciona_Fila(3), 0);  // empty table
  EXPECT_EQ(t.Fila_Actual(), -1);
  for (const char* f : {"1", "2", "3", "4"}) t.Anade_Fila(f);
  EXPECT_EQ(t.Selecciona_Fila(99), 3);  // past the end: the last row
  EXPECT_EQ(t.Fila_Actual(), 3);
  EXPECT_EQ(t.Selecciona_Fila(-5), 0);
  EXPECT_EQ(t.Fila_Actual(), 0);
  EXPECT_EQ(t.Num_Seleccionadas(), 1);
  EXPECT_EQ(t.Selecciona_Fila(2), 2);
  // The range covers rows 1 to 3 across all three columns: nine cells, counted as three rows. Row
  // 2 was already selected and isn't counted twice.
  grid.setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 2), true);
  EXPECT_EQ(t.Num_Seleccionadas(), 3);
  // Filled with -1, which is no valid row, so entries that weren't written can be recognised.
  int filas[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(t.Filas_Seleccionadas(filas, 2), 2);
  EXPECT_EQ(filas[0], 1);
  EXPECT_EQ(filas[1], 2);
  EXPECT_EQ(filas[2], -1);  // never past the capacity
  EXPECT_EQ(t.Filas_Seleccionadas(filas, 8), 3);
  EXPECT_EQ(filas[2], 3);
  grid.setCurrentCell(-1, -1);
  EXPECT_EQ(t.Fila_Actual(), -1);
}

TEST(FolderChooser, CancelLeavesTheFolderAlone) {
  test::Temp_Dir dir;
  DString carpeta(dir.Path().c_str());
  QString abierto;
  Con_Dialogo([&](QFileDialog* d) {
    // Noted while the dialog is up, to check afterwards that it opened on the folder passed in.
    abierto = d->directory().absolutePath();
    d->reject();
  });
  EXPECT_FALSE(Selecciona_Directorio(nullptr, "Elige", carpeta));
  EXPECT_EQ(abierto.toStdString(), QDir(QString::fromStdString(dir.Path())).absolutePath().toStdString());
  EXPECT_STREQ(carpeta.Texto(), dir.Path().c_str());
}

TEST(FolderChooser, ChosenFolderIsReturnedAndSelectionReported) {
  test::Temp_Dir dir;
  QDir(QString::fromStdString(dir.Path())).mkdir("mapas");
  const std::string sub = dir.Path() + "/mapas";
  DString carpeta(dir.Path().c_str());
  std::vector<std::string> vistos;
  // Typed as a user types it: selectFile() leaves a focused name box alone.
  Con_Dialogo([&](QFileDialog* d) {
    auto* caja = d->findChild<QLineEdit*>("fileNameEdit");
    EXPECT_NE(caja, nullptr);
    if (caja) caja->setText("mapas");
    // accept() is protected in QFileDialog, so it is invoked by name. If the name box isn't found
    // the dialog is rejected, since otherwise it would stay open and block the test.
    QMetaObject::invokeMethod(d, caja ? "accept" : "reject", Qt::DirectConnection);
  });
  // A lambda without captures converts to a plain function pointer, so the vector travels through
  // the `void*` argument.
  auto anota = [](void* v, const char* ruta) {
    static_cast<std::vector<std::string>*>(v)->push_back(ruta);
  };
  EXPECT_TRUE(Selecciona_Directorio(nullptr, "Elige", carpeta, dir.Path().c_str(), anota, &vistos));
  EXPECT_STREQ(carpeta.Texto(), sub.c_str());
  ASSERT_FALSE(vistos.empty());
  // The first folder reported is the starting one, before anything is typed.
  EXPECT_EQ(vistos.front(), dir.Path());
}

TEST(FileIcon, WritesA24BitBitmapWithMagentaBackground) {
  test::Temp_Dir dir;
  test::Write_File(dir.File("datos.txt"), "hola");
  const std::string bmp = dir.File("icono.bmp");
  ASSERT_TRUE(Guarda_Icono_Fichero(dir.File("datos.txt").c_str(), bmp.c_str()));
  const std::string b = test::Read_File(bmp);
  ASSERT_GT(b.size(), 54u);
  EXPECT_EQ(b.substr(0, 2), "BM");
  // Reads four bytes, lowest first, as BMP headers store them. The cast to unsigned comes first so
  // that bytes above 127 don't extend their sign.
  auto le32 = [&](size_t o) {
    return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 |
           uint32_t(uint8_t(b[o + 2])) << 16 | uint32_t(uint8_t(b[o + 3])) << 24;
  };
  EXPECT_EQ(le32(2), b.size());
  // Width and height are at offsets 18 and 22 of the header. A BMP stored top-down has a negative
  // height, hence the absolute value below.
  const int ancho = int(le32(18)), alto = int(le32(22));
  EXPECT_GT(ancho, 0);
  EXPECT_EQ(uint8_t(b[28]) | uint8_t(b[29]) << 8, 24);  // bits per pixel
  QImage leida;
  ASSERT_TRUE(leida.load(QString::fromStdString(bmp)));
  EXPECT_EQ(leida.width(), ancho);
  EXPECT_EQ(std::abs(alto), leida.height());
  // Nothing is left translucent: each pixel is the icon's or the magenta key.
  EXPECT_FALSE(leida.hasAlphaChannel());
  int magenta = 0;
  for (int y = 0; y < leida.height(); ++y)
    for (int x = 0; x < leida.width(); ++x)
      if (leida.pixel(x, y) == qRgb(255, 0, 255)) ++magenta;
  // There must be some background but not only background: an image that is all magenta would mean
  // no icon was drawn.
  EXPECT_GT(magenta, 0);
  EXPECT_LT(magenta, leida.width() * leida.height());
  EXPECT_FALSE(Guarda_Icono_Fichero(dir.File("datos.txt").c_str(),
                                    (dir.Path() + "/no/existe/icono.bmp").c_str()));
}

TEST(LayeredWindows, OpacityThroughTheOfferedFunction) {
  Instala_Ventanas_Qt();
  TWinExFunc f;
  ASSERT_TRUE(f.Carga());
  ASSERT_NE(f.SetLayeredWindowAttributes, nullptr);
  QWidget w;
  w.resize(20, 20);
  EXPECT_TRUE(f.SetLayeredWindowAttributes(&w, 0, 128, TWinExFunc::LWA_ALPHA));
  // 128 of 255 is about 0.502; the tolerance allows for rounding.
  EXPECT_NEAR(w.windowOpacity(), 128 / 255.0, 0.01);
  EXPECT_FALSE(f.SetLayeredWindowAttributes(nullptr, 0, 128, TWinExFunc::LWA_ALPHA));
}

}  // namespace

namespace {

TEST(FolderChooser, OpensOnTheRootWhenTheFolderLiesOutside) {
  test::Temp_Dir dir;
  QDir(QString::fromStdString(dir.Path())).mkdir("raiz");
  const std::string raiz = dir.Path() + "/raiz";
  // The starting folder is the parent of the root, so it lies outside it. The dialog must open on
  // the root instead, and cancelling must still leave `carpeta` with its old value.
  DString carpeta(dir.Path().c_str());
  QString abierto;
  Con_Dialogo([&](QFileDialog* d) {
    abierto = d->directory().absolutePath();
    d->reject();
  });
  EXPECT_FALSE(Selecciona_Directorio(nullptr, "Elige", carpeta, raiz.c_str()));
  EXPECT_EQ(abierto.toStdString(), raiz);
  EXPECT_STREQ(carpeta.Texto(), dir.Path().c_str());
}

}  // namespace
