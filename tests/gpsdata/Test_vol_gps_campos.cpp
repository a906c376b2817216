// The data-field values of a track and of its points, editing through field
// values, field ranges and the point hint.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "Datums_util.h"
#include "Campos.h"
#include "Campos_util.h"
#include "Vol_gps.h"

namespace {

// Checks what a track answers when a field is asked for by number, for the whole track or for one
// point, and what changes when a value is written back by the same number. Tracks are built in
// memory: Punto appends points straight to the list, and Recalculate must run before derived
// values are read. Most reads go through Global and De_Punto, which expect the field to be known
// and return its text and, if asked, its number. The set-up loads the language before the tests
// compare texts, and the datums as well.
class VolCampos : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    test::Carga_Datums();
  }
  // A refused id is reported with its number but does not stop the test. The number behind the
  // text is handed out only when the caller passes a pointer.
  static std::string Global(TVolGPS& v, int id, double* numero = nullptr) {
    TValCampo r;
    EXPECT_TRUE(v.Retorna_Val_Campo_Global(id, r, true, false)) << id;
    if (numero) *numero = r.Valor();
    return r.Texto.Texto();
  }
  static std::string De_Punto(TVolGPS& v, int id, int i, double* numero = nullptr) {
    TValCampo r;
    EXPECT_TRUE(v.Retorna_Val_Campo_Punto(id, i, r, true, false)) << id;
    if (numero) *numero = r.Valor();
    return r.Texto.Texto();
  }
};

TTempsUTC Hora(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// Fills only Coord and Hora; wind, speed or attachments are set by the test on the point itself.
// Nothing is derived here, so the caller runs Recalculate once the points are in.
TPuntVol& Punto(TVolGPS& v, double lon, double lat, float alt, double seg) {
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  p.Coord = TPuntoCoord(lon, lat, alt);
  p.Hora = Hora(seg);
  return p;
}

// A point every 11 s (each one a sample of the accumulation) going north.
void Perfil(TVolGPS& v, std::initializer_list<float> alturas) {
  int i = 0;
  for (float a : alturas) {
    Punto(v, 2.0, 41.0 + i * 0.0001, a, i * 11.0);
    ++i;
  }
  v.Recalculate(false);
}

TEST_F(VolCampos, AccumulatedClimbInRuns) {
  // The last row falls 60 m (300 to 240), climbs 20 and falls 60 again, hence 20 up and 120 down.
  struct Caso {
    std::initializer_list<float> alturas;
    double subida, bajada;
  } casos[] = {
      {{100, 104}, 0, 0},                // below the 5 m threshold
      {{100, 150, 147, 200}, 100, 0},    // a dip of 3 m stays in the run
      {{100, 150, 144, 197}, 103, 6},    // a dip of 6 m closes it: 50 + 53
      {{300, 250, 240, 260, 200}, 20, 120},
  };
  for (const Caso& c : casos) {
    TVolGPS v(nullptr);
    Perfil(v, c.alturas);
    EXPECT_DOUBLE_EQ(v.Acumulado_Altura(0, -1, true), c.subida);
    EXPECT_DOUBLE_EQ(v.Acumulado_Altura(0, -1, false), c.bajada);
  }
  TVolGPS v(nullptr);
  Perfil(v, {100, 150, 144, 197});
  double n = 0;
  Global(v, 124, &n);
  EXPECT_DOUBLE_EQ(n, 103);
  // The threshold is read when the sum is made, as no Recalculate follows. At 10 m the 6 m dip no
  // longer closes the run, so the climb is 197 - 100 = 97. The key is recognised in exactly this
  // spelling.
  Usa("[Tracks]\nMinumum_Altitude_Acumulation=10\n");
  EXPECT_DOUBLE_EQ(v.Acumulado_Altura(0, -1, true), 50 + 53 - 6);
}

TEST_F(VolCampos, TurnsOfTwoCirclesCounterClockwise) {
  TVolGPS v(nullptr);
  // Metres per degree at latitude 41. Without the cosine on the longitude the circle would come
  // out as an ellipse and the turn rate would not be constant.
  const double r = 50, m_lon = 111320 * std::cos(41 * std::numbers::pi / 180), m_lat = 110950;
  // 75 points give 74 steps of 10 degrees, 740 in total: a little over two turns, counted as 2.
  for (int i = 0; i < 75; ++i) {
    const double a = i * std::numbers::pi / 18;  // 10 degrees a second
    Punto(v, 2.0 + r * std::cos(a) / m_lon, 41.0 + r * std::sin(a) / m_lat, 800, i);
  }
  v.Recalculate(false);
  EXPECT_NEAR(v.Angulo_Giro(10), std::numbers::pi / 18, 0.01);
  EXPECT_EQ(Global(v, 201), "2");
  EXPECT_EQ(Global(v, 202), "2");
  EXPECT_EQ(Global(v, 203), "0");
  // Points 10 s apart: the count is marked as rough.
  TVolGPS w(nullptr);
  for (int i = 0; i < 75; ++i) {
    // The minus sign reverses the circle, so the two turns move from field 202 to field 203.
    const double a = -i * std::numbers::pi / 18;
    Punto(w, 2.0 + r * std::cos(a) / m_lon, 41.0 + r * std::sin(a) / m_lat, 800, i * 10.0);
  }
  w.Recalculate(false);
  EXPECT_EQ(Global(w, 203), "2  (points far apart)");
  EXPECT_EQ(Global(w, 202), "0  (points far apart)");
}

TEST_F(VolCampos, WholeTrackValues) {
  TVolGPS v(nullptr);
  Punto(v, 2.0, 41.0, 500, 0);
  v.Recalculate(false);
  EXPECT_EQ(Global(v, 107), "No data");
  EXPECT_EQ(Global(v, 122), "No data");
  EXPECT_EQ(Global(v, 167), "0%");
  EXPECT_EQ(Global(v, 154), "0");
  // Set after Recalculate so that the value under test is not a computed one. 2.4 keeps its
  // decimal while 2.6 is shown as a whole number.
  v.Intervalo_Medio = 2.4;
  EXPECT_EQ(Global(v, 117), "2.4");
  v.Intervalo_Medio = 2.6;
  EXPECT_EQ(Global(v, 117), "3");
  double n = 0;
  v.Vario_Max = 3.5;
  v.Ascenso_Max_Guardado = 0.4f;  // rounds to 0: the computed value
  Global(v, 104, &n);
  EXPECT_DOUBLE_EQ(n, 3.5);
  v.Ascenso_Max_Guardado = 5.0f;
  Global(v, 104, &n);
  EXPECT_DOUBLE_EQ(n, 5.0);
  v.Registro_G = "GABC";
  v.Firma_Propia = true;
  EXPECT_EQ(Global(v, 139), "Yes     (Senderix)");
  // Both kinds of slash count as separators: the name starts after the last one, here the
  // backslash.
  v.Fichero = TStringNomFitx("/vuelos/dia\\tarde.igc");
  EXPECT_EQ(Global(v, 133), "tarde.igc");
  // Field 171 lists the names of the point fields, with a comma and a space after the last one
  // too.
  v.Campos_Punto.Anyade_Campo(14, -1);
  DString nombre;
  Nombre_Campo(14, nombre);
  EXPECT_EQ(Global(v, 171), std::string(nombre.Texto()) + ", ");
  TValCampo r;
  EXPECT_FALSE(v.Retorna_Val_Campo_Global(99999, r, true, false));

  TVolGPS resumen(nullptr);
  // A summary answers from stored totals: field 107 gives Distancia_Guardada in metres, where the
  // one-point track above had no data.
  resumen.Crea_Resumen(Hora(0), TDifTemps(3600));
  resumen.Distancia_Guardada = 12000;
  Global(resumen, 107, &n);
  EXPECT_DOUBLE_EQ(n, 12000);
  EXPECT_EQ(Global(resumen, 108), "01:00:00");
}

TEST_F(VolCampos, PointValues) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 5; ++i) Punto(v, 2.0, 41.0 + i * 0.001, 100.f + i, i * 10.0);
  v.Punto(2).Adjuntos = new TContenedor(&v.Punto(2));
  v.Punto(2).Adjuntos->Anyade_Fichero("/x/f.jpg", "", ADJUNTO_IMAGEN);
  v.Punto(3).Dir_Viento = 90;
  v.Punto(3).Vel_Viento = 4;
  v.Recalculate(false);
  double n = 0;
  De_Punto(v, 1301, 1, &n);  // before any attachment: from point 0
  EXPECT_DOUBLE_EQ(n, v.Punto(1).Distancia);
  De_Punto(v, 1301, 4, &n);
  // The cast makes the subtraction run in double, as the field does; a float difference could miss
  // the narrow tolerance of EXPECT_DOUBLE_EQ.
  EXPECT_DOUBLE_EQ(n, double(v.Punto(4).Distancia) - v.Punto(2).Distancia);
  // The wind direction is stored in degrees and returned in radians: 90 becomes pi / 2.
  De_Punto(v, 9, 3, &n);
  EXPECT_NEAR(n, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(De_Punto(v, 15, 3, &n), "3");
  // Each point is 1 m higher and 10 s later than the one before, so the climb rate is 0.1 m/s.
  De_Punto(v, 10, 2, &n);
  EXPECT_NEAR(n, 0.1, 1e-9);
  De_Punto(v, 43, 2, &n);  // the point's own answer
  EXPECT_DOUBLE_EQ(n, -1000);
  EXPECT_EQ(De_Punto(v, 2, 1), "10:00:10");
  // The offset is subtracted from UTC: 10:00:10 minus -2 h gives 12:00:10.
  v.Pon_Desfase_Horario(TDifTemps(-7200));
  EXPECT_EQ(De_Punto(v, 35, 1), "12:00:10");
  EXPECT_EQ(De_Punto(v, 100, 1), "");  // a whole-track field
  De_Punto(v, 116, 1, &n);
  EXPECT_DOUBLE_EQ(n, 5);
  // The index is limited to the points.
  EXPECT_EQ(De_Punto(v, 15, 40), "4");
  TVolGPS vacio(nullptr);
  TValCampo r;
  EXPECT_FALSE(vacio.Retorna_Val_Campo_Punto(3, 0, r, true, false));

  // Distance per pedal turn: 36 km/h at 90 turns a minute.
  v.Campos_Punto.Anyade_Campo(94, 3);
  v.Punto(2).Pon_RPM(90);
  // In m/s, so 36 km/h, and the text is 36 / 90 = 0.40. The positions alone would give about 40
  // km/h and 0.44, so the stored speed is the one used.
  v.Punto(2).Velocidad = 10;
  v.Recalculo_Pendiente = true;
  v.Recalculate(false);
  EXPECT_EQ(De_Punto(v, Id_Campo_Registrado("TrkPnt:velcad"), 2), "0.40");
}

TEST_F(VolCampos, RangesAndHint) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 5; ++i) Punto(v, 2.0, 41.0 + i * 0.001, 100.f + 10 * (i % 3), i * 10.0);
  v.Recalculate(false);
  double mn = 0, mx = 0;
  ASSERT_TRUE(v.Rango_Campo(6, mn, mx, false, -1, -1));
  EXPECT_DOUBLE_EQ(mn, v.Alt_Min);
  EXPECT_DOUBLE_EQ(mx, v.Alt_Max);
  // With limits given, both ends belong to the range: indices 1 to 3 yield 1 and 3.
  ASSERT_TRUE(v.Rango_Campo(15, mn, mx, true, 1, 3));
  EXPECT_DOUBLE_EQ(mn, 1);
  EXPECT_DOUBLE_EQ(mx, 3);
  DString texto;
  v.Texto_Info(texto, 2);
  DString c34, c35, c6, c15;
  Nombre_Campo(34, c34);
  Nombre_Campo(35, c35);
  Nombre_Campo(6, c6);
  Nombre_Campo(15, c15);
  // Field names may already end in a colon, and a second one must not be added. The empty test
  // comes first because back() on an empty string is undefined.
  auto linea = [](const DString& c, const char* valor) {
    std::string s = c.Texto();
    if (s.empty() || s.back() != ':') s += ':';
    return s + " " + valor;
  };
  TValCampo alt;
  v.Retorna_Val_Campo_Punto(6, 2, alt, false, true);
  EXPECT_EQ(std::string(texto.Texto()), linea(c34, "01-06-2021") + "\r\n" + linea(c35, "10:00:20") + "\r\n" +
                                            linea(c6, alt.Texto.Texto()) + "\r\n" + linea(c15, "2"));
}

TEST_F(VolCampos, EditableFieldsAndAssignments) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 3; ++i) Punto(v, 2.0, 41.0 + i * 0.001, 100, i * 10.0);
  v.Recalculate(false);
  EXPECT_TRUE(v.Es_Campo_Editable(101));
  EXPECT_FALSE(v.Es_Campo_Editable(109));
  EXPECT_FALSE(v.Es_Campo_Editable(137));
  v.Asigna_Val_Campo_Texto(101, "Marta", 0);
  EXPECT_STREQ(v.Nombre_Piloto.Texto(), "Marta");
  EXPECT_TRUE(v.Esta_Modificado());
  v.Asigna_Val_Campo_Texto(103, "-02:00:00", 0);
  EXPECT_TRUE(v.Tiene_Desfase_Horario);
  EXPECT_DOUBLE_EQ(v.Desfase_Horario.Segundos(), -7200);
  v.Asigna_Val_Campo_Texto(169, "255", 0);
  EXPECT_EQ(v.Color.valor, 255u);
  // Not a summary: the stored totals are not fields to set.
  v.Asigna_Val_Campo_Texto(137, "", 900);
  EXPECT_FLOAT_EQ(v.Punto(0).Altitud(), 100);

  TVolGPS r(nullptr);
  r.Crea_Resumen(Hora(0), TDifTemps(600));
  EXPECT_TRUE(r.Es_Campo_Editable(109));
  EXPECT_TRUE(r.Es_Campo_Editable(137));
  // Cleared so that the check after the four assignments can only see a mark they made.
  r.Desmarca_Modificado();
  r.Asigna_Val_Campo_Texto(137, "", 900);
  r.Asigna_Val_Campo_Texto(138, "1200", 0);  // no number: the text
  r.Asigna_Val_Campo_Texto(107, "", 15);  // in the user's unit, km
  r.Asigna_Val_Campo_Texto(108, "02:30:00", 0);
  EXPECT_FLOAT_EQ(r.Punto(0).Alt_GPS, 900);
  EXPECT_FLOAT_EQ(r.Punto(1).Altitud(), 1200);
  EXPECT_DOUBLE_EQ(r.Distancia_Guardada, 15000);
  EXPECT_DOUBLE_EQ(r.Duracion().Segundos(), 9000);
  EXPECT_TRUE(r.Esta_Modificado());
  // Other ids under the summary rule change nothing more.
  r.Desmarca_Modificado();
  r.Asigna_Val_Campo_Texto(101, "Luis", 0);
  EXPECT_STREQ(r.Nombre_Piloto.Texto(), "Luis");
  // For a summary the pilot's name is stored without marking the track as modified, unlike the
  // same assignment on the ordinary track above.
  EXPECT_FALSE(r.Esta_Modificado());
}

}  // namespace
