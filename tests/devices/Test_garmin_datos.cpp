// The shared encodings of Garmin records: time, semicircles with the datum
// conversion, fixed and variable character fields, the colour index and the
// record size table.
#include <gtest/gtest.h>

#include <cstring>

#include "Config_gps.h"
#include "Datums.h"
#include "Garmin_datos.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Temps.h"
#include "Test_util.h"

namespace {

TEST(DatosGarmin, TimeAndSemicircles) {
  EXPECT_EQ(Segundos_Garmin(TTemps::TTemps_Fecha(1989, 12, 31)), 0);
  // The two dates are 7304 days apart and 7304 * 86400 = 631065600, so a time before the Garmin
  // epoch comes out negative instead of being refused.
  EXPECT_EQ(Segundos_Garmin(TTemps::TTemps_Fecha(1970, 1, 1)), -631065600);
  TTemps t;
  Temps_de_Segundos_Garmin(0, t);
  EXPECT_DOUBLE_EQ(t.Segundos(), TTemps::TTemps_Fecha(1989, 12, 31).Segundos());
  // Times after 2038 in 32 bits of Garmin time.
  Temps_de_Segundos_Garmin(2000000000, t);
  // As Unix time this is 2000000000 + 631065600 = 2631065600, above the signed 32-bit limit of
  // 2147483647, so the conversion must not pass through a 32-bit Unix value.
  EXPECT_EQ(Segundos_Garmin(t), 2000000000);

  struct Caso {
    double grados;
    int32_t semi;
  };
  // One semicircle is 180/2^31 degrees, so 90 gives 2^30. 180 would give 2^31, one more than
  // int32_t holds, and has to wrap to INT32_MIN, the same meridian as -180.
  for (const Caso& c : {Caso{90, 1073741824}, Caso{-45.5, -542836144}, Caso{-180, INT32_MIN}, Caso{180, INT32_MIN},
                        Caso{0, 0}}) {
    SCOPED_TRACE(c.grados);
    EXPECT_EQ(Grados_a_Semicirculos(c.grados), c.semi);
  }
  EXPECT_DOUBLE_EQ(Semicirculos_a_Grados(1073741824), 90.0);
}

TEST(DatosGarmin, PositionsTravelInWgs84WhateverTheConfiguredDatum) {
  static test::Temp_Dir dir;
  static TConfig cfg(dir.File("gps.ini").c_str());
  TConfig* const config_antes = config;
  config = &cfg;
  const int antes = Indice_Datum_Configurado();
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(ed50, 0);
  Pon_Indice_Datum_Configurado(ed50);
  TPuntoCoord c;
  c.Asigna_Grados(TPuntoGrados(2.0, 41.0));
  int32_t pos[2];
  Coord_a_Posicion_Garmin(pos, c);
  // ED50 to WGS 84 near Barcelona moves the point about 100 m south-west.
  TPuntoGrados w(2.0, 41.0);
  DString error;
  ASSERT_TRUE(Transforma_Grados_Datum(w, ed50, 0, error));
  // Latitude travels first, although TPuntoGrados takes longitude first.
  EXPECT_EQ(pos[0], Grados_a_Semicirculos(w.y));
  EXPECT_EQ(pos[1], Grados_a_Semicirculos(w.x));
  // Fails if the datum shift is skipped and the configured degrees are sent as they are.
  EXPECT_NE(pos[0], Grados_a_Semicirculos(41.0));
  TPuntoCoord vuelta;
  EXPECT_TRUE(Posicion_Garmin_a_Coord(pos[0], pos[1], vuelta));
  TPuntoGrados g;
  vuelta.A_Grados(g);
  EXPECT_NEAR(g.x, 2.0, 1e-6);
  EXPECT_NEAR(g.y, 41.0, 1e-6);
  Pon_Indice_Datum_Configurado(antes);
  config = config_antes;
}

TEST(DatosGarmin, CharacterFields) {
  char campo[8];
  // The filler reveals a write past the field: byte 6 must still be 'x' after both calls.
  std::memset(campo, 'x', sizeof campo);
  Str_a_Garmin_Fijo(campo, 6, DString("abc.def"));
  // Letters go to upper case, the text ends at the dot and spaces fill the rest, with no
  // terminator.
  EXPECT_EQ(std::string(campo, 7), "ABC   x");
  Str_a_Garmin_Fijo(campo, 6, DString("ABCDEFGH"));
  EXPECT_EQ(std::string(campo, 7), "ABCDEFx");
  const char leido[8] = {' ', ' ', 'A', 'B', ' ', ' ', 0, 0};
  EXPECT_STREQ(Garmin_Fijo_a_Str(leido, 8).Texto(), "AB");
  EXPECT_STREQ(Garmin_Fijo_a_Str("ABCDEFGH", 6).Texto(), "ABCDEF");

  char var[165];
  EXPECT_EQ(Str_a_GarminVarios(var, 165, DString("0123456789"), DString("")), 14);
  EXPECT_EQ(std::string(var, 14), std::string("0123456789\0\0\0\0", 14));
  const std::string largo(160, 'n');
  try {
    // With an empty second string the length is the text plus 4. 160 characters would need 164 and
    // are refused, while the 159 tried below give 163 and fit.
    Str_a_GarminVarios(var, 165, DString(largo.c_str()), DString(""));
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "Error 2 in Str_a_GarminVarios");
    EXPECT_TRUE(e.Reintentable);
  }
  EXPECT_EQ(Str_a_GarminVarios(var, 165, DString(largo.substr(1).c_str()), DString("")), 163);

  // Strings cut off by the end of the data read as what there is, then empty.
  DString a("?"), b("?");
  // The length counts both terminators, 7 + 11 = 18. The next call has none in its 4 bytes, so
  // only the length can stop the read.
  GarminVarios_a_Str("NOMBRE\0COMENTARIO\0", 18, &a, &b);
  EXPECT_STREQ(a.Texto(), "NOMBRE");
  EXPECT_STREQ(b.Texto(), "COMENTARIO");
  GarminVarios_a_Str("NOMB", 4, &a, &b);
  EXPECT_STREQ(a.Texto(), "NOMB");
  EXPECT_STREQ(b.Texto(), "");
  GarminVarios_a_Str("", 0, &a, nullptr);
  EXPECT_STREQ(a.Texto(), "");
}

TEST(DatosGarmin, ColourIndexAndRecordSizes) {
  // The two directions number colours differently: 0x777700 is sent as 5 but is what 6 reads as.
  EXPECT_EQ(Indice_Garmin_de_Color(0x777700), 5u);
  EXPECT_EQ(Color_de_Indice_Garmin(6), 0x777700u);
  // A colour with no entry gives 255, while an index out of range, such as 200 below, reads as 0
  // just like index 0.
  EXPECT_EQ(Indice_Garmin_de_Color(0x123456), 255u);
  EXPECT_EQ(Color_de_Indice_Garmin(0), 0u);
  EXPECT_EQ(Color_de_Indice_Garmin(200), 0u);
  EXPECT_EQ(Color_de_Indice_Garmin(15), 0xFFFFFFu);
  EXPECT_EQ(Indice_Garmin_de_Color(0x0000FF), 9u);

  struct Caso {
    int tipo, fijo, variable;
  };
  for (const Caso& c : {Caso{100, 58, 0}, Caso{108, 48, 165}, Caso{152, 124, 0}, Caso{202, 1, 30},
                        Caso{310, 2, 51}, Caso{1007, 32, 0}}) {
    SCOPED_TRACE(c.tipo);
    int f = -1, v = -1;
    TObjetoGarmin::Tamanyo_Estructura(c.tipo, f, v);
    EXPECT_EQ(f, c.fijo);
    EXPECT_EQ(v, c.variable);
  }
  for (int tipo : {101, 601, 800, -1}) {
    SCOPED_TRACE(tipo);
    int f, v;
    try {
      TObjetoGarmin::Tamanyo_Estructura(tipo, f, v);
      ADD_FAILURE();
    } catch (const TErrorPr& e) {
      EXPECT_EQ(std::string(e.Mensaje.Texto()), "Unknown Garmin structure D" + std::to_string(tipo));
    }
  }
  // A record buffer starts cleared.
  TDatosLen d(48);
  for (int i = 0; i < d.Len(); ++i) EXPECT_EQ(d[i], 0);
}

}  // namespace
