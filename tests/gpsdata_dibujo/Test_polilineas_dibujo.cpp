// Polylines drawn into a picture: style resolution, fills, thinning, point
// symbols, kilometre labels, scale limits and the editor's marks.
#include <gtest/gtest.h>

#include <memory>

#include "Capas_polilineas.h"
#include "Lienzo.h"
#include "Polilineas.h"

namespace {

// Blank canvas pixels are white, so the tests below read kBlanco as "nothing drawn here" and keep
// white out of the lines they look for.
constexpr TColorIG kBlanco = TColorIG::Blanco(), kNegro = TColorIG::Negro(), kRojo = TColorIG::Rojo(),
                   kVerde = TColorIG::Verde(), kAzul = TColorIG::Azul();

// A polyline through pixels of the context.
std::unique_ptr<TPolilineaCoords> Linea(const Lienzo& dc, std::initializer_list<TPointIG> pixeles, int tipo = 1) {
  // No owner and no attributes: a test that wants its own style calls Crea_Atributos itself, and
  // without it the polyline falls back on the defaults of its kind. Vertices pass through dc.En,
  // so they land on the given pixels at the scale of that context, which must be the one later
  // painted on.
  auto p = std::make_unique<TPolilineaCoords>(nullptr);
  p->Tipo_Polilinea = int8_t(tipo);
  for (const TPointIG& q : pixeles) p->Anyade_Punto(dc.En(q.x, q.y));
  return p;
}

// Marks a colour as unset. Zero cannot serve for that, because 0 is black, a valid own colour in
// the table below.
const uint32_t kSin = 0xFFFFFFFFu;

// Colours hold blue in the high byte and red in the low one, so red 0x0000FF inverted is 0xFFFF00.
// Black is the exception when selected: plain inversion would give white, invisible on this
// canvas.
TEST(PolilineaDibujo, LineColourFromOwnLayerAndKind) {
  struct Caso {
    const char* que;
    int tipo;
    bool atributos;
    uint32_t propio;
    uint32_t capa;  // kSin: no layer colour; 0: no layer
    int modo;
    TColorIG esperado;
  } casos[] = {
      {"river without attributes is blue", 2, false, 0, 0, 0, kAzul},
      {"edge without attributes is black", 1, false, 0, 0, 0, kNegro},
      {"own attributes leave it unset: black even for a river", 2, true, kSin, kSin, 0, kNegro},
      {"own colour", 1, true, kRojo.valor, 0, 0, kRojo},
      {"layer fills an unset own colour", 2, true, kSin, kVerde.valor, 0, kVerde},
      {"own colour wins over the layer", 1, true, kRojo.valor, kVerde.valor, 0, kRojo},
      {"selected: colour inverted", 1, true, kRojo.valor, 0, 2, TColorIG(0xFFFF00)},
      {"selected: black becomes dark grey", 1, true, 0, 0, 2, TColorIG::Gris_Oscuro()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Lienzo dc;
    auto p = Linea(dc, {{20, 100}, {180, 100}}, c.tipo);
    if (c.atributos) {
      p->Crea_Atributos();
      // Set even when propio is kSin: the attribute record then exists but has no colour, which is
      // a different case from having no record. A river shows it: blue without a record, black
      // with an unset one and no layer colour.
      p->Atributos->Color_Linea = c.propio;
      p->Atributos->Ancho_Pixels = 3;
    }
    TCapaPolilineas capa(nullptr);
    capa.Atributos.Color_Linea = c.capa;
    // A capa of 0 leaves the polyline without a layer, so the table cannot express a black layer.
    // kSin does attach one, whose colour is unset.
    if (c.capa != 0) p->Capa = &capa;
    p->Pinta_Ex(dc, c.modo, -1, -1, nullptr, true);
    EXPECT_EQ(dc.Pixel(100, 100), c.esperado);
    // Ten pixels below the line, well beyond its width of 3, the canvas must be untouched.
    EXPECT_EQ(dc.Pixel(100, 110), kBlanco);
  }
}

// The vertices form a U open to the left. Each side is sampled at its middle: top and bottom
// belong to every case, the right side joins vertices 1 and 2, and the left side exists when the
// line is closed.
TEST(PolilineaDibujo, PartsStayApartAndClosedKindsClose) {
  struct Caso {
    const char* que;
    int tipo;
    bool partes;
    bool union_partes;  // the line from vertex 1 to vertex 2
    bool cierre;        // the line from the last vertex back to the first
  } casos[] = {
      {"one open line", POLIL_ARISTA, false, true, false},
      {"two parts of two vertices", POLIL_ARISTA, true, false, false},
      {"a closed line", POLIL_LINEA_CERRADA, false, true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Lienzo dc;
    auto p = Linea(dc, {{20, 40}, {180, 40}, {180, 160}, {20, 160}}, c.tipo);
    // Partes holds the vertex count of each part, not start indices. The counts 2 and 2 add up to
    // the four vertices and split the line after vertex 1.
    if (c.partes) p->Partes = std::make_unique<std::vector<int>>(std::vector<int>{2, 2});
    p->Pinta_Ex(dc, 0, -1, -1, nullptr, true);
    EXPECT_EQ(dc.Pixel(100, 40), kNegro);
    EXPECT_EQ(dc.Pixel(100, 160), kNegro);
    EXPECT_EQ(dc.Pixel(180, 100) == kNegro, c.union_partes);
    EXPECT_EQ(dc.Pixel(20, 100) == kNegro, c.cierre);
  }
}

TEST(PolilineaDibujo, AreaFillOutlineOnlyOrNoneBySelection) {
  struct Caso {
    const char* que;
    int relleno;
    int modo;
    TColorIG dentro;
  } casos[] = {
      {"solid fill", bsSolid, 0, kVerde},
      {"clear fill: outline only", bsClear, 0, kBlanco},
      {"selected: no fill", bsSolid, 2, kBlanco},
      {"edited: no fill", bsSolid, 1, kBlanco},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Lienzo dc;
    auto p = Linea(dc, {{40, 40}, {160, 40}, {160, 160}, {40, 160}}, POLIL_AREA);
    p->Crea_Atributos();
    p->Atributos->Color_Linea = kRojo.valor;
    p->Atributos->Color_Relleno = kVerde.valor;
    p->Atributos->Estilo_Relleno = int8_t(c.relleno);
    p->Atributos->Ancho_Pixels = 1;
    // Full opacity makes the inside exactly the fill colour, so it can be compared without a
    // tolerance.
    p->Atributos->Opacidad = 1.0f;
    p->Pinta_Ex(dc, c.modo, -1, -1, nullptr, true);
    EXPECT_EQ(dc.Pixel(100, 100), c.dentro);
    EXPECT_EQ(dc.Pixel(10, 10), kBlanco);
    // The outline is there in every case (inverted when selected).
    EXPECT_NE(dc.Pixel(100, 40), kBlanco);
  }
}

TEST(PolilineaDibujo, TranslucentAreaBlendsWithTheBackground) {
  Lienzo dc;
  auto p = Linea(dc, {{40, 40}, {160, 40}, {160, 160}, {40, 160}}, POLIL_AREA);
  p->Crea_Atributos();
  p->Atributos->Color_Relleno = kRojo.valor;
  p->Atributos->Color_Linea = kAzul.valor;
  p->Atributos->Estilo_Relleno = bsSolid;
  p->Atributos->Opacidad = 0.5f;
  p->Pinta_Ex(dc, 0, -1, -1, nullptr, true);
  const TColorIG c = dc.Pixel(100, 100);
  // Half red over white keeps the red channel at 255 and brings green and blue to about 127.5,
  // hence the tolerance of 2 for rounding. The outline is not blended and stays pure blue.
  EXPECT_EQ(c.GetR(), 255);
  EXPECT_NEAR(c.GetG(), 128, 2);
  EXPECT_NEAR(c.GetB(), 128, 2);
  EXPECT_EQ(dc.Pixel(100, 40), kAzul);
}

TEST(PolilineaDibujo, QuadrilateralStripsNeedMoreThanFourPoints) {
  // Quadrilaterals of 40 x 40 pixels side by side.
  for (int n : {4, 9}) {
    SCOPED_TRACE(n);
    Lienzo dc;
    auto p = std::make_unique<TPolilineaCoords>(nullptr);
    p->Tipo_Polilinea = POLIL_POLIGTRANGS;
    const TPointIG quad[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    // Four points make one whole quadrilateral, yet nothing is filled. Nine make two whole ones,
    // at x 10 to 50 and 60 to 100, plus the first corner of a third at x 110. The samples at x 30,
    // 80 and 130 are the three centres; the incomplete third stays blank.
    for (int i = 0; i < n; ++i) {
      const TPointIG q = quad[i % 4];
      p->Anyade_Punto(dc.En(10 + q.x + (i / 4) * 50, 10 + q.y));
    }
    p->Crea_Atributos();
    p->Atributos->Color_Relleno = kVerde.valor;
    p->Atributos->Estilo_Relleno = bsSolid;
    p->Pinta_Ex(dc, 0, -1, -1, nullptr, true);
    EXPECT_EQ(dc.Pixel(30, 30), n == 9 ? kVerde : kBlanco);
    EXPECT_EQ(dc.Pixel(80, 30), n == 9 ? kVerde : kBlanco);
    EXPECT_EQ(dc.Pixel(130, 30), kBlanco);
  }
}

TEST(PolilineaDibujo, LongPolylinesAreThinnedToAbout3000Points) {
  // Even vertices at A, odd ones at the spike C, the last at D: only when the
  // odd vertices are drawn does the line A-C appear.
  struct Caso {
    int n;
    int modo;
    bool espiga;
  } casos[] = {{6000, 0, false}, {5000, 0, true}, {6000, 1, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.n << " vertices, mode " << c.modo);
    Lienzo dc;
    auto p = std::make_unique<TPolilineaCoords>(nullptr);
    p->Tipo_Polilinea = POLIL_ARISTA;
    const TPuntoCoord A = dc.En(20, 150), C = dc.En(100, 30), D = dc.En(180, 150);
    // With 6000 vertices every second one is skipped, so the odd ones at C vanish, but the last,
    // index 5999 and odd too, must still be drawn or A-D would be missing. 5000 vertices are not
    // thinned, and neither are 6000 in edit mode, where each vertex has to show.
    for (int i = 0; i < c.n; ++i) p->Anyade_Punto(i == c.n - 1 ? D : i % 2 ? C : A);
    p->Pinta_Ex(dc, c.modo, -1, -1, nullptr, true);
    EXPECT_EQ(dc.Pixel(100, 150) != kBlanco, true);  // A-D is always there
    // The rectangle surrounds (60, 90), the midpoint of A-C.
    EXPECT_EQ(dc.Cuenta(kNegro, TRectIG(55, 85, 66, 96)) > 0, c.espiga);
  }
}

TEST(PolilineaDibujo, SingleVertexCrossSymbolOrName) {
  struct Caso {
    const char* que;
    const char* nombre;
    int tamano;  // 0: no font record
    bool cruz;
    bool texto;
  } casos[] = {
      {"no name and no symbol: cross and square", "", 0, true, false},
      {"name in the default font", "Cima", 0, false, true},
      {"font size 4 at 1 px/m is 6 px high: no label", "Cima", 4, false, false},
      {"font size 10 at 1 px/m is 16 px high", "Cima", 10, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Lienzo dc;
    auto p = Linea(dc, {{100, 100}}, POLIL_PUNTO);
    // The label of a single point is taken from Fichero.
    p->Fichero = c.nombre;
    if (c.tamano) {
      p->Fuente = std::make_unique<TAttrFont>();
      p->Fuente->Tamano = int16_t(c.tamano);
    }
    p->Pinta_Ex(dc, 0, -1, -1, nullptr, true);
    EXPECT_EQ(dc.Pixel(100, 107) == kNegro, c.cruz);
    // (100, 107) lies on the lower arm of the cross; (101, 101) is off both arms and so tests the
    // square.
    EXPECT_EQ(dc.Pixel(101, 101) == kNegro, c.cruz);
    // Counts the non-white pixels among the 97 x 18 of a rectangle up and to the right of the
    // point. Row 100 and column 100 fall outside it, so the arms of the cross cannot pass for
    // text.
    EXPECT_EQ(97 * 18 - dc.Cuenta(kBlanco, TRectIG(103, 80, 200, 98)) > 5, c.texto);
    // A name too small to read leaves the point blank: the cross does not come back in its place.
    if (!c.cruz && !c.texto) {
      EXPECT_EQ(dc.Pintados(), 0);
    }
  }
}

TEST(PolilineaDibujo, SelectedPointGetsARedRing) {
  Lienzo dc;
  auto p = Linea(dc, {{100, 100}}, POLIL_PUNTO);
  p->Pinta(dc, 2, 0);
  // The 15 x 15 box holds the ring and the 5 x 5 box inside it must have no red, so a filled disc
  // would fail.
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(93, 93, 108, 108)), 12);
  EXPECT_EQ(dc.Cuenta(kRojo, TRectIG(98, 98, 103, 103)), 0);
}

TEST(PolilineaDibujo, KilometreLabelIsTheTruncatedValuePlusATenth) {
  auto dibuja = [](Lienzo& dc, float km) {
    auto p = Linea(dc, {{40, 100}, {160, 100}}, POLIL_PK);
    p->Tipo_Dato_Aux = AUX_PK;
    p->Punto(0).Valor_Punto = km;
    p->Punto(1).Valor_Punto = -1;
    p->Crea_Atributos();
    p->Atributos->Color_Linea = kAzul.valor;
    p->Pinta_Ex(dc, 0, -1, -1, nullptr, true);
  };
  // The label as the context writes "pk12" at the vertex.
  auto referencia = [](Lienzo& dc, const char* texto) {
    // The vertex is converted by the context, as a painted coordinate would be, so rounding cannot
    // shift the reference. The order matters too: the circle covers the line, and the text goes on
    // top.
    TPointIG v;
    dc.Coord_a_Pixel(dc.En(40, 100), v);
    dc.Set_Pluma(kAzul, 1);
    dc.Pinta_Linea(40, 100, 160, 100);
    dc.Set_Pluma(kRojo, 1);
    dc.Set_Brocha(kRojo);
    dc.Pinta_Circulo(v, 4);
    dc.Set_Color_Fondo(kBlanco);
    dc.Escribe_Texto(v.x + 3, v.y + 3, texto);
  };
  Lienzo a, b, c;
  // 11.95 + 0.1 = 12.05, truncated to 12. Truncating without the tenth would give 11.
  dibuja(a, 11.95f);
  referencia(b, "pk12");
  referencia(c, "pk11");
  int distintos_b = 0, distintos_c = 0;
  // The window ends before vertex 1 at x 160, so it compares the first label alone. The count
  // against "pk11" proves that a wrong digit would be noticed.
  for (int y = 80; y < 130; ++y)
    for (int x = 30; x < 100; ++x) {
      distintos_b += a.Pixel(x, y) != b.Pixel(x, y);
      distintos_c += a.Pixel(x, y) != c.Pixel(x, y);
    }
  EXPECT_EQ(distintos_b, 0);
  EXPECT_GT(distintos_c, 0);
  EXPECT_EQ(a.Pixel(40, 97), kRojo);

  // No labels at 10 metres per pixel or more.
  Lienzo lejos(0.05);
  // 0.05 pixels per metre is 20 metres per pixel, beyond the limit. Red is counted because it is
  // the colour of the kilometre dot; the line itself may still be drawn.
  auto p = std::make_unique<TPolilineaCoords>(nullptr);
  p->Tipo_Dato_Aux = AUX_PK;
  p->Anyade_Punto(lejos.En(40, 100));
  p->Anyade_Punto(lejos.En(160, 100));
  p->Punto(0).Valor_Punto = 3;
  p->Pinta_Ex(lejos, 0, -1, -1, nullptr, true);
  EXPECT_EQ(lejos.Cuenta(kRojo, lejos.Get_Rect()), 0);
}

TEST(PolilineaDibujo, MaximumMetresPerPixelHidesOnlyInNormalMode) {
  struct Caso {
    double escala;
    int modo;
    bool visible;
  } casos[] = {{1.0, 0, true}, {0.5, 0, true}, {0.25, 0, false}, {0.25, 2, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.escala << " px/m, mode " << c.modo);
    Lienzo dc(c.escala);
    auto p = Linea(dc, {{20, 100}, {180, 100}});
    p->Crea_Atributos();
    p->Atributos->Max_Metros_Pixel = 2;
    // The limit is inclusive: 0.5 px/m is exactly 2 metres per pixel and still visible, while 0.25
    // px/m is 4 and hidden. Es_Visible_Escala knows nothing of the mode, so in the last row it
    // answers false although Pinta_Ex draws the selected line.
    EXPECT_EQ(p->Es_Visible_Escala(dc), c.escala >= 0.5);
    p->Pinta_Ex(dc, c.modo, -1, -1, nullptr, true);
    EXPECT_EQ(dc.Pintados() > 0, c.visible);
  }
}

TEST(PolilineaDibujo, EditorMarksEndsAndHighlightedVertices) {
  // Thickness of a horizontal line at row 100, measured as black pixels in one column. Columns 65
  // and 135 are the middles of the first two segments, away from the vertex marks.
  auto columna = [](const Lienzo& dc, int x) { return dc.Cuenta(kNegro, TRectIG(x, 90, x + 1, 110)); };
  {
    Lienzo dc;
    auto p = Linea(dc, {{30, 100}, {100, 100}, {170, 100}, {170, 30}});
    p->Pinta_Ex(dc, 1, 1, -1, nullptr, true);
    // Vertex 1 is the highlighted one: a light grey square with white strokes.
    EXPECT_EQ(dc.Pixel(97, 97), TColorIG::Gris_Claro());
    EXPECT_EQ(dc.Pixel(99, 100), kBlanco);
    // The others: five short light grey lines.
    EXPECT_EQ(dc.Pixel(29, 98), TColorIG::Gris_Claro());
    EXPECT_EQ(dc.Pixel(168, 98), TColorIG::Gris_Claro());
    EXPECT_EQ(dc.Pixel(29, 105), kBlanco);
    // The segment after the highlighted vertex is drawn wider.
    EXPECT_GT(columna(dc, 135), columna(dc, 65));
  }
  {
    Lienzo dc;
    auto p = Linea(dc, {{30, 100}, {100, 100}, {170, 100}});
    p->Pinta_Ex(dc, 1, 0, -1, nullptr, true);
    // An end vertex highlighted: black square, white middle.
    EXPECT_EQ(dc.Pixel(27, 97), kNegro);
    EXPECT_EQ(dc.Pixel(30, 99), kBlanco);
    EXPECT_EQ(dc.Pixel(97, 97), kBlanco);  // vertex 1 plain: no square
  }
}

TEST(PolilineaDibujo, FocusedEditingHatchesOutsideTheArea) {
  Lienzo dc;
  auto p = Linea(dc, {{50, 50}, {150, 50}, {150, 150}, {50, 150}}, POLIL_LINEA_CERRADA);
  p->Pinta_Ex(dc, 23, -1, -1, nullptr, true);
  // Each box stays 10 pixels clear of the outline, which runs from 50 to 150, so its pixels do not
  // enter the counts.
  EXPECT_GT(dc.Cuenta(kAzul, TRectIG(0, 0, 40, 40)), 20);
  EXPECT_EQ(dc.Cuenta(kAzul, TRectIG(60, 60, 140, 140)), 0);
}

TEST(PolilineaDibujo, RubberBandAndVerticesInRectangle) {
  Lienzo dc;
  auto p = Linea(dc, {{20, 20}, {100, 20}, {180, 20}});
  p->Punto_Pantalla(dc, TPointIG(100, 180), 1);
  // Dragging vertex 1 to (100, 180) draws a line from each neighbour: (20, 20) and (180, 20) give
  // the midpoints (60, 100) and (140, 100). Nothing comes from the old position of vertex 1, which
  // would cross (100, 100).
  EXPECT_EQ(dc.Pixel(60, 100), kNegro);   // from vertex 0
  EXPECT_EQ(dc.Pixel(140, 100), kNegro);  // from vertex 2
  EXPECT_EQ(dc.Pixel(100, 100), kBlanco);
  dc.Limpia();
  // Index 3 is one past the last vertex and must draw nothing.
  p->Punto_Pantalla(dc, TPointIG(100, 180), 3);
  EXPECT_EQ(dc.Pintados(), 0);

  ASSERT_TRUE(p->Proyecta(dc.Get_Proyeccion()->Proyeccion()));
  int a = 0, b = 0;
  p->Vertices_En_Rect(TRectIG(50, 0, 180, 40), a, b, dc);
  // First and last index found. Vertex 2 lies at x 180, on the right edge of the rectangle, and
  // still counts.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  p->Vertices_En_Rect(TRectIG(0, 100, 200, 200), a, b, dc);
  // With no vertex inside, both results are overwritten with -1 rather than keeping the 1 and 2 of
  // the previous call.
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

}  // namespace
