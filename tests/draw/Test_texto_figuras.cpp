// Text, shapes, arrows, canvas binding and rubber bands.
#include <gtest/gtest.h>

#include <cstring>

#include "Idc_prueba.h"

namespace {

// Checks the drawing context by painting on small in-memory pictures and reading the pixels back
// through single probes, colour counts and the box of the ink. Most tests set font, pen, brush or
// background mode first and then draw, because the drawing calls work with whatever is currently
// selected. The text and shape tests pin down edges to the pixel, including which right and bottom
// borders are left out. The canvas tests send the output to another picture, a recording or a
// QImage, and check where the ink lands and which target the context returns to.
const TColorIG kBlanco = TColorIG::Blanco();
const TColorIG kNegro = TColorIG::Negro();
const TColorIG kRojo = TColorIG::Rojo();

// The box of the pixels that are not the background.
TRectIG Caja_Tinta(const IDC_Prueba& dc, TColorIG fondo) {
  // Starts inside out, so the first inked pixel sets all the sides. A blank picture comes back as
  // it started, with left 1048576 and right -1, which callers can detect as left > right.
  TRectIG r(1 << 20, 1 << 20, -1, -1);
  for (int y = 0; y < dc.imagen.Alto(); ++y)
    for (int x = 0; x < dc.imagen.Ancho(); ++x)
      if (dc.Pixel(x, y) != fondo) r.Anyade_Punto(TPointIG(x, y));
  return r;
}

TEST(IdcTexto, AlignmentPutsTheReferencePointOnTheRightSide) {
  struct Caso {
    uint32_t alineacion;
    // The two flags pick which bound is checked on each axis, so one loop covers all four sides of
    // the point.
    bool arriba, izquierda;  // the text lies above / left of the point
  } casos[] = {
      {TA_BOTTOM | TA_LEFT, true, false},
      {TA_TOP | TA_LEFT, false, false},
      {TA_BASELINE | TA_RIGHT, true, true},
      {TA_TOP | TA_RIGHT, false, true},
  };
  for (const Caso& c : casos) {
    IDC_Prueba dc(200, 100);
    dc.Set_Fuente("DejaVu Sans", -20);
    // The box has to measure the glyphs. A cell filled with a colour other than white would count
    // as ink too.
    dc.Set_Modo_Fondo(TRANSPARENT);
    dc.Set_Color_Texto(kNegro);
    dc.Set_Alineacion_Texto(c.alineacion);
    dc.Escribe_Texto(100, 50, "Hxg");
    TRectIG t = Caja_Tinta(dc, kBlanco);
    // Must stop the test here: a blank picture has bottom and right at -1, which would pass the
    // "above" and "left" checks below.
    ASSERT_LT(t.left, t.right) << c.alineacion;
    // The mask is compared for equality because the Win32 flags share bits: TA_BOTTOM is 8 and
    // TA_BASELINE is 24. A plain non-zero test would also give bottom-aligned text the looser
    // limit of 56, which is meant only for descenders hanging under the baseline.
    if (c.arriba)
      EXPECT_LE(t.bottom, (c.alineacion & TA_BASELINE) == TA_BASELINE ? 56 : 50) << c.alineacion;  // descender of g
    else
      EXPECT_GE(t.top, 50) << c.alineacion;
    if (c.izquierda)
      EXPECT_LE(t.right, 100) << c.alineacion;
    else
      EXPECT_GE(t.left, 100) << c.alineacion;
  }
}

TEST(IdcTexto, BottomLeftTextStandsAboveItsPoint) {
  IDC_Prueba dc(200, 100);
  dc.Set_Fuente(nullptr, -24, FW_BOLD);
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Color_Texto(kRojo);
  dc.Set_Alineacion_Texto(TA_BOTTOM | TA_LEFT);
  dc.Escribe_Texto(20, 60, "Senderix");
  dc.Guarda_Si_Pedido("texto.png");
  TRectIG t = Caja_Tinta(dc, kBlanco);
  EXPECT_LE(t.bottom, 60);
  // A negative height asks for the size of the characters, here 24 pixels, so 30 leaves a little
  // room while still catching text of the wrong scale.
  EXPECT_GE(t.top, 60 - 30);
  EXPECT_GE(t.left, 20);
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(0, 0, 200, 100)), 50);
}

TEST(IdcTexto, OpaqueBackgroundFillsTheCell) {
  IDC_Prueba dc(100, 40);
  dc.Set_Fuente("DejaVu Sans", -16);
  dc.Set_Color_Fondo(TColorIG::Amarillo());
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Escribe_Texto(10, 10, "ii");
  dc.Guarda_Si_Pedido("opaco.png");
  TPointIG tam = dc.Tamanyo_Texto("ii");
  EXPECT_GT(tam.x, 0);
  EXPECT_GE(tam.y, 16);
  EXPECT_EQ(dc.Pixel(10, 10), TColorIG::Amarillo());
  // The cell is half-open: its last filled column is 10 + tam.x - 1, and the column after it must
  // still be white. The measured size and the painted background therefore have to agree exactly.
  EXPECT_EQ(dc.Pixel(10 + tam.x - 1, 10 + tam.y - 1), TColorIG::Amarillo());
  EXPECT_EQ(dc.Pixel(10 + tam.x, 10), kBlanco);
}

TEST(IdcTexto, FontRecordFromSetFuente) {
  IDC_Prueba dc(10, 10);
  // This is global state that Set_Fuente picks up. It is put back before the record is read, so a
  // pass shows that the font keeps the character set it was made with, and later tests see the
  // default again.
  Juego_Caracteres_Fuente = SHIFTJIS_CHARSET;
  dc.Set_Fuente(nullptr, 14, 700, true, true, 33.37);
  Juego_Caracteres_Fuente = DEFAULT_CHARSET;
  TLogFontIG f = dc.Fuente_Log();
  EXPECT_STREQ(f.nombre, "Arial");
  EXPECT_EQ(f.alto, 14);
  EXPECT_EQ(f.peso, 700);
  EXPECT_EQ(f.cursiva, 1);
  EXPECT_EQ(f.subrayado, 1);
  // Angles are held in tenths of a degree and cut, not rounded: 33.37 gives 333.7 and then 333.
  EXPECT_EQ(f.escapamiento, 333);
  EXPECT_EQ(f.orientacion, 333);
  EXPECT_EQ(f.juego_caracteres, SHIFTJIS_CHARSET);
}

TEST(IdcTexto, RotatedTextRunsUpwards) {
  IDC_Prueba dc(100, 200);
  dc.Set_Fuente("DejaVu Sans", -16, FW_NORMAL, false, false, 90.0);
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Escribe_Texto(50, 150, "MMMMMM");
  TRectIG t = Caja_Tinta(dc, kBlanco);
  // Six wide letters in a row are much longer than they are high, so a tall, narrow box means the
  // line was really turned by 90 degrees. The bottom check then tells upwards from downwards.
  EXPECT_GT(t.Alto(), 3 * t.Ancho());
  EXPECT_LE(t.bottom, 151);
}

TEST(IdcTexto, TextInRectangle) {
  IDC_Prueba dc(200, 100);
  dc.Set_Fuente("DejaVu Sans", -14);
  dc.Set_Modo_Fondo(TRANSPARENT);
  // Only the width of 60 is an input; the height of 0 is filled in by the measuring call.
  // DT_CALCRECT draws nothing, which the ink box further down relies on: leftover words at the
  // left would pull t.left below 150.
  TRectIG medida(0, 0, 60, 0);
  int alto = dc.Escribe_Texto_Rect("one two three four five", medida, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(alto, 2 * 14);
  EXPECT_LE(medida.Ancho(), 60);
  EXPECT_EQ(medida.Alto(), alto);
  TRectIG r(100, 0, 200, 100);
  dc.Escribe_Texto_Rect("right", r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  TRectIG t = Caja_Tinta(dc, kBlanco);
  EXPECT_GT(t.left, 150);
  EXPECT_GT(t.top, 70);
  EXPECT_LE(t.right, 200);
}

TEST(IdcFiguras, RectangleOutlineAndFill) {
  IDC_Prueba dc(30, 30);
  dc.Set_Pluma(kNegro, 1);
  dc.Set_Brocha(kRojo);
  dc.Pinta_Rectangulo(TRectIG(5, 5, 15, 15));
  EXPECT_EQ(dc.Pixel(5, 5), kNegro);
  EXPECT_EQ(dc.Pixel(14, 14), kNegro);
  EXPECT_EQ(dc.Pixel(15, 15), kBlanco);
  EXPECT_EQ(dc.Pixel(10, 10), kRojo);
  // The outline takes columns and rows 5 and 14, which leaves 6 to 13 for the fill: 8 x 8 = 64.
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(0, 0, 30, 30)), 64);
  // Without a pen the fill is one pixel smaller each way.
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  dc.Set_Brocha(TColorIG::Verde());
  dc.Pinta_Rectangulo(TRectIG(20, 20, 25, 25));
  // The 5 x 5 box loses one row and one column, so 4 x 4 = 16.
  EXPECT_EQ(dc.Cuenta(TColorIG::Verde(), TRectIG(0, 0, 30, 30)), 16);
}

TEST(IdcFiguras, ArcRunsCounterClockwiseFromStartToEnd) {
  IDC_Prueba dc(40, 40);
  dc.Set_Pluma(kRojo, 1);
  // From the right (3 o'clock) to the top (12 o'clock): the upper right quarter.
  dc.Pinta_Arco(TRectIG(0, 0, 40, 40), TPointIG(40, 20), TPointIG(20, 0));
  // The two points only give directions from the centre (20, 20). The counted areas skip columns
  // 19 and 20 and rows 19 to 21, where the ends of the arc may fall on either side.
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(21, 0, 40, 19)), 10);
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(0, 0, 19, 40)), 0);
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(0, 22, 40, 40)), 0);
  // The full outline when start and end are the same ray.
  dc.Limpia(kBlanco);
  dc.Set_Pluma(kRojo, 1);
  dc.Pinta_Circunferencia_XY(20, 20, 10);
  // The circle is an outline only, so its centre keeps the background.
  EXPECT_EQ(dc.Pixel(20, 20), kBlanco);
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(0, 0, 20, 20)), 5);
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(20, 20, 40, 40)), 5);
}

TEST(IdcFiguras, HatchedBrush) {
  IDC_Prueba dc(32, 32);
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Brocha_Estilo(kRojo, bsHorizontal);
  // One pixel larger than the picture, because a box without a pen is filled one pixel short; this
  // covers exactly 32 x 32.
  dc.Pinta_Rectangulo(TRectIG(0, 0, 33, 33));
  int rojos = dc.Cuenta(kRojo, TRectIG(0, 0, 32, 32));
  EXPECT_EQ(rojos, 4 * 32);  // one row in eight
  dc.Set_Brocha_Estilo(kRojo, bsClear);
  dc.Set_Pluma(kNegro, 1);
  dc.Pinta_Rectangulo(TRectIG(0, 0, 32, 32));
  // A clear brush leaves the inside alone. The outline crosses each of the 4 hatch rows at its two
  // ends, 4 x 2 = 8, which also means that no hatch row lies on the top or bottom edge.
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(0, 0, 32, 32)), rojos - 8);  // only the outline covered some
}

TEST(IdcFiguras, PolygonUsesAlternateFill) {
  // A pentagram: the centre is outside under the alternate rule.
  IDC_Prueba dc(100, 100);
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  dc.Set_Brocha(kRojo);
  TPointIG estrella[5] = {{50, 5}, {79, 95}, {3, 38}, {97, 38}, {21, 95}};
  dc.Pinta_Poligono(estrella, 5);
  // The outline winds twice round the centre, so a winding fill would paint it red. At (50, 20),
  // inside the top point between about x = 45 and x = 55, it winds once and both rules fill.
  EXPECT_EQ(dc.Pixel(50, 55), kBlanco);
  EXPECT_EQ(dc.Pixel(50, 20), kRojo);
}

TEST(IdcFiguras, ArrowsAndDimensionLines) {
  IDC_Prueba dc(60, 60);
  dc.Set_Brocha(kRojo);
  dc.Pinta_Flecha(TPointIG(30, 30), TPointIG(30, 30), 10, true);
  // With equal ends there is no direction to build a head from, so at most a single dot may
  // appear. The picture is not cleared before the dimension line below, so that limit holds for
  // both calls together.
  EXPECT_LE(dc.Cuenta(kNegro, TRectIG(0, 0, 60, 60)), 1);
  dc.Pinta_Cota(TPointIG(10, 10), TPointIG(10, 10), 5, true, "x", 10, true);
  EXPECT_LE(dc.Cuenta(kNegro, TRectIG(0, 0, 60, 60)), 1);
  dc.Limpia(kBlanco);
  dc.Set_Brocha(kRojo);
  dc.Pinta_Flecha(TPointIG(5, 30), TPointIG(55, 30), 12, true);
  EXPECT_EQ(dc.Pixel(30, 30), kNegro);
  // The head is 12 long and ends at x = 55, so it starts near x = 43, where the counted area
  // begins.
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(43, 25, 56, 36)), 0);  // inside the head
  EXPECT_GT(dc.Cuenta(kNegro, TRectIG(43, 25, 56, 36)), 10);
}

TEST(IdcCanvas, SecondBeginPaintThrowsAndKeepsTheFirst) {
  IDC_Prueba dc(20, 20);
  TImagenIG otra, tercera;
  ASSERT_TRUE(otra.Crea(10, 10));
  ASSERT_TRUE(tercera.Crea(10, 10));
  dc.BeginPaint(otra.Get_HDC());
  EXPECT_TRUE(dc.Pintando());
  try {
    dc.BeginPaint(tercera.Get_HDC());
    // Reached only if the second call returns normally; FAIL leaves the test at once.
    FAIL() << "no exception";
  } catch (const char* e) {
    EXPECT_STREQ(e, "Error reentering IDC::BeginPaint");
  }
  // The refused call must not have changed the target: drawing still goes to the first picture.
  EXPECT_EQ(dc.Get_HDC(), otra.Get_HDC());
  TMetafileIG m;
  m.Inicia_Grabacion();
  // Recording needs the target for itself, so it is refused while a BeginPaint is open.
  EXPECT_THROW(dc.Graba_en_Metafile(m), const char*);
  dc.EndPaint();
  EXPECT_FALSE(dc.Pintando());
  EXPECT_EQ(dc.Get_HDC(), dc.imagen.Get_HDC());
}

TEST(IdcCanvas, PointBufferGrowsWithSpare) {
  IDC_Prueba dc(2, 2);
  TPointIG* a = dc.Buffer_Puntos(5);
  // Index 14 is the last of the 15 points held, so a request for 15 returns the same memory. One
  // for 16 may move the buffer, and the old pointer must not be used after it.
  a[14] = TPointIG(1, 2);  // 5 + 10 points
  EXPECT_EQ(dc.Buffer_Puntos(15), a);
  EXPECT_NE(dc.Buffer_Puntos(16), nullptr);
}

TEST(IdcCanvas, RubberBandDrawsOverAndErasesBack) {
  IDC_Prueba dc(80, 80);
  dc.Set_Brocha(TColorIG::Verde());
  dc.Pinta_Rectangulo(TRectIG(0, 0, 40, 80));
  // Half green and half white, so erasing has to bring back what lay under the line and not just
  // one plain colour.
  QImage antes = dc.Como_QImage();
  dc.Inicia_Dibujo_XOR();
  EXPECT_THROW(dc.BeginPaint(dc.imagen.Get_HDC()), const char*);
  dc.Set_Pluma(kRojo, 3);
  dc.Pinta_Linea(10, 10, 70, 70);
  // Nothing reaches the picture while recording.
  EXPECT_EQ(dc.Como_QImage(), antes);
  dc.Fin_Dibujo_XOR();
  EXPECT_EQ(dc.Pixel(40, 40), kRojo);
  EXPECT_TRUE(dc.Hay_Dibujo_XOR());
  dc.Borra_Dibujo_XOR();
  EXPECT_FALSE(dc.Hay_Dibujo_XOR());
  EXPECT_EQ(dc.Como_QImage(), antes);
  // On a caller's recording.
  TMetafileIG m;
  EXPECT_TRUE(m.Esta_Vacio());
  dc.Inicia_Dibujo_XOR_En(m);
  dc.Set_Brocha(kRojo);
  dc.Pinta_Circulo(TPointIG(40, 40), 10);
  dc.Fin_Dibujo_XOR_En(m);
  EXPECT_FALSE(m.Esta_Vacio());
  EXPECT_EQ(dc.Pixel(40, 40), kRojo);
  dc.Borra_Dibujo_XOR_En(m);
  // Erasing also empties the caller's recording, so the same object can serve for the next figure.
  EXPECT_TRUE(m.Esta_Vacio());
  EXPECT_EQ(dc.Como_QImage(), antes);
  // Discarding leaves the figure.
  dc.Inicia_Dibujo_XOR();
  dc.Pinta_Linea(0, 5, 80, 5);
  dc.Fin_Dibujo_XOR();
  dc.Descarta_Dibujo_XOR();
  // Discarding forgets the saved background without restoring it. The probe lies in the white
  // half, and the pen colour is read back from the context.
  EXPECT_EQ(dc.Pixel(60, 5), dc.Color_Pluma());
}

TEST(IdcCanvas, MetafilePlaysBackOntoAnotherContext) {
  IDC_Prueba a(30, 30), b(30, 30);
  TMetafileIG m;
  // An empty recording reports false instead of counting as a successful playback.
  EXPECT_FALSE(b.Reproduce_Metafile(m));
  m.Inicia_Grabacion();
  a.Graba_en_Metafile(m);
  a.Set_Pluma(kRojo, 1);
  a.Pinta_Linea(0, 15, 30, 15);
  a.Fin_Graba_Metafile(m);
  EXPECT_EQ(a.Cuenta(kRojo, TRectIG(0, 0, 30, 30)), 0);
  EXPECT_TRUE(b.Reproduce_Metafile(m));
  // The end point of a line is not drawn: from 0 to 30 covers columns 0 to 29, 30 pixels.
  EXPECT_EQ(b.Cuenta(kRojo, TRectIG(0, 15, 30, 16)), 30);
}

TEST(IdcCanvas, StyleNameLists) {
  Vector<DString> l;
  // A leftover entry shows that the functions replace the list instead of adding to it: 8 names,
  // not 9.
  l.Inserta(DString("old"));
  Lista_Estilos_Relleno(l);
  ASSERT_EQ(l.Num_Elems(), 8);
  EXPECT_STREQ(l.Elem(0).Texto(), "bsSolid");
  EXPECT_STREQ(l.Elem(7).Texto(), "bsDiagCross");
  Lista_Estilos_Linea(l);
  ASSERT_EQ(l.Num_Elems(), 11);
  EXPECT_STREQ(l.Elem(5).Texto(), "NULL");
  // The style constant is used as an index, so the order of the names has to match the values of
  // the styles.
  EXPECT_STREQ(l.Elem(ESTILO_DOBLE_ALTERNO).Texto(), "DOUBLE ALTERNATE");
  EXPECT_STREQ(l.Elem(10).Texto(), "DOUBLE RAIL");
}

}  // namespace

namespace {

TEST(IdcCanvas, ExternalPaintDevice) {
  QImage img(20, 10, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDCIG h = Crea_HDC_Externo(&img);
  ASSERT_NE(h, nullptr);
  {
    TCanvasIG canvas(h);
    // Declared after the canvas and so destroyed before it; the inner block ends the use of both
    // before the handle is released.
    IDC_Prueba dc(1, 1);
    dc.Set_Canvas(&canvas);
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Pinta_Linea(0, 5, 20, 5);
    dc.Set_Pluma(TColorIG::Verde(), 3, PS_DASH);  // wider pens draw solid
    dc.Pinta_Linea(0, 1, 20, 1);
  }
  Libera_HDC(h);
  EXPECT_EQ(img.pixel(10, 5), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(19, 5), qRgb(255, 0, 0));
  // Every column is checked because a dashed line would leave gaps that a single probe could miss.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(img.pixel(x, 1), qRgb(0, 255, 0)) << x;
  EXPECT_EQ(img.pixel(10, 7), qRgb(255, 255, 255));
  EXPECT_EQ(Crea_HDC_Externo(nullptr), nullptr);
}

TEST(IdcFiguras, OpaqueHatchFillsItsGapsWithTheBackground) {
  IDC_Prueba dc(16, 16);
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Set_Color_Fondo(TColorIG::Amarillo());
  dc.Set_Brocha_Estilo(TColorIG::Azul(), bsVertical);
  dc.Pinta_Rectangulo(TRectIG(0, 0, 17, 17));
  // One column in eight gives 2 lines of 16 pixels; the other 14 columns take the background
  // colour.
  EXPECT_EQ(dc.Cuenta(TColorIG::Azul(), TRectIG(0, 0, 16, 16)), 2 * 16);
  EXPECT_EQ(dc.Cuenta(TColorIG::Amarillo(), TRectIG(0, 0, 16, 16)), 14 * 16);
}

}  // namespace
