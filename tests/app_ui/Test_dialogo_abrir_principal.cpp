// Command 701 through the real main window with the program's extended open
// dialog: the file made current in the dialog's list (as a click or the
// keyboard does) reaches the preview, whose worker thread draws the GPX
// track into the paint box; the dialog's screenshot is kept.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Color_ig.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Principal_prueba.h"
#include "Test_util.h"
#include "Unit_form_fileopendialog_vetra.h"
#include "Unit_frame_previsualizacion.h"

namespace {

const char* const kGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"prueba\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<trk><name>Vuelta</name><trkseg>\n"
    "<trkpt lat=\"41.5000000\" lon=\"2.0000000\"><ele>800</ele></trkpt>\n"
    "<trkpt lat=\"41.5400000\" lon=\"2.0600000\"><ele>900</ele></trkpt>\n"
    "<trkpt lat=\"41.5000000\" lon=\"2.1200000\"><ele>850</ele></trkpt>\n"
    "<trkpt lat=\"41.4600000\" lon=\"2.0600000\"><ele>820</ele></trkpt>\n"
    "</trkseg></trk></gpx>\n";

class DialogoAbrir : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    Pon_Dialogo_Extendido(Dialogo_Vetra);
  }
  void TearDown() override {
    Pon_Dialogo_Extendido({});
    prueba::Principal::TearDown();
  }
  // Pixels of the preview that are neither the button face nor the name's
  // black and white: the track's line; with a margin, only those that far
  // from the left, right and bottom edges.
  static int Pixeles_Linea(const QImage& imagen, int margen = -1) {
    const TColorIG cara = TColorIG::Color_Boton();
    const QRgb c = qRgb(cara.valor & 0xFF, (cara.valor >> 8) & 0xFF, (cara.valor >> 16) & 0xFF);
    int n = 0;
    for (int y = 20; y < imagen.height(); ++y)
      for (int x = 0; x < imagen.width(); ++x) {
        if (margen >= 0 && x >= margen && x < imagen.width() - margen && y < imagen.height() - margen) continue;
        const QRgb v = imagen.pixel(x, y) | 0xFF000000u;
        if (v != c && v != 0xFFFFFFFFu && v != 0xFF000000u) ++n;
      }
    return n;
  }
  test::Temp_Dir dir;
};

TEST_F(DialogoAbrir, Command701DrawsTheCurrentGpxTrackInThePreview) {
  const std::string gpx = dir.File("vuelta.gpx");
  test::Write_File(gpx, kGpx);
  ASSERT_TRUE(config->Preview_in_FileOpen.Valor());
  bool visto = false;
  int linea = 0, borde = -1;
  std::string fichero;
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TVetraOpenDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr) << "701 opens the extended dialog";
    visto = true;
    d->setDirectory(QString::fromStdString(dir.Path()));
    auto* lista = d->findChild<QListView*>("listView");
    ASSERT_NE(lista, nullptr);
    // The folder is read in the background: wait for its one file, then make
    // it current as the user's click does.
    QModelIndex indice;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!indice.isValid() && std::chrono::steady_clock::now() < fin) {
      QCoreApplication::processEvents();
      if (lista->model()) indice = lista->model()->index(0, 0, lista->rootIndex());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(indice.isValid()) << "the folder's file is listed";
    lista->setCurrentIndex(indice);
    QWidget* caja = d->FramePreview->PaintBox;
    ASSERT_GT(caja->width(), 100);
    ASSERT_GT(caja->height(), 100);
    QImage imagen;
    while (std::chrono::steady_clock::now() < fin) {
      QCoreApplication::processEvents();
      imagen = caja->grab().toImage();
      linea = Pixeles_Linea(imagen);
      if (linea > 40 && !d->FramePreview->TimerRepaint->isActive()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    borde = Pixeles_Linea(imagen, 6);
    fichero = d->FramePreview->Fichero.Texto();
    if (const char* carpeta = std::getenv("SENDERIX_GRAB_DIR"))
      d->grab().save(QString(carpeta) + "/dialogo_abrir_701.png");
    d->reject();
  });
  w->Ejecutar_Comanda(701);
  ASSERT_TRUE(visto);
  EXPECT_EQ(std::filesystem::path(fichero), std::filesystem::path(gpx));
  EXPECT_GT(linea, 40) << "the track's line in the preview";
  // Fitted with a margin, although Mercator stretches it by 1.34 here.
  EXPECT_EQ(borde, 0) << "the track overflows the preview";
}

}  // namespace
