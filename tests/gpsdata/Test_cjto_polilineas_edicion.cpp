// Editing the polylines of a set: selection, new polylines, inserting and
// moving vertices with snapping and closing, splitting, joining ends, levels,
// the drawing order and picking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Cjto_polilineas.h"
#include "Idc_senderix.h"
#include "Polilineas_util.h"
#include "Vectores_auxiliares.h"

namespace {

class CjtoEdicion : public campos_test::Entorno {
 protected:
  void SetUp() override {
    // The base is set up first and by hand, since this override replaces its SetUp. The datums are
    // loaded afterwards, before the test body runs.
    Entorno::SetUp();
    test::Carga_Datums();
  }
};

// A viewer context over a projection of 100 000 plane units per degree.
class Vista : public IDC_Senderix {
 public:
  // Counts the repaint requests instead of drawing, so a test can tell that an edit asked for the
  // view to be refreshed.
  int repintados = 0;
  // Sets up a window of 400 by 400 pixels that shows about 0.01 degrees a side, which is 1000
  // plane units, or some 2.5 units per pixel. The transformation is calculated last, once the
  // rectangle, projection and zoom it depends on are in place.
  Vista() {
    Pon_Rect(TRectIG(0, 0, 400, 400));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new Proy_Test(true));
    Set_Proyeccion(p);
    Zoom_Rect_Coord(TRectCoord(TPuntoCoord(0, 0), TPuntoCoord(0.01, 0.01)), false);
    Calcula_Transformacion();
  }
  void Pide_Repintado(const TOpcionesRepintado*) override { ++repintados; }
};

// The same view drawing on a white picture, for the rubber bands.
class Vista_Imagen : public Vista {
 public:
  // Paints the background white without a pen. The rectangle goes past the picture on all four
  // sides, so that no border pixel is left unpainted and counted as drawn.
  Vista_Imagen() {
    imagen.Crea(400, 400);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, 402, 402));
  }
  // Pixels that are not white in the rectangle.
  int Marcados(const TRectIG& r) const {
    // Reads the picture's memory directly, at four bytes per pixel, with Bytes_Fila giving the
    // start of each row. The rectangle is clipped to the 400 by 400 picture in the loops, so a
    // square near the border does not read outside it.
    const TDatosDib d = imagen.Datos_Dib();
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min<int>(r.bottom, 400); ++y)
      for (int x = std::max(r.left, 0); x < std::min<int>(r.right, 400); ++x) {
        const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
        // A pixel counts when any of its first three bytes differs from 255. The fourth byte is
        // ignored.
        n += !(p[0] == 255 && p[1] == 255 && p[2] == 255);
      }
    return n;
  }
  // Declared before the canvas that draws on it. Members are destroyed in reverse order, so the
  // canvas goes while the picture still exists.
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

// Adds the new polyline to the set, which owns it from then on. The returned pointer is for
// checking, and is good for as long as the polyline stays in the set. The altitude is the same at
// all its points.
TPolilineaCoords* Nueva(TCjtoPolilineasCoords& s, std::initializer_list<std::pair<double, double>> pts,
                        int8_t tipo = POLIL_PK, float altitud = 0) {
  auto* p = new TPolilineaCoords(&s);
  for (auto& q : pts) p->Anyade_Punto(TPuntoCoord(q.first, q.second, altitud));
  p->Tipo_Polilinea = tipo;
  p->Calcula_Limites();
  s.Anyade_Polilinea(p);
  return p;
}

// Longitude and latitude of each vertex, without the altitude. Tests compare them for exact
// equality, which holds where coordinates are copied and not recalculated.
std::vector<std::pair<double, double>> Puntos(const TPolilineaCoords& p) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; i < p.Num_Puntos(); ++i) v.emplace_back(p.Punto(i).Longitud, p.Punto(i).Latitud);
  return v;
}

// Degrees of longitude on the equator that make the distance in metres.
double Grados_Este(double metros) {
  // Measures 0.001 degrees and scales in proportion, which is accurate enough over a few metres.
  // 4.9 m comes to about 0.000044 degrees.
  const double d = TPuntoCoord(0, 0).Distancia(TPuntoCoord(0.001, 0), 1);
  return 0.001 * metros / d;
}

TEST_F(CjtoEdicion, EndsJoinWithinFiveMetres) {
  struct Caso {
    const char* nombre;
    double hueco;      // metres between the facing ends
    bool desde_inicio;  // a joins at its first vertex
    bool r_invertida;  // r meets a with its last vertex
    bool une;
  };
  const std::vector<Caso> casos = {
      {"4.9 m, end to start", 4.9, false, false, true},
      {"5.1 m, end to start", 5.1, false, false, false},
      {"4.9 m, end to end", 4.9, false, true, true},
      {"4.9 m, start to end", 4.9, true, true, true},
      {"4.9 m, start to start", 4.9, true, false, true},
  };
  const double h49 = Grados_Este(4.9), h51 = Grados_Este(5.1);
  // Checks the conversion itself first. The cases lie just 0.1 m on each side of the limit, so an
  // error in the gap would make them meaningless.
  ASSERT_NEAR(TPuntoCoord(0.001, 0).Distancia(TPuntoCoord(0.001 + h49, 0), 1), 4.9, 1e-3);
  for (const Caso& c : casos) {
    const double h = c.hueco < 5 ? h49 : h51;
    TCjtoPolilineasCoords s(nullptr);
    // Takes index 0, so that a is polyline 1 and its neighbour polyline 2. An index confused with
    // a position counted from a would show up in the results.
    Nueva(s, {{5, 5}, {5.001, 5}});  // far away, before a in the list
    TPolilineaCoords* a;
    int extremo;
    if (!c.desde_inicio) {
      a = Nueva(s, {{0, 0}, {0.001, 0}});
      // The end to join is given as 1 for the last vertex and 0 for the first. In the other branch
      // a is laid out backwards, so that its first vertex is the one facing the gap.
      extremo = 1;
    } else {
      a = Nueva(s, {{0.001, 0}, {0, 0}});
      extremo = 0;
    }
    if (!c.r_invertida)
      Nueva(s, {{0.001 + h, 0}, {0.002, 0}, {0.003, 0}});
    else
      Nueva(s, {{0.003, 0}, {0.002, 0}, {0.001 + h, 0}});
    // With true as the third argument the call just looks: it returns the index of the polyline
    // that could be joined, here 2, or -1.
    EXPECT_EQ(s.Une_Extremo(1, extremo, true), c.une ? 2 : -1) << c.nombre;
    EXPECT_EQ(s.Num_Polilineas(), 3) << c.nombre;  // a query changes nothing
    // With false it joins, and returns the index of the polyline that remains. That is 1 here,
    // since the one removed came after a.
    const int r = s.Une_Extremo(1, extremo, false);
    if (!c.une) {
      EXPECT_EQ(r, -1) << c.nombre;
      EXPECT_EQ(s.Num_Polilineas(), 3) << c.nombre;
      continue;
    }
    EXPECT_EQ(r, 1) << c.nombre;
    ASSERT_EQ(s.Num_Polilineas(), 2) << c.nombre;
    // The join keeps the object a itself, so pointers to it remain good, while the other polyline
    // leaves the set.
    EXPECT_EQ(&s.Polilinea(1), a) << c.nombre;
    // The other's near end is dropped; a keeps its direction.
    const std::vector<std::pair<double, double>> esperado =
        c.desde_inicio ? std::vector<std::pair<double, double>>{{0.003, 0}, {0.002, 0}, {0.001, 0}, {0, 0}}
                       : std::vector<std::pair<double, double>>{{0, 0}, {0.001, 0}, {0.002, 0}, {0.003, 0}};
    // Two vertices plus three, less the one dropped at the gap, leave four. The vertex at 0.001 +
    // h disappears and a's own 0.001 stays. A neighbour that runs the opposite way has its
    // vertices taken in reverse.
    EXPECT_EQ(Puntos(*a), esperado) << c.nombre;
  }
  // Only ends join.
  TCjtoPolilineasCoords s(nullptr);
  Nueva(s, {{0, 0}, {0.001, 0}, {0.002, 0}});
  Nueva(s, {{0.001, 0}, {0.001, 0.001}});
  // The second line starts exactly on the middle vertex of the first, but that is over 100 m from
  // the end asked about, so nothing is found.
  EXPECT_EQ(s.Une_Extremo(0, 1, true), -1);
}

TEST_F(CjtoEdicion, ContourLevelsLessThanAMetreApartAreOneLevel) {
  struct Caso {
    float a, b;
    int8_t tipo_b;
    bool mismo;
  };
  // The limit is strict: 100 and 101 differ by exactly one metre and are two levels, while 100 and
  // 99.2 are one. The order of the two does not matter. With a polyline that is not a contour,
  // even 100 and 300 pass.
  const std::vector<Caso> casos = {
      {100, 100.5f, POLIL_NIVEL, true},
      {100, 101, POLIL_NIVEL, false},
      {100.5f, 100, POLIL_NIVEL, true},
      {100, 99.2f, POLIL_NIVEL, true},
      {100, 300, POLIL_PK, true},  // not both contours
  };
  for (const Caso& c : casos) {
    TCjtoPolilineasCoords s(nullptr);
    Nueva(s, {{0, 0}, {1, 1}}, POLIL_NIVEL, c.a);
    Nueva(s, {{2, 2}, {3, 3}}, c.tipo_b, c.b);
    EXPECT_EQ(s.Mismo_Nivel(0, 1), c.mismo) << c.a << " " << c.b;
    // Index 2 is past the end and -1 before the start. Both give false instead of reaching for a
    // polyline that is not there.
    EXPECT_FALSE(s.Mismo_Nivel(0, 2));
    EXPECT_FALSE(s.Mismo_Nivel(-1, 0));
  }
}

TEST_F(CjtoEdicion, NewPolylinesAndSelection) {
  TCjtoPolilineasCoords s(nullptr);
  Vista v;
  Nueva(s, {{0.001, 0.001}, {0.002, 0.001}, {0.003, 0.001}, {0.004, 0.001}});
  // Returns the index of the new polyline, which becomes the edited one with its single vertex
  // selected. For a contour, the altitude 250 goes both to the point and to Altitud_Inferior in
  // its attributes.
  const int n = s.Nueva_Polilinea(TPuntoCoord(0.005, 0.005), true, &v, 250, POLIL_NIVEL);
  ASSERT_EQ(n, 1);
  TPolilineaCoords& nivel = s.Polilinea(1);
  EXPECT_EQ(nivel.Padre(), &s);
  ASSERT_EQ(nivel.Num_Puntos(), 1);
  EXPECT_FLOAT_EQ(nivel.Punto(0).Altitud, 250);
  ASSERT_NE(nivel.Atributos, nullptr);
  EXPECT_FLOAT_EQ(nivel.Atributos->Altitud_Inferior, 250);
  EXPECT_EQ(s.Pol_Editada, 1);
  EXPECT_EQ(s.Vertice_Desde, 0);
  EXPECT_EQ(s.Vertice_Ancla, -1);
  EXPECT_TRUE(s.Esta_Modificado());

  // Selecting one vertex sets Vertice_Desde and the anchor to it, and leaves Vertice_Hasta at -1,
  // which stands for a selection without a range.
  s.Selecciona_Vertice(0, 2, &v);
  EXPECT_EQ(s.Pol_Editada, 0);
  EXPECT_EQ(s.Vertice_Desde, 2);
  EXPECT_EQ(s.Vertice_Ancla, 2);
  EXPECT_EQ(s.Vertice_Hasta, -1);
  // A range always runs from the anchor, here 2, with the lower index in Vertice_Desde. Extending
  // to 0 gives 0 to 2; extending next to 3 gives 2 to 3, not 0 to 3.
  s.Extiende_Seleccion(0, 0, &v);
  EXPECT_EQ(s.Vertice_Desde, 0);
  EXPECT_EQ(s.Vertice_Hasta, 2);
  s.Extiende_Seleccion(0, 3, &v);
  EXPECT_EQ(s.Vertice_Desde, 2);
  EXPECT_EQ(s.Vertice_Hasta, 3);
  s.Extiende_Seleccion(1, 0, &v);  // another polyline: a fresh selection
  EXPECT_EQ(s.Pol_Editada, 1);
  EXPECT_EQ(s.Vertice_Desde, 0);
  // Clears the vertices but keeps the polyline in edition. Ending the edition altogether takes
  // Fin_Edicion, after which Pol_Editada is -1.
  s.Deselecciona_Vertices(&v);
  EXPECT_EQ(s.Pol_Editada, 1);
  EXPECT_EQ(s.Vertice_Desde, -1);

  // A rectangle around vertices 1 and 2 of the first polyline.
  s.Fin_Edicion(&v);
  EXPECT_EQ(s.Pol_Editada, -1);
  TPointIG p1, p2;
  ASSERT_TRUE(v.Coord_a_Pixel(s.Polilinea(0).Punto(1), p1));
  ASSERT_TRUE(v.Coord_a_Pixel(s.Polilinea(0).Punto(2), p2));
  // Three pixels of margin round both vertices. The minimum and maximum are taken so that the
  // rectangle is well formed whichever vertex is further left or higher.
  const TRectIG rect(std::min(p1.x, p2.x) - 3, std::min(p1.y, p2.y) - 3, std::max(p1.x, p2.x) + 3,
                     std::max(p1.y, p2.y) + 3);
  int vertice = -1;
  // Returns the polyline and writes the first of its vertices inside the rectangle, so 1 and not
  // 2.
  EXPECT_EQ(s.Busca_Vertices_En_Rect(rect, v, vertice), 0);
  EXPECT_EQ(vertice, 1);
  s.Selecciona_En_Rect(rect, v);
  EXPECT_EQ(s.Pol_Editada, 0);
  EXPECT_EQ(s.Vertice_Desde, 1);
  EXPECT_EQ(s.Vertice_Hasta, 1);
  // Without an anchor the previous call took just the first vertex found. With the anchor on 1,
  // the same rectangle selects the range 1 to 2, and the anchor is cleared afterwards.
  s.Vertice_Ancla = 1;
  s.Selecciona_En_Rect(rect, v);
  EXPECT_EQ(s.Vertice_Desde, 1);
  EXPECT_EQ(s.Vertice_Hasta, 2);
  EXPECT_EQ(s.Vertice_Ancla, -1);
  EXPECT_GT(v.repintados, 0);
}

TEST_F(CjtoEdicion, InsertingVerticesClosingLinesAndSnapping) {
  TCjtoPolilineasCoords s(nullptr);
  // An area being drawn starts closed after its second vertex.
  s.Nueva_Polilinea(TPuntoCoord(0, 0), true, nullptr, 10, POLIL_AREA);
  // The two -1 mean that the pointer is over no existing vertex. The area had one point; the
  // second one brings a copy of the first behind it, so the ring has three points and stays closed
  // as it grows.
  ASSERT_TRUE(s.Inserta_Punto(TPuntoCoord(0.001, 0, 12), -1, -1, nullptr, false));
  EXPECT_EQ(Puntos(s.Polilinea(0)), (std::vector<std::pair<double, double>>{{0, 0}, {0.001, 0}, {0, 0}}));

  // A line: insertions follow Vertice_Desde; -1 puts them in front.
  TPolilineaCoords* l = Nueva(s, {{1, 0}, {1, 1}}, POLIL_PK, 30);
  s.Selecciona_Vertice(1, 0, nullptr);
  // Goes in after the selected vertex 0, at index 1, and the selection moves on to it, so that
  // successive clicks extend the line in order. The altitude -5 is replaced by the line's level,
  // whereas the 3 used further down is kept.
  ASSERT_TRUE(s.Inserta_Punto(TPuntoCoord(1, 0.5, -5), -1, -1, nullptr, false));
  EXPECT_EQ(s.Vertice_Desde, 1);
  EXPECT_EQ(Puntos(*l), (std::vector<std::pair<double, double>>{{1, 0}, {1, 0.5}, {1, 1}}));
  EXPECT_FLOAT_EQ(l->Punto(1).Altitud, float(l->Altitud_Nivel()));  // no altitude of its own
  s.Vertice_Desde = -1;
  // With nothing selected the point goes to the front. Vertice_Desde stays at -1, so a further
  // insertion would go in front of this one.
  ASSERT_TRUE(s.Inserta_Punto(TPuntoCoord(1, -1, 3), -1, -1, nullptr, false));
  EXPECT_EQ(s.Vertice_Desde, -1);
  EXPECT_EQ(Puntos(*l).front(), (std::pair<double, double>{1, -1}));
  EXPECT_FLOAT_EQ(l->Punto(0).Altitud, 3);

  // Clicking the first vertex while the last is selected closes the line at its end.
  s.Vertice_Desde = l->Num_Puntos() - 1;
  // The target is vertex 0 of polyline 1, so its position (1, -1) is used and the pointer's (9, 9)
  // is ignored. The line goes from four vertices to five and ends where it starts.
  ASSERT_TRUE(s.Inserta_Punto(TPuntoCoord(9, 9), 1, 0, nullptr, false));
  EXPECT_EQ(Puntos(*l).back(), (std::pair<double, double>{1, -1}));
  EXPECT_EQ(l->Num_Puntos(), 5);
  // ... and clicking the last with nothing selected closes it at its start.
  TPolilineaCoords* m = Nueva(s, {{2, 0}, {2, 1}, {3, 1}});
  s.Selecciona_Vertice(2, -1, nullptr);
  // Target and edited line are the same one again, but nothing is selected: the position of the
  // last vertex, (3, 1), is copied to the front, making four vertices.
  ASSERT_TRUE(s.Inserta_Punto(TPuntoCoord(9, 9), 2, 2, nullptr, false));
  EXPECT_EQ(Puntos(*m), (std::vector<std::pair<double, double>>{{3, 1}, {2, 0}, {2, 1}, {3, 1}}));

  // Another vertex of the same line only with the snap flag.
  s.Selecciona_Vertice(2, 1, nullptr);
  EXPECT_FALSE(s.Inserta_Punto(TPuntoCoord(9, 9), 2, 3, nullptr, false));
  EXPECT_EQ(m->Num_Puntos(), 4);
  // The flag allows a vertex of the same line as the target. Its position is copied in after the
  // selected vertex 1, at index 2, and the selection moves there.
  ASSERT_TRUE(s.Inserta_Punto(TPuntoCoord(9, 9), 2, 3, nullptr, true));
  EXPECT_EQ(Puntos(*m)[2], (std::pair<double, double>{3, 1}));
  EXPECT_EQ(s.Vertice_Desde, 2);
  // A vertex of another polyline is taken with the edited one's level.
  ASSERT_TRUE(s.Inserta_Punto(TPuntoCoord(9, 9, 500), 1, 1, nullptr, false));
  EXPECT_EQ(Puntos(*m)[3], (Puntos(*l)[1]));
  EXPECT_FLOAT_EQ(m->Punto(3).Altitud, float(m->Altitud_Nivel()));

  // A point symbol takes one vertex only; nothing edited, nothing inserted.
  TPolilineaCoords* p = Nueva(s, {{4, 4}}, POLIL_PUNTO);
  // The symbol already has its one vertex, so the insertion is refused although a vertex is
  // selected.
  s.Selecciona_Vertice(3, 0, nullptr);
  EXPECT_FALSE(s.Inserta_Punto(TPuntoCoord(5, 5), -1, -1, nullptr, false));
  EXPECT_EQ(p->Num_Puntos(), 1);
  s.Fin_Edicion(nullptr);
  EXPECT_FALSE(s.Inserta_Punto(TPuntoCoord(5, 5), -1, -1, nullptr, false));
}

TEST_F(CjtoEdicion, MovingSelectedVerticesWithThePointer) {
  TCjtoPolilineasCoords s(nullptr);
  Vista v;
  TPolilineaCoords* p = Nueva(s, {{0.002, 0.002}, {0.004, 0.002}, {0.006, 0.002}}, POLIL_PK, 40);
  TPolilineaCoords* otra = Nueva(s, {{0.004, 0.008}, {0.008, 0.008}});
  TPointIG px1, px0;
  // The pixel positions are taken before any move, because later steps are measured from where the
  // vertices stood at first.
  ASSERT_TRUE(v.Coord_a_Pixel(p->Punto(1), px1));
  ASSERT_TRUE(v.Coord_a_Pixel(p->Punto(0), px0));

  // Nothing edited: nothing moves; no drag vertex: nothing moves.
  EXPECT_FALSE(s.Mueve_Seleccion(px1, -1, -1, v, false));
  s.Selecciona_Vertice(0, 1, &v);
  // A selected vertex is not enough: the caller must also say, in Vertice_Arrastre, which vertex
  // the pointer holds.
  EXPECT_FALSE(s.Mueve_Seleccion(px1, -1, -1, v, false));

  s.Vertice_Arrastre = 1;
  ASSERT_TRUE(s.Mueve_Seleccion(TPointIG(px1.x, px1.y - 40), -1, -1, v, false));
  TPointIG ahora;
  ASSERT_TRUE(v.Coord_a_Pixel(p->Punto(1), ahora));
  // One pixel of tolerance, since the position goes from pixel to coordinates and back. The
  // altitude is not touched by the move.
  EXPECT_NEAR(ahora.y, px1.y - 40, 1);
  EXPECT_NEAR(ahora.x, px1.x, 1);
  EXPECT_FLOAT_EQ(p->Punto(1).Altitud, 40);
  EXPECT_DOUBLE_EQ(p->Punto(0).Latitud, 0.002);  // only the selection moves

  // A range moves by the offset of the drag vertex.
  s.Extiende_Seleccion(0, 0, &v);  // 0..1
  // The pointer holds vertex 0, and its move of 20 pixels is the offset for the range 0 to 1.
  // Vertex 2 lies outside the range and must keep its longitude exactly.
  s.Vertice_Arrastre = 0;
  const double lon2 = p->Punto(2).Longitud;
  ASSERT_TRUE(s.Mueve_Seleccion(TPointIG(px0.x + 20, px0.y), -1, -1, v, false));
  TPointIG q0;
  ASSERT_TRUE(v.Coord_a_Pixel(p->Punto(0), q0));
  EXPECT_NEAR(q0.x, px0.x + 20, 1);
  EXPECT_DOUBLE_EQ(p->Punto(2).Longitud, lon2);

  // A single vertex dropped on another polyline's vertex takes it exactly.
  s.Selecciona_Vertice(0, 2, &v);
  s.Vertice_Arrastre = 2;
  TPointIG destino;
  ASSERT_TRUE(v.Coord_a_Pixel(otra->Punto(1), destino));
  // The pointer is two pixels away from the target, but the target's indices are given, so its
  // coordinates are copied: the result is exactly 0.008 and not the pixel's position.
  ASSERT_TRUE(s.Mueve_Seleccion(TPointIG(destino.x + 2, destino.y), 1, 1, v, false));
  EXPECT_DOUBLE_EQ(p->Punto(2).Longitud, 0.008);
  EXPECT_DOUBLE_EQ(p->Punto(2).Latitud, 0.008);
  EXPECT_TRUE(s.Esta_Modificado());
}

TEST_F(CjtoEdicion, RingClosingVertexMovesWithItsTwinAndRefusesRanges) {
  TCjtoPolilineasCoords s(nullptr);
  Vista v;
  // Two rings of four vertices (each closed on itself).
  TPolilineaCoords* p = Nueva(s, {{0.001, 0.001}, {0.003, 0.001}, {0.003, 0.003}, {0.001, 0.001},
                                  {0.005, 0.005}, {0.007, 0.005}, {0.007, 0.007}, {0.005, 0.005}},
                              POLIL_AREA);
  // Holds the number of vertices in each ring, closing vertex included. The counts must add up to
  // the polyline's eight points.
  p->Partes = std::make_unique<std::vector<int>>(std::vector<int>{4, 4});
  int gemelo = -1;
  // Vertex 4 opens the second ring, whose closing vertex is 7. The call is true for a vertex at
  // the boundary of a ring and gives the other one that shares its place.
  ASSERT_TRUE(p->Limite_Parte(4, gemelo));
  ASSERT_EQ(gemelo, 7);
  TPointIG px;
  ASSERT_TRUE(v.Coord_a_Pixel(TPuntoCoord(0.006, 0.004), px));
  s.Selecciona_Vertice(0, 4, &v);
  // Vertice_Arrastre is not set here, and the vertex still moves. Vertices 4 and 7 must end up
  // equal, or the ring would open.
  ASSERT_TRUE(s.Mueve_Seleccion(px, -1, -1, v, false));
  EXPECT_EQ(Puntos(*p)[4], Puntos(*p)[7]);
  EXPECT_NEAR(p->Punto(4).Longitud, 0.006, 0.0001);
  // A range holding a ring boundary does not move.
  s.Extiende_Seleccion(0, 6, &v);
  // Set to a vertex in the range, so that the refusal below comes from the ring boundary at 4 and
  // not from the lack of a held vertex.
  s.Vertice_Arrastre = 5;
  const auto antes = Puntos(*p);
  EXPECT_FALSE(s.Mueve_Seleccion(TPointIG(px.x + 10, px.y), -1, -1, v, false));
  EXPECT_EQ(Puntos(*p), antes);
}

TEST_F(CjtoEdicion, SplittingReversingAndDrawingOrder) {
  TCjtoPolilineasCoords s(nullptr);
  Nueva(s, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  TPolilineaCoords* b = Nueva(s, {{0, 5}, {1, 5}});
  // The vertex where it splits belongs to both halves, so five vertices become three and three
  // with no gap between them. The first half keeps its index and the second goes to the end of the
  // list.
  const int n = s.Parte_Polilinea(0, 2);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Puntos(s.Polilinea(0)), (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(Puntos(s.Polilinea(2)), (std::vector<std::pair<double, double>>{{2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(s.Polilinea(2).Padre(), &s);
  // The first half now has vertices 0 to 2, so 7 does not exist and nothing is split.
  EXPECT_EQ(s.Parte_Polilinea(0, 7), -1);

  s.Selecciona_Vertice(2, 0, nullptr);
  s.Invierte_Editada();
  EXPECT_EQ(Puntos(s.Polilinea(2)).front(), (std::pair<double, double>{4, 0}));
  TPolilineaCoords* ultima = &s.Polilinea(2);
  // Moves the edited polyline to index 0, and Pol_Editada follows it there. The others shift up by
  // one, which takes b from 1 to 2.
  s.Enviar_Atras();
  EXPECT_EQ(&s.Polilinea(0), ultima);
  EXPECT_EQ(s.Pol_Editada, 0);
  EXPECT_EQ(s.Indice_Polilinea(b), 2);
  s.Selecciona_Vertice(1, 0, nullptr);
  TPolilineaCoords* primera = &s.Polilinea(1);
  // The opposite move, to the end of the list. What came after the polyline shifts down, so b
  // returns to 1.
  s.Enviar_Delante();
  EXPECT_EQ(&s.Polilinea(2), primera);
  EXPECT_EQ(s.Indice_Polilinea(b), 1);
  TPolilineaCoords ajena(nullptr);
  EXPECT_EQ(s.Indice_Polilinea(&ajena), -1);
}

TEST_F(CjtoEdicion, RubberBandPreviewsTheDragAndIsErasedBeforeTheNext) {
  TCjtoPolilineasCoords s(nullptr);
  Vista_Imagen v;
  Nueva(s, {{0.002, 0.002}, {0.005, 0.002}, {0.008, 0.002}});
  TPolilineaCoords* otra = Nueva(s, {{0.002, 0.008}, {0.008, 0.008}});
  TPointIG v0, v1, t;
  ASSERT_TRUE(v.Coord_a_Pixel(s.Polilinea(0).Punto(0), v0));
  ASSERT_TRUE(v.Coord_a_Pixel(s.Polilinea(0).Punto(1), v1));
  ASSERT_TRUE(v.Coord_a_Pixel(otra->Punto(0), t));
  // Halfway between vertices 0 and 1 and 100 pixels to one side, so that the two segments of the
  // band stand clear of the line through the vertices.
  const TPointIG puntero((v0.x + v1.x) / 2, v0.y - 100);
  // A square of 2r + 1 pixels a side centred on p. The added 1 is needed because Marcados leaves
  // out the right and bottom edges.
  auto cerca = [](const TPointIG& p, int r) { return TRectIG(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1); };
  const TPointIG medio_1((v0.x + puntero.x) / 2, (v0.y + puntero.y) / 2);  // on vertex 0 - pointer
  const TPointIG medio_2((v1.x + puntero.x) / 2, (v1.y + puntero.y) / 2);  // on pointer - vertex 1

  s.Pinta_Arrastre(v, puntero, true, -1, -1, false);  // nothing edited: nothing drawn
  EXPECT_EQ(v.Marcados(TRectIG(0, 0, 400, 400)), 0);
  s.Selecciona_Vertice(0, 0, &v);
  // Dragging vertex 0 draws a segment from its old place to the pointer and another from the
  // pointer to vertex 1. The target, vertex 0 of polyline 1, is marked with a square.
  s.Pinta_Arrastre(v, puntero, true, 1, 0, false);
  EXPECT_GT(v.Marcados(cerca(medio_1, 1)), 0);
  EXPECT_GT(v.Marcados(cerca(medio_2, 1)), 0);
  EXPECT_GT(v.Marcados(cerca(t, 5)), 0);        // the target's square
  EXPECT_EQ(v.Marcados(cerca(t, 2)), 0);        // drawn round it, not on it
  // The next band replaces it; moving the selection erases it.
  s.Pinta_Arrastre(v, puntero, true, -1, -1, false);
  EXPECT_EQ(v.Marcados(cerca(t, 5)), 0);
  EXPECT_GT(v.Marcados(cerca(medio_1, 1)), 0);
  s.Vertice_Arrastre = 0;
  // The move itself removes the band. The segment from the old place of vertex 0 has no
  // counterpart in the moved line, so its midpoint must be white again.
  ASSERT_TRUE(s.Mueve_Seleccion(puntero, -1, -1, v, false));
  // The band is gone; the moved line is drawn from the pointer on, its
  // vertex's square round the pointer (hollow: nothing on the pointer itself).
  EXPECT_EQ(v.Marcados(cerca(medio_1, 1)), 0);
  EXPECT_EQ(v.Marcados(cerca(t, 5)), 0);
  EXPECT_GT(v.Marcados(cerca(puntero, 4)), 0);
  EXPECT_GT(v.Marcados(cerca(TPointIG((puntero.x + v1.x) / 2, (puntero.y + v1.y) / 2), 1)), 0);
}

TEST_F(CjtoEdicion, FreehandStrokeGoesToTheEditedPolylineFromTheSelectedVertex) {
  TCjtoPolilineasCoords s(nullptr);
  Vista v;
  TPolilineaCoords* p =
      Nueva(s, {{0.001, 0.002}, {0.002, 0.0021}, {0.003, 0.0022}, {0.004, 0.0023}, {0.005, 0.0024}});
  // Turns degrees into a stroke point: x and y are the pixel, while z carries the altitude
  // unchanged.
  auto px = [&](double x, double y, double z) {
    TPointIG q;
    EXPECT_TRUE(v.Coord_a_Pixel(TPuntoCoord(x, y), q));
    return vector3D(q.x, q.y, z);
  };
  TPointIG fin;
  ASSERT_TRUE(v.Coord_a_Pixel(p->Punto(1), fin));
  // The stroke runs backwards along the line, from near vertex 3 towards vertex 1, where fin ends
  // it.
  const std::vector<vector3D> trazo{px(0.0035, 0.004, 7), px(0.0025, 0.004, 8)};
  s.Edita_Trazo_Editada(trazo, v, fin, 0);  // nothing edited: nothing changes
  EXPECT_EQ(p->Num_Puntos(), 5);
  s.Selecciona_Vertice(0, 3, &v);
  // Starts at the selected vertex 3 and ends at vertex 1. Vertex 2 is replaced by the two stroke
  // points, so 5 - 1 + 2 = 6. They are stored in the line's own direction, which puts altitude 8
  // before 7 and moves the old vertex 3 to index 4.
  s.Edita_Trazo_Editada(trazo, v, fin, 0);
  // Vertex 2 between 1 and 3 gives way to the stroke.
  ASSERT_EQ(p->Num_Puntos(), 6);
  EXPECT_FLOAT_EQ(p->Punto(2).Altitud, 8);
  EXPECT_FLOAT_EQ(p->Punto(3).Altitud, 7);
  EXPECT_NEAR(p->Punto(4).Longitud, 0.004, 1e-12);
}

TEST_F(CjtoEdicion, PickingTheEditedPolylineFirstThenByListThenAreas) {
  TCjtoPolilineasCoords s(nullptr);
  Proy_Test proy(true);
  Nueva(s, {{0, 0}, {0.01, 0}});
  Nueva(s, {{0, 0.00001}, {0.01, 0.00001}});
  Nueva(s, {{0.02, 0.02}, {0.03, 0.02}, {0.03, 0.03}, {0.02, 0.02}}, POLIL_AREA);
  int pol, a, b, seg;
  // Without a projection nothing can be measured: the search fails and pol is set to -1.
  EXPECT_FALSE(s.Busca_Polilinea(TPuntoCoord(0.005, 0), pol, a, b, seg, nullptr, 5, 1, false));
  EXPECT_EQ(pol, -1);
  // The two lines are about one plane unit apart, so both are within the reach of 5. The first one
  // is taken, 0.4 units from the point.
  ASSERT_TRUE(s.Busca_Polilinea(TPuntoCoord(0.005, 0.000004), pol, a, b, seg, &proy, 5, 1, false));
  EXPECT_EQ(pol, 0);
  EXPECT_EQ(seg, 0);
  s.Selecciona_Vertice(1, 0, nullptr);
  ASSERT_TRUE(s.Busca_Polilinea(TPuntoCoord(0.005, 0.000004), pol, a, b, seg, &proy, 5, 1, false));
  EXPECT_EQ(pol, 1);
  // Far from every line: nothing, unless areas are asked for and one holds it.
  EXPECT_FALSE(s.Busca_Polilinea(TPuntoCoord(0.028, 0.022), pol, a, b, seg, &proy, 5, 1, false));
  // The point lies inside the triangle but some 200 plane units from its nearest side. It is found
  // just because areas are asked for, and seg is -1 since no segment was hit.
  ASSERT_TRUE(s.Busca_Polilinea(TPuntoCoord(0.028, 0.022), pol, a, b, seg, &proy, 5, 1, true));
  EXPECT_EQ(pol, 2);
  EXPECT_EQ(seg, -1);
}

}  // namespace

namespace {

// Accepts an empty list, which gives a polyline without points to be filled later or left empty.
// The points have altitude 50, so that a test can tell whether a displacement changes it.
TPolilineaCoords* Linea_Puntos(TCjtoPolilineasCoords& s, int tipo, std::initializer_list<std::pair<double, double>> l) {
  auto* p = new TPolilineaCoords(&s);
  p->Tipo_Polilinea = int8_t(tipo);
  for (auto [x, y] : l) p->Anyade_Punto(TPuntoCoord(x, y, 50));
  s.Anyade_Polilinea(p);
  return p;
}

TEST_F(CjtoEdicion, AuxiliaryVectorsDisplaceTheOtherPolylines) {
  struct Caso {
    const char* nombre;
    // Each vector goes from its first point to its last, and points in between do not count: (0,
    // 0), (0.5, 4), (1, -1) moves by (1, -1). With two vectors, (0, 0) stays and (1, 0) goes to
    // (0, 1), so (x, y) becomes (-y, x) and (3, 2) goes to (-2, 3).
    std::vector<std::vector<std::pair<double, double>>> vectores;
    // Where (1, 1) and (3, 2) go.
    std::pair<double, double> uno, otro;
  } casos[] = {
      {"one point: nothing moves", {{{5, 5}}}, {1, 1}, {3, 2}},
      {"one vector translates", {{{0, 0}, {0.5, 4}, {1, -1}}}, {2, 0}, {4, 1}},
      {"two rotate a quarter turn", {{{0, 0}, {0, 0}}, {{1, 0}, {0, 1}}}, {-1, 1}, {-2, 3}},
      {"three give the affine map", {{{0, 0}, {1, 1}}, {{1, 0}, {3, 1}}, {{0, 1}, {1, 4}}}, {3, 4}, {7, 7}},
      {"three in a line fall back to the first two", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{2, 0}, {3, 0}}},
       {2, 1}, {4, 2}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TCjtoPolilineasCoords s(nullptr);
    // For the affine case the origin goes to (1, 1), a step in x becomes (2, 0) and a step in y
    // (0, 3). Hence (3, 2) goes to (1 + 6, 1 + 6) = (7, 7).
    TPolilineaCoords* area = Linea_Puntos(s, POLIL_AREA, {{1, 1}, {3, 2}});
    std::vector<TPolilineaCoords*> vectores;
    for (const auto& v : c.vectores) {
      TPolilineaCoords* p = Linea_Puntos(s, POLIL_VECTOR_AUX, {});
      for (auto [x, y] : v) p->Anyade_Punto(TPuntoCoord(x, y));
      vectores.push_back(p);
    }
    // A vector with a single point has no length, yet it counts as a vector: the call returns true
    // and the set is marked as modified, though the area stays where it was.
    ASSERT_TRUE(Desplaza_Con_Vectores(s));
    EXPECT_NEAR(area->Punto(0).Longitud, c.uno.first, 1e-9);
    EXPECT_NEAR(area->Punto(0).Latitud, c.uno.second, 1e-9);
    EXPECT_NEAR(area->Punto(1).Longitud, c.otro.first, 1e-9);
    EXPECT_NEAR(area->Punto(1).Latitud, c.otro.second, 1e-9);
    // Longitude and latitude are displaced, but the altitude of 50 must come through unchanged.
    EXPECT_FLOAT_EQ(area->Punto(1).Altitud, 50.f);
    // The vectors themselves stay.
    EXPECT_DOUBLE_EQ(vectores[0]->Punto(0).Longitud, c.vectores[0][0].first);
    EXPECT_TRUE(s.Esta_Modificado());
  }
  // Without a vector with points nothing moves.
  TCjtoPolilineasCoords s(nullptr);
  TPolilineaCoords* area = Linea_Puntos(s, POLIL_AREA, {{1, 1}});
  // A vector without points gives nothing to work from. The call returns false and the area keeps
  // its position.
  Linea_Puntos(s, POLIL_VECTOR_AUX, {});
  EXPECT_FALSE(Desplaza_Con_Vectores(s));
  EXPECT_DOUBLE_EQ(area->Punto(0).Longitud, 1.0);
}

}  // namespace
