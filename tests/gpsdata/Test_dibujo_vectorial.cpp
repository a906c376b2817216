// Vector drawings to and from polyline sets, their writers by extension, and
// contour lines traced from elevation grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "Campos_util.h"
#include "Cjto_polilineas.h"
#include "Curvas_nivel.h"
#include "Dibujo_vectorial.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Polilineas_util.h"

namespace {

// Plane units are degrees x 100000.
std::unique_ptr<TProyeccion> Proy_Plana(double limite = 1000) {
  // The limit is in degrees, as the export at the end of LayersByNameAndWritingBack shows: 0.0015
  // refuses a vertex at 200 units (0.002 degrees), while the default 1000 leaves room for the
  // coordinates used here.
  auto p = std::make_unique<TProyeccion>();
  p->Asigna_Proyeccion(new Proy_Test(true, limite));
  return p;
}

// Builds a drawing polyline from plane units, x then y then altitude. The type is stored as given,
// so callers can pass bits beyond the shape. The raw pointer goes straight into a drawing's
// Inserta.
TPolilinea9* Linea9(uint8_t tipo, std::initializer_list<vector3D> pts, int capa = 0, const char* nombre = "") {
  auto* p = new TPolilinea9;
  p->Tipo = tipo;
  for (const vector3D& v : pts) p->Anyade_Punto(v);
  p->Capa = capa;
  p->Nombre = nombre;
  return p;
}

// Reads a drawing that has no layers into an empty set, which must then get one layer named "0" by
// itself. Three polylines and one label with text make four set lines, labels coming last; the
// label without text adds nothing.
TEST(DibujoVectorial, ReadIntoASetWithoutLayers) {
  TDibujoVectorial d;
  TPolilinea9* a = Linea9(FORMA_AREA, {{1000, 1000, 50}, {2000, 1000, 1e6}, {2000, 2000, 0}, {1000, 1000, 50}});
  a->Color = 0x112233;
  a->Color2 = 0x445566;
  a->Valor = 3.0;
  a->Nombre = "lake";
  d.Polilineas.Inserta(a);
  // On the equator and the prime meridian, and one empty point at the origin.
  d.Polilineas.Inserta(Linea9(5, {{500, 0, 0}, {0, 700, 0}, {0.0005, 0.0002, 0}}));
  // The 0x80 bit lies outside the shape and must not hide it: the line still reads as POLIL_PUNTO
  // below.
  d.Polilineas.Inserta(Linea9(FORMA_PUNTO | 0x80, {{300, 300, 0}}));
  auto* l = new TLabel9;
  l->Posicion = vector3D(100, 200, 0);
  l->Texto = "Summit";
  d.Labels.Inserta(l);
  d.Labels.Inserta(new TLabel9);  // no text: ignored

  TCjtoPolilineasCoords s(nullptr);
  auto proy = Proy_Plana();
  DString error;
  ASSERT_EQ(s.Lee_Dibujo_Vectorial(d, *proy, -1, nullptr, -1, error), 1) << error.Texto();
  ASSERT_EQ(s.Capas.Num_Capas(), 1);
  EXPECT_EQ(s.Capas.Capa(0).Nombre_Capa, "0");
  const int capa0 = s.Capas.Capa(0).Id;
  ASSERT_EQ(s.Num_Polilineas(), 4);
  const TPolilineaCoords& lago = s.Polilinea(0);
  EXPECT_EQ(lago.Tipo_Polilinea, POLIL_AREA);
  EXPECT_STREQ(lago.Fichero.Texto(), "lake");
  EXPECT_EQ(lago.Atributos->Color_Linea, 0x112233u);
  EXPECT_EQ(lago.Atributos->Color_Relleno, 0x445566u);
  // The width in pixels comes from the drawing's Valor, here 3.0.
  EXPECT_EQ(lago.Atributos->Ancho_Pixels, 3);
  ASSERT_EQ(lago.Num_Puntos(), 4);
  // 2000 units / 100000 = 0.02 degrees.
  EXPECT_NEAR(lago.Punto(1).Longitud, 0.02, 1e-12);
  EXPECT_FLOAT_EQ(lago.Punto(0).Altitud, 50);
  EXPECT_FLOAT_EQ(lago.Punto(1).Altitud, 0);  // beyond 100 km: no altitude
  const TPolilineaCoords& raya = s.Polilinea(1);
  EXPECT_EQ(raya.Tipo_Polilinea, POLIL_PK);
  // The third vertex is about 5e-9 by 2e-9 degrees, not exactly zero, and is still dropped as
  // empty. The other two have just one zero coordinate and must stay, so a test for either
  // coordinate being zero would lose valid points.
  ASSERT_EQ(raya.Num_Puntos(), 2);
  EXPECT_EQ(raya.Punto(0).Latitud, 0);
  EXPECT_EQ(raya.Punto(1).Longitud, 0);
  EXPECT_EQ(s.Polilinea(2).Tipo_Polilinea, POLIL_PUNTO);
  EXPECT_EQ(s.Polilinea(3).Tipo_Polilinea, POLIL_PUNTO);
  EXPECT_STREQ(s.Polilinea(3).Fichero.Texto(), "Summit");
  EXPECT_NEAR(s.Polilinea(3).Punto(0).Latitud, 0.002, 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Polilinea(i).Num_Capa, capa0);
  // The point made from the label is checked against the literal 0, not against the id of the
  // created layer as the three polylines are.
  EXPECT_EQ(s.Polilinea(3).Num_Capa, 0);
  EXPECT_TRUE(s.Limites_Conjunto.Valido);
}

// Layers are matched by name when reading, so ids in the drawing (7 and 8) are translated to the
// ids of the set. Writing back then uses the set's ids and turns degrees into plane units again.
TEST(DibujoVectorial, LayersByNameAndWritingBack) {
  TDibujoVectorial d;
  auto* c1 = new TCapa9;
  c1->Id = 7;
  c1->Nombre = "Roads";
  c1->Color = 0xFF;
  d.Capas.Inserta(c1);
  auto* c2 = new TCapa9;
  c2->Id = 8;
  c2->Nombre = "Rivers";
  d.Capas.Inserta(c2);
  // The lines refer to the layers in the opposite order to their insertion, and the third names a
  // layer, 42, that the drawing does not have.
  d.Polilineas.Inserta(Linea9(FORMA_LINEA, {{100, 100, 0}, {200, 100, 0}}, 8, "r"));
  d.Polilineas.Inserta(Linea9(FORMA_LINEA, {{100, 100, 0}, {200, 200, 0}}, 7, "w"));
  d.Polilineas.Inserta(Linea9(FORMA_LINEA, {{100, 100, 0}, {300, 200, 0}}, 42));

  TCjtoPolilineasCoords s(nullptr);
  // The last argument is the id the layer gets: drawing layer 8 has the same name, so its line
  // must end up in layer 5.
  s.Capas.Anyade_Capa_Nombre("Rivers", true, 0, nullptr, nullptr, -1, 5);
  auto proy = Proy_Plana();
  DString error;
  TMonitorProc m;
  ASSERT_EQ(s.Lee_Dibujo_Vectorial(d, *proy, -1, &m, -1, error), 1);
  // Progress moves one step for each of the three polylines.
  EXPECT_EQ(m.Posicion.load(), 3);
  ASSERT_EQ(s.Capas.Num_Capas(), 2);  // "Rivers" found, "Roads" added
  const int roads = s.Capas.Id_Capa_Por_Nombre("Roads");
  EXPECT_EQ(s.Polilinea(0).Num_Capa, 5);
  EXPECT_EQ(s.Polilinea(1).Num_Capa, roads);
  EXPECT_EQ(s.Polilinea(2).Num_Capa, 42);  // no drawing layer of that id
  // Changes the type to one that has no shape of its own in a drawing, to be checked after the
  // export.
  s.Polilinea(2).Tipo_Polilinea = POLIL_NIVEL;

  TDibujoVectorial salida;
  ASSERT_TRUE(s.Escribe_Dibujo_Vectorial(salida, *proy, -1, nullptr, error));
  ASSERT_EQ(salida.Polilineas.Num_Elems(), 3);
  ASSERT_EQ(salida.Capas.Num_Elems(), 2);
  // Layers are written in the set's order: "Rivers" was there first, so "Roads", added while
  // reading, is the second.
  EXPECT_EQ(salida.Capas.Elem(1).Nombre, "Roads");
  EXPECT_EQ(salida.Capas.Elem(1).Color, 0xFFu);
  EXPECT_DOUBLE_EQ(salida.Capas.Elem(1).Ancho, 1);
  const TPolilinea9& w = salida.Polilineas.Elem(1);
  EXPECT_EQ(w.Forma(), FORMA_LINEA);
  EXPECT_EQ(w.Nombre, "w");
  // The written line carries the set's id for "Roads", whatever number the source drawing used.
  EXPECT_EQ(w.Capa, roads);
  ASSERT_EQ(w.Num_Puntos(), 2);
  EXPECT_NEAR(w.Punto(1).x, 200, 1e-6);
  EXPECT_EQ(salida.Polilineas.Elem(2).Forma(), FORMA_LINEA);  // a contour is a line

  // A vertex the projection cannot take fails the export with a text.
  auto corta = Proy_Plana(0.0015);
  // With a limit of 0.0015 degrees, the first line already fails at its second vertex, x = 200
  // units = 0.002 degrees.
  TDibujoVectorial parcial;
  // Emptied first, so that text found afterwards can only come from the failed export.
  error = "";
  EXPECT_FALSE(s.Escribe_Dibujo_Vectorial(parcial, *corta, -1, nullptr, error));
  EXPECT_FALSE(error.Es_Vacia());
}

// The writer is chosen by the file extension without regard to case. The failing ".DXF" save has
// to come before the registration below, because afterwards a writer would answer for it.
TEST(DibujoVectorial, WritersByExtension) {
  TDibujoVectorial d;
  auto proy = Proy_Plana();
  DString error;
  EXPECT_FALSE(Guarda_Dibujo_Vectorial("/x/a.qqq", d, *proy, error, -1, nullptr));
  EXPECT_EQ(error, " Guarda_Dibujo_Vectorial: extension no reconocida: /x/a.qqq");
  EXPECT_FALSE(Guarda_Dibujo_Vectorial("/x/a.DXF", d, *proy, error, -1, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("plug-in"), std::string::npos);

  std::string visto;
  // Registered as "Dxf" and found for "b.dxf"; the writer receives the complete file name, not
  // just the extension.
  Registra_Escritor_Dibujo("Dxf", [&](const char* f, const TDibujoVectorial&, const TProyeccion&, DString&, int,
                                      TMonitorProc*) {
    visto = f;
    return true;
  });
  EXPECT_TRUE(Guarda_Dibujo_Vectorial("/x/b.dxf", d, *proy, error, -1, nullptr));
  EXPECT_EQ(visto, "/x/b.dxf");
  Registra_Escritor_Dibujo("e00", [](const char*, const TDibujoVectorial&, const TProyeccion&, DString&, int,
                                     TMonitorProc*) -> bool { throw 1; });
  // An exception of any type, here an int, must not leave the save: it becomes false and a text
  // with the file name.
  EXPECT_FALSE(Guarda_Dibujo_Vectorial("/x/c.e00", d, *proy, error, -1, nullptr));
  EXPECT_EQ(error, "Undefined Error saving vector picture /x/c.e00");
}

// A grid of nodes 0.001 degrees apart whose elevations a function gives.
class Rejilla : public TRejillaElevaciones {
 public:
  // The size is given as rows, columns, but the elevation function is called with column first,
  // then row.
  Rejilla(int filas, int columnas, std::function<double(int, int)> z)
      : filas_(filas), columnas_(columnas), z_(std::move(z)), proy_(Proy_Plana()) {}
  int Filas() const override { return filas_; }
  int Columnas() const override { return columnas_; }
  bool Punto_Nodo(int c, int r, vector3D& p) const override {
    // Indices are shifted by one, so node (0, 0) is at 100, 100 units (0.001 degrees) and no node
    // has a zero coordinate. Columns grow with longitude and rows with latitude.
    p = vector3D(100.0 * (c + 1), 100.0 * (r + 1), z_(c, r));
    return true;
  }
  const TProyeccion& Proyeccion() const override { return *proy_; }

 private:
  int filas_, columnas_;
  std::function<double(int, int)> z_;
  std::unique_ptr<TProyeccion> proy_;
};

// Loads the language texts after the common set-up, since one of the tests compares an error
// message word for word.
class CurvasNivel : public campos_test::Entorno {
 protected:
  void SetUp() override {
    campos_test::Entorno::SetUp();
    Carga_Idioma();
  }
};

// A level L is a circle of radius (1250 - L) / 100 cells. Level 300 has radius 9.5 and fits within
// the 10 cells from the centre to a side; level 200 has 10.5 and is cut by the border, so only
// levels from 300 up must close.
TEST_F(CurvasNivel, HillTopsCloseAndMastersAreWider) {
  // A cone 1250 high at the centre of a 21 x 21 grid.
  Rejilla cono(21, 21, [](int c, int r) { return 1250 - 100 * std::hypot(c - 10, r - 10); });
  TCjtoPolilineasCoords s(nullptr);
  s.Anyade_Polilinea(new TPolilineaCoords(nullptr));
  s.Polilinea(0).Num_Capa = 12;
  DString error;
  ASSERT_EQ(Genera_Curvas_Nivel(cono, s, 100, error, nullptr), 1) << error.Texto();
  EXPECT_EQ(s.Polilinea(0).Num_Capa, 12);  // what was there keeps its layer
  ASSERT_NE(s.Capas.Busca_Capa(CAPA_CURVAS_NIVEL), nullptr);
  // Levels 100 .. 1200 fit inside the grid from 300 up (the corners are at -164).
  int maestras = 0, cerradas = 0;
  for (int i = 1; i < s.Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = s.Polilinea(i);
    EXPECT_EQ(p.Num_Capa, CAPA_CURVAS_NIVEL);
    ASSERT_GE(p.Num_Puntos(), 2);
    const double nivel = p.Punto(0).Altitud;
    EXPECT_NEAR(nivel, std::round(nivel / 100) * 100, 1e-3);
    // The cone passes through 0 near its corners, yet that level must give no line.
    EXPECT_NE(std::round(nivel), 0);
    // Multiples of 500 are the masters, 3 pixels wide; the other lines keep -1.
    const bool maestra = std::fmod(std::round(nivel), 500) == 0;
    EXPECT_EQ(p.Atributos->Ancho_Pixels, maestra ? 3 : -1) << nivel;
    maestras += maestra;
    // Compared exactly: a ring ends by repeating its first vertex with the very same coordinates,
    // not with nearly equal ones.
    const bool cerrada = p.Punto(0).Longitud == p.Punto(p.Num_Puntos() - 1).Longitud &&
                         p.Punto(0).Latitud == p.Punto(p.Num_Puntos() - 1).Latitud;
    if (nivel >= 300) {
      EXPECT_TRUE(cerrada) << nivel;
      ++cerradas;
    }
  }
  EXPECT_EQ(cerradas, 10);  // one ring for each of 300 .. 1200
  EXPECT_EQ(maestras, 2);   // 500 and 1000
}

TEST_F(CurvasNivel, FlatGridsBadIntervalsNegativeLevelsAndCancel) {
  TCjtoPolilineasCoords s(nullptr);
  DString error;
  Rejilla llano(5, 5, [](int, int) { return 320.0; });
  // A grid without crossings is a success with no lines, and the contour layer is created all the
  // same.
  ASSERT_EQ(Genera_Curvas_Nivel(llano, s, 10, error, nullptr), 1);
  EXPECT_EQ(s.Num_Polilineas(), 0);
  EXPECT_NE(s.Capas.Busca_Capa(CAPA_CURVAS_NIVEL), nullptr);

  // NaN is listed because it answers false to every ordering comparison, so a plain "interval <=
  // 0" test would let it through.
  for (double malo : {0.0, -10.0, std::nan("")}) {
    error = "";
    EXPECT_EQ(Genera_Curvas_Nivel(llano, s, malo, error, nullptr), 0);
    EXPECT_EQ(error, "The contour interval must be greater than 0");
  }

  // A slope from -150 to -50: level -100 is traced, level 0 never.
  Rejilla hundido(2, 2, [](int c, int) { return c == 0 ? -150.0 : -50.0; });
  TCjtoPolilineasCoords h(nullptr);
  ASSERT_EQ(Genera_Curvas_Nivel(hundido, h, 100, error, nullptr), 1);
  ASSERT_EQ(h.Num_Polilineas(), 1);
  EXPECT_NEAR(h.Polilinea(0).Punto(0).Altitud, -100, 1e-3);

  // The master value follows the exact level: 500.5 is not a master, 500 is.
  Rejilla fina(2, 2, [](int c, int) { return c == 0 ? 499.8 : 500.7; });
  TCjtoPolilineasCoords f(nullptr);
  ASSERT_EQ(Genera_Curvas_Nivel(fina, f, 0.5, error, nullptr), 1);
  ASSERT_EQ(f.Num_Polilineas(), 2);
  EXPECT_NEAR(f.Polilinea(0).Punto(0).Altitud, 500, 1e-3);
  EXPECT_EQ(f.Polilinea(0).Atributos->Ancho_Pixels, 3);
  EXPECT_NEAR(f.Polilinea(1).Punto(0).Altitud, 500.5, 1e-3);
  EXPECT_EQ(f.Polilinea(1).Atributos->Ancho_Pixels, -1);

  struct Cancela_Al_Avanzar : TMonitorProc {
    void Avanza(int32_t n) override {
      // The base call comes first so that the position moves before the cancel is raised.
      TMonitorProc::Avanza(n);
      Cancela();
    }
  } m;
  TCjtoPolilineasCoords c(nullptr);
  EXPECT_EQ(Genera_Curvas_Nivel(hundido, c, 100, error, &m), 0);
  EXPECT_EQ(c.Num_Polilineas(), 0);
}

// Two cones one above the other: the rings of the first are whole, and go
// into the set, long before the second is cut. A cancel while the second is
// being cut takes them out again and leaves the set as it was.
TEST_F(CurvasNivel, LinesGoOutWholeAsTheyEndAndACancelTakesThemBack) {
  // Tops at rows 12 and 38 of column 12. The widest ring, level 100, has radius 11.5, so the first
  // cone's rings end by row 23.5 and the second's begin at row 26.5. At row 30 the first twelve
  // are complete, while the second cone's cannot close before passing row 38.
  Rejilla conos(51, 25, [](int c, int r) {
    const double d = std::min(std::hypot(c - 12, r - 12), std::hypot(c - 12, r - 38));
    return std::max(0.0, 1250 - 100 * d);
  });
  TCjtoPolilineasCoords s(nullptr);
  DString error;
  ASSERT_EQ(Genera_Curvas_Nivel(conos, s, 100, error, nullptr), 1) << error.Texto();
  int cerradas = 0;
  for (int i = 0; i < s.Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = s.Polilinea(i);
    // Even the smallest ring, level 1200 at half a cell from the top, crosses the four edges that
    // meet there.
    ASSERT_GE(p.Num_Puntos(), 4);
    cerradas += p.Punto(0).Longitud == p.Punto(p.Num_Puntos() - 1).Longitud &&
                p.Punto(0).Latitud == p.Punto(p.Num_Puntos() - 1).Latitud;
  }
  EXPECT_EQ(s.Num_Polilineas(), 24);  // 100 .. 1200 around each top
  EXPECT_EQ(cerradas, 24);

  TCjtoPolilineasCoords c(nullptr);
  c.Anyade_Polilinea(new TPolilineaCoords(nullptr));
  // One vertex marks the existing line, so the checks after the cancel can tell that it was left
  // alone.
  c.Polilinea(0).Anyade_Punto(TPuntoCoord(2, 41, 0));
  struct Cancela_En_La_Fila_30 : TMonitorProc {
    const TCjtoPolilineasCoords* destino = nullptr;
    int vistas = -1;  // lines in the set when cancelling
    void Avanza(int32_t n) override {
      TMonitorProc::Avanza(n);
      // Returning once cancelled keeps the first count in vistas; later calls could see a set
      // already being emptied.
      if (Posicion.load() < 30 || Cancelado()) return;
      vistas = destino->Num_Polilineas();
      Cancela();
    }
  } m;
  // Must be set before tracing starts, as Avanza reads the set through it.
  m.destino = &c;
  EXPECT_EQ(Genera_Curvas_Nivel(conos, c, 100, error, &m), 0);
  EXPECT_EQ(m.vistas, 1 + 12);  // the first cone's rings were in
  EXPECT_EQ(c.Num_Polilineas(), 1);
  EXPECT_EQ(c.Polilinea(0).Num_Puntos(), 1);
  // The undo covers the layer too, not only the lines.
  EXPECT_EQ(c.Capas.Busca_Capa(CAPA_CURVAS_NIVEL), nullptr);
}

// All four edges are crossed, so the crossings could be paired in two ways. The expected pairs
// follow edge order, not the corner mean of 75: one segment cuts off P1 and the other P2, leaving
// the two high corners joined.
TEST_F(CurvasNivel, SaddleCellGivesTwoSegmentsInEdgeOrder) {
  // Corners P0 (0,0) and P3 (1,1) at 150, P1 (0,1) and P2 (1,0) at 0: level
  // 100 crosses each edge a third of the way from its high end.
  Rejilla silla(2, 2, [](int c, int r) { return c == r ? 150.0 : 0.0; });
  TCjtoPolilineasCoords s(nullptr);
  DString error;
  ASSERT_EQ(Genera_Curvas_Nivel(silla, s, 100, error, nullptr), 1);
  ASSERT_EQ(s.Num_Polilineas(), 2);
  // First the crossings of edges P0-P1 and P1-P3, then of P3-P2 and P2-P0.
  const TPolilineaCoords& a = s.Polilinea(0);
  const TPolilineaCoords& b = s.Polilinea(1);
  ASSERT_EQ(a.Num_Puntos(), 2);
  ASSERT_EQ(b.Num_Puntos(), 2);
  // Going from 150 down to 0, level 100 is reached after (150 - 100) / 150 = 1/3 of the edge,
  // which is 0.001 degrees long.
  const double tercio = 0.001 / 3;
  EXPECT_NEAR(a.Punto(0).Longitud, 0.001, 1e-7);
  EXPECT_NEAR(a.Punto(0).Latitud, 0.001 + tercio, 1e-7);
  EXPECT_NEAR(a.Punto(1).Longitud, 0.002 - tercio, 1e-7);
  EXPECT_NEAR(a.Punto(1).Latitud, 0.002, 1e-7);
  EXPECT_NEAR(b.Punto(0).Longitud, 0.002, 1e-7);
  EXPECT_NEAR(b.Punto(0).Latitud, 0.002 - tercio, 1e-7);
  EXPECT_NEAR(b.Punto(1).Longitud, 0.001 + tercio, 1e-7);
  EXPECT_NEAR(b.Punto(1).Latitud, 0.001, 1e-7);
}

}  // namespace
