#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "Angulos.h"
#include "Config_util.h"
#include "Entorno_datos.h"
#include "Monitor_proc.h"
#include "Optimizacion_olc.h"
#include "Pistas_olc.h"
#include "Polilineas.h"
#include "Contenedor.h"
#include "Punt_grados.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

using pistas::Esquina;

// Corners of a triangle about 30 km a side (every leg over 28 %).
const std::vector<Esquina> kTriangulo = {{6.00, 46.00}, {6.40, 46.00}, {6.20, 46.25}, {6.00, 46.00}};

struct Resultado {
  TRuta ruta{nullptr};
  int indices[10];
  Resultado() { std::fill(indices, indices + 10, -1); }
};

void Optimiza(TVolGPS& t, int tipo, Resultado& r, TMonitorProc* m = nullptr) {
  Optimiza_Ruta_Track(t, r.ruta, tipo, m, r.indices);
}

double Longitud_Ruta(TRuta& r) {
  double s = 0;
  for (int i = 1; i < r.Num_Balizas(); ++i) s += pistas::Distancia(r.Baliza(i - 1).Coord, r.Baliza(i).Coord);
  return s;
}

class Optimizacion : public ::testing::Test {
 protected:
  void SetUp() override { test::Carga_Idioma(); }
};

TEST_F(Optimizacion, GreatCircleDistanceIsTheGeographicLayersToTheBit) {
  const TPuntoCoord a(6.123456, 46.1), b(7.98765, 45.3), c(6.123456, 46.1000001);
  for (auto [p, q] : {std::pair{a, b}, std::pair{a, c}, std::pair{b, b}}) {
    TCoordSinCos rp, rq;
    TCoordSinCos::Asigna(rp, p);
    TCoordSinCos::Asigna(rq, q);
    EXPECT_EQ(Distancia_Circulo(rp, rq), p.Distancia(q, 1));
  }
  TCoordSinCos r, u;
  TCoordSinCos::Asigna(r, a);
  TCoordSinCos::Asigna(u, TPuntoCoord());
  EXPECT_EQ(Distancia_Circulo(r, u), -1);
}

TEST_F(Optimizacion, TurnSignsAndCentralAngles) {
  EXPECT_EQ(Sentido_Giro(1.0, 0.5), 1);
  EXPECT_EQ(Sentido_Giro(0.5, 1.0), -1);
  EXPECT_EQ(Sentido_Giro(0.7, 0.7), -1);  // no turn counts as left
  EXPECT_EQ(Sentido_Giro(0.1, 6.2), 1);   // across north: a small right turn
  TCoordSinCos a, b;
  TCoordSinCos::Asigna(a, TPuntoCoord(0, 0));
  TCoordSinCos::Asigna(b, TPuntoCoord(90, 0));
  EXPECT_NEAR(Angulo_Central(a, b), 3.141592653589793 / 2, 1e-12);
  EXPECT_EQ(Angulo_Central(a, a), 0);
}

TEST_F(Optimizacion, ATrackOfNinePointsLeavesTheRouteUntouchedForEveryType) {
  auto t = pistas::Track({{6, 46}, {6.1, 46.1}}, 8);
  ASSERT_EQ(t->Num_Puntos(), 9);
  for (int tipo = 0; tipo <= 8; ++tipo) {
    SCOPED_TRACE(tipo);
    Resultado r;
    r.ruta.Anyade_Baliza(TPuntoCoord(1, 1), "kept");
    r.indices[0] = 77;
    Optimiza(*t, tipo, r);
    ASSERT_EQ(r.ruta.Num_Balizas(), 1);
    EXPECT_EQ(r.ruta.Baliza(0).Nombre_Baliza, "kept");
    EXPECT_EQ(r.indices[0], 77);
  }
}

TEST_F(Optimizacion, AnFAITriangleHiddenInNoiseIsFound) {
  // 300 fixes a leg wobbling up to about 100 m: the corners are the optimum.
  auto t = pistas::Track(kTriangulo, 300, 0.0008);
  const double perimetro = pistas::Distancia(TPuntoCoord(6.0, 46.0), TPuntoCoord(6.4, 46.0)) +
                           pistas::Distancia(TPuntoCoord(6.4, 46.0), TPuntoCoord(6.2, 46.25)) +
                           pistas::Distancia(TPuntoCoord(6.2, 46.25), TPuntoCoord(6.0, 46.0));
  for (int tipo : {0, 1}) {
    SCOPED_TRACE(tipo);
    Resultado r;
    Optimiza(*t, tipo, r);
    ASSERT_EQ(r.ruta.Num_Balizas(), 5);
    const char* nombres[] = {"Start", "Point 1", "Point 2", "Point 3", "Finish"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.ruta.Baliza(i).Nombre_Baliza, nombres[i]);
    // The turnpoints lie at the corners (fixes 300 and 600) or a few fixes off.
    EXPECT_NEAR(r.indices[2], 300, 6);
    EXPECT_NEAR(r.indices[3], 600, 6);
    double legs = 0;
    for (int i = 1; i < 3; ++i) legs += pistas::Distancia(r.ruta.Baliza(i).Coord, r.ruta.Baliza(i + 1).Coord);
    legs += pistas::Distancia(r.ruta.Baliza(3).Coord, r.ruta.Baliza(1).Coord);
    EXPECT_NEAR(legs, perimetro, perimetro * 0.01);
    for (int i = 0; i < 5; ++i) {
      const TPuntoCoord& c = t->Punto(r.indices[i]).Coord;
      EXPECT_EQ(c.Longitud, r.ruta.Baliza(i).Coord.Longitud);
      EXPECT_EQ(c.Latitud, r.ruta.Baliza(i).Coord.Latitud);
    }
    // The flight starts on a corner: no start candidate lies before the
    // first turnpoint, so the start is the first fix.
    EXPECT_EQ(r.indices[0], 0);
    EXPECT_LE(r.indices[0], r.indices[1]);
    EXPECT_GT(r.indices[4], r.indices[3]);
  }
}

TEST_F(Optimizacion, AnFAISearchRejectsALegBelowTwentyEightPercent) {
  // A long thin triangle: its flat optimum has a short leg, the FAI one not.
  auto t = pistas::Track({{6.0, 46.0}, {6.6, 46.0}, {6.3, 46.05}, {6.0, 46.0}}, 200);
  Resultado plano, fai;
  Optimiza(*t, 0, plano);
  Optimiza(*t, 1, fai);
  ASSERT_EQ(fai.ruta.Num_Balizas(), 5);
  ASSERT_EQ(plano.ruta.Num_Balizas(), 5);
  auto lados = [](TRuta& r, double l[3]) {
    l[0] = pistas::Distancia(r.Baliza(1).Coord, r.Baliza(2).Coord);
    l[1] = pistas::Distancia(r.Baliza(2).Coord, r.Baliza(3).Coord);
    l[2] = pistas::Distancia(r.Baliza(3).Coord, r.Baliza(1).Coord);
    return l[0] + l[1] + l[2];
  };
  double lf[3], lp[3];
  const double pf = lados(fai.ruta, lf), pp = lados(plano.ruta, lp);
  for (double l : lf) EXPECT_GE(l, 0.28 * pf);
  EXPECT_LT(std::min({lp[0], lp[1], lp[2]}), 0.28 * pp);
  EXPECT_GT(pp, pf);
}

TEST_F(Optimizacion, OutAndReturnTurnsAtBothEnds) {
  auto t = pistas::Track({{6.0, 46.0}, {6.5, 46.2}, {6.0, 46.0}}, 400, 0.0003);
  Resultado r;
  Optimiza(*t, 7, r);
  ASSERT_EQ(r.ruta.Num_Balizas(), 4);
  EXPECT_EQ(r.ruta.Baliza(0).Nombre_Baliza, "Start");
  EXPECT_EQ(r.ruta.Baliza(1).Nombre_Baliza, "Point 1");
  EXPECT_EQ(r.ruta.Baliza(2).Nombre_Baliza, "Point 2");
  EXPECT_EQ(r.ruta.Baliza(3).Nombre_Baliza, "Finish");
  const double ida = pistas::Distancia(TPuntoCoord(6.0, 46.0), TPuntoCoord(6.5, 46.2));
  EXPECT_NEAR(pistas::Distancia(r.ruta.Baliza(1).Coord, r.ruta.Baliza(2).Coord), ida, ida * 0.005);
  EXPECT_NEAR(r.indices[2], 400, 5);
}

TEST_F(Optimizacion, AQuadrilateralHasLegsOfFifteenPercentAndTurnsOneWay) {
  auto t = pistas::Track({{6.0, 46.0}, {6.4, 46.0}, {6.4, 46.3}, {6.0, 46.3}, {6.0, 46.0}}, 150, 0.0005);
  Resultado r;
  Optimiza(*t, 8, r);
  ASSERT_EQ(r.ruta.Num_Balizas(), 6);
  EXPECT_EQ(r.ruta.Baliza(4).Nombre_Baliza, "Point 4");
  double d[4], rumbo[4];
  for (int i = 0; i < 4; ++i) {
    TPuntoGrados a, b;
    r.ruta.Baliza(1 + i).Coord.A_Grados(a);
    r.ruta.Baliza(1 + (i + 1) % 4).Coord.A_Grados(b);
    ASSERT_TRUE(a.Distancia_Rumbo(b, d[i], rumbo[i]));
  }
  const double total = d[0] + d[1] + d[2] + d[3];
  for (double x : d) EXPECT_GE(x, 0.15 * total);
  const int s = Sentido_Giro(rumbo[0], rumbo[1]);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(Sentido_Giro(rumbo[i], rumbo[(i + 1) % 4]), s);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(r.indices[i + 1], 150 * (i + 0), 4) << i;
}

TEST_F(Optimizacion, FreeFlightOnAStraightLineSpansItsEnds) {
  auto t = pistas::Track({{6.0, 46.0}, {6.8, 46.4}}, 500);
  const double recta = pistas::Distancia(t->Punto(0).Coord, t->Punto(500).Coord);
  struct Caso {
    int tipo, puntos;
  };
  for (Caso c : {Caso{4, 2}, Caso{5, 3}, Caso{6, 4}, Caso{2, 5}, Caso{3, 6}}) {
    SCOPED_TRACE(c.tipo);
    Resultado r;
    Optimiza(*t, c.tipo, r);
    ASSERT_EQ(r.ruta.Num_Balizas(), c.puntos);
    EXPECT_EQ(r.indices[0], 0);
    EXPECT_EQ(r.indices[c.puntos - 1], 500);
    EXPECT_NEAR(Longitud_Ruta(r.ruta), recta, 1.0);
    for (int k = 1; k < c.puntos; ++k) EXPECT_GE(r.indices[k] - r.indices[k - 1], 2);
  }
}

TEST_F(Optimizacion, FreeDistanceOnAHundredPointsReachesTheLastFix) {
  // 100 fixes: the coarse angle grid of step 2 ends at fix 98, but the
  // search covers every fix, so the free distance runs to the last one.
  auto t = pistas::Track({{6.0, 46.0}, {6.5, 46.0}}, 99);
  ASSERT_EQ(t->Num_Puntos(), 100);
  TVolCoordsSinCos tabla(*t);
  int out[11];
  std::fill(out, out + 11, -1);
  EXPECT_GT(Maximiza_Suma_Angulos(tabla, 0, 1, 2, out), 0);
  EXPECT_EQ(out[0], 98);
  Resultado r;
  Optimiza(*t, 4, r);
  ASSERT_EQ(r.ruta.Num_Balizas(), 2);
  EXPECT_EQ(r.indices[0], 0);
  EXPECT_EQ(r.indices[1], 99);
}

TEST_F(Optimizacion, FreeFlightFindsTheZigzagTurnpoints) {
  // A zigzag: three turnpoints at the far corners make the free flight.
  auto t = pistas::Track({{6.0, 46.0}, {6.3, 46.2}, {6.0, 46.4}, {6.3, 46.6}, {6.0, 46.8}}, 100, 0.0002);
  Resultado r;
  Optimiza(*t, 2, r);
  ASSERT_EQ(r.ruta.Num_Balizas(), 5);
  const int esperado[] = {0, 100, 200, 300, 400};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(r.indices[k], esperado[k], 3) << k;
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(r.ruta.Baliza(k).Nombre_Baliza.Es_Vacia());
}

TEST_F(Optimizacion, TwoChosenFreeFlightPointsNeverComeCloserThanTwoIndices) {
  // A short hook at the end tempts the second step to crowd the points.
  auto t = pistas::Track({{6.0, 46.0}, {6.2, 46.0}, {6.2005, 46.0}, {6.1, 46.0}}, 40, 0.0001);
  for (int tipo : {2, 3, 5, 6}) {
    SCOPED_TRACE(tipo);
    Resultado r;
    Optimiza(*t, tipo, r);
    ASSERT_GT(r.ruta.Num_Balizas(), 2);
    for (int k = 1; k < r.ruta.Num_Balizas(); ++k) EXPECT_GE(r.indices[k] - r.indices[k - 1], 2);
  }
}

TEST_F(Optimizacion, TheTrackIsNeverChanged) {
  auto t = pistas::Track(kTriangulo, 50, 0.0005);
  std::vector<std::pair<double, double>> antes;
  for (int i = 0; i < t->Num_Puntos(); ++i) antes.emplace_back(t->Punto(i).Coord.Longitud, t->Punto(i).Coord.Latitud);
  for (int tipo = 0; tipo <= 8; ++tipo) {
    Resultado r;
    Optimiza(*t, tipo, r);
  }
  ASSERT_EQ(t->Num_Puntos(), int(antes.size()));
  for (int i = 0; i < t->Num_Puntos(); ++i) {
    EXPECT_EQ(t->Punto(i).Coord.Longitud, antes[i].first);
    EXPECT_EQ(t->Punto(i).Coord.Latitud, antes[i].second);
  }
}

TEST_F(Optimizacion, ACancelledSearchLeavesNoResult) {
  auto t = pistas::Track(kTriangulo, 100);
  for (int tipo : {0, 2, 8}) {
    SCOPED_TRACE(tipo);
    TMonitorProc m;
    m.Cancela();
    Resultado r;
    Optimiza(*t, tipo, r, &m);
    EXPECT_EQ(r.ruta.Num_Balizas(), 0);
    EXPECT_EQ(r.indices[0], -1);
  }
}

TEST_F(Optimizacion, CancelStopsALongSearchWithinHalfASecond) {
  // Eight hours of one-second fixes; the quadrilateral is the slowest search.
  std::vector<Esquina> e;
  for (int i = 0; i < 12; ++i) e.push_back({6.0 + 0.3 * (i % 2), 46.0 + 0.05 * i});
  auto t = pistas::Track(e, 2400, 0.0003);
  ASSERT_GT(t->Num_Puntos(), 26000);
  for (int tipo : {8, 1, 3}) {
    SCOPED_TRACE(tipo);
    TMonitorProc m;
    Resultado r;
    std::atomic<bool> fin{false};
    std::thread h([&] {
      Optimiza(*t, tipo, r, &m);
      fin = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto antes = std::chrono::steady_clock::now();
    const bool en_marcha = !fin;
    m.Cancela();
    while (!fin && std::chrono::steady_clock::now() - antes < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto espera = std::chrono::steady_clock::now() - antes;
    h.join();
    EXPECT_LT(espera, std::chrono::milliseconds(500));
    if (en_marcha && tipo != 3) EXPECT_EQ(r.ruta.Num_Balizas(), 0);
  }
}

// ---- the optimum against every course of short real-shaped flights ----

// Every fix pair's distance and, for a < c, the least gap between a start at
// or before a and a finish at or after c.
struct Exhaustiva {
  int n;
  std::vector<TPuntoCoord> p;
  std::vector<double> d, gap;
  explicit Exhaustiva(TVolGPS& t) : n(t.Num_Puntos()) {
    for (int i = 0; i < n; ++i) p.push_back(t.Punto(i).Coord);
    d.resize(size_t(n) * n);
    gap.resize(size_t(n) * n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) d[size_t(i) * n + j] = pistas::Distancia(p[i], p[j]);
    for (int a = 0; a < n; ++a)
      for (int c = n - 1; c > a; --c) {
        double g = D(a, c);
        if (a > 0) g = std::min(g, G(a - 1, c));
        if (c < n - 1) g = std::min(g, G(a, c + 1));
        gap[size_t(a) * n + c] = g;
      }
  }
  double D(int a, int b) const { return d[size_t(a) * n + b]; }
  double G(int a, int c) const { return gap[size_t(a) * n + c]; }

  // Every fix pair's ellipsoid leg and initial bearing, for quadrilaterals.
  struct Tramo {
    double d, rumbo;
    bool ok;
  };
  mutable std::vector<Tramo> elipsoide;
  void Mide_Elipsoide() const {
    elipsoide.resize(size_t(n) * n);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) {
        TPuntoGrados x, y;
        p[a].A_Grados(x);
        p[b].A_Grados(y);
        Tramo& t = elipsoide[size_t(a) * n + b];
        t.ok = x.Distancia_Rumbo(y, t.d, t.rumbo);
      }
  }

  // The best score (legs minus gap) of a closed course, among those whose gap
  // is at most `limite` of the legs; the best open one when none closes.
  double Cerrado(int tipo, double limite) const {
    double mejor = -1, abierto = -1;
    auto toma = [&](double legs, double g) {
      abierto = std::max(abierto, legs - g);
      if (g <= limite * legs) mejor = std::max(mejor, legs - g);
    };
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        if (tipo == 7) {
          toma(2 * D(i, j), G(i, j));
          continue;
        }
        for (int l = j + 1; l < n; ++l) {
          const double a = D(i, j), b = D(j, l), c = D(l, i), per = a + b + c;
          if (tipo == 1 && (a < 0.28 * per || b < 0.28 * per || c < 0.28 * per)) continue;
          if (tipo != 8) {
            toma(per, G(i, l));
            continue;
          }
          if (elipsoide.empty()) Mide_Elipsoide();
          for (int m = l + 1; m < n; ++m) {
            const int t[4] = {i, j, l, m};
            double e[4], r[4];
            bool ok = true;
            for (int q = 0; q < 4 && ok; ++q) {
              const Tramo& x = elipsoide[size_t(t[q]) * n + t[(q + 1) % 4]];
              ok = x.ok;
              e[q] = x.d;
              r[q] = x.rumbo;
            }
            if (!ok) continue;
            const int s = Sentido_Giro(r[0], r[1]);
            for (int q = 1; q < 4; ++q) ok = ok && Sentido_Giro(r[q], r[(q + 1) % 4]) == s;
            const double te = e[0] + e[1] + e[2] + e[3];
            for (double x : e) ok = ok && x >= 0.15 * te;
            if (ok) toma(D(i, j) + D(j, l) + D(l, m) + D(m, i), G(i, m));
          }
        }
      }
    return mejor >= 0 ? mejor : abierto;
  }

  // The longest chain of `puntos` fixes, each at least 2 after the previous.
  double Libre(int puntos) const {
    std::vector<double> previo(n, 0), actual(n);
    for (int m = 1; m < puntos; ++m) {
      for (int j = 0; j < n; ++j) {
        actual[j] = -1e300;
        for (int i = 0; i + 2 <= j; ++i) actual[j] = std::max(actual[j], previo[i] + D(i, j));
      }
      std::swap(previo, actual);
    }
    return *std::max_element(previo.begin(), previo.end());
  }
};

// The score of an optimised closed course as the claim counts it.
double Puntuacion_Cerrada(TRuta& r, int tipo) {
  const int nb = r.Num_Balizas();
  auto d = [&](int a, int b) { return pistas::Distancia(r.Baliza(a).Coord, r.Baliza(b).Coord); };
  const double g = d(0, nb - 1);
  if (tipo == 7) return 2 * d(1, 2) - g;
  double legs = 0;
  for (int q = 1; q < nb - 2; ++q) legs += d(q, q + 1);
  return legs + d(nb - 2, 1) - g;
}

TEST_F(Optimizacion, EveryRouteTypeFindsTheOptimumOfAnExhaustiveSearch) {
  using pistas::Vuelo;
  struct Caso {
    const char* nombre;
    std::vector<Esquina> fijos;
    std::vector<int> tipos;
  };
  std::vector<Esquina> con_duplicados;
  // A logger writing every fix twice, and standing still at take-off.
  for (const Esquina& e : Vuelo({{6.0, 46.0}, {6.13, 46.01}, {6.05, 46.1}, {6.01, 46.005}}, 40, 1, 0.0003)) {
    if (con_duplicados.empty())
      for (int i = 0; i < 20; ++i) con_duplicados.push_back(e);
    con_duplicados.push_back(e);
    con_duplicados.push_back(e);
  }
  // Out and back along a ridge twice, then a logger that lost its fix and
  // went on 15 km away: over 512 fixes, so the blocks that bound the gap
  // hold two fixes each, one of them both sides of the jump.
  std::vector<Esquina> cresta =
      Vuelo({{6.0, 46.0}, {6.3, 46.05}, {6.02, 46.005}, {6.28, 46.045}, {6.05, 46.01}}, 110, 1, 0.0002);
  for (const Esquina& e : Vuelo({{6.25, 46.01}, {6.27, 46.02}}, 39, 0, 0.0002)) cresta.push_back(e);
  std::vector<Esquina> oculto = {{5.985, 45.99}, {5.99, 45.995}};
  for (const Esquina& e : Vuelo({{6.0, 46.0}, {6.12, 46.0}, {6.06, 46.1}, {6.0, 46.0}, {6.02, 46.03}}, 70, 2, 0.0004))
    oculto.push_back(e);
  const std::vector<Caso> casos = {
      // A closed FAI triangle between a take-off walk and a wandering end,
      // circling in thermals on every leg, every fix off by up to 40 m.
      {"an FAI triangle hidden in noise", oculto, {0, 1, 7, 2, 3, 4, 5, 6}},
      // Out north, a small loop back to where it began, then away east: the
      // largest triangles are open; a closed one exists only around the loop.
      {"a flight that does not return",
       Vuelo({{6.0, 46.0}, {6.0, 46.08}, {6.03, 46.095}, {6.0, 46.1}, {6.005, 46.082}, {6.2, 46.1}}, 50, 1, 0.0002),
       {0, 1, 7, 2, 6}},
      {"duplicated fixes", con_duplicados, {0, 1, 7, 2, 5}},
      // Long and thin: the flat optimum has a short leg the FAI one may not.
      {"a thin triangle", Vuelo({{6.0, 46.0}, {6.3, 46.0}, {6.15, 46.03}, {6.0, 46.005}}, 80, 1, 0.0002), {0, 1}},
      {"a small square", Vuelo({{6.0, 46.0}, {6.05, 46.0}, {6.05, 46.035}, {6.0, 46.035}, {6.002, 46.003}}, 11, 0, 0.0002),
       {8}},
      {"out and back along a ridge, then a jump", cresta, {0, 1}},
  };
  for (const Caso& c : casos) {
    auto t = pistas::Track_De(c.fijos);
    const Exhaustiva ex(*t);
    SCOPED_TRACE(c.nombre);
    if (c.fijos.size() == cresta.size()) {
      ASSERT_EQ(t->Num_Puntos(), 529);
      EXPECT_GT(ex.D(488, 489), 14000.0);
    }
    for (int tipo : c.tipos) {
      SCOPED_TRACE(tipo);
      Resultado r;
      Optimiza(*t, tipo, r);
      const int puntos = Puntos_Tipo_Ruta(tipo);
      ASSERT_EQ(r.ruta.Num_Balizas(), puntos);
      for (int q = 0; q < puntos; ++q) {
        ASSERT_GE(r.indices[q], 0);
        EXPECT_EQ(r.ruta.Baliza(q).Coord.Latitud, t->Punto(r.indices[q]).Coord.Latitud);
        if (q > 0) EXPECT_GE(r.indices[q], r.indices[q - 1]);
      }
      double nuestro, optimo;
      if (tipo >= 2 && tipo <= 6) {
        nuestro = Longitud_Ruta(r.ruta);
        optimo = ex.Libre(puntos);
        for (int q = 1; q < puntos; ++q) EXPECT_GE(r.indices[q] - r.indices[q - 1], 2);
      } else {
        nuestro = Puntuacion_Cerrada(r.ruta, tipo);
        optimo = ex.Cerrado(tipo, 0.20);
      }
      EXPECT_GT(optimo, 0);
      // Exact on the fixes: only the rounding of two distance formulas apart.
      EXPECT_NEAR(nuestro, optimo, 0.01 + optimo * 1e-7) << "fixes " << t->Num_Puntos();
    }
  }
}

// Every fix `paso`-th of a flight.
std::vector<Esquina> Aclara(const std::vector<Esquina>& v, int paso) {
  std::vector<Esquina> r;
  for (size_t i = 0; i < v.size(); i += size_t(paso)) r.push_back(v[i]);
  return r;
}

// Turns of `por_vuelta` fixes on a circle of `radio` degrees of latitude
// (a true circle on the ground) around (6, 46).
std::vector<Esquina> Circulos(int fijos, int por_vuelta, double radio) {
  std::vector<Esquina> v;
  for (int i = 0; i < fijos; ++i) {
    const double a = 2 * 3.141592653589793 * i / por_vuelta;
    v.push_back({6.0 + radio * std::cos(a) / std::cos(46.0 * 3.141592653589793 / 180), 46.0 + radio * std::sin(a)});
  }
  return v;
}

// The quadrilateral on flights where the legs alone bound it poorly: circles
// over one place (crossed courses through them are half as long again as the
// best convex one), folded courses of an out-and-return, thermals on every
// leg, and a loop at the end of a flight that does not return.
TEST_F(Optimizacion, TheQuadrilateralIsTheOptimumOfAnExhaustiveSearchWhereCrossedCoursesAreLonger) {
  using pistas::Vuelo;
  struct Caso {
    const char* nombre;
    std::vector<Esquina> fijos;
  };
  const std::vector<Caso> casos = {
      {"circling, 10 fixes a turn", Circulos(90, 10, 0.2)},
      {"circling with drift", [] {
         auto v = Circulos(84, 12, 0.05);
         for (size_t i = 0; i < v.size(); ++i) v[i].lon += 0.0006 * double(i);
         return v;
       }()},
      {"out and return along a ridge",
       Aclara(Vuelo({{6.0, 46.0}, {6.5, 46.05}, {6.02, 46.01}, {6.45, 46.04}}, 60, 2, 0.0004), 3)},
      {"a quadrilateral with thermals",
       Aclara(Vuelo({{6.0, 46.0}, {6.3, 46.02}, {6.32, 46.25}, {6.02, 46.22}, {6.0, 46.01}}, 60, 2, 0.0003), 4)},
      {"a flight that does not return",
       Aclara(Vuelo({{6.0, 46.0}, {6.0, 46.08}, {6.03, 46.095}, {6.0, 46.1}, {6.005, 46.082}, {6.2, 46.1}}, 50, 1,
                    0.0002),
              3)},
  };
  for (const Caso& c : casos) {
    auto t = pistas::Track_De(c.fijos);
    SCOPED_TRACE(c.nombre);
    ASSERT_GE(t->Num_Puntos(), 60);
    ASSERT_LE(t->Num_Puntos(), 110);
    const Exhaustiva ex(*t);
    Resultado r;
    Optimiza(*t, 8, r);
    ASSERT_EQ(r.ruta.Num_Balizas(), 6);
    for (int q = 1; q < 6; ++q) EXPECT_GE(r.indices[q], r.indices[q - 1]);
    const double optimo = ex.Cerrado(8, 0.20);
    EXPECT_GT(optimo, 0);
    EXPECT_NEAR(Puntuacion_Cerrada(r.ruta, 8), optimo, 0.01 + optimo * 1e-7) << "fixes " << t->Num_Puntos();
  }
}

TEST_F(Optimizacion, AFlightThatDoesNotReturnStillScoresItsBestClosedTriangle) {
  // Straight out and back half way: the triangles of the largest legs all
  // stay open; a small one closes around the loop and must be the claim.
  auto t = pistas::Track_De(
      pistas::Vuelo({{6.0, 46.0}, {6.0, 46.08}, {6.03, 46.095}, {6.0, 46.1}, {6.005, 46.082}, {6.2, 46.1}}, 50, 1, 0.0002));
  for (int tipo : {0, 1}) {
    SCOPED_TRACE(tipo);
    Resultado r;
    Optimiza(*t, tipo, r);
    ASSERT_EQ(r.ruta.Num_Balizas(), 5);
    const double legs = Puntuacion_Cerrada(r.ruta, tipo) +
                        pistas::Distancia(r.ruta.Baliza(0).Coord, r.ruta.Baliza(4).Coord);
    const double gap = pistas::Distancia(r.ruta.Baliza(0).Coord, r.ruta.Baliza(4).Coord);
    // Closed within the default 20 % and worth more than the loop's half.
    EXPECT_LE(gap, 0.20 * legs);
    EXPECT_GT(legs - gap, 4000);
  }
}

TEST_F(Optimizacion, RouteTypeNamesComeFromTheLanguageFile) {
  EXPECT_EQ(Nombre_Tipo_Ruta_OLC(1), Idioma_OLC.Texto(12));
  EXPECT_EQ(Nombre_Tipo_Ruta_OLC(3), Idioma_OLC.Texto(43));
  EXPECT_EQ(Nombre_Tipo_Ruta_OLC(8), Idioma_OLC.Texto(42));
  EXPECT_EQ(Nombre_Tipo_Ruta_OLC(9), "!!!!!!");
  EXPECT_EQ(Nombre_Tipo_Ruta_OLC(-1), "!!!!!!");
  for (int t = 0; t <= 8; ++t) EXPECT_FALSE(Nombre_Tipo_Ruta_OLC(t).Es_Vacia());
}

TEST_F(Optimizacion, ATrackBecomesARouteFromStartToEnd) {
  auto t = pistas::Track(kTriangulo, 20);
  t->Punto(25).Adjuntos = new TContenedor(&t->Punto(25));
  t->Punto(25).Adjuntos->Anyade_Fichero("foto.jpg", "Summit", ADJUNTO_IMAGEN);
  t->Punto(40).Adjuntos = new TContenedor(&t->Punto(40));
  t->Punto(40).Adjuntos->Anyade_Fichero("flag.bmp", "Flag", ADJUNTO_SIMBOLO);
  TRuta r(nullptr);
  ASSERT_TRUE(Calcula_Ruta_De_Track(*t, r, 0, 0, nullptr));
  ASSERT_EQ(r.Num_Balizas(), 4);
  EXPECT_EQ(r.Baliza(0).Nombre_Baliza, "Start");
  EXPECT_EQ(r.Baliza(1).Nombre_Baliza, "Summit");
  EXPECT_EQ(r.Baliza(2).Nombre_Baliza, "Flag");
  EXPECT_EQ(r.Baliza(2).Simbolo, "flag.bmp");
  EXPECT_EQ(r.Baliza(3).Nombre_Baliza, "End");
  EXPECT_EQ(r.Baliza(3).Coord.Latitud, t->Punto(t->Num_Puntos() - 1).Coord.Latitud);
  // The waypoint took a copy; the track keeps its own attachments.
  EXPECT_EQ(t->Punto(40).Adjuntos->Num_Elems(), 1);
  ASSERT_NE(r.Baliza(1).Adjuntos, nullptr);
  EXPECT_EQ(r.Baliza(1).Adjuntos->Num_Elems(), 1);
  // The legs carry the track's points between the waypoints.
  ASSERT_NE(r.Baliza(0).Tramo, nullptr);
  EXPECT_EQ(r.Baliza(0).Tramo->Num_Puntos(), 26);

  TRuta otra(nullptr);
  otra.Anyade_Baliza(TPuntoCoord(1, 1), "kept");
  EXPECT_FALSE(Calcula_Ruta_De_Track(*t, otra, 1, 0, nullptr));
  EXPECT_EQ(otra.Num_Balizas(), 1);
}

TEST_F(Optimizacion, AReducedTrackGivesNumberedWaypoints) {
  auto t = pistas::Track(kTriangulo, 30);
  TRuta r(nullptr);
  ASSERT_TRUE(Calcula_Ruta_De_Track(*t, r, 0, 5, nullptr));
  EXPECT_EQ(r.Baliza(0).Nombre_Baliza, "Start");
  EXPECT_EQ(r.Baliza(r.Num_Balizas() - 1).Nombre_Baliza, "End");
  ASSERT_GE(r.Num_Balizas(), 5);
  EXPECT_EQ(r.Baliza(1).Nombre_Baliza, "1");
  EXPECT_EQ(r.Baliza(2).Nombre_Baliza, "2");
}

}  // namespace
