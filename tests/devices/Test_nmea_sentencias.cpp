// NMEA readers beyond the basic positions, the satellite texts and the GGA
// and WPL writers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Baliza.h"
#include "Datos_gps_actual.h"
#include "Kit_dispositivo.h"
#include "Nmea_tx.h"

namespace {

// Parses one line and returns the sentence by value. A refused line is a non-fatal failure that
// names the line, so the reader under test still runs. Even a line whose checksum is wrong must
// parse here: refusing it is left to the reader, as the GGAM test shows.
TComandaNMEA_Rx Sentencia(const std::string& linea) {
  TComandaNMEA_Rx s;
  TErrorPr e;
  EXPECT_TRUE(s.Analiza(linea.c_str(), e)) << linea;
  return s;
}

TEST(NmeaSentencias, InstrumentSentences) {
  double v = 0, a = 0;
  struct Caso {
    // Body without the dollar sign, checksum and line end, which kit::Linea_NMEA adds. The
    // expected values are in metres, radians, kelvin and metres per second, so 17.5 C becomes
    // 290.65 and 6.0 knots become about 3.087. In the second depth row 12.7 ft gives 3.87096, not
    // the 3.87 of the metres field, so the 1e-9 tolerance shows that the feet field was used.
    const char* cuerpo;
    char lector;
    bool ok;
    double valor;
  } casos[] = {
      {"SDDBT,12,f,3.6576,M,2.0,F", 'p', true, 3.6576},
      {"SDDBT,12.7,f,3.87,M,2.1,F", 'p', true, 12.7 * 0.3048},  // decimals are kept
      {"SDDBT,4.2,M", 'p', true, 4.2},
      {"SDDBT,4.2", 'p', false, 0},
      {"HCHDT,274.5,T", 'h', true, 274.5 * M_PI / 180},
      {"IIMTW,17.5,C", 't', true, 17.5 + 273.15},
      {"VWVHW,,T,,M,6.0,N,11.1,K", 'w', true, 6.0 * 1852 / 3600},
      {"IIVWR,30,L,10.0,N,5.1,M,18.5,K", 'v', true, 10.0 * 1852 / 3600},
      {"IIVWT,30,R,10.0,N", 'v', true, 10.0 * 1852 / 3600},
      {"IIVWT,30,R,10", 'v', false, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cuerpo);
    TComandaNMEA_Rx s = Sentencia(kit::Linea_NMEA(c.cuerpo));
    bool r = false;
    // The letter in the row picks the reader; a new letter needs its own case, or r stays false.
    switch (c.lector) {
      case 'p': r = s.Lee_DBT(v); break;
      case 'h': r = s.Lee_HDT(v); break;
      case 't': r = s.Lee_MTW(v); break;
      case 'w': r = s.Lee_VHW(v); break;
      case 'v': r = s.Lee_Viento(v, a); break;
    }
    EXPECT_EQ(r, c.ok);
    // A refused sentence is not compared, because v may still hold the value of the row before.
    if (c.ok) EXPECT_NEAR(v, c.valor, 1e-9);
  }
  // 30 degrees to the left is 330 degrees clockwise, about 5.7596 rad.
  Sentencia(kit::Linea_NMEA("IIVWR,30,L,10.0,N")).Lee_Viento(v, a);
  EXPECT_NEAR(a, 2 * M_PI - 30 * M_PI / 180, 1e-12);  // to port: measured from starboard round
}

TEST(NmeaSentencias, PressureAltitude) {
  // The pressures at both ends must give exactly these figures, while the ones between are allowed
  // 1.5 either way. Altitude falls as pressure rises: 900 gives about 988 and 500 about 5573.
  EXPECT_EQ(TComandaNMEA::Altitud_Presion(260), 9999);
  EXPECT_EQ(TComandaNMEA::Altitud_Presion(1100), -300);
  EXPECT_NEAR(TComandaNMEA::Altitud_Presion(1013.25), -1, 1.5);
  EXPECT_NEAR(TComandaNMEA::Altitud_Presion(900), 988, 1.5);
  EXPECT_NEAR(TComandaNMEA::Altitud_Presion(500), 5573, 1.5);
}

TEST(NmeaSentencias, VarioSentences) {
  TDatosGPSActual d;
  // The scales differ by field: 12 is tenths, giving 1.2; 90000 is a hundred times the 900 handed
  // to Altitud_Presion; 36, 18 and 72 are divided by 3.6 to give 10, 5 and 20. The 45 is kept as
  // it comes.
  ASSERT_TRUE(Sentencia("$D,12,90000,7,45,21.5,8,36,9,18,1.2,,72*00").Lee_Instrumento_D(d));
  EXPECT_DOUBLE_EQ(d.Vario, 1.2);
  EXPECT_NEAR(d.Alt_Baro, TComandaNMEA::Altitud_Presion(900), 1e-9);
  EXPECT_DOUBLE_EQ(d.Vel_Aire, 45);
  EXPECT_DOUBLE_EQ(d.Temperatura, 21.5 + 273.15);
  EXPECT_DOUBLE_EQ(d.Valor_8, 10.0);  // km/h
  EXPECT_DOUBLE_EQ(d.Vel_Viento, 5.0);
  EXPECT_DOUBLE_EQ(d.Ang_Viento, 1.2);
  EXPECT_DOUBLE_EQ(d.Valor_13, 20.0);
  EXPECT_TRUE(d.Hay_Vario && d.Hay_Alt_Baro && d.Hay_Vel_Aire && d.Hay_Temperatura && d.Hay_Viento && d.Hay_Valor_13);
  TDatosGPSActual e;
  // Empty fields do not make the sentence fail: the reader returns true and leaves the flags of
  // the missing values down.
  ASSERT_TRUE(Sentencia("$D,,,,,,,,,,,,*00").Lee_Instrumento_D(e));
  EXPECT_FALSE(e.Hay_Vario || e.Hay_Alt_Baro || e.Hay_Viento);
  // The lower-case sentence has a reader of its own with the vario in tenths, so -15 is -1.5. Here
  // an empty value does make the reader return false.
  EXPECT_TRUE(Sentencia("$d,-15*00").Lee_Instrumento_d(e));
  EXPECT_DOUBLE_EQ(e.Vario, -1.5);
  EXPECT_FALSE(Sentencia("$d,*00").Lee_Instrumento_d(e));
  // The record is reused and still holds a vario of -1.5, so 2.5 shows that the reader overwrites
  // it. The first field goes to the coordinate's altitude and the third to Alt_Baro, which must
  // not be swapped.
  ASSERT_TRUE(Sentencia("$LXVABD,1510,0,1490,0,2.5,0,0,0,30,0,12,0,7.5*00").Lee_VABD(e));
  EXPECT_FLOAT_EQ(e.Coord.Altitud, 1510);
  EXPECT_DOUBLE_EQ(e.Alt_Baro, 1490);
  EXPECT_DOUBLE_EQ(e.Vario, 2.5);
  EXPECT_DOUBLE_EQ(e.Temperatura, 12 + 273.15);
  EXPECT_DOUBLE_EQ(e.Valor_12, 7.5);
}

TEST(NmeaSentencias, ProgramsOwnGgam) {
  TAjustesPuertoNMEA aj;
  TDatosGPSActual d;
  // A date in 2021 is put in first so that the year check further down can tell whether the reader
  // replaced it.
  d.Hora.Copia(TTemps::TTemps_Fecha(2021, 6, 7, 0, 0, 0));
  const std::string l = kit::Linea_NMEA(
      "GPGGAM,101500,4123.000,N,00210.500,E,1,7,1.2,-9999,M,0,M,0,0,10,90,EA3XYZ,en ruta,,B");
  TComandaNMEA_Rx s = Sentencia(l);
  ASSERT_TRUE(s.Lee_GGAM(d, aj));
  EXPECT_TRUE(d.Fix);
  EXPECT_EQ(d.Satelites, 7);
  // 4123.000 is 41 degrees and 23 minutes, 41.38333 in decimal degrees.
  EXPECT_NEAR(d.Coord.Latitud, 41 + 23.0 / 60, 1e-9);
  EXPECT_FLOAT_EQ(d.Coord.Altitud, -9999);
  // The speed field is read as knots: 10 becomes about 5.144 m/s.
  EXPECT_NEAR(d.Velocidad, 10 * 1852.0 / 3600, 1e-9);
  EXPECT_NEAR(d.Rumbo, M_PI / 2, 1e-12);
  EXPECT_STREQ(d.Id_Movil.Texto(), "EA3XYZ");
  EXPECT_STREQ(d.Textos[TEXTO_MOVIL].Texto(), "en ruta");
  EXPECT_STREQ(d.Textos[TEXTO_BANDERA_MOVIL].Texto(), "B");
  EXPECT_EQ(d.Estado_Enlace, ENLACE_DATOS);
  // An altitude of -9999 is no date: the record keeps today's.
  TTempsUTC hoy;
  hoy.Pon_Ahora();
  EXPECT_EQ(d.Hora.Anyo, hoy.Anyo);
  EXPECT_EQ(d.Hora.Hora, 10);
  EXPECT_EQ(d.Hora.Minuto, 15);
  // Unconfirmed checksums are refused while the setting asks for them.
  EXPECT_FALSE(Sentencia(kit::Corrompe_Checksum(l)).Lee_GGAM(d, aj));
  // The checksum of this one is right, so it is the missing fields that make the reader refuse it.
  EXPECT_FALSE(Sentencia(kit::Linea_NMEA("GPGGAM,101500,4123.000,N")).Lee_GGAM(d, aj));
}

TEST(NmeaSentencias, SatelliteTextsAndThePositionDispatcher) {
  TAjustesPuertoNMEA aj;
  TDatosGPSActual d;
  const char* gsv1 = "GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45";
  const char* gsv2 = "GLGSV,2,2,08,65,64,045,40,66,33,297,37";
  // The result tells whether a position was read, so the satellite sentences return false although
  // their text is stored in the record.
  EXPECT_FALSE(Sentencia(kit::Linea_NMEA(gsv1)).Analiza_Posicion(d, aj, "GGA"));
  EXPECT_FALSE(Sentencia(kit::Linea_NMEA(gsv2)).Analiza_Posicion(d, aj, "GSV"));
  EXPECT_EQ(std::string(d.Textos[TEXTO_SATS_VISTA].Texto()),
            "$" + kit::Linea_NMEA(gsv1).substr(1) + "$" + kit::Linea_NMEA(gsv2).substr(1));
  // The same sentence that was appended when passed with "GSV" now replaces the collected text
  // when passed with "GGA".
  Sentencia(kit::Linea_NMEA(gsv2)).Analiza_Posicion(d, aj, "GGA");
  EXPECT_EQ(std::string(d.Textos[TEXTO_SATS_VISTA].Texto()), kit::Linea_NMEA(gsv2));
  Sentencia(kit::Linea_NMEA("GNGSA,A,3,01,02,12,14,,,,,,,,,1.8,1.0,1.5")).Analiza_Posicion(d, aj, "");
  EXPECT_EQ(std::string(d.Textos[TEXTO_SATS_ACTIVOS].Texto()), kit::Linea_NMEA("GNGSA,A,3,01,02,12,14,,,,,,,,,1.8,1.0,1.5"));

  // Multi-constellation talkers read as their type; GLL is not a position here.
  EXPECT_TRUE(Sentencia(kit::Linea_NMEA("GNGGA,101500,4123.000,N,00210.500,E,1,12,0.8,150.0,M,50.0,M,,"))
                  .Analiza_Posicion(d, aj, ""));
  EXPECT_TRUE(d.Fix);
  EXPECT_FALSE(Sentencia(kit::Linea_NMEA("GPGLL,4916.45,N,12311.12,W,225444,A")).Analiza_Posicion(d, aj, ""));
  // Once RMC is the chosen sentence, a complete GGA fix no longer counts as a position.
  std::snprintf(aj.Comanda_MovingMap, sizeof aj.Comanda_MovingMap, "RMC");
  EXPECT_FALSE(Sentencia(kit::Linea_NMEA("GPGGA,101500,4123.000,N,00210.500,E,1,12,0.8,150.0,M,50.0,M,,"))
                   .Analiza_Posicion(d, aj, ""));
}

TEST(NmeaSentencias, Writers) {
  TDatosGPSActual d;
  d.Hora.Copia(TTemps::TTemps_Fecha(2021, 6, 7, 12, 34, 56));
  // A quarter of a degree is 15 minutes and half a degree is 30, hence 4115.000 and 00230.000 in
  // the expected line.
  d.Coord = TPuntoCoord(2.5, 41.25, 123.5f);
  // The negative speed must come out as -1, unconverted, while the 10 set later is multiplied by
  // 3.6.
  d.Velocidad = -1;
  d.Rumbo = M_PI / 2;
  d.Id_Movil = "EA3XYZ";
  TComandaNMEA s;
  s.Escribe_GGA("GGAM", d);
  DString t;
  s.Compone_Linea(t);
  EXPECT_EQ(std::string(t.Texto()),
            kit::Linea_NMEA("GPGGAM,123456,4115.000,N,00230.000,E,1,5,0,123.5,M,0,M,0,0,-1,90.0,EA3XYZ"));
  d.Velocidad = 10;
  // The plain GGA ends after the common fields: speed, course and name belong to GGAM alone.
  s.Escribe_GGA("GGA", d);
  s.Compone_Linea(t);
  EXPECT_EQ(std::string(t.Texto()), kit::Linea_NMEA("GPGGA,123456,4115.000,N,00230.000,E,1,5,0,123.5,M,0,M,0,0"));
  s.Escribe_GGA("GGAM", d);
  s.Compone_Linea(t);
  EXPECT_NE(std::string(t.Texto()).find(",36.0,90.0,EA3XYZ*"), std::string::npos);  // km/h

  TBaliza b(nullptr);
  // A comma inside the name would split the field, so it becomes a blank, which leaves two blanks
  // before CIM. Letters go to upper case and, in the next name, the accented u loses its mark.
  b.Nombre_Baliza = "Pica d'Estats, cim";
  b.Coord = TPuntoCoord(1.4042, 42.6667);
  TComandaNMEA_Tx w("WPL");
  w.Escribe_WPL(b);
  w.Compone_Linea(t);
  EXPECT_EQ(std::string(t.Texto()), kit::Linea_NMEA("GPWPL,4240.002,N,00124.252,E,PICA D'ESTATS  CIM"));
  b.Nombre_Baliza = "Aigüestortes";
  TComandaNMEA_Tx w2("WPL");
  w2.Escribe_WPL(b);
  w2.Compone_Linea(t);
  EXPECT_NE(std::string(t.Texto()).find(",AIGUESTORTES*"), std::string::npos);
}

}  // namespace
