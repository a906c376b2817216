// The calibration wizard in the real main window: a new picture opens in
// the bottom panel's wizard and is drawn in its own pixels; clicks on the map
// frame set the points, two complete points turn the view to coordinates with
// the picture where it was, and OK saves the IMP, indexes it and closes the
// wizard. Command 307 calibrates the one loaded map; Cancel asks first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QAction>
#include <QTabWidget>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_form_lista_mapas_disp.h"
#include "Unit_frame_lista_mapas.h"
#include "Unit_frame_calibrar_inferior.h"

namespace {

class CalibracionPrincipal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override {
    cajas = prueba::Cajas::Instala();
    // Left half red, right half blue, the bottom rows green.
    QImage im(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) im.setPixel(x, y, y >= 60 ? qRgb(0, 255, 0) : x < 100 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    foto = dir.File("foto.png");
    ASSERT_TRUE(im.save(QString::fromStdString(foto)));
  }
  void TearDown() override {
    cajas->Quita();
    // The maps opened here leave the shared settings as they were.
    TConfigRecent& recientes = config->Recent_Maps;
    for (int i = 0; i < recientes.Num_Elems(); ++i)
      if (recientes.Existe(i)) recientes.Elem(i).Vacia();
  }
  static void Bombea(TAForm_DorodEDE& w) {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
    if (w.Frame_2D()->Repintado_Pendiente()) w.Frame_2D()->Repinta_Ahora();
  }
  // The device point of a picture pixel in the map frame.
  static TPointIG Punto_De(TAForm_DorodEDE& w, TMapa& m, const vector2D& pixel) {
    vector2D d;
    EXPECT_TRUE(m.Pixel_a_Dispositivo(w.Visor()->Contexto, pixel, d));
    return TPointIG(int(std::lround(d.x)), int(std::lround(d.y)));
  }
  static void Clic(TAForm_DorodEDE& w, const TPointIG& p) {
    w.Frame_2D()->Raton_Pulsado(p, Qt::LeftButton, Qt::NoModifier);
    w.Frame_2D()->Raton_Soltado(p, Qt::LeftButton, Qt::NoModifier);
  }
  // Point i: its coordinate shown on its page, then a click on its pixel.
  static void Completa(TAForm_DorodEDE& w, int i, const vector2D& pixel, const TPuntoCoord& c) {
    TFrame_Calibrar_Inferior* f = w.Frame_Calibracion();
    TMapa& m = *f->Mapa();
    // As a click on the tab: the page left is saved first.
    f->PageControl_CalibrarChanging();
    f->Ir_A_Pagina(f->Primera_Pagina_Punto() + i);
    m.Puntos.Punto(i).Coordenada.Asigna_Grados(c);
    f->Pagina_Punto(i)->Muestra_Coordenada();
    Clic(w, Punto_De(w, m, pixel));
  }
  static QRgb Color_En(TAForm_DorodEDE& w, const TPointIG& p) {
    const QImage im = w.Frame_2D()->PaintBoxGPS->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return im.pixel(p.x, p.y) & 0xFFFFFF;
  }

  test::Temp_Dir dir;
  std::string foto;
  std::shared_ptr<prueba::Cajas> cajas;
};

TEST_F(CalibracionPrincipal, NewPictureIsCalibratedByClicksAndSaved) {
  TAForm_DorodEDE w;
  w.resize(900, 700);
  w.show();
  Bombea(w);
  ASSERT_TRUE(w.Calibra_Imagen_Nueva(foto.c_str()));
  TFrame_Calibrar_Inferior* f = w.Frame_Calibracion();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->Num_Paginas(), 4);
  // The bottom panel opens at the wizard's own height, not at its header's.
  QWidget* inferior = w.findChild<QWidget*>("PanelFramesInferiores");
  ASSERT_NE(inferior, nullptr);
  EXPECT_EQ(inferior->height(), 293);
  TDatos_DorodEDEwin& v = *w.Visor();
  EXPECT_EQ(v.Modo_Edicion, 1);
  EXPECT_TRUE(v.Contexto.Coordenadas_Planas);
  TMapa& m = *f->Mapa();
  EXPECT_EQ(m.Ancho, 200);
  Bombea(w);
  // The picture in its own pixels: red on the left, blue on the right, green at the bottom.
  const TPointIG rojo = Punto_De(w, m, {50, 30}), azul = Punto_De(w, m, {150, 30});
  EXPECT_EQ(Color_En(w, rojo), 0xFF0000u);
  EXPECT_EQ(Color_En(w, azul), 0x0000FFu);
  EXPECT_EQ(Color_En(w, Punto_De(w, m, {100, 75})), 0x00FF00u);
  // Two points of a picture of 10 m pixels at 41.4 N.
  const TRectIG r = w.Visor()->Contexto.Rect_Vista;
  const vector2D centro((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  vector2D pixel_centro;
  ASSERT_TRUE(m.Dispositivo_a_Pixel(w.Visor()->Contexto, centro, pixel_centro));
  Completa(w, 0, {20, 20}, TPuntoCoord(2.0, 41.41));
  EXPECT_FALSE(f->Calibrado());
  Completa(w, 1, {180, 80}, TPuntoCoord(2.019157, 41.404597));
  ASSERT_TRUE(f->Calibrado());
  EXPECT_FALSE(v.Contexto.Coordenadas_Planas);
  Bombea(w);
  // The picture stayed where it was: the same pixel under the centre, the
  // rest within the small turn of the grid north.
  EXPECT_EQ(Color_En(w, rojo), 0xFF0000u);
  EXPECT_EQ(Color_En(w, azul), 0x0000FFu);
  vector2D ahora_centro;
  ASSERT_TRUE(m.Dispositivo_a_Pixel(w.Visor()->Contexto, centro, ahora_centro));
  EXPECT_NEAR(ahora_centro.x, pixel_centro.x, 1.0);
  EXPECT_NEAR(ahora_centro.y, pixel_centro.y, 1.0);
  const TPointIG despues = Punto_De(w, m, {50, 30});
  EXPECT_LE(std::abs(despues.x - rojo.x) + std::abs(despues.y - rojo.y), 4);
  // OK: the save-as dialog, the box, the index; the wizard closes.
  const std::string imp = dir.File("foto.imp");
  cajas->Ficheros.push_back({imp});
  f->BotOkClick();
  Bombea(w);
  EXPECT_TRUE(std::filesystem::exists(imp));
  EXPECT_EQ(w.Frame_Calibracion(), nullptr);
  EXPECT_NE(v.Indice_Mapas->Busca_Mapa(imp.c_str()), nullptr);
  EXPECT_EQ(v.Modo_Edicion, 0);
  ASSERT_EQ(v.Charts.Num_Mapas(), 1);
  EXPECT_STREQ(v.Charts.Mapa_Actual()->Fichero.Texto(), imp.c_str());

  // The indexed map is offered by the multi-selection menu's maps-available
  // entry for a band over it, and the chosen one opens.
  // The closed wizard gave its height back to the map view.
  const TPointIG aqui = Punto_De(w, *v.Charts.Mapa_Actual(), {50, 30});
  const TRectIG banda(aqui.x - 5, aqui.y - 5, aqui.x + 5, aqui.y + 5);
  v.Charts.Cierra_Todos();
  int listados = -1;
  w.OnMapasDisponibles = [&](TIndiceMapas& indice, const TPuntoCoord& c1, const TPuntoCoord& c2, std::string& f) {
    TForm_Lista_Mapas_Disp d;
    d.Prepara(indice, c1, c2);
    listados = d.Mapas.Num_Elems();
    d.Frame_Lista_Mapas1->Pon_Fila(0);
    d.BotOkClick();
    d.Suelta();
    f = d.Fichero_Elegido.Texto();
    return d.result() == QDialog::Accepted;
  };
  v.Contexto.Rect_Seleccion = banda;
  w.Frame_2D()->PupupSelectBuscarMapaRectLista->trigger();
  Bombea(w);
  EXPECT_EQ(listados, 1);
  bool abierto = false;
  for (int i = 0; i < v.Charts.Num_Mapas(); ++i) abierto |= v.Charts.Mapa(i).Fichero.Igual(imp.c_str());
  EXPECT_TRUE(abierto);
}

// Command 306 (open an image as a map) closes everything open, asks for the
// picture and opens it in the calibration wizard as the active map.
TEST_F(CalibracionPrincipal, Command306ClosesEverythingAndOpensThePictureToCalibrate) {
  TAForm_DorodEDE w;
  w.resize(900, 700);
  w.show();
  Bombea(w);
  TDatos_DorodEDEwin& v = *w.Visor();
  ASSERT_TRUE(w.Abre_Fichero(test::Fixture("trk_ridge.trk").c_str(), false));
  ASSERT_EQ(v.Vuelos.Num_Tracks(), 1);
  // A cancelled dialog opens nothing; what was open is closed all the same.
  w.Ejecutar_Comanda(306);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  EXPECT_EQ(cajas->Dialogos[0].title, Idioma_Mapas.Texto(23));
  EXPECT_EQ(v.Vuelos.Num_Tracks(), 0);
  EXPECT_EQ(v.Charts.Num_Mapas(), 0);
  EXPECT_EQ(w.Frame_Calibracion(), nullptr);

  ASSERT_TRUE(w.Abre_Fichero(test::Fixture("trk_ridge.trk").c_str(), false));
  cajas->Ficheros.push_back({foto});
  w.Ejecutar_Comanda(306);
  Bombea(w);
  EXPECT_EQ(v.Vuelos.Num_Tracks(), 0);
  ASSERT_EQ(v.Charts.Num_Mapas(), 1);
  TFrame_Calibrar_Inferior* f = w.Frame_Calibracion();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Mapa(), v.Charts.Mapa_Actual());
  EXPECT_EQ(f->Mapa()->Ancho, 200);
  EXPECT_EQ(v.Activo(), static_cast<TElementoGPS*>(v.Charts.Mapa_Actual()));
  EXPECT_EQ(v.Modo_Edicion, 1);
  // Cancel without asking: the picture is not kept.
  cajas->Respuestas.push_back(plat::IDYES);
  f->BotCancelarClick();
  Bombea(w);
}

TEST_F(CalibracionPrincipal, Command307CalibratesTheLoadedMapAndCancelAsks) {
  TAForm_DorodEDE w;
  w.resize(900, 700);
  w.show();
  Bombea(w);
  // Nothing loaded: no wizard.
  w.Ejecutar_Comanda(307);
  EXPECT_EQ(w.Frame_Calibracion(), nullptr);
  ASSERT_TRUE(w.Calibra_Imagen_Nueva(foto.c_str()));
  TFrame_Calibrar_Inferior* f = w.Frame_Calibracion();
  Completa(w, 0, {20, 20}, TPuntoCoord(2.0, 41.41));
  Completa(w, 1, {180, 80}, TPuntoCoord(2.019157, 41.404597));
  cajas->Ficheros.push_back({dir.File("foto.imp")});
  f->BotOkClick();
  Bombea(w);
  ASSERT_EQ(w.Frame_Calibracion(), nullptr);
  w.Ejecutar_Comanda(307);
  f = w.Frame_Calibracion();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Calibrado());
  EXPECT_EQ(f->Num_Paginas(), 4);
  // Opened again, hidden panel and all, at the wizard's height.
  Bombea(w);
  EXPECT_EQ(w.findChild<QWidget*>("PanelFramesInferiores")->height(), 293);
  // Cancel, No: the wizard stays; Yes: it goes and the saved map stays.
  cajas->Respuestas.push_back(plat::IDNO);
  f->BotCancelarClick();
  Bombea(w);
  EXPECT_NE(w.Frame_Calibracion(), nullptr);
  cajas->Respuestas.push_back(plat::IDYES);
  f->BotCancelarClick();
  Bombea(w);
  EXPECT_EQ(w.Frame_Calibracion(), nullptr);
  EXPECT_EQ(w.Visor()->Charts.Num_Mapas(), 1);
}

// A picture without a calibration of its own starts in the configured default
// projection; a text that does not read gives the automatic one (19).
TEST_F(CalibracionPrincipal, APictureOpenedAsAMapTakesTheDefaultProjection) {
  const std::string antes = config->Default_Projection.Valor();
  struct Caso {
    const char* texto;
    int tipo;
  } casos[] = {{"19,Automatic,0", 19}, {"1,Lat/Long,", 1}, {"0,UTM,31,N,", 0},
               {"99,Nonsense,1,", 19}, {"", 19}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    config->Default_Projection.Set_Valor(c.texto);
    TAForm_DorodEDE w;
    w.resize(900, 700);
    w.show();
    Bombea(w);
    cajas->Ficheros.push_back({foto});
    w.Ejecutar_Comanda(306);
    Bombea(w);
    TFrame_Calibrar_Inferior* f = w.Frame_Calibracion();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Mapa()->Proyeccion_Mapa.Tipo(), c.tipo);
    cajas->Respuestas.push_back(plat::IDYES);
    f->BotCancelarClick();
    Bombea(w);
  }
  config->Default_Projection.Set_Valor(antes.c_str());
}

}  // namespace
