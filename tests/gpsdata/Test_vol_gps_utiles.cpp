/*
 * Checks track operations of TVolGPS on small tracks built in memory: splitting at pauses,
 * extracting by time, dropping bad points, trimming still ends, synchronising and automatic
 * naming. A typical test adds points at known metres and seconds, calls Recalcula, runs one
 * operation and compares counts, times or the file name. A point's time doubles as its identity,
 * so a check on Hora tells which points survived. The datum list is loaded once for the whole
 * program, while the time offset and the IGC naming functions are globals that the naming tests
 * set and put back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Datums.h"
#include "Plat_folders.h"
#include "Punt_utm.h"
#include "Test_util.h"
#include "Vol_gps.h"
#include "Vol_gps_utiles.h"

namespace {

class Datums_Utiles : public ::testing::Environment {
 public:
  void SetUp() override {
    test::Carga_Datums();
  }
};
// The variable exists only so that its initialiser registers the environment before main runs.
// GoogleTest takes ownership of the object and deletes it, so nothing here may.
const auto* const entorno = ::testing::AddGlobalTestEnvironment(new Datums_Utiles);

// Seconds count from 10:00:00 UTC on 1 June 2021, so Hora(7200) is 12:00:00 UTC.
TTempsUTC Hora(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// A point x metres east and y north of a spot near Barcelona (zone 31).
TPuntVol& Punto(TVolGPS& v, double x, double y, double seg, float alt = 300) {
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  EXPECT_TRUE(p.Coord.Asigna_UTM(TPuntoUTM(430000 + x, 4580000 + y, TZonaUTM(31, 'T'), alt)));
  p.Coord.Altitud = alt;
  p.Alt_GPS = alt;
  p.Hora = Hora(seg);
  return p;
}

// Tests write points straight into the container, so the pending mark is raised by hand before the
// recalculation. Call it after the last change to the points and before the operation under test.
void Recalcula(TVolGPS& v) {
  v.Recalculo_Pendiente = true;
  v.Recalculate(true);
}

class VolGPSUtiles : public campos_test::Entorno {};

// ---------------------------------------------------------------- cuts

TEST_F(VolGPSUtiles, CutsAtLongPausesThatStartASegment) {
  struct Caso {
    int punto;        // where the pause ends
    double pausa;     // seconds from the point before
    bool continua;    // the point continues the segment
    bool corte;
  };
  // The pause must exceed 600 s: 600 gives no cut, 601 does. The piece after it needs at least
  // three points: a cut at 197 leaves 197, 198 and 199, while one at 198 would leave two. A point
  // marked as continuing its segment prevents the cut however long the pause.
  const Caso casos[] = {
      {50, 900, false, true},  {199, 900, false, false}, {198, 900, false, false}, {197, 900, false, true},
      {50, 900, true, false},  {50, 600, false, false},  {50, 601, false, true},
  };
  for (const Caso& c : casos) {
    TVolGPS v(nullptr);
    for (int i = 0; i < 200; ++i) {
      // The later points are all shifted by pausa - 1, because one second already separates
      // neighbours. With a 900 s pause at point 50, point 49 is at 49 s and point 50 at 949 s.
      TPuntVol& p = Punto(v, i * 5.0, 0, i + (i >= c.punto ? c.pausa - 1 : 0));
      if (i == c.punto) p.Continua = c.continua;
    }
    Recalcula(v);
    EXPECT_EQ(v.Tiene_Cortes(), c.corte) << c.punto << " " << c.pausa << " " << c.continua;
    VectorP<TVolGPS> lista(10, 10, true);
    v.Divide_en_Cortes(lista);
    ASSERT_EQ(lista.Num_Elems(), c.corte ? 2 : 1);
    // Dividing fills the list with copies and leaves the source track whole; without a cut the
    // list still gets one complete track.
    EXPECT_EQ(v.Num_Puntos(), 200);
    if (c.corte) {
      EXPECT_EQ(lista.Elem(0).Num_Puntos(), c.punto);
      EXPECT_EQ(lista.Elem(1).Num_Puntos(), 200 - c.punto);
      EXPECT_EQ(lista.Elem(1).Punto(0).Hora, v.Punto(c.punto).Hora);
      EXPECT_EQ(lista.Elem(1).Color, v.Color);
    } else {
      EXPECT_EQ(lista.Elem(0).Num_Puntos(), 200);
    }
  }
}

TEST_F(VolGPSUtiles, SubtrackByTimeNamedAfterTheTrack) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 100; ++i) Punto(v, i * 5.0, 0, i);
  Recalcula(v);
  v.Fichero.Asigna("/datos/vuelos/manana.igc");
  TIntervaloTrack in;
  in.Desde = Hora(10);
  in.Hasta = Hora(20);
  TVolGPS t(nullptr);
  ASSERT_TRUE(v.Crea_Subtrack(t, in));
  ASSERT_GT(t.Num_Puntos(), 0);
  // Both limits of the interval are inclusive: the points at exactly 10 s and 20 s are kept.
  EXPECT_EQ(t.Punto(0).Hora, Hora(10));
  EXPECT_EQ(t.Ultimo_Punto().Hora, Hora(20));
  EXPECT_STREQ(t.Fichero.Texto(), "/datos/vuelos/manana_subtrack.TRK");
  EXPECT_EQ(v.Num_Puntos(), 100);
}

// ---------------------------------------------------------------- erroneous points

TEST_F(VolGPSUtiles, ErroneousPoints) {
  struct P {
    double x, y, seg;
  };
  struct Caso {
    const char* nombre;
    std::vector<P> puntos;
    std::vector<int> esperado;
  };
  const double lejos = 600000;  // 600 km north
  std::vector<P> recta;
  for (int i = 0; i < 10; ++i) recta.push_back({i * 10.0, 0, i * 10.0});
  auto con = [&](int i, P p) {
    auto r = recta;
    r[size_t(i)] = p;
    return r;
  };
  // The base track moves 10 m every 10 s. For the first point, (-90, 9 s) to (10, 10 s) is 100 m
  // in 1 s, or 360 km/h, and is reported; (-490, 0 s) to (10, 10 s) is 50 m/s, or 180 km/h, and is
  // accepted. An inner point is reported when it is far from both neighbours, so two distant
  // points side by side vouch for each other.
  const Caso casos[] = {
      {"clean", recta, {}},
      {"first point 600 km away", con(0, {0, lejos, 0}), {0}},
      {"first point at 360 km/h", con(0, {-90, 0, 9}), {0}},
      {"first point at 180 km/h", con(0, {-490, 0, 0}), {}},
      {"spike of 600 km", con(5, {50, lejos, 50}), {5}},
      {"spike of 2 km in a second each way", [&] {
         auto r = recta;
         for (auto& p : r) p.seg /= 10;
         r[5].y = 2000;
         return r;
       }(),
       {5}},
      {"two far points together", [&] {
         auto r = recta;
         r[5].y = r[6].y = lejos;
         return r;
       }(),
       {}},
  };
  for (const Caso& c : casos) {
    TVolGPS v(nullptr);
    for (const P& p : c.puntos) Punto(v, p.x, p.y, p.seg);
    Recalcula(v);
    // The leftover value proves that the search replaces the list's contents instead of appending
    // to them.
    std::vector<int> lista{99};
    v.Busca_Puntos_Erroneos(lista);
    EXPECT_EQ(lista, c.esperado) << c.nombre;
  }
}

TEST_F(VolGPSUtiles, ErroneousDatesOnlyInTracksSpanningYears) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 6; ++i) Punto(v, i * 10.0, 0, i * 10.0);
  v.Punto(2).Hora = TTempsUTC::TTempsUTC_Fecha(1984, 12, 31, 23, 0, 0);
  Recalcula(v);
  std::vector<int> lista;
  v.Busca_Puntos_Erroneos(lista);
  EXPECT_EQ(lista, (std::vector<int>{2}));

  // Every point in 1984: a short span, no date rule.
  TVolGPS w(nullptr);
  for (int i = 0; i < 6; ++i) Punto(w, i * 10.0, 0, i * 10.0).Hora = TTempsUTC::TTempsUTC_Fecha(1984, 5, 1, 10, 0, i);
  Recalcula(w);
  // The list still holds the 2 found in the first track, so an empty result also shows that it was
  // cleared.
  w.Busca_Puntos_Erroneos(lista);
  EXPECT_TRUE(lista.empty());
}

TEST_F(VolGPSUtiles, DeletingErroneousPointsAndAltitudes) {
  TVolGPS v(nullptr);
  // Point 4 has a bad position and is deleted, which moves later points down one: old 7 becomes 6
  // and old 8 becomes 7. Bad altitudes don't cost the point; only the offending value becomes -1,
  // so old point 8 loses its barometric altitude but keeps its GPS one.
  for (int i = 0; i < 10; ++i) Punto(v, i * 10.0, i == 4 ? 600000.0 : 0.0, i * 10.0, i == 7 ? 12000.f : 300.f);
  v.Punto(8).Alt_Baro = 12500;
  Recalcula(v);
  // Cleared after the setup so that the last check can only pass if the deletion itself marks the
  // track as modified.
  v.Pon_Flag(FLAG_ELEM_MODIFICADO, false);
  v.Borra_Puntos_Erroneos();
  ASSERT_EQ(v.Num_Puntos(), 9);
  EXPECT_EQ(v.Punto(4).Hora, Hora(50));
  EXPECT_FLOAT_EQ(v.Punto(6).Alt_GPS, -1);
  EXPECT_FLOAT_EQ(v.Punto(6).Coord.Altitud, -1);
  EXPECT_FLOAT_EQ(v.Punto(7).Alt_Baro, -1);
  EXPECT_FLOAT_EQ(v.Punto(7).Alt_GPS, 300);
  EXPECT_TRUE(v.Tiene_Flag(FLAG_ELEM_MODIFICADO));
}

// ---------------------------------------------------------------- stationary ends

// 10 minutes at one spot, 300 s east at 5 m/s, then 5 minutes at the end spot.
void Con_Paradas(TVolGPS& v) {
  // The counter runs on through the three loops: standing from 0 to 599 s, moving from 600 to 899
  // s, standing from 900 to 1199 s. The small wobble, up to 0.6 m, keeps the still points from
  // being identical.
  int s = 0;
  for (int i = 0; i < 600; ++i, ++s) Punto(v, (i % 3) * 0.3, 0, s);
  for (int i = 1; i <= 300; ++i, ++s) Punto(v, i * 5.0, 0, s);
  for (int i = 0; i < 300; ++i, ++s) Punto(v, 1500 + (i % 2) * 0.3, 0, s);
  Recalcula(v);
}

TEST_F(VolGPSUtiles, TrimsStationaryEnds) {
  TVolGPS v(nullptr);
  Con_Paradas(v);
  const int n = v.Num_Puntos();
  EXPECT_TRUE(v.Tiene_Extremos_Parados());
  EXPECT_EQ(v.Num_Puntos(), n);
  // The call returns false here even though it cuts both ends, so the trimming is judged by the
  // first and last times.
  EXPECT_FALSE(v.Recorta_Extremos_Parados(false));
  // The start keeps its last stationary point; the end stops at the arrival.
  EXPECT_EQ(v.Punto(0).Hora, Hora(598));
  EXPECT_EQ(v.Ultimo_Punto().Hora, Hora(899));
  EXPECT_FALSE(v.Tiene_Extremos_Parados());
}

TEST_F(VolGPSUtiles, NoTrimForShortTracksOrTracksThatNeverLeaveTheSpot) {
  TVolGPS tres(nullptr);
  for (int i = 0; i < 3; ++i) Punto(tres, 0, 0, i);
  Recalcula(tres);
  EXPECT_FALSE(tres.Recorta_Extremos_Parados(false));
  EXPECT_EQ(tres.Num_Puntos(), 3);

  // A stroll inside 100 m that starts and ends standing: all of it is the recording.
  TVolGPS paseo(nullptr);
  // After 100 still seconds the track creeps 0.3 m per second and ends 89.7 m from the start.
  for (int i = 0; i < 400; ++i) Punto(paseo, i < 100 ? 0.0 : (i - 100) * 0.3, 0, i);
  Recalcula(paseo);
  EXPECT_FALSE(paseo.Tiene_Extremos_Parados());
  paseo.Recorta_Extremos_Parados(false);
  EXPECT_EQ(paseo.Num_Puntos(), 400);
}

// ---------------------------------------------------------------- synchronising

void Recorrido(TVolGPS& v, double inicio, int segundos) {
  // Position depends only on the seconds elapsed, so two recordings with different starts follow
  // the same path and differ just by a time shift.
  for (int i = 0; i <= segundos; i += 2) Punto(v, i * 3.0, i * 1.0, inicio + i);
  Recalcula(v);
}

TEST_F(VolGPSUtiles, SynchronisesTwoRecordingsOfOneTrip) {
  TVolGPS a(nullptr), b(nullptr);
  Recorrido(a, 0, 20 * 60);
  Recorrido(b, 30, 21 * 60);
  // With false the call only reports whether the tracks match; with true it also moves the other
  // track's times. Here b goes back 30 s and keeps its 21 minutes, so a one-minute difference in
  // length is accepted.
  EXPECT_TRUE(a.Sincroniza_Con(b, false));
  EXPECT_EQ(b.Punto(0).Hora, Hora(30));
  EXPECT_TRUE(a.Sincroniza_Con(b, true));
  EXPECT_EQ(b.Punto(0).Hora, Hora(0));
  EXPECT_EQ(b.Ultimo_Punto().Hora, Hora(21 * 60));

  TVolGPS c(nullptr), d(nullptr);
  // Four-minute recordings are refused although they match, and the times of d stay untouched.
  Recorrido(c, 0, 4 * 60);
  Recorrido(d, 30, 4 * 60);
  EXPECT_FALSE(c.Sincroniza_Con(d, true));
  EXPECT_EQ(d.Punto(0).Hora, Hora(30));

  TVolGPS e(nullptr);
  Recorrido(e, 0, 22 * 60);  // two minutes longer
  EXPECT_FALSE(a.Sincroniza_Con(e, false));
}

// ---------------------------------------------------------------- automatic names

TEST_F(VolGPSUtiles, AutomaticNamesOfDownloadedTracks) {
  Carga_Idioma();
  const TDifTemps zona = ::Desfase_Horario;
  ::Desfase_Horario = TDifTemps(-7200);  // two hours east of UTC
  struct Caso {
    const char* ini;
    const char* curso;
    const char* sufijo;
    bool igc;
    const char* esperado;  // %d: the counter
  };
  // "ACTIVE LOG" and an empty name give way to a counter name with local time: 12:00 UTC minus an
  // offset of -7200 s is 14:00. Format 1 gives .TRK; format 0 adds .IGC only when the track holds
  // original IGC text. In "../../etc/pass:wd " the slashes and colon become underscores, and the
  // leading dots and trailing space go.
  const Caso casos[] = {
      {"[Tracks]\nDefault_Naming_Track=1\n", "ACTIVE LOG", nullptr, false, " Track %d 14:00:00 01-06-2021.IGC"},
      {"[Tracks]\nDefault_Naming_Track=1\nDefault_Track_Format=1\n", "", nullptr, false,
       " Track %d 14:00:00 01-06-2021 .TRK"},
      {"", "MORNING", nullptr, false, "MORNING.IGC"},
      {"[Tracks]\nDefault_Track_Format=1\n", "MORNING", "2", false, "MORNING-2.TRK"},
      {"[Tracks]\nDefault_Track_Format=0\n", "MORNING", nullptr, true, "MORNING.IGC"},
      {"[Tracks]\nDefault_Track_Format=0\n", "MORNING", nullptr, false, "MORNING"},
      {"", "../../etc/pass:wd ", nullptr, false, "_.._etc_pass_wd.IGC"},
      {"", "..", nullptr, false, nullptr},  // nothing left of it: the name as built
  };
  for (const Caso& c : casos) {
    Usa(c.ini);
    TVolGPS v(nullptr);
    Punto(v, 0, 0, 7200);
    Punto(v, 10, 0, 7210);
    v.Nombre_Curso.Asigna_Texto(c.curso);
    if (c.igc) v.IGC_Original.Asigna_Texto("AXXX\r\n");
    v.Pon_Flag(FLAG_ELEM_NUEVO, false);
    v.Asigna_Nombre_Automatico(1, c.sufijo);
    // Read after the naming call, since the number expected in the name is the counter's value at
    // that point.
    const int n = vol_gps_utiles::Contador_Nombres_Automaticos();
    EXPECT_TRUE(v.Es_Nuevo());
    const std::string fichero = v.Fichero.Texto();
    EXPECT_EQ(fichero.find("ACTIVE LOG"), std::string::npos);
    if (c.esperado) {
      char esperado[200];
      std::snprintf(esperado, sizeof esperado, c.esperado, n);
      EXPECT_EQ(fichero, esperado) << c.curso;
    } else {
      EXPECT_NE(fichero.find("Track"), std::string::npos) << fichero;
      EXPECT_EQ(fichero.find('/'), std::string::npos) << fichero;
    }
  }
  ::Desfase_Horario = zona;
}

TEST_F(VolGPSUtiles, AutomaticNamesThroughTheIGCNames) {
  Carga_Idioma();
  // The first function supplies the name for naming mode 2, the second when no mode is set. Each
  // receives the number passed to Asigna_Nombre_Automatico, hence the 4, and the extension is
  // added afterwards.
  Registra_Nombres_IGC([](TVolGPS&, TStringNomFitx& f, int n) { f.Cambia_Nombre(("CORTO" + std::to_string(n)).c_str()); },
                       [](TVolGPS&, TStringNomFitx& f, int n) { f.Cambia_Nombre(("LARGO" + std::to_string(n)).c_str()); });
  for (auto [ini, esperado] : {std::pair{"[Tracks]\nDefault_Naming_Track=2\n", "CORTO4.IGC"},
                               std::pair{"", "LARGO4.IGC"}}) {
    Usa(ini);
    TVolGPS v(nullptr);
    Punto(v, 0, 0, 0);
    v.Nombre_Curso.Asigna_Texto("ACTIVE LOG");
    v.Asigna_Nombre_Automatico(4, nullptr);
    EXPECT_STREQ(v.Fichero.Texto(), esperado);
  }
  // The registration is global, so it is cleared to keep these functions from naming tracks in
  // later tests.
  Registra_Nombres_IGC(nullptr, nullptr);
}

}  // namespace
