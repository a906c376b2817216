/*
 * Checks the sections of a track and the list that holds them: totals over thermals, searches by
 * time and by point, waypoints made from thermals, field values, bounds and children. The fixture
 * builds a track of 15 points, and the tests add sections to a separate list by first and last
 * point index. A section keeps a pointer to its track and reads times, positions and section data
 * from the points. So the points must exist before a section is questioned, and data put on a
 * point later changes what the section answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Balizas.h"
#include "Campos_util.h"
#include "Contenedor.h"
#include "Punt_vol.h"
#include "Tramos_track.h"
#include "Vol_gps.h"

namespace {

TTempsUTC Hora(int seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// A thermal answering its own statistic (field 204) as thermals do.
struct Termica : TTramoTrack {
  Termica(TVolGPS* v, int a, int b, double duracion, double valor_204) : TTramoTrack(v, kTermica), valor(valor_204) {
    Indice_Inicio = a;
    Indice_Fin = b;
    Duracion = TDifTemps(duracion);
  }
  // Field 204 gives the value chosen by the test and the rest goes to the base class.
  // Media_Campo_Termicas averages this field, so the expected mean can be worked out by hand.
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool base, bool unidad) override {
    if (id != 204) return TTramoTrack::Retorna_Val_Campo_Global(id, v, base, unidad);
    v.Pon_Valor(valor);
    return true;
  }
  double valor;
};

class Tramos : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    // 15 points, 10 s apart, heading north-east and climbing.
    for (int i = 0; i < 15; ++i) {
      // Point i is at second 10 i, longitude and latitude grow by i / 1000 and the altitude is 100
      // + 10 i. Point 7 is at 70 s and 170 m.
      TPuntVol& p = vuelo.Puntos.Nuevo_Elem();
      p.Coord = TPuntoCoord(2.0 + i * 0.001, 41.0 + i * 0.001, float(100 + 10 * i));
      p.Hora = Hora(10 * i);
    }
  }
  // Sections are appended, so the index in the list is the order of the calls. Thermals are built
  // as Termica, which the casts in the totals test depend on.
  TTramoTrack* Anyade(int tipo, int a, int b, double duracion = 0) {
    auto* t = tipo == TTramoTrack::kTermica ? new Termica(&vuelo, a, b, duracion, 0) : new TTramoTrack(&vuelo, tipo);
    t->Indice_Inicio = a;
    t->Indice_Fin = b;
    t->Duracion = TDifTemps(duracion);
    lista.Inserta(t, -1);
    return t;
  }
  TVolGPS vuelo{nullptr};
  // Declared after the track, so it is destroyed first, while the track its sections point to
  // still exists.
  TListaTtramosVol lista;
};

TEST_F(Tramos, TrackOwnsAnEmptyList) {
  ASSERT_NE(vuelo.Tramos, nullptr);
  EXPECT_EQ(vuelo.Tramos->Num_Elems(), 0);
}

TEST_F(Tramos, EmptyList) {
  EXPECT_EQ(lista.Num_Termicas(), 0);
  EXPECT_EQ(lista.Tiempo_Termicas().Segundos(), 0);
  EXPECT_EQ(lista.Tiempo_Giro_Negativo_Termicas().Segundos(), 0);
  // Without thermals there is no time to divide by, and the mean is 0.
  EXPECT_EQ(lista.Media_Campo_Termicas(), 0);
  EXPECT_EQ(lista.Busca_Tramo_Punto(3), -1);
  int k = 7;
  EXPECT_FALSE(lista.Busca_Tramo_Tiempo(Hora(10), k));
  TBalizas l(nullptr);
  lista.Crea_Balizas_Termicas(l);
  EXPECT_EQ(l.Num_Balizas(), 0);
}

TEST_F(Tramos, TotalsOverThermals) {
  auto* t1 = static_cast<Termica*>(Anyade(TTramoTrack::kTermica, 0, 4, 40));
  // A section of another kind between the thermals: its 40 s must stay out of the totals, which
  // give 160 and not 200.
  Anyade(TTramoTrack::kOtro, 5, 9, 40);
  auto* t2 = static_cast<Termica*>(Anyade(TTramoTrack::kTermica, 10, 14, 40 * 3));
  t1->Fraccion_Giro_Negativo = 0.25;
  t1->Fraccion_Giro_Positivo = 0.75;
  t2->Fraccion_Giro_Negativo = 1;
  t1->valor = 2;
  t2->valor = 4;
  EXPECT_EQ(lista.Num_Termicas(), 2);
  EXPECT_DOUBLE_EQ(lista.Tiempo_Termicas().Segundos(), 160);
  // Each duration is weighted by its fraction: 40 x 0.25 + 120 x 1 = 130. The positive side is 40
  // x 0.75 = 30, since the second thermal keeps its default of 0.
  EXPECT_DOUBLE_EQ(lista.Tiempo_Giro_Negativo_Termicas().Segundos(), 130);
  EXPECT_DOUBLE_EQ(lista.Tiempo_Giro_Positivo_Termicas().Segundos(), 30);
  // The mean is weighted by duration: 560 / 160 = 3.5, where a plain mean of 2 and 4 would give 3.
  EXPECT_DOUBLE_EQ(lista.Media_Campo_Termicas(), (40 * 2 + 120 * 4) / 160.0);
  t1->Duracion = TDifTemps(0.3);
  t2->Duracion = TDifTemps(0.3);
  EXPECT_EQ(lista.Media_Campo_Termicas(), 0);  // under a second in all
}

TEST_F(Tramos, NavigationByTimeAndPoint) {
  Anyade(TTramoTrack::kTermica, 0, 4);
  Anyade(TTramoTrack::kOtro, 5, 9);
  Anyade(TTramoTrack::kTermica, 10, 14);
  // Point 7 lies within 5 to 9, the section at index 1. Point 15 is past the last point.
  EXPECT_EQ(lista.Busca_Tramo_Punto(7), 1);
  EXPECT_EQ(lista.Busca_Tramo_Punto(15), -1);
  int k = -1;
  // Both ends belong to the section.
  ASSERT_TRUE(lista.Busca_Tramo_Tiempo(Hora(50), k));
  EXPECT_EQ(k, 1);
  ASSERT_TRUE(lista.Busca_Tramo_Tiempo(Hora(90), k));
  EXPECT_EQ(k, 1);
  EXPECT_FALSE(lista.Busca_Tramo_Tiempo(Hora(95), k));  // between sections
  // -1 means that the time is before the section and 1 that it is after. This section runs from
  // second 50 to 90.
  EXPECT_EQ(lista.Elem(1).Compara_Tiempo(Hora(45)), -1);
  EXPECT_EQ(lista.Elem(1).Compara_Tiempo(Hora(91)), 1);

  TTemps t = Hora(70);
  // Moves the time to the start of the next section, from 70 to 100.
  lista.Tramo_Siguiente(t);
  EXPECT_TRUE(t.Igual(Hora(100)));
  lista.Tramo_Siguiente(t);
  EXPECT_TRUE(t.Igual(Hora(100)));  // no section after the last
  lista.Tramo_Anterior(t);
  // From the start of the last section it goes back to the start of the one before.
  EXPECT_TRUE(t.Igual(Hora(50)));
  t = Hora(95);
  lista.Tramo_Anterior(t);
  EXPECT_TRUE(t.Igual(Hora(95)));
}

TEST_F(Tramos, ThermalWaypointsSkipTakenNames) {
  Anyade(TTramoTrack::kTermica, 0, 4)->Coord_Inicio = TPuntoCoord(2, 41, 100);
  Anyade(TTramoTrack::kOtro, 5, 9);
  Anyade(TTramoTrack::kTermica, 10, 14);
  Anyade(TTramoTrack::kTermica, 10, 14);
  TBalizas l(nullptr);
  lista.Crea_Balizas_Termicas(l);
  ASSERT_EQ(l.Num_Balizas(), 3);
  EXPECT_EQ(l.Baliza(0).Nombre_Baliza, "th1");
  EXPECT_EQ(l.Baliza(1).Nombre_Baliza, "th3");
  EXPECT_EQ(l.Baliza(2).Nombre_Baliza, "th5");
  EXPECT_FLOAT_EQ(l.Baliza(0).Coord.Altitud, 100);

  TBalizas m(nullptr);
  auto* ocupada = new TBaliza(nullptr);
  // The comparison of names ignores case: TH1 blocks th1, so the first thermal becomes th2.
  ocupada->Nombre_Baliza = "TH1";
  m.Inserta_Baliza(ocupada, -1, false);
  lista.Crea_Balizas_Termicas(m);
  ASSERT_EQ(m.Num_Balizas(), 4);
  EXPECT_EQ(m.Baliza(1).Nombre_Baliza, "th2");
  EXPECT_EQ(m.Baliza(2).Nombre_Baliza, "th4");
}

TEST_F(Tramos, FieldValues) {
  TTramoTrack* t = Anyade(TTramoTrack::kOtro, 5, 9, 3725);
  t->Distancia_Directa = 1234;
  t->Desnivel = -50;
  t->Coord_Inicio = vuelo.Punto(5).Coord;
  t->Coord_Fin = vuelo.Punto(9).Coord;
  TValCampo v;
  EXPECT_TRUE(t->Retorna_Val_Campo_Global(107, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 1234);
  EXPECT_TRUE(t->Retorna_Val_Campo_Global(123, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), -50);
  // This field answers through the text and still returns false, so the result alone does not tell
  // whether there is an answer. 3725 s is 1 h 2 min 5 s.
  EXPECT_FALSE(t->Retorna_Val_Campo_Global(108, v, true, false));
  EXPECT_EQ(v.Texto, "01:02:05");
  // The azimuth is worked out from the two ends: north-east here.
  EXPECT_TRUE(t->Retorna_Val_Campo_Global(212, v, true, false));
  // In radians, about 0.65. Both steps are equal in degrees, but a degree of longitude is shorter
  // by cos 41, so the course is 37 degrees and not 45.
  EXPECT_NEAR(v.Valor(), std::atan2(std::cos(41.0 * std::numbers::pi / 180), 1.0), 0.01);
  EXPECT_FALSE(t->Retorna_Val_Campo_Global(999, v, true, false));
  EXPECT_EQ(v.Texto, "");

  // Section data of the first point: colour, name, width.
  EXPECT_TRUE(t->Retorna_Val_Campo_Global(113, v, true, false));
  EXPECT_EQ(v.Texto, "");
  auto* d = new TDatosTramoTrack;
  d->Color = 0x00FF00;
  d->Nombre = "Stage 2";
  d->Ancho = 3;
  // The section looks at its first point when asked, so data added now shows in the next answers.
  vuelo.Punto(5).Datos_Tramo = d;
  EXPECT_TRUE(t->Retorna_Val_Campo_Global(169, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 0x00FF00);
  EXPECT_TRUE(t->Retorna_Val_Campo_Global(113, v, true, false));
  EXPECT_EQ(v.Texto, "Stage 2");
  EXPECT_TRUE(t->Retorna_Val_Campo_Global(160, v, true, false));
  EXPECT_EQ(v.Texto, "3");

  // A section from point 0 without data answers with the track's own values.
  TTramoTrack* primero = Anyade(TTramoTrack::kOtro, 0, 4);
  TValCampo w;
  const bool r_vuelo = vuelo.Retorna_Val_Campo_Global(169, w, true, false);
  // Compared with what the track itself answers, return value included, so the test does not
  // depend on its default colour.
  EXPECT_EQ(primero->Retorna_Val_Campo_Global(169, v, true, false), r_vuelo);
  EXPECT_EQ(v.Valor(), w.Valor());
  EXPECT_EQ(v.Texto, w.Texto);
}

TEST_F(Tramos, BoundsAndChildren) {
  vuelo.Recalculate(true);
  TTramoTrack* t = Anyade(TTramoTrack::kOtro, 5, 9);
  TRectCoord r;
  EXPECT_TRUE(t->Anyade_Limites(r));
  ASSERT_TRUE(r.Valido);
  double lon1, lat1, lon2, lat2;
  r.Limites_Grados(lon1, lat1, lon2, lat2);
  // Only points 5 to 9 count, not the whole track, which runs from 2.000 to 2.014.
  EXPECT_NEAR(lon1, 2.005, 1e-6);
  EXPECT_NEAR(lon2, 2.009, 1e-6);

  EXPECT_EQ(t->Num_Hijos(), 0);
  vuelo.Punto(7).Adjuntos = new TContenedor(&vuelo.Punto(7));
  vuelo.Punto(7).Adjuntos->Anyade_Fichero("a.jpg", nullptr, 0);
  // The children are the points of the section that carry attachments.
  EXPECT_EQ(t->Num_Hijos(), 1);
  // The vector does not own its elements: the children are points of the track, which must not be
  // deleted with it.
  VectorP<TElementoGPS> hijos(10, 10, false);
  t->Lista_Hijos(hijos);
  ASSERT_EQ(hijos.Num_Elems(), 1);
  EXPECT_EQ(&hijos.Elem(0), &vuelo.Punto(7));

  // A section without a track must still answer: no bounds, no children and a null start time.
  TTramoTrack solo(nullptr, TTramoTrack::kOtro);
  EXPECT_FALSE(solo.Anyade_Limites(r));
  EXPECT_EQ(solo.Num_Hijos(), 0);
  EXPECT_TRUE(solo.Tiempo_Inicio().Es_Nulo());
}

}  // namespace
