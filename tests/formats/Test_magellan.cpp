/*
 * Checks the Magellan track log in both directions. Tracks built in memory are written and
 * compared byte for byte with the expected sentences, or read back and compared point by point.
 * Hand-made logs go the other way, through the reader alone, to pin down units, missing fields and
 * the errors for damaged input. Frase supplies the checksums, so the expected text does not depend
 * on the program's own checksum code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Formatos_util.h"
#include "Magellan.h"
#include "Nmea_tx.h"
#include "Test_util.h"
#include "Vol_gps.h"

using formatos_test::Utc;

namespace {

// "$body*HH" with the checksum worked out here, byte by byte.
std::string Frase(const std::string& cuerpo) {
  unsigned s = 0;
  // The bytes are taken as unsigned char, so a character above 127 is not sign-extended and the
  // XOR never exceeds 0xFF, two hex digits.
  for (unsigned char c : cuerpo) s ^= c;
  char b[8];
  std::snprintf(b, sizeof b, "*%02X", s);
  return "$" + cuerpo + b;
}

TPuntVol& Punto(TVolGPS& v, double lat, double lon, float alt, const TTempsUTC& t) {
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  p.Coord = TPuntoCoord(lon, lat, alt);
  p.Alt_GPS = alt;
  p.Hora = t;
  return p;
}

}  // namespace

TEST(Magellan, WritesOneSentencePerPointAndTheEndSentence) {
  test::Temp_Dir d;
  TVolGPS v(nullptr);
  // The altitude is cut, not rounded: 1000.7 is written as 1000. The date goes out as day, month
  // and two-digit year, 070305.
  Punto(v, 41.5, 2.25, 1000.7f, Utc(2005, 3, 7, 14, 5, 9));
  // Negative coordinates become positive numbers with S and W, and the missing altitude -9999 is
  // written as 0. The minutes are rounded: 0.8583333 * 60 = 51.499998 gives 51.500.
  Punto(v, -33.8583333, -151.2083333, -9999.f, Utc(2019, 12, 31, 23, 59, 59));
  // 59.99999 minutes round up into the next degree.
  Punto(v, 41.9999999, 0.0000001, 12.f, Utc(2000, 1, 1, 0, 0, 0));
  // Guarda_Magellan takes its path from Fichero, so this must be set first; Guarda_Magellan_En
  // gets the path as an argument.
  v.Fichero = TStringNomFitx(d.File("t.log"));
  DString error;
  ASSERT_TRUE(Guarda_Magellan(v, error)) << error.Texto();
  EXPECT_EQ(test::Read_File(d.File("t.log")),
            Frase("PMGNTRK,4130.000,N,00215.000,E,1000,M,140509.00,A,,070305") + "\r\n" +
                Frase("PMGNTRK,3351.500,S,15112.500,W,0,M,235959.00,A,,311219") + "\r\n" +
                Frase("PMGNTRK,4200.000,N,00000.000,E,12,M,000000.00,A,,010100") + "\r\n" +
                "$PMGNCMD,END*3D\r\n");
  EXPECT_EQ(TComandaNMEA::Checksum("PMGNCMD,END", -1), 0x3D);
}

TEST(Magellan, ReadsWhatItWrote) {
  test::Temp_Dir d;
  TVolGPS v(nullptr);
  Punto(v, 41.5, 2.25, 1000.f, Utc(2005, 3, 7, 14, 5, 9));
  Punto(v, 41.51, 2.26, 1012.f, Utc(2005, 3, 7, 14, 5, 19));
  DString error;
  ASSERT_TRUE(Guarda_Magellan_En(v, DString(d.File("t.log").c_str()), error)) << error.Texto();
  TVolGPS w(nullptr);
  ASSERT_TRUE(Lee_Magellan(w, DString(d.File("t.log").c_str()), error)) << error.Texto();
  ASSERT_EQ(w.Num_Puntos(), 2);
  for (int i = 0; i < 2; ++i) {
    // 41.51 degrees is 41 30.600 in the file, exact to a thousandth of a minute, so the round trip
    // loses nothing beyond floating-point error.
    EXPECT_NEAR(w.Punto(i).Coord.Latitud, v.Punto(i).Coord.Latitud, 1e-6);
    EXPECT_NEAR(w.Punto(i).Coord.Longitud, v.Punto(i).Coord.Longitud, 1e-6);
    EXPECT_FLOAT_EQ(w.Punto(i).Alt_GPS, v.Punto(i).Alt_GPS);
    EXPECT_EQ(w.Punto(i).Hora, v.Punto(i).Hora);
  }
  EXPECT_FALSE(w.Recalculo_Pendiente);
}

TEST(Magellan, ReadsFieldsAsTheReceiverWritesThem) {
  test::Temp_Dir d;
  const std::string f = d.File("r.log");
  test::Write_File(f, "; a receiver's log\r\n" + Frase("PMGNWPL,4130.000,N,00215.000,E,0,M,WPT,,a") + "\r\n" +
                          Frase("PMGNTRK,4124.203,N,00210.442,E,1000,F,101112.50,A,,070305") + "\r\n" +
                          Frase("PMGNTRK,4124.203,S,00210.442,W,0,M,101112.00,A,,070305") + "\r\n" +
                          Frase("PMGNTRK,4124.203,N,00210.442,E,15,M,080910.00,A") + "\r\n" +
                          "$PMGNCMD,END*3D\r\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(Lee_Magellan(v, DString(f.c_str()), error)) << error.Texto();
  // Only the three PMGNTRK sentences give points; the comment line, the waypoint sentence and the
  // end command are passed over.
  ASSERT_EQ(v.Num_Puntos(), 3);
  const TPuntVol& a = v.Punto(0);
  EXPECT_NEAR(a.Coord.Latitud, 41.4033833, 1e-7);
  EXPECT_NEAR(a.Coord.Longitud, 2.1740333, 1e-7);
  // The unit letter F means feet: 1000 ft is 304.8 m. Both altitude fields get the converted
  // value.
  EXPECT_NEAR(a.Alt_GPS, 304.8, 1e-3);
  EXPECT_NEAR(a.Coord.Altitud, 304.8, 1e-3);
  EXPECT_EQ(a.Hora.Hora, 10);
  EXPECT_EQ(a.Hora.Minuto, 11);
  EXPECT_FLOAT_EQ(a.Hora.Segundo, 12.5f);
  EXPECT_EQ(a.Hora.Dia, 7);
  EXPECT_EQ(a.Hora.Mes, 3);
  EXPECT_EQ(a.Hora.Anyo, 2005);
  // Altitude 0 is no altitude.
  EXPECT_LT(v.Punto(1).Alt_GPS, -999.f);
  EXPECT_LT(v.Punto(1).Coord.Altitud, -999.f);
  EXPECT_LT(v.Punto(1).Coord.Latitud, 0);
  EXPECT_LT(v.Punto(1).Coord.Longitud, 0);
  // No date field: the fixed default date with the sentence's time.
  EXPECT_EQ(v.Punto(2).Hora, Utc(1962, 3, 23, 8, 9, 10));
}

TEST(Magellan, ReportsDamagedLogs) {
  struct Caso {
    const char* nombre;
    std::string contenido;
    std::string error;
  };
  // The last three cases carry a correct checksum, so they are refused for their contents: a
  // position without decimals, a sentence that ends too early, and a log with no points at all.
  const Caso casos[] = {
      {"checksum", "$PMGNTRK,4130.000,N,00215.000,E,0,M,101112.00,A,,070305*00\r\n", "checksum"},
      {"star", "$PMGNTRK,4130.000,N,00215.000,E,0,M,101112.00,A,,070305*0\r\n",
       "Error in NMEA message in checksum section"},
      {"position", Frase("PMGNTRK,4130,N,00215.000,E,0,M,101112.00,A,,070305") + "\r\n",
       "Error reading Magellan log file."},
      {"fields", Frase("PMGNTRK,4130.000,N,00215.000,E") + "\r\n", "Error reading Magellan log file."},
      {"no points", "$PMGNCMD,END*3D\r\n", "Error reading Magellan log file."},
  };
  test::Temp_Dir d;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = d.File(std::string(c.nombre) + ".log");
    test::Write_File(f, c.contenido);
    TVolGPS v(nullptr);
    DString error;
    EXPECT_FALSE(Lee_Magellan(v, DString(f.c_str()), error));
    // A substring is enough, so the message may say more around it.
    EXPECT_NE(std::string(error.Texto()).find(c.error), std::string::npos) << error.Texto();
  }
}

TEST(Magellan, FilesThatCannotBeOpenedOrCreated) {
  test::Temp_Dir d;
  TVolGPS v(nullptr);
  DString error;
  const std::string falta = d.File("missing.log");
  EXPECT_FALSE(Lee_Magellan(v, DString(falta.c_str()), error));
  EXPECT_EQ(std::string(error.Texto()), "Cannot open the file " + falta);
  // With a point in the track, the write below fails because of the missing folder and not because
  // there is nothing to save.
  Punto(v, 41.5, 2.25, 10.f, Utc(2005, 3, 7, 14, 5, 9));
  EXPECT_FALSE(Guarda_Magellan_En(v, DString(d.File("no/such/folder/t.log").c_str()), error));
  EXPECT_NE(std::string(error.Texto()).find("no/such/folder/t.log"), std::string::npos);
}
