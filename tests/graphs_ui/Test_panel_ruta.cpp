// The route profile panel of the moving map's data fields: a real viewer with
// a route and a mobile moved along it; the panel paints into an off-screen
// picture through a graph context, as the data-field tile gives it one.
#include <gtest/gtest.h>

#include <QImage>

#include <QApplication>

#include <cmath>
#include <memory>

#include "../graphs/Graficas_old_util.h"
#include "Baliza.h"
#include "Control_flota.h"
#include "Entorno_graficas.h"
#include "Gestion_graficas_2.h"
#include "Movingmap.h"
#include "Ruta.h"
#include "Unit_frame_graficas_inferior.h"
#include "Unit_frame_visor_campo.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"

namespace {

using graficas_test::FrameGraficas;
using mapa_test::En_Metros;

// The size of the panel's area. Pinta adds 20 to each side and starts the area at (10, 10),
// leaving a 10-pixel border that the panel must not touch.
constexpr int kAncho = 300, kAlto = 120;

// The tests call panel.Actualiza to take in the route and the mobile, then Pinta to draw, and read
// both the panel's fields and the picture's pixels.
class PanelRuta : public FrameGraficas {
 protected:
  void SetUp() override {
    FrameGraficas::SetUp();
    // Type 1 is not the flight edition; the tests that need the flight edition set 0 themselves.
    config->TipoPrograma.Set_Valor(1);
    panel.Asigna_Visor(&visor);
  }
  void TearDown() override {
    // The creator is static and would outlive this fixture, so the one that Instala_Panel_Ruta
    // sets is removed after each test.
    TFrame_Visor_Campo::Pon_Creador_Panel_Ruta(nullptr);
    FrameGraficas::TearDown();
  }
  // A route of 9 km east, climbing from 500 to 1400 m, in the viewer's list.
  TRuta* Ruta() {
    // The route is handed to the viewer's list below and is not deleted here.
    auto* r = new TRuta(nullptr);
    for (int i = 0; i <= 9; ++i) {
      auto* w = new TBaliza(r);
      w->Coord = En_Metros(i * 1000.0, 0);
      // The altitude follows the distance, 500 m plus a tenth of it, so W3 at 3000 m stands at 800
      // m. The tests place the mobile and look for waypoints by these numbers.
      w->Coord.Altitud = float(500 + i * 100);
      w->Nombre_Baliza = ("W" + std::to_string(i)).c_str();
      r->Inserta_Baliza(w, -1, false);
    }
    visor.Rutas.Rutas.Inserta(r);
    return r;
  }
  // The current mobile with a fix at x metres, navigating the route at that
  // distance.
  TDatosMovilMovingMap* Movil(TRuta* ruta, double x, float altitud) {
    // The fleet's lock is held from the search to the end of Mueve, which takes no lock itself.
    std::lock_guard l(visor.Flota.Cerrojo());
    visor.Flota.Busca_o_Crea_Movil(0, "");
    TDatosMovilMovingMap* m = visor.Flota.Movil_Actual();
    // An ASSERT cannot be used in a function that returns a value, hence the EXPECT.
    EXPECT_NE(m, nullptr);
    Mueve(m, ruta, x, altitud);
    return m;
  }
  // The caller must hold the fleet's lock. The navigation fields are written by hand, so they have
  // to agree with each other and with the new point.
  void Mueve(TDatosMovilMovingMap* m, TRuta* ruta, double x, float altitud) {
    auto* p = new TPuntVol;
    p->Coord = En_Metros(x, 0);
    p->Pon_Altitudes(altitud);
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
    // Counted before the point is added: the first fix is at 12:00:00, the second at 12:00:20.
    p->Hora.Suma(TDifTemps(m->Cola.Num_Puntos() * 20.0));
    m->Cola.Anyade_Punto(p, false, false);
    m->Ruta = ruta;
    m->Distancia_Hecha = x;
    // With waypoints 1000 m apart, x = 2500 gives position 2 and 500 m left to W3.
    m->Posicion_Ruta = std::floor(x / 1000.0);
    m->Distancia_Siguiente = (std::floor(x / 1000.0) + 1) * 1000.0 - x;
  }
  QImage Pinta() {
    // The canvas ties the graph context to an off-screen picture, so it has to be there before the
    // panel paints and is read before it goes.
    graficas_old_test::Lienzo lienzo(host, kAncho + 20, kAlto + 20);
    panel.Pinta(host, TRectIG(10, 10, 10 + kAncho, 10 + kAlto), false);
    return lienzo.Imagen();
  }
  static bool Es_Rojo(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
  int Rojos_Columna(const QImage& q, int x) {
    int n = 0;
    // A bool adds 0 or 1, so the sum is the number of red rows in that column of the area.
    for (int y = 10; y < 10 + kAlto; ++y) n += Es_Rojo(q.pixel(x, y));
    return n;
  }
  IDCgraficas host;
  TFrameGraficasInferior_Ruta panel;
};

TEST_F(PanelRuta, WithoutARouteTheAreaIsPlainYellow) {
  panel.Actualiza();
  EXPECT_EQ(panel.Ruta, nullptr);
  EXPECT_FALSE(panel.Listo());
  const QImage q = Pinta();
  // A sample of every 7th row and 13th column is enough to find anything drawn on the plain area.
  for (int y = 10; y < 10 + kAlto; y += 7)
    for (int x = 10; x < 10 + kAncho; x += 13) ASSERT_EQ(q.pixel(x, y), qRgb(255, 255, 0)) << x << "," << y;
  EXPECT_EQ(q.pixel(5, 5), qRgb(255, 255, 255)) << "outside the area nothing";
  EXPECT_EQ(panel.Valor_Opcion(), 60);
}

TEST_F(PanelRuta, TheProfileOfTheFirstRouteWithoutAMobileHasNoMarks) {
  TRuta* r = Ruta();
  panel.Actualiza();
  EXPECT_EQ(panel.Ruta, r);
  EXPECT_TRUE(panel.Listo());
  EXPECT_DOUBLE_EQ(panel.Longitud_Ruta, r->Distancia_Total());
  // A position of -1 stands for no mobile on the route.
  EXPECT_EQ(panel.Posicion, -1.0);
  const QImage q = Pinta();
  EXPECT_EQ(panel.Num_Regenerados, 1);
  int rojos = 0;
  for (int x = 10; x < 10 + kAncho; ++x) rojos += Rojos_Columna(q, x);
  EXPECT_EQ(rojos, 0) << "nothing over the picture without a mobile";
  // The profile: ground-coloured fill under the curve, yellow above it.
  EXPECT_EQ(q.pixel(20, 15), qRgb(255, 255, 0));
  int tierra = 0;
  for (int y = 10; y < 10 + kAlto; ++y)
    for (int x = 10; x < 10 + kAncho; ++x) {
      const QRgb c = q.pixel(x, y);
      // A range and not one colour, since the fill need not be uniform. The minimum below is 300 *
      // 120 / 5 = 7200 pixels.
      if (qRed(c) > 100 && qGreen(c) > 50 && qGreen(c) < 130 && qBlue(c) < 90) ++tierra;
    }
  EXPECT_GT(tierra, kAncho * kAlto / 5) << "the ground-coloured fill";
  graficas_old_test::Compara_Dorada(q, "panel_ruta_sin_movil.png");
}

TEST_F(PanelRuta, TheMobileMovesTheRedLineWithoutRenderingAgain) {
  TRuta* r = Ruta();
  TDatosMovilMovingMap* m = Movil(r, 3000, 800);
  panel.Actualiza();
  ASSERT_EQ(panel.Ruta, r);
  EXPECT_EQ(panel.Posicion, 3000.0);
  QImage q = Pinta();
  // Kept so that the later comparison shows whether moving the mobile rendered the profile again.
  const int renders = panel.Num_Regenerados;
  // The graph's positions count from the panel's own corner, so the 10-pixel offset of the area is
  // added.
  const int x1 = 10 + int(panel.Grafica->X_de_Distancia(3000));
  EXPECT_GT(Rojos_Columna(q, x1), kAlto - 5) << "the red line spans the area";
  // The altitude tick: 5 pixels either side at the mobile's altitude.
  const int y = 10 + int(panel.Grafica->Y_de_Valor(800));
  EXPECT_TRUE(Es_Rojo(q.pixel(x1 - 5, y)));
  EXPECT_TRUE(Es_Rojo(q.pixel(x1 + 4, y)));
  EXPECT_FALSE(Es_Rojo(q.pixel(x1 + 7, y)));
  q.save(QString::fromStdString(::testing::TempDir() + "/panel_ruta.png"));

  {
    std::lock_guard l(visor.Flota.Cerrojo());
    Mueve(m, r, 6000, 1100);
  }
  panel.Actualiza();
  q = Pinta();
  const int x2 = 10 + int(panel.Grafica->X_de_Distancia(6000));
  // The two lines must be well apart, or the new altitude tick could reach the old column and
  // spoil the check that it is clean.
  ASSERT_GT(x2, x1 + 50);
  EXPECT_GT(Rojos_Columna(q, x2), kAlto - 5);
  EXPECT_EQ(Rojos_Columna(q, x1), 0) << "the old line went with the old picture";
  EXPECT_EQ(panel.Num_Regenerados, renders) << "a move redraws only the marks";
  // A limit of 1 means that the window touches that end of the route. At zoom 1 both do, so there
  // is nothing to scroll to even at the very edges.
  EXPECT_EQ(panel.Limite_Izq, 1);
  EXPECT_EQ(panel.Limite_Der, 1);
  EXPECT_FALSE(panel.Cerca_Borde(1, TRectIG(0, 0, kAncho, kAlto))) << "zoom 1 reaches both ends";
  EXPECT_FALSE(panel.Cerca_Borde(kAncho - 1, TRectIG(0, 0, kAncho, kAlto)));

  // Outside the flight edition: no glide projection, no waypoint, no 236.
  TVectorComandas comandas;
  panel.Menu_Contextual(comandas);
  EXPECT_EQ(comandas.Num_Elems(), 0);
  int negros = 0;
  for (int yy = 12; yy < 10 + kAlto; ++yy)
    for (int xx = x2 + 1; xx < 10 + kAncho; ++xx)
      if (q.pixel(xx, yy) == qRgb(0, 0, 0)) ++negros;
  const int negros_sin = negros;
  (void)negros_sin;
  // The menu reads the program type when it is asked for: command 236 appears without another
  // Actualiza.
  config->TipoPrograma.Set_Valor(0);
  panel.Menu_Contextual(comandas);
  ASSERT_EQ(comandas.Num_Elems(), 1);
  EXPECT_GE(comandas.Indice_Comanda(236), 0);
}

TEST_F(PanelRuta, TheFlightEditionAddsTheNextWaypointAndAsksForGlideData) {
  config->TipoPrograma.Set_Valor(0);
  TRuta* r = Ruta();
  // At 2500 m the next waypoint is W3, 500 m ahead, the one whose line is looked for below.
  TDatosMovilMovingMap* m = Movil(r, 2500, 700);
  EXPECT_FALSE(m->Colision.Activo);
  panel.Actualiza();
  EXPECT_TRUE(m->Colision.Activo) << "the panel switches the look-ahead on";
  const QImage q = Pinta();
  // The next waypoint (W3 at 3000 m): a black line from its altitude up to the top.
  const int xw = 10 + int(panel.Grafica->X_de_Distancia(3000));
  int negros = 0;
  // Goes from just under the top of the area down to the 800 m row. The grey limit of 60 also
  // accepts a black line that is slightly smoothed.
  for (int y = 12; y < 10 + int(panel.Grafica->Y_de_Valor(800)); ++y)
    if (qGray(q.pixel(xw, y)) < 60) ++negros;
  EXPECT_GT(negros, 10);
  q.save(QString::fromStdString(::testing::TempDir() + "/panel_ruta_vuelo.png"));
}

TEST_F(PanelRuta, ZoomStepsFromOneToSixteenAndBack) {
  TRuta* r = Ruta();
  Movil(r, 4500, 900);
  panel.Actualiza();
  Pinta();
  for (double z : {2.0, 4.0, 8.0, 16.0}) {
    // Each call doubles the zoom and returns 1. At 16 it returns 0 and leaves the zoom as it was.
    EXPECT_EQ(panel.Amplia(), 1);
    EXPECT_EQ(panel.Zoom, z);
  }
  EXPECT_EQ(panel.Amplia(), 0);
  EXPECT_EQ(panel.Zoom, 16.0);
  // Zoomed, the window is centred on the mobile and touches neither end.
  EXPECT_EQ(panel.Limite_Izq, 0);
  EXPECT_EQ(panel.Limite_Der, 0);
  // On 9000 m at zoom 16 the window is 562.5 m wide, so it starts 281.25 m before the mobile, at
  // 4218.75 m.
  EXPECT_EQ(panel.Indice_Desde, r->Indice_Punto_Distancia(4500 - r->Distancia_Total() * 0.5 / 16));
  for (double z : {8.0, 4.0, 2.0, 1.0}) {
    EXPECT_EQ(panel.Reduce(), 1);
    EXPECT_EQ(panel.Zoom, z);
  }
  EXPECT_EQ(panel.Reduce(), 0);
  EXPECT_EQ(panel.Zoom, 1.0);
  EXPECT_EQ(panel.Limite_Izq, 1);
  EXPECT_EQ(panel.Limite_Der, 1);
}

TEST_F(PanelRuta, FieldSixtySixOfTheDataFieldsShowsThePanel) {
  // Must come before the tile is given field 66, as it registers the creator through which the
  // tile gets its panel.
  Instala_Panel_Ruta();
  TRuta* r = Ruta();
  Movil(r, 3000, 800);
  TFrame_Visor_Campo tile(nullptr);
  tile.Asigna(&visor, 66);
  tile.show();
  tile.Actualiza();
  QApplication::processEvents();
  const QImage q = tile.grab().toImage();
  q.save(QString::fromStdString(::testing::TempDir() + "/campo_66.png"));
  int amarillos = 0, rojos = 0;
  for (int y = 0; y < q.height(); ++y)
    for (int x = 0; x < q.width(); ++x) {
      if (q.pixel(x, y) == qRgb(255, 255, 0)) ++amarillos;
      if (Es_Rojo(q.pixel(x, y))) ++rojos;
    }
  // The tile's size is not set here, so the counts are low minimums and not exact figures.
  EXPECT_GT(amarillos, 2000) << "the yellow panel";
  EXPECT_GT(rojos, 30) << "the red position line";
}

}  // namespace
