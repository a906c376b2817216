// The polyline being edited drawn by its set over the map: nothing without
// one, its layer's style (the program's own layers first) widened for editing,
// the selected vertices and segment marked, and the editing calls drawing it
// again as they change it.
#include <gtest/gtest.h>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Lienzo.h"

namespace {

constexpr TColorIG kRojo = TColorIG::Rojo(), kAzul = TColorIG::Azul(), kGris = TColorIG::Gris_Claro();
constexpr int kCapa = 5;

// An L through (30,150) (100,150) (100,50) (170,50) on layer 5, which the set
// styles red and one pixel wide.
class EdicionDibujo : public ::testing::Test {
 protected:
  void SetUp() override {
    const uint32_t rojo = kRojo.valor;
    s.Capas.Anyade_Capa(kCapa, true, 0, &rojo, nullptr, -1)->Atributos.Ancho_Pixels = 1;
    auto* p = new TPolilineaCoords(&s);
    p->Tipo_Polilinea = POLIL_PK;
    p->Num_Capa = kCapa;
    for (const TPointIG& q : vertices) p->Anyade_Punto(dc.En(q.x, q.y));
    p->Calcula_Limites();
    s.Anyade_Polilinea(p);
  }
  void TearDown() override { polilineas::Pon_Capas_Globales(nullptr); }

  int Alrededor(TColorIG c, const TPointIG& p, int r = 5) const {
    return dc.Cuenta(c, TRectIG(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1));
  }
  // Pixels of the colour across a horizontal segment at column x.
  int Grosor(TColorIG c, int x, int y) const { return dc.Cuenta(c, TRectIG(x, y - 8, x + 1, y + 9)); }

  const TPointIG vertices[4] = {{30, 150}, {100, 150}, {100, 50}, {170, 50}};
  Lienzo dc;
  TCjtoPolilineasCoords s{nullptr};
};

TEST_F(EdicionDibujo, NothingIsDrawnWithoutAnEditedPolylineButTheEditStyleIsSet) {
  dc.Set_Pluma(kRojo, 5);
  dc.Set_Fuente("Courier", 30);
  s.Pinta_Edicion(dc, 1);
  EXPECT_EQ(dc.Pintados(), 0);
  EXPECT_EQ(dc.Color_Pluma(), TColorIG::Negro());
  EXPECT_EQ(dc.Ancho_Pluma(), 1);
  EXPECT_EQ(dc.Fuente_Log().alto, 12);
  EXPECT_STREQ(dc.Fuente_Log().nombre, "Arial");
  s.Selecciona_Vertice(0, 1, &dc);
  s.Fin_Edicion(&dc);
  dc.Limpia();
  s.Pinta_Edicion(dc, 1);
  EXPECT_EQ(dc.Pintados(), 0);
}

// The viewer draws the edited set through its element paint (style 1, and 23
// for an edited zone): the edited polyline in edit form, nothing else.
TEST_F(EdicionDibujo, TheSetsPaintDrawsItsEditedPolylineInEditForm) {
  s.Pinta(dc, 1, -1);
  EXPECT_EQ(dc.Pintados(), 0);
  s.Selecciona_Vertice(0, 2, nullptr);
  dc.Limpia();
  s.Pinta(dc, 1, -1);
  EXPECT_EQ(Grosor(kRojo, 65, 150), 3);
  EXPECT_GE(Alrededor(kGris, vertices[2]), 40);
  dc.Limpia();
  s.Pinta(dc, 23, -1);
  // Edited as a zone: the line 3 pixels wide, the ground outside hatched.
  EXPECT_GE(Grosor(kRojo, 65, 150), 3);
  EXPECT_GT(dc.Pintados(), 0);
}

TEST_F(EdicionDibujo, SelectingAVertexDrawsTheLineWithTheVertexAndItsSegmentMarked) {
  s.Selecciona_Vertice(0, 2, &dc);
  // The layer's width 1 widened by 2 while edited, in the layer's colour.
  EXPECT_EQ(Grosor(kRojo, 65, 150), 3);
  // The segment leaving the selected vertex stands out, thicker.
  EXPECT_GT(Grosor(kRojo, 135, 50), Grosor(kRojo, 65, 150));
  // The selected middle vertex gets a filled square; the others a small mark.
  EXPECT_GE(Alrededor(kGris, vertices[2]), 40);
  EXPECT_GT(Alrededor(kGris, vertices[1]), 0);
  EXPECT_LT(Alrededor(kGris, vertices[1]), 30);
}

TEST_F(EdicionDibujo, ExtendingTheSelectionMarksTheWholeRange) {
  s.Selecciona_Vertice(0, 1, &dc);
  dc.Limpia();
  s.Extiende_Seleccion(0, 2, &dc);
  ASSERT_EQ(s.Vertice_Desde, 1);
  ASSERT_EQ(s.Vertice_Hasta, 2);
  EXPECT_GE(Alrededor(kGris, vertices[1]), 40);
  EXPECT_GE(Alrededor(kGris, vertices[2]), 40);
  // A range marks no single segment.
  EXPECT_EQ(Grosor(kRojo, 135, 50), Grosor(kRojo, 65, 150));

  dc.Limpia();
  s.Deselecciona_Vertices(&dc);
  EXPECT_LT(Alrededor(kGris, vertices[1]), 30);
  EXPECT_LT(Alrededor(kGris, vertices[2]), 30);
  EXPECT_EQ(Grosor(kRojo, 65, 150), 3);
}

TEST_F(EdicionDibujo, TheProgramsOwnLayersComeBeforeTheSets) {
  TCapasPolilineas globales(nullptr);
  const uint32_t azul = kAzul.valor;
  globales.Anyade_Capa(kCapa, true, 0, &azul, nullptr, -1)->Atributos.Ancho_Pixels = 3;
  polilineas::Pon_Capas_Globales(&globales);
  s.Selecciona_Vertice(0, 2, &dc);
  EXPECT_EQ(Grosor(kAzul, 65, 150), 5);
  EXPECT_EQ(Alrededor(kRojo, {65, 150}), 0);

  // A layer the program does not have comes from the set.
  s.Polilinea(0).Num_Capa = kCapa + 1;
  const uint32_t rojo = kRojo.valor;
  s.Capas.Anyade_Capa(kCapa + 1, true, 0, &rojo, nullptr, -1)->Atributos.Ancho_Pixels = 1;
  dc.Limpia();
  s.Pinta_Edicion(dc, 1);
  EXPECT_EQ(Grosor(kRojo, 65, 150), 3);
  EXPECT_EQ(Alrededor(kAzul, {65, 150}), 0);
}

TEST_F(EdicionDibujo, MovingAndInsertingDrawTheChangedLine) {
  s.Selecciona_Vertice(0, 3, &dc);
  s.Vertice_Arrastre = 3;
  dc.Limpia();
  ASSERT_TRUE(s.Mueve_Seleccion(TPointIG(170, 110), -1, -1, dc, false));
  EXPECT_GT(Grosor(kRojo, 135, 80), 0);  // half way along the moved segment
  EXPECT_EQ(Grosor(kRojo, 135, 50), 0);  // not where it was

  // A vertex added after the last one extends the drawn line.
  dc.Limpia();
  ASSERT_TRUE(s.Inserta_Punto(dc.En(170, 180), -1, -1, &dc, false));
  EXPECT_EQ(s.Vertice_Desde, 4);
  EXPECT_GT(dc.Cuenta(kRojo, TRectIG(165, 140, 176, 150)), 0);
}

}  // namespace
