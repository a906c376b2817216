// Transitions and outdoor sections: their statistics, names, fields, editing
// and the outdoor section copied out as a track; the rebuild's reuse of an
// outdoor section.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Tramos_vuelo.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

// Entorno::SetUp runs first, then the language texts are loaded, because the tests compare
// captions such as "Transition" and "Section 2" literally. The datum list comes last and serves
// the distances in metres.
class TramosVuelo : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    test::Carga_Datums();
  }
};

// Counts seconds from 10:00:00 UTC on 1 June 2021, so two points made with the same seg have equal
// times.
TTempsUTC Hora(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// Longitude stays at 2.0, so a track runs along one meridian and its length depends on latitude
// alone: 0.001 degrees is about 111 m. The reference returned is the stored point, which lets a
// caller set more fields on it, such as Vario.
TPuntVol& Punto(TVolGPS& v, double lat, float alt, double seg) {
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  p.Coord = TPuntoCoord(2.0, lat, alt);
  p.Hora = Hora(seg);
  return p;
}

// Ten steps of 0.0009 degrees are about 100 m each, which gives the 1000.7 m. The drop of 100 m
// over 100 s gives -1 m/s, and a glide of about 10 by either method.
TEST_F(TramosVuelo, TransitionStatistics) {
  TVolGPS v(nullptr);
  // A glide: 1 km north losing 100 m in 100 s.
  for (int i = 0; i <= 10; ++i) Punto(v, 41.0 + i * 0.0009, 1000.f - 10 * i, i * 10.0);
  v.Recalculate(false);
  TTransicion t(&v, 0, 10);
  EXPECT_DOUBLE_EQ(t.Duracion.Segundos(), 100);
  EXPECT_NEAR(t.Distancia_Directa, 1000.7, 1);
  EXPECT_DOUBLE_EQ(t.Desnivel, -100);
  EXPECT_NEAR(t.Velocidad_Media, t.Distancia_Recorrida / 100, 1e-9);
  EXPECT_DOUBLE_EQ(t.Velocidad_Vertical_Media, -1);
  EXPECT_NEAR(t.Planeo_Velocidades, t.Velocidad_Media, 1e-9);
  EXPECT_NEAR(t.Planeo, t.Distancia_Directa / 100, 1e-9);
  EXPECT_DOUBLE_EQ(t.Vario_Maximo, 0);  // the first point has no vertical speed
  EXPECT_DOUBLE_EQ(t.Vario_Minimo, -1);
  EXPECT_FLOAT_EQ(t.Coord_Fin.Altitud, 900);
  DString nombre;
  t.Nombre(nombre);
  EXPECT_STREQ(nombre.Texto(), "Transition");
  TValCampo r;
  // Field 210 answers with the name as text and field 209 with the glide as a number; both must
  // agree with the members read directly.
  ASSERT_TRUE(t.Retorna_Val_Campo_Global(210, r, true, false));
  EXPECT_STREQ(r.Texto.Texto(), "Transition");
  ASSERT_TRUE(t.Retorna_Val_Campo_Global(209, r, true, false));
  EXPECT_DOUBLE_EQ(r.Valor(), t.Planeo);
  TVectorComandas menu;
  EXPECT_TRUE(t.Crea_Menu_Contextual(menu, 0));
  EXPECT_EQ(menu.Num_Elems(), 2);
}

// Divisors of zero must give 0 and not infinity: first the duration, then the height lost. The
// first pair still loses 100 m over about 1001 m, so its glide is about 10 although no speed
// exists.
TEST_F(TramosVuelo, DegenerateTransitions) {
  // Equal times: no speeds, the glide from the distances.
  TVolGPS v(nullptr);
  Punto(v, 41.0, 1000, 0);
  Punto(v, 41.009, 900, 0);
  v.Recalculate(false);
  TTransicion t(&v, 0, 1);
  EXPECT_DOUBLE_EQ(t.Velocidad_Media, 0);
  EXPECT_DOUBLE_EQ(t.Velocidad_Vertical_Media, 0);
  EXPECT_DOUBLE_EQ(t.Planeo_Velocidades, 0);
  EXPECT_NEAR(t.Planeo, t.Distancia_Directa / 100, 1e-9);
  // Flat: no glide.
  TVolGPS llano(nullptr);
  Punto(llano, 41.0, 500, 0);
  Punto(llano, 41.009, 500, 60);
  llano.Recalculate(false);
  TTransicion f(&llano, 0, 1);
  EXPECT_DOUBLE_EQ(f.Planeo, 0);
  // Vertical speeds of 999 m/s or more: no minimum; the maximum is kept.
  TVolGPS rapido(nullptr);
  // Altitude stays at 500, so the 1500 can only come from the Vario stored on the points.
  for (int i = 0; i < 3; ++i) Punto(rapido, 41.0 + i * 0.001, 500, i).Vario = 1500;
  rapido.Recalculate(false);
  TTransicion s(&rapido, 0, 2);
  EXPECT_DOUBLE_EQ(s.Vario_Minimo, 0);
  EXPECT_DOUBLE_EQ(s.Vario_Maximo, 1500);
  // Sinking 2000 m/s: no maximum.
  TVolGPS cae(nullptr);
  // Altitudes 9000, 7000 and 5000 one second apart give -2000 m/s, with no stored Vario involved.
  for (int i = 0; i < 3; ++i) Punto(cae, 41.0 + i * 0.001, 9000.f - 2000 * i, i);
  cae.Recalculate(false);
  TTransicion c(&cae, 0, 2);
  EXPECT_DOUBLE_EQ(c.Vario_Maximo, 0);
  EXPECT_DOUBLE_EQ(c.Vario_Minimo, -2000);
}

// The name joins the section number and the text held by the section's first point, which is read
// again on each call, so a changed text shows at once. Only the first line counts, and at most 50
// characters of it.
TEST_F(TramosVuelo, OutdoorSectionNameAndClimb) {
  TVolGPS v(nullptr);
  const float alturas[] = {100, 150, 147, 200, 200};
  for (int i = 0; i < 5; ++i) Punto(v, 41.0 + i * 0.0001, alturas[i], i * 11.0);
  v.Punto(0).Datos_Tramo = new TDatosTramoTrack;
  v.Punto(0).Datos_Tramo->Nombre = std::string(30, 'a').append("\r\n").append(48, 'b').c_str();
  v.Recalculate(false);
  // Points 0 to 3 go 100, 150, 147, 200. Adding the raw rises would give 50 + 53 = 103; the
  // expected 100 and 0 show that the 3 m dip is left out of both totals.
  TTramoTrackTerra t(&v, 0, 3, 2);
  DString nombre;
  t.Nombre(nombre);
  EXPECT_EQ(std::string(nombre.Texto()), "Section 2  " + std::string(30, 'a'));
  EXPECT_DOUBLE_EQ(t.Ascenso_Acumulado, 100);
  EXPECT_DOUBLE_EQ(t.Descenso_Acumulado, 0);
  EXPECT_FLOAT_EQ(t.Coord_Inicio.Altitud, 100);  // as stored
  v.Punto(0).Datos_Tramo->Nombre = std::string(80, 'c').c_str();
  t.Nombre(nombre);
  EXPECT_EQ(std::string(nombre.Texto()), "Section 2  " + std::string(50, 'c'));
  // Indices 40 to 44 lie beyond the five points, so there is no text to read and the name is the
  // number alone.
  TTramoTrackTerra sin_punto(&v, 40, 44, 7);
  sin_punto.Nombre(nombre);
  EXPECT_STREQ(nombre.Texto(), "Section 7");
}

// Where an edit goes depends on the first point of the section: its own data if it has any, the
// whole track if the section starts at point 0, and otherwise nowhere.
TEST_F(TramosVuelo, OutdoorSectionEditing) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 6; ++i) Punto(v, 41.0 + i * 0.001, 100, i * 10.0);
  v.Punto(3).Datos_Tramo = new TDatosTramoTrack;
  v.Recalculate(false);
  // The first section has no data of its own: it edits the track.
  TTramoTrackTerra primero(&v, 0, 2, 1);
  EXPECT_TRUE(primero.Asigna_Val_Campo(169, TValCampo::TValCampo_Valor_Texto(255, "255", nullptr)));
  EXPECT_EQ(v.Color.valor, 255u);
  TTramoTrackTerra segundo(&v, 3, 5, 2);
  EXPECT_TRUE(segundo.Asigna_Val_Campo(113, TValCampo::TValCampo_Valor_Texto(0, "ridge", nullptr)));
  // The width is a whole number: 4.7 is cut to 4, not rounded to 5.
  EXPECT_TRUE(segundo.Asigna_Val_Campo(160, TValCampo::TValCampo_Valor_Texto(4.7, "", nullptr)));
  EXPECT_STREQ(v.Punto(3).Datos_Tramo->Nombre.Texto(), "ridge");
  EXPECT_EQ(v.Punto(3).Datos_Tramo->Ancho, 4);
  EXPECT_FALSE(segundo.Asigna_Val_Campo(101, TValCampo::TValCampo_Valor_Texto(0, "x", nullptr)));
  // A later section without data refuses.
  TTramoTrackTerra tercero(&v, 4, 5, 3);
  EXPECT_FALSE(tercero.Asigna_Val_Campo(113, TValCampo::TValCampo_Valor_Texto(0, "x", nullptr)));
  TValCampo r;
  segundo.Retorna_Val_Campo_Global(108, r, true, false);  // a text only
  EXPECT_STREQ(r.Texto.Texto(), "00:00:20");
  EXPECT_EQ(segundo.Comandas_Portapapeles(), 3);
}

// Points 3 to 5 become points 0 to 2 of a new track and keep their times, so the first is at 30 s.
// The section name goes into the file name ahead of the extension.
TEST_F(TramosVuelo, OutdoorSectionCopiedAsATrack) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 6; ++i) Punto(v, 41.0 + i * 0.001, 100, i * 10.0);
  v.Punto(3).Datos_Tramo = new TDatosTramoTrack;
  v.Punto(3).Datos_Tramo->Nombre = "ridge";
  v.Punto(3).Datos_Tramo->Color = 0x00FF00;
  v.Fichero = TStringNomFitx("/data/walk.trk");
  v.Recalculate(false);
  TTramoTrackTerra t(&v, 3, 5, 2);
  // The caller owns the returned element; copia only borrows it from e.
  std::unique_ptr<TElementoGPS> e(t.Elemento_Para_Copia(""));
  auto* copia = dynamic_cast<TVolGPS*>(e.get());
  ASSERT_NE(copia, nullptr);
  EXPECT_EQ(copia->Num_Puntos(), 3);
  EXPECT_EQ(copia->Punto(0).Hora, Hora(30));
  EXPECT_EQ(copia->Color.valor, 0x00FF00u);  // the section's style became the track's
  EXPECT_EQ(copia->Punto(0).Datos_Tramo, nullptr);
  EXPECT_STREQ(copia->Fichero.Texto(), "/data/walk Section 2  ridge.trk");
}

TEST_F(TramosVuelo, RebuildReusesTheOutdoorSectionStartingThere) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 10; ++i) Punto(v, 41.0 + i * 0.001, 100, i * 10.0);
  v.Recalculate(false);
  TListaTtramosVol antiguos;
  // This transition also starts at point 4 and stands first in the list, so a search by starting
  // index alone would pick it by mistake.
  antiguos.Inserta(new TTransicion(&v, 4, 6));
  auto* terra = new TTramoTrackTerra(&v, 4, 5, 1);
  antiguos.Inserta(terra);
  TTramoTrackTerra* r = v.Tramo_Terra_Para(&antiguos, 4, 9, 3);
  EXPECT_EQ(r, terra);
  EXPECT_EQ(r->Indice_Fin, 9);
  EXPECT_EQ(r->Numero, 3);
  EXPECT_EQ(antiguos.Num_Elems(), 1);
  // The reused section has left the list, so the test must free it. The next request starts at
  // point 2, where nothing matches: it gets a new section and the list keeps its one transition.
  std::unique_ptr<TTramoTrackTerra> propio(r);
  std::unique_ptr<TTramoTrackTerra> nuevo(v.Tramo_Terra_Para(&antiguos, 2, 3, 1));
  EXPECT_NE(nuevo.get(), nullptr);
  EXPECT_EQ(nuevo->Vuelo, &v);
  EXPECT_EQ(antiguos.Num_Elems(), 1);
}

}  // namespace
