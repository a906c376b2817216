/*
 * Checks how recalculating a track divides it into sections. With TipoPrograma=1 the sections lie
 * between points that carry Datos_Tramo; with 0 they are thermals and glides found from the shape
 * of the flight. The tests lay out points on a metre grid, one per second, set the marks or the
 * configuration, recalculate and then read v.Tramos. Thermals are made by a registered creator, so
 * the fixture installs a test class that records the points it is given. The configuration has to
 * be in place before the recalculation that depends on it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Datums.h"
#include "Plat_folders.h"
#include "Punt_utm.h"
#include "Test_util.h"
#include "Tramos_vuelo.h"
#include "Vol_gps.h"
#include "Vol_gps_tramos.h"

namespace {

// Loads the datums once for the whole program, before the first test runs.
class Datums_Tramos : public ::testing::Environment {
 public:
  void SetUp() override {
    test::Carga_Datums();
  }
};
// The variable exists so that the registration happens during static initialisation, before the
// tests are started. GoogleTest takes ownership of the object and deletes it.
const auto* const entorno = ::testing::AddGlobalTestEnvironment(new Datums_Tramos);

TTempsUTC Hora(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// x and y are metres east and north of a fixed UTM point in zone 31T, which lets the tests write
// distances directly. The conversion is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
TPuntVol& Punto(TVolGPS& v, double x, double y, double seg, float alt = 1000) {
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  EXPECT_TRUE(p.Coord.Asigna_UTM(TPuntoUTM(430000 + x, 4580000 + y, TZonaUTM(31, 'T'), alt)));
  p.Coord.Altitud = alt;
  p.Alt_GPS = alt;
  p.Hora = Hora(seg);
  return p;
}

// A thermal that keeps what it was given.
class Termica_Prueba : public TTramoTermica {
 public:
  using TTramoTermica::TTramoTermica;
  // The points arrive as a track of their own, with inicio giving their place in the whole flight;
  // the end index is inclusive. The altitudes are copied out so that the test can read them after
  // the call.
  void Asigna_Puntos(TVolGPS& t, int inicio) override {
    Indice_Inicio = inicio;
    Indice_Fin = inicio + t.Num_Puntos() - 1;
    for (int i = 0; i < t.Num_Puntos(); ++i) alturas.push_back(t.Punto(i).Altitud());
    recibidos = t.Num_Puntos();
  }
  std::vector<float> alturas;
  // Stays at -1 if no points were ever handed over.
  int recibidos = -1;
};

class VolGPSTramos : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Usa("[Registro]\nTipoPrograma=1\n");
    Registra_Creador_Termicas([](TVolGPS* v) { return new Termica_Prueba(v); });
  }
  void TearDown() override {
    Registra_Creador_Termicas(nullptr);
    campos_test::Entorno::TearDown();
  }
  // The tests change points and marks directly, so the pending flag is raised by hand before
  // recalculating.
  static void Recalcula(TVolGPS& v) {
    v.Recalculo_Pendiente = true;
    v.Recalculate(true);
  }
  struct Seccion {
    int inicio, fin, numero;
    bool operator==(const Seccion&) const = default;
  };
  static std::vector<Seccion> Secciones(TVolGPS& v) {
    std::vector<Seccion> r;
    for (int i = 0; i < v.Tramos->Num_Elems(); ++i) {
      // Sections of another type have no number and are shown as -1.
      auto* t = dynamic_cast<TTramoTrackTerra*>(&v.Tramos->Elem(i));
      r.push_back({v.Tramos->Elem(i).Indice_Inicio, v.Tramos->Elem(i).Indice_Fin, t ? t->Numero : -1});
    }
    return r;
  }
};


// ---------------------------------------------------------------- outdoor sections

TEST_F(VolGPSTramos, OutdoorSectionsBetweenMarks) {
  struct Caso {
    std::vector<int> marcas;
    std::vector<std::array<int, 3>> secciones;
  };
  // A mark starts a section that runs to the point before the next mark. If there are marks but
  // none at 0, the points before the first one form a section too. Sections of a single point are
  // left out and take no number: with 5, 6 and 7 the second section starts at 7, and a mark at 29
  // adds nothing after 0 to 28.
  const Caso casos[] = {
      {{0, 10, 20}, {{0, 9, 1}, {10, 19, 2}, {20, 29, 3}}},
      {{10, 20}, {{0, 9, 1}, {10, 19, 2}, {20, 29, 3}}},
      {{0, 1}, {{1, 29, 1}}},
      {{}, {}},
      {{5, 6, 7}, {{0, 4, 1}, {7, 29, 2}}},
      {{29}, {{0, 28, 1}}},
  };
  for (const Caso& c : casos) {
    TVolGPS v(nullptr);
    for (int i = 0; i < 30; ++i) Punto(v, i * 10.0, 0, i);
    for (int m : c.marcas) v.Punto(m).Datos_Tramo = new TDatosTramoTrack;
    Recalcula(v);
    std::vector<std::array<int, 3>> r;
    for (const auto& s : Secciones(v)) r.push_back({s.inicio, s.fin, s.numero});
    EXPECT_EQ(r, c.secciones) << c.marcas.size();
  }
}

TEST_F(VolGPSTramos, RebuildKeepsTheSectionThatStartsAtTheSamePoint) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 30; ++i) Punto(v, i * 10.0, 0, i);
  v.Punto(10).Datos_Tramo = new TDatosTramoTrack;
  Recalcula(v);
  ASSERT_EQ(v.Tramos->Num_Elems(), 2);
  TTramoTrack* primera = &v.Tramos->Elem(0);
  // A point before the mark: the first section keeps its object, the mark moves to 11.
  v.Puntos.Inserta(new TPuntVol(nullptr, v.Punto(5)), 6);
  Recalcula(v);
  ASSERT_EQ(v.Tramos->Num_Elems(), 2);
  // Compares the address, not just the limits: the section object itself must survive the rebuild.
  EXPECT_EQ(&v.Tramos->Elem(0), primera);
  EXPECT_EQ(Secciones(v), (std::vector<Seccion>{{0, 10, 1}, {11, 30, 2}}));

  // All marks gone: no sections.
  delete v.Punto(11).Datos_Tramo;
  // The mark was deleted by hand, so the pointer has to be cleared before the recalculation looks
  // at it.
  v.Punto(11).Datos_Tramo = nullptr;
  Recalcula(v);
  EXPECT_EQ(v.Tramos->Num_Elems(), 0);
}

TEST_F(VolGPSTramos, DeletingASection) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 30; ++i) Punto(v, i * 10.0, 0, i);
  for (int m : {0, 10, 20, 29}) v.Punto(m).Datos_Tramo = new TDatosTramoTrack;
  Recalcula(v);
  // Point 15 lies in the section from 10 to 19. Those ten points go, and old point 20 moves up to
  // index 10.
  v.Borra_Tramo(15);
  ASSERT_EQ(v.Num_Puntos(), 20);
  EXPECT_EQ(v.Punto(10).Hora, Hora(20));
  EXPECT_TRUE(v.Tiene_Flag(FLAG_ELEM_MODIFICADO));
  // The last section of a track whose last point is marked: that point stays.
  v.Borra_Tramo(15);
  ASSERT_EQ(v.Num_Puntos(), 11);
  EXPECT_EQ(v.Ultimo_Punto().Hora, Hora(29));
  EXPECT_EQ(v.Punto(9).Hora, Hora(9));
}

// ---------------------------------------------------------------- flight edition

// Circling (45 degrees a second on a 50 m circle) through the given altitudes.
void Circulos(TVolGPS& v, const std::vector<float>& alturas) {
  for (size_t i = 0; i < alturas.size(); ++i) {
    const double a = double(i) * std::numbers::pi / 4;
    Punto(v, 50 * std::cos(a), 50 * std::sin(a), double(i), alturas[i]);
  }
}

// Both ends are included, so the result has pasos + 1 values: Rampa(1000, 990, 10) has 11, with
// 990 at index 10. pasos must be above 0.
std::vector<float> Rampa(float desde, float hasta, int pasos) {
  std::vector<float> r;
  for (int i = 0; i <= pasos; ++i) r.push_back(desde + (hasta - desde) * float(i) / float(pasos));
  return r;
}

// Joins two altitude profiles. Nothing is dropped at the seam, so the second ramp must begin one
// step further on if the limit is not to appear twice.
std::vector<float> operator+(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Termica_Prueba*> Termicas(TVolGPS& v) {
  std::vector<Termica_Prueba*> r;
  for (int i = 0; i < v.Tramos->Num_Elems(); ++i)
    if (auto* t = dynamic_cast<Termica_Prueba*>(&v.Tramos->Elem(i))) r.push_back(t);
  return r;
}

// The default threshold lies between the climbs tried here: 120 m makes a thermal and 90 m does
// not, until the configuration lowers it to 80.
TEST_F(VolGPSTramos, ThermalsFromClimbsWhileCircling) {
  Usa("[Registro]\nTipoPrograma=0\n");
  {
    // Down to 990 at point 10, then 120 m up: a thermal from point 10.
    TVolGPS v(nullptr);
    // Eleven points down to 990, then 24 points rising 5 m each from 995 to 1110, which gives 35
    // points, the last at index 34.
    Circulos(v, Rampa(1000, 990, 10) + Rampa(995, 1110, 23));
    Recalcula(v);
    const auto t = Termicas(v);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->Indice_Inicio, 10);
    EXPECT_EQ(t[0]->Indice_Fin, v.Num_Puntos() - 1);
    EXPECT_EQ(t[0]->Tipo_Tramo, TTramoTrack::kTermica);
  }
  {
    // 90 m only.
    TVolGPS v(nullptr);
    Circulos(v, Rampa(1000, 990, 10) + Rampa(995, 1080, 17));
    Recalcula(v);
    EXPECT_TRUE(Termicas(v).empty());
  }
  {
    // The threshold comes from the configuration.
    Usa("[Registro]\nTipoPrograma=0\n[Tracks]\nMinimum_Altitude_Thermal=80\n");
    TVolGPS v(nullptr);
    Circulos(v, Rampa(1000, 990, 10) + Rampa(995, 1080, 17));
    Recalcula(v);
    EXPECT_EQ(Termicas(v).size(), 1u);
    // Puts the default threshold back for the blocks that follow.
    Usa("[Registro]\nTipoPrograma=0\n");
  }
  {
    // Up 150 m to the top at point 30, then down 150 m: the thermal ends at the top.
    TVolGPS v(nullptr);
    Circulos(v, Rampa(1000, 1150, 30) + Rampa(1140, 1000, 14));
    Recalcula(v);
    const auto t = Termicas(v);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->Indice_Inicio, 0);
    ASSERT_FALSE(t[0]->alturas.empty());
    EXPECT_FLOAT_EQ(t[0]->alturas.back(), 1150);
    // Points 0 to 30, with the top included and none of the descent.
    EXPECT_EQ(t[0]->recibidos, 31);
  }
  {
    // A jump of 150 m that falls back at once: too few points, no thermal.
    TVolGPS v(nullptr);
    Circulos(v, std::vector<float>{1000, 1000, 1150, 1000, 1000, 1000});
    Recalcula(v);
    EXPECT_TRUE(Termicas(v).empty());
  }
  {
    // No maker installed: no thermals.
    Registra_Creador_Termicas(nullptr);
    TVolGPS v(nullptr);
    Circulos(v, Rampa(1000, 990, 10) + Rampa(995, 1110, 23));
    Recalcula(v);
    EXPECT_TRUE(Termicas(v).empty());
  }
}

TEST_F(VolGPSTramos, GlidesBetweenTurns) {
  Usa("[Registro]\nTipoPrograma=0\n");
  // Straight for 100 s at 10 m/s, then a right angle: one transition from the
  // start of the run to the turn. Due east and due north (whose headings
  // straddle 0 and 2 pi).
  for (bool norte : {false, true}) {
    TVolGPS v(nullptr);
    for (int i = 0; i <= 100; ++i) Punto(v, norte ? 0.0 : i * 10.0, norte ? i * 10.0 : 0.0, i);
    // The run east turns south and the run north turns east, a right angle in both cases. The
    // corner is point 100, where the glide has to end.
    for (int i = 1; i <= 10; ++i) Punto(v, norte ? i * 10.0 : 1000.0, norte ? 1000.0 : -i * 10.0, 100 + i);
    Recalcula(v);
    int transiciones = 0;
    for (int i = 0; i < v.Tramos->Num_Elems(); ++i) {
      auto* t = dynamic_cast<TTransicion*>(&v.Tramos->Elem(i));
      if (!t) continue;
      ++transiciones;
      EXPECT_LE(t->Indice_Inicio, 1) << norte;
      EXPECT_EQ(t->Indice_Fin, 100) << norte;
    }
    EXPECT_EQ(transiciones, 1) << norte;
  }
  // A short straight run (under a minute) is no glide.
  TVolGPS v(nullptr);
  // The same shape as above, but the straight part lasts only 50 s.
  for (int i = 0; i <= 50; ++i) Punto(v, i * 10.0, 0, i);
  for (int i = 1; i <= 10; ++i) Punto(v, 500, -i * 10.0, 50 + i);
  Recalcula(v);
  EXPECT_EQ(v.Tramos->Num_Elems(), 0);
}

TEST_F(VolGPSTramos, OutdoorEditionFindsNoThermals) {
  TVolGPS v(nullptr);
  // The same climb that gives a thermal in the flight edition, with the creator installed. Only
  // the edition set by the fixture differs, and asking for the detection directly does not get
  // round it.
  Circulos(v, Rampa(1000, 990, 10) + Rampa(995, 1110, 23));
  Recalcula(v);
  EXPECT_TRUE(Termicas(v).empty());
  v.Detecta_Termicas(-1, -1);
  EXPECT_TRUE(Termicas(v).empty());
}

}  // namespace
