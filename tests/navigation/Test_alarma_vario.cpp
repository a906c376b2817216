// Field alarms read, fire, bound and write themselves in gps.ini; the vario
// table reads variosound.dat and interpolates a climb rate into a beep.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Alarma_campo.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Pitidos_vario.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Test_util.h"

namespace {

// Swaps the global config for one on a gps.ini in a fresh temporary folder, because the alarms
// read and write through that global. The folder is declared before the config, so the config is
// destroyed while its folder still exists.
class Alarmas : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
  }
  void TearDown() override { config = anterior_; }
  // The ASSERT sits in a void helper, so a failed write ends only this helper; the calling test
  // runs on.
  void Guarda(const char* seccion, const char* clave, const char* valor) {
    ASSERT_TRUE(config->Graba_Valor(seccion, clave, valor));
  }
  DString Guardado(const char* seccion, const char* clave) {
    DString v;
    config->Lee_Valor(v, seccion, clave);
    return v;
  }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

TEST_F(Alarmas, SieteElementosDisparanPorEncimaYSuenan) {
  // From the second field on: upper limit on, its value, lower limit on, its value, sound on,
  // sound file. Here the upper limit is on at 120 and the lower one is off, so its 0 is not looked
  // at.
  Guarda("Alarms", "21", "1,1,120.00000000,0,0.00000000,1,/home/u/sounds/alarm.wav");
  TAlarmaCampo a("Alarms");
  a.Lee(21);
  EXPECT_EQ(a.Id_Campo, 21);
  EXPECT_FALSE(a.Salta(119.9));
  EXPECT_FALSE(a.Salta(120.0));
  EXPECT_TRUE(a.Salta(120.1));
  EXPECT_FALSE(a.Salta(-1e9));  // lower limit off
  EXPECT_TRUE(a.Sonido_Activo);
  EXPECT_STREQ(a.Fichero_Sonido.Cadena.Texto(), "/home/u/sounds/alarm.wav");
}

TEST_F(Alarmas, CincoElementosPonenAmbosLimitesYQuitanElSonido) {
  // Five fields stop after the limits. The sound flag is set before Lee so that the read has
  // something to switch off.
  Guarda("Alarms", "62", "1,1,5,1,-2");
  TAlarmaCampo a("Alarms");
  a.Sonido_Activo = true;
  a.Lee(62);
  EXPECT_TRUE(a.Superior_Activo);
  EXPECT_TRUE(a.Inferior_Activo);
  EXPECT_DOUBLE_EQ(a.Limite_Superior, 5.0);
  EXPECT_DOUBLE_EQ(a.Limite_Inferior, -2.0);
  EXPECT_FALSE(a.Sonido_Activo);
  EXPECT_TRUE(a.Salta(5.01));
  EXPECT_TRUE(a.Salta(-2.01));
  EXPECT_FALSE(a.Salta(-2.0));
  // NaN fires, as "not within the limits" does. A plain v > 5 || v < -2 is false for NaN and would
  // stay silent.
  EXPECT_TRUE(a.Salta(std::numeric_limits<double>::quiet_NaN()));
}

TEST_F(Alarmas, CuatroElementosOVacioNoCambianNada) {
  Guarda("Alarms", "41", "1,1,5,1");
  TAlarmaCampo a("Alarms");
  a.Limite_Superior = 7;
  a.Sonido_Activo = true;
  a.Lee(41);
  a.Lee(999);  // no key, and none left behind
  EXPECT_EQ(a.Id_Campo, 999);
  DString v;
  EXPECT_FALSE(config->Lee_Valor(v, "Alarms", "999"));
  EXPECT_FALSE(a.Superior_Activo);
  EXPECT_DOUBLE_EQ(a.Limite_Superior, 7.0);
  EXPECT_TRUE(a.Sonido_Activo);
}

TEST_F(Alarmas, GrabaConOchoDecimalesYSeReleeEnSuSeccion) {
  TAlarmaCampo a("Colorv");
  // Nothing is stored for 62 yet; the call still sets the id, which Graba, taking no argument,
  // uses as its key.
  a.Lee(62);
  a.Superior_Activo = true;
  a.Limite_Superior = 2.5;
  a.Inferior_Activo = false;
  a.Limite_Inferior = -1.25;
  a.Sonido_Activo = true;
  a.Fichero_Sonido.Asigna("/tmp/a,b/beep, loud.wav");
  a.Graba();
  // Six commas end the first six fields, and the rest of the line is the file name with its own
  // commas. The name must therefore stay the last field.
  EXPECT_EQ(Guardado("Colorv", "62"), "1,1,2.50000000,0,-1.25000000,1,/tmp/a,b/beep, loud.wav");
  EXPECT_TRUE(Guardado("Alarms", "62").Es_Vacia());
  // A name holding commas comes back whole.
  TAlarmaCampo b("Colorv");
  b.Lee(62);
  EXPECT_STREQ(b.Fichero_Sonido.Cadena.Texto(), "/tmp/a,b/beep, loud.wav");
  EXPECT_DOUBLE_EQ(b.Limite_Superior, 2.5);
  EXPECT_DOUBLE_EQ(b.Limite_Inferior, -1.25);
  EXPECT_TRUE(b.Sonido_Activo);
}

// Acota only narrows the range it is given, and only by a limit whose flag is on: -10..10 becomes
// -1..1, while 0..0.5 stays as it is.
TEST_F(Alarmas, AcotaSoloConLimitesActivos) {
  TAlarmaCampo a("Colorv");
  double mn = -10, mx = 10;
  a.Limite_Superior = 1;
  a.Limite_Inferior = -1;
  a.Acota(mn, mx);
  EXPECT_DOUBLE_EQ(mn, -10);
  EXPECT_DOUBLE_EQ(mx, 10);
  a.Superior_Activo = a.Inferior_Activo = true;
  a.Acota(mn, mx);
  EXPECT_DOUBLE_EQ(mn, -1);
  EXPECT_DOUBLE_EQ(mx, 1);
  double mn2 = 0, mx2 = 0.5;  // already inside
  a.Acota(mn2, mx2);
  EXPECT_DOUBLE_EQ(mn2, 0);
  EXPECT_DOUBLE_EQ(mx2, 0.5);
}

// The table reads variosound.dat from the program folder in its constructor, so the folder is
// redirected before a test makes one.
class Vario : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
  }
  void TearDown() override { plat::Set_Program_Folder(anterior_); }
  test::Temp_Dir carpeta_;
  std::string anterior_;
};

TEST_F(Vario, InterpolaEntreFilasDelFichero) {
  // Mixes CR LF, LF and a lone CR as line ends. In the last line the empty field is dropped and
  // the extra 9 ignored, which leaves 2.5, 1000, 100, 100.
  test::Write_File(carpeta_.File("variosound.dat"), "0.5,600,200,400\r\n\r\n1.0,700,150\n2.5,,1000,100,100,9\r");
  TPitidosVario v;
  ASSERT_EQ(v.Filas.Num_Elems(), 2);  // the three-field line is ignored
  struct Caso {
    double vario;
    int frecuencia, duracion, pausa;
  };
  // 1.5 lies halfway between the rows 0.5 and 2.5: 600 + 0.5 * 400 = 800, 200 - 50 = 150 and 400 -
  // 150 = 250. Both ends belong to the range; outside it the result is zeros, not an
  // extrapolation.
  const Caso casos[] = {
      {1.5, 800, 150, 250}, {0.5, 600, 200, 400}, {2.5, 1000, 100, 100}, {3.0, 0, 0, 0}, {0.3, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.vario);
    int32_t f = -1, d = -1, p = -1;
    v.Valores(c.vario, f, d, p);
    EXPECT_EQ(f, c.frecuencia);
    EXPECT_EQ(d, c.duracion);
    EXPECT_EQ(p, c.pausa);
  }
  // At 0.1 or less: no tone, the caller's length and pause stay.
  int32_t f = 5, d = 77, p = 88;
  v.Valores(0.05, f, d, p);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(d, 77);
  EXPECT_EQ(p, 88);
}

TEST_F(Vario, FilasIgualesONoAscendentesNoFormanPareja) {
  TPitidosVario v;
  EXPECT_EQ(v.Filas.Num_Elems(), 0);  // no file
  v.Texto = "1.0,500,100,100\n1.0,900,300,300\n3.0,1100,50,50\n";
  // A changed Texto takes effect only through Analiza, which replaces the rows of the earlier
  // text.
  v.Analiza();
  int32_t f, d, p;
  v.Valores(1.0, f, d, p);  // the equal pair is skipped; (1.0, 3.0) serves
  EXPECT_EQ(f, 900);
  // A descending pair is never used: 1.5 lies in (2.0, 1.0) but is taken
  // from (1.0, 3.0).
  v.Texto = "2.0,800,100,100\n1.0,400,300,300\n3.0,2400,50,50\n";
  v.Analiza();
  v.Valores(1.5, f, d, p);
  // 400 + 0.25 * 2000 = 900; the descending pair would have given 600.
  EXPECT_EQ(f, 900);
  v.Valores(2.0, f, d, p);
  // Halfway from 1.0 to 3.0: 400 + 0.5 * 2000 = 1400, not the 800 of the row that holds 2.0
  // itself.
  EXPECT_EQ(f, 1400);
  EXPECT_EQ(d, 175);
  v.Valores(0.8, f, d, p);  // below every ascending pair
  EXPECT_EQ(f, 0);
}

TEST_F(Vario, GuardaElTextoEnteroYLoReleeOtraTabla) {
  TPitidosVario v;
  v.Texto = "0.2,400,300,300\r\n4.0,1400,80,40\r\n";
  ASSERT_TRUE(v.Guarda());
  EXPECT_EQ(test::Read_File(carpeta_.File("variosound.dat")), "0.2,400,300,300\r\n4.0,1400,80,40\r\n");
  TPitidosVario w;
  EXPECT_EQ(w.Texto, v.Texto);
  EXPECT_EQ(w.Filas.Num_Elems(), 2);
}

}  // namespace
