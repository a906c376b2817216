// The photo list frame: its column count by the frame's size, the shrinking
// of a preview into a 140-pixel row, its size answers, the rows of a real
// folder drawn (thumbnail, name, date, position, altitude), the selection
// followed both ways, the double click, the wheel and the context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Cjto_fotos.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Idc_vector.h"
#include "Jpeg_exif.h"
#include "Objetos_idc.h"
#include "Test_util.h"
#include "Unit_frame_lista_fotos.h"
#include "Vector_comandas.h"

namespace {

TEST(ListaFotos, ColumnsFollowTheWidthUnlessTheFrameIsTallAndNarrow) {
  struct Caso {
    int ancho, alto, columnas;
    bool multi;
  } casos[] = {{1000, 400, 3, true}, {320, 700, 0, false}, {320, 300, 0, true}, {321, 300, 1, true},
               {481, 300, 1, true},  {482, 300, 2, true},  {400, 701, 0, false}, {400, 700, 1, true},
               {2000, 100, 5, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << " x " << c.alto);
    bool multi = !c.multi;
    EXPECT_EQ(TFrame_Lista_Fotos::Columnas(c.ancho, c.alto, multi), c.columnas);
    EXPECT_EQ(multi, c.multi);
  }
}

TEST(ListaFotos, PreviewsShrinkInTenPixelStepsToFitTheRow) {
  struct Caso {
    int fila_ancho, w, h, pw, ph;
  } casos[] = {{300, 160, 120, 160, 120},  // 5 + 120 < 140: as is
               {300, 120, 160, 96, 130},   // 112 x 150, 104 x 140, 96 x 130
               {300, 200, 131, 200, 131},  // 5 + 131 = 136 fits
               {300, 200, 136, 185, 126},  // 141 > 140: one step
               {150, 160, 120, 39, 30}};   // narrower than the picture: down to 50 wide
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " in " << c.fila_ancho);
    const TRectIG r = TFrame_Lista_Fotos::Rect_Imagen(TRectIG(0, 0, c.fila_ancho, 140), c.w, c.h);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.Ancho(), c.pw);
    EXPECT_EQ(r.Alto(), c.ph);
  }
  // The steps of 120 x 160 one by one, from a row 140 high lower down.
  const TRectIG r = TFrame_Lista_Fotos::Rect_Imagen(TRectIG(0, 280, 300, 420), 120, 160);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 285);
  EXPECT_EQ(r.right, 106);
  EXPECT_EQ(r.bottom, 415);
}

class ListaFotosCarpeta : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::Carga_Idioma();
    test::Carga_Datums();
  }
  void SetUp() override {
    config_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = config_.get();
    std::filesystem::create_directories(dir_.File("g"));
    // Two photos with positions (one below sea level), one without.
    Foto("uno.jpg", "2024:05:01 12:00:05", 41.5, 2.25, 312.7);
    Foto("dos.JPG", "2024:05:02 08:30:00", 42.0, 3.0, -4);
    Foto("tres.jpg", "2024:05:03 18:00:00", 0, 0, 0, false);
    DString error;
    ASSERT_TRUE(carpeta.Abre(dir_.File("g").c_str(), error, nullptr)) << error.Texto();
    ASSERT_EQ(carpeta.Num_Fotos(), 3);
  }
  void TearDown() override { config = nullptr; }
  void Foto(const char* nombre, const char* fecha, double lat, double lon, double alt, bool gps = true) {
    const std::string f = dir_.File(std::string("g/") + nombre);
    // The first carries an EXIF thumbnail (a yellow disc on green).
    test::Write_File(f, test::Read_File(test::Fixture(gps ? "fotos/foto_ii.jpg" : "fotos/foto_sin_exif.jpg")));
    TJpegExif e;
    DString error;
    ASSERT_TRUE(e.Lee(f.c_str(), error));
    e.Pon_Tag(EXIF_IFD_EXIF, 912, 2, 19, fecha);
    e.Pon_Tag(EXIF_IFD0, Clave_Exif(0x8769), 4, 1, nullptr);
    if (gps) ASSERT_TRUE(e.Pon_Posicion(TPuntoCoord(lon, lat, float(alt))));
    ASSERT_TRUE(e.Graba(f.c_str(), error)) << error.Texto();
  }
  int Fila(const char* nombre) {
    for (int i = 0; i < lista.Num_Filas(); ++i)
      if (lista.ListBox->item(i)->text() == nombre) return i;
    return -1;
  }
  QImage Dibuja(int fila, bool seleccionada) {
    QImage imagen(400, 140, QImage::Format_RGB32);
    imagen.fill(Qt::gray);
    HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(&imagen));
    {
      TCanvasIG canvas(h);
      IDCdir dc(400, 140);
      dc.Set_Canvas(&canvas);
      lista.Dibuja_Fila(dc, fila, TRectIG(0, 0, 400, 140), seleccionada);
      dc.Set_Canvas(nullptr);
    }
    Libera_HDC(h);
    return imagen;
  }
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> config_;
  TFotos carpeta{nullptr};
  TFrame_Lista_Fotos lista;
};

TEST_F(ListaFotosCarpeta, RowsAreThePhotosOfTheFolder) {
  EXPECT_FALSE(lista.Lleno());
  lista.Carga(&carpeta);
  EXPECT_TRUE(lista.Lleno());
  ASSERT_EQ(lista.Num_Filas(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lista.Foto(i), &carpeta.Fotos.Elem(i));
  EXPECT_GE(Fila("dos.JPG"), 0);
  EXPECT_EQ(lista.Id_Carpeta(), carpeta.Id_Elemento());
  EXPECT_EQ(lista.Mensaje(TFrame_Lista_Fotos::MSG_ANCHO_PREFERIDO), 300);
  EXPECT_EQ(lista.Mensaje(TFrame_Lista_Fotos::MSG_ALTO_PREFERIDO), 210);
  // Resizing recomputes the columns.
  lista.show();
  lista.resize(1000, 400);
  QApplication::processEvents();
  EXPECT_TRUE(lista.Multicolumna());
  EXPECT_EQ(lista.Num_Columnas(), 3);
  lista.resize(320, 700);
  QApplication::processEvents();
  EXPECT_FALSE(lista.Multicolumna());
  EXPECT_EQ(lista.Num_Columnas(), 0);
  // Rows are 140 pixels high.
  lista.resize(300, 600);
  QApplication::processEvents();
  EXPECT_EQ(lista.ListBox->visualItemRect(lista.ListBox->item(1)).height(), 140);
  lista.hide();
}

TEST_F(ListaFotosCarpeta, ARowShowsThumbnailNameDateAndPosition) {
  lista.Carga(&carpeta);
  const int uno = Fila("uno.jpg");
  ASSERT_GE(uno, 0);
  const QImage normal = Dibuja(uno, false);
  const QImage elegida = Dibuja(uno, true);
  // The background: white, or the selection's dark blue.
  EXPECT_EQ(normal.pixel(390, 130) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(elegida.pixel(390, 130) & 0xFFFFFF, 0x0000AAu);
  // The 160 x 120 thumbnail drawn as it is at (10, 5): a yellow disc on green.
  const QColor centro(normal.pixel(90, 65));
  EXPECT_GT(centro.red(), 200);
  EXPECT_GT(centro.green(), 200);
  EXPECT_EQ(normal.pixel(90, 65), elegida.pixel(90, 65));
  // Text right of it (from x = 180): dark pixels in the name, date and position bands.
  auto oscuros = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 180; x < 400; ++x) n += QColor(normal.pixel(x, y)).lightness() < 100;
    return n;
  };
  EXPECT_GT(oscuros(5, 25), 20);    // name
  EXPECT_GT(oscuros(35, 59), 20);   // date and time
  EXPECT_GT(oscuros(79, 140), 20);  // position
  // Without a position nothing is written below the time.
  const QImage sin = Dibuja(Fila("tres.jpg"), false);
  if (const char* capturas = std::getenv("SENDERIX_CAPTURAS")) {
    normal.save(QString::fromUtf8(capturas) + "/fila_foto.png");
    elegida.save(QString::fromUtf8(capturas) + "/fila_foto_elegida.png");
    sin.save(QString::fromUtf8(capturas) + "/fila_foto_sin_posicion.png");
  }
  // (inside the row's outline)
  int n = 0;
  for (int y = 79; y < 138; ++y)
    for (int x = 180; x < 398; ++x) n += QColor(sin.pixel(x, y)).lightness() < 100;
  EXPECT_EQ(n, 0);
  // An empty row is only the background.
  const QImage vacia = Dibuja(7, false);
  EXPECT_EQ(vacia.pixel(90, 65) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ListaFotosCarpeta, SelectionIsFollowedBothWays) {
  TFotos otra(nullptr);
  DString error;
  ASSERT_TRUE(otra.Abre(dir_.File("g").c_str(), error, nullptr));
  std::vector<TFoto*> elegidas;
  std::vector<int> comandas;
  lista.OnFotoElegida = [&](TFoto* f) { elegidas.push_back(f); };
  lista.OnComanda = [&](int id) { comandas.push_back(id); };
  lista.Carga(&carpeta);
  // No row: a double click does nothing.
  lista.ListBoxDblClick();
  lista.ListBoxClick();
  EXPECT_TRUE(comandas.empty());
  EXPECT_TRUE(elegidas.empty());
  // The document selects a photo of another folder: that folder is listed
  // and the photo of the same name (ignoring case) selected.
  TFoto* dos = nullptr;
  for (TFoto* f : otra.Fotos)
    if (f->Fichero.Nombre() == DString("dos.JPG")) dos = f;
  ASSERT_NE(dos, nullptr);
  dos->Fichero.Cadena.Asigna((dir_.File("g/DOS.jpg")).c_str());
  lista.Sigue_Seleccion(dos);
  EXPECT_EQ(lista.Carpeta(), &otra);
  ASSERT_GE(lista.Fila_Seleccionada(), 0);
  EXPECT_EQ(lista.Foto(lista.Fila_Seleccionada()), dos);
  // A folder other than the one shown is loaded.
  lista.Sigue_Seleccion(&carpeta);
  EXPECT_EQ(lista.Carpeta(), &carpeta);
  // Clicks make the photo current; a double click shows it (2350).
  lista.Selecciona_Fila(1);
  lista.ListBoxClick();
  ASSERT_EQ(elegidas.size(), 1u);
  EXPECT_EQ(elegidas[0], lista.Foto(1));
  lista.ListBoxDblClick();
  EXPECT_EQ(comandas, std::vector<int>{2350});
  // The wheel moves the selection one row, never past the ends.
  lista.FrameMouseWheel(1);
  EXPECT_EQ(lista.Fila_Seleccionada(), 2);
  lista.FrameMouseWheel(1);
  EXPECT_EQ(lista.Fila_Seleccionada(), 2);
  for (int i = 0; i < 4; ++i) lista.FrameMouseWheel(-1);
  EXPECT_EQ(lista.Fila_Seleccionada(), 0);
  // A changed photo is marked modified.
  carpeta.Fotos.Elem(0).Desmarca_Modificado();
  lista.Elemento_Cambiado(&carpeta.Fotos.Elem(0));
  EXPECT_TRUE(carpeta.Fotos.Elem(0).Esta_Modificado());
}

TEST_F(ListaFotosCarpeta, TheContextMenuHoldsTheDocumentsCommandsForTheRow) {
  std::vector<TFoto*> elegidas;
  std::vector<int> comandas;
  int mostrado = 0;
  lista.OnFotoElegida = [&](TFoto* f) { elegidas.push_back(f); };
  lista.OnComanda = [&](int id) { comandas.push_back(id); };
  lista.OnComandasContexto = [](TVectorComandas& c) {
    c.Anyade_Comanda(2350);
    c.Anyade_Comanda(151);
  };
  lista.OnMuestraMenu = [&](QMenu* m, const QPoint&) {
    ++mostrado;
    ASSERT_EQ(m->actions().size(), 2);
    m->actions()[1]->trigger();
  };
  lista.Carga(&carpeta);
  // No row under the point and none selected: nothing.
  EXPECT_FALSE(lista.ListBoxContextPopup(QPoint(-1, -1)));
  EXPECT_EQ(mostrado, 0);
  lista.Selecciona_Fila(2);
  EXPECT_TRUE(lista.ListBoxContextPopup(QPoint(-1, -1)));
  EXPECT_EQ(mostrado, 1);
  ASSERT_EQ(elegidas.size(), 1u);
  EXPECT_EQ(elegidas[0], lista.Foto(2));
  EXPECT_EQ(comandas, std::vector<int>{151});
}

}  // namespace
