// The bar graphs and their value axis: the 1-2-5 steps, the axis reaching
// zero, its labels, the pinned layout of three bars, bars below zero, values
// beyond the limits, skipped texts and the golden picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Campos.h"
#include "Escala_grafica_campos.h"
#include "Gestion_graficas_barras.h"
#include "Graficas_old_util.h"

namespace {

using graficas_old_test::Compara_Dorada;
using graficas_old_test::Lienzo;

// A field whose values are plain counts: no unit conversion, no decimals.
constexpr int kCampo_Cuenta = 1001;

// The step is the next one above the value, even when the value is itself a step: 0.5 gives 1, not
// 0.5. The pattern goes on below one, as 0.003 gives 0.005.
TEST(EscalaGraficaCampo, StepsFollowTheOneTwoFivePattern) {
  struct Caso {
    double x, paso;
  } casos[] = {{0.3, 0.5}, {3, 5}, {40, 50}, {7, 10}, {0.85, 1}, {0.5, 1}, {1.2, 2}, {0.04, 0.05}, {0.003, 0.005}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.x);
    EXPECT_DOUBLE_EQ(Paso_Escala(c.x), c.paso);
  }
}

class BarrasGraficas : public graficas_old_test::Entorno {
 protected:
  // Keeps the texts in the order in which they were written, so one comparison checks the content,
  // the count and the order of the labels.
  std::vector<std::string> Textos(const std::vector<TTextoGrafica>& r) {
    std::vector<std::string> t;
    for (const auto& x : r) t.push_back(x.texto);
    return t;
  }
};

// The range is stretched to include zero but not rounded to a step: 3..17 becomes 0..17, while
// -5..12 keeps its ends and gets its first label at -4, the first multiple of 2 inside it.
TEST_F(BarrasGraficas, TheAxisReachesZeroAndLabelsItsSteps) {
  // The expected labels are whole numbers. With decimals in this field every list below would
  // differ, so the test stops here first.
  ASSERT_EQ(Decimales_Campo(kCampo_Cuenta), 0);
  struct Caso {
    double minimo, maximo;
    TRectIG rect;
    double min_usuario, max_usuario;
    std::vector<std::string> etiquetas;
  } casos[] = {
      {3, 17, {60, 0, 200, 300}, 0, 17, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17"}},
      {-40, -10, {60, 0, 200, 300}, -40, 0, {"-40", "-38", "-36", "-34", "-32", "-30", "-28", "-26", "-24", "-22", "-20", "-18", "-16", "-14", "-12", "-10", "-8", "-6", "-4", "-2", "0"}},
      {-5, 12, {60, 100, 200, 250}, -5, 12, {"-4", "-2", "0", "2", "4", "6", "8", "10", "12"}},
      // Too short an axis, or too small a range: only the line.
      {3, 17, {60, 0, 200, 9}, 0, 17, {}},
      {0, 0.0009, {60, 0, 200, 300}, 0, 0.0009, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.minimo);
    IDCgraficas dc;
    Lienzo lienzo(dc, 220, 320);
    std::vector<TTextoGrafica> registro;
    // The context notes each text it writes in this vector, so it has to be connected before Pinta
    // runs.
    dc.Registro = &registro;
    TEscalaGraficaCampo e;
    e.Rect = c.rect;
    e.Campo = kCampo_Cuenta;
    e.Minimo = c.minimo;
    e.Maximo = c.maximo;
    e.Pinta(dc);
    EXPECT_EQ(e.Min_Usuario, c.min_usuario);
    EXPECT_EQ(e.Max_Usuario, c.max_usuario);
    EXPECT_EQ(e.Longitud, c.rect.bottom - c.rect.top);
    EXPECT_EQ(Textos(registro), c.etiquetas);
    for (const TTextoGrafica& t : registro) {
      // Goes back from the written label to its value and asks the axis where that value lies.
      // Text and tick are thereby checked against the same mapping, without a second formula for
      // the scale.
      const int y = int(e.Posicion(std::stod(t.texto)));
      EXPECT_EQ(t.y, y - 5) << t.texto;
      // The labels are right-aligned: whatever its width, a text ends 10 pixels left of the axis
      // line. The tick lies between the two, which is why a pixel 3 to the left is probed.
      EXPECT_EQ(t.x + dc.Tamanyo_Texto(t.texto.c_str()).x, c.rect.left - 10) << t.texto;
      EXPECT_EQ(lienzo.Pixel(c.rect.left - 3, y), TColorIG::Negro()) << "tick of " << t.texto;
    }
    EXPECT_EQ(lienzo.Pixel(c.rect.left, (c.rect.top + c.rect.bottom) / 2), TColorIG::Negro()) << "the axis line";
  }
  // An orientation of 2 is refused by Prepara. With 1 the axis is horizontal: it ends in the lower
  // right corner, and its length of 100 is the width 110 - 10, not the height of 50.
  TEscalaGraficaCampo otra;
  otra.Orientacion = 2;
  EXPECT_FALSE(otra.Prepara());
  otra.Orientacion = 1;
  otra.Rect = TRectIG(10, 20, 110, 70);
  ASSERT_TRUE(otra.Prepara());
  EXPECT_EQ(otra.Punto_Fin, (TPointIG{110, 70}));
  EXPECT_EQ(otra.Longitud, 100);
}

TEST_F(BarrasGraficas, ThreeBarsFillTheirSlotsFromTheZeroLine) {
  TGraficasBarras b;
  EXPECT_EQ(b.Num_Barras, -1);
  EXPECT_EQ(std::string(b.Titulo_Inferior.Texto()), "!!!!");
  // The field and the number of bars are set first; the values and texts are filled in for those
  // three bars afterwards.
  b.Inicializa(kCampo_Cuenta, 3);
  const double valores[] = {0, 5, 12};
  for (int i = 0; i < 3; ++i) b.Valores[i] = valores[i];
  for (const char* t : {"Jan", "Feb", "Mar"}) b.Etiquetas_Inferiores.Inserta(new DString(t));
  for (const char* t : {"0", "5", "a text far wider than its bar"}) b.Etiquetas_Superiores.Inserta(new DString(t));
  b.Titulo_Superior = "Flights";
  b.Titulo_Inferior = "Months";
  std::vector<TTextoGrafica> registro;
  b.Contexto.Registro = &registro;
  Lienzo lienzo(b.Contexto, 400, 300);
  b.Pinta();
  const QImage imagen = lienzo.Imagen();
  Compara_Dorada(imagen, "barras_0_5_12.png");
  // Slots of (395 - 80) / 3 = 105 pixels; bars 84 wide centred at 132.5,
  // 237.5 and 342.5; the axis 0..12 over 30..250.
  const TColorIG azul = TColorIG::Azul_Oscuro();
  const double centros[] = {132.5, 237.5, 342.5};
  // Follows the painter's rule with the fraction cut off: 5 lies at 250 - 91.67, which gives 158,
  // and 12 lies at 30.
  auto y_de = [](double v) { return int(250 - v * 220 / 12); };
  // Starts at the second bar because the first has the value 0 and so no height to probe.
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The second bar runs from 195 to 279. The right side is probed at der - 2 and der + 1, which
    // leaves room for the rounding of its outline.
    const int izq = int(centros[i] - 42), der = int(centros[i] + 42);
    const int medio = (y_de(valores[i]) + 250) / 2;
    EXPECT_EQ(lienzo.Pixel(izq, medio), TColorIG::Negro());
    EXPECT_EQ(lienzo.Pixel(izq + 1, medio), azul);
    EXPECT_EQ(lienzo.Pixel(der - 2, medio), azul);
    EXPECT_EQ(lienzo.Pixel(der + 1, medio), TColorIG::Blanco());
    EXPECT_EQ(lienzo.Pixel(int(centros[i]), y_de(valores[i]) + 1), azul);
    EXPECT_EQ(lienzo.Pixel(int(centros[i]), y_de(valores[i]) - 2), TColorIG::Blanco());
  }
  // Texts: the axis labels first, then lower and upper texts by bar, then the titles.
  std::vector<std::string> resto;
  // The axis labels start left of x = 80 and the bar texts right of it. The titles are let through
  // by their rows, y = 0 and y = 280.
  for (const auto& t : registro)
    if (t.x > 80 || t.y == 0 || t.y == 280) resto.push_back(t.texto);
  EXPECT_EQ(resto, (std::vector<std::string>{"Jan", "0", "Feb", "5", "Mar", "Months", "Flights"}))
      << "the upper text wider than its bar is not written";
  for (const auto& t : registro) {
    if (t.texto == "5") {
      // The text "5" is written twice, once as an axis label and once over the second bar. The
      // axis label is passed over here.
      if (t.x < 80) continue;
      EXPECT_EQ(t.y, y_de(5) - 15);
      EXPECT_EQ(t.x, int(237.5 - b.Contexto.Tamanyo_Texto("5").x / 2.0));
    }
    if (t.texto == "Feb") EXPECT_EQ(t.y, 265);
    if (t.texto == "Months") EXPECT_EQ(t.y, 280);
  }
}

TEST_F(BarrasGraficas, NegativeBarsGoDownAndHugeValuesOnlyLimitTheAxis) {
  struct Caso {
    std::vector<double> valores;
    double maximo, minimo;
  } casos[] = {
      {{-6, 4}, 4, -6},
      {{2, 5e12}, 1e12, 2},
      {{-3e13, -1}, -1, -1e12},
  };
  for (const Caso& c : casos) {
    TGraficasBarras b;
    b.Inicializa(kCampo_Cuenta, int(c.valores.size()));
    for (size_t i = 0; i < c.valores.size(); ++i) b.Valores[i] = c.valores[i];
    // The zeros must not survive as bounds: for 2 and 5e12 the minimum has to come back as 2. The
    // reach down to zero is added by the axis, not by Rango_Valores.
    double mx = 0, mn = 0;
    b.Rango_Valores(mx, mn);
    EXPECT_EQ(mx, c.maximo);
    EXPECT_EQ(mn, c.minimo);
    EXPECT_EQ(b.Valores[1], c.valores[1]) << "the bar keeps its own value";
  }
  // -6 and 4 in 400 x 300: zero 4/10 of the way down the plot.
  TGraficasBarras b;
  b.Inicializa(kCampo_Cuenta, 2);
  b.Valores[0] = -6;
  b.Valores[1] = 4;
  Lienzo lienzo(b.Contexto, 400, 300);
  b.Pinta();
  // The plot runs from 20 to 250 here, 23 pixels per unit, so zero lies 6 * 23 = 138 pixels above
  // the bottom, at 112.
  const int cero = int(250 - 6 * 230 / 10.0);
  const TColorIG azul = TColorIG::Azul_Oscuro();
  // The two slots are (395 - 80) / 2 = 157.5 pixels wide, which puts the bar centres at 158 and
  // 316.
  const int c0 = int(80 + 157.5 * 0.5), c1 = int(80 + 157.5 * 1.5);
  EXPECT_EQ(lienzo.Pixel(c0, cero + 20), azul) << "below zero";
  EXPECT_EQ(lienzo.Pixel(c0, cero - 20), TColorIG::Blanco());
  EXPECT_EQ(lienzo.Pixel(c1, cero - 20), azul) << "above zero";
  EXPECT_EQ(lienzo.Pixel(c1, cero + 20), TColorIG::Blanco());
}

// Slots are 53.75 pixels wide, so the first text runs into the second one's place and "Two" is
// dropped. "Three" is written again, as a skipped text does not hold back the ones after it.
TEST_F(BarrasGraficas, LowerTextsThatWouldOverlapAreSkippedAndFlatOrEmptyGraphsDrawNothing) {
  TGraficasBarras b;
  b.Inicializa(kCampo_Cuenta, 4);
  for (int i = 0; i < 4; ++i) b.Valores[i] = i + 1;
  for (const char* t : {"a very long lower text", "Two", "Three", "Four"}) b.Etiquetas_Inferiores.Inserta(new DString(t));
  b.Titulo_Inferior = "";
  std::vector<TTextoGrafica> registro;
  b.Contexto.Registro = &registro;
  Lienzo lienzo(b.Contexto, 300, 200);
  b.Pinta();
  std::vector<std::string> inferiores;
  for (const auto& t : registro)
    if (t.y == 150 + 15) inferiores.push_back(t.texto);
  EXPECT_EQ(inferiores, (std::vector<std::string>{"a very long lower text", "Three", "Four"}));
  // The skipped text's bar keeps its short tick.
  const double s = (295 - 80) / 4.0;
  const int c1 = int(80 + s * 1.5);
  // The tick under the bar is still there at 155 but has ended by 158.
  EXPECT_EQ(lienzo.Pixel(c1, 155), TColorIG::Negro());
  EXPECT_EQ(lienzo.Pixel(c1, 158), TColorIG::Blanco());

  // Without bars there is nothing to scale. With two bars the values differ by about 7e-7, too
  // little for a range, and the canvas must stay white: no axis, bars or ticks.
  for (int n : {0, 2}) {
    TGraficasBarras vacia;
    vacia.Inicializa(kCampo_Cuenta, n);
    for (int i = 0; i < n; ++i) vacia.Valores[i] = 7.00001 * (1 + i * 1e-7);
    Lienzo l(vacia.Contexto, 200, 150);
    vacia.Pinta();
    int no_blancos = 0;
    const QImage im = l.Imagen();
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) no_blancos += im.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(no_blancos, 0) << n;
  }
}

}  // namespace
