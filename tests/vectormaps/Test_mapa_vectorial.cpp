// The editable vector map: which files charts open through it, its full
// load by extension, labels, GML and shapefiles (hand-made bytes and files
// of GDAL), and saving as a shapefile that reads back.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Alternativas_ruta.h"
#include "Busca_camino.h"
#include "Crea_red.h"
#include "Charts.h"
#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Dibujo_shp.h"
#include "Idc_senderix.h"
#include "Mapa_vectorial.h"
#include "Mapa_vectorial_fast.h"
#include "Prj_shape.h"
#include "Proyeccion.h"
#include "Punt_utm.h"
#include "Ruta.h"
#include "Entorno_datos.h"
#include "Test_util.h"

namespace fs = std::filesystem;

namespace {

// Each test runs against a private global state: SetUp puts a fresh configuration in the global
// config pointer and selects WGS 84 as the configured datum. Some tests switch that datum to
// European 1950 and do not switch it back; the next SetUp does, so no test may count on the datum
// another one left.
class MapaVectorial : public ::testing::Test {
 protected:
  void SetUp() override {
    // The datum list has to be loaded before the calls to test::Indice, here and in the tests,
    // which find a datum's index by its name.
    test::Carga_Datums();
    // The .prj messages are language lines.
    test::Carga_Idioma();
    // The old pointer is kept before config is overwritten, since TearDown has nothing else to
    // restore it from.
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    Pon_Indice_Datum_Configurado(test::Indice("WGS 84"));
  }
  // The pointer goes back before the fixture's members are destroyed. cfg_ frees its configuration
  // afterwards, so config never points at a deleted object.
  void TearDown() override { config = anterior_; }
  // Writes the bytes under the test's temporary directory and returns the full path, so a call can
  // stand directly as a file name argument. The bytes travel in a std::string, which keeps
  // embedded zeros; the binary shapefiles need that.
  std::string Escribe(const std::string& nombre, const std::string& bytes) {
    test::Write_File(dir.File(nombre), bytes);
    return dir.File(nombre);
  }
  test::Temp_Dir dir;
  // Borrowed pointer, never deleted here; cfg_ below owns the configuration that replaces it
  // during the test.
  TConfig* anterior_ = nullptr;
  std::unique_ptr<TConfig> cfg_;
};

// The table pairs a file name with the class the factory must pick from its extension, in upper,
// lower or mixed case. None of the files exist, so the choice rests on the name alone.
TEST_F(MapaVectorial, ChartsGetTheRightKindOfVectorMap) {
  struct Caso {
    const char* nombre;
    int clase;  // 0 none, 1 editable, 2 fast, 3 zone
  } casos[] = {{"a.mpv", 1}, {"a.MPV", 1}, {"a.dbx", 1}, {"a.txt", 1}, {"a.gml", 1}, {"a.SHP", 1},
               {"a.mpvf", 2}, {"a.MPVF", 2}, {"a.MpVf", 2}, {"a.zna", 3}, {"a.jpg", 0}, {"a", 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::unique_ptr<TMapaVectorialInterfaz> m(Crea_Mapa_Vectorial_Editable(c.nombre, nullptr));
    // Class 0 covers a foreign extension and a name without one; both must give null. Every other
    // row must give an object.
    EXPECT_EQ(m != nullptr, c.clase != 0);
    if (!m) continue;
    // The two casts together also check class 3: for a.zna both must be null although an object
    // was returned.
    EXPECT_EQ(dynamic_cast<TMapaVectorial*>(m.get()) != nullptr, c.clase == 1);
    EXPECT_EQ(dynamic_cast<TMapaVectorialFast*>(m.get()) != nullptr, c.clase == 2);
    if (c.clase == 1) EXPECT_EQ(m->Tipo, 20);
  }
}

TEST_F(MapaVectorial, FullLoadAcceptsMpvButNotZna) {
  TMapaVectorial m(nullptr);
  DString error;
  TProyeccion p;
  // No x.zna was written, yet the message speaks of the extension. The extension is therefore
  // judged before any complaint about a missing file.
  EXPECT_FALSE(m.Carga_Datos(dir.File("x.zna").c_str(), p, 0, error, nullptr));
  EXPECT_STREQ(error.Texto(), (std::string("Unknown file extension ") + dir.File("x.zna")).c_str());
  // TXT and GML were read whole by the first look.
  error.Vacia();
  // y.TXT does not exist either, and success is still expected: for this extension the full load
  // has nothing left to read. The upper case shows that the comparison ignores case.
  EXPECT_TRUE(m.Carga_Datos(dir.File("y.TXT").c_str(), p, 0, error, nullptr)) << error.Texto();
}

// Checks how the density of the labels is derived from their total text length and the map's area,
// and how that density becomes the zoom limit of a layer made for them.
TEST_F(MapaVectorial, LabelsGetTheirLayerByDensity) {
  TMapaVectorial m(nullptr);
  // The rectangle is set by hand because the density divides by its area and no file was loaded to
  // supply one.
  m.Rectangulo = TRectCoord(TPuntoCoord(8, 47), TPuntoCoord(8.1, 47.1));
  m.Crea_Etiquetas();
  // Without labels the call must leave the density at zero and add no layer, which also keeps 1 /
  // density from being formed.
  EXPECT_EQ(m.Densidad_Etiquetas, 0);
  EXPECT_EQ(m.Polilineas.Capas.Num_Capas(), 0);
  // The lengths are 6, 5 and 0, which gives the 11 characters used below. The empty name adds
  // nothing to the density and gets no place on the label layer.
  for (const char* nombre : {"Zurich", "Baden", ""}) {
    TLabelCoord l;
    l.Posicion = TPuntoCoord(8.05, 47.05);
    l.Texto = nombre;
    m.Polilineas.Anyade_Label(l);
  }
  m.Crea_Etiquetas();
  // 11 characters over a 7.6 km by 11.1 km box.
  TPuntoCoord a(8, 47), b(8.1, 47.1);
  vector2D v;
  ASSERT_TRUE(a.Vector_Metros(b, v));
  // With 11 characters, sqrt(3520) is about 59.3, and the square root of the box's area is about
  // 9180 m, so d is about 0.0065. The product is taken absolute because the components of the
  // vector can be negative.
  const double d = std::sqrt(11 * 320.0) / std::sqrt(std::fabs(v.x * v.y));
  EXPECT_NEAR(m.Densidad_Etiquetas, d, 1e-12);
  const TCapaPolilineas* capa = m.Polilineas.Capas.Busca_Capa(17000);
  ASSERT_NE(capa, nullptr);
  EXPECT_STREQ(capa->Nombre_Capa.Texto(), "Labels");
  // The upper zoom is the inverse of the density, about 155 here: more text on the same area gives
  // a smaller limit.
  EXPECT_NEAR(capa->Zoom_Superior, 1 / d, 1e-9);
  int en_capa = 0;
  // The comparison yields 0 or 1, so the sum counts the polylines on layer 17000.
  for (int i = 0; i < m.Polilineas.Num_Polilineas(); ++i) en_capa += m.Polilineas.Polilinea(i).Num_Capa == 17000;
  // The unnamed label stays on layer 0.
  EXPECT_EQ(en_capa, 2);
}

TEST_F(MapaVectorial, ReadsGmlFeatureCollections) {
  // Four features: a line, an area, one with two empty children and one with a name but no
  // geometry. The last two must be skipped without failing the file, and the boundedBy element
  // ahead of them must not be taken for a feature.
  const std::string n = Escribe(
      "roads.gml",
      "<?xml version=\"1.0\"?>\n<ResultCollection>\n<gml:boundedBy><gml:Box/></gml:boundedBy>\n"
      "<gml:featureMember><road><rtn1>A1</rtn1><gml:multiLineStringProperty><gml:MultiLineString>"
      "<gml:lineStringMember><gml:LineString><gml:coordinates>8.1,47.1 8.2,47.2 ,9 8.3</gml:coordinates>"
      "</gml:LineString></gml:lineStringMember></gml:MultiLineString></gml:multiLineStringProperty></road>"
      "</gml:featureMember>\n"
      "<gml:featureMember><lake><rtn1>N/A</rtn1><gml:multiPolygonProperty><gml:MultiPolygon><gml:polygonMember>"
      "<gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>8,47 8.5,47 8.5,47.5 8,47"
      "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon></gml:polygonMember>"
      "</gml:MultiPolygon></gml:multiPolygonProperty></lake></gml:featureMember>\n"
      "<gml:featureMember><a/><b/></gml:featureMember>\n"
      "<gml:featureMember><empty><rtn1>x</rtn1></empty></gml:featureMember>\n"
      "</ResultCollection>\n");
  TMapaVectorial m(nullptr);
  DString error;
  ASSERT_TRUE(m.Lee_GML(n.c_str(), error, true, nullptr)) << error.Texto();
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 2);
  const TPolilineaCoords& road = m.Polilineas.Polilinea(0);
  // The rtn1 element supplies the name, which is stored in Fichero.
  EXPECT_STREQ(road.Fichero.Texto(), "A1");
  EXPECT_EQ(road.Tipo_Polilinea, POLIL_PK);
  // The coordinates text has four tuples, but \",9\" has no longitude and \"8.3\" no latitude.
  // Both are dropped and the two complete ones remain.
  ASSERT_EQ(road.Num_Puntos(), 2);
  EXPECT_DOUBLE_EQ(road.Punto(1).Longitud, 8.2);
  EXPECT_DOUBLE_EQ(road.Punto(1).Latitud, 47.2);
  const TPolilineaCoords& lake = m.Polilineas.Polilinea(1);
  // The name \"N/A\" counts as no name and must come out as an empty text.
  EXPECT_STREQ(lake.Fichero.Texto(), "");
  EXPECT_EQ(lake.Tipo_Polilinea, POLIL_AREA);
  // The ring's closing vertex, equal to its first, is kept as a point: three corners give 4
  // points.
  EXPECT_EQ(lake.Num_Puntos(), 4);
  // Type 1 is the geographic projection, so the coordinates stay in degrees.
  EXPECT_EQ(m.Polilineas.Proyeccion.Tipo(), 1);

  const std::string vacio = Escribe("none.gml", "<ResultCollection><gml:featureMember><x/></gml:featureMember>"
                                                "</ResultCollection>");
  TMapaVectorial v(nullptr);
  // A well-formed collection in which no feature has a geometry is a failure, not an empty map,
  // and the message carries the file's path.
  EXPECT_FALSE(v.Lee_GML(vacio.c_str(), error, true, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Polilines not found in file " + vacio);
}

// Shapefile bytes: big-endian header words, little-endian content.
struct Shp {
  std::string b;
  // Most significant byte first: the shifts run 24, 16, 8, 0, so 9994 (0x270A) becomes 00 00 27
  // 0A. The value is made unsigned before shifting, so a negative one keeps its bit pattern.
  void be(int32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(char(uint32_t(v) >> s));
  }
  // Least significant byte first: 1000 (0x3E8) becomes E8 03 00 00.
  void le(int32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(char(uint32_t(v) >> s));
  }
  // Copies the double's bytes in the order of the host, so the result is the little-endian form
  // the format asks for when the host itself is little-endian.
  void d(double x) {
    char c[8];
    std::memcpy(c, &x, 8);
    b.append(c, 8);
  }
};

std::string Fichero_Shp() {
  // The records are built first and the header last, because the header holds the length of the
  // whole file.
  Shp cuerpo;
  int registro = 1;
  // Prefixes a record's content with its header: a number counted from 1 and the content's length
  // in 16-bit words, without the 8 header bytes. The polyline's 116 bytes are written as 58. Each
  // call advances the number, so the calls fix the order of the records.
  auto registro_de = [&](const Shp& contenido) {
    cuerpo.be(registro++);
    cuerpo.be(int32_t(contenido.b.size() / 2));
    cuerpo.b += contenido.b;
  };
  {
    // A two-part polyline.
    Shp c;
    // Layout of a polyline: type 3, bounding box, number of parts, number of points, the index of
    // each part's first point, then the points as x, y pairs. Starts 0 and 2 over 4 points make
    // two parts of 2 points.
    c.le(3);
    for (double x : {8.0, 47.0, 8.2, 47.2}) c.d(x);
    c.le(2);
    c.le(4);
    c.le(0);
    c.le(2);
    for (double x : {8.0, 47.0, 8.1, 47.1, 8.15, 47.0, 8.2, 47.2}) c.d(x);
    registro_de(c);
  }
  {
    // A null shape, then a point.
    Shp c;
    // A null shape is its type alone, 4 bytes. It still uses up a record number.
    c.le(0);
    registro_de(c);
    Shp p;
    p.le(1);
    p.d(8.05);
    p.d(47.05);
    registro_de(p);
  }
  {
    // A polygon claiming more points than it holds: skipped.
    Shp c;
    c.le(5);
    for (double x : {8.0, 47.0, 8.2, 47.2}) c.d(x);
    c.le(1);
    // The record claims 1000 points and one follows. A reader that trusted the count would run 999
    // points past the record's end.
    c.le(1000);
    c.le(0);
    c.d(8);
    c.d(47);
    registro_de(c);
  }
  Shp h;
  h.be(9994);
  for (int i = 0; i < 5; ++i) h.be(0);
  // The file length is in 16-bit words too, but this one includes the 100-byte header: the records
  // take 236 bytes, so 336 bytes are written as 168.
  h.be(int32_t((100 + cuerpo.b.size()) / 2));
  h.le(1000);
  // The header declares polylines although the records also hold a null shape, a point and a
  // polygon. The test expects the point to be read, so each record's own type has to decide.
  h.le(3);
  // The bounding box as minimum x and y, then maximum x and y, followed by zero Z and M ranges.
  // These 64 bytes bring the header to exactly 100.
  for (double x : {8.0, 47.0, 8.2, 47.2, 0.0, 0.0, 0.0, 0.0}) h.d(x);
  return h.b + cuerpo.b;
}

TEST_F(MapaVectorial, ReadsShapefilesAndRefusesBadCounts) {
  const std::string n = Escribe("roads.shp", Fichero_Shp());
  TMapaVectorial m(nullptr);
  DString error;
  TPolilineaCoords contorno(nullptr);
  // There is no .prj and no .dbf beside this file; it must open without them, its coordinates
  // taken as degrees.
  ASSERT_TRUE(m.Abre_Vectorial(n.c_str(), error, nullptr, &contorno, 0)) << error.Texto();
  // Four records give two polylines: the null shape and the polygon with the false count leave no
  // entry, and the point between them is still reached.
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 2);
  const TPolilineaCoords& l = m.Polilineas.Polilinea(0);
  EXPECT_EQ(l.Tipo_Polilinea, POLIL_PK);
  ASSERT_EQ(l.Num_Puntos(), 4);
  ASSERT_TRUE(l.Partes);
  // Partes holds the number of points of each part, not the start indexes found in the file:
  // starts 0 and 2 with 4 points become 2 and 2.
  EXPECT_EQ(*l.Partes, (std::vector<int>{2, 2}));
  EXPECT_EQ(m.Polilineas.Polilinea(1).Tipo_Polilinea, POLIL_PUNTO);
  EXPECT_DOUBLE_EQ(m.Polilineas.Polilinea(1).Punto(0).Latitud, 47.05);
  TRectCoord r;
  ASSERT_TRUE(m.Anyade_Limites(r));
  EXPECT_NEAR(r.Esquina2.Y(), 47.2, 1e-9);

  // Cut short in a record, and not a shapefile at all.
  const std::string b = Fichero_Shp();
  TMapaVectorial c(nullptr);
  // The first 150 bytes are the 100-byte header, the 8-byte record header and 42 of the polyline's
  // 116 content bytes. The incomplete record is dropped and the load still succeeds, with an empty
  // map.
  EXPECT_TRUE(c.Lee_SHP(Escribe("cut.shp", b.substr(0, 150)).c_str(), error, nullptr));
  EXPECT_EQ(c.Polilineas.Num_Polilineas(), 0);
  TMapaVectorial x(nullptr);
  // 120 bytes are more than a header needs, so it is the content that gets this file refused and
  // not its length.
  EXPECT_FALSE(x.Lee_SHP(Escribe("x.shp", std::string(120, 'x')).c_str(), error, nullptr));
}

// What GDAL's tools say or do; empty without gdal-bin.
std::string Ejecuta(const std::string& orden, const std::string& salida) {
  // An empty result is reserved for the missing tool; callers skip their test on it. The search is
  // for ogr2ogr alone, and the ogrinfo calls rely on its being installed along with it.
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) return {};
  // Output and error text both go to the file salida, so after a non-zero exit the returned text
  // holds the tool's own message. Callers recognise a failure by its first word, \"failed\".
  if (std::system((orden + " > '" + salida + "' 2>&1").c_str()) != 0) return "failed: " + test::Read_File(salida);
  // The added space keeps a command that succeeds silently, as ogr2ogr normally does, from
  // returning the empty text that means \"not installed\".
  return test::Read_File(salida) + " ";
}

// ogr2ogr writes GML 3.2 by default (latitude first under the EPSG URN, the
// member in its own namespace) and GML 2 on request (longitude, latitude).
TEST_F(MapaVectorial, ReadsGmlThatOgr2ogrWrites) {
  const std::string geojson = Escribe(
      "in.geojson",
      R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"Main"},"geometry":{"type":"LineString","coordinates":[[2.0,41.0],[2.5,41.5],[3.0,41.25]]}},
{"type":"Feature","properties":{"name":"Lake"},"geometry":{"type":"Polygon","coordinates":[[[1.0,40.0],[1.5,40.0],[1.5,40.5],[1.0,40.0]]]}},
{"type":"Feature","properties":{"name":"Two"},"geometry":{"type":"MultiLineString","coordinates":[[[0.5,0.25],[1,1]],[[2,2],[3,3],[4,3]]]}},
{"type":"Feature","properties":{"name":"Spot"},"geometry":{"type":"Point","coordinates":[5,5]}}]})");
  // The same features must read alike from all three GML versions, so the expectations below do
  // not depend on the format.
  for (const char* formato : {"", "-dsco FORMAT=GML2", "-dsco FORMAT=GML3"}) {
    SCOPED_TRACE(formato);
    // \"-dsco FORMAT=\" is 13 characters long, so formato + 13 leaves \"GML2\" or \"GML3\". The
    // default run gets the suffix GML32, and every format writes a file of its own.
    const std::string gml = dir.File(std::string("out") + (formato[0] ? formato + 13 : "GML32") + ".gml");
    const std::string r =
        Ejecuta("ogr2ogr -f GML " + std::string(formato) + " '" + gml + "' '" + geojson + "'", dir.File("o.txt"));
    if (r.empty()) GTEST_SKIP() << "no ogr2ogr (gdal-bin)";
    // rfind with position 0 matches at the very start of the text alone, so the word \"failed\"
    // further on in a report does no harm.
    ASSERT_EQ(r.rfind("failed", 0), std::string::npos) << r;
    TMapaVectorial m(nullptr);
    DString error;
    ASSERT_TRUE(m.Abre_Vectorial(gml.c_str(), error, nullptr, nullptr, 0)) << error.Texto();
    // The point feature is no line or area.
    ASSERT_EQ(m.Polilineas.Num_Polilineas(), 3);
    const TPolilineaCoords& main = m.Polilineas.Polilinea(0);
    EXPECT_EQ(main.Tipo_Polilinea, POLIL_PK);
    ASSERT_EQ(main.Num_Puntos(), 3);
    // Longitude and latitude are far apart in value (2.5 and 41.5), so a file whose axes were read
    // in the wrong order fails here.
    EXPECT_DOUBLE_EQ(main.Punto(1).Longitud, 2.5);
    EXPECT_DOUBLE_EQ(main.Punto(1).Latitud, 41.5);
    EXPECT_DOUBLE_EQ(main.Punto(2).Latitud, 41.25);
    // A line in one piece has no Partes at all, rather than a list with one entry; code that walks
    // the parts has to allow for null.
    EXPECT_FALSE(main.Partes);
    const TPolilineaCoords& lake = m.Polilineas.Polilinea(1);
    EXPECT_EQ(lake.Tipo_Polilinea, POLIL_AREA);
    ASSERT_EQ(lake.Num_Puntos(), 4);
    EXPECT_DOUBLE_EQ(lake.Punto(1).Longitud, 1.5);
    EXPECT_DOUBLE_EQ(lake.Punto(2).Latitud, 40.5);
    const TPolilineaCoords& two = m.Polilineas.Polilinea(2);
    ASSERT_EQ(two.Num_Puntos(), 5);
    EXPECT_DOUBLE_EQ(two.Punto(0).Longitud, 0.5);
    EXPECT_DOUBLE_EQ(two.Punto(0).Latitud, 0.25);
    ASSERT_TRUE(two.Partes);
    // The two member lines lie one after the other in a single polyline of 5 points, and Partes
    // tells where to cut: 2, then 3.
    EXPECT_EQ(*two.Partes, (std::vector<int>{2, 3}));
    EXPECT_TRUE(m.Rectangulo.Valido);
  }
}

// One geometry of ogrinfo's report: its WKT kind, the dimension and the
// vertices of every innermost ring or line.
struct GeometriaOgr {
  std::string tipo;
  // The numbers per vertex: 2 unless the report marks the geometry with Z, then 3.
  int dimension = 2;
  // Each part is a flat run of numbers, x y x y or x y z x y z, to be stepped through by
  // dimension.
  std::vector<std::vector<double>> partes;
};

// Picks the geometry lines out of an ogrinfo report and splits them into numbers. The geometries
// come back in the order of the report, which the caller matches by index with the map's
// polylines.
std::vector<GeometriaOgr> Geometrias_Ogrinfo(const std::string& informe) {
  std::vector<GeometriaOgr> r;
  std::istringstream in(informe);
  std::string linea;
  while (std::getline(in, linea)) {
    // A geometry line is indented by two spaces and goes on with a capital, as in \"  LINESTRING
    // (\". The fields of these files have lower-case names, so their lines drop out here. The size
    // is tested before the third character is read.
    if (linea.rfind("  ", 0) != 0 || linea.size() < 3 || !std::isupper(static_cast<unsigned char>(linea[2]))) continue;
    const size_t abre = linea.find('(');
    if (abre == std::string::npos) continue;
    GeometriaOgr g;
    g.tipo = linea.substr(2, linea.find(' ', 2) - 2);
    // The Z counts when it stands before the first parenthesis, as in \"LINESTRING Z (6.1 45.2
    // 1200.5\".
    if (linea.find(" Z ") != std::string::npos && linea.find(" Z ") < abre) g.dimension = 3;
    for (size_t i = abre; i < linea.size(); ++i) {
      // A parenthesis directly followed by another one merely groups. In \"POLYGON ((1 40,2
      // 40),(1.2 40.2))\" the first is passed over, and the second and third each open a ring.
      if (linea[i] != '(' || linea[i + 1] == '(') continue;
      const size_t cierra = linea.find(')', i);
      std::string cuerpo = linea.substr(i + 1, cierra - i - 1);
      for (char& c : cuerpo)
        if (c == ',') c = ' ';
      // With its commas turned into blanks the ring is a plain list of numbers, which the stream
      // reads until its end.
      std::istringstream numeros(cuerpo);
      std::vector<double> v;
      double x;
      while (numeros >> x) v.push_back(x);
      g.partes.push_back(v);
      // Continues behind the ring just read; the loop then looks for the next opening parenthesis
      // on the same line.
      i = cierra;
    }
    r.push_back(g);
  }
  return r;
}

// GML that ogr2ogr writes (3.2, 3 and 2) from lines, a 3D line, a polygon
// with a hole and a multipolygon reads as ogrinfo reports the same file:
// every line and area, with its parts and every vertex.
TEST_F(MapaVectorial, GmlOfOgr2ogrReadsAsOgrinfoReportsIt) {
  const std::string geojson = Escribe(
      "mix.geojson",
      R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"Ridge"},"geometry":{"type":"LineString","coordinates":[[6.1,45.2,1200.5],[6.15,45.25,1350],[6.2,45.22,1410.25]]}},
{"type":"Feature","properties":{"name":"Ring"},"geometry":{"type":"Polygon","coordinates":[[[1,40],[2,40],[2,41],[1,41],[1,40]],[[1.2,40.2],[1.4,40.2],[1.4,40.4],[1.2,40.2]]]}},
{"type":"Feature","properties":{"name":"Isles"},"geometry":{"type":"MultiPolygon","coordinates":[[[[3,42],[3.1,42],[3.1,42.1],[3,42]]],[[[3.5,42.5],[3.6,42.5],[3.6,42.6],[3.5,42.5]]]]}},
{"type":"Feature","properties":{"name":"Path"},"geometry":{"type":"MultiLineString","coordinates":[[[-0.5,38.25],[-0.25,38.5]],[[-0.125,38.75],[0.125,38.875],[0.5,39]]]}},
{"type":"Feature","properties":{"name":"Spot"},"geometry":{"type":"Point","coordinates":[5,5]}}]})");
  for (const char* formato : {"", "-dsco FORMAT=GML3", "-dsco FORMAT=GML2"}) {
    SCOPED_TRACE(formato);
    const std::string gml = dir.File(std::string("mix") + (formato[0] ? formato + 13 : "GML32") + ".gml");
    const std::string r =
        Ejecuta("ogr2ogr -f GML " + std::string(formato) + " '" + gml + "' '" + geojson + "'", dir.File("o.txt"));
    if (r.empty()) GTEST_SKIP() << "no ogr2ogr (gdal-bin)";
    ASSERT_EQ(r.rfind("failed", 0), std::string::npos) << r;
    const std::string informe = Ejecuta("ogrinfo -ro -al '" + gml + "'", dir.File("i.txt"));
    // The expected values come from GDAL's reading of the very file the map opens, not from the
    // GeoJSON, so changes that the conversion itself makes count against neither reader.
    std::vector<GeometriaOgr> esperadas;
    for (const GeometriaOgr& g : Geometrias_Ogrinfo(informe))
      if (g.tipo != "POINT") esperadas.push_back(g);
    // Five features were written and the point is dropped, which leaves 4. The check stops the
    // test if the report could not be parsed, since an empty list would let the loop below pass
    // without comparing anything.
    ASSERT_EQ(esperadas.size(), 4u) << informe;

    TMapaVectorial m(nullptr);
    DString error;
    ASSERT_TRUE(m.Abre_Vectorial(gml.c_str(), error, nullptr, nullptr, 0)) << error.Texto();
    ASSERT_EQ(m.Polilineas.Num_Polilineas(), int(esperadas.size()));
    for (size_t i = 0; i < esperadas.size(); ++i) {
      const GeometriaOgr& g = esperadas[i];
      SCOPED_TRACE(g.tipo);
      const TPolilineaCoords& p = m.Polilineas.Polilinea(int(i));
      // A search inside the name, so that MULTIPOLYGON counts as an area as well.
      const bool area = g.tipo.find("POLYGON") != std::string::npos;
      EXPECT_EQ(p.Tipo_Polilinea, area ? POLIL_AREA : POLIL_PK);
      std::vector<int> partes;
      // k numbers the points through all the parts of a polyline and is not reset between them,
      // because the map stores the parts end to end.
      int k = 0;
      for (const std::vector<double>& parte : g.partes) {
        // The 3D line yields 9 numbers, and 9 / 3 gives 3 vertices; the outer ring of the polygon
        // yields 10, and 10 / 2 gives 5.
        partes.push_back(int(parte.size()) / g.dimension);
        for (size_t j = 0; j + 1 < parte.size(); j += size_t(g.dimension), ++k) {
          // An ASSERT, since the next lines read point k, which must exist.
          ASSERT_LT(k, p.Num_Puntos());
          EXPECT_DOUBLE_EQ(p.Punto(k).Longitud, parte[j]) << k;
          EXPECT_DOUBLE_EQ(p.Punto(k).Latitud, parte[j + 1]) << k;
          // Altitudes are compared in float precision, while the coordinates have to match as
          // doubles.
          if (g.dimension == 3) EXPECT_FLOAT_EQ(p.Punto(k).Altitud, float(parte[j + 2])) << k;
        }
      }
      // After the loop k is the number of vertices in the report, so a point too many in the map
      // shows up here.
      EXPECT_EQ(p.Num_Puntos(), k);
      if (partes.size() > 1) {
        ASSERT_TRUE(p.Partes);
        // A hole is one more part of its polygon: the ring with a hole must give 5 and 4, and the
        // two islands 4 and 4.
        EXPECT_EQ(*p.Partes, partes);
      } else {
        EXPECT_FALSE(p.Partes);
      }
    }
  }
}

TEST_F(MapaVectorial, OpensShapefilesOfGdalAndSavesShapefilesGdalReads) {
  Registra_Dibujo_SHP();
  const std::string geojson = Escribe(
      "roads.geojson",
      R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"Main"},"geometry":{"type":"LineString","coordinates":[[8.0,47.0],[8.1,47.1],[8.2,47.1]]}},
{"type":"Feature","properties":{"NAME":"Side"},"geometry":{"type":"MultiLineString","coordinates":[[[8.0,47.2],[8.1,47.2]],[[8.3,47.3],[8.4,47.4]]]}},
{"type":"Feature","properties":{"NAME":"Lane"},"geometry":{"type":"LineString","coordinates":[[8.05,47.0],[8.05,47.3]]}}]})");
  const std::string shp = dir.File("gdal.shp");
  const std::string r = Ejecuta("ogr2ogr -f 'ESRI Shapefile' '" + shp + "' '" + geojson + "'", dir.File("o.txt"));
  if (r.empty()) GTEST_SKIP() << "no ogr2ogr (gdal-bin)";
  ASSERT_EQ(r.rfind("failed", 0), std::string::npos) << r;
  TMapaVectorial m(nullptr);
  DString error;
  ASSERT_TRUE(m.Abre_Vectorial(shp.c_str(), error, nullptr, nullptr, 0)) << error.Texto();
  ASSERT_EQ(m.Polilineas.Num_Polilineas(), 3);
  EXPECT_EQ(m.Polilineas.Polilinea(0).Num_Puntos(), 3);
  // Both pieces of \"Side\" form one polyline of 2 + 2 points, so the number of polylines stays
  // equal to the number of features and table rows.
  EXPECT_EQ(m.Polilineas.Polilinea(1).Num_Puntos(), 4);
  ASSERT_TRUE(m.Polilineas.Polilinea(1).Partes);
  // Every shape is bound to its table row.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(m.Polilineas.Polilinea(i).Datos_DBF) << i;
    // The row number counts from 0 and equals the shape's index, because a shapefile pairs shapes
    // and rows by position alone.
    EXPECT_EQ(m.Polilineas.Polilinea(i).Datos_DBF->Registro(), i);
  }
  // Saved under a new name, it reads back and GDAL counts the same.
  const std::string copia = dir.File("copy.shp");
  ASSERT_TRUE(m.Gravate_Como(copia.c_str(), error, nullptr)) << error.Texto();
  // A second map object does the reading, so nothing kept in memory by the first can hide an error
  // in the saved file.
  TMapaVectorial o(nullptr);
  ASSERT_TRUE(o.Abre_Vectorial(copia.c_str(), error, nullptr, nullptr, 0)) << error.Texto();
  EXPECT_EQ(o.Polilineas.Num_Polilineas(), 3);
  const std::string info = Ejecuta("ogrinfo -ro -so -al '" + copia + "'", dir.File("i.txt"));
  EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
}

// Every number of a text, in order (GeoJSON coordinates, ogrinfo reports).
std::vector<double> Numeros_Tras(const std::string& texto, const std::string& desde) {
  // Starts behind the first occurrence of the marker and takes every number up to the end of the
  // text, not just those of one array. Without the marker the result is empty; the caller
  // therefore checks the count before it indexes.
  std::vector<double> v;
  size_t i = texto.find(desde);
  if (i == std::string::npos) return v;
  const char* p = texto.c_str() + i + desde.size();
  while (*p) {
    // A sign or a point begins a number only when a digit follows, so hyphens inside words are
    // passed over. The digit also assures that strtod consumes something, and with it that the
    // loop advances.
    if (std::isdigit(static_cast<unsigned char>(*p)) || ((*p == '-' || *p == '.') && std::isdigit(static_cast<unsigned char>(p[1])))) {
      char* fin;
      v.push_back(std::strtod(p, &fin));
      p = fin;
    } else {
      ++p;
    }
  }
  return v;
}

// The .prj beside a shapefile: the systems it names, the datum found by
// shift, ellipsoid or name, and the refusal of what cannot be converted.
TEST_F(MapaVectorial, PrjTextsGiveTheDatumAndProjection) {
  const int wgs84 = test::Indice("WGS 84"), ed50 = test::Indice("European 1950");
  const char* intl = "SPHEROID[\"International_1924\",6378388.0,297.0]";
  const std::string geo_ed50 = std::string("GEOGCS[\"GCS_European_1950\",DATUM[\"D_European_1950\",") + intl +
                               "],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  // Doubles as a format for snprintf: the two %s take the false northing and the central meridian,
  // and the text may hold no other percent sign.
  const std::string tm = ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
                         "PARAMETER[\"False_Northing\",%s],PARAMETER[\"Central_Meridian\",%s],"
                         "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
  auto utm = [&](const char* nombre, const std::string& geo, const char* norte, const char* meridiano) {
    // The buffer receives just the expanded projection part, less than 300 characters. The name
    // and the geographic system are joined on as std::string and are not bound by its size.
    char b[600];
    std::snprintf(b, sizeof b, tm.c_str(), norte, meridiano);
    return std::string("PROJCS[\"") + nombre + "\"," + geo + b;
  };
  // One text and what must come of it. The fields datum, tipo, zona and sur count for texts that
  // are read, and error for those that are refused. The zone follows from the meridian: 31 * 6 -
  // 183 = 3 and 30 * 6 - 183 = -3, while 4.5 fits no zone. A false northing of 10,000,000 means
  // the southern hemisphere.
  struct Caso {
    std::string texto;
    prj_shape::TLectura lectura;
    int datum;
    int tipo;  // 1 geographic, 0 UTM
    int zona;
    bool sur;
    const char* error;
  } casos[] = {
      {prj_shape::Texto_Geografico(wgs84), prj_shape::TLectura::Leido, wgs84, 1, 0, false, ""},
      {geo_ed50, prj_shape::TLectura::Leido, ed50, 1, 0, false, ""},
      {prj_shape::Texto_Geografico(ed50), prj_shape::TLectura::Leido, ed50, 1, 0, false, ""},
      {utm("ED_1950_UTM_Zone_31N", geo_ed50, "0.0", "3.0"), prj_shape::TLectura::Leido, ed50, 0, 31, false, ""},
      {utm("WGS_1984_UTM_Zone_30S", prj_shape::Texto_Geografico(wgs84), "10000000.0", "-3.0"),
       prj_shape::TLectura::Leido, wgs84, 0, 30, true, ""},
      // Unknown datum names on a known ellipsoid give no datum.
      {"GEOGCS[\"x\",DATUM[\"D_Nowhere\"," + std::string(intl) + "],UNIT[\"Degree\",0.0174532925199433]]",
       prj_shape::TLectura::Leido, -1, 1, 0, false, ""},
      {utm("TM not UTM", geo_ed50, "0.0", "4.5"), prj_shape::TLectura::No_Admitido, -1, -1, 0, false,
       "Coordinate system not supported: TM not UTM"},
      {"PROJCS[\"Lambert\"," + geo_ed50 + ",PROJECTION[\"Lambert_Conformal_Conic\"]]",
       prj_shape::TLectura::No_Admitido, -1, -1, 0, false, "Coordinate system not supported: Lambert"},
      {"GEOGCS[\"cut\",DATUM[", prj_shape::TLectura::No_Admitido, -1, -1, 0, false,
       "Unreadable coordinate system text"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    // No row expects -5, so a text that is read without its datum being set cannot pass. The value
    // -1 is a proper answer: read, but the datum is not known.
    int datum = -5;
    TProyeccion p;
    DString error;
    ASSERT_EQ(prj_shape::Interpreta(c.texto, datum, p, error), c.lectura);
    if (c.lectura != prj_shape::TLectura::Leido) {
      EXPECT_STREQ(error.Texto(), c.error);
      // After a refusal the datum and projection are not looked at; callers have no claim on their
      // contents then.
      continue;
    }
    EXPECT_EQ(datum, c.datum);
    EXPECT_EQ(p.Tipo(), c.tipo);
    if (c.tipo == 0) {
      TZonaUTM z;
      p.Zona(z);
      EXPECT_EQ(z.Numero, c.zona);
      EXPECT_EQ(z.Es_Sur(), c.sur);
    }
  }
}

// A shapefile that ogr2ogr wrote in UTM 31 on European 1950 opens where the
// GeoJSON it came from lies; a map saved as a shapefile under European 1950
// gets a .prj that GDAL takes for the same system: its conversion to WGS 84
// agrees with ours.
TEST_F(MapaVectorial, ShapefilesReadAndWriteTheirPrj) {
  Registra_Dibujo_SHP();
  const std::string geojson = Escribe(
      "wgs.geojson",
      R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"NAME":"Main"},"geometry":{"type":"LineString","coordinates":[[2.1,41.3],[2.15,41.35],[2.2,41.38]]}}]})");
  const std::string shp = dir.File("utm.shp");
  const std::string r =
      Ejecuta("ogr2ogr -f 'ESRI Shapefile' -t_srs EPSG:23031 '" + shp + "' '" + geojson + "'", dir.File("o.txt"));
  if (r.empty()) GTEST_SKIP() << "no ogr2ogr (gdal-bin)";
  ASSERT_EQ(r.rfind("failed", 0), std::string::npos) << r;
  ASSERT_TRUE(fs::exists(dir.File("utm.prj")));
  {
    TMapaVectorial m(nullptr);
    DString error;
    ASSERT_TRUE(m.Abre_Vectorial(shp.c_str(), error, nullptr, nullptr, 0)) << error.Texto();
    ASSERT_EQ(m.Polilineas.Num_Polilineas(), 1);
    // The file is on European 1950, but the opened map carries the configured datum, WGS 84:
    // projection and datum are converted while opening.
    EXPECT_EQ(m.Datum, Indice_Datum_Configurado());
    const double esperado[3][2] = {{2.1, 41.3}, {2.15, 41.35}, {2.2, 41.38}};
    ASSERT_EQ(m.Polilineas.Polilinea(0).Num_Puntos(), 3);
    for (int k = 0; k < 3; ++k) {
      // GDAL's ED50 transformation and the datum list's differ by metres.
      const TPuntoCoord& c = m.Polilineas.Polilinea(0).Punto(k);
      EXPECT_LT(c.Distancia(TPuntoCoord(esperado[k][0], esperado[k][1]), 1), 15.0) << k;
    }
  }
  // A system the map cannot convert is refused, not read as degrees.
  test::Write_File(dir.File("utm.prj"), "PROJCS[\"Lambert\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563]]],"
                                        "PROJECTION[\"Lambert_Conformal_Conic\"]]");
  {
    TMapaVectorial m(nullptr);
    DString error;
    // The .shp is the one that opened above; the text put in its .prj is the sole difference.
    EXPECT_FALSE(m.Abre_Vectorial(shp.c_str(), error, nullptr, nullptr, 0));
    // The message is the one prj_shape::Interpreta gives, with the path of the .prj added in
    // parentheses.
    EXPECT_EQ(std::string(error.Texto()), "Coordinate system not supported: Lambert (" + dir.File("utm.prj") + ")");
  }

  // Written under European 1950.
  const int ed50 = test::Indice("European 1950");
  // The configured datum and the datum of the map built below are set alike, so the points are
  // saved on European 1950 as they stand.
  Pon_Indice_Datum_Configurado(ed50);
  TMapaVectorial m(nullptr);
  // The polyline is created with new and not deleted here: the map's list takes it over in
  // Anyade_Polilinea.
  auto* p = new TPolilineaCoords(nullptr);
  p->Anyade_Punto(TPuntoCoord(2.1, 41.3));
  p->Anyade_Punto(TPuntoCoord(2.2, 41.4));
  p->Tipo_Polilinea = POLIL_PK;
  m.Polilineas.Anyade_Polilinea(p);
  // The points were put in by hand, so the map has to be told their datum and then work out its
  // extent; no file load has done either.
  m.Datum = ed50;
  m.Recalcula_Extremos(nullptr);
  const std::string copia = dir.File("ed50.shp");
  DString error;
  ASSERT_TRUE(m.Gravate_Como(copia.c_str(), error, nullptr)) << error.Texto();
  ASSERT_TRUE(fs::exists(dir.File("ed50.prj")));
  const std::string salida = dir.File("back.geojson");
  const std::string t = Ejecuta("ogr2ogr -f GeoJSON -t_srs EPSG:4326 '" + salida + "' '" + copia + "'", dir.File("t.txt"));
  ASSERT_EQ(t.rfind("failed", 0), std::string::npos) << t;
  const std::vector<double> v = Numeros_Tras(test::Read_File(salida), "\"coordinates\"");
  // Two vertices of two numbers each. This must hold before v is indexed below, up to v[3].
  ASSERT_EQ(v.size(), 4u) << test::Read_File(salida);
  const std::string info = Ejecuta("ogrinfo -ro -so -al '" + copia + "'", dir.File("i.txt"));
  // 6378388 is the semi-major axis in metres of the International 1924 ellipsoid, which shows that
  // GDAL took the ellipsoid from the written .prj.
  EXPECT_NE(info.find("6378388"), std::string::npos) << info;
  for (int k = 0; k < 2; ++k) {
    // A copy of the point, since Cambia_Datum alters it in place and the map's own vertices must
    // stay on European 1950.
    TPuntoCoord nuestro = m.Polilineas.Polilinea(0).Punto(k);
    nuestro.Cambia_Datum(ed50, test::Indice("WGS 84"));
    EXPECT_LT(nuestro.Distancia(TPuntoCoord(v[2 * k], v[2 * k + 1]), 1), 1.0) << k;
  }
  // And the map reads it back under WGS 84 at the same place.
  Pon_Indice_Datum_Configurado(test::Indice("WGS 84"));
  TMapaVectorial o(nullptr);
  ASSERT_TRUE(o.Abre_Vectorial(copia.c_str(), error, nullptr, nullptr, 0)) << error.Texto();
  ASSERT_EQ(o.Polilineas.Num_Polilineas(), 1);
  // v[2] and v[3] are longitude and latitude of the second vertex, the counterpart of Punto(1).
  EXPECT_LT(o.Polilineas.Polilinea(0).Punto(1).Distancia(TPuntoCoord(v[2], v[3]), 1), 1.0);
}

TEST_F(MapaVectorial, ChartOpensAnAirspaceFileAsAVectorMap) {
  // Called before TMapa opens the file, as the chart is expected to come back with an editable
  // vector map inside it.
  Instala_Mapas_Vectoriales_Editables();
  const std::string n = Escribe("air.txt",
                                "AC C\nAN TEST\nAL 500ft\nAH FL65\nDP 47:00:00 N 008:00:00 E\n"
                                "DP 47:10:00 N 008:00:00 E\nDP 47:10:00 N 008:10:00 E\nDP 47:00:00 N 008:00:00 E\n");
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Abre(n.c_str(), error, nullptr)) << error.Texto();
  auto* v = dynamic_cast<TMapaVectorial*>(mapa.Mapa_Vectorial);
  ASSERT_NE(v, nullptr);
  // The four DP points are one airspace whose last point repeats the first, so they make one
  // polyline.
  EXPECT_EQ(v->Polilineas.Num_Polilineas(), 1);
  EXPECT_EQ(v->Polilineas.Polilinea(0).Num_Capa, 10040);
  // The airspace spans 8 to 8.1667 degrees east and 47 to 47.1667 north. The first point falls
  // within those bounds; the second, at 9 degrees east, is far outside them.
  TPuntoCoord dentro(8.05, 47.05), fuera(9, 47.05);
  EXPECT_TRUE(v->Contiene_Coord(dentro));
  EXPECT_FALSE(v->Contiene_Coord(fuera));
}

}  // namespace

namespace {

// Roads of a 5 x 5 grid 0.002 degrees apart, each a line across the whole
// grid with a vertex at every crossing (cut there by the intersection search),
// and a zig-zag road of its own layer off the grid's east side.
void Rejilla_Carreteras(TMapaVectorial& m) {
  // All the roads share layer number 5. The layer must be usable for routing, or Crea_Red refuses
  // to build a network from the map.
  TCapaPolilineas* c = m.Polilineas.Capas.Anyade_Capa(5, true, 0, nullptr, nullptr, 1.0);
  c->Rutable = 1;
  // 50 km/h expressed in metres per second, about 13.9.
  c->Velocidad = float(50 / 3.6);
  auto linea = [&](std::initializer_list<std::pair<double, double>> puntos) {
    // Ownership passes to the map with Anyade_Polilinea. The limits are worked out before that,
    // once all the points are in.
    auto* p = new TPolilineaCoords(nullptr);
    for (auto& q : puntos) p->Anyade_Punto(TPuntoCoord(q.first, q.second));
    p->Num_Capa = 5;
    p->Tipo_Polilinea = 4;
    p->Calcula_Limites();
    m.Polilineas.Anyade_Polilinea(p);
  };
  // Each pass adds a west-east road and then a south-north one, so polylines 0 to 9 are the grid
  // and the zig-zag road gets index 10, the id used in later tests.
  for (int i = 0; i < 5; ++i) {
    const double a = 2.0 + 0.002 * i, b = 41.0 + 0.002 * i;
    linea({{2.0, b}, {2.002, b}, {2.004, b}, {2.006, b}, {2.008, b}});
    linea({{a, 41.0}, {a, 41.002}, {a, 41.004}, {a, 41.006}, {a, 41.008}});
  }
  // The road begins on a crossing at the grid's east edge, (2.008, 41.004), and so is connected to
  // the network.
  linea({{2.008, 41.004}, {2.009, 41.005}, {2.010, 41.004}, {2.011, 41.005}});
  m.Datum = Indice_Datum_Configurado();
}

std::vector<std::pair<double, double>> Puntos_Ruta(TRedMapa& red, double x0, double y0, double x1, double y1) {
  TRuta r(nullptr);
  TDadesCamiCurt q;
  q.Ruta = &r;
  q.Inicio_Copia = TPuntoCoord(x0, y0);
  q.Destino_Copia = TPuntoCoord(x1, y1);
  std::vector<std::pair<double, double>> v;
  // EXPECT and not ASSERT: a fatal assertion returns without a value and cannot stand in a
  // function that returns one. After a failure the caller meets a short list.
  EXPECT_TRUE(red.Calcula_Ruta(q, 0.001 * 0.001, nullptr, 0)) << q.Texto.Texto();
  // The waypoints and the points of their road legs.
  for (int i = 0; i < r.Num_Balizas(); ++i) {
    v.emplace_back(r.Baliza(i).Coord.Longitud, r.Baliza(i).Coord.Latitud);
    // A waypoint without a road leg has a null Tramo and adds its own position alone. The order is
    // fixed, waypoint first and then its leg, so two routes can be compared element by element.
    if (const TPolilineaCoords* t = r.Baliza(i).Tramo)
      for (int k = 0; k < t->Num_Puntos(); ++k) v.emplace_back(t->Punto(k).Longitud, t->Punto(k).Latitud);
  }
  return v;
}

TEST_F(MapaVectorial, BuildsItsNetworkFromItsRoadsAndRoutesTheSameAfterASave) {
  TMapaVectorial m(nullptr);
  Rejilla_Carreteras(m);
  ASSERT_NE(m.Redes(), nullptr) << "a vector map has its network pair from the start";
  EXPECT_FALSE(m.Tiene_Red());
  DString error;
  ASSERT_TRUE(m.Crea_Red(0.5, true, -1, nullptr, error)) << error.Texto();
  EXPECT_TRUE(m.Tiene_Red());
  // Building the network is a change to the map that has to be saved; a build that fails leaves
  // this flag off.
  EXPECT_TRUE(m.Esta_Modificado());
  TRedMapa& red = *m.Redes()->Detallada();
  EXPECT_EQ(red.Num_Nodos(), 25 + 1) << "the crossings and the zig-zag road's far end";

  // The zig-zag road's link brings its own vertices, in the travelled order.
  const int32_t fin = [&] {
    for (int32_t i = 0; i < red.Num_Nodos(); ++i) {
      float x, y;
      // Node coordinates come as float, hence a tolerance instead of equality. No other end or
      // crossing lies at longitude 2.011.
      if (red.Coordenadas_Nodo(i, x, y) && std::fabs(x - 2.011) < 1e-5) return i;
    }
    return -1;
  }();
  ASSERT_GE(fin, 0);
  TPolilineaCoords tramo(nullptr);
  // The link's id is the index of its polyline: 10, after the ten roads of the grid.
  int32_t id = 10;
  // Asked from the far end back to the grid, against the order in which the road was stored. The
  // longitudes must therefore run down from 2.011 to 2.008.
  ASSERT_TRUE(red.Geometria_Enlace(&id, -1, TPuntoCoord(2.011, 41.005), TPuntoCoord(2.008, 41.004), tramo));
  ASSERT_EQ(tramo.Num_Puntos(), 4);
  EXPECT_NEAR(tramo.Punto(0).Longitud, 2.011, 1e-9);
  EXPECT_NEAR(tramo.Punto(1).Longitud, 2.010, 1e-9);
  EXPECT_NEAR(tramo.Punto(3).Longitud, 2.008, 1e-9);
  // The map has 11 polylines, so 99 names no road and the call must refuse it instead of reading
  // past the list.
  id = 99;
  EXPECT_FALSE(red.Geometria_Enlace(&id, -1, TPuntoCoord(2.011, 41.005), TPuntoCoord(2.008, 41.004), tramo));

  const auto nueva = Puntos_Ruta(red, 2.0, 41.0001, 2.011, 41.0049);
  ASSERT_GE(nueva.size(), 7u);
  // The destination is joined to the zig-zag road's last segment, which runs at 45 degrees.
  EXPECT_NEAR(nueva.back().first, 2.011, 1e-4);
  // Along the last segment longitude and latitude grow by equal amounts from (2.010, 41.004), so
  // equal offsets prove that the end lies on the road and not at the destination asked for.
  EXPECT_NEAR(nueva.back().first - 2.010, nueva.back().second - 41.004, 1e-5);

  const std::string fichero = dir.File("carreteras.mpv");
  ASSERT_TRUE(m.Gravate_Como(fichero.c_str(), error, nullptr)) << error.Texto();
  TMapaVectorial o(nullptr);
  ASSERT_TRUE(o.Abre(fichero.c_str(), error, nullptr)) << error.Texto();
  ASSERT_TRUE(o.Tiene_Red());
  // Distinguishes a network that knows the map's polylines from a plain one; the road geometry
  // between the crossings is taken from those polylines.
  ASSERT_NE(dynamic_cast<TRedMapaMPV*>(o.Redes()->Detallada()), nullptr) << "read into the map's own networks";
  EXPECT_EQ(o.Redes()->Detallada()->Num_Nodos(), red.Num_Nodos());
  const auto releida = Puntos_Ruta(*o.Redes()->Detallada(), 2.0, 41.0001, 2.011, 41.0049);
  // The sizes are asserted first because the loop indexes both lists with one counter. The
  // tolerance of 1e-6 degrees is about 0.1 m.
  ASSERT_EQ(releida.size(), nueva.size());
  for (size_t i = 0; i < nueva.size(); ++i) {
    EXPECT_NEAR(releida[i].first, nueva[i].first, 1e-6);
    EXPECT_NEAR(releida[i].second, nueva[i].second, 1e-6);
  }
}

// A geographic viewer context drawing on a white 400 x 400 picture over
// 2.0 .. 2.008 E, 41.0 .. 41.008 N.
class VistaRed : public IDC_Senderix {
 public:
  VistaRed() {
    imagen.Crea(400, 400);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    // With no outline and a white brush, a rectangle reaching beyond the picture's edges clears
    // every pixel, so whatever is counted later was drawn by the map.
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, 402, 402));
    Pon_Rect(TRectIG(0, 0, 400, 400));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Tipo(1);
    Set_Proyeccion(p);
    // The projection is set first, then the transformation is computed, and the zoom comes last,
    // as it needs both.
    Calcula_Transformacion();
    // The window exceeds the grid by 0.001 degrees on every side, so the outer roads are not drawn
    // on the border and (2.004, 41.004) falls near the middle pixel.
    Zoom_Rect_Coord(TRectCoord(TPuntoCoord(1.999, 40.999), TPuntoCoord(2.009, 41.009)), false);
  }
  // Counts the pixels of pure red. Each pixel takes 4 bytes in the order blue, green, red, and
  // rows are Bytes_Fila apart. Blended edge pixels do not count.
  int Rojos() const {
    const TDatosDib d = imagen.Datos_Dib();
    int n = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
        n += p[2] == 255 && p[1] == 0 && p[0] == 0;
      }
    return n;
  }
  // Declared before canvas on purpose of lifetime: members are destroyed in reverse order, so the
  // canvas goes before the picture whose device context it draws on.
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

// The map's network pair: its class, field 835, the memory estimate, a datum
// change that moves nodes and roads alike, the leg projection, the drawing
// with [Mapa] Draw_Net_Info, and emptying.
TEST_F(MapaVectorial, NetworkPairFollowsTheMapsDatumMemoryAndDrawing) {
  TMapaVectorial m(nullptr);
  Rejilla_Carreteras(m);
  ASSERT_NE(dynamic_cast<TRedesMapaMPV*>(m.Redes()), nullptr);
  TValCampo v;
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(835, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "0");
  DString error;
  ASSERT_TRUE(m.Crea_Red(0.5, true, -1, nullptr, error)) << error.Texto();
  // Asked again after the build: the pair must still be the map's own class and not one put in its
  // place.
  ASSERT_NE(dynamic_cast<TRedesMapaMPV*>(m.Redes()), nullptr);
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(835, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "1");
  EXPECT_EQ(v.Valor_Entero(), 1);

  const int64_t red = m.Redes()->Memoria();
  ASSERT_GT(red, 0);
  // The qualified call skips the map's override and gives the estimate without the networks; the
  // map's own figure must exceed it by exactly their memory.
  EXPECT_EQ(m.Memoria(true), m.TZonaMapa::Memoria(true) + red);

  // The leg of road 0 between its first two crossings: the nearest point and
  // the network's fraction plus 0.00001.
  TRedMapa& detallada = *m.Redes()->Detallada();
  // The search radius (0.0006 degrees) passes the vertices over and takes the
  // foot of the perpendicular, inside the segment ending at vertex 1 (1.5).
  int32_t id = 0;
  // In and out value, in squared degrees: it goes in as the search radius and comes back as the
  // squared distance found, here 0.0004 squared.
  double d2 = 0.0006 * 0.0006;
  float fraccion = 5;
  TPuntoCoord cercano;
  const TPuntoCoord a(2.0, 41.0), b(2.002, 41.0), punto(2.001, 41.0004);
  ASSERT_TRUE(detallada.Proyecta_En_Enlace(&id, a, b, punto, &d2, &fraccion, &cercano));
  EXPECT_NEAR(cercano.Longitud, 2.001, 1e-9);
  EXPECT_NEAR(cercano.Latitud, 41.0, 1e-9);
  EXPECT_NEAR(d2, 0.0004 * 0.0004, 1e-12);
  EXPECT_FLOAT_EQ(fraccion, 1.50001f);
  // Fresh variables, because the call above has already reduced d2 to the distance it found.
  double d2_red = 0.0006 * 0.0006;
  float fraccion_red = 0;
  TPuntoCoord cercano_red;
  ASSERT_TRUE(detallada.Proyecta_En_Tramo(m.Polilineas.Polilinea(0), 0, 1, punto, d2_red, cercano_red, fraccion_red));
  EXPECT_FLOAT_EQ(fraccion, fraccion_red + 0.00001f);
  id = 999;
  // The radius is put back to its full value, so that the unknown id alone is the reason for the
  // refusal.
  d2 = 0.0006 * 0.0006;
  EXPECT_FALSE(detallada.Proyecta_En_Enlace(&id, a, b, punto, &d2, &fraccion, &cercano));
  // A failed projection marks the fraction with -1, which no place on a road can have.
  EXPECT_EQ(fraccion, -1);

  // Drawn only with Draw_Net_Info, in the network's red.
  {
    VistaRed sin;
    // The first picture checks that the roads themselves leave no pure red, so the red counted in
    // the second comes from the network.
    config->Draw_Net_Info.Set_Valor(false);
    m.Pinta_Mapa(sin);
    EXPECT_EQ(sin.Rojos(), 0);
    VistaRed con;
    TPointIG centro;
    ASSERT_TRUE(con.Coord_a_Pixel(TPuntoCoord(2.004, 41.004), centro));
    EXPECT_NEAR(centro.x, 200, 5);
    EXPECT_NEAR(centro.y, 200, 5);
    config->Draw_Net_Info.Set_Valor(true);
    m.Pinta_Mapa(con);
    EXPECT_GT(con.Rojos(), 500);
  }

  // To European 1950: every node moves as the road vertex it lies on.
  const int ed50 = test::Indice("European 1950");
  float x0 = 0, y0 = 0;
  ASSERT_TRUE(detallada.Coordenadas_Nodo(0, x0, y0));
  // Finds a road vertex at node 0 while both are still on the old datum; after the change the same
  // vertex has to lie at the node again. The break leaves the inner loop, and the condition on
  // vertice ends the outer one.
  int vertice = -1, polilinea = -1;
  for (int i = 0; i < m.Polilineas.Num_Polilineas() && vertice < 0; ++i)
    for (int k = 0; k < m.Polilineas.Polilinea(i).Num_Puntos(); ++k) {
      const TPuntoCoord& c = m.Polilineas.Polilinea(i).Punto(k);
      if (std::fabs(c.Longitud - x0) < 1e-6 && std::fabs(c.Latitud - y0) < 1e-6) {
        polilinea = i, vertice = k;
        break;
      }
    }
  ASSERT_GE(vertice, 0);
  // Converts the node's position separately from the map, as an independent value to compare with.
  TPuntoCoord esperado(x0, y0);
  esperado.Cambia_Datum(Indice_Datum_Configurado(), ed50);
  m.Cambia_Datum(Indice_Datum_Configurado(), ed50);
  float x1 = 0, y1 = 0;
  ASSERT_TRUE(detallada.Coordenadas_Nodo(0, x1, y1));
  // 84000 is about the number of metres in a degree of longitude at latitude 41. The check makes
  // sure the node really moved, since two unmoved positions would agree too.
  EXPECT_GT(std::fabs(x1 - x0) * 84000, 50.0) << "ED50 lies some 100 m off WGS 84 here";
  EXPECT_NEAR(x1, esperado.Longitud, 1e-6);
  EXPECT_NEAR(y1, esperado.Latitud, 1e-6);
  const TPuntoCoord& movido = m.Polilineas.Polilinea(polilinea).Punto(vertice);
  EXPECT_NEAR(movido.Longitud, x1, 1e-6);
  EXPECT_NEAR(movido.Latitud, y1, 1e-6);

  m.Vacia_Redes();
  EXPECT_FALSE(m.Tiene_Red());
  ASSERT_TRUE(m.Retorna_Val_Campo_Global(835, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "0");
}

TEST_F(MapaVectorial, ANetworkNeedsRoutableLayers) {
  TMapaVectorial m(nullptr);
  Rejilla_Carreteras(m);
  // Capa(0) is a position in the list, not a layer number: it is the single layer of the grid,
  // number 5.
  m.Polilineas.Capas.Capa(0).Rutable = 0;
  DString error;
  EXPECT_FALSE(m.Crea_Red(0.5, true, -1, nullptr, error));
  EXPECT_STREQ(error.Texto(), "You should activate 'usable for routing' in some layers");
  EXPECT_FALSE(m.Tiene_Red());
  // A refused build must leave no trace, neither a network nor the mark that the map needs saving.
  EXPECT_FALSE(m.Esta_Modificado());
}

}  // namespace

namespace {

// A route and its request kept together: q points at the ruta beside it, so the two live and die
// as one, and a copy's q would still point at the first object's route. It fills Inicio and
// Destino; the working copies are left to the map's Calcula_Ruta.
struct Peticion {
  TRuta ruta{nullptr};
  TDadesCamiCurt q;
  Peticion(double x0, double y0, double x1, double y1) {
    q.Ruta = &ruta;
    q.Inicio = TPuntoCoord(x0, y0);
    q.Destino = TPuntoCoord(x1, y1);
  }
};

TEST_F(MapaVectorial, RoutesOnItsNetworksWithACoarsePassAboveAKilometre) {
  TMapaVectorial m(nullptr);
  Rejilla_Carreteras(m);
  DString error;
  // The main-roads network first lies far away: a coarse pass fails.
  TMapaVectorial lejos(nullptr);
  {
    // One road about a degree away from the grid. Its network is valid, but neither start nor
    // destination of the routes below is near it.
    TCapaPolilineas* c = lejos.Polilineas.Capas.Anyade_Capa(5, true, 0, nullptr, nullptr, 1.0);
    c->Rutable = 1;
    c->Velocidad = 20;
    auto* p = new TPolilineaCoords(nullptr);
    p->Anyade_Punto(TPuntoCoord(3.0, 42.0));
    p->Anyade_Punto(TPuntoCoord(3.01, 42.0));
    p->Num_Capa = 5;
    p->Tipo_Polilinea = 4;
    p->Calcula_Limites();
    lejos.Polilineas.Anyade_Polilinea(p);
  }
  auto principal = std::make_unique<TRedMapa>(0);
  TRedCreator creador;
  ASSERT_TRUE(creador.Crea_Red(lejos.Polilineas, *principal, nullptr, error, -1, 0.5, false)) << error.Texto();
  // Both networks are handed over and principal is null afterwards. The detailed one is still
  // empty and is filled by the Crea_Red call that follows, which leaves the main-roads network in
  // place.
  m.Redes()->Pon_Redes(std::make_unique<TRedMapaMPV>(&m, 1), std::move(principal));
  ASSERT_TRUE(m.Crea_Red(0.5, true, -1, nullptr, error)) << error.Texto();

  {
    // 867 m apart: no coarse pass.
    Peticion p(2.0, 41.0001, 2.0, 41.0079);
    EXPECT_TRUE(m.Calcula_Ruta(p.q, &m)) << p.q.Texto.Texto();
    // The request set no radii; the map's Calcula_Ruta fills them in, along with the copies of
    // start and destination.
    EXPECT_EQ(p.q.Radio_Inicio, 30000.0);
    EXPECT_EQ(p.q.Radio_Destino, 30000.0);
    EXPECT_EQ(p.q.Inicio_Copia.Latitud, 41.0001);
    ASSERT_GE(p.ruta.Num_Balizas(), 2);
    EXPECT_STREQ(p.ruta.Baliza(0).Nombre_Baliza.Texto(), "Start");
    EXPECT_FALSE(m.Calcula_Ruta(p.q, nullptr)) << "another map was asked";
  }
  {
    // About 1,100 m apart: the coarse pass runs and fails.
    Peticion p(2.0, 41.0001, 2.008, 41.0079);
    EXPECT_FALSE(m.Calcula_Ruta(p.q, &m));
    // The text names the first network, so the failure is that of the coarse pass; there is no
    // fallback to the detailed network alone, although it could reach the destination.
    EXPECT_STREQ(p.q.Texto.Texto(), "Not found any reference at dest.! KO red1");
    EXPECT_EQ(p.ruta.Num_Balizas(), 0);
  }
  // The main roads are the grid's own: the fine pass keeps to their corridor.
  principal = std::make_unique<TRedMapa>(0);
  ASSERT_TRUE(creador.Crea_Red(m.Polilineas, *principal, nullptr, error, -1, 0.5, true)) << error.Texto();
  {
    TRedesMapa& r = *m.Redes();
    auto detallada = std::make_unique<TRedMapaMPV>(&m, 1);
    // This replaces the whole pair, including the detailed network built earlier, so Crea_Red has
    // to run again before a route can be asked for.
    r.Pon_Redes(std::move(detallada), std::move(principal));
  }
  ASSERT_TRUE(m.Crea_Red(0.5, true, -1, nullptr, error)) << error.Texto();
  {
    Peticion p(2.0, 41.0001, 2.008, 41.0079);
    ASSERT_TRUE(m.Calcula_Ruta(p.q, &m)) << p.q.Texto.Texto();
    ASSERT_GE(p.ruta.Num_Balizas(), 2);
    const TBaliza& fin = p.ruta.Baliza(p.ruta.Num_Balizas() - 1);
    EXPECT_STREQ(fin.Nombre_Baliza.Texto(), "End");
    EXPECT_NEAR(fin.Coord.Longitud, 2.008, 1e-5);
    // The request was for 41.0079, which is 0.0001 degrees or 11 m short of the grid's north road;
    // the route ends on the road itself.
    EXPECT_NEAR(fin.Coord.Latitud, 41.008, 1e-5) << "the end of the road 11 m away";
    ASSERT_NE(p.ruta.Datos_OnRoad, nullptr);
    // The route's road data refers to the map's own network object rather than a copy, so it
    // depends on that network staying in place.
    EXPECT_EQ(p.ruta.Datos_OnRoad->Red, m.Redes()->Detallada());
  }
}

TEST_F(MapaVectorial, RoutingAndSnappingNeedTheNetworksDatum) {
  TMapaVectorial m(nullptr);
  Rejilla_Carreteras(m);
  DString error;
  ASSERT_TRUE(m.Crea_Red(0.5, true, -1, nullptr, error)) << error.Texto();
  TPuntoCoord punto;
  TAlternativasRuta alternativas;
  // 8 m east of a north-south road, 55 m north of the crossing.
  ASSERT_TRUE(m.Punto_En_Red(TPuntoCoord(2.0041, 41.0005), 1e-6, 0, punto, &alternativas));
  EXPECT_NEAR(punto.Longitud, 2.004, 1e-6);
  EXPECT_NEAR(punto.Latitud, 41.0005, 1e-6);
  ASSERT_EQ(alternativas.Num_Alternativas(), 2) << "both ways along the road";
  for (int i = 0; i < 2; ++i) {
    const TAlternativaRuta& a = alternativas.Alternativa(i);
    // The offsets from 41.001 are both 0.001, because the two ends lie at 41.000 and 41.002.
    EXPECT_NEAR(a.Extremo.Longitud, 2.004, 1e-6);
    EXPECT_NEAR(std::fabs(a.Extremo.Latitud - 41.001), 0.001, 1e-5) << "to the crossings south and north";
    // The Longitud of Carretera is a length in metres. From 41.0005 it is 0.0005 degrees south,
    // about 55.6 m, and 0.0015 degrees north, about 166.8 m; the southern way comes first.
    EXPECT_NEAR(a.Carretera.Longitud, (i == 0 ? 0.0005 : 0.0015) * 111194.93, 1.0);
  }
  // Nodes only: the crossing, with its four roads.
  ASSERT_TRUE(m.Punto_En_Red(TPuntoCoord(2.0041, 41.0021), 1e-6, 1, punto, &alternativas));
  // The tolerance is twice that of the road case: a float near 41 moves in steps of about 3.8e-6,
  // so rounding alone can shift a node's latitude by up to 1.9e-6.
  EXPECT_NEAR(punto.Longitud, 2.004, 2e-6);
  EXPECT_NEAR(punto.Latitud, 41.002, 2e-6) << "the node's own position";
  EXPECT_EQ(alternativas.Num_Alternativas(), 4);
  EXPECT_EQ(alternativas.Carreteras_En_Punto, 4);
  // The point is about 0.1 degrees from the grid, far beyond the search radius, so nothing is
  // found.
  EXPECT_FALSE(m.Punto_En_Red(TPuntoCoord(2.1, 41.1), 1e-6, 0, punto, &alternativas));

  // The network was built under WGS 84 and stays as it is; just the configured datum changes, and
  // that is enough for routing to be refused with a message.
  Pon_Indice_Datum_Configurado(test::Indice("European 1950"));
  Peticion p(2.0, 41.0001, 2.0, 41.0079);
  EXPECT_FALSE(m.Calcula_Ruta(p.q, &m));
  EXPECT_STREQ(p.q.Texto.Texto(), "Datum error: Datum should be configured to WGS84 for routing");
}

}  // namespace
