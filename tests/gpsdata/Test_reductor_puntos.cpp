/*
 * Checks the point reducer for tracks and polylines against a slow but simple reference. The first
 * tests compare its fast ordering of keys with a quadratic selection sort, ties included, because
 * the order among equal keys decides which points are removed. The later ones run whole reductions
 * through TOrigenPuntos, which presents a track or a polyline as one indexed list of points, and
 * compare the surviving coordinates exactly. They also check the return value, the modified flag
 * and the data attached to the points that remain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "Datums_util.h"
#include "Datums.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Punt_utm.h"
#include "Reductor_puntos_tracks.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

// Loads the datums once, before the first test runs, since coordinate conversion and distances in
// the tests below depend on them.
class Datums_Reductor : public ::testing::Environment {
 public:
  void SetUp() override {
    test::Carga_Datums();
  }
};
// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership of
// the object, so nothing here deletes it.
const auto* const entorno = ::testing::AddGlobalTestEnvironment(new Datums_Reductor);

using reductor_puntos::Orden_Seleccion;

// The quadratic sort the reducer must agree with, swaps and all.
template <class T, class Mayor>
void Seleccion(std::vector<T>& v, Mayor mayor) {
  for (size_t p = 0; p < v.size(); ++p) {
    // The comparison is strict, so among equal keys the leftmost one still in the unsorted part is
    // chosen.
    size_t m = p;
    for (size_t i = p + 1; i < v.size(); ++i)
      if (mayor(v[i], v[m])) m = i;
    // The element pushed out of position p lands where the chosen one was, possibly behind others
    // with the same key. This makes the order of ties differ from that of a stable sort.
    std::swap(v[p], v[m]);
  }
}

TEST(ReductorPuntos, OrderOfEqualKeysIsTheSelectionSorts) {
  // Hand case: the swap that brings the 2 forward sends the first 1 behind the second.
  std::vector<int32_t> orden;
  Orden_Seleccion({1, 1, 2}, orden);
  EXPECT_EQ(orden, (std::vector<int32_t>{2, 1, 0}));
  // Infinities and negative keys must sort as ordinary numbers: descending, the keys are HUGE_VAL,
  // 2.5, 0.5, -1, -3, -HUGE_VAL, at indices 3, 1, 5, 0, 2, 4.
  Orden_Seleccion({-1, 2.5, -3, HUGE_VAL, -HUGE_VAL, 0.5}, orden);
  EXPECT_EQ(orden, (std::vector<int32_t>{3, 1, 5, 0, 2, 4}));

  // A fixed seed makes a failing case number reproducible.
  std::mt19937 r(7);
  for (int caso = 0; caso < 400; ++caso) {
    const int n = 1 + int(r() % 120);
    const int distintos = 1 + int(r() % 6);  // few distinct keys: many ties
    std::vector<double> claves(static_cast<size_t>(n));
    for (auto& c : claves) c = double(r() % unsigned(distintos)) * 0.5;
    // An ordering based on the bits of the key would place -0.0 below 0 and break the tie
    // differently from the reference, which compares doubles.
    if (caso % 5 == 0) claves[r() % size_t(n)] = -0.0;  // equal to 0
    std::vector<int32_t> esperado(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) esperado[size_t(i)] = i;
    Seleccion(esperado, [&](int32_t a, int32_t b) { return claves[size_t(a)] > claves[size_t(b)]; });
    Orden_Seleccion(claves, orden);
    ASSERT_EQ(orden, esperado) << "case " << caso;
  }
}

// The walk from the smallest key up, as the passes use it: long inputs deal
// the keys into buckets and sort only what is walked, falling back to the
// whole order at the first bucket with equal keys.
TEST(ReductorPuntos, WalkOfLongInputs) {
  std::mt19937 r(11);
  std::uniform_real_distribution<double> real(0, 3.2);
  struct Caso {
    const char* nombre;
    int n;
    int iguales;  // how many keys repeat a small set of values
  };
  for (const Caso& caso : {Caso{"distinct", 6000, 0}, Caso{"a few equal", 6000, 40}, Caso{"many equal", 5000, 3000},
                           Caso{"short", 300, 100}}) {
    std::vector<double> claves(static_cast<size_t>(caso.n));
    for (auto& c : claves) c = real(r);
    // Overwrites keys with 0, 0.25, 0.5 or 0.75. The positions are drawn at random and may
    // coincide, so iguales is an upper limit on the keys replaced.
    for (int i = 0; i < caso.iguales; ++i) claves[r() % claves.size()] = double(r() % 4) * 0.25;
    std::vector<int32_t> esperado(claves.size());
    for (size_t i = 0; i < claves.size(); ++i) esperado[i] = int32_t(i);
    Seleccion(esperado, [&](int32_t a, int32_t b) { return claves[size_t(a)] > claves[size_t(b)]; });
    // The reference sorts from largest to smallest while the walk goes from the smallest up, so
    // ties must come out in exactly the reversed order too.
    std::reverse(esperado.begin(), esperado.end());

    reductor_puntos::TOrdenSeleccion::Claves k(claves.size());
    for (size_t i = 0; i < k.size(); ++i) k[i] = reductor_puntos::Clave_Orden(claves[i]);
    reductor_puntos::TOrdenSeleccion orden;
    // The second round gives the same keys to the same object, so anything left over from the
    // first walk would show as a different sequence.
    for (int vez = 0; vez < 2; ++vez) {  // the buffers are reused
      orden.Prepara(k);
      std::vector<int32_t> recorrido;
      int32_t i;
      while (orden.Siguiente(i)) recorrido.push_back(i);
      EXPECT_EQ(recorrido, esperado) << caso.nombre;
    }
  }
}

TEST(ReductorPuntos, HeadingAndMetrics) {
  using reductor_puntos::Rumbo_Vector;
  // A vector with both components within 0.1 m has no usable direction and gets heading 0; at 0.11
  // m the real heading is returned.
  EXPECT_EQ(Rumbo_Vector(vector2D(0.1, -0.1)), 0.0);  // both within 0.1 m
  EXPECT_DOUBLE_EQ(Rumbo_Vector(vector2D(0, 0.11)), std::atan2(0.11, 0.0));
  double angulo, longitud;
  // Headings 170 and -170 degrees differ by 20 degrees, not 340.
  const double g = std::numbers::pi / 180;
  // The angle is the turn between the two headings, taken the short way round: 360 - 340 = 20
  // degrees. The length is the mean of the two, (4 + 6) / 2 = 5.
  reductor_puntos::Metricas(170 * g, 4, -170 * g, 6, angulo, longitud);
  EXPECT_NEAR(angulo, 20 * g, 1e-12);
  EXPECT_DOUBLE_EQ(longitud, 5);
  reductor_puntos::Metricas(-170 * g, 1, 170 * g, 1, angulo, longitud);
  EXPECT_NEAR(angulo, 20 * g, 1e-12);
}

// ---------------------------------------------------------------- tracks

const TZonaUTM Zona31{31, 'T'};

// Builds a coordinate from metres in one fixed zone, so track shapes can be written as plain
// distances. A failed conversion is reported but does not stop the test.
TPuntoCoord En_UTM(double x, double y) {
  TPuntoCoord c;
  EXPECT_TRUE(c.Asigna_UTM(TPuntoUTM(x, y, Zona31, 100)));
  return c;
}

std::unique_ptr<TVolGPS> Track_De(const std::vector<TPuntoCoord>& coords, bool contiguo) {
  auto v = std::make_unique<TVolGPS>(nullptr);
  // Contiguous storage keeps the points in one block; without it each point is a separate object
  // reached through a pointer. The reducer has to give the same result in both.
  if (contiguo) v->Puntos.Reserva(int32_t(coords.size()), true);
  for (const auto& c : coords) v->Puntos.Nuevo_Elem().Coord = c;
  // Adding points may leave the track marked as modified, so the flag is cleared to let the tests
  // see just what the reduction sets.
  v->Pon_Flag(FLAG_ELEM_MODIFICADO, false);
  return v;
}

std::vector<TPuntoCoord> Coords(const TOrigenPuntos& o) {
  std::vector<TPuntoCoord> r;
  for (int i = 0; i < o.Num_Puntos(); ++i) r.push_back(o.Coord(i));
  return r;
}

// Compares without tolerance, because reducing drops points and must not alter the ones it keeps.
// Altitude is left out.
bool Iguales(const std::vector<TPuntoCoord>& a, const std::vector<TPuntoCoord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Longitud != b[i].Longitud || a[i].Latitud != b[i].Latitud) return false;
  return true;
}

// The reduction done the slow way: every pass builds its candidate records,
// sorts them with the quadratic sort and deletes point by point.
bool Reduce_Lento(TOrigenPuntos& o, int objetivo) {
  const int n0 = o.Num_Puntos();
  // Goes backwards so that a deletion does not shift the indices still to visit. Each point is
  // compared with the one recorded just before it, even if that one is deleted next; a run in 0.1
  // m steps therefore collapses onto its first point, although its last is 0.3 m away.
  for (int i = n0 - 1; i >= 1; --i)
    if (reductor_puntos::Es_Repetido(o.Coord(i - 1), o.Coord(i))) o.Borra_Punto(i);
  const int m0 = o.Num_Puntos();
  // Declining does not restore the repeats already deleted, so the source is still marked as
  // modified when some were.
  if (m0 < objetivo || m0 < 3 || objetivo < 3) {
    if (m0 < n0) o.Marca_Modificado();
    return false;
  }
  int n;
  do {
    for (bool por_angulo : {true, false}) {
      n = o.Num_Puntos();
      std::vector<std::unique_ptr<TPuntReduce>> c;
      // The first and last points never become candidates, which is why the ends of the track
      // survive.
      for (int i = 1; i <= n - 2; ++i) c.push_back(std::make_unique<TPuntReduce>(o, i));
      for (size_t i = 0; i < c.size(); ++i) {
        // Neighbours are linked while the records are still in track order. The sort swaps the
        // owning pointers and not the records, so these raw links remain valid.
        c[i]->Anterior = i > 0 ? c[i - 1].get() : nullptr;
        c[i]->Siguiente = i + 1 < c.size() ? c[i + 1].get() : nullptr;
      }
      Seleccion(c, [&](const auto& a, const auto& b) {
        return por_angulo ? a->Angulo > b->Angulo : a->Longitud > b->Longitud;
      });
      // A pass removes at most a quarter of the points and never goes below the target: with 300
      // points and target 20 the limit is min(75, 280) = 75.
      const int k = std::min(n / 4, n - objetivo);
      int marcados = 0;
      // The order is descending, so walking from the back takes the smallest keys first. Each
      // point is asked at its turn, because marks made earlier in this walk can rule out a
      // neighbour.
      for (int i = int(c.size()) - 1; i >= 0; --i)
        if (marcados < k && c[size_t(i)]->Se_Puede_Marcar()) {
          c[size_t(i)]->Marcado = true;
          ++marcados;
        }
      // Back to track order, so that deleting from the highest index down leaves the lower indices
      // correct.
      Seleccion(c, [](const auto& a, const auto& b) { return a->Indice < b->Indice; });
      for (int i = int(c.size()) - 1; i >= 0; --i)
        if (c[size_t(i)]->Marcado) o.Borra_Punto(c[size_t(i)]->Indice);
    }
    // The target is at least 3, so while n is above it n is at least 4 and n / 4 allows one
    // removal or more. The loop also ends if the first round removed nothing.
    n = o.Num_Puntos();
  } while (n < m0 && n > objetivo);
  if (n < n0) o.Marca_Modificado();
  return true;
}

// A walk with exact ties: long stretches due east along the equator (every
// turn there is exactly 0) broken by steps north and south, with repeated
// step lengths, a few repeats of the previous fix and a few fixes without a
// position.
std::vector<TPuntoCoord> Paseo(unsigned semilla, int n) {
  std::mt19937 r(semilla);
  std::vector<TPuntoCoord> v;
  double lon = 9.0, lat = 0.0;
  for (int i = 0; i < n; ++i) {
    // Of the 20 outcomes, 0 repeats the previous fix, 1 gives a fix without position, 2 to 4 step
    // north or south, and the rest step east. A 0 on the very first point has nothing to repeat
    // and falls through to a southward step.
    const unsigned t = r() % 20;
    if (t == 0 && !v.empty()) {
      v.push_back(v.back());
      continue;
    }
    if (t == 1) {
      v.push_back(TPuntoCoord());
      continue;
    }
    if (t < 5)
      lat += (t % 2 ? 1 : -1) * 0.0002 * double(1 + r() % 2);
    else
      lon += 0.0001 * double(1 + r() % 3);
    // Returns to the equator, so the eastward stretches that follow run along it and their turns
    // tie exactly.
    if (t == 4) lat = 0;
    v.push_back(TPuntoCoord(lon, lat, 0));
  }
  return v;
}

TEST(ReductorPuntos, SameResultAsTheSlowPassesOnTiedKeys) {
  struct Caso {
    unsigned semilla;
    int puntos;
    int objetivo;
  };
  for (const Caso& caso : {Caso{1, 300, 20}, Caso{2, 300, 150}, Caso{3, 500, 3}, Caso{4, 200, 199},
                           Caso{5, 60, 10}, Caso{6, 400, 37}}) {
    for (bool contiguo : {true, false}) {
      auto rapido = Track_De(Paseo(caso.semilla, caso.puntos), contiguo);
      // The reference uses pointer storage in both rounds, so the two storage kinds are held to
      // one result.
      auto lento = Track_De(Paseo(caso.semilla, caso.puntos), false);
      TOrigenPuntos o_rapido(rapido.get()), o_lento(lento.get());
      TReductorPuntosTrack reductor(&o_rapido);
      const bool r1 = reductor.Reduce(caso.objetivo);
      const bool r2 = Reduce_Lento(o_lento, caso.objetivo);
      EXPECT_EQ(r1, r2) << caso.semilla;
      EXPECT_TRUE(Iguales(Coords(o_rapido), Coords(o_lento))) << caso.semilla << " " << contiguo;
      // Removing repeats can leave fewer points than the target, and the reduction is then
      // declined. The exact count is therefore checked just for accepted ones, while the modified
      // flag is expected in both cases.
      if (r1) {
        EXPECT_EQ(rapido->Num_Puntos(), caso.objetivo);
      }
      EXPECT_TRUE(rapido->Tiene_Flag(FLAG_ELEM_MODIFICADO));
    }
  }
}

TEST(ReductorPuntos, PassesSpareTheEndsAndNeighbours) {
  // 20 points on a gentle curve: the first angle pass may take min(20/4, 20-15) = 5.
  std::vector<TPuntoCoord> c;
  for (int i = 0; i < 20; ++i) c.push_back(En_UTM(400000 + i * 10.0, 4600000 + 0.05 * i * i));
  auto v = Track_De(c, true);
  TOrigenPuntos o(v.get());
  TReductorPuntosTrack reductor(&o);
  ASSERT_TRUE(reductor.Reduce(15));
  ASSERT_EQ(v->Num_Puntos(), 15);
  std::vector<int> quedan;
  // Finds each kept point's original index by its longitude. Order is preserved, so j only moves
  // forward.
  for (int i = 0, j = 0; i < 15; ++i) {
    while (c[size_t(j)].Longitud != v->Punto(i).Coord.Longitud) ++j;
    quedan.push_back(j);
  }
  EXPECT_EQ(quedan.front(), 0);
  EXPECT_EQ(quedan.back(), 19);
  // One pass did it all, so no two removed points were neighbours.
  for (size_t i = 1; i < quedan.size(); ++i) EXPECT_LE(quedan[i] - quedan[i - 1], 2);
}

TEST(ReductorPuntos, KeepsTheShape) {
  // East for 1 km, then north for 1 km, the fixes sparser towards the corner:
  // three points are the two ends and one near the corner.
  std::vector<TPuntoCoord> c;
  // The offset grows as 0.4 * i * i: the first step is 0.4 m, enough not to count as a repeat, and
  // the last is 1000 - 960.4 = 39.6 m. The corner is c[50], and the northward leg mirrors the
  // spacing.
  for (int i = 0; i <= 50; ++i) c.push_back(En_UTM(400000 + 0.4 * i * i, 4600000));
  for (int i = 49; i >= 0; --i) c.push_back(En_UTM(401000, 4601000 - 0.4 * i * i));
  auto v = Track_De(c, false);
  // Addresses are noted before the reduction, to tell a kept object from a copy with the same
  // coordinates.
  std::vector<TPuntVol*> antes;
  for (int i = 0; i < v->Num_Puntos(); ++i) antes.push_back(&v->Punto(i));
  TOrigenPuntos o(v.get());
  TReductorPuntosTrack reductor(&o);
  ASSERT_TRUE(reductor.Reduce(3));
  ASSERT_EQ(v->Num_Puntos(), 3);
  EXPECT_LT(v->Punto(1).Coord.Distancia(c[50], 3), 50);
  // Pointer storage: the kept points are the same objects.
  for (int i = 0; i < 3; ++i) {
    const auto j = std::find_if(c.begin(), c.end(), [&](const TPuntoCoord& x) {
      return x.Longitud == v->Punto(i).Coord.Longitud && x.Latitud == v->Punto(i).Coord.Latitud;
    });
    ASSERT_NE(j, c.end());
    EXPECT_EQ(&v->Punto(i), antes[size_t(j - c.begin())]);
  }
  EXPECT_EQ(&v->Punto(0), antes.front());
  EXPECT_EQ(&v->Punto(2), antes.back());
  EXPECT_TRUE(v->Recalculo_Pendiente);
}

TEST(ReductorPuntos, RepeatPass) {
  const TPuntoCoord a = En_UTM(400000, 4600000);
  // The smallest northward step that is 0.2 m on the ellipsoid, and the one just short of it.
  double corto = 0, largo = 1e-5;
  // Bisects the latitude step, keeping largo at 0.2 m or more and corto below it. The bracket
  // starts at 1e-5 degrees, about 1.1 m, and 200 halvings shrink it to the resolution of a double.
  for (int i = 0; i < 200; ++i) {
    const double m = (corto + largo) / 2;
    (a.Distancia(TPuntoCoord(a.Longitud, a.Latitud + m), 3) >= 0.2 ? largo : corto) = m;
  }
  const TPuntoCoord b_igual(a.Longitud, a.Latitud + largo), b_menos(a.Longitud, a.Latitud + corto);
  EXPECT_NEAR(a.Distancia(b_igual, 3), 0.2, 1e-9);
  const TPuntoCoord lejos = En_UTM(400100, 4600000), mas_lejos = En_UTM(400200, 4600050);
  const TPuntoCoord sin_posicion;

  struct Caso {
    const char* nombre;
    std::vector<TPuntoCoord> entrada;
    int objetivo;
    bool resultado;
    std::vector<TPuntoCoord> salida;
    bool modificado;
  };
  // A result of false goes with fewer points than the target, or a target below 3, once the
  // repeats are gone: {a, b_menos, lejos} drops to 2 and declines, yet counts as modified. A point
  // is judged only against the one recorded before it, so a second a that follows a fix without
  // position stays although it equals the first.
  const Caso casos[] = {
      {"exactly 0.2 m stays", {a, b_igual, lejos}, 3, true, {a, b_igual, lejos}, false},
      {"just under 0.2 m goes", {a, b_menos, lejos}, 3, false, {a, lejos}, true},
      {"a run 0.1 m apart collapses onto its first point",
       {a, En_UTM(400000, 4600000.1), En_UTM(400000, 4600000.2), En_UTM(400000, 4600000.3), lejos},
       3,
       false,
       {a, lejos},
       true},
      {"a fix after a point without position stays", {a, lejos, sin_posicion, mas_lejos}, 3, true, {a, lejos, mas_lejos}, true},
      {"a repeat after a point without position stays", {a, sin_posicion, a, lejos}, 3, true, {a, a, lejos}, true},
      {"target 2 declines after the repeat pass", {a, a, lejos, mas_lejos}, 2, false, {a, lejos, mas_lejos}, true},
      {"target above the count declines", {a, lejos, mas_lejos}, 4, false, {a, lejos, mas_lejos}, false},
      {"target equal to the count removes nothing", {a, lejos, mas_lejos, En_UTM(400300, 4600000)}, 4, true,
       {a, lejos, mas_lejos, En_UTM(400300, 4600000)}, false},
      {"empty track", {}, 3, false, {}, false},
  };
  for (const Caso& caso : casos) {
    for (bool contiguo : {true, false}) {
      auto v = Track_De(caso.entrada, contiguo);
      // Building the track may have set this, so it is cleared to make the later check depend on
      // Reduce alone.
      v->Recalculo_Pendiente = false;
      TOrigenPuntos o(v.get());
      TReductorPuntosTrack reductor(&o);
      EXPECT_EQ(reductor.Reduce(caso.objetivo), caso.resultado) << caso.nombre;
      EXPECT_TRUE(Iguales(Coords(o), caso.salida)) << caso.nombre << " " << v->Num_Puntos();
      EXPECT_EQ(v->Tiene_Flag(FLAG_ELEM_MODIFICADO), caso.modificado) << caso.nombre;
      EXPECT_EQ(v->Recalculo_Pendiente, caso.modificado) << caso.nombre;
    }
  }
}

TEST(ReductorPuntos, ContiguousTrackKeepsItsPointData) {
  std::vector<TPuntoCoord> c;
  for (int i = 0; i < 40; ++i) c.push_back(En_UTM(400000 + i * 15.0, 4600000 + (i % 7) * 9.0));
  auto v = Track_De(c, true);
  for (int i = 0; i < 40; ++i) {
    v->Punto(i).Hora = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, i);
    // The barometric altitude doubles as a label holding the original index, used below to check
    // that coordinate and time still belong to the same fix.
    v->Punto(i).Alt_Baro = float(i);
    // Point 0 is an end and always survives, so its section data must still be attached after the
    // others have been moved within the block.
    if (i == 0) v->Punto(0).Datos_Tramo = new TDatosTramoTrack;
  }
  TOrigenPuntos o(v.get());
  TReductorPuntosTrack reductor(&o);
  ASSERT_TRUE(reductor.Reduce(10));
  ASSERT_EQ(v->Num_Puntos(), 10);
  EXPECT_TRUE(v->Puntos.Es_Contiguo());
  ASSERT_NE(v->Punto(0).Datos_Tramo, nullptr);
  for (int i = 0; i < 10; ++i) {
    const int j = int(v->Punto(i).Alt_Baro);
    EXPECT_EQ(v->Punto(i).Coord.Longitud, c[size_t(j)].Longitud);
    EXPECT_EQ(int(v->Punto(i).Hora.Segundo), j);
  }
}

TEST(ReductorPuntos, PolylineSource) {
  TPolilineaCoords p(nullptr);
  std::vector<TPuntoCoord> c;
  // Sixty points due east, then a climb of 40 m north for each 30 m east. The bend starts
  // smoothly, as i = 60 still adds 0.
  for (int i = 0; i < 100; ++i) c.push_back(En_UTM(400000 + i * 30.0, 4600000 + (i < 60 ? 0.0 : (i - 60) * 40.0)));
  for (const auto& x : c) p.Anyade_Punto(x);
  TVolGPS t(nullptr);
  for (const auto& x : c) t.Puntos.Nuevo_Elem().Coord = x;
  // The same class wraps both sources, so equal coordinates must reduce to equal results whichever
  // kind of storage lies behind it.
  TOrigenPuntos op(&p), ot(&t);
  EXPECT_TRUE(TReductorPuntosTrack(&op).Reduce(12));
  EXPECT_TRUE(TReductorPuntosTrack(&ot).Reduce(12));
  EXPECT_EQ(p.Num_Puntos(), 12);
  EXPECT_TRUE(Iguales(Coords(op), Coords(ot)));
  EXPECT_TRUE(p.Tiene_Flag(FLAG_ELEM_MODIFICADO));
}

}  // namespace
