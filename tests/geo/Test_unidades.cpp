/*
 * Checks the unit tables behind Unidades: names, factors, conversions, rounding, distance texts
 * and the lists offered to the user. A kind of quantity, such as 1 for distance, leads to a unit
 * code, such as 11 for Km, and the user's choice is stored in gps.ini as an offset from the first
 * code of the group. The lookups read that choice through the global config, so the fixture
 * installs a TConfig of its own and puts the previous pointer back at the end. Use rewrites the
 * file and reloads it, and whatever is asked afterwards follows the new settings.
 */
#include <gtest/gtest.h>

#include "Config_gps.h"
#include "Controles_qor.h"
#include "Plat_ini.h"
#include "Test_util.h"
#include "Unidades.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A configuration of its own in a fresh folder, installed as the program's.
class Units : public ::testing::Test {
 protected:
  test::Temp_Dir dir;
  // Built from dir, so it must be declared after it: members are initialised in order of
  // declaration.
  std::string file = dir.File("gps.ini");
  // Taken when the fixture is constructed, before SetUp replaces the global pointer.
  TConfig* anterior = config;
  std::unique_ptr<TConfig> cfg;

  void SetUp() override { Use(""); }
  void TearDown() override {
    // The global pointer is restored before the object is destroyed, so it never points at a dead
    // configuration. This also undoes a test that set config to null.
    config = anterior;
    cfg.reset();
    plat::Ini_Forget(file);
  }
  // Starts again from a gps.ini holding these lines of [Units] and [Mapa].
  void Use(const std::string& units, const std::string& mapa = "") {
    config = anterior;
    cfg.reset();
    plat::Ini_Forget(file);
    // The section header is joined straight on to units, so a non-empty units must end in a
    // newline. With both texts empty the sections hold no keys and the defaults apply.
    test::Write_File(file, "[Units]\n" + units + "[Mapa]\n" + mapa);
    cfg = std::make_unique<TConfig>(file.c_str());
    config = cfg.get();
  }
};

// Whether the call throws the C text "Error".
template <class F>
bool Throws_Error(F f) {
  // Only a thrown C string is caught. Another text gives false, and an exception of another type
  // passes through and fails the test.
  try {
    f();
  } catch (const char* e) {
    return std::string(e) == "Error";
  }
  return false;
}

// A list held in memory in place of a window control, so tests can look at the items and set the
// selection directly. A selection of -1 means none, and Texto_Item needs an index within the list.
struct Combo : TComboQOR {
  std::vector<std::string> items;
  int sel = -1;
  void Vacia() override { items.clear(), sel = -1; }
  void Anade(const char* t) override { items.push_back(t); }
  int Num_Items() const override { return int(items.size()); }
  std::string Texto_Item(int i) const override { return items[size_t(i)]; }
  int Seleccion() const override { return sel; }
  void Selecciona(int i) override { sel = i; }
};

const double Pi = 3.14159265358979323846;

}  // namespace

TEST_F(Units, NamesAndFactorsOfTheTable) {
  struct Caso {
    int codigo;
    const char* nombre;
    double factor;
  };
  // A factor turns one unit into the base unit of its group. Speeds are built from lengths: MPH is
  // the mile divided by 3600 and ft/min is the foot divided by 60.
  const Caso casos[] = {
      {0, "", 1},
      {10, "m", 1},
      {12, "Mi", 1609.370878864},
      {13, "nm", 1853.32},
      {15, "brazas", 1.8288},
      {22, "MPH", 1609.370878864 * 0.0002777777777777778},
      {23, "kt", 1853.32 * 0.0002777777777777778},
      {24, "ft/min", 0.3048 * 0.016666666666666666},
      {40, "\xC2\xBA", 0.017453292519943295},
      {50, "m/s\xC2\xB2", 1},
      {53, "cent_m/s\xC2\xB2", 0.01},
      {71, "%", 0.01},
      {102, "h", 3600},
      {112, "Km\xC2\xB2", 1000000},
      {135, "KWh", 3600000},
      {136, "Kg", 1},
  };
  for (const auto& c : casos) {
    EXPECT_STREQ(Unidades.Nombre_Unidad(c.codigo), c.nombre) << c.codigo;
    EXPECT_DOUBLE_EQ(Unidades.Factor(c.codigo), c.factor) << c.codigo;
  }
  // The literal is split because C is a hexadecimal digit: joined, it would be read as part of the
  // escape. Temperatures are tested apart from the table since they have names but no factor.
  EXPECT_STREQ(Unidades.Nombre_Unidad(30), "\xC2\xBA" "C");
  EXPECT_STREQ(Unidades.Nombre_Unidad(31), "\xC2\xBA" "F");
  EXPECT_STREQ(Unidades.Nombre_Unidad(81), "");
  // The map scale has an empty name unless the second argument asks for its pattern.
  EXPECT_STREQ(Unidades.Nombre_Unidad(81, true), "1:XXX.XXX");
  EXPECT_DOUBLE_EQ(Unidades.Factor(91), 1);
  // Codes before, between and after the groups are refused, not answered with an empty name. Code
  // 0, in the table above, is a valid unit without a name.
  for (int codigo : {-1, 1, 9, 16, 27, 33, 42, 54, 83, 92, 103, 113, 123, 137, 1000})
    EXPECT_TRUE(Throws_Error([&] { Unidades.Nombre_Unidad(codigo); })) << codigo;
  for (int codigo : {30, 31, 32, 16, 137})
    EXPECT_TRUE(Throws_Error([&] { Unidades.Factor(codigo); })) << codigo;
  // Code 91 is the reverse of the temperatures: it has a factor, but asking for its name throws.
  EXPECT_TRUE(Throws_Error([&] { Unidades.Nombre_Unidad(91); }));
}

TEST_F(Units, MapScaleFactorFollowsTheScreenResolution) {
  // The resolution is in millimetres per pixel, and 0.001 brings it to metres.
  EXPECT_DOUBLE_EQ(Unidades.Factor(81), 0.48 * 0.001);
  Use("", "Resolucion_Pant_mmPIX=0.25\n");
  EXPECT_DOUBLE_EQ(Unidades.Factor(81), 0.25 * 0.001);
  config = nullptr;  // before start-up: the default resolution
  EXPECT_DOUBLE_EQ(Unidades.Factor(81), 0.48 * 0.001);
}

TEST_F(Units, KindsTheirDefaultBaseAndExchangeUnits) {
  struct Caso {
    int tipo, usuario, base, igc;
  };
  // User and base units often differ: temperature shows degrees Celsius (30) and is kept in kelvin
  // (32), angles show degrees (40) and are kept in radians (41). Kind 16 is absent here because it
  // is refused below.
  const Caso casos[] = {
      {0, 0, 0, 0},       {1, 11, 10, 11},    {2, 10, 10, 10},    {3, 21, 20, 21},
      {4, 20, 20, 20},    {5, 30, 32, 32},    {6, 40, 41, 40},    {7, 50, 50, 53},
      {8, 10, 10, 11},    {9, 60, 60, 60},    {10, 100, 0, 0},    {11, 70, 0, 0},
      {12, 71, 70, 70},   {13, 80, 0, 0},     {14, 90, 0, 0},     {15, 102, 100, 100},
      {17, 110, 110, 110}, {18, 0, 0, 0},     {19, 0, 0, 0},      {20, 120, 0, 0},
      {21, 121, 0, 0},    {22, 122, 0, 0},    {23, 130, 0, 0},    {24, 136, 136, 136},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Unidades.Unidad_Usuario(c.tipo), c.usuario) << c.tipo;
    EXPECT_EQ(Unidades.Unidad_Base(c.tipo), c.base) << c.tipo;
    EXPECT_EQ(Unidades.Unidad_IGC(c.tipo), c.igc) << c.tipo;
  }
  for (int tipo : {-1, 16, 25, 100}) {
    EXPECT_TRUE(Throws_Error([&] { Unidades.Unidad_Usuario(tipo); })) << tipo;
    EXPECT_TRUE(Throws_Error([&] { Unidades.Unidad_Base(tipo); })) << tipo;
  }
}

TEST_F(Units, UserUnitsComeFromTheUnitsSection) {
  Use("Unidad_Distancia=3\nUnidad_Anillo=4\nUnidad_Velocidad=2\nUnidad_Alturas=4\n"
      "Unidad_Vario=4\nUnidad_Temperatura=2\nUnidad_Aceleracion=1\nUnidad_Escala_Mapa=1\n"
      "Unidad_Area=2\nUnidad_Energia=5\n");
  // Each code is the first of the group plus the stored offset: distance 10 + 3 = 13, speed 20 + 2
  // = 22, map scale 80 + 1 = 81, energy 130 + 5 = 135. Kinds 1, 2 and 8 share the length group but
  // each has its own key.
  const std::pair<int, int> casos[] = {{1, 13}, {8, 14}, {3, 22}, {2, 14}, {4, 24},
                                       {5, 32},     {7, 51}, {13, 81}, {17, 112}, {23, 135}};
  for (auto [tipo, codigo] : casos) EXPECT_EQ(Unidades.Unidad_Usuario(tipo), codigo) << tipo;
  EXPECT_STREQ(Unidades.Nombre_Unidad_Usuario(1), "nm");
  EXPECT_STREQ(Unidades.Nombre_Unidad_Usuario(13), "");
  EXPECT_EQ(Unidades.Decimales_Usuario(1), 3);
  EXPECT_EQ(Unidades.Decimales_Usuario(8), 0);
}

TEST_F(Units, AStoredUnitTheKindDoesNotOfferGivesItsDefault) {
  // Offsets naming no unit the kind offers: 19, m/min for speed, 33, -7, 380.
  Use("Unidad_Distancia=9\nUnidad_Velocidad=5\nUnidad_Temperatura=3\nUnidad_Alturas=-7\n"
      "Unidad_Energia=250\nUnidad_Escala_Mapa=abc\n");
  EXPECT_EQ(Unidades.Unidad_Usuario(1), 11);
  EXPECT_EQ(Unidades.Unidad_Usuario(3), 21);
  EXPECT_EQ(Unidades.Unidad_Usuario(5), 30);
  EXPECT_EQ(Unidades.Unidad_Usuario(2), 10);
  EXPECT_EQ(Unidades.Unidad_Usuario(23), 130);
  EXPECT_EQ(Unidades.Unidad_Usuario(13), 80);  // "abc" reads as 0: the first of the group
  // Conversions must use the same default as the lookup: 1500 m gives 1.5 Km, and 300 K gives
  // 26.85 degrees Celsius.
  EXPECT_NEAR(Unidades.A_Unidad_Usuario(1500, 1), 1.5, 1e-12);
  EXPECT_NEAR(Unidades.A_Unidad_Usuario(300, 5), 26.85, 1e-9);
  EXPECT_STREQ(Unidades.Nombre_Unidad_Usuario(3), "Km/h");
}

TEST_F(Units, ConversionsToAndFromTheUserUnits) {
  // The third argument names the unit of the value and overrides the user's choice. Without it the
  // user's unit counts, as in 36 Km/h, which gives 10 m/s.
  EXPECT_DOUBLE_EQ(Unidades.De_Unidad_Usuario(10, 1, 12), 16093.70878864);
  EXPECT_DOUBLE_EQ(Unidades.De_Unidad_Usuario(1, 3, 23), 0.5148111111111111);
  EXPECT_DOUBLE_EQ(Unidades.De_Unidad_Usuario(36, 3), 10);  // Km/h by default
  EXPECT_NEAR(Unidades.A_Unidad_Usuario(300, 5), 26.85, 1e-9);
  EXPECT_NEAR(Unidades.De_Unidad_Usuario(26.85, 5), 300, 1e-9);
  // Temperatures need an offset as well as a scale: (80.33 - 32) * 5 / 9 + 273.15 = 300.
  EXPECT_NEAR(Unidades.De_Unidad_Usuario(80.33, 5, 31), 300, 1e-9);
  EXPECT_DOUBLE_EQ(Unidades.De_Unidad_Usuario(300, 5, 32), 300);
  // Angles come out reduced to one turn: -90 degrees becomes 270, and 900 degrees becomes 180.
  EXPECT_NEAR(Unidades.A_Unidad_Usuario(-Pi / 2, 6), 270, 1e-9);
  EXPECT_NEAR(Unidades.A_Unidad_Usuario(5 * Pi, 6), 180, 1e-9);
  Use("Unidad_Temperatura=1\n");
  EXPECT_NEAR(Unidades.A_Unidad_Usuario(300, 5), 80.33, 1e-9);
  Use("Unidad_Temperatura=2\n");
  EXPECT_DOUBLE_EQ(Unidades.A_Unidad_Usuario(300, 5), 300);
  Use("Unidad_Distancia=2\nUnidad_Velocidad=3\n");  // miles, knots
  EXPECT_DOUBLE_EQ(Unidades.A_Unidad_Usuario(16093.70878864, 1), 10);
  EXPECT_NEAR(Unidades.A_Unidad_Usuario(0.5148111111111111, 3), 1, 1e-15);

  EXPECT_DOUBLE_EQ(Unidades.Convierte(2, 1, 11, 11), 2);
  EXPECT_DOUBLE_EQ(Unidades.Convierte(2, 1, 11, 10), 2000);
  EXPECT_NEAR(Unidades.Convierte(100, 5, 30, 31), 212, 1e-9);
  EXPECT_NEAR(Unidades.Convierte(212, 5, 31, 32), 373.15, 1e-9);
  EXPECT_NEAR(Unidades.Convierte(273.15, 5, 32, 30), 0, 1e-9);
  // Both codes exist, but metres and degrees Celsius belong to different groups, so the conversion
  // is refused.
  EXPECT_TRUE(Throws_Error([] { Unidades.Convierte(1, 1, 10, 30); }));
}

TEST_F(Units, AngleReductionEndsForAnyValue) {
  const double inf = std::numeric_limits<double>::infinity();
  // At 1e300 neighbouring doubles lie much further apart than 360, so taking off one turn at a
  // time would never change the value and the loop would not end.
  for (double v : {1e300, -1e300, 1e17, -7e15, 123456789.0}) {
    double g = Unidades.A_Unidad_Usuario(v, 6);
    EXPECT_GE(g, 0) << v;
    // 360 itself is allowed: a tiny negative remainder plus 360 can round to exactly 360.
    EXPECT_LE(g, 360) << v;
  }
  // Infinities come back as they are and NaN stays NaN, since they have no remainder within a
  // turn.
  EXPECT_EQ(Unidades.A_Unidad_Usuario(inf, 6), inf);
  EXPECT_EQ(Unidades.A_Unidad_Usuario(-inf, 6), -inf);
  EXPECT_TRUE(std::isnan(Unidades.A_Unidad_Usuario(std::nan(""), 6)));
  EXPECT_NEAR(Unidades.A_Unidad_Usuario(2 * Pi * 1000 + 0.5, 6), 0.5 * 180 / Pi, 1e-6);
}

TEST_F(Units, DecimalsAndIntegerWidths) {
  // Decimals depend on the code and not on the group: Km has 3, m has 1 and ft has 0, although all
  // three are lengths.
  const std::pair<int, int> casos[] = {
      {11, 3}, {12, 3}, {13, 3}, {51, 3}, {111, 3}, {112, 3}, {14, 0}, {24, 0},
      {25, 0}, {26, 0}, {40, 0}, {80, 0}, {81, 0},  {120, 0}, {50, 2}, {52, 2},
      {70, 2}, {71, 2}, {10, 1}, {21, 1}, {30, 1},  {136, 1}, {0, 1},
  };
  for (auto [codigo, d] : casos) EXPECT_EQ(Unidades.Decimales(codigo), d) << codigo;
  EXPECT_EQ(Unidades.Ancho_Entero(40), 3);
  EXPECT_EQ(Unidades.Ancho_Entero(41), 0);
  // Kind 6 shows degrees by default, so it takes their width of three digits, enough for 360. A
  // width of 0 is what radians and distances get.
  EXPECT_EQ(Unidades.Ancho_Entero_Usuario(6), 3);
  EXPECT_EQ(Unidades.Ancho_Entero_Usuario(1), 0);
}

TEST_F(Units, UnitNamesParseToTheirCodes) {
  // Names are matched with their case, so Kg is read and kg is not. The result 0 stands both for
  // an unknown name and for an empty one.
  const std::pair<const char*, int> casos[] = {
      {"Kg", 136},
      {"kg", 0},
      {"", 0},
      {"m", 10},
      {"Km/h", 21},
      {"\xC2\xBA" "C", 30},
      {"\xBA" "F", 31},        // Windows-1252 degree sign of older files
      {"\xC2\xB0" "C", 30},    // U+00B0 typed for U+00BA
      {"\xC2\xBA", 40},
      {"rad", 41},
      {"m/s\xC2\xB2", 50},
      {"m/s\xB2", 50},
      {"%", 71},
      {"1:XXX.XXX", 81},
      {"pixel/m", 82},
      {"KWh", 135},
      {"cent_m/s\xC2\xB2", 0},  // these names are not read
      {"W", 0},
      {"s", 0},
      {"min", 0},
      {"h", 0},
      {"km", 0},
  };
  for (auto [nombre, codigo] : casos) EXPECT_EQ(Unidades.Codigo_De_Nombre(nombre), codigo) << nombre;
}

TEST_F(Units, ValuesWrittenWithTheirUnit) {
  Use("Unidad_Distancia=2\n");  // miles
  // The number is read in the written unit and returned in the user's: 12.5 Km is 12500 m, about
  // 7.77 miles. The next case shows that blanks and tabs around or inside the unit do not matter.
  EXPECT_DOUBLE_EQ(Unidades.Valor_Con_Unidad(1, "12.5 Km"), 12.5 * 1000 / 1609.370878864);
  EXPECT_DOUBLE_EQ(Unidades.Valor_Con_Unidad(1, "12.5\tK m"), 12.5 * 1000 / 1609.370878864);
  EXPECT_DOUBLE_EQ(Unidades.Valor_Con_Unidad(1, "3 Mi"), 3);
  // Without a unit, or with one that is not known, the number is taken to be in the user's unit
  // already. A text with no number, or a null one, gives 0.
  EXPECT_DOUBLE_EQ(Unidades.Valor_Con_Unidad(1, "7"), 7);
  EXPECT_DOUBLE_EQ(Unidades.Valor_Con_Unidad(1, "7 furlongs"), 7);
  EXPECT_DOUBLE_EQ(Unidades.Valor_Con_Unidad(1, "Km"), 0);
  EXPECT_DOUBLE_EQ(Unidades.Valor_Con_Unidad(1, nullptr), 0);
  EXPECT_DOUBLE_EQ(Unidades.Valor_Con_Unidad(2, "-120 ft"), -120 * 0.3048);  // altitude in m
  EXPECT_NEAR(Unidades.Valor_Con_Unidad(5, "80.33\xC2\xBA" "F"), 26.85, 1e-9);
  // For the base unit, as the readers of data files want it:
  EXPECT_NEAR(Unidades.De_Unidad_Usuario(Unidades.Valor_Con_Unidad(1, "2 Km"), 1), 2000, 1e-9);
}

TEST_F(Units, ScaleBarRounding) {
  struct Caso {
    double valor, resultado;
    int digitos;
  };
  // The leading figure is moved to a round step: 3.7 to 3, 1.6 to 1.5, 8 to 7.5 and 9 to 10. The
  // digit count is 2 just where the step is 1.5 or 7.5.
  const Caso casos[] = {
      {3700, 3000, 0}, {1600, 1500, 2}, {9000, 10000, 0}, {0.5, 1, 0},  {1, 1, 0},
      {2.2, 2, 0},     {4.5, 5, 0},     {8, 7.5, 2},      {0.03, 0.1, 0}, {12345, 10000, 0},
      {0, 0, 0},       {1e-12, 1e-12, 0},
  };
  for (const auto& c : casos) {
    double v = c.valor;
    // 99 is a value the rounding does not give, so it shows whether the count was written.
    int d = 99;
    Unidades.Redondeo_Escala(v, 1, d);
    EXPECT_DOUBLE_EQ(v, c.resultado) << c.valor;
    EXPECT_EQ(d, c.digitos) << c.valor;
  }
  double v = 3700;
  int d = 99;
  // Mode 0 switches the rounding off: neither the value nor the digit count is touched.
  Unidades.Redondeo_Escala(v, 0, d);
  EXPECT_EQ(v, 3700);
  EXPECT_EQ(d, 99);
  v = -3700;
  Unidades.Redondeo_Escala(v, 1, d);  // no decimal exponent: left alone
  EXPECT_EQ(v, -3700);
}

TEST_F(Units, DistanceTexts) {
  struct Caso {
    double metros;
    bool corta;
    int redondeo;
    bool nombre;
    double valor;
    int codigo;
    const char* texto;
  };
  const Caso casos[] = {
      {1500, true, 0, true, 1500, 10, "1500 m"},
      {1500, false, 0, true, 1.5, 11, "1.500 Km"},
      {12345.6, true, 0, true, 12.3456, 11, "12.35 Km"},
      {3700, false, 1, false, 3, 11, "3"},
      {1600, false, 1, true, 1.5, 11, "1.5 Km"},
      {2100, true, 0, true, 2100, 10, "2100 m"},
  };
  for (const auto& c : casos) {
    // The distance goes in as metres and comes back in the unit of the returned code. 12345.6
    // comes back as 12.3456 with code 11; only the text is shortened, to 12.35. The short form
    // keeps 1500 and 2100 in metres, and rounding takes 3.7 Km to 3.
    double x = c.metros;
    int codigo = -5;
    DString t;
    Unidades.Texto_Distancia(x, codigo, t, c.corta, c.redondeo, c.nombre);
    EXPECT_NEAR(x, c.valor, 1e-9) << c.metros;
    EXPECT_EQ(codigo, c.codigo) << c.metros;
    EXPECT_STREQ(t.Texto(), c.texto) << c.metros;
  }
}

TEST_F(Units, UnitListsAreFilledAndReadBack) {
  Combo combo;
  Unidades.Llena_Combo(combo, 1);
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Km", "Mi", "nm", "m", "ft"}));
  EXPECT_EQ(combo.sel, 0);
  // The third argument selects a code in place of the user's: 81 is the second of its group, so
  // index 1.
  Unidades.Llena_Combo(combo, 13, 81);
  EXPECT_EQ(combo.items, (std::vector<std::string>{"m/pixel", "1:XXX.XXX", "pixel/m"}));
  EXPECT_EQ(combo.sel, 1);
  Unidades.Llena_Combo(combo, 5);
  EXPECT_EQ(combo.items[0], "\xC2\xBA" "C");
  Unidades.Llena_Combo(combo, 9);
  // A kind with no choice of units leaves an empty list; the items of the previous fill are gone.
  EXPECT_TRUE(combo.items.empty());

  Unidades.Llena_Combo(combo, 1);
  // The third item is nm: index 2, code 13. The stored offset is 3, because it counts from code 10
  // while this list starts at 11.
  combo.sel = 2;
  EXPECT_EQ(Unidades.Lee_Combo(combo, 1, false), 13);
  EXPECT_EQ(Unidades.Unidad_Usuario(1), 11);  // not stored
  // With true the choice goes to the configuration and straight to the file, as the reading below
  // shows.
  EXPECT_EQ(Unidades.Lee_Combo(combo, 1, true), 13);
  EXPECT_EQ(Unidades.Unidad_Usuario(1), 13);
  EXPECT_NE(test::Read_File(file).find("Unidad_Distancia=3\n"), std::string::npos);
  EXPECT_EQ(Unidades.Lee_Combo(combo, 8, true), 13);  // the same list serves the ring
  EXPECT_EQ(cfg->Unidad_Anillo.Valor(), 3);
  combo.sel = -1;
  EXPECT_EQ(Unidades.Lee_Combo(combo, 1, true), 13);  // no selection: the user's unit
  Unidades.Llena_Combo(combo, 1);
  // Refilling selects the stored unit, so nm is found at index 2 again.
  EXPECT_EQ(combo.sel, 2);
}
