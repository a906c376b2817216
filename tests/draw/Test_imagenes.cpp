// Pictures, blits, blending, regions, the double buffer and clipping helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Idc_prueba.h"
#include "Recorte_ig.h"

namespace {

// Exercises picture drawing, masks, alpha blending, gradients, regions, the double buffer and the
// clipping helpers by reading back pixels. Most drawing tests build a small source in memory, draw
// it into an IDC_Prueba context that starts white unless given another colour, and compare chosen
// pixels with values worked out by hand. Sources are patterned so that a shifted, flipped or
// channel-swapped copy shows. Refused calls are checked for their false result and, in places, for
// what they leave on the canvas. Region and clipping tests mostly query shapes directly, without
// drawing.
const TColorIG kBlanco = TColorIG::Blanco();
const TColorIG kRojo = TColorIG::Rojo();
const TColorIG kAzul = TColorIG::Azul();

// A 24-bit bitmap whose pixel (x, y) from the top has colour f(x, y).
struct Dib24 {
  std::vector<uint8_t> bits;
  TDatosDib d;
  template <class F>
  Dib24(int w, int h, bool abajo_arriba, F f) {
    d.ancho = w;
    // A positive height means the bottom row is stored first, a negative one the top row first.
    d.alto = abajo_arriba ? h : -h;
    d.bits_por_pixel = 24;
    bits.assign(size_t(d.Bytes_Fila()) * h, 0);
    for (int y = 0; y < h; ++y) {
      // With h = 6 and bottom-up order, the top row y = 0 is stored as row 5.
      int fila = abajo_arriba ? h - 1 - y : y;
      for (int x = 0; x < w; ++x) {
        TColorIG c = f(x, y);
        // Rows are stepped by Bytes_Fila, not by 3 * w, because rows of a bitmap are padded; the
        // padding keeps the zeros assigned above.
        uint8_t* p = bits.data() + fila * d.Bytes_Fila() + 3 * x;
        p[0] = uint8_t(c.GetB());
        p[1] = uint8_t(c.GetG());
        p[2] = uint8_t(c.GetR());
      }
    }
    d.bits = bits.data();
  }
};

// Red encodes the column and green the row, so each pixel of a small picture has its own colour.
// Coordinates must stay at or below 25, since 26 * 10 no longer fits in a byte.
TColorIG Patron_Imagen(int x, int y) { return TColorIG::TColorIG_RGB(uint8_t(x * 10), uint8_t(y * 10), 77); }

TEST(IdcDib, CopiesBothRowOrders) {
  for (bool abajo_arriba : {true, false}) {
    Dib24 dib(8, 6, abajo_arriba, Patron_Imagen);
    IDC_Prueba dc(20, 20);
    EXPECT_TRUE(dc.Pinta_Dib(TRectIG(2, 3, 10, 9), TRectIG(0, 0, 8, 6), dib.d));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(dc.Pixel(2 + x, 3 + y), Patron_Imagen(x, y)) << abajo_arriba << x << y;
    // Right and bottom are exclusive, so (10, 9) is the first pixel past the copied corner.
    EXPECT_EQ(dc.Pixel(10, 9), kBlanco);
    // A part of the picture, doubled.
    EXPECT_TRUE(dc.Pinta_Dib(TRectIG(0, 10, 4, 14), TRectIG(3, 1, 5, 3), dib.d));
    // Two source pixels cover four: screen column 3 reads 3 + 3 / 2 = 4, and row 13 reads 1 + 3 /
    // 2 = 2.
    EXPECT_EQ(dc.Pixel(0, 10), Patron_Imagen(3, 1));
    EXPECT_EQ(dc.Pixel(3, 13), Patron_Imagen(4, 2));
    // A source reaching past the right edge draws the part that exists.
    EXPECT_TRUE(dc.Pinta_Dib(TRectIG(10, 0, 20, 5), TRectIG(4, 0, 14, 5), dib.d));
    // Source columns 4 to 7 exist and land on 10 to 13; column 14 would need source column 8 and
    // stays white. The scale is not changed to fill the destination.
    EXPECT_EQ(dc.Pixel(13, 4), Patron_Imagen(7, 4));
    EXPECT_EQ(dc.Pixel(14, 4), kBlanco);
  }
}

TEST(IdcDib, SameSizeCopyOfTheTopRowsReportsItsRealResult) {
  // Same size, from (0, 0), fewer rows than the picture: drawn as asked ...
  Dib24 dib(8, 6, true, Patron_Imagen);
  IDC_Prueba dc(20, 20);
  EXPECT_TRUE(dc.Pinta_Dib(TRectIG(0, 0, 8, 3), TRectIG(0, 0, 8, 3), dib.d));
  EXPECT_EQ(dc.Pixel(7, 2), Patron_Imagen(7, 2));
  EXPECT_EQ(dc.Pixel(7, 3), kBlanco);
  // ... and a copy of that shape that cannot be drawn is a failure.
  TDatosDib malo = dib.d;
  malo.compresion = 1;  // run-length coded rows are not drawn here
  EXPECT_FALSE(dc.Pinta_Dib(TRectIG(0, 10, 8, 13), TRectIG(0, 0, 8, 3), malo));
}

TEST(IdcDib, PaletteDepths) {
  // 1, 4 and 8 bits per pixel, two pixels wide: index 1 then index 0.
  uint32_t paleta[256] = {0x0000FF, 0x00FF00};
  // The first pixel sits in the high bits: 0x80 is a set top bit and 0x10 a high nibble of 1,
  // while at 8 bits each pixel has its own byte.
  struct Caso {
    int bits;
    uint8_t byte0, byte1;
  } casos[] = {{1, 0x80, 0}, {4, 0x10, 0}, {8, 1, 0}};
  for (const Caso& c : casos) {
    // Rows are padded to four bytes, so the second one starts at byte 4. Both rows are equal,
    // which makes the result independent of row order.
    uint8_t datos[8] = {c.byte0, c.byte1, 0, 0, c.byte0, c.byte1, 0, 0};
    TDatosDib d;
    d.ancho = 2;
    d.alto = 2;
    d.bits_por_pixel = c.bits;
    d.bits = datos;
    d.paleta = paleta;
    // The 8-bit case declares 16 colours, fewer than the depth could address; the indices used are
    // 0 and 1.
    d.num_colores = c.bits == 1 ? 2 : 16;
    IDC_Prueba dc(4, 4);
    EXPECT_TRUE(dc.Pinta_Dib(TRectIG(0, 0, 2, 2), TRectIG(0, 0, 2, 2), d)) << c.bits;
    // Palette entries are blue, green, red: 0x00FF00 is green, 0x0000FF red.
    EXPECT_EQ(dc.Pixel(0, 0), TColorIG::Verde()) << c.bits;
    // Column 1 holds index 0, whose entry 0x0000FF has its low byte set, and that byte is blue.
    EXPECT_EQ(dc.Pixel(1, 1), TColorIG::Azul()) << c.bits;
  }
}

TEST(IdcDib, StripsMeetWithoutGaps) {
  // Three strips of 3, 4 and 5 rows, each its own row order, stretched x2.
  Dib24 s0(6, 3, true, [](int x, int y) { return Patron_Imagen(x, y); });
  Dib24 s1(6, 4, false, [](int x, int y) { return Patron_Imagen(x, y + 3); });
  Dib24 s2(6, 5, true, [](int x, int y) { return Patron_Imagen(x, y + 7); });
  TDatosDib todo;
  todo.ancho = 6;
  todo.alto = 12;
  todo.bits_por_pixel = 24;
  // The whole picture has no bits of its own; its 12 rows are the 3 + 4 + 5 rows of the strips,
  // listed from the top. Each strip keeps its own sign of height.
  todo.franjas = {s0.d, s1.d, s2.d};
  IDC_Prueba dc(12, 24);
  EXPECT_TRUE(dc.Pinta_Dib(TRectIG(0, 0, 12, 24), TRectIG(0, 0, 6, 12), todo));
  // Screen row 6 reads picture row 3, the first of the second strip, and row 14 reads row 7, the
  // first of the third. A gap or overlap at a seam would show there.
  for (int y = 0; y < 24; ++y) EXPECT_EQ(dc.Pixel(5, y), Patron_Imagen(2, y / 2)) << y;
  // Only rows 2..9 of the picture.
  dc.Limpia(kBlanco);
  // This range takes the last row of the first strip, all of the second and the first three rows
  // of the third.
  EXPECT_TRUE(dc.Pinta_Dib(TRectIG(0, 0, 6, 8), TRectIG(0, 2, 6, 10), todo));
  for (int y = 0; y < 8; ++y) EXPECT_EQ(dc.Pixel(1, y), Patron_Imagen(1, y + 2)) << y;
}

TEST(IdcDib, FailedBlitFallsBackToMagentaAndReportsFailure) {
  // A depth no blit can draw.
  uint8_t datos[64] = {};
  TDatosDib d;
  d.ancho = 16;
  d.alto = 2;
  d.bits_por_pixel = 7;
  d.bits = datos;
  IDC_Prueba dc(40, 10);
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  EXPECT_FALSE(dc.Pinta_Dib(TRectIG(1, 1, 10, 5), TRectIG(0, 0, 16, 2), d));
  EXPECT_EQ(dc.Pixel(5, 3), TColorIG::Magenta());
  // Wider: cut in halves, each still failing.
  EXPECT_FALSE(dc.Pinta_Dib(TRectIG(10, 1, 35, 5), TRectIG(0, 0, 16, 2), d));
  EXPECT_EQ(dc.Pixel(30, 3), TColorIG::Magenta());
  // Outside the context: nothing drawn.
  IDC_Prueba dc2(40, 10);
  EXPECT_FALSE(dc2.Pinta_Dib(TRectIG(100, 1, 105, 5), TRectIG(0, 0, 16, 2), d));
  EXPECT_FALSE(dc2.Pinta_Dib(TRectIG(0, 0, 5, 5), TRectIG(0, 0, 5, 5), TDatosDib()));
  // Neither refused call leaves the magenta fallback behind: all 40 * 10 pixels are still white.
  EXPECT_EQ(dc2.Cuenta(kBlanco, TRectIG(0, 0, 40, 10)), 400);
}

TEST(IdcDib, MaskAndAlphaOptions) {
  // Mask white where transparent, black where the image shows.
  Dib24 mascara(4, 1, true, [](int x, int) { return x < 2 ? TColorIG::Negro() : kBlanco; });
  Dib24 imagen(4, 1, true, [](int x, int) { return x < 2 ? kRojo : TColorIG::Negro(); });
  IDC_Prueba dc(4, 1, TColorIG::Verde());
  EXPECT_TRUE(dc.Pinta_Dib_Mascara(TRectIG(0, 0, 4, 1), TRectIG(0, 0, 4, 1), imagen.d, mascara.d));
  // Where the mask is white the destination stays, hence the green at pixel 3, where the image
  // itself is black.
  EXPECT_EQ(dc.Pixel(0, 0), kRojo);
  EXPECT_EQ(dc.Pixel(3, 0), TColorIG::Verde());
  // 32 bits with alpha over a background colour.
  uint8_t px[8] = {0, 0, 255, 128, 0, 0, 255, 255};  // red half-transparent, red opaque
  TDatosDib d;
  d.ancho = 2;
  d.alto = 1;
  d.bits_por_pixel = 32;
  d.bits = px;
  TOpcionesDib op{1, TColorIG::Negro()};
  EXPECT_TRUE(dc.Pinta_Dib_Opciones(TRectIG(0, 0, 2, 1), TRectIG(0, 0, 2, 1), d, &op));
  // Red 255 at alpha 128 over black gives 128. The canvas was already red here, so blending with
  // it would have given 255: the background comes from the options.
  EXPECT_NEAR(dc.Pixel(0, 0).GetR(), 128, 1);
  EXPECT_EQ(dc.Pixel(1, 0), kRojo);
  TOpcionesDib otra{2, TColorIG::Negro()};
  // Option kind 2 is refused, although everything else matches the successful call.
  EXPECT_FALSE(dc.Pinta_Dib_Opciones(TRectIG(0, 0, 2, 1), TRectIG(0, 0, 2, 1), d, &otra));
}

TEST(IdcTransparente, TranslucentPolygonBlends) {
  IDC_Prueba dc(50, 50);
  TRegionIG recorte(TRectIG(0, 0, 30, 50));
  dc.Set_Region_Recorte(recorte);
  dc.Set_Brocha(kAzul);
  // The square reaches column 40 but the clip ends at 30, so column 35 lies inside the polygon and
  // outside the clip.
  TPointIG p[4] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
  dc.Pinta_Poligono_Transparente(p, 4, 0.5);
  // Blue at alpha trunc(0.5 * 255) = 127 over white.
  TColorIG c = dc.Pixel(20, 20);
  EXPECT_NEAR(c.GetB(), 255, 1);
  EXPECT_NEAR(c.GetR(), 255 - 127, 1);
  EXPECT_NEAR(c.GetG(), 255 - 127, 1);
  EXPECT_EQ(dc.Pixel(5, 20), kBlanco);
  // The caller's clip region still holds.
  EXPECT_EQ(dc.Pixel(35, 20), kBlanco);
  dc.Set_Pluma(kRojo, 1);
  // An ordinary line drawn afterwards is still cut at column 30, so the blend has left the clip
  // region in force.
  dc.Pinta_Linea(0, 45, 50, 45);
  EXPECT_EQ(dc.Pixel(35, 45), kBlanco);
  EXPECT_EQ(dc.Pixel(25, 45), kRojo);
  // Wholly outside: nothing.
  dc.Quita_Region_Recorte();
  TPointIG fuera[3] = {{-100, -100}, {-50, -100}, {-50, -50}};
  QImage antes = dc.Como_QImage();
  dc.Pinta_Poligono_Transparente(fuera, 3, 0.5);
  EXPECT_EQ(dc.Como_QImage(), antes);
  // Far beyond the picture, still the right part.
  TPointIG enorme[3] = {{-1000000, -1000000}, {3000000, -1000000}, {-1000000, 3000000}};
  dc.Set_Brocha(kRojo);
  dc.Pinta_Poligono_Transparente(enorme, 3, 1.0);
  EXPECT_EQ(dc.Pixel(0, 0), kRojo);
  EXPECT_EQ(dc.Pixel(49, 49), kRojo);
}

TEST(IdcTransparente, AlphaBlendFromAnotherContext) {
  IDC_Prueba fuente(10, 10, kRojo), dc(10, 10);
  EXPECT_TRUE(dc.Mezcla_Alfa(TRectIG(0, 0, 10, 10), fuente, TRectIG(0, 0, 10, 10), 1.0));
  EXPECT_EQ(dc.Pixel(5, 5), kRojo);
  dc.Limpia(kBlanco);
  EXPECT_TRUE(dc.Mezcla_Alfa(TRectIG(0, 0, 5, 5), fuente, TRectIG(0, 0, 10, 10), 0.2));
  // Alpha 0.2 * 255 = 51, so the green of white drops from 255 to 204 under pure red.
  EXPECT_NEAR(dc.Pixel(2, 2).GetG(), 255 - 51, 1);
  EXPECT_EQ(dc.Pixel(7, 7), kBlanco);
  // The source rectangle reaches 20 in a context of 10 by 10. Such a blend is refused, whereas
  // Pinta_Dib draws the part that exists.
  EXPECT_FALSE(dc.Mezcla_Alfa(TRectIG(0, 0, 5, 5), fuente, TRectIG(5, 5, 20, 20), 0.5));
}

TEST(IdcImagen, DoubleBufferAndPictures) {
  IDC_Prueba dc(20, 20);
  // With no buffer started there is nothing to flush, and the call reports false.
  EXPECT_FALSE(dc.Vuelca_Doble_Buffer(nullptr));
  ASSERT_TRUE(dc.Inicia_Doble_Buffer(TRectIG(0, 0, 8, 6)));
  EXPECT_TRUE(dc.Pintando());
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  dc.Set_Brocha(kRojo);
  // The rectangle goes one past the 8 by 6 buffer on the right and bottom, so that with no pen the
  // last pixel (7, 5) is filled too.
  dc.Pinta_Rectangulo(TRectIG(0, 0, 9, 7));
  TImagenIG copia;
  EXPECT_TRUE(dc.Vuelca_Doble_Buffer(&copia));
  EXPECT_FALSE(dc.Pintando());
  ASSERT_EQ(copia.Ancho(), 8);
  ASSERT_EQ(copia.Alto(), 6);
  EXPECT_EQ(IDC_Prueba::Pixel_De(copia.Datos_Dib(), 7, 5), kRojo);
  // Flushing into an image replaces flushing to the context, which stays without red.
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(0, 0, 20, 20)), 0);
  EXPECT_TRUE(dc.Pinta_Imagen(copia, TRectIG(10, 10, 14, 13)));
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(0, 0, 20, 20)), 12);
  // Capture a part of the screen and put it back elsewhere.
  TImagenIG captura;
  // The corners are given in reverse: the capture still runs from 8 to 14 and is 6 wide. Red that
  // began at (10, 10) is at (2, 2) inside it.
  EXPECT_TRUE(dc.Captura_Imagen(captura, TRectIG(14, 14, 8, 8)));
  EXPECT_EQ(captura.posicion.left, 8);
  EXPECT_EQ(captura.Ancho(), 6);
  EXPECT_EQ(IDC_Prueba::Pixel_De(captura.Datos_Dib(), 2, 2), kRojo);
  EXPECT_TRUE(dc.Pinta_Imagen_Escalada(TRectIG(0, 0, 12, 12), TRectIG(0, 0, 6, 6), captura));
  // The destination also covers part of the red drawn earlier, which is overwritten, so just the 8
  // by 6 doubled pixels count.
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(0, 0, 12, 12)), 4 * 12);  // the 4x3 red pixels, doubled
  TImagenIG vacia;
  EXPECT_FALSE(dc.Pinta_Imagen(vacia, TRectIG(0, 0, 5, 5)));
  EXPECT_FALSE(vacia.Crea(0, 5));
}

TEST(IdcImagen, Gradients) {
  IDC_Prueba dc(100, 20);
  TVerticeDegradado v[2];
  v[0].x = 0;
  v[0].y = 0;
  // Vertex channels have 16 bits with the visible value in the high byte, so 0xFF00 is full
  // intensity.
  v[0].rojo = 0xFF00;
  v[1].x = 100;
  v[1].y = 10;
  v[1].azul = 0xFF00;
  uint32_t malla[2] = {0, 1};
  EXPECT_TRUE(dc.Pinta_Degradado(v, 2, malla, 1, GRADIENT_FILL_RECT_H));
  EXPECT_GT(dc.Pixel(2, 5).GetR(), 240);
  EXPECT_GT(dc.Pixel(97, 5).GetB(), 240);
  // Halfway across, red has fallen to about half of 255.
  EXPECT_NEAR(dc.Pixel(50, 5).GetR(), 128, 6);
  EXPECT_EQ(dc.Pixel(50, 15), kBlanco);
  TVerticeDegradado t[3];
  t[0].x = 0, t[0].y = 10, t[0].verde = 0xFF00;
  t[1].x = 100, t[1].y = 10, t[1].verde = 0xFF00;
  t[2].x = 0, t[2].y = 20, t[2].verde = 0xFF00;
  uint32_t tri[3] = {0, 1, 2};
  EXPECT_TRUE(dc.Pinta_Degradado(t, 3, tri, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(dc.Pixel(3, 12), TColorIG::Verde());
  EXPECT_EQ(dc.Pixel(95, 18), kBlanco);
  // Index 7 does not exist among three vertices, so the mesh is refused.
  uint32_t malo[3] = {0, 1, 7};
  EXPECT_FALSE(dc.Pinta_Degradado(t, 3, malo, 1, GRADIENT_FILL_TRIANGLE));
  EXPECT_NEAR(dc.Pixeles_por_Milimetro(), 96 * 0.03937007874015748, 1e-9);
}

// Triangle gradients go straight into the picture when nothing stands
// between; a clip of two rectangles takes the general path. Both give the
// same pixels, for triangles of either winding, partly outside, thin or large.
TEST(IdcImagen, GradientTrianglesDirectEqualGeneral) {
  const int W = 160, H = 120;
  IDC_Prueba directo(W, H), general(W, H);
  TRegionIG todo(TRectIG(0, 0, W, H)), esquina(TRectIG(0, 0, 1, 1)), recorte;
  // Taking one corner pixel away leaves a region that is no longer a single rectangle, which sends
  // the second context down the general path at the cost of one pixel.
  ASSERT_TRUE(recorte.Combina(todo, esquina, RGN_DIFF));
  general.Set_Region_Recorte(recorte);
  std::vector<TVerticeDegradado> v;
  std::vector<uint32_t> mallas;
  uint32_t semilla = 12345;
  // Returns a value from a to b, both included. The fixed seed repeats the same triangles on every
  // run, and the shift drops the low bits, which have short periods in this kind of generator.
  auto azar = [&](int a, int b) {
    semilla = semilla * 1103515245u + 12345u;
    return a + int((semilla >> 8) % uint32_t(b - a + 1));
  };
  for (int i = 0; i < 300; ++i) {
    TVerticeDegradado x;
    x.x = azar(-40, W + 40);
    x.y = azar(-40, H + 40);
    x.rojo = uint16_t(azar(0, 65535));
    x.verde = uint16_t(azar(0, 65535));
    x.azul = uint16_t(azar(0, 65535));
    v.push_back(x);
  }
  // A thin sliver and a vertical edge among the random ones.
  v[0].x = 10, v[0].y = 10, v[1].x = 150, v[1].y = 11, v[2].x = 10, v[2].y = 12;
  v[3].x = 50, v[3].y = 0, v[4].x = 50, v[4].y = 119, v[5].x = 90, v[5].y = 60;
  // The 300 vertices give 100 separate triangles; the 60 added next pick vertices at random, may
  // repeat one, and bring the total to 160.
  for (uint32_t i = 0; i + 2 < v.size(); i += 3) mallas.insert(mallas.end(), {i, i + 1, i + 2});
  for (int i = 0; i < 60; ++i) mallas.insert(mallas.end(), {uint32_t(azar(0, 299)), uint32_t(azar(0, 299)),
                                                            uint32_t(azar(0, 299))});
  const int m = int(mallas.size() / 3);
  ASSERT_TRUE(directo.Pinta_Degradado(v.data(), int(v.size()), mallas.data(), m, GRADIENT_FILL_TRIANGLE));
  ASSERT_TRUE(general.Pinta_Degradado(v.data(), int(v.size()), mallas.data(), m, GRADIENT_FILL_TRIANGLE));
  int distintos = 0, pintados = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // This pixel is clipped away in the general context, so it may differ.
      if (x == 0 && y == 0) continue;
      distintos += directo.Pixel(x, y) != general.Pixel(x, y);
      pintados += directo.Pixel(x, y) != kBlanco;
    }
  EXPECT_EQ(distintos, 0);
  // Two blank pictures would also be equal; more than half of the pixels must be painted for the
  // comparison to mean anything.
  EXPECT_GT(pintados, W * H / 2);
  // The sliver's middle row is painted in a blend of its three colours.
  EXPECT_NE(directo.Pixel(80, 11), kBlanco);
}

TEST(IdcRegion, ShapesAndCombinations) {
  TRegionIG a(TRectIG(0, 0, 10, 10)), b(TRectIG(5, 5, 15, 15)), c;
  TRectIG r;
  EXPECT_FALSE(c.Get_Rect(r));
  EXPECT_TRUE(c.Combina(a, b, RGN_AND));
  ASSERT_TRUE(c.Get_Rect(r));
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right, 10);
  EXPECT_TRUE(c.Combina(a, b, RGN_DIFF));
  EXPECT_TRUE(c.Contiene(TPointIG(2, 2)));
  EXPECT_FALSE(c.Contiene(TPointIG(7, 7)));
  EXPECT_FALSE(c.Combina(a, b, 99));
  TRegionIG d;
  // Toma moves the shape: d now holds the square and a is left empty.
  d.Toma(a);
  EXPECT_TRUE(a.Vacia());
  d.Une(b);
  ASSERT_TRUE(d.Get_Rect(r));
  EXPECT_EQ(r.right, 15);
  // A poly-polygon with a hole of the opposite direction (winding rule).
  TPointIG pp[8] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {5, 15}, {15, 15}, {15, 5}};
  int cuentas[2] = {4, 4};
  TRegionIG anillo(pp, cuentas, 2);
  EXPECT_TRUE(anillo.Contiene(TPointIG(2, 2)));
  EXPECT_FALSE(anillo.Contiene(TPointIG(10, 10)));
  IDC_Prueba dc(30, 30);
  dc.Set_Brocha(kRojo);
  dc.Pinta_Region(anillo);
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(0, 0, 30, 30)), 400 - 100);
}

TEST(IdcRegion, FarPointsAreClippedNotClampedAndNotRewritten) {
  // A thin diagonal sliver whose far corner lies beyond the limits: clamping
  // would bend its visible edge; clipping keeps it.
  TPointIG p[3] = {{0, 0}, {100000, 100000}, {100000, 100010}};
  TPointIG copia[3];
  std::memcpy(copia, p, sizeof p);
  TRegionIG r(p, 3);
  EXPECT_EQ(std::memcmp(copia, p, sizeof p), 0);
  // At x = 20000 the sliver spans y from 20000 to 20002, so 20001 is inside. Clamping each
  // coordinate to the limit would merge both far corners into one point and lose the shape.
  EXPECT_TRUE(r.Contiene(TPointIG(20000, 20001)));
  EXPECT_FALSE(r.Contiene(TPointIG(20000, 19990)));
  TRectIG caja;
  ASSERT_TRUE(r.Get_Rect(caja));
  EXPECT_LE(caja.right, kLimite_Region + 1);
  // The quadrilateral from doubles.
  vector2D q[4] = {{-1e7, -1e7}, {10.4, -1e7}, {10.4, 10.6}, {-1e7, 10.6}};
  TRegionIG cuad(q);
  EXPECT_TRUE(cuad.Contiene(TPointIG(9, 9)));
  EXPECT_FALSE(cuad.Contiene(TPointIG(11, 5)));
  vector2D lejos[4] = {{1e7, 1e7}, {2e7, 1e7}, {2e7, 2e7}, {1e7, 2e7}};
  // A shape wholly beyond the limits becomes empty and is not flattened against the border.
  EXPECT_TRUE(TRegionIG(lejos).Vacia());
}

TEST(IdcRecorte, SegmentsAndPolygons) {
  TCajaRecorte caja{0, 0, 100, 50};
  vector2D a(-100, 25), b(200, 25);
  // The end points are changed in place, and a caller that needs the originals must keep copies.
  ASSERT_TRUE(Recorta_Segmento_Caja(a, b, caja));
  EXPECT_DOUBLE_EQ(a.x, 0);
  EXPECT_DOUBLE_EQ(b.x, 100);
  vector2D c(-10, -10), d(-5, 60);
  // The segment crosses the height of the box but x stays below 0 all along, so nothing is left.
  EXPECT_FALSE(Recorta_Segmento_Caja(c, d, caja));
  vector2D e(10, 10), f(20, 20);
  ASSERT_TRUE(Recorta_Segmento_Caja(e, f, caja));
  EXPECT_DOUBLE_EQ(f.x, 20);
  vector2D tri[3] = {{-50, 25}, {50, -50}, {50, 100}};
  std::vector<vector2D> r = Recorta_Poligono_Caja(tri, 3, caja);
  // At x = 0 the slanted sides are at y = -12.5 and 62.5, outside the box, so what remains is the
  // square from (0, 0) to (50, 50).
  ASSERT_GE(r.size(), 4u);
  for (const vector2D& p : r) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 100);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 50);
  }
  vector2D fuera[3] = {{200, 200}, {300, 200}, {300, 300}};
  EXPECT_TRUE(Recorta_Poligono_Caja(fuera, 3, caja).empty());
}

TEST(IdcRectangulo2D, ContainsAndGrows) {
  TRectangulo2D r{10, 0, 0, 5};  // sides in reverse order
  EXPECT_TRUE(r.Contiene(vector2D(0, 2)));
  EXPECT_TRUE(r.Contiene(vector2D(10, 5)));
  EXPECT_FALSE(r.Contiene(vector2D(11, 2)));
  r.Normaliza();
  EXPECT_EQ(r.xIzq, 0);
  EXPECT_EQ(r.ySup, 5);
  // The strict test leaves out the border, so x = 0 on the left side fails where Contiene accepts
  // it.
  EXPECT_FALSE(r.Contiene_Estricto(0, 2));
  EXPECT_TRUE(r.Contiene_Estricto(1, 2));
  TRectangulo2D p = TRectangulo2D::TRectangulo2D_Puntos(vector2D(3, 9), vector2D(1, -2));
  EXPECT_EQ(p.xIzq, 1);
  EXPECT_EQ(p.xDer, 3);
  EXPECT_EQ(p.ySup, 9);
  EXPECT_EQ(p.yInf, -2);
  p.Une(r);
  EXPECT_EQ(p.xDer, 10);
  // Horizontal and vertical margins are separate: yInf goes from -2 to -4.
  p.Amplia(1, 2);
  EXPECT_EQ(p.yInf, -4);
  TRectangulo2D s{0, 10, 2, 8};
  s.Anyade_Punto_Pantalla(vector2D(5, 1));
  // Here y grows downwards, so the new point at y = 1 moves the upper side from 2 to 1; in the
  // union above, the upper side was the larger y.
  EXPECT_EQ(s.ySup, 1);
  TRectIG t = TRectangulo2D{0.5, 9.5, 1.5, 7.6}.A_TRect();
  // Halves go down in this conversion: 9.5 gives 9 and 1.5 gives 1, while 7.6 gives 8.
  EXPECT_EQ(t.left, 0);
  EXPECT_EQ(t.right, 9);
  EXPECT_EQ(t.top, 1);
  EXPECT_EQ(t.bottom, 8);
  vector2D o1, o2;
  // Both crossings are returned in the direction of the segment, the entry at x = 0 first.
  EXPECT_EQ((TRectangulo2D{0, 10, 10, 0}.Interseccion_Segmento(vector2D(-5, 5), vector2D(15, 5), o1, o2)), 2);
  EXPECT_DOUBLE_EQ(o1.x, 0);
  EXPECT_DOUBLE_EQ(o2.x, 10);
  TRectIG v(0, 2, 5, 7);
  // Top and bottom swap roles: 10 - 7 = 3 is the new top and 10 - 2 = 8 the new bottom, so the
  // rectangle stays in order.
  v.Invierte_Vertical(10);
  EXPECT_EQ(v.top, 3);
  EXPECT_EQ(v.bottom, 8);
}

}  // namespace
