/*
 * Pins down how a single track point behaves when built with a null parent: which altitude it
 * reports, how its validity letter relates to its state bits, and what numeric field ids read and
 * write. Field values travel through a TValCampo, which holds both a number and a text, so a check
 * often reuses the object that an earlier call filled. Later cases cover what copying and
 * assigning carry over or reset, and the last one covers the column ranges kept by the field list.
 * The altitude test swaps the global configuration for a temporary one while it runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Config_gps.h"
#include "Datos_extra_campos.h"
#include "Punt_vol.h"
#include "Test_util.h"

namespace {

// Points the global config at a private one and puts the old pointer back at the end of the scope,
// so a failing check cannot leave the setting behind for other tests.
struct Config_Temporal {
  // Declared before cfg because cfg is built from a path inside this directory; members are
  // destroyed in reverse, so the directory also outlives cfg.
  test::Temp_Dir dir;
  TConfig cfg;
  TConfig* antes;
  Config_Temporal() : cfg(dir.File("gps.ini").c_str()), antes(config) { config = &cfg; }
  ~Config_Temporal() { config = antes; }
};

TEST(PuntVol, AltitudeChoice) {
  Config_Temporal c;
  TPuntVol p(nullptr);
  EXPECT_FLOAT_EQ(p.Altitud(), -1.f);  // new point: the coordinate's altitude
  // Mode 0 takes the barometric altitude first and mode 1 the GPS one: with 500 and 480 they give
  // 480 and 500. A value of -999 or -9000 counts as absent, so the other sensor is used. The
  // coordinate's 1200 is reported when both sensors are absent, but in the last row GPS 500 beats
  // the coordinate's 700.
  struct Caso {
    float coord, gps, baro;
    int modo;
    float esperada;
  } casos[] = {
      {-1, 500, 480, 0, 480},   {-1, 500, 480, 1, 500},     {-1, -999, 300, 0, 300},
      {-1, 300, -999, 0, 300},  {1200, -9000, -9000, 0, 1200}, {-1, -9000, 250, 1, 250},
      {700, 500, -9000, 1, 500},
  };
  for (const Caso& k : casos) {
    c.cfg.Altitude_Mode_Baro_GPS.Set_Valor(k.modo);
    p.Coord.Altitud = k.coord;
    p.Alt_GPS = k.gps;
    p.Alt_Baro = k.baro;
    EXPECT_FLOAT_EQ(p.Altitud(), k.esperada) << k.coord << " " << k.gps << " " << k.baro << " " << k.modo;
  }
}

TEST(PuntVol, ValidityLetter) {
  TPuntVol p(nullptr);
  EXPECT_EQ(p.Letra_Validez(-9000), 'A');
  p.Pon_Validez('V');
  // 'V' leaves bits 3 and 4 set and bits 0 to 2 clear, giving 0x18 under the mask; 'A' at the end
  // sets all five, giving 0x1F.
  EXPECT_EQ(p.Estado & 0x1F, 0x18);
  p.Estado = 0xFF;
  EXPECT_EQ(p.Letra_Validez(500), 'V');  // the stored letter wins
  // Zero means no stored letter, so the letter now comes from Estado and the altitude passed in.
  p.Validez = 0;
  EXPECT_EQ(p.Letra_Validez(500), 'A');
  p.Estado = 0x19;  // position and fix bits, no altitude bits
  EXPECT_EQ(p.Letra_Validez(500), 'A');
  EXPECT_EQ(p.Letra_Validez(-200), 'V');
  p.Pon_Validez('A');
  EXPECT_EQ(p.Estado & 0x1F, 0x1F);
}

TEST(PuntVol, FieldValues) {
  TPuntVol p(nullptr);
  TValCampo v;
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(13, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "-");
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(38, v, true, false));
  // Field 38 shows the lowest bit of Estado, which is set in a new point.
  EXPECT_STREQ(v.Texto.Texto(), "1");
  EXPECT_DOUBLE_EQ(v.Valor(), 1.0);
  p.Coord.Altitud = 1200;
  p.Alt_Suelo = 800;
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(36, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 400);
  p.Coord.Altitud = -9000;
  // Without a valid coordinate altitude the height above ground reads 0, not -9000 - 800 = -9800.
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(36, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 0);
  // No parent to answer a track field.
  EXPECT_FALSE(p.Retorna_Val_Campo_Global(3, v, true, false));
}

TEST(PuntVol, FieldAssignments) {
  TPuntVol p(nullptr);
  TValCampo v;
  v.Pon_Valor(12.75);
  EXPECT_TRUE(p.Asigna_Val_Campo(9, v));
  EXPECT_EQ(p.Dir_Viento, 12);
  v.Pon_Valor(0);
  // Clears just bit 0: 0xFF becomes 0xFE. The same zero in v then serves for field 5.
  EXPECT_TRUE(p.Asigna_Val_Campo(38, v));
  EXPECT_EQ(p.Estado, 0xFE);
  EXPECT_TRUE(p.Asigna_Val_Campo(5, v));
  EXPECT_EQ(p.Continua, 0);
  v.Pon_Valor(-3.5);
  EXPECT_TRUE(p.Asigna_Val_Campo(13, v));
  // Truncated towards zero; rounding down would give -4.
  EXPECT_EQ(p.Satelites, -3);
  v.Texto = "2024-05-06 07:08:09";
  EXPECT_TRUE(p.Asigna_Val_Campo(1, v));
  EXPECT_EQ(p.Hora.Anyo, 2024);
  EXPECT_EQ(p.Hora.Dia, 6);
  v.Texto = "10:11:12";
  EXPECT_TRUE(p.Asigna_Val_Campo(2, v));
  EXPECT_EQ(p.Hora.Minuto, 11);
  EXPECT_TRUE(p.Es_Campo_Editable(1));
  EXPECT_FALSE(p.Es_Campo_Editable(14));
}

TEST(PuntVol, CopyKeepsOwnDistanceAndSection) {
  TPuntVol a(nullptr);
  a.Distancia = 1234;
  a.Alt_Suelo_3D = 55;
  a.Alt_GPS = 321;
  a.Hora = TTempsUTC::TTempsUTC_Fecha(2020, 1, 2, 3, 4, 5);
  // The section data hangs from a raw pointer, so a copy needs an object of its own; sharing it
  // would tie the two points to one owner.
  a.Datos_Tramo = new TDatosTramoTrack;
  a.Datos_Tramo->Nombre = "tramo";
  a.Datos_Tramo->Ancho = 3;
  TPuntVol b(nullptr, a);
  EXPECT_FLOAT_EQ(b.Distancia, -1.f);
  EXPECT_FLOAT_EQ(b.Alt_Suelo_3D, -1.f);
  EXPECT_FLOAT_EQ(b.Alt_GPS, 321.f);
  EXPECT_TRUE(b.Hora == a.Hora);
  ASSERT_NE(b.Datos_Tramo, nullptr);
  EXPECT_NE(b.Datos_Tramo, a.Datos_Tramo);
  EXPECT_STREQ(b.Datos_Tramo->Nombre.Texto(), "tramo");
  EXPECT_EQ(b.Datos_Tramo->Ancho, 3);
  TPuntVol sin(nullptr);
  EXPECT_TRUE(sin.Copia_En(33, &b));
  EXPECT_EQ(b.Datos_Tramo, nullptr);
}

// The values few points have live out of line: defaults read back without a
// value set, setting a default keeps it, copies and assignments carry every
// value over and clear the ones the source lacks, and the field ids reach
// them as before.
TEST(PuntVol, RareValuesOutOfLine) {
  TPuntVol a(nullptr);
  EXPECT_FLOAT_EQ(a.RPM(), -1.f);
  EXPECT_FLOAT_EQ(a.Temperatura(), -1.f);
  EXPECT_EQ(a.Pulso(), 0);
  EXPECT_EQ(a.Datos_Extra(), nullptr);
  EXPECT_EQ(a.Aceleracion().x, 0);
  a.Pon_RPM(-1.f);
  a.Pon_Pulso(0);
  // -0.0 compares equal to the default 0, yet its sign has to survive. A shortcut that skips
  // values equal to the default would lose it.
  a.Pon_Aceleracion(vector3D(-0.0, 0, 0));
  EXPECT_TRUE(std::signbit(a.Aceleracion().x));
  TValCampo v;
  v.Pon_Valor(88.5);
  EXPECT_TRUE(a.Asigna_Val_Campo(94, v));
  v.Pon_Valor(290.25);
  EXPECT_TRUE(a.Asigna_Val_Campo(11, v));
  v.Pon_Valor(131);
  EXPECT_TRUE(a.Asigna_Val_Campo(56, v));
  v.Pon_Valor(1.5);
  // Field 51 writes the y component alone, so the negative zero in x must still be there
  // afterwards.
  EXPECT_TRUE(a.Asigna_Val_Campo(51, v));
  a.Crea_Datos_Extra().Asigna_Val_Campo_Texto(5000, "x", 7);
  ASSERT_TRUE(a.Retorna_Val_Campo_Global(94, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 88.5);
  ASSERT_TRUE(a.Retorna_Val_Campo_Global(56, v, true, false));
  EXPECT_STREQ(v.Texto.Texto(), "131");
  ASSERT_TRUE(a.Retorna_Val_Campo_Global(51, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 1.5);
  EXPECT_TRUE(std::signbit(a.Aceleracion().x));

  TPuntVol b(nullptr, a);
  EXPECT_FLOAT_EQ(b.RPM(), 88.5f);
  EXPECT_FLOAT_EQ(b.Temperatura(), 290.25f);
  EXPECT_EQ(b.Pulso(), 131);
  EXPECT_EQ(b.Aceleracion().y, 1.5);
  ASSERT_NE(b.Datos_Extra(), nullptr);
  EXPECT_NE(b.Datos_Extra(), a.Datos_Extra());
  EXPECT_GE(b.Datos_Extra()->Busca_Campo(5000), 0);
  // Back to the defaults from a point without them, and again with them.
  b = TPuntVol(nullptr);
  EXPECT_FLOAT_EQ(b.RPM(), -1.f);
  EXPECT_FLOAT_EQ(b.Temperatura(), -1.f);
  EXPECT_EQ(b.Pulso(), 0);
  EXPECT_EQ(b.Aceleracion().y, 0);
  EXPECT_EQ(b.Datos_Extra(), nullptr);
  b = a;
  EXPECT_EQ(b.Pulso(), 131);
  // Returning one value to its default must not discard the others kept with it.
  b.Pon_Pulso(0);
  EXPECT_EQ(b.Pulso(), 0);
  EXPECT_FLOAT_EQ(b.RPM(), 88.5f);
}

TEST(CamposPuntVol, ColumnsAndRemoval) {
  TCamposPuntVol c;
  c.Anyade_Campo(14, -1);
  ASSERT_EQ(c.Num_Elems(), 1);
  // A width of -1 asks for the field's own width: 36 to 43, both included, is 8 columns. Adding
  // field 14 again, or field 10 with -1, leaves the list as it was.
  EXPECT_EQ(c.Elem(0).Primera, 36);
  EXPECT_EQ(c.Elem(0).Ultima, 43);
  c.Anyade_Campo(14, -1);
  c.Anyade_Campo(10, -1);
  EXPECT_EQ(c.Num_Elems(), 1);

  TCamposPuntVol d;
  d.Anyade_Campo(10, 3);
  d.Anyade_Campo(11, 5);
  d.Anyade_Campo(13, 2);
  EXPECT_EQ(d.Elem(1).Primera, 39);
  EXPECT_EQ(d.Elem(1).Ultima, 43);
  EXPECT_EQ(d.Busca_Campo(13), 2);
  // Widths 3, 5 and 2 gave 36-38, 39-43 and 44-45. Removing the first closes the gap, so the
  // others move to 36-40 and 41-42 with their widths unchanged.
  d.Quita_Campo(0);
  ASSERT_EQ(d.Num_Elems(), 2);
  EXPECT_EQ(d.Elem(0).Id, 11);
  EXPECT_EQ(d.Elem(0).Primera, 36);
  EXPECT_EQ(d.Elem(0).Ultima, 40);
  EXPECT_EQ(d.Elem(1).Primera, 41);
  EXPECT_EQ(d.Elem(1).Ultima, 42);
  TCamposPuntVol e;
  e.Copia(d);
  EXPECT_EQ(e.Num_Elems(), 2);
  EXPECT_EQ(e.Elem(1).Id, 13);
}

}  // namespace
