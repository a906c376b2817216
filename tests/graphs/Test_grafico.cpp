// The chart: ranges, label steps, value-pixel conversions, nearest point,
// zoom and undo, and the pixels of a drawn chart (axis colours of stacked
// bands, per-point colours, gradient background).
#include <gtest/gtest.h>

#include <cmath>

#include "../draw/Idc_prueba.h"
#include "Ejes_graficas.h"
#include "Grafico.h"

namespace {

// A ramp 0..1000 over one hour of a day (day numbers).
void Rampa(TSerieGrafico& s, double inicio_dia = 46217.5) {
  // Both ends are included, so the ramp has 61 points a minute apart (1/1440 of a day). Point 30
  // is half an hour in and holds 30 * 1000 / 60 = 500, the value the conversion test expects at
  // the middle of the plot.
  for (int i = 0; i <= 60; ++i) s.Anyade(inicio_dia + i / 1440.0, i * 1000.0 / 60, TColorIG::Rojo());
}

TEST(Grafico, AutomaticRangesFollowTheSeriesOfEachAxis) {
  TGrafico g;
  TSerieGrafico* a = g.Anyade_Serie("a");
  TSerieGrafico* b = g.Anyade_Serie("b");
  a->Anyade(0, 10, TColorIG::Rojo());
  a->Anyade(5, 20, TColorIG::Rojo());
  b->Anyade(-2, 500, TColorIG::Azul());
  b->Anyade(3, 700, TColorIG::Azul());
  TEjeGrafico* e = g.Anyade_Eje();
  // A series names its vertical axis by index, and -1 stands for the left axis. The bottom axis is
  // shared, so its range joins both series: -2 comes from b and 5 from a.
  b->Eje_Vertical = g.Indice_Eje(e);
  double lo, hi;
  ASSERT_TRUE(g.Rango_Datos(g.Inferior, lo, hi));
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 5);
  ASSERT_TRUE(g.Rango_Datos(g.Izquierdo, lo, hi));
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  ASSERT_TRUE(g.Rango_Datos(*e, lo, hi));
  EXPECT_EQ(lo, 500);
  EXPECT_EQ(hi, 700);
  g.Quita_Eje(e);
  EXPECT_EQ(b->Eje_Vertical, -1) << "a series of a removed axis goes back to the left axis";
  // Series b has just gone back to the left axis, where its 700 would raise the maximum. Hiding it
  // must bring the range back to that of a alone, 10 to 20.
  b->Visible = false;
  ASSERT_TRUE(g.Rango_Datos(g.Izquierdo, lo, hi));
  EXPECT_EQ(hi, 20) << "hidden series do not count";
  // Each coordinate is judged by itself. The first point adds nothing to either axis, while the
  // second is dropped on X but still counts on Y, so the left maximum grows from 20 to 30 and the
  // bottom range stays 0 to 5.
  a->Anyade(std::nan(""), INFINITY, TColorIG::Rojo());
  a->Anyade(-INFINITY, 30, TColorIG::Rojo());
  ASSERT_TRUE(g.Rango_Datos(g.Inferior, lo, hi));
  EXPECT_EQ(lo, 0) << "values that are not finite do not count";
  EXPECT_EQ(hi, 5);
  ASSERT_TRUE(g.Rango_Datos(g.Izquierdo, lo, hi));
  EXPECT_EQ(hi, 30);
  a->Vacia();
  EXPECT_FALSE(g.Rango_Datos(g.Izquierdo, lo, hi)) << "an emptied series has no range";
  // A single point gives a valid range with equal ends. Getting -3 for both also shows that
  // nothing of the old 10 to 30 outlived the emptying.
  a->Anyade(7, -3, TColorIG::Rojo());
  ASSERT_TRUE(g.Rango_Datos(g.Izquierdo, lo, hi));
  EXPECT_EQ(lo, -3);
  EXPECT_EQ(hi, -3);
}

TEST(Grafico, ValuesAndPixelsConvertBothWaysAndZoomUndoes) {
  TGrafico g;
  TSerieGrafico* s = g.Anyade_Serie("s");
  Rampa(*s);
  IDC_Prueba dc(640, 300);
  // The plot rectangle and the conversions are read after a paint, and the chart is painted again
  // after each change of zoom before pixels are compared.
  g.Pinta(dc, TRectIG(0, 0, 639, 299));
  const TRectIG r = g.Rect_Grafica();
  ASSERT_GT(r.right - r.left, 400);
  // The first point sits at the plot's bottom-left corner, the last at its top-right.
  const TPointIG p0 = g.Punto_a_Pixel(*s, s->X.front(), s->Y.front());
  const TPointIG p1 = g.Punto_a_Pixel(*s, s->X.back(), s->Y.back());
  EXPECT_EQ(p0.x, r.left);
  EXPECT_EQ(p0.y, r.bottom);
  EXPECT_EQ(p1.x, r.right);
  EXPECT_EQ(p1.y, r.top);
  double x, y;
  g.Pixel_a_Valores(*s, TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2), x, y);
  // The plot is over 400 px wide for 60 minutes, so a pixel is under 0.15 minutes. The tolerance
  // of 0.75 minutes easily covers the half pixel lost by the integer division.
  EXPECT_NEAR(x, s->X[30], 1.5 / 1440.0 / 2);
  EXPECT_NEAR(y, 500, 1000.0 / (r.bottom - r.top));
  // The nearest point has no such limit as Punto_En: 30 px across and 40 px up is 50 px away, and
  // point 60 is still the answer. Punto_En returns -1 when no point lies within its 3 px.
  EXPECT_EQ(g.Punto_Mas_Cercano(*s, TPointIG(p1.x + 30, p1.y - 40)), 60);
  EXPECT_EQ(g.Punto_En(*s, TPointIG(p0.x + 1, p0.y - 1), 3), 0);
  EXPECT_EQ(g.Punto_En(*s, TPointIG(p0.x + 1, p0.y - 60), 3), -1);

  g.Zoom(s->X[30], s->X[60]);
  EXPECT_TRUE(g.Con_Zoom());
  g.Pinta(dc, TRectIG(0, 0, 639, 299));
  EXPECT_EQ(g.Punto_a_Pixel(*s, s->X[30], 0).x, g.Rect_Grafica().left);
  g.Deshaz_Zoom();
  EXPECT_FALSE(g.Con_Zoom());
  g.Pinta(dc, TRectIG(0, 0, 639, 299));
  EXPECT_EQ(g.Punto_a_Pixel(*s, s->X[0], 0).x, g.Rect_Grafica().left);
}

TEST(Grafico, LabelStepsHonourTheDesiredIncrementAndTheRoom) {
  TEjeGrafico e(false);
  e.Min_Actual = 0;
  e.Max_Actual = 1000;
  e.Pixel_Inicio = 0;
  e.Pixel_Fin = 1000;
  e.Incremento = 10;
  EXPECT_DOUBLE_EQ(e.Paso_Etiquetas(20), 50) << "10 px a step is too tight for 20 px labels; 20 also; 50 fits";
  // Now a unit takes 10 px. A step of 5 would also have room, with 50 px for a 20 px label, but
  // the result does not go below the desired increment of 10.
  e.Pixel_Fin = 10000;
  EXPECT_DOUBLE_EQ(e.Paso_Etiquetas(20), 10);
  const auto v = e.Valores_Etiquetas(200);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v.front(), 0);
  EXPECT_EQ(v.back(), 1000);

  // A date-time axis over an hour, 600 px long, with 2-second desired steps:
  // labels about 30 px wide fit every 5 minutes.
  TEjeGrafico t(false);
  t.Fecha_Hora = true;
  t.Min_Actual = 0.5;
  t.Max_Actual = 0.5 + 1 / 24.0;
  t.Pixel_Fin = 600;
  t.Incremento = Paso_Tabla_Fecha(2);
  // Steps are in days, so 86400 turns them into seconds. At 3600 s over 600 px, a 30 px label
  // covers 180 s, and a 300 s step gives it 50 px.
  EXPECT_NEAR(t.Paso_Etiquetas(30) * 86400, 300, 1e-6);
  const auto h = t.Valores_Etiquetas(t.Paso_Etiquetas(30));
  // An hour in steps of 5 minutes has 60 / 5 + 1 = 13 labels. The one at 13:00 must not be lost to
  // the rounding of 1/24.
  ASSERT_EQ(h.size(), 13u);
  EXPECT_EQ(t.Texto(h.front()), "12:00");
  EXPECT_EQ(t.Texto(h[1]), "12:05");
  EXPECT_EQ(t.Texto(h.back()), "13:00");
}

TEST(Grafico, StackedBandsDrawTheirAxesInTheirColours) {
  TGrafico g;
  g.Alto_Fuente = 10;
  const auto bandas = Bandas_Apiladas(2);
  for (int j = 0; j < 2; ++j) {
    TSerieGrafico* s = g.Anyade_Serie("t" + std::to_string(j));
    Rampa(*s);
    s->Color = TColorIG::Verde();
    TEjeGrafico* e = g.Anyade_Eje();
    e->Inicio = bandas[j].Inicio;
    e->Fin = bandas[j].Fin;
    e->Color_Linea = bandas[j].Color;
    e->Ancho_Linea = 2;
    // The index works because the axes are added in the same order as the series, so axis j is the
    // one just created.
    s->Eje_Vertical = j;
  }
  g.Izquierdo.Fin = 0;
  IDC_Prueba dc(500, 300);
  g.Pinta(dc, TRectIG(0, 0, 499, 299));
  dc.Guarda_Si_Pedido("bandas.png");
  const TRectIG r = g.Rect_Grafica();
  const int x = r.left;
  const int medio = (r.top + r.bottom) / 2;
  // The axis line of band 0 (red) in the upper half, of band 1 (blue) in the lower.
  int rojos = 0, azules = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    const TColorIG c = dc.Pixel(x, y);
    // The comparison adds 0 or 1, so a colour counts only in its own half. Swapped bands would
    // leave both counts near zero, and the limits below accept up to a quarter of the rows in
    // other colours.
    if (c == TColorIG::Rojo()) rojos += y < medio;
    if (c == TColorIG::Azul()) azules += y > medio;
  }
  EXPECT_GT(rojos, (medio - r.top) * 3 / 4);
  EXPECT_GT(azules, (r.bottom - medio) * 3 / 4);
  // Each band's ramp runs from its band's bottom to its top.
  const TPointIG fin0 = g.Punto_a_Pixel(*g.Serie(0), g.Serie(0)->X.back(), 1000);
  const TPointIG fin1 = g.Punto_a_Pixel(*g.Serie(1), g.Serie(1)->X.back(), 1000);
  EXPECT_EQ(fin0.y, r.top);
  // Pixel_Inicio of a vertical axis is its upper end, where the maximum of 1000 is drawn.
  EXPECT_EQ(fin1.y, g.Eje(1)->Pixel_Inicio);
}

TEST(Grafico, PointColoursAndTheGradientBackgroundArePainted) {
  TGrafico g;
  TSerieGrafico* s = g.Anyade_Serie("s");
  s->Ancho = 3;
  // The colour changes between points 4 and 5. The pixels read below are at X 2 and 8, whose
  // neighbours on both sides have the same colour.
  for (int i = 0; i <= 10; ++i) s->Anyade(i, 5, i < 5 ? TColorIG::Rojo() : TColorIG::Azul());
  // Every Y is 5, so an automatic range would have equal ends. The fixed 0 to 10 puts the line at
  // mid height.
  g.Izquierdo.Automatico = false;
  g.Izquierdo.Minimo = 0;
  g.Izquierdo.Maximo = 10;
  g.Degradado = true;
  // With equal start and middle colours, the blend happens only in the lower half. Row 195 of 200
  // is about 96% of the way from the middle to the end, which leaves a red near 10, well under 40.
  g.Degradado_Inicio = g.Degradado_Medio = TColorIG::Blanco();
  g.Degradado_Fin = TColorIG::Negro();
  IDC_Prueba dc(400, 200);
  g.Pinta(dc, TRectIG(0, 0, 399, 199));
  const TPointIG izq = g.Punto_a_Pixel(*s, 2, 5), der = g.Punto_a_Pixel(*s, 8, 5);
  EXPECT_EQ(dc.Pixel(izq.x, izq.y), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(der.x, der.y), TColorIG::Azul());
  EXPECT_EQ(dc.Pixel(390, 5), TColorIG::Blanco()) << "top half stays at the start colour";
  EXPECT_LT(dc.Pixel(390, 195).GetR(), 40) << "the bottom reaches the end colour";
}

}  // namespace
