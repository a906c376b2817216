// The roads offered as alternatives while a route is built on a road network:
// where each arrow points, which arrow the mouse is over, what a change of
// it redraws, the drawing itself and the change of datum.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "Alternativas_ruta.h"
#include "Datums_util.h"
#include "Mapa_prueba.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

class AlternativasRuta : public mapa_test::Entorno {
 protected:
  // A road through the points, in metres from the centre of the view.
  static TAlternativaRuta* Carretera(std::initializer_list<std::pair<double, double>> puntos) {
    auto* a = new TAlternativaRuta;
    for (const auto& p : puntos) a->Carretera.Anyade_Punto(En_Metros(p.first, p.second));
    a->Carretera.Calcula_Limites();
    return a;
  }
  // The arrow tip 40 pixels from the start towards the pixel.
  static TPointIG Hacia(const TPointIG& inicio, const TPointIG& p) {
    const double dx = double(p.x) - inicio.x, dy = double(p.y) - inicio.y, m = std::hypot(dx, dy);
    return TPointIG(int(std::trunc(inicio.x + dx * 40 / m)), int(std::trunc(inicio.y + dy * 40 / m)));
  }
};

TEST_F(AlternativasRuta, ArrowPointsPastTheFirstHundredMetresAndPixels) {
  struct Caso {
    const char* que;
    double metros_pixel;
    std::initializer_list<std::pair<double, double>> puntos;
    int direccion;  // the point the arrow aims at
  } casos[] = {
      {"a long straight road", 1, {{0, 0}, {500, 0}, {500, 500}}, 1},
      // 150 m on the ground are only 75 pixels: the walk goes on.
      {"far on the ground, near on the screen", 2, {{0, 0}, {150, 0}, {150, 150}}, 2},
      // 120 pixels are only 60 m on the ground: the walk goes on.
      {"far on the screen, near on the ground", 0.5, {{0, 0}, {60, 0}, {60, 60}, {-60, 60}}, 2},
      {"a road shorter than 100 m", 1, {{0, 0}, {0, 30}}, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Mapa dc(400, 400, c.metros_pixel);
    std::unique_ptr<TAlternativaRuta> a(Carretera(c.puntos));
    TPointIG inicio, punta;
    ASSERT_TRUE(a->Flecha(dc, inicio, punta));
    EXPECT_EQ(inicio, dc.Pixel_De(a->Carretera.Punto(0)));
    EXPECT_EQ(punta, Hacia(inicio, dc.Pixel_De(a->Carretera.Punto(c.direccion))));
    EXPECT_NEAR(std::hypot(punta.x - inicio.x, punta.y - inicio.y), 40, 1.5);
  }
  Mapa dc(400, 400, 1);
  std::unique_ptr<TAlternativaRuta> un_punto(Carretera({{0, 0}}));
  TPointIG inicio, punta;
  EXPECT_FALSE(un_punto->Flecha(dc, inicio, punta));
}

TEST_F(AlternativasRuta, MouseFindsTheFirstArrowWithinTwentyPixels) {
  Mapa dc(400, 400, 1);
  TAlternativasRuta lista;
  lista.Centro = En_Metros(0, 0);
  EXPECT_EQ(lista.Alternativa_En_Punto(dc, dc.Pixel_De(lista.Centro)), -1);
  lista.Anyade(Carretera({{0, 0}, {300, 0}}));
  lista.Anyade(Carretera({{0, 0}, {300, 6}}));  // its tip one pixel from the first's
  lista.Anyade(Carretera({{0, 0}, {0, 300}}));
  TPointIG inicio, este, norte;
  ASSERT_TRUE(lista.Alternativa(0).Flecha(dc, inicio, este));
  ASSERT_TRUE(lista.Alternativa(2).Flecha(dc, inicio, norte));
  struct Caso {
    TPointIG p;
    int esperada;
  } casos[] = {
      {este, 0},
      {TPointIG(este.x + 10, este.y + 9), 0},  // 19: within reach
      {TPointIG(este.x - 10, este.y + 10), -1},  // 20: out of reach
      {TPointIG(norte.x + 19, norte.y), 2},
      {TPointIG(norte.x, norte.y - 20), -1},
      {inicio, -1},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(lista.Alternativa_En_Punto(dc, c.p), c.esperada) << c.p.x << "," << c.p.y;
}

TEST_F(AlternativasRuta, ListDrawsTheSelectedRoadRedOnTopAndTheCentreRing) {
  Mapa dc(400, 400, 1);
  TAlternativasRuta lista;
  lista.Centro = En_Metros(0, 0);
  const TPointIG c = dc.Pixel_De(lista.Centro);
  // An empty list draws only the ring.
  lista.Pinta_Alternativas(dc);
  EXPECT_GT(dc.Cuenta_Anillo(TColorIG::Negro(), c, 4.6, 6.4), 20);
  EXPECT_EQ(dc.Pixel(c), TColorIG::Blanco());
  EXPECT_EQ(dc.Pintados(TRectIG(c.x + 12, 0, 400, 400)), 0);

  lista.Anyade(Carretera({{0, 0}, {150, 0}}));
  lista.Anyade(Carretera({{0, 0}, {0, 150}}));
  TPointIG inicio, este, norte;
  lista.Alternativa(0).Flecha(dc, inicio, este);
  lista.Alternativa(1).Flecha(dc, inicio, norte);
  const TRectIG caja_este(este.x - 12, este.y - 12, este.x + 2, este.y + 12);
  const TRectIG caja_norte(norte.x - 12, norte.y - 2, norte.x + 12, norte.y + 12);

  Mapa sin_seleccion(400, 400, 1);
  lista.Pinta_Alternativas(sin_seleccion);
  EXPECT_EQ(sin_seleccion.Cuenta(TColorIG::Rojo()), 0);
  EXPECT_GT(sin_seleccion.Cuenta(TColorIG::Negro(), caja_este), 40);
  EXPECT_GT(sin_seleccion.Cuenta(TColorIG::Negro(), caja_norte), 40);
  // Arrows lie on a white halo, the roads go on past their tips.
  EXPECT_GT(sin_seleccion.Cuenta(TColorIG::Blanco(), caja_este), 5);
  EXPECT_GT(sin_seleccion.Cuenta(TColorIG::Negro(), TRectIG(este.x + 50, este.y - 2, este.x + 70, este.y + 3)), 15);

  // The mouse over the east arrow selects it and redraws at once.
  Mapa al_pasar(400, 400, 1);
  lista.Selecciona_En_Punto(al_pasar, este);
  EXPECT_EQ(lista.Seleccionada, 0);
  EXPECT_GT(al_pasar.Cuenta(TColorIG::Rojo(), caja_este), 40);
  EXPECT_EQ(al_pasar.Cuenta(TColorIG::Rojo(), caja_norte), 0);
  EXPECT_GT(al_pasar.Cuenta_Anillo(TColorIG::Negro(), c, 4.6, 6.4), 20);

  // Within the same arrow nothing is redrawn; off every arrow the selection
  // goes and the list is redrawn without it.
  Mapa quieto(400, 400, 1);
  lista.Selecciona_En_Punto(quieto, TPointIG(este.x + 3, este.y - 3));
  EXPECT_EQ(quieto.Pintados(), 0);
  EXPECT_EQ(lista.Seleccionada, 0);
  Mapa fuera(400, 400, 1);
  lista.Selecciona_En_Punto(fuera, TPointIG(10, 10));
  EXPECT_EQ(lista.Seleccionada, -1);
  EXPECT_GT(fuera.Pintados(), 100);
  EXPECT_EQ(fuera.Cuenta(TColorIG::Rojo()), 0);

  lista.Seleccionada = 1;
  lista.Borra_Todas();
  EXPECT_EQ(lista.Num_Alternativas(), 0);
  EXPECT_EQ(lista.Seleccionada, -1);
}

TEST_F(AlternativasRuta, DatumChangeMovesCentreRoadsAndFarEnds) {
  const int ed50 = test::Indice("European 1950");
  ASSERT_GT(ed50, 0);
  TAlternativasRuta lista;
  lista.Centro = En_Metros(0, 0);
  auto* a = Carretera({{0, 0}, {200, 0}, {200, 300}});
  a->Extremo = a->Carretera.Punto(2);
  lista.Anyade(a);
  TPuntoCoord centro = lista.Centro, punto = a->Carretera.Punto(1), extremo = a->Extremo;
  centro.Cambia_Datum(0, ed50);
  punto.Cambia_Datum(0, ed50);
  extremo.Cambia_Datum(0, ed50);
  lista.Cambia_Datum_Alternativas(0, ed50);
  EXPECT_GT(std::fabs(lista.Centro.Longitud - En_Metros(0, 0).Longitud), 1e-5);
  EXPECT_DOUBLE_EQ(lista.Centro.Longitud, centro.Longitud);
  EXPECT_DOUBLE_EQ(lista.Centro.Latitud, centro.Latitud);
  EXPECT_DOUBLE_EQ(a->Carretera.Punto(1).Longitud, punto.Longitud);
  EXPECT_DOUBLE_EQ(a->Carretera.Punto(1).Latitud, punto.Latitud);
  EXPECT_DOUBLE_EQ(a->Extremo.Latitud, extremo.Latitud);
}

}  // namespace
