/*
 * Checks how received NMEA lines become fields, angles, current position data and track points.
 * Analiza splits a line into words and judges its checksum, and the Lee_ methods then read those
 * words, so each test parses before it reads. A parsed line is not yet a valid one: a wrong
 * checksum only leaves it unconfirmed, and a bad position is refused later by the reader. The last
 * test writes a sentence and reads it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "Datos_gps_actual.h"
#include "Nmea_tx.h"
#include "Punt_vol.h"

TEST(NmeaRx, ParsesFieldsTypeAndChecksum) {
  struct Caso {
    const char* texto;
    bool analiza;
    const char* tipo;
    int campos;
    bool hay_checksum;
    bool confirmado;
  };
  // Text before the dollar sign is skipped. The type drops the first two characters of the first
  // word, but a one-letter word stays whole. The field count includes that first word, so
  // "GPGGA,1,,3" has four. Checksum digits may be in either case, and a single digit makes the
  // line fail.
  const Caso casos[] = {
      {"xx$GPGLL,4916.45,N,12311.12,W,225444,A", true, "GLL", 7, false, false},
      {"$GPGGA,1,,3*4F trailing", true, "GGA", 4, true, false},
      {"$D,1", true, "D", 2, false, false},
      {"$PMGNCMD,END*3D\r\n", true, "GNCMD", 2, true, true},
      {"$PMGNCMD,END*3d", true, "GNCMD", 2, true, true},
      {"$PMGNCMD,END*3E", true, "GNCMD", 2, true, false},
      {"no dollar", false, "", 0, false, false},
      {"$GPGGA,1*4", false, "", 0, false, false},
      {"$*12", false, "", 0, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TComandaNMEA_Rx s;
    TErrorPr e;
    // A mismatch ends the test here, so the checks below never look at the fields of a line that
    // did not parse.
    ASSERT_EQ(s.Analiza(c.texto, e), c.analiza);
    if (!c.analiza) {
      EXPECT_TRUE(e.Reintentable);
      EXPECT_FALSE(e.Mensaje.Es_Vacia());
      EXPECT_STREQ(e.Detalle.Texto(), c.texto) << "the log shows what arrived";
      continue;
    }
    EXPECT_EQ(std::string(s.Tipo.Texto()), c.tipo);
    EXPECT_EQ(s.Num_Palabras(), c.campos);
    EXPECT_EQ(s.Hay_Checksum, c.hay_checksum);
    EXPECT_EQ(s.Checksum_Confirmado, c.confirmado);
  }
  TComandaNMEA_Rx s;
  TErrorPr e;
  ASSERT_TRUE(s.Analiza("$GPGLL,4916.45,N,,W,225444,A", e));
  // An empty field keeps its place, so the later words do not shift. Index 7 is past the last word
  // and gives an empty string too.
  EXPECT_STREQ(s.Palabra(3), "");
  EXPECT_STREQ(s.Palabra(6), "A");
  EXPECT_STREQ(s.Palabra(7), "");
}

TEST(NmeaRx, Angles) {
  struct Caso {
    const char* numero;
    const char* hemisferio;
    bool lee;
    double grados;
  };
  // The two digits before the point and the decimals are minutes, the rest degrees: 4807.038 is 48
  // + 7.038/60, or 48.1173. S and W make the result negative. A number without a decimal point is
  // refused.
  const Caso casos[] = {
      {"4807.038", "N", true, 48 + 7.038 / 60}, {"01131.000", "E", true, 11 + 31.0 / 60},
      {"4807.038", "S", true, -(48 + 7.038 / 60)}, {"4807", "N", false, 0},
      {"00030.000", "W", true, -0.5},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.numero);
    double g = 0;
    ASSERT_EQ(TComandaNMEA::Lee_Angulo(c.numero, c.hemisferio, g), c.lee);
    if (c.lee) {
      EXPECT_NEAR(g, c.grados, 1e-12);
    }
  }
}

TEST(NmeaRx, GgaFixQualityAndAltitude) {
  TAjustesPuertoNMEA ajustes;
  ajustes.Datum = -1;
  ajustes.Offset_Altitud = 2;
  TDatosGPSActual d;
  d.Sin_Reloj = true;
  TComandaNMEA_Rx s;
  TErrorPr e;
  // Quality 2 means a differential fix, so both flags are set. The port's offset is added to the
  // altitude: -12.5 + 2 gives -10.5.
  ASSERT_TRUE(s.Analiza("$GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,-12.5,M,46.9,M,,", e));
  ASSERT_TRUE(s.Lee_GGA(d, ajustes));
  EXPECT_TRUE(d.Fix);
  EXPECT_TRUE(d.Diferencial);
  EXPECT_EQ(d.Satelites, 8);
  EXPECT_NEAR(d.Alt_GPS, -10.5, 1e-4);
  EXPECT_NEAR(d.Coord.Latitud, 48 + 7.038 / 60, 1e-9);
  EXPECT_EQ(d.Hora.Hora, 12);
  EXPECT_EQ(d.Hora.Anyo, 0);  // no clock for a recorded log
  // The same data object is used again. Quality 0 clears the fix, and latitude 49 must not replace
  // the position held from before.
  ASSERT_TRUE(s.Analiza("$GPGGA,123520,4900.000,N,01131.000,E,0,08,0.9,0,M,46.9,M,,", e));
  ASSERT_TRUE(s.Lee_GGA(d, ajustes));
  EXPECT_FALSE(d.Fix);
  EXPECT_NEAR(d.Coord.Latitud, 48 + 7.038 / 60, 1e-9);  // position unchanged
  ASSERT_TRUE(s.Analiza("$GPGGA,123521,4900.000,N,01131.000,E,1,08,0.9,0,M,46.9,M,,", e));
  ASSERT_TRUE(s.Lee_GGA(d, ajustes));
  EXPECT_LT(d.Alt_GPS, -999.f);  // altitude 0 is unknown
  ASSERT_TRUE(s.Analiza("$GPGGA,123521,9900.000,N,01131.000,E,1,08,0.9,0,M,46.9,M,,", e));
  EXPECT_FALSE(s.Lee_GGA(d, ajustes));  // off the globe
}

TEST(NmeaRx, MagellanTrackSentenceRoundTrip) {
  TPuntVol p;
  p.Coord = TPuntoCoord(-0.5, 48.1173, 0);
  // The sentence carries whole metres, and the fraction is cut, so 123.9 comes back as 123.
  p.Alt_GPS = 123.9f;
  p.Hora = TTempsUTC::TTempsUTC_Fecha(2005, 3, 7, 1, 2, 3);
  TComandaNMEA s;
  s.Escribe_PMGNTRK(p);
  DString linea;
  s.Compone_Linea(linea);
  TComandaNMEA_Rx r;
  TErrorPr e;
  ASSERT_TRUE(r.Analiza(linea.Texto(), e));
  EXPECT_TRUE(r.Checksum_Confirmado);
  EXPECT_STREQ(r.Palabra(1), "4807.038");
  EXPECT_STREQ(r.Palabra(4), "W");
  TPuntVol q;
  r.Lee_PMGNTRK(q);
  // Minutes are written with three decimals, so rounding can move the latitude by up to 0.0005/60,
  // about 0.0000083 degrees, just inside the tolerance. Half a degree is exactly 30 minutes, which
  // allows the tighter check on longitude.
  EXPECT_NEAR(q.Coord.Latitud, 48.1173, 1e-5);
  EXPECT_NEAR(q.Coord.Longitud, -0.5, 1e-9);
  EXPECT_FLOAT_EQ(q.Alt_GPS, 123.f);
  EXPECT_EQ(q.Hora, p.Hora);
  // The line parses, but it stops before the second hemisphere, so the reader throws instead of
  // filling in a partial point.
  ASSERT_TRUE(r.Analiza("$PMGNTRK,4807.038,N,00030.000", e));
  EXPECT_THROW(r.Lee_PMGNTRK(q), TErrorPr);
}
