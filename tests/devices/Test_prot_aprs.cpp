/*
 * Passes whole received lines to Decodifica_Linea_APRS and checks the result code, the record and
 * the error text. A line ends as a position, as no position or as an error; in these cases the
 * error comes from an NMEA payload with a bad checksum section. The first test goes through the
 * position formats with a table, the second through NMEA sentences carried as payload.
 */
#include <gtest/gtest.h>

#include <string>

#include "Datos_gps_actual.h"
#include "Prot_aprs.h"

TEST(Aprs, PositionFormats) {
  struct Caso {
    const char* linea;
    TResultadoAPRS resultado;
    double lat, lon;
    bool fix;
    const char* comentario;
  };
  // 4027.55 is 40 + 27.55 / 60 = 40.459167 degrees, and west or south turns the sign. The object
  // row expects the sending station as the name, not OBJNAME. Position 0, 0 is still returned as a
  // position, but without a fix.
  const Caso casos[] = {
      {"EA1ABC>APRS,WIDE2-2:!4027.55N/00342.10W>comment", TResultadoAPRS::Posicion, 40.459167, -3.701667, true,
       ">comment"},
      {"  EA1ABC>APRS,WIDE2-2:=4027.55N/00342.10e>  ", TResultadoAPRS::Posicion, 40.459167, 3.701667, true, ">"},
      {"EA1ABC>APRS:@092345z4027.55N/00342.10W>", TResultadoAPRS::Posicion, 40.459167, -3.701667, true, ">"},
      {"EA1ABC>APRS:;OBJNAME  *092345z4027.55S\\00342.10W>x", TResultadoAPRS::Posicion, -40.459167, -3.701667,
       true, ">x"},
      {"EA1ABC>APRS:;OBJNAME  #092345z4027.55N/00342.10W>", TResultadoAPRS::Sin_Posicion, 0, 0, false, ""},
      {"EA1ABC>APRS:!0000.00N/00000.00E>", TResultadoAPRS::Posicion, 0, 0, false, ">"},
      {"EA1ABC>APRS:!4027.55X/00342.10W>", TResultadoAPRS::Sin_Posicion, 0, 0, false, ""},
      {"EA1ABC>APRS:!4027.55N|00342.10W>", TResultadoAPRS::Sin_Posicion, 0, 0, false, ""},
      {"no station here", TResultadoAPRS::Sin_Posicion, 0, 0, false, ""},
      {"EA1ABC>APRS no payload", TResultadoAPRS::Sin_Posicion, 0, 0, false, ""},
      // Mic-E: destination S32UPT is 33 25.04 N, +100 and west; payload longitude 12 (+100) 07.74.
      {"N0CALL>S32UPT,WIDE:`(_fn\"Oj/", TResultadoAPRS::Posicion, 33.417333, -112.129, true, ""},
      // Compressed: /5L!!<*e7> from the protocol's own example (49.5 N, -72.75).
      {"N0CALL>APRS:/5L!!<*e7>7P[}", TResultadoAPRS::Posicion, 49.5, -72.75, true, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    TDatosGPSActual d;
    TErrorPr e;
    ASSERT_EQ(Decodifica_Linea_APRS(c.linea, d, e, -1), c.resultado);
    // For the other results the remaining columns are mere fillers.
    if (c.resultado != TResultadoAPRS::Posicion) continue;
    EXPECT_NEAR(d.Coord.Latitud, c.lat, 1e-4);
    EXPECT_NEAR(d.Coord.Longitud, c.lon, 1e-4);
    EXPECT_EQ(d.Fix, c.fix);
    // The station names in the table have six characters, which substr relies on. Leading blanks
    // must not become part of the name.
    EXPECT_EQ(std::string(d.Id_Movil.Texto()), c.linea[0] == ' ' ? "EA1ABC" : std::string(c.linea).substr(0, 6));
    EXPECT_EQ(std::string(d.Comentario.Texto()), c.comentario);
    // Rows without a time in the text must get one as well.
    EXPECT_FALSE(d.Hora.Es_Nulo());
  }
}

TEST(Aprs, NmeaPayloads) {
  TDatosGPSActual d;
  TErrorPr e;
  // No checksum at all is accepted here; the next two calls show that one digit, or two that do
  // not match, is an error.
  ASSERT_EQ(Decodifica_Linea_APRS("EA1ABC>APRS:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", d,
                                   e, -1),
            TResultadoAPRS::Posicion);
  // 4807.038 is 48 degrees and 7.038 minutes, 48.1173 in decimal degrees.
  EXPECT_NEAR(d.Coord.Latitud, 48 + 7.038 / 60, 1e-9);
  EXPECT_NEAR(d.Alt_GPS, 545.4, 1e-3);
  EXPECT_EQ(d.Hora.Hora, 12);
  EXPECT_EQ(Decodifica_Linea_APRS("EA1ABC>APRS:$GPGGA,1*4", d, e, -1), TResultadoAPRS::Error);
  EXPECT_EQ(std::string(e.Mensaje.Texto()), "Error in NMEA message in checksum section");
  EXPECT_EQ(Decodifica_Linea_APRS("EA1ABC>APRS:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00",
                                   d, e, -1),
            TResultadoAPRS::Error);
}
