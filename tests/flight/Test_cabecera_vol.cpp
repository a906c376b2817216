/*
 * Checks the flight header TCabeceraVol as a record: what a new one holds, what Asigna_Track takes
 * from a recorded track, and how its fields are listed, read and edited. Sample points are the
 * thread through much of it: they are thinned out of a track, written as B lines by Texto_Puntos
 * and parsed back by Lee_Texto_Puntos. A flight read from a row with no sample text counts as
 * manual, and that state decides which fields may be edited. Several tests pass the header through
 * a database file to see what survives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Cabecera_vol.h"
#include "Campos.h"
#include "Datos_olc.h"
#include "Libro_de_vuelo.h"
#include "Logbook_util.h"
#include "Pistas_olc.h"
#include "Ruta.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

namespace {

class Cabecera : public logbook_test::Base {};

TEST_F(Cabecera, ANewHeaderHasTenBlankPointsAndNoSamples) {
  TCabeceraVol c(nullptr);
  EXPECT_EQ(c.Tipo, TIPO_ELEM_CABECERA_VUELO);
  EXPECT_EQ(c.Num_Muestras, 0);
  // The ten points are there from the start but blank, so Num_Muestras, and not the size of the
  // list, says how many can be used.
  ASSERT_EQ(c.Muestras.Num_Elems(), 10);
  EXPECT_FALSE(c.Muestras.Elem(0).Coord_Valida());
  EXPECT_TRUE(c.Despegue.Es_Nulo());
  EXPECT_FALSE(c.Manual);
  DString texto;
  c.Texto_Puntos(texto);
  EXPECT_TRUE(texto.Es_Vacia());
  // Its empty sample text, read back from a row, marks the flight as manual.
  const std::string f = Crea("NEW.MDB");
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  c.Graba_En_Base(db);
  TCabeceraVol l(nullptr);
  // No id was assigned, so the row is stored and found under 0.
  ASSERT_TRUE(db.Busca_Vuelo(0));
  l.Lee_De_Base(db);
  EXPECT_TRUE(l.Manual);
  EXPECT_EQ(l.Num_Muestras, 0);
}

TEST_F(Cabecera, AHeaderFromAFlightTakesItsTimesFiguresAndContestDistance) {
  // Four points 300 seconds apart make three intervals, which is the 900 seconds expected of the
  // duration below.
  auto t = pistas::Track({{1.0, 42.0}, {1.2, 42.1}, {1.4, 41.95}, {1.05, 42.02}}, 300, 0.0005);
  t->Despegue.Asigna_Texto("Organya");
  t->Comentarios.Asigna_Texto("windy");
  t->Nombre_Piloto.Asigna_Texto("Pilot");
  t->Tipo_Ala.Asigna_Texto("Paraglider");
  t->Id_Ala.Asigna_Texto("G-1");
  TCabeceraVol c(nullptr);
  c.Asigna_Track(*t, 12, "MOB", nullptr);
  EXPECT_EQ(c.Id_Vuelo, 12);
  EXPECT_TRUE(c.Despegue.Igual(t->Hora_Inicio_Local()));
  EXPECT_EQ(c.Duracion.Segundos(), t->Duracion().Segundos());
  EXPECT_EQ(c.Duracion.Segundos(), 900);
  TValCampo v;
  // The site is compared with the track's own field 102 rather than with the text set above,
  // because the header takes the value the track computes for that field.
  ASSERT_TRUE(t->Retorna_Val_Campo_Global(102, v, true, false));
  EXPECT_STREQ(c.Sitio.Texto(), v.Texto.Texto());
  EXPECT_STREQ(c.Piloto.Texto(), "Pilot");
  EXPECT_STREQ(c.Tipo_Ala.Texto(), "Paraglider");
  EXPECT_STREQ(c.Id_Ala.Texto(), "G-1");
  EXPECT_STREQ(c.Id_Movil.Texto(), "MOB");
  ASSERT_TRUE(t->Retorna_Val_Campo_Global(112, v, true, false));
  EXPECT_EQ(c.Distancia_Total, v.Valor());
  ASSERT_TRUE(t->Retorna_Val_Campo_Global(107, v, true, false));
  EXPECT_EQ(c.Distancia_Lineal, v.Valor());
  EXPECT_EQ(c.Punto_Despegue.Longitud, t->Punto(0).Coord.Longitud);
  // The contest distance is the optimiser's free flight with three turnpoints.
  TDatosOLC olc;
  TRuta ruta(nullptr);
  // Runs the optimiser separately on the same track and expects equal figures. The check for more
  // than 10000 metres keeps the comparison from passing with two zeros.
  olc.Inicializa(t.get(), &ruta, nullptr);
  olc.Optimiza(2, nullptr);
  EXPECT_GT(olc.Distancia_Puntuable, 10000);
  EXPECT_EQ(c.Distancia_Optimizada, olc.Distancia_Puntuable);
  EXPECT_EQ(c.Puntos_OLC, olc.Puntos_OLC);
  EXPECT_GE(c.Num_Muestras, 4);
  EXPECT_LE(c.Num_Muestras, 20);
  EXPECT_EQ(c.Muestras.Elem(0).Coord.Longitud, t->Punto(0).Coord.Longitud);
  // Through a row and back: the sample line reads back and is long enough
  // for the flight to count as recorded.
  const std::string f = Crea("T.MDB");
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  c.Graba_En_Base(db);
  ASSERT_TRUE(db.Busca_Vuelo(12));
  TCabeceraVol l(nullptr);
  l.Lee_De_Base(db);
  EXPECT_FALSE(l.Manual);
  EXPECT_EQ(l.Num_Muestras, c.Num_Muestras);
  for (int i = 0; i < l.Num_Muestras; ++i) {
    // A B line holds thousandths of a minute, and one of those is 1/60000 of a degree, about
    // 1.7e-5. The tolerance of 2e-5 allows for that rounding.
    EXPECT_NEAR(l.Muestras.Elem(i).Coord.Longitud, c.Muestras.Elem(i).Coord.Longitud, 2e-5);
    EXPECT_NEAR(l.Muestras.Elem(i).Coord.Latitud, c.Muestras.Elem(i).Coord.Latitud, 2e-5);
  }
  // Exactly equal although the samples were rounded: the distance is the stored one and is not
  // summed again from the points.
  EXPECT_EQ(l.Distancia_Optimizada, c.Distancia_Optimizada);
  // A shorter track keeps what it has not: fewer than 2 points give no samples.
  auto corto = pistas::Track({{1.0, 42.0}, {1.0, 42.0}}, 1);
  corto->Borra_Punto(1, true);
  // After the deletion the track has a single point. An id of -1 and a null mobile id mean leave
  // as is, so 12 and MOB remain, and the contest distance keeps its earlier value while the
  // samples are cleared.
  c.Asigna_Track(*corto, -1, nullptr, nullptr);
  EXPECT_EQ(c.Id_Vuelo, 12);
  EXPECT_EQ(c.Num_Muestras, 0);
  EXPECT_EQ(c.Distancia_Optimizada, olc.Distancia_Puntuable);
  EXPECT_STREQ(c.Id_Movil.Texto(), "MOB");
}

// Two fixes at the same place give one sample, not two equal ones, so a sample count of 1 is a
// case that users of the line must expect.
TEST_F(Cabecera, ATrackStandingStillGivesOneSamplePoint) {
  auto t = pistas::Track({{1.5, 42.5}, {1.5, 42.5}}, 30);
  TCabeceraVol c(nullptr);
  c.Asigna_Track(*t, 1, nullptr, nullptr);
  ASSERT_EQ(c.Num_Muestras, 1);
  EXPECT_EQ(c.Muestras.Elem(0).Coord.Latitud, 42.5);
}

TEST_F(Cabecera, SampleTextSkipsUnreadablePiecesAndSumsTheLine) {
  TCabeceraVol c(nullptr);
  // B lines carry a time but no date, so the day has to be in the header before the text is read;
  // the samples take it from there.
  c.Despegue.Anyo = 2006;
  c.Despegue.Mes = 5;
  c.Despegue.Dia = 1;
  // Of the four pieces, the empty one and the one that is no fix are passed over without ending
  // the reading, which leaves two points.
  c.Lee_Texto_Puntos("B1030154130000N00200000EA0100001000\r\n\r\nnot a fix\nB1031154131000N00200000EA0100001000\r\n");
  ASSERT_EQ(c.Num_Muestras, 2);
  EXPECT_NEAR(c.Distancia_Optimizada, c.Muestras.Elem(0).Coord.Distancia(c.Muestras.Elem(1).Coord, 1), 1e-9);
  // The fixes differ by one minute of latitude, from 41 30.000 to 41 31.000, and that is one
  // nautical mile, 1852 metres.
  EXPECT_NEAR(c.Distancia_Optimizada, 1852.0, 5);
  EXPECT_EQ(c.Muestras.Elem(1).Hora.Dia, 1);
  DString texto;
  c.Texto_Puntos(texto);
  EXPECT_EQ(std::string(texto.Texto()).substr(0, 7), "B103015");
  // No date line is written, which is why the date must come from elsewhere on reading.
  EXPECT_EQ(std::string(texto.Texto()).find("HFDTE"), std::string::npos);
}

TEST_F(Cabecera, FieldValuesAndStatisticsIds) {
  TCabeceraVol c(nullptr);
  c.Duracion = TDifTemps(3725);
  c.Numero_Vuelo = 3;
  c.Puntos_OLC = 45.25;
  c.Altura_Maxima = 2600;
  TValCampo v;
  ASSERT_TRUE(c.Retorna_Val_Campo_Global(1006, v, true, false));
  DString d;
  c.Duracion.Texto(d);
  EXPECT_STREQ(v.Texto.Texto(), d.Texto());
  // False means that the header does not supply the field. Field 100 below is different: it
  // succeeds and gives two dashes as its text.
  EXPECT_FALSE(c.Retorna_Val_Campo_Global(1001, v, true, false));
  EXPECT_FALSE(c.Retorna_Val_Campo_Global(153, v, true, false));
  ASSERT_TRUE(c.Retorna_Val_Campo_Global(130, v, true, false));
  EXPECT_EQ(v.Valor(), 3);
  ASSERT_TRUE(c.Retorna_Val_Campo_Global(1002, v, true, false));
  EXPECT_EQ(v.Valor(), 2600);
  ASSERT_TRUE(c.Retorna_Val_Campo_Global(100, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "--");
  TCampos campos;
  c.Retorna_Lista_Campos(campos);
  ASSERT_EQ(campos.Num_Elems(), 30);
  EXPECT_EQ(campos.Elem(0).Id, 130);
  EXPECT_EQ(campos.Elem(29).Id, 185);
}

TEST_F(Cabecera, EditingFollowsTheManualFlagAndDateAssignmentKeepsTheTime) {
  TCabeceraVol c(nullptr);
  c.Despegue.Anyo = 2006;
  c.Despegue.Mes = 5;
  c.Despegue.Dia = 1;
  c.Despegue.Hora = 10;
  c.Despegue.Minuto = 30;
  EXPECT_FALSE(c.Es_Campo_Editable(102));
  c.Marca_Sin_Track();
  EXPECT_TRUE(c.Es_Campo_Editable(102));
  // These stay closed even for a flight without a track, so the manual state alone does not open a
  // field.
  for (int id : {111, 122, 123, 125, 130, 131, 146}) EXPECT_FALSE(c.Es_Campo_Editable(id)) << id;
  TValCampo v;
  // The value holds noon on the 17th, but field 109 takes just the date from it: the day moves
  // from 1 to 17 and the start stays at 10:30.
  v.Pon_Valor(TTemps::TTemps_Fecha(2006, 5, 17, 12, 0, 0).Segundos());
  ASSERT_TRUE(c.Asigna_Val_Campo(109, v));
  EXPECT_EQ(c.Despegue.Dia, 17);
  EXPECT_EQ(c.Despegue.Hora, 10);
  EXPECT_EQ(c.Despegue.Minuto, 30);
  TValCampo t;
  t.Texto.Asigna_Texto("1:02:03");
  ASSERT_TRUE(c.Asigna_Val_Campo(108, t));
  // 1 hour, 2 minutes and 3 seconds: 3600 + 120 + 3 = 3723.
  EXPECT_EQ(c.Duracion.Segundos(), 3723);
  t.Texto.Asigna_Texto("nonsense");
  // Unreadable text still returns true and leaves the duration alone. The result tells that the
  // field can be assigned, not that the text was understood; 605 below returns false.
  ASSERT_TRUE(c.Asigna_Val_Campo(108, t));
  EXPECT_EQ(c.Duracion.Segundos(), 3723);
  EXPECT_FALSE(c.Asigna_Val_Campo(605, t));
  TVectorComandas menu;
  ASSERT_TRUE(c.Crea_Menu_Contextual(menu, 0));
  // A flight without a track has no default command (-1), while a recorded one offers 1250.
  EXPECT_EQ(menu.Comanda_Defecto(), -1);
  TCabeceraVol registrado(nullptr);
  TVectorComandas menu2;
  ASSERT_TRUE(registrado.Crea_Menu_Contextual(menu2, 0));
  EXPECT_EQ(menu2.Comanda_Defecto(), 1250);
}

TEST_F(Cabecera, AnEditedFieldOfADatabaseLogbookIsWrittenAtOnce) {
  const std::string f = Crea("ED.MDB");
  TLibro_de_Vuelos libro;
  {
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error));
    TCabeceraVol c(nullptr);
    c.Id_Vuelo = 4;
    c.Graba_En_Base(db);
  }
  DString error;
  ASSERT_TRUE(libro.Abre_Basedatos(f.c_str(), error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 1);
  TValCampo v;
  v.Texto.Asigna_Texto("new site");
  ASSERT_TRUE(libro.Vuelo(0).Asigna_Val_Campo(102, v));
  // Closing and opening again, with no call to save in between, shows that the assignment itself
  // wrote the row.
  libro.Cierra_Basedatos();
  ASSERT_TRUE(libro.Abre_Basedatos(f.c_str(), error));
  EXPECT_STREQ(libro.Vuelo(0).Sitio.Texto(), "new site");
}

TEST_F(Cabecera, OverlapCountsTouchingSpans) {
  auto t = pistas::Track({{1.0, 42.0}, {1.1, 42.0}}, 100);  // 100 s from 10:00:00 UTC
  TCabeceraVol c(nullptr);
  const TTempsLocal inicio = t->Hora_Inicio_Local();
  struct Caso {
    double desde;  // flight start relative to the track's, seconds
    double dura;
    bool coincide;
  } casos[] = {{-50, 50, true}, {-50, 49, false}, {100, 10, true}, {101, 10, false}, {20, 10, true}};
  // The track covers seconds 0 to 100. A flight from -50 lasting 50 ends exactly at 0 and counts;
  // lasting 49 it ends at -1 and does not. In the same way a start at 100 counts and one at 101
  // does not.
  for (const Caso& k : casos) {
    c.Despegue = TTempsLocal::TTempsLocal_Suma(inicio, TDifTemps(k.desde));
    c.Duracion = TDifTemps(k.dura);
    EXPECT_EQ(c.Coincide_Con_Track(*t), k.coincide) << k.desde;
  }
}

}  // namespace
