// Sentences of particular receivers: Magellan routes as devices send them,
// MLR waypoints, track points and routes, Galileo waypoints.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Kit_dispositivo.h"
#include "Nmea_tx.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Test_util.h"

namespace {

// Wraps the body into a full line and parses it. The check is EXPECT because ASSERT cannot be used
// in a function that returns a value.
TComandaNMEA_Rx Sentencia(const std::string& cuerpo) {
  TComandaNMEA_Rx s;
  TErrorPr e;
  EXPECT_TRUE(s.Analiza(kit::Linea_NMEA(cuerpo).c_str(), e));
  return s;
}

std::string Linea(TComandaNMEA& s) {
  DString t;
  s.Compone_Linea(t);
  return t.Texto();
}

// All waypoints share one position, since the route tests compare names only.
TBaliza& Anyade(TBalizas& l, const char* nombre) {
  auto* b = new TBaliza(&l);
  b->Nombre_Baliza = nombre;
  b->Coord = TPuntoCoord(1.0, 42.0, 1500.f);
  l.Inserta_Baliza(b, -1, false);
  return *b;
}

TEST(NmeaMLR, RouteSentencesCarryFiveNamesEach) {
  TRuta r(nullptr);
  // Seven names need two sentences, five in the first and two in the second. "Àger" must go out as
  // AGER, without accent and in capitals.
  for (const char* n : {"Àger", "B", "C", "D", "E", "F", "G"}) Anyade(r, n);
  r.Num_Ruta_GPS = 3;
  // The index counts from 0 but the sentence number from 1, so index 1 writes "2,2". The route
  // number is padded to two digits: 3 becomes 03, while 12 further down stays as it is.
  struct Caso {
    int indice;
    const char* cuerpo;
  } casos[] = {{0, "GPRTE,2,1,C,03,AGER,B,C,D,E"}, {1, "GPRTE,2,2,C,03,F,G"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.indice);
    TComandaNMEA_Tx s("RTE");
    s.Escribe_RTE_MLR(r, 2, c.indice);
    EXPECT_EQ(Linea(s), kit::Linea_NMEA(c.cuerpo));
  }
  r.Num_Ruta_GPS = 12;
  TComandaNMEA_Tx s("RTE");
  s.Escribe_RTE_MLR(r, 2, 1);
  EXPECT_EQ(Linea(s), kit::Linea_NMEA("GPRTE,2,2,C,12,F,G"));

  // Read back against the received waypoints; a name twice gives two copies.
  TBalizas lista(nullptr);
  for (const char* n : {"AGER", "B"}) Anyade(lista, n);
  TRuta leida(nullptr);
  int total = 0, numero = 0;
  // Blanks around a name are trimmed and empty fields are skipped, so AGER, B and AGER make three
  // waypoints. The route number 07 loses its zero in the name RTE7.
  Sentencia("GPRTE,1,1,C,07, AGER ,B,,AGER,").Lee_RTE_MLR(leida, lista, total, numero);
  EXPECT_EQ(total, 1);
  EXPECT_EQ(numero, 1);
  EXPECT_EQ(leida.Num_Balizas(), 3);
  EXPECT_STREQ(leida.Fichero.Texto(), "RTE7");
  // X is not among the received waypoints. Asking the device again would bring the same name, so
  // the error is not retryable.
  try {
    Sentencia("GPRTE,1,1,C,07,AGER,X,,,").Lee_RTE_MLR(leida, lista, total, numero);
    FAIL();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "NMEA-MLR: Route waypoint not found");
    EXPECT_FALSE(e.Reintentable);
    EXPECT_STREQ(e.Detalle.Texto(), "");
  }
}

TEST(NmeaMLR, PackedWaypointsAndTrackPoints) {
  TBaliza b(nullptr);
  b.Nombre_Baliza = "Peak";
  b.Simbolo = "";
  b.Descripcion = "x";
  b.Coord = TPuntoCoord(1.0, 42.5);
  TComandaNMEA_Tx s("WPL");
  s.Escribe_WPL_MLR(b);
  // The last word is packed by position: the name in capitals, padded to six characters, then one
  // more character, then the description.
  EXPECT_EQ(Linea(s), kit::Linea_NMEA("GPWPL,4230.000,N,00100.000,E,PEAK  5x"));

  TBaliza l(nullptr);
  // Reading undoes the packing: the padding after the name and the dashes after the description
  // are both dropped.
  Sentencia("GPWPL,4230.000,N,00100.000,E,PEAK  5x--").Lee_WPL_MLR(l);
  EXPECT_STREQ(l.Nombre_Baliza.Texto(), "PEAK");
  EXPECT_STREQ(l.Descripcion.Texto(), "x");
  try {
    // This last word ends after seven characters, with nothing where the description starts. The
    // error is retryable, and its detail is the received line without its first character.
    Sentencia("GPWPL,4230.000,N,00100.000,E,PEAK  5").Lee_WPL_MLR(l);
    FAIL();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "NMEA-MLR: Error in the WPL message: last word short");
    EXPECT_TRUE(e.Reintentable);
    EXPECT_STREQ(e.Detalle.Texto(), kit::Linea_NMEA("GPWPL,4230.000,N,00100.000,E,PEAK  5").substr(1).c_str());
  }

  TPuntVol p;
  int numero = 0;
  // The last word holds the point number, the altitude, the time and the date, in day, month, year
  // order: 070621 is 7 June 2021.
  Sentencia("GPWPL,4230.000,N,00100.000,E,  0042 A 001234 101530 070621").Lee_Punto_Track_MLR(p, numero);
  EXPECT_EQ(numero, 42);
  EXPECT_FLOAT_EQ(p.Coord.Altitud, 1234.f);
  EXPECT_EQ(p.Hora.Hora, 10);
  EXPECT_EQ(p.Hora.Minuto, 15);
  EXPECT_FLOAT_EQ(p.Hora.Segundo, 30.f);
  EXPECT_EQ(p.Hora.Dia, 7);
  EXPECT_EQ(p.Hora.Mes, 6);
  EXPECT_EQ(p.Hora.Anyo, 2021);
  EXPECT_EQ(p.Continua, 1);
}

TEST(NmeaMagellan, DeviceRouteSentences) {
  TBalizas lista(nullptr);
  Anyade(lista, "CIMA");
  TRuta r(nullptr);
  int total = 0, numero = 0;
  // Not a route ("m"): the counters come back, the route stays as it was.
  Sentencia("PMGNRTE,2,1,m,1,CIMA,a").Lee_PMGNRTE(r, lista, total, numero, 0);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(numero, 1);
  EXPECT_EQ(r.Num_Balizas(), 0);
  // The waypoint names alternate with a second field, so four fields give two waypoints. CIMA is
  // listed twice and is added twice.
  Sentencia("PMGNRTE,1,1,c,4,CIMA,a,CIMA,a").Lee_PMGNRTE(r, lista, total, numero, 0);
  EXPECT_EQ(r.Num_Balizas(), 2);
  EXPECT_EQ(r.Num_Ruta_GPS, 4);
  try {
    Sentencia("PMGNRTE,1").Lee_PMGNRTE(r, lista, total, numero, 0);
    FAIL();
  } catch (const TErrorPr& e) {
    EXPECT_TRUE(e.Reintentable);
    EXPECT_STREQ(e.Mensaje.Texto(), "NMEA-Mag: Error in the $PMGNRTE sentence");
  }
  // The plain class is given no sentence type here, so the first word is pushed by hand before the
  // route is written.
  TComandaNMEA s;
  s.Campos.push_back("PMGNRTE");
  // The failed read above left the route alone, so it still has two waypoints and number 4.
  // Writing puts out the names only, without the "a" fields that came with them.
  s.Escribe_PMGNRTE(r, 1, 1);
  EXPECT_EQ(Linea(s), kit::Linea_NMEA("PMGNRTE,1,1,c,4,CIMA,CIMA"));
}

TEST(NmeaGalileo, WaypointNamesByTheSendingMode) {
  test::Temp_Dir dir;
  TConfig cfg(dir.File("gps.ini").c_str());
  TConfig* antes = config;
  config = &cfg;
  TBaliza b(nullptr);
  b.Nombre_Baliza = "Montsec d'Ares";
  b.Descripcion = "";
  b.Coord = TPuntoCoord(0.75, 42.05, 1676.6f);
  // The name field is 17 characters wide: the 14 of "Montsec d'Ares" plus three blanks. Mode 2
  // sends it blank at the same width. The altitude 1676.6 is cut to 1676, not rounded.
  struct Caso {
    const char* modo;
    const char* cuerpo;
  } casos[] = {
      {"2", "PBRWPR,4203.000,N,00045.000,E,,                 ,1676"},
      {"1", "PBRWPR,4203.000,N,00045.000,E,,Montsec d'Ares   ,1676"},
      {"0", "PBRWPR,4203.000,N,00045.000,E,,Montsec d'Ares   ,1676"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modo);
    cfg.Graba_Valor("Balizas", "Mode_Sending_Names", c.modo);
    TComandaNMEA_Tx_Galileo s("WPR");
    s.Escribe_PBRWPR(b);
    EXPECT_EQ(Linea(s), kit::Linea_NMEA(c.cuerpo));
  }
  // The local configuration dies with the test, so the global pointer must be put back first.
  config = antes;

  TBaliza l(nullptr);
  Sentencia("PBRWPS,4203.000,N,00045.000,E,MONTSEC,Serra,1676").Lee_PBRWPS(l);
  EXPECT_STREQ(l.Nombre_Baliza.Texto(), "MONTSEC");
  EXPECT_STREQ(l.Descripcion.Texto(), "Serra");
  EXPECT_FLOAT_EQ(l.Coord.Altitud, 1676.f);
  // The same waypoint is read again without an altitude field, so the earlier 1676 must give way
  // to the unknown value -9999.
  Sentencia("PBRWPS,4203.000,N,00045.000,E,MONTSEC").Lee_PBRWPS(l);
  EXPECT_FLOAT_EQ(l.Coord.Altitud, -9999.f);
}

}  // namespace
