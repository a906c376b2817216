// The calibration wizard over a fake viewer: its pages for a new picture,
// clicks on the map, the switch between the picture's pixels and map
// coordinates with the picture kept in place, deleting and completing
// points, OK and its refusals, and the tab colours as drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>

#include "Cjto_polilineas.h"
#include "Dialogos_guion.h"
#include "Pintura_util.h"
#include "Unit_frame_calibrar_inferior.h"
#include "Unit_frame_calibrar_marcos.h"
#include "Unit_frame_proyecciones.h"
#include "Visor_calibracion.h"

namespace {

using namespace pintura_test;

constexpr double Mpp = 2.0;  // metres per picture pixel of the test picture

// The coordinate of a picture pixel in the test calibration (north up).
TPuntoCoord Coordenada_De(const vector2D& pixel) { return En_Metros(pixel.x * Mpp, -pixel.y * Mpp); }

class Visor_Falso : public TVisorCalibracion {
 public:
  Visor_Falso() : vista(400, 300, 1.0) {}
  IDC_Senderix& Vista() override { return vista; }
  void Refresca_Datos_Mapas() override { ++refrescos_datos; }
  void Redibuja() override {}
  void Refresca() override {}
  void Pon_Modo_Calibracion(int m) override { modo = m; }
  void Edita_Borde(TCjtoPolilineasCoords* c) override { borde = c; }
  void Termina_Edicion_Borde() override { borde = nullptr; }
  bool Editando_Borde() override { return borde != nullptr; }
  void Centra_En(double, double) override {}
  bool Elige_Baliza(TPuntoCoord& c) override {
    if (!baliza) return false;
    c = *baliza;
    return true;
  }
  bool Guarda_Mapa_Como(TMapa& m) override {
    if (destino.empty()) return false;
    m.Fichero.Asigna(destino.c_str());
    DString e;
    return m.Graba_IMP(destino.c_str(), e);
  }
  void Anyade_Indice_Mapas(const char* f) override { indice.push_back(f); }
  void Pitido() override { ++pitidos; }

  mapa_test::Mapa vista;
  TMapa* mapa = nullptr;
  int refrescos_datos = 0, modo = 0, pitidos = 0;
  TCjtoPolilineasCoords* borde = nullptr;
  const TPuntoCoord* baliza = nullptr;
  std::string destino;
  std::vector<std::string> indice;
};

class Asistente : public Entorno_Pintura {
 protected:
  void SetUp() override {
    Entorno_Pintura::SetUp();
    mapa = std::make_unique<TMapa>(nullptr);
    auto imagen = Imagen_Bloques(200, 100);
    mapa->Ancho = 200;
    mapa->Alto = 100;
    mapa->Imagen = imagen.release();
    mapa->Imagen_Girada = mapa->Imagen;
    mapa->Fichero_Imagen.Asigna(dir.File("foto.png").c_str());
    mapa->Proyeccion_Mapa.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    mapa->Datum = config->Datum.Valor();
    ASSERT_EQ(mapa->Puntos.Num(), 2);
    for (int i = 0; i < 2; ++i) mapa->Puntos.Punto(i).Activo = false;
    visor.mapa = mapa.get();
    visor.destino = dir.File("foto.imp");
    w = std::make_unique<TFrame_Calibrar_Inferior>();
    w->resize(749, 293);
    w->OnCerrar = [this] { ++cerrado; };
    w->Inicia(mapa.get(), &visor);
  }
  void TearDown() override {
    w->Termina();
    w.reset();
    Entorno_Pintura::TearDown();
  }
  // A click on the view exactly over the picture pixel.
  void Clic_En(const vector2D& pixel, int dx = 0, int dy = 0) {
    vector2D d;
    ASSERT_TRUE(mapa->Pixel_a_Dispositivo(visor.vista, pixel, d));
    const TPointIG p(int(std::lround(d.x)), int(std::lround(d.y)));
    w->Clic_Mapa(p, TPointIG(p.x + dx, p.y + dy), false);
  }
  // Point i gets its pixel by a click and its coordinate from a waypoint.
  void Completa_Punto(int i, const vector2D& pixel) {
    w->Ir_A_Pagina(w->Primera_Pagina_Punto() + i);
    Clic_En(pixel);
    const TPuntoCoord c = Coordenada_De(pixel);
    visor.baliza = &c;
    w->Pagina_Punto(i)->BotUsarWaypointClick();
    visor.baliza = nullptr;
  }
  // The picture pixel under the device point.
  vector2D Pixel_Bajo(const vector2D& d) {
    vector2D p;
    EXPECT_TRUE(mapa->Dispositivo_a_Pixel(visor.vista, d, p));
    return p;
  }

  test::Guion_Instalado guion;
  Visor_Falso visor;
  std::unique_ptr<TMapa> mapa;
  std::unique_ptr<TFrame_Calibrar_Inferior> w;
  int cerrado = 0;
};

// A new picture: projection, border and one page per untouched point; Next
// on the last point page (once it is complete) adds point 2 and page 4.
TEST_F(Asistente, NewPictureShowsFourPagesAndNextAddsAPoint) {
  EXPECT_EQ(w->Num_Paginas(), 4);
  EXPECT_EQ(w->Primera_Pagina_Punto(), 2);
  EXPECT_EQ(w->Alto_Preferido(), 185);
  EXPECT_FALSE(w->Calibrado());
  EXPECT_TRUE(visor.vista.Coordenadas_Planas);
  EXPECT_TRUE(mapa->Imagen_Plana);
  Completa_Punto(0, {20, 20});
  Completa_Punto(1, {180, 80});
  w->Ir_A_Pagina(3);
  w->BotSiguienteClick();
  ASSERT_EQ(mapa->Puntos.Num(), 3);
  EXPECT_TRUE(mapa->Puntos.Punto(2).Esta_Vacio());
  EXPECT_EQ(w->Num_Paginas(), 5);
  EXPECT_EQ(w->Pagina_Actual(), 4);
  EXPECT_EQ(mapa->Punto_Seleccionado, 2);
  EXPECT_EQ(w->PageControl_Calibrar->tabText(4).toStdString(), std::string(Idioma_DorodEDE.Texto(6)) + " 3");
}

// A release 5 pixels (|dx| + |dy|) from its press is no click; 4 is; a drag
// of the view never is; a point page only.
TEST_F(Asistente, ClickToleranceIsFourPixels) {
  struct Caso {
    int dx, dy;
    bool pone;
  };
  const Caso casos[] = {{3, 2, false}, {5, 0, false}, {2, 2, true}, {0, -4, true}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
    mapa->Puntos.Punto(0).Pixel = vector2D(-1, -1);
    w->Ir_A_Pagina(2);
    Clic_En({50, 40}, k.dx, k.dy);
    EXPECT_EQ(mapa->Puntos.Punto(0).Pixel.x > -0.5, k.pone);
  }
  mapa->Puntos.Punto(0).Pixel = vector2D(-1, -1);
  vector2D d;
  ASSERT_TRUE(mapa->Pixel_a_Dispositivo(visor.vista, {50, 40}, d));
  w->Clic_Mapa(TPointIG(int(d.x), int(d.y)), TPointIG(int(d.x), int(d.y)), true);
  EXPECT_LT(mapa->Puntos.Punto(0).Pixel.x, -0.5);
  w->Ir_A_Pagina(1);
  Clic_En({50, 40});
  EXPECT_LT(mapa->Puntos.Punto(0).Pixel.x, -0.5);
  // Clicking again on a point that has a pixel asks first; No keeps it.
  w->Ir_A_Pagina(2);
  Clic_En({50, 40});
  guion.guion->Respuestas_Caja.push_back(plat::IDNO);
  Clic_En({60, 45});
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Formatea_Idioma(Idioma_Mapas.Texto(47), 1).Texto());
  EXPECT_NEAR(mapa->Puntos.Punto(0).Pixel.x, 50, 0.6);
}

// One complete point leaves the view in pixels; the second calibrates the
// map and the view turns to coordinates with the same picture pixel under
// its centre and under its corner; losing a point turns it back.
TEST_F(Asistente, CalibrationSwitchesTheViewKeepingThePicture) {
  Completa_Punto(0, {20, 20});
  EXPECT_FALSE(w->Calibrado());
  EXPECT_TRUE(visor.vista.Coordenadas_Planas);
  const TRectIG r = visor.vista.Rect_Vista;
  const vector2D centro((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  const vector2D antes_centro = Pixel_Bajo(centro), antes_esquina = Pixel_Bajo({0, 0});
  Completa_Punto(1, {180, 80});
  ASSERT_TRUE(w->Calibrado());
  EXPECT_FALSE(visor.vista.Coordenadas_Planas);
  EXPECT_FALSE(mapa->Imagen_Plana);
  EXPECT_GT(visor.refrescos_datos, 0);
  const vector2D despues_centro = Pixel_Bajo(centro), despues_esquina = Pixel_Bajo({0, 0});
  EXPECT_NEAR(despues_centro.x, antes_centro.x, 0.5);
  EXPECT_NEAR(despues_centro.y, antes_centro.y, 0.5);
  EXPECT_NEAR(despues_esquina.x, antes_esquina.x, 0.5);
  EXPECT_NEAR(despues_esquina.y, antes_esquina.y, 0.5);
  // The calibration is right: a pixel lands on its coordinate.
  TPuntoCoord c;
  ASSERT_TRUE(mapa->Pixel_a_Coordenada({100, 50}, c));
  EXPECT_LT(c.Distancia(Coordenada_De({100, 50}), 1), 0.5);
  // Emptying EditY: the point loses its y, keeps its x, its tab turns red
  // and the view goes back to pixels.
  w->Ir_A_Pagina(3);
  w->Pagina_Punto(1)->EditY->clear();
  w->BotAtrasClick();
  EXPECT_DOUBLE_EQ(mapa->Puntos.Punto(1).Pixel.y, -1);
  EXPECT_NEAR(mapa->Puntos.Punto(1).Pixel.x, 180, 0.6);
  EXPECT_EQ(w->Color_Pestanya(3), 0xFF0000u);
  EXPECT_EQ(w->Color_Pestanya(2), 0x007700u);
  EXPECT_FALSE(w->Calibrado());
  EXPECT_TRUE(visor.vista.Coordenadas_Planas);
}

// Deleting is refused without a word while the map has two points; a third
// untouched point goes without a question, a complete one after Yes.
TEST_F(Asistente, DeletingPoints) {
  w->Ir_A_Pagina(3);
  w->Pagina_Punto(1)->BotEliminarPuntoClick();
  QApplication::processEvents();
  EXPECT_EQ(mapa->Puntos.Num(), 2);
  EXPECT_TRUE(guion.guion->Cajas.empty());
  Completa_Punto(0, {20, 20});
  Completa_Punto(1, {180, 80});
  w->BotSiguienteClick();
  ASSERT_EQ(mapa->Puntos.Num(), 3);
  w->Pagina_Punto(2)->BotEliminarPuntoClick();
  QApplication::processEvents();
  EXPECT_EQ(mapa->Puntos.Num(), 2);
  EXPECT_EQ(w->Num_Paginas(), 4);
  EXPECT_EQ(w->Pagina_Actual(), 3);
  EXPECT_TRUE(guion.guion->Cajas.empty());
  // A complete third point asks; No keeps it.
  w->BotSiguienteClick();
  Completa_Punto(2, {100, 10});
  guion.guion->Respuestas_Caja.push_back(plat::IDNO);
  w->Pagina_Punto(2)->BotEliminarPuntoClick();
  QApplication::processEvents();
  EXPECT_EQ(mapa->Puntos.Num(), 3);
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Idioma_Mapas.Texto(42));
  guion.guion->Respuestas_Caja.push_back(plat::IDYES);
  w->Pagina_Punto(2)->BotEliminarPuntoClick();
  QApplication::processEvents();
  EXPECT_EQ(mapa->Puntos.Num(), 2);
  EXPECT_TRUE(w->Calibrado());
}

// OK: untouched trailing points go and the map is saved as IMP and indexed;
// a point with a pixel but no coordinate refuses with [Mapas] line 44; an
// uncalibrated map with line 43.
TEST_F(Asistente, OkSavesOrRefuses) {
  w->BotOkClick();
  ASSERT_FALSE(guion.guion->Cajas.empty());
  EXPECT_EQ(guion.guion->Cajas.back().Texto, Idioma_Mapas.Texto(43));
  Completa_Punto(0, {20, 20});
  Completa_Punto(1, {180, 80});
  w->BotSiguienteClick();
  // A typed pixel without a coordinate (a click on the calibrated map
  // would bring the coordinate along).
  w->Ir_A_Pagina(4);
  w->Pagina_Punto(2)->EditX->setText("100");
  w->Pagina_Punto(2)->EditY->setText("10.5");
  guion.guion->Cajas.clear();
  w->BotOkClick();
  ASSERT_FALSE(guion.guion->Cajas.empty());
  EXPECT_EQ(guion.guion->Cajas.back().Texto, Idioma_Mapas.Texto(44));
  EXPECT_EQ(cerrado, 0);
  EXPECT_FALSE(std::filesystem::exists(visor.destino));
  EXPECT_DOUBLE_EQ(mapa->Puntos.Punto(2).Pixel.y, 10.5);
  // Untouched again: OK drops it and saves.
  mapa->Puntos.Punto(2).Pixel = vector2D(-1, -1);
  w->Pagina_Punto(2)->Muestra_Pixel();
  guion.guion->Cajas.clear();
  w->BotOkClick();
  EXPECT_EQ(mapa->Puntos.Num(), 2);
  EXPECT_EQ(cerrado, 1);
  ASSERT_TRUE(std::filesystem::exists(visor.destino));
  ASSERT_EQ(visor.indice.size(), 1u);
  EXPECT_EQ(visor.indice[0], visor.destino);
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Formatea_Idioma(Idioma_Mapas.Texto(9), visor.destino.c_str()).Texto());
  // The saved definition reads back with the same calibration.
  TMapa leido(nullptr);
  DString error;
  ASSERT_TRUE(leido.Lee_IMP(visor.destino.c_str(), error)) << error.Texto();
  ASSERT_TRUE(leido.Calcula_Puntos_Proyectados(error)) << error.Texto();
  ASSERT_TRUE(leido.Crea_Matriz_Transformacion());
  TPuntoCoord c;
  ASSERT_TRUE(leido.Pixel_a_Coordenada({100, 50}, c));
  EXPECT_LT(c.Distancia(Coordenada_De({100, 50}), 1), 0.5);
}

// The border page puts a copy of the picture's outline into editing and
// leaving it ends the editing in calibration mode 1.
TEST_F(Asistente, BorderPageEditsTheOutline) {
  Completa_Punto(0, {20, 20});
  Completa_Punto(1, {180, 80});
  w->Ir_A_Pagina(1);
  w->Frame_Marcos()->BotonStartMarcosClick();
  ASSERT_EQ(visor.borde, w->Editor_Borde());
  ASSERT_EQ(w->Editor_Borde()->Num_Polilineas(), 1);
  EXPECT_EQ(w->Editor_Borde()->Polilinea(0).Num_Puntos(), 4);
  w->BotSiguienteClick();
  EXPECT_EQ(visor.borde, nullptr);
  EXPECT_EQ(visor.modo, 1);
  ASSERT_EQ(mapa->Poligono_Pixel.size(), 4u);
  EXPECT_NEAR(mapa->Poligono_Pixel[2].x, 200, 0.5);
  EXPECT_NEAR(mapa->Poligono_Pixel[2].y, 100, 0.5);
}

// An automatic projection takes coordinates in degrees with the hemispheres
// of point 0.
TEST_F(Asistente, AutomaticProjectionTypesDegrees) {
  ASSERT_TRUE(mapa->Proyeccion_Mapa.Asigna_Tipo(19));
  TPuntoUnion& p = mapa->Puntos.Punto(0);
  p.Pixel = vector2D(10, 10);
  p.Activo = true;
  p.Coordenada.Asigna_Grados(TPuntoCoord(2.1, 41.4));
  w->Ir_A_Pagina(0);
  w->Frame_Proyecciones->Inicializa(&mapa->Proyeccion_Mapa, mapa->Datum, false);
  w->Guarda_Pagina(false);
  EXPECT_EQ(w->Entrada().Sistema, 1);
  EXPECT_EQ(w->Entrada().Letra_Latitud, 'N');
  EXPECT_EQ(w->Entrada().Letra_Longitud, 'E');
}

// The tabs as drawn: dark green (0, 119, 0) text on complete pages, red on
// the others.
TEST_F(Asistente, TabColoursOnScreen) {
  Completa_Punto(0, {20, 20});
  w->Ir_A_Pagina(0);
  w->show();
  QApplication::processEvents();
  QTabBar* tabs = w->PageControl_Calibrar->tabBar();
  const QImage im = tabs->grab().toImage();
  const double dpr = im.devicePixelRatio();
  auto cuenta = [&](int tab, QRgb color) {
    const QRect r = tabs->tabRect(tab);
    int n = 0;
    for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr); ++y)
      for (int x = int(r.left() * dpr); x < int(r.right() * dpr); ++x) n += (im.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
  };
  const QRgb verde = qRgb(0, 119, 0), rojo = qRgb(255, 0, 0);
  struct Caso {
    int tab;
    bool completa;
  };
  for (const Caso& k : {Caso{0, true}, Caso{1, true}, Caso{2, true}, Caso{3, false}}) {
    SCOPED_TRACE(k.tab);
    EXPECT_GT(cuenta(k.tab, k.completa ? verde : rojo), 5);
    EXPECT_EQ(cuenta(k.tab, k.completa ? rojo : verde), 0);
  }
}

}  // namespace
