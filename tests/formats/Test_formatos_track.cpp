/*
 * Checks the readers of heart-rate exports, NMEA logs and APRS logs, and the subtraction that
 * turns GPS time into UTC. In the log tests a small file is written to a temporary folder, a
 * reader loads it into a TVolGPS, and the returned flag, the error text, the count of bad
 * sentences and the points are compared with values worked out by hand. Frase gives NMEA sentences
 * a valid checksum, so a sentence fails only where a test spoils it. Heart-rate files carry no
 * position, so their points are checked against one fixed place.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Formatos_track.h"
#include "Formatos_util.h"
#include "Punt_utm.h"
#include "Test_util.h"
#include "Vol_gps.h"

using formatos_test::Utc;

namespace {

// The checksum is the XOR of the bytes between the dollar and the asterisk, printed as two
// upper-case hex digits. Reading them as unsigned char keeps s below 256; a sign-extended byte
// would print more than two digits.
std::string Frase(const std::string& cuerpo) {
  unsigned s = 0;
  for (unsigned char c : cuerpo) s ^= c;
  char b[8];
  std::snprintf(b, sizeof b, "*%02X", s);
  return "$" + cuerpo + b + "\r\n";
}

// Where heart-rate samples are put: 31T 500000 4500000.
void Espera_Posicion_Fija(const TPuntVol& p) {
  TPuntoUTM u;
  // A failed ASSERT leaves only this helper, and the calling test goes on with its next check.
  ASSERT_TRUE(p.Coord.A_UTM(u));
  EXPECT_EQ(u.Zona.Numero, 31);
  EXPECT_NEAR(u.x, 500000.0, 0.01);
  EXPECT_NEAR(u.y, 4500000.0, 0.01);
}

}  // namespace

// ---------------------------------------------------------------- heart rates

TEST(Hrm, SamplesFollowTheStartAtTheInterval) {
  test::Temp_Dir d;
  const std::string f = d.File("x.hrm");
  // With a start at 10:11:12 and an interval of 5 the samples fall at :12, :17 and :22. The rows
  // have leading blanks and one to three columns; only the first number is the pulse.
  test::Write_File(f,
                   "[Params]\r\nVersion=106\r\nDate=20050307\r\nStartTime=10:11:12.0\r\nInterval=5\r\n"
                   "[Note]\r\n\r\n[HRData]\r\n120\t0\r\n  121\r\n135\t12\t7\r\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(Lee_HRM(v, DString(f.c_str()), error)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 3);
  // The start time in the file counts as local time, so the expected value goes through the same
  // Desfase_Horario. A fixed UTC hour would hold for one offset only.
  TTempsLocal local = TTempsLocal();
  local.Anyo = 2005, local.Mes = 3, local.Dia = 7, local.Hora = 10, local.Minuto = 11, local.Segundo = 12;
  TTempsUTC inicio;
  local.A_UTC(inicio, Desfase_Horario);
  const int pulsos[] = {120, 121, 135};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v.Punto(i).Pulso(), pulsos[i]);
    // Copied afresh in each round, so the offset is counted from the start and does not add up:
    // the third sample is at 10 seconds, not 15.
    TTempsUTC t = inicio;
    t.Suma(TDifTemps(5.0 * i));
    EXPECT_EQ(v.Punto(i).Hora, t);
    Espera_Posicion_Fija(v.Punto(i));
  }
  EXPECT_GE(v.Campos_Punto.Busca_Campo(56), 0);
  EXPECT_TRUE(v.Es_Nuevo());
  EXPECT_EQ(std::string(v.Fichero.Texto()), f);
}

// A readable file without samples is a success with no points, unlike the pulse CSV reader, which
// fails then. Only a file that cannot be opened gives an error here.
TEST(Hrm, WithoutDataSectionNoPointsAndSuccess) {
  test::Temp_Dir d;
  const std::string f = d.File("x.hrm");
  test::Write_File(f, "[Params]\r\nDate=20050307\r\n");
  TVolGPS v(nullptr);
  DString error;
  EXPECT_TRUE(Lee_HRM(v, DString(f.c_str()), error));
  EXPECT_EQ(v.Num_Puntos(), 0);
  EXPECT_FALSE(Lee_HRM(v, DString(d.File("none.hrm").c_str()), error));
  EXPECT_EQ(std::string(error.Texto()), "Cannot open the file " + d.File("none.hrm"));
}

TEST(CsvPulso, DateOnFourthLineAndOffsetsInSeconds) {
  test::Temp_Dir d;
  const std::string f = d.File("x.csv");
  // The date is in the fourth line, not counting the blank one, and two heading lines follow it.
  // Then 100.7 is cut to 100, the row 15 has no pulse and is skipped, a third column is ignored,
  // and nothing after END is loaded, so 30,130 gives no point.
  test::Write_File(f,
                   "Name,Sport\nJoe,Run\n\nDate,Start\nx,2011-05-06\nTime,HR\nSec,bpm\n"
                   "0,100.7\n10,110\n15\n20,120,extra\nEND\n30,130\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(Lee_CSV_Pulso(v, DString(f.c_str()), error)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 3);
  const int pulsos[] = {100, 110, 120};
  const double segundos[] = {0, 10, 20};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v.Punto(i).Pulso(), pulsos[i]);
    // Compared with the first point because the time of day comes from the moment of reading,
    // which the test cannot know.
    EXPECT_NEAR(v.Punto(i).Hora.Diferencia(v.Punto(0).Hora).Segundos(), segundos[i], 1e-3);
  }
  // The date of the file with the time of day of the reading.
  EXPECT_EQ(v.Punto(0).Hora.Anyo, 2011);
  EXPECT_EQ(v.Punto(0).Hora.Mes, 5);
  EXPECT_EQ(v.Punto(0).Hora.Dia, 6);
  Espera_Posicion_Fija(v.Punto(0));
  EXPECT_GE(v.Campos_Punto.Busca_Campo(56), 0);
}

TEST(CsvPulso, TablesThatAreNoHeartRateExportFail) {
  // The first table is long enough to have rows where samples would stand: its seventh line,
  // 6,41.9, could pass for a pulse of 41 at second 6. It still has to be refused, as its fourth
  // line holds 41.6 where the date belongs.
  const char* const casos[] = {
      // GPSBabel's unicsv: positions, however many rows.
      "No,Latitude,Longitude,Name,Altitude\n1,41.40338,2.17403,CIMA,3404\n2,41.5,2.2,REFUGI,2190\n"
      "3,41.6,2.3,A,1\n4,41.7,2.4,B,2\n5,41.8,2.5,C,3\n6,41.9,2.6,D,4\n7,42.0,2.7,E,5\n",
      "name,lat,lon,ele\nCIMA,42.631167,0.658,3404\nREFUGI,42.64,0.65,2190\n",
      // Rows of names and words: no sample in them.
      "a\nb\nc\nx,2021-06-01\nd\ne\nCIMA,fast\nREFUGI,slow\n",
      "a\nb\nc\n",
      "",
  };
  for (const char* texto : casos) {
    SCOPED_TRACE(texto);
    test::Temp_Dir d;
    const std::string f = d.File("x.csv");
    test::Write_File(f, texto);
    TVolGPS v(nullptr);
    DString error;
    EXPECT_FALSE(Lee_CSV_Pulso(v, DString(f.c_str()), error));
    EXPECT_EQ(std::string(error.Texto()), "There are no track points in this file");
    EXPECT_EQ(v.Num_Puntos(), 0);
  }
}

// ---------------------------------------------------------------- NMEA logs

TEST(NmeaLog, SentencesOfOneSecondMergeIntoOnePoint) {
  test::Temp_Dir d;
  const std::string f = d.File("x.nmea");
  // RMC brings date, speed and course, GGA altitude and satellites; equal times join them in one
  // point. GSV has no position, so it adds no point and is not counted as bad.
  test::Write_File(f, Frase("GPRMC,101112.00,A,4124.203,N,00210.442,E,10.0,90.0,070305,,") +
                          Frase("GPGGA,101112.00,4124.203,N,00210.442,E,1,07,1.2,1000,F,50.0,M,,") +
                          Frase("GPGSV,3,1,11,03,03,111,00") +
                          Frase("GPRMC,101113.00,A,4124.300,N,00210.500,E,12.0,45.0,070305,,") +
                          Frase("GPGGA,101113.00,4124.300,N,00210.500,E,1,08,1.2,310.5,M,50.0,M,,"));
  TVolGPS v(nullptr);
  DString error;
  // Starts at -1 so that a 0 afterwards proves the reader has set it.
  int malas = -1;
  ASSERT_TRUE(Lee_NMEA(v, DString(f.c_str()), error, &malas)) << error.Texto();
  EXPECT_EQ(malas, 0);
  ASSERT_EQ(v.Num_Puntos(), 2);
  const TPuntVol& a = v.Punto(0);
  // Degrees and minutes are packed together: 4124.203 is 41 + 24.203 / 60 = 41.4033833.
  EXPECT_NEAR(a.Coord.Latitud, 41.4033833, 1e-7);
  EXPECT_NEAR(a.Coord.Longitud, 2.1740333, 1e-7);
  EXPECT_EQ(a.Hora, Utc(2005, 3, 7, 10, 11, 12));
  // Speed arrives in knots and is kept in metres per second, so 10 becomes 5.144. Likewise the
  // course of 90 degrees is kept in radians and the altitude of 1000 feet as 304.8 metres.
  EXPECT_NEAR(a.Velocidad, 10.0 * 1852 / 3600, 1e-4);
  EXPECT_NEAR(a.Rumbo, 3.14159265 / 2, 1e-5);
  EXPECT_NEAR(a.Alt_GPS, 304.8, 1e-3);
  EXPECT_EQ(a.Satelites, 7);
  EXPECT_TRUE(a.Estado & ESTADO_PUNTO_POSICION);
  EXPECT_EQ(v.Punto(1).Hora, Utc(2005, 3, 7, 10, 11, 13));
  EXPECT_EQ(v.Punto(1).Satelites, 8);
  EXPECT_NEAR(v.Punto(1).Alt_GPS, 310.5, 1e-3);
  EXPECT_TRUE(v.Es_Nuevo());
}

TEST(NmeaLog, BadSentencesAreSkippedAndCounted) {
  test::Temp_Dir d;
  const std::string f = d.File("x.nmea");
  // Index 20 is the last digit of 4124, so the change gives 4129.400, still a well-formed latitude
  // that only the checksum can show to be wrong.
  std::string mala = Frase("GPGGA,101114.00,4124.400,N,00210.600,E,1,08,1.2,300,M,50.0,M,,");
  mala[20] = '9';  // the checksum no longer matches
  test::Write_File(f, Frase("GPRMC,101112.00,A,4124.203,N,00210.442,E,10.0,90.0,070305,,") + mala +
                          "GPGGA without a dollar\r\n" +
                          Frase("GPGGA,101115.00,4124,N,00210.600,E,1,08,1.2,300,M,50.0,M,,") +
                          Frase("PMGNTRK,4124.500,N,00210.700,E,0,M,101116.00,A,,070305") +
                          Frase("PMGNTRK,41x,N") +
                          Frase("GPRMC,101117.00,A,4124.600,N,00210.800,E,10.0,90.0,070305,,"));
  TVolGPS v(nullptr);
  DString error;
  int malas = 0;
  ASSERT_TRUE(Lee_NMEA(v, DString(f.c_str()), error, &malas)) << error.Texto();
  // The four are the changed checksum, the line without a dollar, the latitude 4124 without
  // decimals and the PMGNTRK with 41x. The complete PMGNTRK between them gives the point at
  // 10:11:16.
  EXPECT_EQ(malas, 4);
  ASSERT_EQ(v.Num_Puntos(), 3);
  EXPECT_EQ(v.Punto(0).Hora, Utc(2005, 3, 7, 10, 11, 12));
  EXPECT_EQ(v.Punto(1).Hora, Utc(2005, 3, 7, 10, 11, 16));
  EXPECT_NEAR(v.Punto(1).Coord.Latitud, 41 + 24.5 / 60, 1e-7);
  EXPECT_EQ(v.Punto(2).Hora, Utc(2005, 3, 7, 10, 11, 17));
}

TEST(NmeaLog, NothingReadableFailsWithTheLastError) {
  test::Temp_Dir d;
  const std::string f = d.File("x.nmea");
  test::Write_File(f, "not nmea\r\nnor this\r\n");
  TVolGPS v(nullptr);
  DString error;
  EXPECT_FALSE(Lee_NMEA(v, DString(f.c_str()), error));
  EXPECT_EQ(std::string(error.Texto()), "Wrong NMEA message. ($ symbol not found)");
  // Nothing that is a position is no track either.
  test::Write_File(f, "; only a comment\r\n");
  // A comment line raises no error of its own, so the general message replaces the one left in
  // error by the call before.
  EXPECT_FALSE(Lee_NMEA(v, DString(f.c_str()), error));
  EXPECT_EQ(std::string(error.Texto()), "There are no track points in this file");
  EXPECT_EQ(v.Num_Puntos(), 0);
}

TEST(NmeaLog, AFixBeforeAnyDateIsDropped) {
  test::Temp_Dir d;
  const std::string f = d.File("x.nmea");
  // GGA has a time but no date, so the one at 23:59:58 cannot be placed and is lost. The one at
  // 00:00:01 is earlier than 23:59:59 and so moves to the 8th, where the last RMC joins it;
  // without that step there would be three points.
  test::Write_File(f, Frase("GPGGA,235958.00,4124.203,N,00210.442,E,1,07,1.2,100,M,50.0,M,,") +
                          Frase("GPRMC,235959.00,A,4124.203,N,00210.442,E,0.0,0.0,070305,,") +
                          Frase("GPGGA,235959.00,4124.203,N,00210.442,E,1,07,1.2,100,M,50.0,M,,") +
                          // Past midnight a GGA alone moves on to the next day.
                          Frase("GPGGA,000001.00,4124.203,N,00210.442,E,1,07,1.2,100,M,50.0,M,,") +
                          Frase("GPRMC,000001.00,A,4124.203,N,00210.442,E,0.0,0.0,080305,,"));
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(Lee_NMEA(v, DString(f.c_str()), error)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 2);
  EXPECT_EQ(v.Punto(0).Hora, Utc(2005, 3, 7, 23, 59, 59));
  EXPECT_EQ(v.Punto(1).Hora, Utc(2005, 3, 8, 0, 0, 1));
}

TEST(Tracks, GpsTimeCorrection) {
  TVolGPS v(nullptr);
  // Five seconds past midnight, so taking off the 13 seconds by which GPS time led UTC in 2005
  // also has to step back a day.
  v.Puntos.Nuevo_Elem().Hora = Utc(2005, 3, 7, 0, 0, 5);
  Resta_Segundos_GPS(v);
  EXPECT_EQ(v.Punto(0).Hora, Utc(2005, 3, 6, 23, 59, 52));
}

// ---------------------------------------------------------------- APRS logs

TEST(AprsLog, PacketsWithAPositionBecomePoints) {
  test::Temp_Dir d;
  const std::string f = d.File("x.aprs");
  // Two packets give points: 4027.55N is 40 + 27.55 / 60, and the west longitude turns negative.
  // The short line, the status text and the position at zero give none, and only the packet with
  // the cut checksum counts as bad.
  test::Write_File(f,
                   "EA1ABC>APRS,WIDE2-2:!4027.55N/00342.10W>comment\r\n"
                   "short\r\n"
                   "EA1ABC>APRS:>status text without a position\r\n"
                   "EA1ABC>APRS:!0000.00N/00000.00E>\r\n"
                   "EA1ABC>APRS:$GPGGA,1*4\r\n" +
                       std::string("EA1ABC>APRS:") +
                       Frase("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
  TVolGPS v(nullptr);
  DString error;
  int malas = 0;
  ASSERT_TRUE(Lee_APRS(v, DString(f.c_str()), error, &malas)) << error.Texto();
  EXPECT_EQ(malas, 1);
  ASSERT_EQ(v.Num_Puntos(), 2);
  EXPECT_NEAR(v.Punto(0).Coord.Latitud, 40.459167, 1e-6);
  EXPECT_NEAR(v.Punto(0).Coord.Longitud, -3.701667, 1e-6);
  // The first packet has no time in it, yet its point must not be left with a null one.
  EXPECT_FALSE(v.Punto(0).Hora.Es_Nulo());
  EXPECT_NEAR(v.Punto(1).Coord.Latitud, 48 + 7.038 / 60, 1e-7);
  EXPECT_NEAR(v.Punto(1).Alt_GPS, 545.4, 1e-3);
  EXPECT_TRUE(v.Es_Nuevo());
  // Alone in the file, the bad packet leaves no point, so its own error is what the reader
  // returns.
  test::Write_File(f, "EA1ABC>APRS:$GPGGA,1*4\r\n");
  TVolGPS w(nullptr);
  EXPECT_FALSE(Lee_APRS(w, DString(f.c_str()), error));
  EXPECT_EQ(std::string(error.Texto()), "Error in NMEA message in checksum section");
}
