// Routes drawn on the map: legs and arrows, widths, FAI leg dimensions, the
// closed-task overlay, selection rings, the selected waypoint and the rubber
// band of editing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Alternativas_ruta.h"
#include "Mapa_prueba.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Unidades.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

constexpr TColorIG kColor_Ruta = TColorIG::Azul();
constexpr TColorIG kVerde_Tarea(0x00AA00);

class RutaDibujo : public mapa_test::Entorno {
 protected:
  void SetUp() override {
    Pon("Balizas", "Draw_Circle", "1");
    Pon("Vistas", "Ver_Mapa_Miniatura", "0");
  }
  // Waypoints that draw nothing themselves (no symbol, no label), at the
  // given metres from the centre of the view.
  static std::unique_ptr<TRuta> Nueva(std::initializer_list<std::pair<double, double>> puntos) {
    auto r = std::make_unique<TRuta>(nullptr);
    r->Color = kColor_Ruta;
    r->Ancho = 1;
    for (const auto& q : puntos) {
      auto* b = new TBaliza(r.get());
      b->Coord = En_Metros(q.first, q.second);
      b->Presentacion = 0;
      b->Simbolo_Garmin = 9999;
      r->Inserta_Baliza(b, -1, false);
    }
    return r;
  }
  static TPointIG Medio(const TPointIG& a, const TPointIG& b) { return TPointIG((a.x + b.x) / 2, (a.y + b.y) / 2); }
  static TPointIG P(const Mapa& dc, TRuta& r, int i) { return dc.Pixel_Marca(r.Elem(i).Coord); }
  // Rows of the colour in the column at x.
  static int Grosor(const Mapa& dc, int x, TColorIG c) {
    return dc.Cuenta(c, TRectIG(x, 0, x + 1, dc.imagen.Alto()));
  }
};

TEST_F(RutaDibujo, HiddenOrEmptyRouteDrawsNothingAndOneWaypointOnlyItself) {
  auto r = Nueva({{-100, 0}, {100, 0}});
  r->Elem(0).Presentacion = PRESENTA_SIMBOLO | PRESENTA_NOMBRE;
  r->Elem(0).Nombre_Baliza = "Start";
  Mapa dc(400, 400, 1);
  r->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  r->Pinta(dc, 1, 0);
  EXPECT_EQ(dc.Pintados(), 0);

  TRuta vacia(nullptr);
  vacia.Pinta(dc, 1, -1);
  EXPECT_EQ(dc.Pintados(), 0);

  // One waypoint: the waypoint (drawn first, then with the list), no leg.
  r->Pon_Flag(FLAG_ELEM_VISIBLE, true);
  r->Borra_Elem(1);
  r->Pinta(dc, 0, -1);
  Mapa referencia(400, 400, 1);
  r->Elem(0).Pinta_Baliza(referencia, true, false, 0, true);
  r->Elem(0).Pinta_Baliza(referencia, true, true, 0, true);
  EXPECT_GT(dc.Pintados(), 10);
  EXPECT_TRUE(dc.Igual_Que(referencia));
  EXPECT_EQ(dc.Cuenta(kColor_Ruta), 0);
}

TEST_F(RutaDibujo, SelectedRouteIsTwoPixelsWiderTimesTheSizeFactor) {
  struct Caso {
    int seleccion, factor, grosor;
  } casos[] = {{0, 1, 1}, {1, 1, 3}, {2, 1, 3}, {0, 2, 2}, {1, 2, 6}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "s=" << c.seleccion << " factor " << c.factor);
    auto r = Nueva({{-150, 0}, {150, 0}});
    Mapa dc(400, 400, 1);
    dc.factor = c.factor;
    r->Pinta(dc, c.seleccion, -1);
    EXPECT_EQ(Grosor(dc, dc.Pixel_De(En_Metros(-50, 0)).x, kColor_Ruta), c.grosor);
  }
}

TEST_F(RutaDibujo, ArrowHeadsExceptOnRoadRoutes) {
  for (bool en_carretera : {false, true}) {
    SCOPED_TRACE(en_carretera);
    auto r = Nueva({{-150, 0}, {150, 0}});
    if (en_carretera) r->Datos_OnRoad = new TRutaOnRoad;
    Mapa dc(400, 400, 1);
    r->Pinta(dc, 0, -1);
    const TPointIG fin = P(dc, *r, 1);
    // The barbs of a 20-pixel head open 0.25 rad either side of the leg.
    const int barbas = dc.Cuenta(kColor_Ruta, TRectIG(fin.x - 19, fin.y - 6, fin.x - 10, fin.y - 1)) +
                       dc.Cuenta(kColor_Ruta, TRectIG(fin.x - 19, fin.y + 2, fin.x - 10, fin.y + 7));
    EXPECT_EQ(barbas > 6, !en_carretera);
    EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, 0), fin)), kColor_Ruta);
  }
}

TEST_F(RutaDibujo, StraightLegNeedsAnEndInView) {
  struct Caso {
    double x0, x1;
    bool dibujado;
  } casos[] = {
      {-500, 500, false},  // crosses the view, both ends outside
      {-500, 100, true},   // ends inside
      {-100, 500, true},   // starts inside: the first leg too
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1);
    auto r = Nueva({{c.x0, 0}, {c.x1, 0}});
    Mapa dc(400, 400, 1);
    r->Pinta(dc, 0, -1);
    EXPECT_EQ(dc.Cuenta(kColor_Ruta) > 0, c.dibujado);
  }
}

// 10, 10 and 5 km: FAI distance 25 km.
std::unique_ptr<TRuta> Triangulo_FAI(float radio) {
  const double x = 5000.0 * 5000.0 / 20000.0, y = std::sqrt(5000.0 * 5000.0 - x * x);
  auto r = std::make_unique<TRuta>(nullptr);
  r->Color = kColor_Ruta;
  r->Tipo_Ruta = 1;
  const std::pair<double, double> puntos[] = {{-5000, -2500}, {5000, -2500}, {-5000 + x, -2500 + y}, {-5000, -2500}};
  for (const auto& q : puntos) {
    auto* b = new TBaliza(r.get());
    b->Coord = En_Metros(q.first, q.second);
    b->Presentacion = 0;
    b->Radio = radio;
    r->Inserta_Baliza(b, -1, false);
  }
  return r;
}

TEST_F(RutaDibujo, FaiLegShorterThan28PercentIsRed) {
  auto r = Triangulo_FAI(0);
  ASSERT_NEAR(r->Distancia_FAI(), 25000, 100);  // on the ellipsoid, not the grid
  Mapa dc(600, 600, 25);
  r->Pinta(dc, 0, -1);
  dc.Guarda_Si_Pedido("fai.png");
  const TPointIG corto = Medio(P(dc, *r, 2), P(dc, *r, 3));
  const TPointIG largos[] = {Medio(P(dc, *r, 0), P(dc, *r, 1)), Medio(P(dc, *r, 1), P(dc, *r, 2))};
  // The short leg's dimension and text in red, nowhere else.
  const int rojos = dc.Cuenta(TColorIG::Rojo());
  EXPECT_GT(rojos, 60);
  EXPECT_EQ(dc.Cuenta_Anillo(TColorIG::Rojo(), corto, 0, 130), rojos);
  for (const TPointIG& m : largos) {
    EXPECT_EQ(dc.Cuenta_Anillo(TColorIG::Rojo(), m, 0, 100), 0);
    EXPECT_GT(dc.Cuenta_Anillo(TColorIG::Negro(), m, 0, 100), 60);
  }
  EXPECT_EQ(dc.Cuenta_Anillo(TColorIG::Negro(), corto, 0, 100), 0);
  // The legs themselves keep the route's colour.
  EXPECT_EQ(dc.Pixel(corto), kColor_Ruta);
}

TEST_F(RutaDibujo, FaiDimensionTextShowsTheTruncatedShare) {
  struct Caso {
    double distancia, fai;
    const char* final;
  } casos[] = {
      {5000, 25000, " (20%)"},
      {10000, 25000, " (40%)"},
      {6999.9, 25000, " (27%)"},
      {7000, 25000, " (28%)"},
  };
  for (const Caso& c : casos) {
    const DString t = rutas::Texto_Cota_FAI(c.distancia, c.fai);
    const std::string texto = t.Texto();
    double d = c.distancia;
    int codigo = 0;
    DString distancia;
    Unidades.Texto_Distancia(d, codigo, distancia, false, 0, true);
    EXPECT_EQ(texto, std::string(distancia.Texto()) + c.final);
  }
}

TEST_F(RutaDibujo, FaiDistanceBelowTwoMetresDrawsOrdinaryLegs) {
  auto r = Triangulo_FAI(5000);  // the cylinders eat the whole distance
  ASSERT_LT(r->Distancia_FAI(), 2);
  Mapa dc(600, 600, 25);
  r->Pinta(dc, 0, -1);
  EXPECT_EQ(dc.Cuenta(TColorIG::Rojo()), 0);
  EXPECT_EQ(dc.Cuenta(TColorIG::Negro()), 0);
  EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, 2), P(dc, *r, 3))), kColor_Ruta);
}

TEST_F(RutaDibujo, ClosedTaskOverlayOnRoutesOfAnyLength) {
  for (int n : {5, 15, 40}) {
    SCOPED_TRACE(n);
    auto r = Nueva({{-100, -180}});
    for (int k = 1; k <= n - 2; ++k) {
      const double a = 2 * M_PI * (k - 1) / (n - 2);
      auto* b = new TBaliza(r.get());
      b->Coord = En_Metros(150 * std::cos(a), 150 * std::sin(a));
      b->Presentacion = 0;
      r->Inserta_Baliza(b, -1, false);
    }
    auto* fin = new TBaliza(r.get());
    fin->Coord = En_Metros(100, -180);
    fin->Presentacion = 0;
    r->Inserta_Baliza(fin, -1, false);
    r->Tarea_Cerrada = 1;
    Mapa dc(400, 400, 1);
    r->Pinta(dc, 0, -1);
    dc.Guarda_Si_Pedido(("tarea_" + std::to_string(n) + ".png").c_str());
    for (int j = 1; j <= n - 3; ++j)
      EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, j), P(dc, *r, j + 1))), kVerde_Tarea) << j;
    EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, n - 2), P(dc, *r, 1))), kVerde_Tarea);  // closing the polygon
    EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, 0), P(dc, *r, n - 1))), TColorIG::Rojo());  // start to finish
    EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, 0), P(dc, *r, 1))), kColor_Ruta);
    EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, n - 2), P(dc, *r, n - 1))), kColor_Ruta);
  }
  // Three waypoints make no task.
  auto corta = Nueva({{-100, 0}, {0, 100}, {100, 0}});
  corta->Tarea_Cerrada = 1;
  Mapa dc(400, 400, 1);
  corta->Pinta(dc, 0, -1);
  EXPECT_EQ(dc.Cuenta(kVerde_Tarea) + dc.Cuenta(TColorIG::Rojo()), 0);
}

TEST_F(RutaDibujo, SelectionRingsGoOnTheHighlightedWaypoint) {
  struct Caso {
    int s, h, anillada;
  } casos[] = {
      {0, -1, -1},  // an ordinary route: no rings at all
      {1, -1, -1},  // selected, no waypoint chosen
      {1, 2, 2},    // its selected waypoint
      {2, 0, 0},    // under the pointer
      {2, 1, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "s=" << c.s << " h=" << c.h);
    auto r = Nueva({{-120, 0}, {0, 120}, {120, 0}});
    Mapa dc(400, 400, 1);
    r->Pinta(dc, c.s, c.h);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(dc.Cuenta_Anillo(TColorIG::Negro(), P(dc, *r, i), 9, 15) > 40, i == c.anillada) << i;
  }
}

TEST_F(RutaDibujo, SelectedWaypointGetsRingsAndItsOutgoingLegMarked) {
  struct Caso {
    int t;
    bool anillos, tramo;
  } casos[] = {{1, true, true}, {0, true, false}, {2, true, false}, {3, false, false}, {-1, false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.t);
    auto r = Nueva({{-120, 0}, {0, 120}, {120, 0}});
    Mapa dc(400, 400, 1);
    // The road alternatives at the selected waypoint come with its rings.
    TAlternativasRuta alt;
    alt.Centro = En_Metros(0, -150);
    r->Pinta_Seleccion(dc, c.t, &alt);
    EXPECT_EQ(dc.Cuenta_Anillo(TColorIG::Negro(), dc.Pixel_De(alt.Centro), 4.6, 6.4) > 20, c.anillos);
    if (c.anillos) {
      const TPointIG p = P(dc, *r, c.t);
      for (double radio : {3.0, 6.0, 9.0, 12.0})
        EXPECT_GT(dc.Cuenta_Anillo(TColorIG::Rojo(), p, radio - 0.8, radio + 0.8), 8) << radio;
    } else {
      EXPECT_EQ(dc.Pintados(), 0);
    }
    EXPECT_EQ(dc.Cuenta(kColor_Ruta) > 0, c.tramo);
    if (c.tramo) {
      EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, 1), P(dc, *r, 2))), kColor_Ruta);
    }
  }
  // A leg with its own polyline is not marked.
  auto r = Nueva({{-120, 0}, {0, 120}, {120, 0}});
  auto* tramo = new TPolilineaCoords(nullptr);
  tramo->Anyade_Punto(r->Elem(1).Coord);
  tramo->Anyade_Punto(r->Elem(2).Coord);
  r->Asigna_Tramo(tramo, 1);
  Mapa dc(400, 400, 1);
  r->Pinta_Seleccion(dc, 1, nullptr);
  EXPECT_EQ(dc.Cuenta(kColor_Ruta), 0);
}

TEST_F(RutaDibujo, RubberBandShowsTheLegsBeingEditedAndIsErasedAfter) {
  auto r = Nueva({{-150, -100}, {0, 100}, {150, -100}});
  auto Prepara = [&](Mapa& m) { r->Pinta(m, 0, -1); };
  Mapa referencia(400, 400, 1);
  Prepara(referencia);

  const TPointIG puntero(200, 330);
  struct Caso {
    int n;
    bool inserta, mueve, con_destino;
    std::vector<int> desde;  // waypoints joined to the target
  } casos[] = {
      {1, false, true, false, {0, 2}},  // moving 1: the legs into and out of it
      {1, true, false, false, {1, 2}},  // inserting after 1: the leg split
      {0, true, false, false, {0}},     // inserting before the first
      {2, false, true, true, {1}},      // moving the last onto another waypoint
      {1, false, false, false, {}},     // neither: nothing
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << (c.inserta ? " insert" : "") << (c.mueve ? " move" : ""));
    Mapa dc(400, 400, 1);
    Prepara(dc);
    TBaliza destino(nullptr);
    destino.Coord = En_Metros(-100, -150);
    r->Pinta_Edicion(dc, c.n, puntero, c.con_destino ? &destino : nullptr, c.inserta, c.mueve);
    const TPointIG objetivo = c.con_destino ? dc.Pixel_Marca(destino.Coord) : puntero;
    for (int i = 0; i < 3; ++i) {
      const bool unido = std::find(c.desde.begin(), c.desde.end(), i) != c.desde.end();
      EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, i), objetivo)) == TColorIG::Negro(), unido) << i;
    }
    EXPECT_EQ(dc.Cuenta(TColorIG::Negro(), TRectIG(objetivo.x - 5, objetivo.y - 5, objetivo.x + 6, objetivo.y + 6)) > 30,
              c.con_destino);
    // The next call erases it: the map is as it was.
    r->Pinta_Edicion(dc, c.n, puntero, nullptr, false, false);
    EXPECT_TRUE(dc.Igual_Que(referencia));
  }

  // A pointer less than 20 pixels from the moved waypoint draws nothing.
  Mapa dc(400, 400, 1);
  Prepara(dc);
  const TPointIG cerca = P(dc, *r, 1) + TPointIG(10, 10);
  r->Pinta_Edicion(dc, 1, cerca, nullptr, false, true);
  EXPECT_TRUE(dc.Igual_Que(referencia));
}

TEST_F(RutaDibujo, LegPolylineReplacesTheStraightLeg) {
  auto r = Nueva({{-150, 0}, {150, 0}});
  auto* tramo = new TPolilineaCoords(nullptr);
  tramo->Anyade_Punto(En_Metros(-150, 0));
  tramo->Anyade_Punto(En_Metros(0, 120));
  tramo->Anyade_Punto(En_Metros(150, 0));
  tramo->Calcula_Limites();
  r->Asigna_Tramo(tramo, 0);
  Mapa dc(400, 400, 1);
  r->Pinta(dc, 0, -1);
  dc.Guarda_Si_Pedido("tramo.png");
  EXPECT_EQ(dc.Pixel(Medio(P(dc, *r, 0), P(dc, *r, 1))), TColorIG::Blanco());  // no straight leg
  const TPointIG vertice = dc.Pixel_De(tramo->Punto(1));
  EXPECT_GT(dc.Pintados(TRectIG(vertice.x - 2, vertice.y - 2, vertice.x + 3, vertice.y + 3)), 0);
  // Selected: the leg is drawn two pixels wider, and keeps the route's width after.
  Mapa seleccionada(400, 400, 1);
  r->Pinta(seleccionada, 1, -1);
  const int x = dc.Pixel_De(En_Metros(-75, 60)).x;
  EXPECT_GE(Grosor(seleccionada, x, kColor_Ruta), Grosor(dc, x, kColor_Ruta) + 2);  // slanted: a little more
  EXPECT_EQ(tramo->Atributos->Ancho_Pixels, 1);
  // Out of the area shown, it is not drawn at all.
  Mapa lejos(400, 400, 1);
  for (int i = 0; i < tramo->Num_Puntos(); ++i) tramo->Punto(i) = En_Metros(-5000 + i * 10, 5000);
  tramo->Calcula_Limites();
  r->Pinta(lejos, 0, -1);
  EXPECT_EQ(lejos.Pintados(), 0);
}

}  // namespace
