// Triangulated landscapes: the 3DR file against exact bytes and old
// versions written field by field, damaged files, the elevation inside the
// triangles, the triangulation run's outcomes, the cut to the model area with
// its wall panels, the grid blocks, and the lines turned into a grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "Config_gps.h"
#include "Config_util.h"
#include "Datums.h"
#include "Dem.h"
#include "Dem_quad_proy.h"
#include "Dem_util.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Lineas_dem.h"
#include "Objetos_idc.h"
#include "Pared_paisaje.h"
#include "Polilineas.h"
#include "Relieve.h"
#include "Tin.h"
#include "Triangulos_3d.h"

namespace {

// Small landscapes are built in metres from one fixed UTM origin, so expected heights, areas and
// byte counts can be worked out by hand. Helpers turn those local offsets into UTM or geographic
// points, and the tests feed them as triangles or lines to the code under test. The fixture
// replaces the global configuration around each test, because file writing and wall panels read
// it. Triangulation also needs a drawing context, which a small in-memory viewer supplies.
const TZonaUTM kZona(31, 'T');

// Offsets count from easting 430000 and northing 4600000, so U(0, 500, h) has y = 4600500, the
// northing expected at the crossing error below.
TPuntoUTM U(double este, double norte, float h) { return TPuntoUTM(430000 + este, 4600000 + norte, kZona, h); }

// Returns a raw pointer that the callers hand to a landscape's Inserta. Normals keep whatever the
// constructor gives them, so a test that depends on one sets it afterwards.
TTriangulo* Triangulo(TPuntoUTM a, TPuntoUTM b, TPuntoUTM c, uint32_t color = 0x4B00C8) {
  auto* t = new TTriangulo();
  t->Vertices[0] = a, t->Vertices[1] = b, t->Vertices[2] = c;
  t->Color = TColorIG(color);
  return t;
}

// The altitude is assigned again after the conversion, so the point carries h whatever Asigna_UTM
// does with it. A failed conversion marks the test as failed but still returns the point.
TPuntoCoord En_Utm(double este, double norte, float h = 0) {
  TPuntoCoord c;
  EXPECT_TRUE(c.Asigna_UTM(U(este, norte, h)));
  c.Altitud = h;
  return c;
}

// Little-endian pieces of hand-made 3DR files.
struct Bytes {
  std::string b;
  // Each piece returns the object, so a chain of calls reads in file order. Values are copied as
  // they lie in memory, so the files come out little-endian only on a little-endian host.
  Bytes& I(int32_t v) { return Raw(&v, 4); }
  Bytes& D(double v) { return Raw(&v, 8); }
  Bytes& F(float v) { return Raw(&v, 4); }
  Bytes& B(uint8_t v) { return Raw(&v, 1); }
  // A two-byte length, the characters, then a zero byte that the length does not count: "abc"
  // takes 2 + 3 + 1 = 6 bytes.
  Bytes& S(const std::string& s) {
    const uint16_t n = uint16_t(s.size());
    Raw(&n, 2);
    b += s;
    return B(0);
  }
  // 8 + 8 + 4 + 1 + 1 = 22 bytes, the point size that the length checks and offsets below rely on.
  Bytes& Utm(const TPuntoUTM& u) { return D(u.x).D(u.y).F(u.Altitud).B(uint8_t(u.Zona.Numero)).B(uint8_t(u.Zona.Letra)); }
  Bytes& Raw(const void* p, size_t n) {
    b.append(static_cast<const char*>(p), n);
    return *this;
  }
};

// A viewer context over UTM 31 N drawing into a picture.
class Vista : public IDC_Senderix {
 public:
  // The order matters: the picture must exist before a canvas can use its device context, and the
  // projection must be set before the zoom is centred on a geographic point.
  Vista() {
    imagen.Crea(200, 200);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, 200, 200));
    W.m[4] = -1;
    TProyeccion p;
    dem_test::Utm31(p);
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(En_Utm(500, 500), 1.0);
  }
  // Declared before the canvas so that it is destroyed after it: the canvas draws through this
  // picture's device context.
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

class Paisajes : public ::testing::Test {
 protected:
  // The previous configuration is remembered after the environment is loaded, so TearDown puts
  // back the pointer that loading left in place.
  void SetUp() override {
    dem_test::Carga_Entorno();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    dem_test::Utm31(utm);
  }
  // Runs before the fixture's members are destroyed, so the global pointer has already left cfg_
  // when that configuration is freed.
  void TearDown() override { config = anterior_; }
  test::Temp_Dir dir;
  TProyeccion utm;

 private:
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

TEST_F(Paisajes, TheWriterWritesVersionEightAndReadsBackTheSameBytes) {
  Ttin t;
  t.Triangulos.Inserta(Triangulo(U(0, 0, 100), U(100, 0, 150), U(0, 100, 120), 0x112233));
  // A unit vector (0.36 + 0.64 = 1) that differs from a vertical normal, so reading it back shows
  // that normals are stored per vertex.
  t.Triangulos.Elem(0).Normales[1] = vector3D(0.6, 0, 0.8);
  auto* linea = new TPolilineaCoords(&t.Lineas);
  linea->Tipo_Polilinea = POLIL_ARISTA;
  linea->Anyade_Punto(En_Utm(0, 0, 100));
  linea->Anyade_Punto(En_Utm(100, 0, 150));
  t.Lineas.Anyade_Polilinea(linea);
  DString error;
  // The extension decides whether the name is accepted: .dat is refused, while .3dr and, further
  // down, .3DR both work.
  EXPECT_FALSE(t.Graba_3DR(dir.File("x.dat").c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "Unknown file format: " + dir.File("x.dat"));
  ASSERT_TRUE(t.Graba_3DR(dir.File("x.3dr").c_str(), error)) << error.Texto();
  const std::string bytes = test::Read_File(dir.File("x.3dr"));
  const int datum = config->Datum.Valor();
  const std::string nombre = Lista_Datums.Nombre_Datum(datum).Texto();
  // The datum number and name come from the current configuration, so the expected header follows
  // whichever datum is set.
  const std::string cabecera = Bytes().I(8).I(datum).S(nombre).b;
  ASSERT_GE(bytes.size(), cabecera.size());
  EXPECT_EQ(bytes.substr(0, cabecera.size()), cabecera);
  // 2 corners, the flag, counts, one triangle of 3 × (22 + 24) + 4 bytes,
  // one line of 8 + 2 × 22 bytes.
  EXPECT_EQ(bytes.size(), cabecera.size() + 44 + 1 + 4 + 142 + 4 + 52);

  Ttin leido;
  ASSERT_TRUE(leido.Lee_3DR(dir.File("x.3dr").c_str(), error)) << error.Texto();
  EXPECT_EQ(leido.Con_Normales, 1);
  ASSERT_EQ(leido.Triangulos.Num_Elems(), 1);
  EXPECT_EQ(leido.Triangulos.Elem(0).Color.valor, 0x112233u);
  EXPECT_DOUBLE_EQ(leido.Triangulos.Elem(0).Normales[1].x, 0.6);
  ASSERT_EQ(leido.Lineas.Num_Polilineas(), 1);
  EXPECT_EQ(leido.Lineas.Polilinea(0).Tipo_Polilinea, POLIL_ARISTA);
  // Written again: the same bytes up to the line, whose points went through
  // geographic coordinates (within a micrometre).
  ASSERT_TRUE(leido.Graba_3DR(dir.File("y.3DR").c_str(), error));
  const std::string otra = test::Read_File(dir.File("y.3DR"));
  ASSERT_EQ(otra.size(), bytes.size());
  // The last 52 bytes are the line record; everything before it must match exactly.
  EXPECT_EQ(otra.substr(0, bytes.size() - 52), bytes.substr(0, bytes.size() - 52));
  for (size_t k = 0; k < 2; ++k) {
    double a, b;
    // The line's points start 44 bytes from the end and take 22 each, so k = 0 and 1 give their
    // eastings. memcpy is used because these offsets need not be aligned for a double.
    std::memcpy(&a, bytes.data() + bytes.size() - 44 + 22 * k, 8);
    std::memcpy(&b, otra.data() + bytes.size() - 44 + 22 * k, 8);
    EXPECT_NEAR(a, b, 1e-6);
  }
}

TEST_F(Paisajes, OlderVersionsDamagedFilesAndNewerOnes) {
  const TPuntoUTM p[3] = {U(0, 0, 10), U(100, 0, 20), U(0, 100, 30)};
  // Version 3: points, triangles by index, no lines.
  Bytes v3;
  // In order: version, point count, the points, triangle count, three zero-based point indices and
  // the colour, 94 bytes in all.
  v3.I(3).I(3).Utm(p[0]).Utm(p[1]).Utm(p[2]).I(1).I(0).I(1).I(2).I(0x00FF00);
  // Version 4: the same, then a line of one point (dropped) and one of two.
  Bytes v4 = v3;
  // Only the leading version number changes; what follows has the same layout up to the lines.
  std::memcpy(&v4.b[0], "\x04\0\0\0", 4);
  // After the line count, each line has one integer, its point count and its points. This adds 4 +
  // 30 + 52 bytes, making the file 180 long.
  v4.I(2).I(0).I(1).Utm(p[0]).I(1).I(2).Utm(p[0]).Utm(p[1]);
  test::Write_File(dir.File("v3.3dr"), v3.b);
  test::Write_File(dir.File("v4.3dr"), v4.b);
  DString error;
  Ttin a;
  ASSERT_TRUE(a.Lee_3DR(dir.File("v3.3dr").c_str(), error)) << error.Texto();
  EXPECT_EQ(a.Formato_Antiguo, 1);
  ASSERT_EQ(a.Triangulos.Num_Elems(), 1);
  EXPECT_FLOAT_EQ(a.Triangulos.Elem(0).Vertices[2].Altitud, 30);
  EXPECT_EQ(a.Triangulos.Elem(0).Color.valor, 0x00FF00u);
  // Version 3 leaves the landscape marked as old format, which blocks saving; the version 4 file
  // below leaves the mark clear and is saved as version 8.
  EXPECT_FALSE(a.Graba_3DR(dir.File("a.3dr").c_str(), error));
  EXPECT_STREQ(error.Texto(), "This landscape cannot be saved as 3DR");
  Ttin b;
  ASSERT_TRUE(b.Lee_3DR(dir.File("v4.3dr").c_str(), error)) << error.Texto();
  EXPECT_EQ(b.Formato_Antiguo, 0);
  EXPECT_EQ(b.Lineas.Num_Polilineas(), 1);
  EXPECT_EQ(b.Con_Normales, 0);
  ASSERT_TRUE(b.Graba_3DR(dir.File("b.3dr").c_str(), error));
  // The explicit length of 4 is needed because the literal contains zero bytes; without it the
  // string would end after the first character.
  EXPECT_EQ(test::Read_File(dir.File("b.3dr")).substr(0, 4), std::string("\x08\0\0\0", 4));

  // Too new, and cut short: refused, adding nothing to what is held.
  test::Write_File(dir.File("v9.3dr"), Bytes().I(9).I(0).b);
  EXPECT_FALSE(b.Lee_3DR(dir.File("v9.3dr").c_str(), error));
  EXPECT_STREQ(error.Texto(), Idioma_DorodEDE.Texto(49));
  // The cuts fall at 6, inside the point count; at 90, just before the triangle's colour; and at
  // 179, one byte short of the end. Since b already holds one triangle and one line, anything kept
  // from a partial read would show in the counts.
  for (size_t corte : {size_t(6), v4.b.size() / 2, v4.b.size() - 1}) {
    SCOPED_TRACE(corte);
    test::Write_File(dir.File("corto.3dr"), v4.b.substr(0, corte));
    EXPECT_FALSE(b.Lee_3DR(dir.File("corto.3dr").c_str(), error));
    EXPECT_STREQ(error.Texto(), Idioma_DorodEDE.Texto(81));
    EXPECT_EQ(b.Triangulos.Num_Elems(), 1);
    EXPECT_EQ(b.Lineas.Num_Polilineas(), 1);
  }
  // A count far beyond the bytes left.
  test::Write_File(dir.File("enorme.3dr"), Bytes().I(5).I(1 << 30).Utm(p[0]).b);
  // The count claims 1 << 30 points, about 23.6 billion bytes at 22 each, where only one point
  // follows. The answer is the same message as for a file cut short.
  EXPECT_FALSE(b.Lee_3DR(dir.File("enorme.3dr").c_str(), error));
  EXPECT_STREQ(error.Texto(), Idioma_DorodEDE.Texto(81));
}

TEST_F(Paisajes, ThePointOnASharedSideTakesTheFirstTriangle) {
  struct Caso {
    bool alto_primero;
    double esperado;
  };
  for (const Caso& k : {Caso{false, 100}, Caso{true, 200}}) {
    SCOPED_TRACE(k.alto_primero);
    Ttin t;
    // Both triangles are flat, at 100 and 200, so the height returned tells which one answered.
    // They share the side x + y = 100, where (50, 50) lies.
    TTriangulo* bajo = Triangulo(U(0, 0, 100), U(100, 0, 100), U(0, 100, 100));
    TTriangulo* alto = Triangulo(U(100, 0, 200), U(0, 100, 200), U(100, 100, 200));
    t.Triangulos.Inserta(k.alto_primero ? alto : bajo);
    t.Triangulos.Inserta(k.alto_primero ? bajo : alto);
    EXPECT_NEAR(t.Altura_Coord(En_Utm(50, 50), -1), k.esperado, 1e-3);
    EXPECT_NEAR(t.Altura_Coord(En_Utm(20, 20), -1), 100, 1e-3);
    EXPECT_NEAR(t.Altura_Coord(En_Utm(80, 80), -1), 200, 1e-3);
    // Outside every triangle the caller's second argument comes back unchanged, hence the exact
    // comparison.
    EXPECT_EQ(t.Altura_Coord(En_Utm(150, 50), -1), -1);
  }
  // A sloping plane over many triangles: the indexed lookup finds each.
  Ttin t;
  for (int j = 0; j < 60; ++j)
    for (int i = 0; i < 60; ++i) {
      const double x = i * 10, y = j * 10;
      // The heights lie on one plane, so interpolation inside any triangle must give the same
      // formula: (100, 200) gives 50 + 50 = 100.
      auto h = [](double a, double b) { return float(a * 0.5 + b * 0.25); };
      t.Triangulos.Inserta(Triangulo(U(x, y, h(x, y)), U(x + 10, y, h(x + 10, y)), U(x, y + 10, h(x, y + 10))));
      t.Triangulos.Inserta(
          Triangulo(U(x + 10, y, h(x + 10, y)), U(x + 10, y + 10, h(x + 10, y + 10)), U(x, y + 10, h(x, y + 10))));
    }
  std::mt19937 g(7);
  // The range stays one metre inside the 600 by 600 surface, so conversion error cannot push a
  // point off its edge.
  std::uniform_real_distribution<double> d(1, 599);
  for (int n = 0; n < 200; ++n) {
    const double x = d(g), y = d(g);
    EXPECT_NEAR(t.Altura_Coord(En_Utm(x, y), -1), x * 0.5 + y * 0.25, 0.05);
  }
}

TEST_F(Paisajes, TriangulationRunOutcomes) {
  Vista vista;
  Ttin vacio;
  // With no lines the run ends without throwing, and still sets the normals flag.
  vacio.Triangula(vista);
  EXPECT_EQ(vacio.Triangulos.Num_Elems(), 0);
  EXPECT_EQ(vacio.Contornos.Num(), 0);
  EXPECT_EQ(vacio.Con_Normales, 1);

  // A straight line and a zigzag crossing it twice, 5 units apart (the
  // least distance is 7).
  Ttin t;
  auto* recta = new TPolilineaCoords(&t.Lineas);
  recta->Anyade_Punto(En_Utm(0, 500, 100));
  recta->Anyade_Punto(En_Utm(1000, 500, 100));
  auto* zigzag = new TPolilineaCoords(&t.Lineas);
  zigzag->Tipo_Polilinea = POLIL_ARISTA;
  // At y = 500 each leg is halfway along, so the crossings fall at x = 494.5 and 499.5.
  for (const vector2D& v : {vector2D(492, 300), vector2D(497, 700), vector2D(502, 300)})
    zigzag->Anyade_Punto(En_Utm(v.x, v.y, 200));
  t.Lineas.Anyade_Polilinea(recta);
  t.Lineas.Anyade_Polilinea(zigzag);
  try {
    t.Triangula(vista);
    // Records a failure without throwing, so the handler below cannot mistake it for the expected
    // stop.
    ADD_FAILURE() << "the run did not stop";
  } catch (const DString& e) {
    EXPECT_STREQ(e.Texto(), Idioma_Relieves.Texto(51));
  }
  EXPECT_EQ(t.Hay_Error, 1);
  TPuntoUTM u;
  ASSERT_TRUE(t.Pos_Error.A_UTM(u));
  EXPECT_NEAR(u.y, 4600500, 1.0);
  EXPECT_EQ(t.Triangulos.Num_Elems(), 0);

  // Two nested closed level lines joined by break lines: triangles between
  // their heights, with normals, and the lines no longer marked as changed.
  Ttin anillos;
  for (const auto& [a, b, h] : {std::tuple{0.0, 1000.0, 100.0f}, std::tuple{300.0, 700.0, 200.0f}}) {
    auto* p = new TPolilineaCoords(&anillos.Lineas);
    // The closed kind joins the last point to the first, so only the four corners are added.
    p->Tipo_Polilinea = POLIL_LINEA_CERRADA;
    for (const vector2D& v : {vector2D(a, a), vector2D(b, a), vector2D(b, b), vector2D(a, b)})
      p->Anyade_Punto(En_Utm(v.x, v.y, h));
    anillos.Lineas.Anyade_Polilinea(p);
  }
  // At y = 420 the left line crosses the outer square at x = 0 and the inner one at x = 300; the
  // right line does so at 700 and 1000. The ends run past both squares so that these are true
  // crossings.
  for (const auto& [a, b] : {std::pair{vector2D(-50, 420), vector2D(400, 420)}, std::pair{vector2D(600, 420), vector2D(1050, 420)}}) {
    auto* p = new TPolilineaCoords(&anillos.Lineas);
    p->Tipo_Polilinea = POLIL_ARISTA;
    p->Anyade_Punto(En_Utm(a.x, a.y, -1));
    p->Anyade_Punto(En_Utm(b.x, b.y, -1));
    anillos.Lineas.Anyade_Polilinea(p);
  }
  // Set by hand so that the 0 checked afterwards can only come from the run.
  anillos.Lineas_Modificadas = 1;
  try {
    anillos.Triangula(vista);
  } catch (const DString& e) {
    FAIL() << e.Texto();
  } catch (const char* e) {
    FAIL() << e << " contornos " << anillos.Contornos.Num();
  }
  ASSERT_GT(anillos.Triangulos.Num_Elems(), 0);
  EXPECT_EQ(anillos.Lineas_Modificadas, 0);
  EXPECT_EQ(anillos.Con_Normales, 1);
  // The point is midway between the outer side at 100 and the inner side at 200. The wide
  // tolerance accepts any height between the two lines, whatever triangles were chosen, but not
  // the -1 of a miss.
  EXPECT_NEAR(anillos.Altura_Coord(En_Utm(150, 500), -1), 150, 50.5);

  // An old-format landscape is left untouched.
  Ttin antiguo;
  antiguo.Formato_Antiguo = 1;
  antiguo.Triangula(vista);
  // An empty landscape gets this flag set to 1, so a 0 here shows that the run left before
  // reaching that step.
  EXPECT_EQ(antiguo.Con_Normales, 0);
}

TEST_F(Paisajes, CuttingToTheModelAreaCopiesSplitsAndClosesTheEdges) {
  TRectCoord rect;
  rect.Anyade_Punto(En_Utm(0, 0));
  rect.Anyade_Punto(En_Utm(1000, 1000));
  // Adds up areas in plan, after projecting to UTM. The tilted case below shows this: measured
  // along its 0.1 slope, the square would have about 1,004,988, outside the tolerance of 1000.
  auto Area = [&](const VectorP<TTriangulo>& l) {
    double a = 0;
    for (const TTriangulo* t : l) {
      TTriangulo3D t3;
      EXPECT_TRUE(t->A_Triangulo3D(t3, utm));
      a += t3.Area();
    }
    return a;
  };
  {
    // Wholly inside: copied with its colour and normals.
    Ttin t;
    t.Triangulos.Inserta(Triangulo(U(100, 100, 5), U(300, 100, 5), U(100, 300, 5), 0x0000FF));
    // A horizontal normal, unlike the vertical one that cut pieces get, so it can only come from
    // the copy.
    t.Triangulos.Elem(0).Normales[0] = vector3D(1, 0, 0);
    VectorP<TTriangulo> res(10, 10, true);
    VectorP<TPartePared> paredes(10, 10, true);
    t.Recorta(res, rect, paredes, utm);
    ASSERT_EQ(res.Num_Elems(), 1);
    EXPECT_EQ(res.Elem(0).Color.valor, 0x0000FFu);
    EXPECT_DOUBLE_EQ(res.Elem(0).Normales[0].x, 1);
    EXPECT_EQ(paredes.Num_Elems(), 0);
  }
  {
    // Across the east side: the inside part only, in the default colour,
    // closed by a panel along the side (north-south: dark grey).
    Ttin t;
    // At x = 1000 the sloping side is at y = 400, so the part kept is 200 wide with sides of 400
    // and 200, an area of 60,000.
    t.Triangulos.Inserta(Triangulo(U(800, 200, 50), U(1200, 200, 50), U(800, 600, 50), 0x0000FF));
    VectorP<TTriangulo> res(10, 10, true);
    VectorP<TPartePared> paredes(10, 10, true);
    t.Recorta(res, rect, paredes, utm);
    ASSERT_GT(res.Num_Elems(), 0);
    for (const TTriangulo* p : res) {
      EXPECT_EQ(p->Color, Color_Triangulo_Defecto());
      EXPECT_DOUBLE_EQ(p->Normales[0].z, 1);
    }
    // The geographic rectangle's sides lean by the grid convergence here.
    EXPECT_NEAR(Area(res), 400.0 * 200 - 200.0 * 200 / 2, 2500.0);
    ASSERT_GE(paredes.Num_Elems(), 1);
    EXPECT_EQ(paredes.Elem(0).color, TColorIG::Gris_Oscuro());
    // The panel's lower edge is at -20 while the base plate setting is untouched; the grid test
    // changes that setting to -50 and finds the edge there.
    EXPECT_NEAR(paredes.Elem(0).esquinas[2].z, -20.0, 1e-9);
  }
  {
    // One triangle holding the whole area: the area itself, two triangles at
    // the triangle's own heights, and all four sides closed.
    Ttin t;
    // Height rises 700 over 7000 metres eastwards, 0.1 per metre from x = -2000, so the area's
    // west side lies at 200 and its east side at 300.
    t.Triangulos.Inserta(Triangulo(U(-2000, -2000, 0), U(5000, -2000, 700), U(-2000, 5000, 0)));
    VectorP<TTriangulo> res(10, 10, true);
    VectorP<TPartePared> paredes(10, 10, true);
    t.Recorta(res, rect, paredes, utm);
    ASSERT_EQ(res.Num_Elems(), 2);
    EXPECT_NEAR(Area(res), 1000.0 * 1000, 1000.0);
    EXPECT_EQ(paredes.Num_Elems(), 4);
    for (const TTriangulo* p : res)
      for (const TPuntoUTM& v : p->Vertices) EXPECT_NEAR(v.Altitud, (v.x - 430000 + 2000) * 0.1, 0.5);
    int claras = 0;
    for (const TPartePared* p : paredes) claras += p->color == TColorIG::Gris_Claro();
    // The two east-west sides are light; the two north-south ones are dark.
    EXPECT_EQ(claras, 2);
  }
}

TEST_F(Paisajes, GridBlocksGetWallsOnTheirOuterSides) {
  // A single cell: all four walls.
  auto uno = dem_test::Rejilla(2, 2, 430000, 4600100, 100, 100, [](int, int) { return 5.0; });
  VectorP<TQuadProy> quads(10, 10, true);
  VectorP<TPartePared> paredes(10, 10, true);
  TRectCoord r;
  // The requested area is far smaller than the 100 metre cell and touches none of its sides, yet
  // the whole cell comes back with its walls.
  r.Anyade_Punto(En_Utm(10, 10));
  r.Anyade_Punto(En_Utm(20, 20));
  ASSERT_TRUE(uno->Crea_Quads(quads, r, paredes, utm, 0, false, 0));
  EXPECT_EQ(quads.Num_Elems(), 1);
  EXPECT_EQ(paredes.Num_Elems(), 4);
  // Panels: east-west light grey, diagonal dark grey, hanging to the plate.
  config->Altura_Placa_Base_3D.Set_Valor(-50.0);
  // The setting is changed first because a panel fixes its corners and colour when built. A rise
  // of 1 in 100 still counts as east-west.
  const TPartePared ew(vector3D(0, 0, 10), vector3D(100, 1, 10)), diag(vector3D(0, 0, 10), vector3D(100, 100, 10));
  EXPECT_EQ(ew.color, TColorIG::Gris_Claro());
  EXPECT_EQ(diag.color, TColorIG::Gris_Oscuro());
  EXPECT_DOUBLE_EQ(ew.esquinas[3].z, -50.0);
}

TEST_F(Paisajes, TheSampleSortMatchesTheSelectionSort) {
  std::mt19937 g(11);
  for (int vuelta = 0; vuelta < 200; ++vuelta) {
    // Seven possible y values for up to 40 samples make ties frequent, and a size of 0 covers the
    // empty list.
    std::uniform_int_distribution<int> n(0, 40), y(0, 6);
    std::uniform_real_distribution<double> x(0, 0.03);
    std::vector<vector3D> m;
    const int tam = n(g);
    // z holds the original position, so comparing z alone compares the complete order, ties
    // included.
    for (int i = 0; i < tam; ++i) m.emplace_back(x(g), y(g) * 0.004, i);
    std::vector<vector3D> rapido = m, lento = m;
    ASSERT_TRUE(Ordena_Muestras_Y(rapido, nullptr));
    Ordena_Muestras_Y_Seleccion(lento);
    ASSERT_EQ(rapido.size(), lento.size()) << vuelta;
    for (size_t i = 0; i < lento.size(); ++i) ASSERT_EQ(rapido[i].z, lento[i].z) << vuelta << " " << i;
  }
}

TEST_F(Paisajes, LinesAtZeroMakeAGridOnlyWhenZeroIsKept) {
  struct Caso {
    bool conserva;
    bool hecho;
  };
  for (const Caso& k : {Caso{false, false}, Caso{true, true}}) {
    SCOPED_TRACE(k.conserva);
    TRelieve r(nullptr);
    for (int l = 0; l < 5; ++l) {
      auto* p = new TPolilineaCoords(&r.tin->Lineas);
      for (int i = 0; i <= 10; ++i) p->Anyade_Punto(En_Utm(i * 100, l * 250, 0));
      r.tin->Lineas.Anyade_Polilinea(p);
    }
    DString error;
    // Same lines, opposite outcomes: a height of zero counts as data only when the last argument
    // is true. Otherwise no usable line remains and no grid is created.
    EXPECT_EQ(r.Lineas_a_DEM(50, utm, nullptr, error, k.conserva), k.hecho);
    if (!k.hecho) {
      EXPECT_STREQ(error.Texto(), "Not enough lines in this 3DR to make a DEM");
      EXPECT_EQ(r.dem, nullptr);
    } else {
      ASSERT_NE(r.dem, nullptr);
      EXPECT_EQ(r.dem->Num_Columnas, 20);
      EXPECT_EQ(r.dem->Num_Filas, 20);
      EXPECT_EQ(r.dem->Altura_Celda(10, 10, 0), 0);
    }
  }
  // A sloping surface of level lines: the grid follows it.
  TRelieve r(nullptr);
  for (int l = 0; l <= 10; ++l) {
    auto* p = new TPolilineaCoords(&r.tin->Lineas);
    // Height is 100 plus a tenth of the northing offset, so the exact surface at y = 505 is 150.5,
    // well within the tolerance around 150.
    for (int i = 0; i <= 40; ++i) p->Anyade_Punto(En_Utm(i * 25, l * 100, float(100 + l * 10)));
    r.tin->Lineas.Anyade_Polilinea(p);
  }
  DString error;
  ASSERT_TRUE(r.Lineas_a_DEM(25, utm, nullptr, error, false)) << error.Texto();
  EXPECT_NEAR(r.Altura_Coord(En_Utm(500, 505), -1), 150, 6);
}

}  // namespace
