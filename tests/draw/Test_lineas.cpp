// Pens and lines: widths, GDI styles, own line styles, long lines.
#include <gtest/gtest.h>

#include "Idc_prueba.h"

namespace {

const TColorIG kBlancoLinea = TColorIG::Blanco();
const TColorIG kRojoLinea = TColorIG::Rojo();

TEST(IdcLineas, HorizontalWidth3CoversExactlyItsRows) {
  IDC_Prueba dc(40, 20);
  dc.Set_Pluma(kRojoLinea, 3);
  dc.Pinta_Linea(10, 10, 30, 10);
  dc.Guarda_Si_Pedido("linea3.png");
  for (int y = 0; y < 20; ++y) {
    bool fila_linea = y >= 9 && y <= 11;
    EXPECT_EQ(dc.Pixel(20, y) == kRojoLinea, fila_linea) << "row " << y;
  }
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 0, 40, 9)), 0);
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 12, 40, 20)), 0);
}

TEST(IdcLineas, WidthZeroAndOneDrawOnePixel) {
  for (int ancho : {0, 1}) {
    IDC_Prueba dc(30, 10);
    dc.Set_Pluma(kRojoLinea, ancho);
    dc.Pinta_Linea(5, 5, 25, 5);
    EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 0, 30, 10)), dc.Cuenta(kRojoLinea, TRectIG(0, 5, 30, 6))) << ancho;
    // Like the Windows line, the last pixel stays out.
    EXPECT_EQ(dc.Pixel(5, 5), kRojoLinea);
    EXPECT_EQ(dc.Pixel(24, 5), kRojoLinea);
    EXPECT_EQ(dc.Pixel(25, 5), kBlancoLinea);
  }
}

TEST(IdcLineas, NoColourSelectsTheNullPen) {
  IDC_Prueba dc(20, 20);
  dc.Set_Pluma(TColorIG::Ninguno(), 5);
  dc.Pinta_Linea(0, 10, 20, 10);
  EXPECT_EQ(dc.Cuenta(kBlancoLinea, TRectIG(0, 0, 20, 20)), 400);
  // A later colour brings the pen back.
  dc.Set_Pluma(kRojoLinea, 1);
  dc.Pinta_Linea(0, 10, 20, 10);
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 0, 20, 20)), 20);
}

TEST(IdcLineas, DashStylesLeaveGaps) {
  // style -> (first pixels on, then off)
  struct Caso {
    int estilo, on, off;
  } casos[] = {{PS_DASH, 18, 6}, {PS_DOT, 3, 3}, {PS_DASHDOT, 9, 6}};
  for (const Caso& c : casos) {
    IDC_Prueba dc(100, 5);
    dc.Set_Pluma(kRojoLinea, 1, c.estilo);
    dc.Pinta_Linea(0, 2, 100, 2);
    for (int x = 0; x < c.on; ++x) EXPECT_EQ(dc.Pixel(x, 2), kRojoLinea) << c.estilo << " x " << x;
    for (int x = c.on; x < c.on + c.off; ++x) EXPECT_EQ(dc.Pixel(x, 2), kBlancoLinea) << c.estilo << " x " << x;
  }
  IDC_Prueba dc(100, 5);
  dc.Set_Pluma(kRojoLinea, 1, PS_NULL);
  dc.Pinta_Linea(0, 2, 100, 2);
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 0, 100, 5)), 0);
}

TEST(IdcLineas, DoubleAlternateDashesOnlyOnAlternateSteps) {
  // Pen red width 10 style 8 over a brush of blue: outer red, inner blue
  // width 5, red dashes width 6 on 0-20 and 40-60 only.
  IDC_Prueba dc(140, 40);
  dc.Set_Brocha(TColorIG::Azul());
  dc.Set_Pluma(kRojoLinea, 10, ESTILO_DOBLE_ALTERNO);
  TPointIG p[2] = {{20, 20}, {120, 20}};
  dc.Pinta_Polilinea(p, 2, nullptr, 10);
  dc.Guarda_Si_Pedido("estilo8.png");
  EXPECT_EQ(dc.Estilo_Propio(), ESTILO_DOBLE_ALTERNO);
  for (int x = 22; x < 118; ++x) {
    int d = x - 20;
    bool guion = (d >= 1 && d < 19) || (d >= 41 && d < 59);
    bool hueco = (d > 23 && d < 37) || (d > 63 && d < 97);  // past the round ends
    if (guion) {
      EXPECT_EQ(dc.Pixel(x, 20), kRojoLinea) << x;
    }
    if (hueco) {
      EXPECT_EQ(dc.Pixel(x, 20), TColorIG::Azul()) << x;
    }
  }
  // The outer pass stays visible above and below the inner one.
  EXPECT_EQ(dc.Pixel(80, 16), kRojoLinea);
  EXPECT_EQ(dc.Pixel(80, 24), kRojoLinea);
}

TEST(IdcLineas, DoubleNarrowFallsBackToOnePlainPass) {
  IDC_Prueba dc(40, 20);
  dc.Set_Brocha(TColorIG::Azul());
  dc.Set_Pluma(kRojoLinea, 2, ESTILO_DOBLE);
  TPointIG p[2] = {{5, 10}, {35, 10}};
  dc.Pinta_Polilinea(p, 2, nullptr, 2);
  EXPECT_EQ(dc.Cuenta(TColorIG::Azul(), TRectIG(0, 0, 40, 20)), 0);
  EXPECT_GT(dc.Cuenta(kRojoLinea, TRectIG(0, 0, 40, 20)), 0);
  // Style 6 width 3: an inner pass of width 1 in the brush colour.
  IDC_Prueba dc3(40, 20);
  dc3.Set_Brocha(TColorIG::Azul());
  dc3.Set_Pluma(kRojoLinea, 3, ESTILO_DOBLE);
  dc3.Pinta_Polilinea(p, 2, nullptr, 3);
  EXPECT_EQ(dc3.Pixel(20, 10), TColorIG::Azul());
  EXPECT_EQ(dc3.Pixel(20, 9), kRojoLinea);
  EXPECT_EQ(dc3.Pixel(20, 11), kRojoLinea);
}

TEST(IdcLineas, OnePointPolylineDrawsNothing) {
  for (int estilo : {PS_SOLID, ESTILO_DOBLE, ESTILO_VIA, ESTILO_RELLENO_CALLE}) {
    IDC_Prueba dc(20, 20);
    dc.Set_Pluma(kRojoLinea, 6, estilo);
    TPointIG p[1] = {{10, 10}};
    dc.Pinta_Polilinea(p, 1, nullptr, 6);
    EXPECT_EQ(dc.Cuenta(kBlancoLinea, TRectIG(0, 0, 20, 20)), 400) << estilo;
  }
}

TEST(IdcLineas, RailTiesEveryStepButNotAtTheEnd) {
  // Width 2: rails of a one-pixel pen; ties (length 2 each side) at x = 10 and
  // 32 on a segment 10..55, none at its end.
  IDC_Prueba dc(70, 20);
  dc.Set_Pluma(kRojoLinea, 2, ESTILO_VIA);
  TPointIG p[2] = {{10, 10}, {55, 10}};
  dc.Pinta_Polilinea(p, 2, nullptr, 2);
  dc.Guarda_Si_Pedido("via.png");
  EXPECT_EQ(dc.Pixel(10, 8), kRojoLinea);
  EXPECT_EQ(dc.Pixel(32, 8), kRojoLinea);
  EXPECT_EQ(dc.Pixel(20, 8), kBlancoLinea);
  EXPECT_EQ(dc.Pixel(54, 8), kBlancoLinea);
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 11, 70, 20)), 2 * 1);  // ties reach one row below
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 10, 70, 11)), 45);
}

TEST(IdcLineas, PerSegmentColours) {
  IDC_Prueba dc(40, 10);
  TPointIG p[3] = {{0, 5}, {20, 5}, {40, 5}};
  TColorIG c[3] = {TColorIG::Negro(), kRojoLinea, TColorIG::Verde()};
  dc.Pinta_Polilinea(p, 3, c, 1);
  EXPECT_EQ(dc.Pixel(10, 5), kRojoLinea);
  EXPECT_EQ(dc.Pixel(30, 5), TColorIG::Verde());
  EXPECT_EQ(dc.Color_Pluma(), TColorIG::Verde());
}

// Dense tracks put many points on one pixel: the coloured polyline looks the
// same as its segments drawn one by one, the zero-length ones included, also
// where the colour changes on the spot.
TEST(IdcLineas, PerSegmentColoursOverRepeatedPointsLookLikeTheirSegments) {
  const TColorIG R = kRojoLinea, G = TColorIG::Verde(), B = TColorIG::Azul();
  const TPointIG p[] = {{2, 10}, {10, 10}, {10, 10}, {10, 10}, {20, 15}, {20, 15},
                        {20, 15}, {30, 15}, {30, 15}, {34, 4},  {34, 4}};
  const TColorIG c[] = {R, R, R, R, G, G, B, B, G, G, B};
  const int n = int(std::size(p));
  for (int ancho : {1, 2, 4}) {
    IDC_Prueba linea(40, 20), segmentos(40, 20);
    linea.Pinta_Polilinea(p, n, c, ancho);
    for (int i = 1; i < n; ++i) {
      segmentos.Set_Pluma(c[i], ancho, PS_SOLID);
      segmentos.Pinta_Linea(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
    }
    EXPECT_EQ(linea.Como_QImage(), segmentos.Como_QImage()) << "width " << ancho;
  }
}

TEST(IdcLineas, LongLinesAreClippedToTheDrawingArea) {
  IDC_Prueba dc(200, 200);
  dc.Set_Pluma(kRojoLinea, 1);
  dc.Mueve_a_Doble(-40000, 100);
  dc.Linea_a_Doble(vector2D(100, 100));
  EXPECT_EQ(dc.Posicion_Doble().x, 100);
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 100, 200, 101)), 100);
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 0, 200, 200)), 100);
  // Entirely outside: nothing.
  dc.Mueve_a_Doble(-40000, 3000);
  dc.Linea_a_Doble(vector2D(50000, 3000));
  EXPECT_EQ(dc.Posicion_Doble().x, 50000);
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 0, 200, 200)), 100);
}

TEST(IdcLineas, LongLinesReachBeyondTwoThousandPixels) {
  // A wide drawing area (a printer page): the whole visible part is drawn.
  IDC_Prueba dc(3000, 4);
  dc.Set_Pluma(kRojoLinea, 1);
  dc.Mueve_a_Doble(-50000, 2);
  dc.Linea_a_Doble(vector2D(60000, 2));
  EXPECT_EQ(dc.Cuenta(kRojoLinea, TRectIG(0, 2, 3000, 3)), 3000);
}

TEST(IdcLineas, CirclesOfRadiusOneOrLessDrawNothing) {
  IDC_Prueba dc(20, 20);
  dc.Set_Brocha(kRojoLinea);
  dc.Pinta_Circulo(TPointIG(10, 10), 1.0);
  dc.Pinta_Circunferencia(TPointIG(10, 10), 0.5);
  EXPECT_EQ(dc.Cuenta(kBlancoLinea, TRectIG(0, 0, 20, 20)), 400);
  dc.Pinta_Circulo(TPointIG(10, 10), 5.0);
  EXPECT_EQ(dc.Pixel(10, 10), kRojoLinea);
  EXPECT_EQ(dc.Pixel(10, 5), TColorIG::Negro());
  EXPECT_EQ(dc.Pixel(4, 4), kBlancoLinea);
}

}  // namespace

namespace {

// The direct line path (plain picture) and the general one (under a clip
// region that covers everything) put the same pixels for level, upright and
// diagonal lines drawn left to right or downwards (drawn the other way, the
// general path may leave out the first pixel instead of the last), and as
// many pixels for other slopes (where a rounding tie may fall either way).
TEST(IdcLineas, DirectAndGeneralPathsAgree) {
  struct Caso {
    int x1, y1, x2, y2;
    bool exacto;
  } casos[] = {{2, 5, 40, 5, true},     {5, 2, 5, 40, true},   {3, 3, 33, 33, true},
               {3, 3, 40, 20, false},   {3, 3, 20, 40, false}, {-100, 20, 400, 20, true},
               {20, -5000000, 20, 5000000, true}};
  for (const Caso& c : casos) {
    IDC_Prueba directo(50, 50), general(50, 50);
    general.Set_Region_Recorte(TRegionIG(TRectIG(-10, -10, 100, 100)));
    for (IDC_Prueba* dc : {&directo, &general}) {
      dc->Set_Pluma(TColorIG::Rojo(), 1);
      dc->Pinta_Linea(c.x1, c.y1, c.x2, c.y2);
    }
    int n = directo.Cuenta(TColorIG::Rojo(), TRectIG(0, 0, 50, 50));
    EXPECT_GT(n, 0);
    if (c.exacto) {
      EXPECT_EQ(directo.Como_QImage(), general.Como_QImage()) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    } else {
      EXPECT_EQ(n, general.Cuenta(TColorIG::Rojo(), TRectIG(0, 0, 50, 50))) << c.x1 << "," << c.y1;
    }
  }
}

TEST(IdcLineas, PolylineLeavesOutOnlyItsLastPixel) {
  IDC_Prueba dc(30, 30);
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  TPointIG p[3] = {{5, 5}, {20, 5}, {20, 20}};
  dc.Pinta_Polilinea(p, 3);
  EXPECT_EQ(dc.Pixel(20, 5), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(20, 19), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(20, 20), TColorIG::Blanco());
  EXPECT_EQ(dc.Cuenta(TColorIG::Rojo(), TRectIG(0, 0, 30, 30)), 30);
}

}  // namespace

namespace {

// Every line style on one picture: the pen colour always shows, the brush
// colour runs along the middle of the double styles and of style 1234.
TEST(IdcLineas, EveryStyleDrawsItsColours) {
  const TColorIG kTinta = TColorIG::Negro(), kRelleno = TColorIG::Amarillo();
  struct Caso {
    int estilo;
    bool tinta, relleno;
  } casos[] = {{PS_SOLID, true, false},
               {PS_DASH, true, false},
               {PS_DOT, true, false},
               {PS_DASHDOT, true, false},
               {PS_DASHDOTDOT, true, false},
               {PS_NULL, false, false},
               {ESTILO_DOBLE, true, true},
               {ESTILO_DOBLE_GRUESO, true, true},
               {ESTILO_DOBLE_ALTERNO, true, true},
               {ESTILO_VIA, true, false},
               {ESTILO_DOBLE_VIA, true, true},
               {ESTILO_RELLENO_CALLE, false, true}};
  const int n = int(sizeof casos / sizeof casos[0]);
  IDC_Prueba dc(260, 30 * n + 10, TColorIG::Gris_Claro());
  Vector<DString> nombres;
  Lista_Estilos_Linea(nombres);
  dc.Set_Fuente("DejaVu Sans", -11);
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Alineacion_Texto(TA_LEFT | TA_BASELINE);
  for (int i = 0; i < n; ++i) {
    const Caso& c = casos[i];
    int y = 20 + 30 * i;
    int ancho = c.estilo > PS_NULL ? 10 : 1;
    dc.Set_Brocha(kRelleno);
    dc.Set_Pluma(kTinta, ancho, c.estilo);
    TPointIG p[3] = {{10, y}, {110, y}, {160, y - 8}};
    dc.Pinta_Polilinea(p, 3, nullptr, ancho);
    dc.Escribe_Texto(175, y + 4, c.estilo < nombres.Num_Elems() ? nombres.Elem(c.estilo).Texto() : "1234");
    TRectIG banda(10, y - 6, 110, y + 7);
    EXPECT_EQ(dc.Cuenta(kTinta, banda) > 0, c.tinta) << c.estilo;
    EXPECT_EQ(dc.Pixel(80, y) == kRelleno || dc.Pixel(70, y) == kRelleno, c.relleno) << c.estilo;
  }
  dc.Guarda_Si_Pedido("estilos.png");
}

}  // namespace
