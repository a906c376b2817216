// Colour scales by value: presets, the range rule, the colour lookup, the
// colour-scale file, copying between scales and the legend.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "Color_variable.h"
#include "Idc_prueba.h"
#include "Nom_fitx.h"
#include "Test_util.h"

namespace {

// Exercises TColorVariableParams, a list of colour steps that turns a number into a colour. A test
// picks a preset, or empties the scale and inserts its own steps, then calls Set_Rango, which
// places the free steps between the fixed ones. Valores then shows the step values as one string,
// and Get_Color is checked against tables of expected colours. The file tests build their bytes by
// hand with Fichero_Escala, so Graba and Lee are checked against a layout that neither of them
// produced. The legend tests draw into an IDC_Prueba and sample or count its pixels.
TColorIG RGB(int r, int g, int b) { return TColorIG::TColorIG_RGB(uint8_t(r), uint8_t(g), uint8_t(b)); }

// A scale the tests can empty.
class Escala : public TColorVariableParams {
 public:
  void Vacia() { Vacia_Grados(); }
};

// Joins the effective step values in list order, so one comparison checks count, order and
// placement. %g keeps six significant digits: 1.001 stays distinct from 1, but steps that differ
// only beyond that print alike.
std::string Valores(TColorVariableParams& e) {
  std::string s;
  for (int i = 0; i < e.Num_Grados(); ++i) {
    char b[64];
    std::snprintf(b, sizeof b, "%s%g", i ? " " : "", e.Grado(i).Valor());
    s += b;
  }
  return s;
}

struct CasoColor {
  double x;
  TColorIG esperado;
};

TEST(ColorVariable, DefaultPresetOverARange) {
  TColorVariableParams e;
  e.Set_Rango(0, 100);
  EXPECT_EQ(Valores(e), "0 20 40 60 80 100");
  // Blended colours may add up to 254 instead of 255, because each end's share is cut to an
  // integer before adding. At 50, halfway between the steps at 40 and 60, green is 127 + 127 =
  // 254. Values outside the range take the colour of the nearest end, and a value exactly on a
  // step keeps that step's exact colour.
  const CasoColor casos[] = {
      {0, TColorIG::Azul()},     {-5, TColorIG::Azul()},  {100, TColorIG::Rojo()},  {150, TColorIG::Rojo()},
      {20, TColorIG::Cian()},    {50, RGB(127, 254, 0)},  {10, RGB(0, 127, 254)},   {80, RGB(255, 150, 0)},
  };
  for (const auto& c : casos) EXPECT_EQ(e.Get_Color(c.x), c.esperado) << "x = " << c.x;

  TColorVariableParams inverso;
  // Ends given in reverse are swapped, so Minimo is never above Maximo here and the steps still
  // ascend.
  inverso.Set_Rango(100, 0);
  EXPECT_EQ(inverso.Minimo, 0);
  EXPECT_EQ(inverso.Maximo, 100);
  EXPECT_EQ(Valores(inverso), "0 20 40 60 80 100");
}

TEST(ColorVariable, HeightDepthPresetIgnoresTheRange) {
  TColorVariableParams e;
  e.Pon_Colores_Hipsometricos(true);
  e.Set_Rango(0, 100);
  EXPECT_EQ(Valores(e), "-10000 -5000 -10 1 1.001 1000 2000 3000 4000");
  // 1.0007 lies 0.7 of the way through the narrow gap from 1 to 1.001, so blue keeps 0.3 x 255 =
  // 76 and green gets 178. Such a small gap must still blend.
  const CasoColor casos[] = {
      {0.5, RGB(0, 0, 254)},         {1.0007, RGB(0, 178, 76)},   {5000, TColorIG::Cian()},
      {-20000, TColorIG::Negro()},   {1000, TColorIG::Amarillo()}, {3000, TColorIG::Blanco()},
  };
  for (const auto& c : casos) EXPECT_EQ(e.Get_Color(c.x), c.esperado) << "x = " << c.x;
  // false is the default preset.
  e.Pon_Colores_Hipsometricos(false);
  EXPECT_EQ(e.Num_Grados(), 6);
  EXPECT_EQ(e.Grado(0).Color, TColorIG::Azul());
}

TEST(ColorVariable, SignedPresetsMeetAtZero) {
  TColorVariableParams e;
  e.Pon_Colores_Signo();
  e.Set_Rango(-3, 3);
  ASSERT_EQ(e.Num_Grados(), 4);
  // Two fixed steps share the value 0, which makes a sharp colour change there. Their relative
  // order decides the result: just below 0 the blend ends in the first one's cyan, while 0 itself
  // takes the second one's yellow.
  EXPECT_EQ(Valores(e), "-3 0 0 3");
  EXPECT_EQ(e.Grado(1).Color, TColorIG::Cian());
  EXPECT_EQ(e.Grado(2).Color, TColorIG::Amarillo());
  const CasoColor casos[] = {
      {-3, TColorIG::Azul()},     {-0.0001, RGB(0, 254, 254)}, {0, TColorIG::Amarillo()},
      {1.5, RGB(254, 127, 0)},    {3, TColorIG::Rojo()},
  };
  for (const auto& c : casos) EXPECT_EQ(e.Get_Color(c.x), c.esperado) << "x = " << c.x;
  // The order survives another range.
  e.Set_Rango(-1, 10);
  EXPECT_EQ(e.Grado(1).Color, TColorIG::Cian());
  EXPECT_EQ(e.Grado(2).Color, TColorIG::Amarillo());

  e.Pon_Colores_Signo_Inverso();
  e.Set_Rango(-2, 4);
  EXPECT_EQ(Valores(e), "-2 0 0 4");
  EXPECT_EQ(e.Get_Color(-2), TColorIG::Rojo());
  EXPECT_EQ(e.Get_Color(0), TColorIG::Amarillo());
  EXPECT_EQ(e.Get_Color(4), TColorIG::Verde());
}

TEST(ColorVariable, CategoryPresetHasTenFreeAndElevenFixedSteps) {
  TColorVariableParams e;
  e.Pon_Colores_Categorias();
  e.Set_Rango(0, 9);
  ASSERT_EQ(e.Num_Grados(), 21);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(e.Grado(i).Fijo);
  // The fixed steps carry the whole numbers from 9 (i = 10) to 19 (i = 20).
  for (int i = 10; i < 21; ++i) {
    EXPECT_TRUE(e.Grado(i).Fijo);
    EXPECT_EQ(e.Grado(i).Valor(), i - 1);
  }
  EXPECT_EQ(e.Grado(0).Valor(), 0);
  EXPECT_EQ(e.Grado(0).Color, TColorIG::Rojo());
  EXPECT_EQ(e.Grado(9).Color, TColorIG::Magenta());
}

TEST(ColorVariable, FreeStepsSpreadBetweenFixedOnes) {
  Escala e;
  // A new scale already holds the default preset, so it must be emptied before the steps of the
  // test go in.
  e.Vacia();
  e.Inserta_Grado(new TColorDeg(TColorIG::Rojo(), false, 1));
  e.Inserta_Grado(new TColorDeg(TColorIG::Verde(), false, 2));
  e.Inserta_Grado(new TColorDeg(TColorIG::Azul(), true, 10));
  e.Inserta_Grado(new TColorDeg(TColorIG::Cian(), false, 11));
  e.Inserta_Grado(new TColorDeg(TColorIG::Magenta(), false, 12));
  e.Inserta_Grado(new TColorDeg(TColorIG::Blanco(), false, 13));
  e.Set_Rango(0, 40);
  // The first and last free steps go to the ends of the range, and the others share the gaps
  // evenly. The step between 0 and the fixed 10 lands on 5; the three after 10 divide the
  // remaining 30 into gaps of 10, giving 20, 30 and 40.
  EXPECT_EQ(Valores(e), "0 5 10 20 30 40");
  // The own value of a free step is not touched.
  EXPECT_EQ(e.Grado(1).Valor_Propio, 2);
}

TEST(ColorVariable, InfiniteEndsGiveAColour) {
  Escala e;
  e.Vacia();
  e.Inserta_Grado(new TColorDeg(TColorIG::Rojo(), true, -INFINITY));
  e.Inserta_Grado(new TColorDeg(TColorIG::Azul(), true, 0));
  e.Inserta_Grado(new TColorDeg(TColorIG::Verde(), true, INFINITY));
  // Blending across an endless gap would divide infinity by infinity, which is not a number. The
  // lower step's colour is expected instead, on either side of 0.
  EXPECT_EQ(e.Get_Color(-5), TColorIG::Rojo());
  EXPECT_EQ(e.Get_Color(5), TColorIG::Azul());
  e.Set_Rango(0, INFINITY);
  IDC_Prueba dc(60, 200);
  e.Pinta_Leyenda(dc, TRectIG(0, 0, 60, 200), 1);  // no bar for an endless range
  // Only the top 160 rows are counted, because the legend's texts are drawn near the bottom edge.
  EXPECT_EQ(dc.Cuenta(TColorIG::Blanco(), TRectIG(0, 0, 60, 160)), 60 * 160);
}

TEST(ColorVariable, FewStepsAndCloseSteps) {
  Escala e;
  e.Vacia();
  EXPECT_EQ(e.Get_Color(5), TColorIG::Negro());
  e.Set_Rango(0, 10);
  e.Inserta_Grado(new TColorDeg(TColorIG::Rojo(), true, 3));
  // One step is not enough to define a colour, so even its own value, 3, gives black.
  for (double x : {0.0, 3.0, 7.0}) EXPECT_EQ(e.Get_Color(x), TColorIG::Negro());
  // The gap of 0.000005 is too small to blend over. A blend at 3.000002 would mix in about 40 %
  // blue, but the lower step's pure red is expected.
  e.Inserta_Grado(new TColorDeg(TColorIG::Azul(), true, 3.000005));
  EXPECT_EQ(e.Get_Color(3.000002), TColorIG::Rojo());
  EXPECT_EQ(e.Get_Color(2), TColorIG::Rojo());
  EXPECT_EQ(e.Get_Color(4), TColorIG::Azul());
}

// ---------------------------------------------------------------------------
// The colour-scale file.

void Pon_I32(std::string& s, int32_t v) {
  // Shifting writes the low byte first whatever the byte order of the machine, and the cast to
  // unsigned keeps negative values such as a count of -1 well defined.
  for (int i = 0; i < 4; ++i) s += char((uint32_t(v) >> (8 * i)) & 0xFF);
}
void Pon_F64(std::string& s, double d) {
  uint64_t v;
  // Copying the bytes gives the bit pattern of the double without breaking the aliasing rules.
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// Builds a colour-scale file: a 24-byte header (version 4, minimum 8, maximum 8, count 4) and 21
// bytes per step (colour 4, fixed flag 1, own value 8, computed value 8). The declared count is
// separate from the list so that a test can make the two disagree.
std::string Fichero_Escala(int32_t version, double mn, double mx, int32_t n_declarado,
                           std::initializer_list<TColorDeg> grados) {
  std::string s;
  Pon_I32(s, version);
  Pon_F64(s, mn);
  Pon_F64(s, mx);
  Pon_I32(s, n_declarado);
  for (const TColorDeg& g : grados) {
    Pon_I32(s, int32_t(g.Color.valor));
    s += char(g.Fijo ? 1 : 0);
    Pon_F64(s, g.Valor_Propio);
    Pon_F64(s, g.Valor_Calculado);
  }
  return s;
}

TEST(ColorVariableFile, WritesTheExactLayoutAndReadsItBack) {
  test::Temp_Dir dir;
  TColorVariableParams e;
  e.Pon_Colores_Signo();
  e.Set_Rango(-3, 3);
  DString error;
  std::string nombre = dir.File("escala.hipcolrs");
  ASSERT_TRUE(e.Graba(nombre.c_str(), error)) << error.Texto();
  // The free end steps keep the preset's own values, -1 and 2, while the range moves their
  // computed values to -3 and 3. The file must hold both.
  TColorDeg azul(TColorIG::Azul(), false, -1), rojo(TColorIG::Rojo(), false, 2);
  azul.Valor_Calculado = -3;
  rojo.Valor_Calculado = 3;
  std::string esperado = Fichero_Escala(1, -3, 3, 4,
                                        {azul, TColorDeg(TColorIG::Cian(), true, 0),
                                         TColorDeg(TColorIG::Amarillo(), true, 0), rojo});
  EXPECT_EQ(test::Read_File(nombre), esperado);
  EXPECT_EQ(esperado.size(), 24u + 21u * 4u);

  // This scale starts with the six default steps, so the checks below also show that reading
  // replaces them instead of adding to them.
  TColorVariableParams leida;
  ASSERT_TRUE(leida.Lee(nombre.c_str(), error)) << error.Texto();
  EXPECT_EQ(leida.Minimo, -3);
  EXPECT_EQ(leida.Maximo, 3);
  ASSERT_EQ(leida.Num_Grados(), e.Num_Grados());
  for (int i = 0; i < e.Num_Grados(); ++i) {
    EXPECT_EQ(leida.Grado(i).Color, e.Grado(i).Color);
    EXPECT_EQ(leida.Grado(i).Fijo, e.Grado(i).Fijo);
    EXPECT_EQ(leida.Grado(i).Valor_Propio, e.Grado(i).Valor_Propio);
    EXPECT_EQ(leida.Grado(i).Valor_Calculado, e.Grado(i).Valor_Calculado);
  }
}

TEST(ColorVariableFile, ReadsAHandMadeFileIntoValueOrder) {
  test::Temp_Dir dir;
  std::string nombre = dir.File("a.hipcolrs");
  // Steps out of order, a fixed flag of 7, and a free step whose own value
  // differs from its computed one.
  TColorDeg libre(TColorIG(0x123456), false, 99);
  // The computed value 5 puts this step before the fixed one at 6. Sorting by its own value, 99,
  // would put it after.
  libre.Valor_Calculado = 5;
  std::string bytes = Fichero_Escala(1, 2.5, 7.5, 2, {TColorDeg(TColorIG(0xABCDEF), true, 6), libre});
  // Byte 28 is the fixed flag of the first step: 24 bytes of header, then 4 of colour. Any nonzero
  // flag must read as true.
  bytes[24 + 4] = 7;
  test::Write_File(nombre, bytes);
  TColorVariableParams e;
  DString error;
  ASSERT_TRUE(e.Lee(nombre.c_str(), error));
  EXPECT_EQ(e.Minimo, 2.5);
  EXPECT_EQ(e.Maximo, 7.5);
  ASSERT_EQ(e.Num_Grados(), 2);
  EXPECT_EQ(e.Grado(0).Color.valor, 0x123456u);
  EXPECT_FALSE(e.Grado(0).Fijo);
  EXPECT_EQ(e.Grado(0).Valor_Propio, 99);
  EXPECT_EQ(e.Grado(0).Valor_Calculado, 5);
  EXPECT_EQ(e.Grado(1).Color.valor, 0xABCDEFu);
  EXPECT_TRUE(e.Grado(1).Fijo);
  EXPECT_EQ(e.Grado(1).Valor(), 6);
}

TEST(ColorVariableFile, BadFilesLeaveTheScaleAsItWas) {
  test::Temp_Dir dir;
  struct Caso {
    const char* nombre;
    std::string bytes;
    const char* error;
  };
  const TColorDeg g(TColorIG::Rojo(), true, 1);
  std::string corto = Fichero_Escala(1, 0, 1, 2, {g, g});
  // Drops the last byte, so the second step is incomplete although the count of 2 is plausible.
  corto.pop_back();
  // The count of 100000000 would need about 2.1 GB of steps, yet the file holds one. The header
  // case stops after 20 of its 24 bytes, just before the count.
  const Caso casos[] = {
      {"v2.dat", Fichero_Escala(2, 0, 1, 1, {g}), "Version error in "},
      {"count.dat", Fichero_Escala(1, 0, 1, 100000000, {g}), "Format error in "},
      {"negative.dat", Fichero_Escala(1, 0, 1, -1, {}), "Format error in "},
      {"short.dat", corto, "Format error in "},
      {"header.dat", Fichero_Escala(1, 0, 1, 0, {}).substr(0, 20), "Format error in "},
      {"empty.dat", "", "Format error in "},
  };
  for (const Caso& c : casos) {
    std::string nombre = dir.File(c.nombre);
    test::Write_File(nombre, c.bytes);
    TColorVariableParams e;
    e.Set_Rango(0, 100);
    DString error;
    EXPECT_FALSE(e.Lee(nombre.c_str(), error)) << c.nombre;
    EXPECT_EQ(std::string(error.Texto()), std::string(c.error) + nombre);
    EXPECT_EQ(Valores(e), "0 20 40 60 80 100") << c.nombre;
    // The files that have a full header give 1 as maximum, so a reader that stored the header
    // before checking the rest would fail here.
    EXPECT_EQ(e.Maximo, 100);
  }
  TColorVariableParams e;
  DString error;
  std::string falta = dir.File("missing.dat");
  EXPECT_FALSE(e.Lee(falta.c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "Error opening " + falta);
  EXPECT_EQ(e.Num_Grados(), 6);
  std::string imposible = dir.File("no/such/folder/x.hipcolrs");
  EXPECT_FALSE(e.Graba(imposible.c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "Error opening " + imposible);
}

// A count of zero is a valid file, unlike a negative one: the steps are replaced by none, and each
// lookup then gives black.
TEST(ColorVariableFile, ZeroStepsReadAsAnEmptyScale) {
  test::Temp_Dir dir;
  std::string nombre = dir.File("cero.dat");
  test::Write_File(nombre, Fichero_Escala(1, -1, 1, 0, {}));
  TColorVariableParams e;
  DString error;
  ASSERT_TRUE(e.Lee(nombre.c_str(), error));
  EXPECT_EQ(e.Num_Grados(), 0);
  EXPECT_EQ(e.Get_Color(0), TColorIG::Negro());
}

TEST(ColorVariableFile, HypsometricScaleLivesInTheProgramFolder) {
  TStringNomFitx esperado("ipsometric_colors.dat");
  esperado.Pon_Directorio_Programa();
  EXPECT_STREQ(TColorVariableHipsometrico::Fichero().Texto(), esperado.Cadena.Texto());
  // A file left by an earlier run would make the first Carga succeed.
  std::remove(esperado.Cadena.Texto());
  {
    // No file: the height/depth preset over 0..4000, and nothing written.
    TColorVariableHipsometrico h;
    // Starts from the four-step preset so that the nine steps expected after the failed load can
    // only come from the fallback in Carga.
    h.Pon_Colores_Signo();
    EXPECT_FALSE(h.Carga());
    EXPECT_EQ(h.Num_Grados(), 9);
    EXPECT_EQ(h.Minimo, 0);
    EXPECT_EQ(h.Maximo, 4000);
    EXPECT_FALSE(esperado.Existe());
    h.Pon_Colores_Signo();
    h.Set_Rango(-5, 5);
    DString error;
    ASSERT_TRUE(h.Guarda(error)) << error.Texto();
  }
  TColorVariableHipsometrico leida;
  // The saved file exists by now, yet a new object still has the nine preset steps: the file is
  // read by Carga, not on construction.
  EXPECT_EQ(leida.Num_Grados(), 9);
  EXPECT_TRUE(leida.Carga());
  EXPECT_EQ(Valores(leida), "-5 0 0 5");
  EXPECT_EQ(leida.Maximo, 5);
  std::remove(esperado.Cadena.Texto());
  // The global scale still has the height/depth preset. With the saved -5 to 5 scale, 1000 would
  // lie past the end and give red.
  EXPECT_EQ(Colores_Hipsometricos.Get_Color(1000), TColorIG::Amarillo());
}

// ---------------------------------------------------------------------------

TEST(ColorVariable, CopyingStepsTakesBothLocks) {
  TColorVariableParams a, b;
  a.Pon_Colores_Signo();
  a.Set_Rango(-3, 3);
  b.Set_Rango(10, 20);
  b.Copia_Grados(a);
  // The computed values come along with the steps, so b shows a's placement even though its own
  // range is 10 to 20.
  EXPECT_EQ(Valores(b), "-3 0 0 3");
  EXPECT_EQ(b.Minimo, 10);  // the range is not copied
  EXPECT_EQ(b.Grado(1).Color, TColorIG::Cian());
  // Copying a scale onto itself must not empty it first or wait for a lock it already holds.
  a.Copia_Grados(a);
  EXPECT_EQ(Valores(a), "-3 0 0 3");

  // Copies both ways at once while a third thread changes one of them: no
  // deadlock, and every copy is a whole preset.
  std::atomic<bool> fin{false};
  // This thread copies b into a while the next copies a into b. If each locked its own target
  // first, both could wait for the other's lock for ever and the joins would never return.
  std::thread t1([&] {
    for (int i = 0; i < 2000; ++i) a.Copia_Grados(b);
  });
  std::thread t2([&] {
    for (int i = 0; i < 2000; ++i) b.Copia_Grados(a);
  });
  std::thread t3([&] {
    for (int i = 0; !fin; ++i) (i % 2 ? a.Pon_Colores_Defecto() : a.Pon_Colores_Signo());
  });
  t1.join();
  t2.join();
  // The third thread runs until this is set, so it keeps changing a for as long as the copies
  // last. Setting it after t3.join() would hang the test.
  fin = true;
  t3.join();
  for (TColorVariableParams* e : {&a, &b}) {
    TCriticalSectionQOREntra s(&e->Seccion_Escala());
    // The two presets in play have 4 and 6 steps, so any other count means a copy was taken
    // halfway through a change.
    EXPECT_TRUE(e->Num_Grados() == 4 || e->Num_Grados() == 6);
  }
}

// ---------------------------------------------------------------------------
// The legend.

TEST(ColorVariableLegend, BarTicksAndTexts) {
  TColorVariableParams e;
  e.Set_Rango(0, 50);
  IDC_Prueba dc(120, 200);
  e.Pinta_Leyenda(dc, TRectIG(0, 0, 120, 200), 1);
  dc.Guarda_Si_Pedido("leyenda.png");
  // Bar: 134 rows from y = 167 (Minimo) up to y = 34, x 10..29.
  EXPECT_EQ(dc.Pixel(20, 167), TColorIG::Azul());
  // The top row is 133 rows above the lowest one and stands for 49.63, not for 50. The maximum
  // itself maps to y = 33, one row above the bar.
  EXPECT_EQ(dc.Pixel(20, 34), e.Get_Color(133 * 50.0 / 134));
  EXPECT_EQ(dc.Pixel(25, 167 - 67), e.Get_Color(25));
  EXPECT_EQ(dc.Pixel(20, 33), TColorIG::Blanco());
  EXPECT_EQ(dc.Pixel(20, 168), TColorIG::Blanco());
  // Ticks every 10 from 10 (6.25 per tick space rounds up to a power of
  // ten): y = 200 - (v * 134 / 50 + 33), drawn from x 10 to 39.
  for (int v = 10; v < 50; v += 10) {
    // For v = 10 this is 200 - (26.8 + 33) = 140.2, cut to row 140.
    int y = int(200 - (v * 134.0 / 50 + 33));
    EXPECT_EQ(dc.Pixel(35, y), TColorIG::Negro()) << v;
    EXPECT_EQ(dc.Pixel(35, y + 2), TColorIG::Blanco()) << v;
    EXPECT_EQ(dc.Pixel(20, y), TColorIG::Negro()) << v;  // over the bar
  }
  // Four ticks, one row high, cover the nine columns 31 to 39. A tick at the minimum would fall on
  // row 167, inside this rectangle, and raise the count.
  EXPECT_EQ(dc.Cuenta(TColorIG::Negro(), TRectIG(31, 34, 41, 168)), 4 * 9);
  // Labels right of the ticks, the unit brackets below the bar.
  EXPECT_LT(dc.Cuenta(TColorIG::Blanco(), TRectIG(45, 34, 120, 168)), 75 * 134);
  EXPECT_LT(dc.Cuenta(TColorIG::Blanco(), TRectIG(0, 185, 120, 200)), 120 * 15);
  EXPECT_EQ(e.Posicion_Leyenda(TRectIG(0, 0, 120, 200), 0), 167);
  EXPECT_EQ(e.Posicion_Leyenda(TRectIG(0, 0, 120, 200), 50), 33);
  EXPECT_EQ(e.Posicion_Leyenda(TRectIG(0, 0, 120, 200), 25), 100);
}

TEST(ColorVariableLegend, TimeFieldsUseClockTicks) {
  // Four minutes of a time field (seconds): 30 s per tick space gives ticks
  // every minute (not every 100 s), labelled as times.
  TColorVariableParams e;
  e.Set_Rango(36000, 36240);
  IDC_Prueba dc(120, 200);
  e.Pinta_Leyenda(dc, TRectIG(0, 0, 120, 200), 2);
  int ticks = 0;
  for (int y = 34; y < 168; ++y) ticks += dc.Pixel(35, y) == TColorIG::Negro();
  // The ticks stand at 60, 120 and 180 s after the start; the two ends have none. Steps of 100 s
  // would give only two.
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(dc.Pixel(35, int(200 - (60 * 134.0 / 240 + 33))), TColorIG::Negro());
}

TEST(ColorVariableLegend, ShortRectangleDrawsOnlyTheTexts) {
  TColorVariableParams e;
  e.Set_Rango(0, 100);
  IDC_Prueba dc(120, 70);
  e.Pinta_Leyenda(dc, TRectIG(0, 0, 120, 70), 1);
  // No bar (only 4 rows long) and no ticks; the texts sit at y 40 and 55.
  EXPECT_EQ(dc.Cuenta(TColorIG::Blanco(), TRectIG(0, 0, 120, 38)), 120 * 38);
  EXPECT_LT(dc.Cuenta(TColorIG::Blanco(), TRectIG(0, 55, 120, 70)), 120 * 15);

  TColorVariableParams plana;
  plana.Set_Rango(5, 5);
  // A range of zero width would divide by zero when placing a value, so the position is defined as
  // 0.
  EXPECT_EQ(plana.Posicion_Leyenda(TRectIG(0, 0, 10, 200), 5), 0);
}

}  // namespace
