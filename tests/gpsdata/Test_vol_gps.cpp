/*
 * Checks a GPS track from its raw points to its derived figures. Most tests append points with
 * Punto, call Recalculate, and then read distances, speeds, slopes and flags from the track or its
 * points. Recalculate works only while a recalculation is pending, so a test that changes a point
 * afterwards sees old totals until Marca_Modificado is called. Other tests cover the point
 * container and the drawing positions kept beside it, the IGC signature state, lookups by time,
 * distance and place, and interpolation between points. Expected lengths rest on 0.001 degrees of
 * latitude being about 111.2 m.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "Datums_util.h"
#include "Datums.h"
#include "Plat_folders.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

// Sizes in metres go through UTM, which needs the shipped datum list.
class Con_Datums : public ::testing::Environment {
 public:
  void SetUp() override {
    test::Carga_Datums();
  }
};
// Registered during static initialisation, so GoogleTest runs its SetUp once before the first
// test. GoogleTest takes ownership of the object, which must not be deleted here.
const auto* const entorno = ::testing::AddGlobalTestEnvironment(new Con_Datums);

constexpr double Pi = std::numbers::pi;

// Whole seconds from 10:00:00 UTC on 1 June 2021; negative values give times before the start of a
// track.
TTempsUTC Hora(int seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// Appends a point at (lon, lat) with altitude and time in seconds after 10:00.
TPuntVol& Punto(TVolGPS& v, double lon, double lat, float alt, int seg) {
  // The reference is to the stored point, so a caller can go on to set fields such as Distancia or
  // Vel_Viento.
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  p.Coord = TPuntoCoord(lon, lat, alt);
  p.Hora = Hora(seg);
  return p;
}

// A negative width in metres or saved energy stands for "not set", and a new track already has its
// recalculation pending. The colour is tried on thirty new tracks, with only its low 24 bits
// compared, as none may be white.
TEST(VolGPS, NewTrackDefaults) {
  TVolGPS v(nullptr);
  EXPECT_EQ(v.Num_Puntos(), 0);
  EXPECT_EQ(v.Grosor, 2);
  EXPECT_DOUBLE_EQ(v.Grosor_Metros, -1.0);
  EXPECT_FLOAT_EQ(v.Energia_Guardada, -1.f);
  EXPECT_TRUE(v.Marca_Hora);
  EXPECT_TRUE(v.Recalculo_Pendiente);
  EXPECT_EQ(v.Ozi_Tipo_Track, -1);
  EXPECT_EQ(v.Ozi_Estilo_Relleno, -1);
  for (int k = 0; k < 30; k++) EXPECT_NE(TVolGPS(nullptr).Color.valor & 0xFFFFFF, 0xFFFFFFu);
}

// Points can live in one block or behind separate pointers. Distancia is set to 5 before the
// change of mode, so the -1 read afterwards proves that derived values were reset while the
// coordinates survived.
TEST(VolGPS, ContiguousStorageAndFallback) {
  TVolGPS v(nullptr);
  v.Puntos.Reserva(100, true);
  EXPECT_TRUE(v.Puntos.Es_Contiguo());
  for (int i = 0; i < 3; i++) Punto(v, 2.0 + i * 0.001, 41.0, 100, i).Distancia = 5;
  EXPECT_TRUE(v.Puntos.Es_Contiguo());
  v.Puntos.Pasa_a_Punteros();
  EXPECT_FALSE(v.Puntos.Es_Contiguo());
  ASSERT_EQ(v.Num_Puntos(), 3);
  // The copy leaves the derived values out until the next recalculation.
  EXPECT_FLOAT_EQ(v.Punto(2).Distancia, -1.f);
  EXPECT_FLOAT_EQ(v.Punto(2).Alt_Suelo_3D, -1.f);
  EXPECT_DOUBLE_EQ(v.Punto(2).Coord.Longitud, 2.002);

  TVolGPS w(nullptr);
  // One point more than fits in the largest block, so the request for contiguous storage must fall
  // back to pointers instead of failing.
  const int32_t demasiados = int32_t(VectorQ<TPuntVol>::Max_Bytes_Bloque / sizeof(TPuntVol) + 1);
  w.Puntos.Reserva(demasiados, true);
  EXPECT_FALSE(w.Puntos.Es_Contiguo());
}

// The drawing positions live beside the points: every change of the
// container must carry each point's positions with it, in both storage modes;
// a point that comes in by pointer starts with the defaults.
TEST(VolGPS, DrawingPositionsFollowTheirPoints) {
  // Point k is tagged by its longitude; its positions repeat the tag.
  auto marca = [](TVolGPS& v, int k) {
    // Asking for the positions through a non-const track gives a reference that can be written.
    // Each stored value is a different multiple of the tag, so swapped components would show.
    TPosicionesPunto& q = v.Posiciones_Punto(k);
    const double tag = v.Punto(k).Coord.Longitud;
    q.Pos_Proyectada = vector3D{tag, -tag, 2 * tag};
    q.Pos_Pantalla[0] = int32_t(tag);
    q.Pos_Pantalla[1] = int32_t(-tag);
  };
  // The tags in order; each point's positions hold its tag (or the defaults,
  // tag 0, for one that came in by pointer).
  auto comprueba = [](const TVolGPS& v, std::vector<int> esperados) {
    // ASSERT leaves only this lambda, not the test; it stops the loop from reading past a shorter
    // list.
    ASSERT_EQ(v.Num_Puntos(), int(esperados.size()));
    for (int k = 0; k < v.Num_Puntos(); ++k) {
      SCOPED_TRACE(k);
      const int tag = int(v.Punto(k).Coord.Longitud);
      EXPECT_EQ(tag, esperados[size_t(k)]);
      const TPosicionesPunto& q = v.Posiciones_Punto(k);
      // Tags from 100 up belong to points that were never marked, so their positions must still be
      // zero.
      const int esperado = tag >= 100 ? 0 : tag;
      EXPECT_EQ(q.Pos_Pantalla[0], esperado);
      EXPECT_EQ(q.Pos_Pantalla[1], -esperado);
      EXPECT_DOUBLE_EQ(q.Pos_Proyectada.x, esperado);
      EXPECT_DOUBLE_EQ(q.Pos_Proyectada.z, 2 * esperado);
    }
  };
  auto nuevo = [](int tag) {
    auto* p = new TPuntVol(nullptr);
    p->Coord = TPuntoCoord(tag, 0, 0);
    return p;
  };
  // The same steps run in both storage modes; only the initial Reserva differs.
  for (bool contiguo : {true, false}) {
    SCOPED_TRACE(contiguo ? "block" : "pointers");
    TVolGPS v(nullptr);
    if (contiguo) v.Puntos.Reserva(8, true);
    for (int k = 1; k <= 6; ++k) Punto(v, k, 0, 0, k);
    EXPECT_EQ(v.Puntos.Es_Contiguo(), contiguo);
    // Only the last point has positions: reading the others gives defaults.
    marca(v, 5);
    EXPECT_EQ(v.Posiciones_Punto(0).Pos_Pantalla[0], 0);
    for (int k = 0; k < 5; ++k) marca(v, k);
    comprueba(v, {1, 2, 3, 4, 5, 6});

    v.Puntos.Inserta(nuevo(100), 2);
    comprueba(v, {1, 2, 100, 3, 4, 5, 6});
    v.Puntos.Borra_Elem(0);
    comprueba(v, {2, 100, 3, 4, 5, 6});
    // Cierra_Hueco closes the gap without destroying the point, so the test takes ownership
    // beforehand. The unique_ptr frees it with delete, which requires a separately allocated point
    // even in the run that began as a block.
    std::unique_ptr<TPuntVol> fuera(&v.Punto(2));
    v.Puntos.Cierra_Hueco(2);
    comprueba(v, {2, 100, 4, 5, 6});
    v.Puntos.Intercambia_Elems(0, 4);
    comprueba(v, {6, 100, 4, 5, 2});
    v.Puntos.Quita_Ultimo();
    comprueba(v, {6, 100, 4, 5});
    // Reversing 6, 100, 4, 5 must give 5, 4, 100, 6, with the positions reversed alongside.
    v.Invierte();
    comprueba(v, {5, 4, 100, 6});
    // An empty slot filled by pointer does not shift the others.
    v.Puntos.Crece(1);
    v.Puntos.Inserta(nuevo(101), 4);
    comprueba(v, {5, 4, 100, 6, 101});
    v.Puntos.Nuevo_Elem().Coord = TPuntoCoord(102, 0, 0);
    comprueba(v, {5, 4, 100, 6, 101, 102});

    // Exchanging storage takes the positions along.
    TVolGPS w(nullptr);
    Punto(w, 7, 0, 0, 0);
    marca(w, 0);
    v.Puntos.Intercambia(w.Puntos);
    comprueba(v, {7});
    comprueba(w, {5, 4, 100, 6, 101, 102});
    // After emptying, slot 0 is used again: point 103 must start with default positions, not those
    // left by the point with tag 5.
    w.Puntos.Vacia();
    Punto(w, 103, 0, 0, 0);
    comprueba(w, {103});
  }
}

// A logbook entry is a .mdb name followed by a bar, or a .fbk name in either case followed by a
// colon, and then the entry number. In "/data.mdb|x/pista" the bar is followed by more of a path,
// so it is not an entry.
TEST(VolGPS, LogbookNames) {
  struct Caso {
    const char* nombre;
    bool es;
  } casos[] = {{"/data/vuelos.mdb|12", true}, {"/data/libro.FBK:3", true}, {"C:\\x\\l.fbk:7", true},
               {"/data/pista.trk", false}, {"/data.mdb|x/pista", false}, {"sin_extension", false}};
  for (const Caso& c : casos) EXPECT_EQ(TVolGPS::Es_Libro_Vuelo(c.nombre), c.es) << c.nombre;
}

// Marking a track for signing keeps a foreign G record that is already there, while an edit drops
// it. With the original IGC text present, marking replaces that text with the placeholder "G___"
// and sets Firma_Propia. A course is left unsigned.
TEST(VolGPS, SignatureState) {
  TVolGPS v(nullptr);
  v.Firmado = true;
  v.Registro_G = "GFOREIGN";
  v.Marca_Para_Firmar_IGC();
  EXPECT_STREQ(v.Registro_G.Texto(), "GFOREIGN");
  v.Anula_IGC_Original();  // a foreign signature is dropped by an edit
  EXPECT_FALSE(v.Firmado);
  EXPECT_TRUE(v.Registro_G.Es_Vacia());
  v.IGC_Original = "AXXX";
  v.Marca_Para_Firmar_IGC();
  EXPECT_STREQ(v.Registro_G.Texto(), "G___");
  EXPECT_TRUE(v.Firma_Propia);
  EXPECT_TRUE(v.IGC_Original.Es_Vacia());
  TVolGPS curso(nullptr);
  curso.Es_Curso = true;
  curso.Marca_Para_Firmar_IGC();
  EXPECT_FALSE(curso.Firmado);
}

// An inner point is measured between its two neighbours: at point 1 the vertical speed is (130 -
// 100) / 20 = 1.5. The last point has only the step before it: (130 - 110) / 10 = 2.
TEST(VolGPS, PerPointSpeedVarioWind) {
  TVolGPS v(nullptr);
  Punto(v, 2.0, 41.0, 100, 0);
  EXPECT_DOUBLE_EQ(v.Velocidad_Calculada(0, 1), 0.0);  // one point: a = b
  Punto(v, 2.0, 41.001, 110, 10);
  Punto(v, 2.0, 41.002, 130, 20);
  v.Recalculate(false);
  const double d = v.Punto(2).Distancia;
  EXPECT_NEAR(d, 222.4, 1.0);
  EXPECT_NEAR(v.Velocidad_Punto(1), d / 20, 1e-3);
  EXPECT_NEAR(v.Vario_Punto(1), 1.5, 1e-6);
  EXPECT_NEAR(v.Vario_Punto(2), 2.0, 1e-6);
  // A speed stored on the point takes precedence over the one computed from positions.
  v.Punto(1).Velocidad = 7;
  EXPECT_DOUBLE_EQ(v.Velocidad_Punto(1), 7);

  TVolGPS w(nullptr);
  // Every point but 60 holds -1, meaning no wind. From point 100 the search goes back 40 points at
  // most and so just reaches 60; index 200 is past the end and gives -1.
  for (int i = 0; i <= 100; i++) Punto(w, 2.0, 41.0, 0, i).Vel_Viento = -1;
  w.Punto(60).Vel_Viento = 4.5;
  w.Punto(60).Dir_Viento = 270;
  EXPECT_DOUBLE_EQ(w.Vel_Viento_Punto(100), 4.5);  // stops at i - 40 whatever it holds
  EXPECT_DOUBLE_EQ(w.Dir_Viento_Punto(100), 270);
  EXPECT_DOUBLE_EQ(w.Vel_Viento_Punto(200), -1);
}

// Without points the altitude limits keep their starting values, 10000 and 0, so a minimum above
// the maximum means no data. An average interval of -1 means that there was no pair to measure.
TEST(Recalculate, EmptyAndSinglePoint) {
  TVolGPS v(nullptr);
  v.Recalculate(true);
  EXPECT_DOUBLE_EQ(v.Intervalo_Medio, -1.0);
  EXPECT_DOUBLE_EQ(v.Paso_Medio, 0.0);
  EXPECT_FLOAT_EQ(v.Alt_Min, 10000.f);
  EXPECT_FLOAT_EQ(v.Alt_Max, 0.f);
  EXPECT_FALSE(v.Se_Mueve);
  EXPECT_FALSE(v.Sin_Horas);
  EXPECT_FALSE(v.Recalculo_Pendiente);
  EXPECT_DOUBLE_EQ(v.Duracion().Segundos(), 0.0);

  TVolGPS g(nullptr);
  // The saved maximum is higher than the single point's 300 m and must win; the minimum still
  // comes from the point.
  g.Alt_Max_Guardada = 2500;
  Punto(g, 2.0, 41.0, 300, 0);
  g.Recalculate(true);
  EXPECT_FLOAT_EQ(g.Alt_Max, 2500.f);
  EXPECT_FLOAT_EQ(g.Alt_Min, 300.f);
  EXPECT_DOUBLE_EQ(g.Intervalo_Medio, -1.0);
  EXPECT_FLOAT_EQ(g.Punto(0).Distancia, 0.f);
}

// 1.35 degrees of latitude is about 150 km, covered in one step of 600 s. Such a step is kept out
// of the 2D total and the point's own distance but still counts as movement.
TEST(Recalculate, LongStepCountsOnlyIn3D) {
  TVolGPS v(nullptr);
  Punto(v, 2.0, 41.0, 0, 0);
  Punto(v, 2.0, 42.35, 0, 600);
  v.Recalculate(true);
  EXPECT_DOUBLE_EQ(v.Distancia_2D, 0.0);
  EXPECT_FLOAT_EQ(v.Punto(1).Distancia, 0.f);
  EXPECT_NEAR(v.Distancia_3D, 150000, 1000);
  EXPECT_TRUE(v.Se_Mueve);
  EXPECT_DOUBLE_EQ(v.Intervalo_Medio, 600);
}

// The two-hour gap makes point 2 the start of a new segment. Two pairs count, so the average
// interval is (10 + 7200) / 2 = 3605 s, and point 3 keeps the distance of point 2.
TEST(Recalculate, GapOverAnHourSplitsTheTrack) {
  TVolGPS v(nullptr);
  Punto(v, 2.0, 41.0, 100, 0);
  Punto(v, 2.0, 41.001, 100, 10);
  Punto(v, 2.0, 41.002, 100, 10 + 7200);
  Punto(v, 2.0, 41.003, 100, 20 + 7200);
  v.Recalculate(true);
  EXPECT_EQ(v.Punto(2).Continua, 0);
  EXPECT_EQ(v.Punto(3).Continua, 1);
  // Pairs (0,1) and (1,2) count; (2,3) does not, since point 2 ends a segment.
  EXPECT_NEAR(v.Distancia_2D, 2 * 111.2, 1.0);
  EXPECT_NEAR(v.Intervalo_Medio, (10 + 7200) / 2.0, 1e-6);
  EXPECT_FLOAT_EQ(v.Punto(3).Distancia, v.Punto(2).Distancia);
  // A second call finds nothing to do.
  v.Punto(3).Distancia = 12345;
  v.Recalculate(true);
  EXPECT_FLOAT_EQ(v.Punto(3).Distancia, 12345.f);
  v.Marca_Modificado();
  v.Recalculate(true);
  EXPECT_FLOAT_EQ(v.Punto(3).Distancia, v.Punto(2).Distancia);
}

// Marks that say nothing are removed: when all ten points start a segment and a section, they are
// joined again and their section data dropped. With marks on nine of ten, the data stays.
TEST(Recalculate, SegmentStartsSectionMarksAndDates) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 10; i++) {
    TPuntVol& p = Punto(v, 2.0, 41.0 + i * 0.001, 100, i * 10);
    p.Continua = 0;
    p.Datos_Tramo = new TDatosTramoTrack;
  }
  v.Recalculate(true);
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(v.Punto(i).Continua, 1);
    EXPECT_EQ(v.Punto(i).Datos_Tramo, nullptr);
  }
  EXPECT_GT(v.Distancia_2D, 900);

  // Five points dated 1985 out of ten still leave a track with times; six make it count as one
  // without.
  for (int undated : {5, 6}) {
    TVolGPS w(nullptr);
    for (int i = 0; i < 10; i++) {
      TPuntVol& p = Punto(w, 2.0, 41.0 + i * 0.001, 100, i);
      if (i < undated) p.Hora = TTempsUTC::TTempsUTC_Fecha(1985, 1, 1, 0, 0, i);
      if (i < 9) {
        p.Datos_Tramo = new TDatosTramoTrack;
        // One named section, at point 4, is enough to set Hay_Nombres_Punto.
        p.Datos_Tramo->Nombre = i == 4 ? "T" : "";
      }
    }
    w.Recalculate(true);
    EXPECT_EQ(w.Sin_Horas, undated == 6);
    EXPECT_NE(w.Punto(0).Datos_Tramo, nullptr);  // 9 of 10 keep their marks
    EXPECT_TRUE(w.Hay_Nombres_Punto);
  }

  // Two points with the same time are not yet reported as zero duration; three are.
  for (int n : {2, 3}) {
    TVolGPS w(nullptr);
    for (int i = 0; i < n; i++) Punto(w, 2.0, 41.0 + i * 0.001, 100, 0);
    w.Recalculate(true);
    EXPECT_EQ(w.Duracion_Nula, n == 3);
  }
}

// Headings of only 0 and -1 carry no information, so they are reset to -1 and field 16 leaves the
// list, which moves field 94 to the front. Cadences from 0.5 to 0.9 give an average of 0 but still
// count for the maximum.
TEST(Recalculate, HeadingFieldCadenceFixedDistancesSlope) {
  TVolGPS v(nullptr);
  v.Campos_Punto.Anyade_Campo(16, 3);
  v.Campos_Punto.Anyade_Campo(94, 3);
  for (int i = 0; i < 5; i++) {
    TPuntVol& p = Punto(v, 2.0, 41.0 + i * 0.0005, float(100 + i * 10), i * 10);
    p.Rumbo = i % 2 ? 0.f : -1.f;
    p.Pon_RPM(0.5f + i * 0.1f);
  }
  v.Recalculate(true);
  EXPECT_EQ(v.Campos_Punto.Busca_Campo(16), -1);
  EXPECT_EQ(v.Campos_Punto.Elem(0).Primera, 36);
  for (int i = 0; i < 5; i++) EXPECT_FLOAT_EQ(v.Punto(i).Rumbo, -1.f);
  EXPECT_FLOAT_EQ(v.RPM_Media, 0.f);
  EXPECT_FLOAT_EQ(v.RPM_Max, 0.9f);
  // 10 m rise per 55.6 m step.
  EXPECT_NEAR(v.Pendiente_Punto(2), 40.0 / (4 * 55.6), 0.01);
  EXPECT_DOUBLE_EQ(v.Pendiente_Punto(0), 0.0);
  EXPECT_DOUBLE_EQ(v.Pendiente_Punto(4), 0.0);
  // Now the rise is 900 m over about 222 m, a slope near 4, so the expected 2.0 is the upper
  // limit. Point 4 must therefore lie within the stretch measured for point 2.
  v.Punto(4).Coord.Altitud = 1000;
  EXPECT_DOUBLE_EQ(v.Pendiente_Punto(2), 2.0);

  TVolGPS f(nullptr);
  f.Distancias_Fijas = true;
  for (int i = 0; i < 3; i++) Punto(f, 2.0, 41.0 + i * 0.001, 100, i * 10).Distancia = float(i * 1000);
  // A negative distance means unknown even when distances are fixed: it is filled with the
  // previous one plus the step, 1000 + 111.2.
  f.Punto(2).Distancia = -1;
  f.Recalculate(true);
  EXPECT_FLOAT_EQ(f.Punto(1).Distancia, 1000.f);
  EXPECT_NEAR(f.Punto(2).Distancia, 1111.2, 1.0);
}

// Four threads ask for the same pending recalculation. The work must be done once, and both lock
// counters must be back at zero; if two passes mixed, the last point's distance would no longer
// match the total.
TEST(Recalculate, ConcurrentCallsWorkOnce) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 20000; i++) Punto(v, 2.0 + i * 1e-5, 41.0, 100, i);
  std::vector<std::thread> hilos;
  for (int k = 0; k < 4; k++) hilos.emplace_back([&v] { v.Recalculate(true); });
  for (auto& h : hilos) h.join();
  EXPECT_FALSE(v.Recalculo_Pendiente);
  EXPECT_EQ(v.nblw, 0);
  EXPECT_EQ(v.nblr, 0);
  EXPECT_NEAR(v.Punto(19999).Distancia, v.Distancia_2D, 1e-3 * v.Distancia_2D);
}

TEST(Lookups, TimeDistanceAndIntervals) {
  TVolGPS v(nullptr);
  EXPECT_EQ(v.Indice_Punto_Tiempo(Hora(0), true), -1);
  EXPECT_EQ(v.Indice_Punto_Distancia(0), -1);
  for (int i = 0; i < 10; i++) Punto(v, 2.0, 41.0 + i * 0.001, 100, i * 10);
  v.Recalculate(true);
  EXPECT_EQ(v.Indice_Punto_Tiempo(Hora(50), false), 5);
  // Second 45 lies midway between points 4 and 5, and the later one is chosen. Beyond either end,
  // the flag decides between the nearest end point and -1.
  EXPECT_EQ(v.Indice_Punto_Tiempo(Hora(45), false), 5);
  EXPECT_EQ(v.Indice_Punto_Tiempo(Hora(91), false), -1);
  EXPECT_EQ(v.Indice_Punto_Tiempo(Hora(91), true), 9);
  EXPECT_EQ(v.Indice_Punto_Tiempo(Hora(-5), true), 0);
  EXPECT_EQ(v.Indice_Punto_Distancia(1e9), 9);
  // Point 2 is at 222 m and point 3 at 334 m. Although 250 is closer to point 2, the answer is the
  // first point at or past the distance.
  EXPECT_EQ(v.Indice_Punto_Distancia(250), 3);

  TIntervaloTrack iv;
  iv.Desde = Hora(-100);
  iv.Hasta = Hora(1000);
  int a = 7, b = 7;
  // False does not mean that the indices are unusable: an interval covering the whole track still
  // sets them to 0 and 9. Only an unset start leaves them untouched.
  EXPECT_FALSE(v.Indices_Intervalo(iv, a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 9);
  iv.Desde = Hora(20);
  EXPECT_TRUE(v.Indices_Intervalo(iv, a, b));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 9);
  iv.Desde = TTemps();
  a = b = 7;
  EXPECT_FALSE(v.Indices_Intervalo(iv, a, b));
  EXPECT_EQ(a, 7);

  v.Tiene_Desfase_Horario = true;
  // The offset is subtracted from UTC, so -7200 s turns 10:00 into 12:00. The duration is
  // unaffected.
  v.Desfase_Horario = TDifTemps(-7200);
  EXPECT_EQ(v.Hora_Local_Punto(0).Hora, 12);
  EXPECT_DOUBLE_EQ(v.Duracion().Segundos(), 90);

  // The place is about 56 m from both points 4 and 5, so a limit of 1000 m finds one and a limit
  // of 10 m finds none.
  TPuntoCoord medio(2.0, 41.0045);
  EXPECT_EQ(v.Punto_Mas_Cercano(0, medio, 1000), 4);  // 4 and 5 tie: the earlier
  EXPECT_EQ(v.Punto_Mas_Cercano(0, medio, 10), -1);
  const TPuntoCoord antes = v.Punto(2).Coord;
  v.Punto(2).Coord = TPuntoCoord();  // no position: never the nearest
  EXPECT_EQ(v.Punto_Mas_Cercano(0, medio, 1000), 4);
  v.Punto(2).Coord = antes;
  // Without marks the result is 10, the number of points; once point 6 starts a section, it is the
  // index just before it.
  EXPECT_EQ(v.Fin_Tramo(0), 10);
  v.Punto(6).Datos_Tramo = new TDatosTramoTrack;
  EXPECT_EQ(v.Fin_Tramo(2), 5);
  EXPECT_EQ(v.Punto_Con_Datos_Anterior(8), 6);
  EXPECT_EQ(v.Punto_Con_Datos_Anterior(5), 0);
}

// A true result only means that the track has points. Before the start the state holds the first
// point's values with Valido false; after the end it holds the last point's values with
// Despues_Fin set.
TEST(Interpolation, AtBetweenAndOutsideThePoints) {
  TVolGPS v(nullptr);
  TEstadoTrack e;
  EXPECT_FALSE(v.Interpola_Tiempo(Hora(0), e));
  for (int i = 0; i < 6; i++) {
    TPuntVol& p = Punto(v, 3.0 + i * 0.001, 41.0, float(100 + 10 * i), i * 10);
    p.Alt_GPS = float(200 + i);
  }
  v.Recalculate(true);
  // Peticion selects what gets computed, and the same state is used again for the second track, so
  // the heading stays requested there.
  e.Peticion = ESTADO_POSICION | ESTADO_ALT_GPS | ESTADO_RUMBO;
  ASSERT_TRUE(v.Interpola_Tiempo(Hora(-5), e));
  EXPECT_FALSE(e.Valido);
  EXPECT_DOUBLE_EQ(e.Alt_GPS, 200);

  ASSERT_TRUE(v.Interpola_Tiempo(Hora(50), e));
  EXPECT_TRUE(e.Valido);
  EXPECT_DOUBLE_EQ(e.Posicion.Longitud, v.Punto(5).Coord.Longitud);
  EXPECT_DOUBLE_EQ(e.Alt_GPS, 205);

  ASSERT_TRUE(v.Interpola_Tiempo(Hora(25), e));
  EXPECT_NEAR(e.Posicion.Longitud, 3.0025, 1e-9);
  EXPECT_NEAR(e.Alt_GPS, 202.5, 1e-9);
  EXPECT_NEAR(e.Rumbo, 0.0, 1e-2);  // due east
  EXPECT_FALSE(e.Despues_Fin);

  ASSERT_TRUE(v.Interpola_Tiempo(Hora(60), e));
  EXPECT_TRUE(e.Despues_Fin);
  EXPECT_DOUBLE_EQ(e.Alt_GPS, 205);

  TVolGPS n(nullptr);
  for (int i = 0; i < 3; i++) Punto(n, 3.0, 41.0 + i * 0.001, 0, i * 10);
  ASSERT_TRUE(n.Interpola_Tiempo(Hora(15), e));
  EXPECT_NEAR(e.Rumbo, Pi / 2, 1e-2);  // due north
}

// Headings are in radians, counterclockwise from east: 0 is east and pi/2 north. Around a point
// the heading blends from one segment into the next instead of jumping.
TEST(Interpolation, TurnsTakeTheShortWay) {
  // On the central meridian of the zone grid east is true east.
  // East then north: at the middle of the window between the segments, pi/4.
  TVolGPS v(nullptr);
  Punto(v, 3.0, 41.0, 0, 0);
  Punto(v, 3.001, 41.0, 0, 10);
  Punto(v, 3.001, 41.001, 0, 20);
  TEstadoTrack e;
  e.Peticion = ESTADO_RUMBO;
  ASSERT_TRUE(v.Interpola_Tiempo(Hora(10), e));
  EXPECT_NEAR(e.Rumbo, Pi / 4, 0.02);

  // Headings 3.0 then -3.0 rad: the turn goes through pi, not through 0.
  TVolGPS w(nullptr);
  const double r = 0.001;
  Punto(w, 3.0, 41.0, 0, 0);
  // A degree of longitude at 41 degrees north is about 0.75 of a degree of latitude, so the
  // latitude step is scaled to make the angle on the ground come out at 3.0.
  Punto(w, 3.0 + r * std::cos(3.0), 41.0 + r * std::sin(3.0) * 0.75, 0, 10);
  TPuntVol& p1 = w.Punto(1);
  Punto(w, p1.Coord.Longitud + r * std::cos(-3.0), p1.Coord.Latitud + r * std::sin(-3.0) * 0.75, 0, 20);
  ASSERT_TRUE(w.Interpola_Tiempo(Hora(10), e));
  EXPECT_NEAR(e.Rumbo, Pi, 0.05);
  for (int s : {6, 8, 12, 14}) {
    // The turn is only about 0.28 rad: from 3.0 through pi to 3.28, which is the same direction as
    // -3.0. The result may exceed pi, hence the limit of 3.4.
    ASSERT_TRUE(w.Interpola_Tiempo(Hora(s), e));
    EXPECT_GT(e.Rumbo, 2.9) << s;
    EXPECT_LT(e.Rumbo, 3.4) << s;
  }
}

}  // namespace

namespace {

// The totals of a winding, climbing track agree with the per-point operations.
TEST(Recalculate, TotalsMatchPerPointOperations) {
  TVolGPS v(nullptr);
  uint32_t semilla = 7;
  // A small generator with a fixed seed gives the same track on each run. Unsigned arithmetic
  // wraps by definition, and the result lies between -0.5 and 0.5.
  auto azar = [&semilla] {
    semilla = semilla * 1103515245u + 12345u;
    return double((semilla >> 8) & 0xFFFF) / 65535.0 - 0.5;
  };
  double lon = 3.0, lat = 41.0;
  float alt = 500;
  for (int i = 0; i < 3000; i++) {
    lon += azar() * 2e-4;
    lat += azar() * 2e-4;
    alt += float(azar() * 20);
    Punto(v, lon, lat, alt, i * 2);
  }
  v.Recalculate(true);
  // The expected extremes start at 0 like a track without slopes, and point 0 is left out, having
  // no step before it.
  double pmax = 0, pmin = 0, vmax = 0;
  for (int i = 1; i < v.Num_Puntos(); i++) {
    pmax = std::max(pmax, v.Pendiente_Punto(i));
    pmin = std::min(pmin, v.Pendiente_Punto(i));
    vmax = std::max(vmax, v.Velocidad_Punto(i));
  }
  EXPECT_DOUBLE_EQ(v.Pendiente_Max, pmax);
  EXPECT_DOUBLE_EQ(v.Pendiente_Min, pmin);
  EXPECT_DOUBLE_EQ(v.Velocidad_Max, vmax);
  // Without these two checks a flat track would pass with every extreme at zero and prove nothing.
  EXPECT_GT(pmax, 0.05);
  EXPECT_LT(pmin, -0.05);
}

}  // namespace
