/*
 * Drives TDatosOLC from its small static helpers up to whole claims: escaping, angle splitting,
 * name and class parsing, scoring, optimising a track, and writing and reading claim files. The
 * scoring tests fill a TRuta by hand, set Reglas and Tipo_Ruta and call Calcula_Puntos; the
 * optimising tests start from a track through Inicializa, which must come before Optimiza or
 * Optimiza_Reglas. The scoring object holds a plain pointer to the route, so tests read the
 * resulting course from their own TRuta. The fixture swaps the global config and datum index
 * around each test, which lets a test change settings freely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Config_util.h"
#include "Datos_olc.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Firma_igc.h"
#include "Monitor_proc.h"
#include "Optimizacion_olc.h"
#include "Pistas_olc.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

class Reclamacion : public ::testing::Test {
 protected:
  // The order matters: the earlier config pointer is saved before it is replaced, and the datum
  // index is read once the test config is in place.
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
    datum_ = Indice_Datum_Configurado();
  }
  // Undoes SetUp in reverse: the datum index goes back while the test config is still current,
  // then the pointer is restored. cfg_ is destroyed only after this, so config is not left
  // pointing at a freed object.
  void TearDown() override {
    Pon_Indice_Datum_Configurado(datum_);
    config = anterior_;
  }
  // Declared before cfg_ and so destroyed after it: the directory holding gps.ini outlasts the
  // config opened on it.
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  int datum_ = 0;
};

// A route of waypoints at (lon, lat) pairs.
void Pon_Ruta(TRuta& r, std::initializer_list<std::pair<double, double>> puntos) {
  // Emptying first lets one route object serve several cases in a row.
  r.Vacia();
  for (auto [lon, lat] : puntos) r.Anyade_Baliza(TPuntoCoord(lon, lat), "w");
}

// Escaping works byte by byte: the single byte E9 becomes %E9. '=' and '&' pass through, so a
// whole string of name=value pairs can be escaped in one go, and line breaks are dropped, which
// keeps the result on one line. Marks such as '-', '_', '.' and '~' are escaped too.
TEST_F(Reclamacion, EscapingKeepsLettersDigitsEqualsAndAmpersands) {
  struct Caso {
    const char* texto;
    const char* escapado;
  } casos[] = {
      {"a b", "a%20b"},
      {"12:30:00", "12%3A30%3A00"},
      {"Jos\xE9", "Jos%E9"},
      {"k=v&x=y", "k=v&x=y"},
      {"a\r\nb\n", "ab"},
      {"A-Z_0.9/~%", "A%2DZ%5F0%2E9%2F%7E%25"},
      {"", ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(TDatosOLC::Codifica_URL(c.texto), c.escapado) << c.texto;
}

// The sign is dropped and the rounding carries upwards. For 10 degrees 59.9999 minutes the nearest
// thousandth is 60.000, which gives 11, 0, 0; 59.9994 stays at 59.999 and gives 10, 59, 999.
// Rounding minutes and thousandths separately could produce 60 minutes or 1000 thousandths.
TEST_F(Reclamacion, AnglesAreRoundedOnceToTheThousandthOfAMinute) {
  struct Caso {
    double angulo;
    int g, m, md;
  } casos[] = {
      {-12.5, 12, 30, 0},
      {10 + 59.9999 / 60, 11, 0, 0},  // the next degree, not 59' and 000
      {10 + 59.9994 / 60, 10, 59, 999},
      {46.5 + 0.0004 / 60, 46, 30, 0},
      {0.000008, 0, 0, 0},
      {179.99999999, 180, 0, 0},
  };
  for (const Caso& c : casos) {
    int g, m, md;
    TDatosOLC::Divide_Angulo(c.angulo, g, m, md);
    EXPECT_EQ(g, c.g) << c.angulo;
    EXPECT_EQ(m, c.m) << c.angulo;
    EXPECT_EQ(md, c.md) << c.angulo;
  }
  TDatosOLC d;
  DString out;
  // Longitude is passed before latitude, but the form writes latitude (w0b) first. The sign
  // survives only in the letter, S or W, and the thousandths are padded to three digits.
  d.Anyade_Baliza_Formulario(out, 0, -3.25, -12.5);
  EXPECT_EQ(out,
            "w0bh=S&\r\nw0bg=12&\r\nw0bm=30&\r\nw0bmd=000&\r\n"
            "w0lh=W&\r\nw0lg=3&\r\nw0lm=15&\r\nw0lmd=000&\r\n");
}

// Underscores separate words just as blanks do, and runs of either count once. The last word is
// the surname, unless it is the only word, which then counts as the first name.
TEST_F(Reclamacion, PilotNamesSplitIntoFirstNamesAndSurname) {
  struct Caso {
    const char* piloto;
    const char* nombre;
    const char* apellido;
  } casos[] = {
      {"Ana_Maria Ruiz", "Ana Maria", "Ruiz"},
      {"Ana", "Ana", ""},
      {"Ana  Ruiz", "Ana", "Ruiz"},
      {"_Ana__Maria_Ruiz_", "Ana Maria", "Ruiz"},
      {"", "", ""},
  };
  for (const Caso& c : casos) {
    DString n, a;
    TDatosOLC::Divide_Nombre_Piloto(c.piloto, n, a);
    EXPECT_EQ(n, c.nombre) << c.piloto;
    EXPECT_EQ(a, c.apellido) << c.piloto;
  }
}

// Matching ignores case, and the longer text has to win: "paraglider sport" contains "paraglider"
// but must give 4, not 3. Unknown and empty texts both give 0.
TEST_F(Reclamacion, ClassTextsGiveTheirNumbers) {
  EXPECT_EQ(TDatosOLC::Numero_Clase("Paraglider"), 3);
  EXPECT_EQ(TDatosOLC::Numero_Clase("paraglider sport"), 4);
  EXPECT_EQ(TDatosOLC::Numero_Clase("OPEN"), 7);
  EXPECT_EQ(TDatosOLC::Numero_Clase("HG Rigid Wing"), 2);
  EXPECT_EQ(TDatosOLC::Numero_Clase("Standard"), 3);
  EXPECT_EQ(TDatosOLC::Numero_Clase("Hot air balloon"), 0);
  EXPECT_EQ(TDatosOLC::Numero_Clase(""), 0);
}

// Scores of hand-made routes: start, turnpoints, finish.
TEST_F(Reclamacion, ScoringFollowsTheRuleSetsFactors) {
  // An FAI triangle of legs a, b, c with start and finish 100 m apart.
  TRuta r(nullptr);
  TDatosOLC d;
  d.Ruta_OLC = &r;
  // The start and the finish lie 0.001 degrees, about 111 m, south of p1. Only p1, p2 and p3 form
  // the triangle, so the short stretches to and from it must not count.
  const std::pair<double, double> s{6.0, 45.999}, p1{6.0, 46.0}, p2{6.4, 46.0}, p3{6.2, 46.25},
      f{6.0013, 45.999};
  // Rule sets 0 and 1 take the gap off the perimeter before multiplying, while rule set 2
  // multiplies the full perimeter by smaller factors. A perimeter of 90 km with a gap of 0.1 km
  // gives 89.9 * 1.75 for a flat triangle under rule set 0 and 90 * 1.2 under rule set 2.
  struct Caso {
    int reglas, tipo;
    double factor;
    bool resta_gap;
  } casos[] = {
      {0, 0, 1.75, true}, {0, 1, 2.0, true}, {1, 0, 1.75, true},
      {1, 1, 2.0, true},  {2, 0, 1.2, false}, {2, 1, 1.4, false},
  };
  for (const Caso& c : casos) {
    // The trace is a two-digit number: 21 means rule set 2, type 1.
    SCOPED_TRACE(c.reglas * 10 + c.tipo);
    Pon_Ruta(r, {s, p1, p2, p3, f});
    d.Reglas = c.reglas;
    d.Tipo_Ruta = c.tipo;
    d.Calcula_Puntos();
    // The closing leg from waypoint 3 back to 1 is not a leg of the route, so it is measured
    // between the two coordinates.
    const double a = r.Distancia_Tramo(1, 2), b = r.Distancia_Tramo(2, 3),
                 cc = r.Baliza(1).Coord.Distancia(r.Baliza(3).Coord, 1);
    const double gap = r.Baliza(0).Coord.Distancia(r.Baliza(4).Coord, 1);
    ASSERT_EQ(d.Tramos_OLC.Num_Elems(), 3);
    EXPECT_DOUBLE_EQ(d.Distancia_Cerrada, a + b + cc);
    EXPECT_DOUBLE_EQ(d.Distancia_Cierre, gap);
    EXPECT_DOUBLE_EQ(d.Distancia_Puntuable, a + b + cc - (c.resta_gap ? gap : 0));
    EXPECT_DOUBLE_EQ(d.Puntos_OLC, d.Distancia_Puntuable * c.factor);
    // A distance that does not apply to the route type is -1, not 0; the free flight below has the
    // mirror case in Distancia_Cerrada and Ratio_Cierre.
    EXPECT_EQ(d.Distancia_Libre, -1);
    EXPECT_FALSE(d.No_Cerrado);
    EXPECT_EQ(r.Tarea_Cerrada, 1);
    EXPECT_TRUE(d.Texto_Error.Es_Vacia());
  }
  // Free flight: the whole route, factor 1.5 (1.0 for the French rules).
  for (int reglas : {0, 2}) {
    Pon_Ruta(r, {s, p2, p3});
    d.Reglas = reglas;
    d.Tipo_Ruta = 5;
    d.Calcula_Puntos();
    EXPECT_DOUBLE_EQ(d.Distancia_Libre, r.Distancia_Total());
    EXPECT_DOUBLE_EQ(d.Puntos_OLC, r.Distancia_Total() * (reglas == 2 ? 1.0 : 1.5));
    EXPECT_EQ(d.Distancia_Cerrada, -1);
    EXPECT_EQ(d.Ratio_Cierre, -1);
  }
  // Out-and-return counts its leg twice.
  Pon_Ruta(r, {s, p1, p2, f});
  // The leg counted is the one between waypoints 1 and 2; the ways from the start and to the
  // finish are left out.
  d.Reglas = 0;
  d.Tipo_Ruta = 7;
  d.Calcula_Puntos();
  EXPECT_DOUBLE_EQ(d.Distancia_Cerrada, 2 * r.Distancia_Tramo(1, 2));
  ASSERT_EQ(d.Tramos_OLC.Num_Elems(), 2);
}

// The same TDatosOLC is scored again and again, so Calcula_Puntos must clear the previous score
// even when it gives up early.
TEST_F(Reclamacion, ARouteThatScoresNothingKeepsNoEarlierPoints) {
  TRuta r(nullptr);
  TDatosOLC d;
  d.Ruta_OLC = &r;
  Pon_Ruta(r, {{6.0, 46.0}, {6.4, 46.0}, {6.2, 46.25}});
  d.Tipo_Ruta = 2;
  d.Calcula_Puntos();
  // Makes sure there is a score to go stale; otherwise the zero checked afterwards would prove
  // nothing.
  ASSERT_GT(d.Puntos_OLC, 0);
  // A flat triangle of one metre, then an empty route.
  Pon_Ruta(r, {{6.0, 46.0}, {6.0, 46.0}, {6.0, 46.0}, {6.0, 46.0}, {6.0, 46.0}});
  d.Tipo_Ruta = 0;
  d.Calcula_Puntos();
  EXPECT_EQ(d.Texto_Error, Idioma_OLC.Texto(28));
  EXPECT_EQ(d.Puntos_OLC, 0);
  Pon_Ruta(r, {{6.0, 46.0}, {6.4, 46.0}, {6.2, 46.25}});
  d.Tipo_Ruta = 2;
  d.Calcula_Puntos();
  ASSERT_GT(d.Puntos_OLC, 0);
  r.Vacia();
  d.Calcula_Puntos();
  EXPECT_EQ(d.Puntos_OLC, 0);
}

// An FAI triangle needs every leg to be at least 28 % of the perimeter. Here the long leg is about
// 46 km and the other two about 23 km each, so the shortest is only some 25 %. Start and finish
// coincide with the first corner, which rules out the gap as the reason for the refusal.
TEST_F(Reclamacion, ATriangleThatIsNotFAIScoresNothingAsFAI) {
  TRuta r(nullptr);
  TDatosOLC d;
  d.Ruta_OLC = &r;
  Pon_Ruta(r, {{6.0, 46.0}, {6.0, 46.0}, {6.6, 46.0}, {6.3, 46.02}, {6.0, 46.0}});
  d.Tipo_Ruta = 1;
  d.Calcula_Puntos();
  EXPECT_EQ(d.Texto_Error, Idioma_OLC.Texto(29));
  EXPECT_EQ(d.Puntos_OLC, 0);
  DString informe;
  // The report fails as well, and hands over the scoring error as its text.
  EXPECT_FALSE(d.Texto_Informe(informe));
  EXPECT_EQ(informe, Idioma_OLC.Texto(29));
}

TEST_F(Reclamacion, AFlatTriangleWithAQuarterGapKeepsItsDistanceButScoresNothing) {
  TRuta r(nullptr);
  TDatosOLC d;
  d.Ruta_OLC = &r;
  // Legs of the triangle, then a finish a quarter of the perimeter from the start.
  const TPuntoCoord p1(6.0, 46.0), p2(6.4, 46.0), p3(6.2, 46.25);
  // The legs are about 31, 32 and 32 km, a perimeter near 95 km, so the finish ends up about 24 km
  // from the start.
  const double perimetro = p1.Distancia(p2, 1) + p2.Distancia(p3, 1) + p3.Distancia(p1, 1);
  TPuntoCoord fin;
  p1.Desplaza(fin, 3.141592653589793, 0.25 * perimetro);
  // The start is put on the first corner, so the displacement of fin is also the gap between start
  // and finish.
  Pon_Ruta(r, {{6.0, 46.0}, {6.0, 46.0}, {6.4, 46.0}, {6.2, 46.25}, {fin.Longitud, fin.Latitud}});
  d.Tipo_Ruta = 0;
  d.Calcula_Puntos();
  // A quarter is above the 20 % limit that applies until the setting is changed. The distances
  // stay filled in, and No_Cerrado is what tells this case from a route without any distance.
  ASSERT_NEAR(d.Ratio_Cierre, 0.25, 0.01);
  EXPECT_TRUE(d.No_Cerrado);
  EXPECT_EQ(d.Puntos_OLC, 0);
  EXPECT_DOUBLE_EQ(d.Distancia_Puntuable, d.Distancia_Cerrada - d.Distancia_Cierre);
  EXPECT_GT(d.Distancia_Puntuable, 0);
  // With 30 % allowed it is closed.
  config->Guilty_Triangle_Percent.Set_Valor(30.0);
  // The limit is read from config at each calculation, so scoring the same route again is enough
  // to pick up the new percentage.
  d.Calcula_Puntos();
  EXPECT_FALSE(d.No_Cerrado);
  EXPECT_DOUBLE_EQ(d.Puntos_OLC, d.Distancia_Puntuable * 1.75);
}

// Arguments are the rule set, the gap in metres and the gap as a fraction of the course. Rule set
// 2 looks at the metres alone: 3000 exactly is still closed, the next larger double is not, and a
// ratio of 0.9 changes nothing.
TEST_F(Reclamacion, FrenchRulesCloseACourseUpToThreeKilometres) {
  EXPECT_FALSE(TDatosOLC::Es_No_Cerrado(2, 3000.0, 0.9));
  EXPECT_TRUE(TDatosOLC::Es_No_Cerrado(2, std::nextafter(3000.0, 4000.0), 0.0));
  EXPECT_FALSE(TDatosOLC::Es_No_Cerrado(2, 10.0, 0.9));
  // The other rules go by the configured percentage.
  EXPECT_FALSE(TDatosOLC::Es_No_Cerrado(0, 5000.0, 0.2));
  // Here only the ratio counts: 5 m of gap is open at 0.2001, while 5000 m at exactly 0.2 is
  // closed.
  EXPECT_TRUE(TDatosOLC::Es_No_Cerrado(1, 5.0, 0.2001));
}

// Rule set 0 compares a flat triangle (0), an FAI triangle (1) and free flight (2) and keeps the
// one with the most points; on a tie type 2 wins.
TEST_F(Reclamacion, RuleSetZeroKeepsTheBestTypeAndTiesGoToFreeFlight) {
  struct Caso {
    std::vector<pistas::Esquina> esquinas;
    int por_tramo;
    int esperado;
  } casos[] = {
      // Fewer than 10 fixes: nothing scores, all three tie.
      {{{6.0, 46.0}, {6.1, 46.0}}, 8, 2},
      // A closed FAI triangle: the FAI factor wins.
      {{{6.0, 46.0}, {6.4, 46.0}, {6.2, 46.25}, {6.0, 46.0}}, 150, 1},
      // A straight line: only free flight scores.
      {{{6.0, 46.0}, {6.8, 46.4}}, 150, 2},
      // Long and thin: no FAI triangle, the flat one beats the free flight.
      {{{6.0, 46.0}, {6.3, 46.0}, {6.15, 46.03}, {6.0, 46.005}}, 150, 0},
  };
  for (Caso& c : casos) {
    auto t = pistas::Track(c.esquinas, c.por_tramo);
    TRuta r(nullptr);
    TDatosOLC d;
    d.Inicializa(t.get(), &r, nullptr);
    TMonitorProc m;
    d.Optimiza_Reglas(0, &m);
    EXPECT_EQ(d.Tipo_Ruta, c.esperado);
    EXPECT_EQ(d.Reglas, 0);
    // The course kept is the one the best type finds when run alone.
    TRuta r1(nullptr);
    // A second object runs the winning type alone on the same track. Exact equality shows that the
    // waypoints, names, fix indices and points all belong to the winner, with nothing left over
    // from the types that lost.
    TDatosOLC solo;
    solo.Inicializa(t.get(), &r1, nullptr);
    solo.Optimiza(c.esperado, nullptr);
    ASSERT_EQ(r.Num_Balizas(), r1.Num_Balizas());
    for (int i = 0; i < r.Num_Balizas(); ++i) {
      EXPECT_EQ(r.Baliza(i).Coord.Longitud, r1.Baliza(i).Coord.Longitud);
      EXPECT_EQ(r.Baliza(i).Coord.Latitud, r1.Baliza(i).Coord.Latitud);
      EXPECT_EQ(r.Baliza(i).Nombre_Baliza, r1.Baliza(i).Nombre_Baliza);
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.Indices_Puntos[i], solo.Indices_Puntos[i]);
    EXPECT_EQ(d.Puntos_OLC, solo.Puntos_OLC);
    EXPECT_EQ(d.Distancia_Puntuable, solo.Distancia_Puntuable);
    // Filling the route by optimising must not mark it as changed by the user.
    EXPECT_FALSE(r.Esta_Modificado());
  }
}

// Rule set 1 does not compare types: this closed triangle still ends up as type 3.
TEST_F(Reclamacion, GliderRulesAlwaysOptimiseFourTurnpoints) {
  auto t = pistas::Track({{6.0, 46.0}, {6.4, 46.0}, {6.2, 46.25}, {6.0, 46.0}}, 100);
  TRuta r(nullptr);
  TDatosOLC d;
  d.Inicializa(t.get(), &r, nullptr);
  d.Optimiza_Reglas(1, nullptr);
  EXPECT_EQ(d.Tipo_Ruta, 3);
  // Start, four turnpoints and finish. The turnpoint number is appended to a common text, so
  // waypoint 2 is turnpoint "2".
  ASSERT_EQ(r.Num_Balizas(), 6);
  EXPECT_EQ(r.Baliza(0).Nombre_Baliza, Idioma_OLC.Texto(21));
  EXPECT_EQ(r.Baliza(2).Nombre_Baliza, DString(Idioma_OLC.Texto(22)).Anade_Texto("2"));
  EXPECT_EQ(r.Baliza(5).Nombre_Baliza, Idioma_OLC.Texto(23));
  EXPECT_FALSE(r.Esta_Modificado());
  DString informe;
  EXPECT_TRUE(d.Texto_Informe(informe));
  EXPECT_NE(informe.Busca_Texto(Idioma_OLC.Texto(24)), -1);
}

TEST_F(Reclamacion, InitialisingFromATrackTakesItsTexts) {
  auto t = pistas::Track({{6.0, 46.0}, {6.4, 46.0}}, 20);
  t->Nombre_Piloto = "Ana_Maria Ruiz";
  t->Tipo_Ala = "Ozone";
  t->Despegue = "Col";
  t->Id_Competicion = "X1";
  t->Clase_Competicion = "Paraglider";
  t->Fichero.Asigna("/tmp/vuelos/flight.trk");
  TRuta r(nullptr);
  // A waypoint from earlier use, which Inicializa must remove because this track has no stored
  // route to replace it.
  r.Anyade_Baliza(TPuntoCoord(1, 1), "old");
  TDatosOLC d;
  d.Inicializa(t.get(), &r, nullptr);
  EXPECT_EQ(d.Nombre_Piloto, "Ana Maria");
  EXPECT_EQ(d.Apellido_Piloto, "Ruiz");
  EXPECT_EQ(d.Tipo_Ala, "Ozone");
  EXPECT_EQ(d.Despegue_OLC, "Col");
  EXPECT_EQ(d.Indice_Ala, 100);
  EXPECT_EQ(d.Planeador_Puro, 1);
  EXPECT_EQ(d.Tipo_Ruta, 2);
  // Only the file name's extension changes, from trk to IGC.
  EXPECT_EQ(d.Fichero_IGC.Nombre(), "flight.IGC");
  EXPECT_TRUE(d.Fecha_Nacimiento.Mismo_Dia(TTemps::TTemps_Fecha(1971, 11, 23)));
  // 2026-06-14 is day 46187 after 1899-12-30.
  EXPECT_EQ(d.Dia_Vuelo, 46187 + 109205);
  EXPECT_EQ(r.Num_Balizas(), 0);
}

// Storing copies the route into the track, joins the two name fields again, and empties
// IGC_Original, since the kept text no longer matches the changed track. A later Inicializa on
// that track then starts from the stored route instead of an empty one.
TEST_F(Reclamacion, AStoredResultStaysWithTheTrackAndComesBack) {
  auto t = pistas::Track({{6.0, 46.0}, {6.4, 46.0}, {6.2, 46.25}, {6.0, 46.0}}, 60);
  t->IGC_Original = "AXXX\r\n";
  TRuta r(nullptr);
  TDatosOLC d;
  d.Inicializa(t.get(), &r, nullptr);
  d.Optimiza(1, nullptr);
  ASSERT_EQ(r.Num_Balizas(), 5);
  d.Nombre_Piloto = "Ana";
  d.Apellido_Piloto = "Ruiz";
  d.Guarda_En_Track(*t);
  ASSERT_NE(olc::Ruta_Guardada(*t), nullptr);
  EXPECT_EQ(olc::Ruta_Guardada(*t)->Num_Balizas(), 5);
  EXPECT_EQ(t->Nombre_Piloto, "Ana Ruiz");
  EXPECT_TRUE(t->IGC_Original.Es_Vacia());
  EXPECT_TRUE(t->Esta_Modificado());

  TRuta r2(nullptr);
  TDatosOLC d2;
  d2.Inicializa(t.get(), &r2, nullptr);
  ASSERT_EQ(r2.Num_Balizas(), 5);
  EXPECT_EQ(r2.Baliza(2).Coord.Latitud, r.Baliza(2).Coord.Latitud);
}

TEST_F(Reclamacion, AStoredRouteGoesWithItsTrack) {
  // Static, so the lambda can count without capturing; it is set to zero separately because a
  // repeated run in the same process would keep the old count.
  static int llamadas = 0;
  llamadas = 0;
  {
    TVolGPS t(nullptr);
    // A destruction hook the track had already keeps being called.
    t.Al_Destruir = [](void*) { ++llamadas; };
    auto* r = new TRuta(&t);
    r->Anyade_Baliza(TPuntoCoord(6, 46), "a");
    // From here the track owns the route, so the test must not delete it.
    olc::Pon_Ruta_Guardada(t, r);
    EXPECT_EQ(olc::Ruta_Guardada(t), r);
    auto* r2 = new TRuta(&t);
    olc::Pon_Ruta_Guardada(t, r2);  // the first is deleted (ASan would see a leak)
    EXPECT_EQ(olc::Ruta_Guardada(t), r2);
  }
  // Exactly one call: storing a route twice must neither lose the earlier hook nor chain it twice.
  EXPECT_EQ(llamadas, 1);
  TVolGPS otro(nullptr);
  EXPECT_EQ(olc::Ruta_Guardada(otro), nullptr);
}

// A claim with fixed texts and a route of three waypoints, one south-west.
void Reclamacion_Fija(TDatosOLC& d, TRuta& r) {
  // Every value is fixed, because the form is compared with a golden file character by character.
  // The claim keeps the address of r, so the route must stay alive while the claim is used.
  d.Nombre_Piloto = "Ana Maria";
  d.Apellido_Piloto = "Ruiz";
  d.Fecha_Nacimiento = TTemps::TTemps_Fecha(1980, 2, 9);
  d.Tipo_Ala = "Ozone Rush 4";
  d.Fichero_IGC.Asigna("/home/ana/vuelos/67EXXX01.IGC");
  d.Despegue_OLC = "Col de l'Épine";
  d.Region_OLC = "FR";
  d.Dia_Vuelo = 46187 + 109205;
  d.Id_Competicion = "AR";
  d.Indice_Ala = 100;
  d.Planeador_Puro = 1;
  d.Clase_Competicion = "Paraglider Sport";
  d.Hora_Despegue = TTempsUTC::TTempsUTC_Fecha(2026, 6, 14, 10, 0, 0);
  d.Hora_Salida = TTempsUTC::TTempsUTC_Fecha(2026, 6, 14, 10, 5, 7);
  d.Hora_Llegada = TTempsUTC::TTempsUTC_Fecha(2026, 6, 14, 13, 41, 59);
  d.Hora_Aterrizaje = TTempsUTC::TTempsUTC_Fecha(2026, 6, 14, 14, 2, 0);
  Pon_Ruta(r, {{5.8765, 45.6543}, {6.25, 46.0}, {-0.5, -12.5}});
  d.Ruta_OLC = &r;
}

TEST_F(Reclamacion, TheClaimFormMatchesItsGoldenFile) {
  TDatosOLC d;
  TRuta r(nullptr);
  Reclamacion_Fija(d, r);
  DString form;
  ASSERT_TRUE(d.Texto_Formulario(form));
  const std::string golden = test::Read_File(std::string(SENDERIX_FIXTURES) + "/olc/claim_form.txt");
  // The form has no line break at its end but the golden file does, hence the added one.
  EXPECT_EQ(std::string(form.Texto()) + "\n", golden);
  EXPECT_EQ(form.Busca_Caracter('\r'), -1);
}

// A claim file is one line of escaped form fields, a CRLF, and then the IGC text byte for byte.
// Any change to those bytes, even in line endings, would break the signature.
TEST_F(Reclamacion, AClaimFileReadsBackItsWaypointsAndKeepsTheIGCBytes) {
  // A signed IGC text kept as read: its G record must still verify.
  const std::string cuerpo =
      "AXXX001 FlightLogger 2.1\r\nHFDTE140626\r\nB1000004600000N00600000EA0150001550\r\n"
      "B1000014600100N00600100EA0150001550\r\n";
  TFirmaVetraIGC firma;
  DString g;
  ASSERT_TRUE(firma.Firma(cuerpo.data(), int(cuerpo.size()), g));
  auto t = pistas::Track({{6.0, 46.0}, {6.4, 46.0}}, 20);
  t->IGC_Original = (cuerpo + g.Texto() + "\r\n").c_str();
  // The round trip must give the same coordinates whichever datum is configured.
  for (const char* datum : {"WGS 84", "European 1950"}) {
    SCOPED_TRACE(datum);
    const int i = test::Indice(datum);
    ASSERT_GE(i, 0);
    Pon_Indice_Datum_Configurado(i);
    TDatosOLC d;
    TRuta r(nullptr);
    Reclamacion_Fija(d, r);
    d.Track_OLC = t.get();
    const std::string fichero = dir_.File("claim.olc");
    DString error;
    ASSERT_TRUE(Obten_String_OLC(d, fichero.c_str(), error)) << error.Texto();
    const std::string bytes = test::Read_File(fichero);
    // The first CRLF is the border between the two parts, as escaping leaves no line breaks in the
    // form line.
    const size_t crlf = bytes.find("\r\n");
    ASSERT_NE(crlf, std::string::npos);
    const std::string igc = bytes.substr(crlf + 2);
    EXPECT_EQ(igc, t->IGC_Original.Texto());
    const size_t pg = igc.find("\r\nG");
    ASSERT_NE(pg, std::string::npos);
    // The G record starts after the CRLF found at pg and loses its closing CRLF. The signed part
    // runs to pg + 2, so it includes the line break before the G, exactly as cuerpo did when it
    // was signed.
    std::string g_leido = igc.substr(pg + 2);
    g_leido.resize(g_leido.size() - 2);
    EXPECT_TRUE(firma.Comprueba(igc.data(), int(pg + 2), g_leido.c_str()));

    TRuta leida(nullptr);
    ASSERT_TRUE(olc::Lee_Ruta_OLC(leida, DString(fichero.c_str()), error)) << error.Texto();
    ASSERT_EQ(leida.Num_Balizas(), 3);
    for (int k = 0; k < 3; ++k) {
      // Rounding to a thousandth of a minute shifts a coordinate by at most half of one; 0.6
      // leaves a little room.
      EXPECT_NEAR(leida.Baliza(k).Coord.Latitud, r.Baliza(k).Coord.Latitud, 0.001 / 60 * 0.6) << k;
      EXPECT_NEAR(leida.Baliza(k).Coord.Longitud, r.Baliza(k).Coord.Longitud, 0.001 / 60 * 0.6) << k;
    }
    EXPECT_LT(leida.Baliza(2).Coord.Latitud, 0);
    EXPECT_LT(leida.Baliza(2).Coord.Longitud, 0);
  }
}

TEST_F(Reclamacion, AHandWrittenClaimFileReadsFieldByField) {
  TRuta r(nullptr);
  DString error;
  ASSERT_TRUE(olc::Lee_Ruta_OLC(r, DString((std::string(SENDERIX_FIXTURES) + "/olc/hand_written.olc").c_str()), error))
      << error.Texto();
  // Expected values are written as degrees plus minutes over 60, with the thousandths as decimals:
  // 12 minutes and 345 give 12.345, and 009 gives 0.009. Nothing is rounded on reading, so the
  // tolerance can be tight.
  struct Caso {
    double lat, lon;
  } esperado[] = {{46 + 12.345 / 60, 6 + 7.5 / 60}, {-(12 + 30.0 / 60), -(0 + 30.001 / 60)}, {45 + 0.009 / 60, 7.0}};
  ASSERT_EQ(r.Num_Balizas(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(r.Baliza(k).Coord.Latitud, esperado[k].lat, 1e-9) << k;
    EXPECT_NEAR(r.Baliza(k).Coord.Longitud, esperado[k].lon, 1e-9) << k;
  }
}

TEST_F(Reclamacion, ACutClaimFileIsRefusedWithAText) {
  struct Caso {
    const char* bytes;
  } casos[] = {
      {"w0bh=N&w0bg=46&w0bm=12&w0bmd=345"},                // no line break, no IGC part
      {"w0bh=N&w0bg=46&w0bm=12&w0bmd=345\r\n"},            // nothing after it
      {"w0bh=N&w0bg=46\r\nAXXX001\r\nB10000046000"},       // the IGC part cut in a record
      {"w0bh=N&w0bg=46\r\nB1000004600000N00600000EA\r\n"},  // no A record first
  };
  for (const Caso& c : casos) {
    const std::string f = dir_.File("cut.olc");
    test::Write_File(f, c.bytes);
    TRuta r(nullptr);
    r.Anyade_Baliza(TPuntoCoord(1, 1), "x");
    DString error;
    EXPECT_FALSE(olc::Lee_Ruta_OLC(r, DString(f.c_str()), error)) << c.bytes;
    EXPECT_FALSE(error.Es_Vacia());
  }
  DString error;
  TRuta r(nullptr);
  EXPECT_FALSE(olc::Lee_Ruta_OLC(r, DString(dir_.File("missing.olc").c_str()), error));
  // The error has to name the file that could not be opened.
  EXPECT_NE(error.Busca_Texto("missing.olc"), -1);
}

TEST_F(Reclamacion, TheRouteReaderOpensClaimFilesByExtension) {
  // The reader must be registered before Abre, which picks it by extension; "OLC" also serves a
  // file ending in .olc.
  rutas::Registra_Lector_Ruta("OLC", olc::Lee_Ruta_OLC);
  const std::string f = dir_.File("vuelo.olc");
  test::Write_File(f, test::Read_File(std::string(SENDERIX_FIXTURES) + "/olc/hand_written.olc"));
  TRuta r(nullptr);
  DString error;
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(r.Num_Balizas(), 3);
}

// Neither server has a built-in address: without a setting the answer is empty. Blanks around a
// configured address are trimmed.
TEST_F(Reclamacion, ClaimEndpointsComeFromTheSettings) {
  EXPECT_TRUE(olc::Servidor_OLC().Es_Vacia());
  EXPECT_TRUE(olc::Servidor_CFD().Es_Vacia());
  config->Graba_Valor("OLC", "Server_Url", " https://claims.example.org ");
  EXPECT_EQ(olc::Servidor_OLC(), "https://claims.example.org");
}

}  // namespace
