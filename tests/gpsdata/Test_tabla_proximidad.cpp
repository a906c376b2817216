// The table of waypoints near each track: the radius rule, the bounds
// filter, table order, and queries that never hand out a waypoint or match a
// track that is gone. The grid search is checked against the plain scan.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Cjtos_elementos.h"
#include "Tabla_proximidad_wpts_tracks.h"

namespace {

// Metres of one degree on the sphere of the distances, at latitude 41.
const double M_Lat = 6371000.0 * 3.141592653589793 / 180;
const double M_Lon = M_Lat * std::cos(41 * 3.141592653589793 / 180);

struct VisorPrueba : TFuenteProximidad {
  TVecVuelos vuelos;
  TVecBalizas listas;
  TVecVuelos* Vec_Vuelos() override { return &vuelos; }
  TVecBalizas* Vec_Balizas() override { return &listas; }
};

class Proximidad : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    test::Carga_Datums();
    tabla.Visor = &visor;
  }
  // A zigzag going north: point i at longitude 2.00 (even) or 2.01 (odd),
  // latitude 41 + i/1000.
  TVolGPS& Zigzag(int puntos, double lon0 = 2.0) {
    auto* t = new TVolGPS(nullptr);
    for (int i = 0; i < puntos; ++i)
      t->Puntos.Nuevo_Elem().Coord = TPuntoCoord(lon0 + 0.01 * (i % 2), 41.0 + i * 0.001, 100);
    t->Recalculate(false);
    visor.vuelos.Anyade_Track(t, -1);
    return *t;
  }
  TBalizas& Lista() {
    auto* l = new TBalizas(nullptr);
    visor.listas.Anyade_Elemento(l, 0);
    return *l;
  }
  static TBaliza& Wpt(TBalizas& l, double lon, double lat, float radio = 0) {
    auto* b = new TBaliza(&l);
    b->Coord = TPuntoCoord(lon, lat, 0);
    b->Radio = radio;
    l.Inserta_Baliza(b, -1, true);  // the mark keeps the list's bounds
    return *b;
  }
  // The recorded waypoints of a track as (waypoint, point) pairs.
  std::vector<std::pair<const TBaliza*, int>> De(const TVolGPS& t) {
    VectorP<TBaliza> b(4, 4, false);
    Vector<int> k;
    tabla.Balizas_De_Track(t, b, k);
    EXPECT_EQ(b.Num_Elems(), k.Num_Elems());
    std::vector<std::pair<const TBaliza*, int>> r;
    for (int i = 0; i < b.Num_Elems() && i < k.Num_Elems(); ++i) r.emplace_back(&b.Elem(i), k.Elem(i));
    return r;
  }

  VisorPrueba visor;
  TTablaProximidades tabla;
};

TEST_F(Proximidad, RadiusOfOneMetreOrLessMeans400) {
  struct Caso {
    float radio;
    double metros_este;  // from the line of the even points, towards the odd ones
    double lat;
    int punto;
  } casos[] = {
      {1.0f, 300, 41.010, 10}, {0.0f, 300, 41.010, 10},
      {1.5f, 300, 41.010, -1}, {1.5f, 1.0, 41.010, 10},
      {0.0f, 450, 41.010, -1},  // about 405 m from points 9 and 11
      {500, 450, 41.0095, 9},
  };
  for (const Caso& c : casos) {
    visor.vuelos.Vacia();
    visor.listas.Vacia();
    TVolGPS& t = Zigzag(21);
    TBaliza& b = Wpt(Lista(), 2.0 + c.metros_este / M_Lon, c.lat, c.radio);
    tabla.Recalcula();
    const auto r = De(t);
    if (c.punto < 0) {
      EXPECT_TRUE(r.empty()) << c.radio << " " << c.metros_este;
      EXPECT_EQ(tabla.Entradas.Num_Elems(), 0);
    } else {
      ASSERT_EQ(r.size(), 1u) << c.radio << " " << c.metros_este;
      EXPECT_EQ(r[0].first, &b);
      EXPECT_EQ(r[0].second, c.punto);
    }
  }
}

TEST_F(Proximidad, OnlyWaypointsInsideTheTrackBoundsCount) {
  TVolGPS& t = Zigzag(21);
  TBalizas& l = Lista();
  Wpt(l, 2.0 - 10 / M_Lon, 41.0);    // 10 m west of point 0, outside the box
  Wpt(l, 2.0, 41.0 - 10 / M_Lat);    // 10 m south of it
  Wpt(l, 2.01, 41.020 + 10 / M_Lat); // 10 m past the end
  TBaliza& dentro = Wpt(l, 2.0 + 5 / M_Lon, 41.0);
  tabla.Recalcula();
  const auto r = De(t);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, &dentro);
  EXPECT_EQ(r[0].second, 0);

  // A track without valid bounds gets no entry at all.
  t.Limites.Vacia();
  tabla.Recalcula();
  EXPECT_EQ(tabla.Entradas.Num_Elems(), 0);
}

TEST_F(Proximidad, TableOrderAndWaypointsNearSeveralTracks) {
  TVolGPS& a = Zigzag(21);
  TVolGPS& b = Zigzag(21, 2.005);  // overlaps the east half of a
  TBalizas& l1 = Lista();
  TBalizas& l2 = Lista();
  // Longitudes falling while the table order rises.
  TBaliza& w0 = Wpt(l1, 2.009, 41.015);
  TBaliza& w1 = Wpt(l1, 2.006, 41.005);
  TBaliza& w2 = Wpt(l2, 2.001, 41.002);
  tabla.Recalcula();
  const auto ra = De(a);
  ASSERT_EQ(ra.size(), 3u);
  EXPECT_EQ(ra[0].first, &w0);
  EXPECT_EQ(ra[1].first, &w1);
  EXPECT_EQ(ra[2].first, &w2);
  EXPECT_EQ(ra[2].second, 2);
  const auto rb = De(b);
  ASSERT_EQ(rb.size(), 2u);  // w2 lies west of b's box
  EXPECT_EQ(rb[0].first, &w0);
  EXPECT_EQ(rb[1].first, &w1);
  EXPECT_EQ(tabla.Entradas.Num_Elems(), 2);
}

TEST_F(Proximidad, QueriesSkipWhatIsGone) {
  TVolGPS& t = Zigzag(21);
  TBalizas& l = Lista();
  Wpt(l, 2.0 + 5 / M_Lon, 41.004);
  TBaliza& queda = Wpt(l, 2.0 + 5 / M_Lon, 41.012);
  tabla.Recalcula();

  VectorP<TBaliza> b(4, 4, false);
  Vector<int> k;
  TBaliza previa(nullptr);
  b.Inserta(&previa, -1);
  k.Inserta(77, -1);
  l.Borra_Elem(0);  // deleted after the rebuild
  tabla.Balizas_De_Track(t, b, k);
  ASSERT_EQ(b.Num_Elems(), 2);
  ASSERT_EQ(k.Num_Elems(), 2);
  EXPECT_EQ(&b.Elem(0), &previa);  // appended after what was there
  EXPECT_EQ(k.Elem(0), 77);
  EXPECT_EQ(&b.Elem(1), &queda);
  EXPECT_EQ(k.Elem(1), 12);

  // A track with no near waypoint leaves both vectors as they were.
  TVolGPS& lejos = Zigzag(5, 3.0);
  tabla.Recalcula();
  tabla.Balizas_De_Track(lejos, b, k);
  EXPECT_EQ(b.Num_Elems(), 2);
  EXPECT_EQ(k.Num_Elems(), 2);

  // Tracks are matched by id: a new track never inherits a closed one's entry.
  visor.vuelos.Vacia();
  TVolGPS& nuevo = Zigzag(21);
  EXPECT_TRUE(De(nuevo).empty());

  // An owning vector would delete the viewer's waypoints: it gets nothing.
  tabla.Recalcula();
  VectorP<TBaliza> propia(4, 4, true);
  Vector<int> kp;
  tabla.Balizas_De_Track(nuevo, propia, kp);
  EXPECT_EQ(propia.Num_Elems(), 0);
  EXPECT_EQ(kp.Num_Elems(), 0);
  EXPECT_EQ(De(nuevo).size(), 1u);
}

TEST_F(Proximidad, GridSearchAnswersAsThePlainScan) {
  // A long wandering track with a few points without position, against
  // positions and radii from metres to kilometres.
  TVolGPS t(nullptr);
  std::mt19937 r(7);
  std::normal_distribution<double> paso(0, 2e-4);
  TPuntoCoord c(2.0, 41.0, 0);
  for (int i = 0; i < 5000; ++i) {
    c.Longitud += paso(r);
    c.Latitud += paso(r);
    TPuntVol& p = t.Puntos.Nuevo_Elem();
    p.Coord = c;
    if (i % 997 == 500) p.Coord = TPuntoCoord();
  }
  TPuntoCoord lo = t.Punto(0).Coord, hi = lo;
  for (int i = 0; i < t.Num_Puntos(); ++i) {
    const TPuntoCoord& q = t.Punto(i).Coord;
    if (!q.Es_Valida()) continue;
    lo = TPuntoCoord(std::min(lo.Longitud, q.Longitud), std::min(lo.Latitud, q.Latitud));
    hi = TPuntoCoord(std::max(hi.Longitud, q.Longitud), std::max(hi.Latitud, q.Latitud));
  }
  std::uniform_real_distribution<double> lon(lo.Longitud, hi.Longitud), lat(lo.Latitud, hi.Latitud);
  std::uniform_real_distribution<double> log_radio(std::log(5.0), std::log(5000.0));
  TBuscadorPuntosTrack buscador(t);
  int encontrados = 0;
  for (int i = 0; i < 1500; ++i) {
    TPuntoCoord p(lon(r), lat(r));
    // Some positions sit exactly on a point.
    if (i % 10 == 0) p = t.Punto(int(r() % 5000)).Coord;
    if (!p.Es_Valida()) continue;
    const double radio = std::exp(log_radio(r));
    const int esperado = t.Punto_Mas_Cercano(0, p, radio);
    ASSERT_EQ(buscador.Mas_Cercano(p, radio), esperado) << i << " " << radio;
    encontrados += esperado >= 0;
  }
  EXPECT_GT(encontrados, 300);  // both answers were exercised
  EXPECT_LT(encontrados, 1400);
}

}  // namespace
