// The built-in DXF drawings: written and read back, opened by GDAL's DXF
// driver with the same layers and vertices, and GDAL's own DXF read in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Dibujo_dxf.h"
#include "Proyeccion.h"
#include "Test_util.h"

namespace {

// The shell answers through its exit status: 0 means the program is on the PATH, and the output is
// discarded. The name goes into the command unquoted, so pass a plain program name.
bool Hay_Herramienta(const std::string& nombre) {
  return std::system(("command -v " + nombre + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns only what the command prints on its standard output, so callers add 2>&1 to get error
// messages as well. The exit status is dropped and a failed popen gives an empty string, so the
// caller has to judge success from the text or from the file produced.
std::string Ejecuta(const std::string& orden) {
  std::string salida;
  if (FILE* p = popen(orden.c_str(), "r")) {
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0) salida.append(b, n);
    pclose(p);
  }
  return salida;
}

TPolilinea9* Polilinea(TDibujoVectorial& d, int capa, uint8_t forma, std::vector<vector3D> puntos, uint32_t color = 0) {
  auto* p = new TPolilinea9;
  p->Capa = capa;
  p->Tipo = forma;
  p->Color = color;
  p->Puntos = std::move(puntos);
  d.Polilineas.Inserta(p);
  return p;
}

void Capa(TDibujoVectorial& d, int id, const char* nombre) {
  auto* c = new TCapa9;
  c->Id = id;
  c->Nombre = nombre;
  d.Capas.Inserta(c);
}

// Layer name -> vertex counts of its polylines, in order.
using TPorCapa = std::map<std::string, std::vector<int>>;

// Grouping by name instead of id lets a drawing be compared after a round trip without relying on
// its layer ids. Within a layer the counts keep the order of the polylines.
TPorCapa Por_Capa(const TDibujoVectorial& d) {
  TPorCapa r;
  for (int i = 0; i < d.Polilineas.Num_Elems(); ++i) {
    const TPolilinea9& p = d.Polilineas.Elem_Const(i);
    r[Nombre_Capa_Dibujo(d, p.Capa).Texto()].push_back(p.Num_Puntos());
  }
  return r;
}

// The same from ogrinfo's listing: each feature's "Layer" and the points of
// its geometry.
TPorCapa Por_Capa_GDAL(const std::string& listado) {
  TPorCapa r;
  std::istringstream in(listado);
  std::string linea, capa;
  while (std::getline(in, linea)) {
    const std::string clave = "  Layer (String) = ";
    // The layer stays in force until the next "Layer" line, so this relies on the listing giving a
    // feature's fields before its geometry.
    if (linea.rfind(clave, 0) == 0) capa = linea.substr(clave.size());
    const size_t abre = linea.find('(');
    // These are prefix tests, so "LINESTRING Z (" matches too. The two leading spaces are part of
    // the listing's indentation.
    const bool geometria = linea.rfind("  LINESTRING", 0) == 0 || linea.rfind("  POINT", 0) == 0 ||
                           linea.rfind("  POLYGON", 0) == 0;
    if (!geometria || abre == std::string::npos) continue;
    // Commas separate vertices and spaces separate coordinates: "(2.1 41.3 100,2.2 41.35 110,2.3
    // 41.32 120)" has two commas, hence 3 vertices. A point has none and counts 1.
    int puntos = 1;
    for (char c : linea)
      if (c == ',') ++puntos;
    r[capa].push_back(puntos);
  }
  return r;
}

// Sample drawing shared by the fixture's tests. Its polylines have 3, 2, 4 and 1 vertices, all
// different, so one that is lost, swapped or put on the wrong layer changes the per-layer counts.
class DibujoDXF : public ::testing::Test {
 protected:
  void SetUp() override {
    Capa(d, 1, "Roads");
    // Exercises the name conversion: the accented letter must survive the code page, while the
    // comma and the semicolon each come back as an underscore.
    Capa(d, 2, "Ríos, old;");
    Polilinea(d, 1, FORMA_LINEA, {{2.1, 41.3, 100}, {2.2, 41.35, 110}, {2.3, 41.32, 120}}, 0x0000FF);
    Polilinea(d, 2, FORMA_LINEA, {{2.0, 41.0, 0}, {2.05, 41.1, 0}});
    Polilinea(d, 2, FORMA_LINEA, {{2.5, 41.5, 5}, {2.6, 41.6, 5}, {2.7, 41.65, 5}, {2.8, 41.7, 5}});
    Polilinea(d, 7, FORMA_PUNTO, {{2.4, 41.4, 900}});  // a layer the drawing does not list
    auto* l = new TLabel9;
    l->Posicion = vector3D(2.45, 41.45, 0);
    l->Texto = "Montseny";
    d.Labels.Inserta(l);
    d.Labels.Inserta(new TLabel9);  // without text: not written
  }
  test::Temp_Dir dir;
  TDibujoVectorial d;
};

TEST_F(DibujoDXF, WrittenAndReadBack) {
  const std::string f = dir.File("drawing.dxf");
  DString error;
  ASSERT_TRUE(Graba_Dibujo_DXF(f.c_str(), d, error, nullptr)) << error.Texto();
  const std::string bytes = test::Read_File(f);
  // Finding the text at position 0 makes this a prefix check. It fixes the layout of group codes,
  // padded to three columns, and the CR LF line ends.
  EXPECT_EQ(bytes.rfind("  0\r\nSECTION\r\n  2\r\nHEADER\r\n", 0), 0u);
  EXPECT_NE(bytes.find("$DWGCODEPAGE\r\n  3\r\nANSI_1252"), std::string::npos);
  EXPECT_NE(bytes.find("R\xEDos_ old_"), std::string::npos);  // Windows-1252, no ',' or ';'
  // The end marker is exactly 10 bytes: 3 for the padded code, 3 for EOF and two CR LF pairs.
  EXPECT_EQ(bytes.substr(bytes.size() - 10), "  0\r\nEOF\r\n");

  TDibujoVectorial r;
  ASSERT_TRUE(Lee_Dibujo_DXF(f.c_str(), r, error, nullptr)) << error.Texto();
  // The unlisted layer 7 comes back named after its number. The extra parentheses keep the commas
  // inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Por_Capa(r), (TPorCapa{{"Roads", {3}}, {"Ríos_ old_", {2, 4}}, {"7", {1}}}));
  const TPolilinea9& p = r.Polilineas.Elem_Const(0);
  EXPECT_EQ(p.Color, 0x0000FFu);
  EXPECT_DOUBLE_EQ(p.Punto(1).x, 2.2);
  EXPECT_DOUBLE_EQ(p.Punto(1).y, 41.35);
  EXPECT_DOUBLE_EQ(p.Punto(1).z, 110);
  EXPECT_EQ(r.Polilineas.Elem_Const(3).Forma(), FORMA_PUNTO);
  ASSERT_EQ(r.Labels.Num_Elems(), 1);
  EXPECT_EQ(r.Labels.Elem_Const(0).Texto, "Montseny");
  // Comparing the bounds of both drawings also covers coordinates that the single-vertex checks
  // above do not reach.
  double caja[4] = {0, 0, 0, 0}, esperada[4] = {0, 0, 0, 0};
  Limites_Dibujo_Vectorial(r, caja);
  Limites_Dibujo_Vectorial(d, esperada);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(caja[i], esperada[i]) << i;
}

TEST_F(DibujoDXF, GdalOpensWhatTheProgramWrites) {
  if (!Hay_Herramienta("ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  const std::string f = dir.File("drawing.dxf");
  DString error;
  ASSERT_TRUE(Graba_Dibujo_DXF(f.c_str(), d, error, nullptr)) << error.Texto();
  // Opens read-only and lists all features of all layers. Error output is merged in so that a
  // failed assertion prints GDAL's own complaint.
  const std::string listado = Ejecuta("ogrinfo -ro -al -q '" + f + "' 2>&1");
  ASSERT_NE(listado.find("OGRFeature"), std::string::npos) << listado;
  TPorCapa gdal = Por_Capa_GDAL(listado);
  // The text entity is listed as a point feature on layer 0, so it would otherwise count as a
  // one-vertex polyline.
  gdal.erase("0");  // the label
  EXPECT_EQ(gdal, (TPorCapa{{"Roads", {3}}, {"Ríos_ old_", {2, 4}}, {"7", {1}}})) << listado;
  EXPECT_NE(listado.find("Text (String) = Montseny"), std::string::npos) << listado;
  EXPECT_NE(listado.find("LINESTRING Z (2.1 41.3 100,2.2 41.35 110,2.3 41.32 120)"), std::string::npos) << listado;
}

TEST_F(DibujoDXF, TheProgramOpensWhatGdalWrites) {
  if (!Hay_Herramienta("ogr2ogr")) GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
  const std::string f = dir.File("gdal.dxf");
  // The command's result is ignored: if the conversion yields no file, the read below fails.
  Ejecuta("ogr2ogr -f DXF '" + f + "' '" + std::string(SENDERIX_FIXTURES) + "/vector_layers.geojson' 2>&1");
  TDibujoVectorial r;
  DString error;
  ASSERT_TRUE(Lee_Dibujo_DXF(f.c_str(), r, error, nullptr)) << error.Texto();
  TPorCapa leido = Por_Capa(r);
  // Indexing a missing layer creates an empty vector, so the comparison fails cleanly, and the
  // entry adds nothing to the total below.
  EXPECT_EQ(leido["Roads"], std::vector<int>{3});
  EXPECT_EQ(leido["Rivers"], (std::vector<int>{2, 4}));
  EXPECT_EQ(leido["Peaks"], std::vector<int>{1});
  // The total, 1 + 2 + 1, catches polylines on layers that the checks above do not name.
  int lineas = 0;
  for (const auto& [capa, v] : leido) lineas += int(v.size());
  EXPECT_EQ(lineas, 4);  // the template's blocks are not drawn
  const TPolilinea9& rios = r.Polilineas.Elem_Const(2);
  EXPECT_DOUBLE_EQ(rios.Punto(3).x, 2.8);
  EXPECT_DOUBLE_EQ(rios.Punto(3).y, 41.7);
}

TEST(DibujoDXFTexto, EntitiesOfOtherVersionsAndBadFiles) {
  test::Temp_Dir dir;
  const std::string f = dir.File("a.dxf");
  // LINE, a closed LWPOLYLINE at an elevation, a POLYLINE, a polyface mesh
  // (skipped), TEXT; LF line ends; blocks are not drawn.
  test::Write_File(f,
                   "0\nSECTION\n2\nBLOCKS\n0\nLINE\n8\nB\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n"
                   "0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n8\nA\n62\n1\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n"
                   "0\nLWPOLYLINE\n8\nC\n420\n65280\n90\n3\n70\n1\n38\n12.5\n10\n0\n20\n0\n10\n1\n20\n0\n10\n1\n20\n1\n"
                   "0\nPOLYLINE\n8\nA\n66\n1\n70\n0\n0\nVERTEX\n8\nA\n10\n5\n20\n5\n0\nVERTEX\n8\nA\n10\n6\n20\n6\n"
                   "0\nSEQEND\n"
                   "0\nPOLYLINE\n8\nA\n66\n1\n70\n64\n0\nVERTEX\n10\n5\n20\n5\n70\n192\n0\nSEQEND\n"
                   "0\nTEXT\n8\nA\n10\n9\n20\n9\n1\nHello\n0\nENDSEC\n0\nEOF\n");
  TDibujoVectorial d;
  DString error;
  ASSERT_TRUE(Lee_Dibujo_DXF(f.c_str(), d, error, nullptr)) << error.Texto();
  // LINE, LWPOLYLINE and the first POLYLINE. The LINE inside BLOCKS and the POLYLINE whose flags
  // (group 70) hold 64, a polyface mesh, add nothing.
  ASSERT_EQ(d.Polilineas.Num_Elems(), 3);
  const TPolilinea9& linea = d.Polilineas.Elem_Const(0);
  EXPECT_EQ(linea.Color, 0x0000FFu);  // colour 1: red
  EXPECT_DOUBLE_EQ(linea.Punto(1).z, 6);
  const TPolilinea9& area = d.Polilineas.Elem_Const(1);
  // Flag 1 in group 70 closes the polyline, which makes it an area. The first vertex is not
  // repeated at the end, so the count stays at 3.
  EXPECT_EQ(area.Forma(), FORMA_AREA);
  EXPECT_EQ(area.Num_Puntos(), 3);
  // The vertices carry no height of their own; it comes from the entity's elevation, group 38.
  EXPECT_DOUBLE_EQ(area.Punto(2).z, 12.5);
  // Group 420 holds a true colour as one number: 65280 is 0x00FF00.
  EXPECT_EQ(area.Color, 0x00FF00u);
  EXPECT_EQ(Nombre_Capa_Dibujo(d, area.Capa), "C");
  EXPECT_EQ(d.Polilineas.Elem_Const(2).Num_Puntos(), 2);
  ASSERT_EQ(d.Labels.Num_Elems(), 1);
  EXPECT_EQ(d.Labels.Elem_Const(0).Texto, "Hello");

  test::Write_File(f, "not a drawing\nat all\n");
  TDibujoVectorial e;
  EXPECT_FALSE(Lee_Dibujo_DXF(f.c_str(), e, error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
  EXPECT_FALSE(Lee_Dibujo_DXF(dir.File("missing.dxf").c_str(), e, error, nullptr));
  // The error string still held the previous failure's text, so finding this file name shows that
  // the message was written anew.
  EXPECT_NE(std::string(error.Texto()).find("missing.dxf"), std::string::npos);
  EXPECT_FALSE(Graba_Dibujo_DXF(dir.File("no/such/folder.dxf").c_str(), e, error, nullptr));
}

TEST(DibujoDXFTexto, RegisteredForTheDispatch) {
  test::Temp_Dir dir;
  Registra_Dibujo_DXF();
  TDibujoVectorial d;
  auto* p = new TPolilinea9;
  p->Puntos = {{1, 2, 0}, {3, 4, 0}};
  d.Polilineas.Inserta(p);
  DString error;
  // The handlers are registered as "dxf", so an upper-case extension checks that the lookup
  // ignores case in both saving and opening.
  const std::string f = dir.File("UPPER.DXF");
  ASSERT_TRUE(Guarda_Dibujo_Vectorial(f.c_str(), d, TProyeccion(), error, -1, nullptr)) << error.Texto();
  TDibujoVectorial r;
  ASSERT_TRUE(Abre_Dibujo_Vectorial(f.c_str(), r, TProyeccion(), error, nullptr)) << error.Texto();
  EXPECT_EQ(r.Polilineas.Num_Elems(), 1);
  // The registration outlives this test, so both handlers are set back to null for whatever runs
  // next in the same process.
  Registra_Lector_Dibujo("dxf", nullptr);
  Registra_Escritor_Dibujo("dxf", nullptr);
}

}  // namespace
