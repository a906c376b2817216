// Whole-track operations: reverse, split, joined segments, times from a
// speed, gap filling, video links, kilometre marks, take-off names, the
// enclosed area, airspeed from the wind and selection intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Contenedor.h"
#include "Vol_gps.h"

namespace {

// The datums are loaded for these tests because they measure distances and areas between
// geographic coordinates.
class VolOperaciones : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    test::Carga_Datums();
  }
};

// About 111.2 km per degree of latitude.
constexpr double kGrado = 111195.0;

// A time given as seconds from a fixed start, 10:00:00; negative values lie before it. Seg below
// is the inverse for a point of a track.
TTempsUTC Hora_Operacion(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// Appends a point; the position -1 stands for the end. The track takes over the new object, which
// is why nothing here deletes it, and the tests go on changing the point through the returned
// reference. Nothing is recalculated.
TPuntVol& Anyade(TVolGPS& v, double lon, double lat, double seg, float alt = 100.f) {
  auto* p = new TPuntVol(nullptr);
  p->Coord = TPuntoCoord(lon, lat, alt);
  p->Alt_GPS = alt;
  p->Hora = Hora_Operacion(seg);
  v.Inserta_Punto(p, -1, false);
  return *p;
}

// Points going north, metres apart as given, one per 10 s.
void Norte(TVolGPS& v, const std::vector<double>& metros) {
  // Each value is the step from the previous point, so the lists below begin with 0 to put the
  // first point exactly at 41 degrees.
  double lat = 41.0;
  for (size_t i = 0; i < metros.size(); ++i) {
    lat += metros[i] / kGrado;
    Anyade(v, 2.0, lat, 10.0 * double(i));
  }
  v.Recalculo_Pendiente = true;
  v.Recalculate(false);
}

double Seg(const TVolGPS& v, int i) { return v.Punto(i).Hora.Diferencia(Hora_Operacion(0)).Segundos(); }

// Indices of the points that carry section data of their own, which is how the tests see where
// sections start.
std::vector<int> Con_Datos(TVolGPS& v) {
  std::vector<int> r;
  for (int i = 0; i < v.Num_Puntos(); ++i)
    if (v.Punto(i).Datos_Tramo) r.push_back(i);
  return r;
}

TEST_F(VolOperaciones, ReverseMirrorsTheStepsAndComesBack) {
  TVolGPS v(nullptr);
  Anyade(v, 2.0, 41.000, 0);
  Anyade(v, 2.0, 41.001, 60);
  Anyade(v, 2.0, 41.002, 300);
  v.Invierte();
  EXPECT_DOUBLE_EQ(v.Punto(0).Coord.Latitud, 41.002);
  EXPECT_DOUBLE_EQ(v.Punto(2).Coord.Latitud, 41.000);
  // The steps were 60 and 240 s. Reversed they are 240 and 60 s from the same start time, which
  // gives 0, 240 and 300.
  EXPECT_EQ(std::vector<double>({Seg(v, 0), Seg(v, 1), Seg(v, 2)}), std::vector<double>({0, 240, 300}));
  v.Invierte();
  EXPECT_DOUBLE_EQ(v.Punto(0).Coord.Latitud, 41.000);
  EXPECT_EQ(std::vector<double>({Seg(v, 0), Seg(v, 1), Seg(v, 2)}), std::vector<double>({0, 60, 300}));
}

TEST_F(VolOperaciones, ReverseMovesEachSectionStartToItsFormerEnd) {
  TVolGPS v(nullptr);
  v.Color = TColorIG(0x0000FF);
  for (int i = 0; i < 6; ++i) Anyade(v, 2.0, 41.0 + i * 0.001, i * 10.0);
  // Sections 0-2 (the track's look) and 3-5 (green).
  v.Punto(3).Datos_Tramo = new TDatosTramoTrack;
  v.Punto(3).Datos_Tramo->Color = 0x00FF00;
  // Continua at 0 marks a break between this point and the one before it. Reversing maps index i
  // to 5 - i, so the break between 2 and 3 stays between 2 and 3, but the point that has to carry
  // it is now old point 2.
  v.Punto(3).Continua = 0;
  v.Invierte();
  // Old 3-5 is now 0-2, started by old point 5; old 0-2 starts at old point 2.
  ASSERT_EQ(Con_Datos(v), (std::vector<int>{0, 3}));
  EXPECT_EQ(v.Punto(0).Datos_Tramo->Color, 0x00FF00u);
  // The first section had no data and used the track's colour. It is no longer first, so that
  // colour has to be written into data of its own.
  EXPECT_EQ(v.Punto(3).Datos_Tramo->Color, 0x0000FFu);
  EXPECT_EQ(v.Punto(3).Continua, 0);
  EXPECT_EQ(v.Punto(2).Continua, 1);
  EXPECT_DOUBLE_EQ(v.Punto(3).Coord.Latitud, 41.002);
}

TEST_F(VolOperaciones, SplitMovesTheTailToTheOtherTrack) {
  TVolGPS v(nullptr);
  v.Nombre_Piloto = "Ana";
  Norte(v, {0, 100, 100, 100, 100});
  TVolGPS otro(nullptr);
  // The index must lie inside the track: with five points, 5 is already past the end.
  EXPECT_FALSE(v.Parte_en_Punto(5, otro));
  ASSERT_TRUE(v.Parte_en_Punto(3, otro));
  EXPECT_EQ(v.Num_Puntos(), 3);
  ASSERT_EQ(otro.Num_Puntos(), 2);
  EXPECT_EQ(Seg(otro, 0), 30.0);
  EXPECT_EQ(otro.Nombre_Piloto, "Ana");
  EXPECT_TRUE(v.Esta_Modificado());
  EXPECT_TRUE(otro.Esta_Modificado());
  // The track was 400 m long. The 100 m step from point 2 to point 3 crosses the split and belongs
  // to neither part, so 200 and 100 m remain.
  EXPECT_NEAR(v.Distancia_Total(), 200, 1);
  EXPECT_NEAR(otro.Distancia_Total(), 100, 1);
}

// The breaks always disappear from Continua; what varies is whether the section data stay. They
// stay only when gaps are to be kept and the gap is large enough: 150 m is, 50 m is not.
TEST_F(VolOperaciones, JoinSegmentsKeepsOnlyRealGaps) {
  struct Caso {
    double hueco;
    bool mantiene;
    std::vector<int> datos;
  } casos[] = {
      {50, true, {}},
      {150, true, {0, 2}},
      {150, false, {}},
  };
  for (const Caso& c : casos) {
    TVolGPS v(nullptr);
    v.Color = TColorIG(0x112233);
    Norte(v, {0, 10, c.hueco, 10});
    v.Pasa_Estilo_a_Punto0();
    // A colour different from the track's own, so that the check below can tell whether the track
    // took the look of its first point or just kept what it had.
    v.Punto(0).Datos_Tramo->Color = 0x445566;
    v.Punto(2).Datos_Tramo = new TDatosTramoTrack;
    v.Punto(2).Continua = 0;
    v.Une_Tramos(c.mantiene);
    SCOPED_TRACE(c.hueco);
    EXPECT_EQ(v.Punto(2).Continua, 1);
    EXPECT_EQ(Con_Datos(v), c.datos);
    // With one section left the track takes the first point's look back.
    if (c.datos.empty()) EXPECT_EQ(v.Color.valor, 0x445566u);
  }
}

TEST_F(VolOperaciones, TimesFromASpeed) {
  TVolGPS v(nullptr);
  Norte(v, {0, 1000, 500});
  v.IGC_Original = "AXXX";
  // Measured with the track's own distance function, because kGrado is only approximate. That
  // allows a tolerance of 1 ms here, against half a second for the nominal 1000 m / 10 m/s = 100
  // s.
  const double d1 = v.Punto(0).Coord.Distancia(v.Punto(1).Coord, 1);
  const double d2 = v.Punto(1).Coord.Distancia(v.Punto(2).Coord, 1);
  v.Asigna_Tiempos_Velocidad(Hora_Operacion(3600), 10.0);
  EXPECT_TRUE(v.IGC_Original.Es_Vacia());
  EXPECT_NEAR(Seg(v, 0), 3600, 1e-6);
  EXPECT_NEAR(Seg(v, 1) - Seg(v, 0), d1 / 10, 1e-3);
  EXPECT_NEAR(Seg(v, 1) - Seg(v, 0), 100, 0.5);
  EXPECT_NEAR(Seg(v, 2) - Seg(v, 1), d2 / 10, 1e-3);
  // Too slow: the times stay.
  v.Asigna_Tiempos_Velocidad(Hora_Operacion(0), 0.00001);
  EXPECT_NEAR(Seg(v, 0), 3600, 1e-6);
}

TEST_F(VolOperaciones, GapsFilledByIndex) {
  TVolGPS v(nullptr);
  // The 9s are filler at points whose position is not known; they must all be replaced. Each of
  // the seven points lacks its position, its altitude or both.
  const double lon[] = {9, 2.0, 9, 9, 9, 2.4, 9};
  const bool pos[] = {false, true, false, false, false, true, false};
  const float alt[] = {0, 0, 100, 0, 200, 0, 0};
  const bool con_alt[] = {false, false, true, false, true, false, false};
  for (int i = 0; i < 7; ++i) {
    TPuntVol& p = Anyade(v, lon[i], 41.0, i, alt[i]);
    p.Estado = uint8_t((pos[i] ? ESTADO_PUNTO_POSICION : 0) | (con_alt[i] ? ESTADO_PUNTO_ALTITUD : 0));
  }
  EXPECT_EQ(v.Interpola_Huecos(), 7);
  // Between known points the values go evenly by index: from 2.0 at point 1 to 2.4 at point 5 is
  // 0.1 a point, and altitude 150 lies midway between 100 and 200. Before the first and after the
  // last known value the nearest one is repeated.
  const double lon_esperada[] = {2.0, 2.0, 2.1, 2.2, 2.3, 2.4, 2.4};
  const float alt_esperada[] = {100, 100, 100, 150, 200, 200, 200};
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(v.Punto(i).Coord.Longitud, lon_esperada[i], 1e-12) << i;
    EXPECT_FLOAT_EQ(v.Punto(i).Alt_GPS, alt_esperada[i]) << i;
  }
  // Nothing known: nothing changes.
  TVolGPS w(nullptr);
  Anyade(w, 5.0, 41.0, 0).Estado = 0;
  w.Interpola_Huecos();
  EXPECT_DOUBLE_EQ(w.Punto(0).Coord.Longitud, 5.0);
}

TEST_F(VolOperaciones, KilometreMarksCountOn) {
  TVolGPS v(nullptr);
  Norte(v, {0, 250, 250, 500});
  EXPECT_NEAR(v.PK_Punto(3), 1.0, 0.005);  // no mark: from the first point
  // Points after the mark count on from it: 250 m further is 12.75 and another 500 m makes 13.25.
  // Point 0 lies before the mark and still counts from the start of the track.
  v.Pon_PK(1, 12.5);
  ASSERT_TRUE(v.Punto(1).Adjuntos);
  const TFitxCont& f = v.Punto(1).Adjuntos->Elem(0);
  EXPECT_EQ(f.Tipo_Fichero, ADJUNTO_SIMBOLO);
  EXPECT_EQ(f.Descripcion, "PK 12.5");
  EXPECT_STREQ(f.Fichero.Nombre().Texto(), "pktrk.bmp");
  EXPECT_NE(std::string(f.Fichero.Texto()).find("symbols/internal/"), std::string::npos);
  EXPECT_NEAR(v.PK_Punto(1), 12.5, 1e-9);
  EXPECT_NEAR(v.PK_Punto(2), 12.75, 0.005);
  EXPECT_NEAR(v.PK_Punto(3), 13.25, 0.005);
  EXPECT_NEAR(v.PK_Punto(0), 0.0, 1e-9);
  // The mark keeps one decimal, so 13.04 becomes 13.0. Point 3, 500 m on, must then give 13.5;
  // 13.54 would fall outside the tolerance.
  v.Pon_PK(2, 13.04);
  EXPECT_EQ(v.Punto(2).Adjuntos->Elem(0).Descripcion, "PK 13.0");
  EXPECT_NEAR(v.PK_Punto(3), 13.5, 0.005);
}

TEST_F(VolOperaciones, KilometreMarkPlusHalfAKilometre) {
  TVolGPS v(nullptr);
  Norte(v, {0, 500});
  v.Pon_PK(0, 12.5);
  EXPECT_NEAR(v.PK_Punto(1), 13.0, 0.005);
}

TEST_F(VolOperaciones, VideoLinkCutsTheTrack) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 10; ++i) Anyade(v, 2.0, 41.0 + i * 0.001, i * 10.0);
  DString error;
  // The video would start 5 s before the first point, so the link is refused and the track is left
  // uncut.
  EXPECT_FALSE(v.Vincula_Video_a_Track("a.avi", Hora_Operacion(-5), TDifTemps(30), error));
  EXPECT_EQ(error, "TVolGPS::Vincula_Video_a_Track err1");
  EXPECT_EQ(v.Num_Puntos(), 10);
  error.Vacia();
  ASSERT_TRUE(v.Vincula_Video_a_Track("a.avi", Hora_Operacion(25), TDifTemps(30), error));
  // Start at point 3, end at point 6: cuts after points 2 and 5 (6 after the first cut).
  ASSERT_EQ(v.Num_Puntos(), 12);
  EXPECT_EQ(v.Punto(3).Continua, 0);
  EXPECT_EQ(v.Punto(7).Continua, 0);
  // Each cut repeats the point before it as the start of the next section, hence 12 points. The
  // copy of point 2 (20 s) sits at index 3 and pushes the rest up by one, so the copy of old point
  // 5 (50 s) ends at index 7.
  EXPECT_EQ(Seg(v, 3), 20.0);
  EXPECT_EQ(Seg(v, 7), 50.0);
  ASSERT_TRUE(v.Punto(3).Datos_Tramo);
  const TContenedor* c = v.Punto(3).Datos_Tramo->Adjuntos;
  ASSERT_TRUE(c);
  ASSERT_EQ(c->Num_Elems(), 1);
  EXPECT_STREQ(c->Elem_Lectura(0).Fichero.Texto(), "a.avi");
  EXPECT_EQ(c->Elem_Lectura(0).Tipo_Fichero, ADJUNTO_VIDEO);
}

TEST_F(VolOperaciones, AVideoLinkReachesTheSavedFileOfASignedFlight) {
  // Starting at point 1 and ending at point 2 needs no cut; another
  // recorder's kept file text and signature go, the program's own signature
  // is made anew.
  struct Caso {
    bool propia;
    const char* registro_g;
  } casos[] = {{false, ""}, {true, "G___"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.propia);
    TVolGPS v(nullptr);
    for (int i = 0; i < 5; ++i) Anyade(v, 2.0, 41.0 + i * 0.001, i * 10.0);
    v.IGC_Original = "AXXXABC Logger\r\n";
    v.Registro_G = c.propia ? "GAA23DE95" : "GREJNG";
    v.Firmado = true;
    v.Firma_Propia = c.propia;
    // Cleared after the setup, so that the modified state checked below can only come from the
    // link.
    v.Desmarca_Modificado();
    DString error;
    // From 5 s to 15 s: the first points at or after those times are point 1 (10 s) and point 2
    // (20 s). The count of five afterwards confirms that no point was repeated.
    ASSERT_TRUE(v.Vincula_Video_a_Track("a.avi", Hora_Operacion(5), TDifTemps(10), error));
    ASSERT_EQ(v.Num_Puntos(), 5);
    ASSERT_TRUE(v.Punto(1).Datos_Tramo && v.Punto(1).Datos_Tramo->Adjuntos);
    EXPECT_TRUE(v.Esta_Modificado());
    EXPECT_TRUE(v.IGC_Original.Es_Vacia());
    EXPECT_STREQ(v.Registro_G.Texto(), c.registro_g);
    EXPECT_EQ(v.Firmado, c.propia);
  }
}

TEST_F(VolOperaciones, TakeOffNameOnlyFromANearSite) {
  double distancia = 0;
  TPuntoCoord buscada;
  // The finder is global and this one refers to local variables, so it has to be taken out before
  // the test ends. It always reports a site, which leaves the decision about the distance to
  // Busca_Despegue: 1500 is too far, 900 is near enough.
  vol_gps::Pon_Buscador_Despegues([&](const TPuntoCoord& c, DString& nombre, double& d) {
    buscada = c;
    nombre = "Organya";
    d = distancia;
    return true;
  });
  TVolGPS v(nullptr);
  // With Estado at 0 this point has no valid position, so the search must pass over it and ask for
  // the second one.
  Anyade(v, 1.0, 40.0, 0).Estado = 0;
  Anyade(v, 1.5, 42.0, 10).Estado = ESTADO_PUNTO_POSICION;
  v.Despegue = "Old";
  distancia = 1500;
  v.Busca_Despegue();
  EXPECT_EQ(v.Despegue, "Old");
  EXPECT_DOUBLE_EQ(buscada.Latitud, 42.0);  // the first valid point
  distancia = 900;
  v.Busca_Despegue();
  EXPECT_EQ(v.Despegue, "Organya");
  vol_gps::Pon_Buscador_Despegues(nullptr);
  v.Despegue = "Old";
  v.Busca_Despegue();
  EXPECT_EQ(v.Despegue, "Old");
}

TEST_F(VolOperaciones, AreaSignFollowsTheDirection) {
  // A square of 100 m sides; field 164 shows the size either way.
  const double dlat = 100 / kGrado;
  // A degree of longitude is shorter than one of latitude by the cosine of the latitude, so the
  // step is widened to keep the figure square.
  const double dlon = dlat / std::cos(41.0 * std::numbers::pi / 180);
  const double esquinas[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (bool antihorario : {true, false}) {
    TVolGPS v(nullptr);
    for (int k = 0; k < 4; ++k) {
      // Clockwise the corners come as 0, 3, 2, 1: the same start, walked the other way round.
      const int i = antihorario ? k : (4 - k) % 4;
      Anyade(v, 2.0 + esquinas[i][0] * dlon, 41.0 + esquinas[i][1] * dlat, k * 10.0);
    }
    SCOPED_TRACE(antihorario);
    EXPECT_NEAR(v.Area(), antihorario ? -10000 : 10000, 50);
    TValCampo c;
    ASSERT_TRUE(v.Retorna_Val_Campo_Global(164, c, true, false));
    EXPECT_NEAR(c.Valor(), 10000, 50);
  }
  // Two points enclose nothing.
  TVolGPS dos(nullptr);
  Anyade(dos, 2.0, 41.0, 0);
  Anyade(dos, 2.1, 41.0, 10);
  EXPECT_EQ(dos.Area(), 0.0);
}

TEST_F(VolOperaciones, AirspeedFromGroundVelocityAndWindInDegrees) {
  // Stands in for the wind calculation with a fixed wind of 3 from 90 degrees, so that only the
  // airspeed derived from it is under test.
  vol_gps::Pon_Calculador_Viento([](TVolGPS& t) {
    for (int i = 0; i < t.Num_Puntos(); ++i) {
      t.Punto(i).Vel_Viento = 3;
      t.Punto(i).Dir_Viento = 90;
    }
    return true;
  });
  struct Caso {
    float rumbo;
    // With a ground speed of 10, flying east into the wind gives 10 + 3 and flying west with it 10
    // - 3. Flying north the two are at right angles, so the result is the root of 100 + 9.
    double vel_aire;
  } casos[] = {{90, 13}, {270, 7}, {0, std::sqrt(109.0)}};  // wind from the east
  for (const Caso& c : casos) {
    TVolGPS v(nullptr);
    for (int i = 0; i < 3; ++i) {
      TPuntVol& p = Anyade(v, 2.0, 41.0 + i * 0.001, i * 10.0);
      p.Velocidad = 10;
      p.Rumbo = c.rumbo;
    }
    EXPECT_TRUE(v.Calcula_Viento());
    EXPECT_NEAR(v.Punto(1).Vel_Aire, c.vel_aire, 1e-4) << c.rumbo;
  }
  // A measured airspeed stays.
  TVolGPS medido(nullptr);
  for (int i = 0; i < 2; ++i) {
    TPuntVol& p = Anyade(medido, 2.0, 41.0 + i * 0.001, i * 10.0);
    p.Velocidad = 10;
    p.Rumbo = 90;
    // One measured value anywhere in the track is enough: point 0 has none, yet it must stay at 0
    // and not receive a calculated one.
    p.Vel_Aire = i == 1 ? 11.f : 0.f;
  }
  medido.Calcula_Viento();
  EXPECT_EQ(medido.Punto(0).Vel_Aire, 0.f);
  vol_gps::Pon_Calculador_Viento(nullptr);
}

TEST_F(VolOperaciones, IntervalsAreOrderedAndTestedForEmptiness) {
  TIntervaloTrack d;
  d.Por_Distancia = true;
  d.Distancia_Desde = 500;
  d.Distancia_Hasta = 100;
  EXPECT_TRUE(Intervalo_Vacio(d));
  // Limits in the wrong order count as empty for distances until they are swapped here. For times,
  // below, a start later than the end does not count as empty, and Desde stays as it was.
  Normaliza_Intervalo(d);
  EXPECT_EQ(d.Distancia_Desde, 100);
  EXPECT_EQ(d.Distancia_Hasta, 500);
  EXPECT_FALSE(Intervalo_Vacio(d));
  TIntervaloTrack t;
  EXPECT_TRUE(Intervalo_Vacio(t));
  t.Desde = Hora_Operacion(50);
  t.Hasta = Hora_Operacion(10);
  Normaliza_Intervalo(t);
  EXPECT_EQ(t.Desde, Hora_Operacion(50));
  EXPECT_FALSE(Intervalo_Vacio(t));
}

}  // namespace
