// Waypoints exported as vector drawings with their DBF table, linked to a
// waypoint database, and shapefile rows kept by polyline sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Atributos_shape.h"
#include "Avisos.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Cjto_polilineas.h"
#include "Datums.h"
#include "Dibujo_vectorial.h"
#include "Exporta_balizas.h"
#include "Parser_dbf.h"
#include "Proyeccion.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Registro_formatos.h"
#include "Shapes_dbf.h"
#include "Test_util.h"

namespace {

// Plane units are degrees x 100000; positions east of 10 degrees cannot be taken.
class Proy_Plana : public TProyeccionVirtual {
 public:
  // k_ is the number of plane units per degree: 100000 stands in for a metric plane, and 1 leaves
  // coordinates in degrees.
  explicit Proy_Plana(int numero, double k) : TProyeccionVirtual(numero), k_(k) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz = vector3D(g.x * k_, g.y * k_, g.Altitud);
    // xyz is filled even when the answer is false, so a caller must go by the return value. The
    // fixture's longitudes 1, 2 and 3 pass; 10 and above fail.
    return g.x < 10;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g = TPuntoGrados(xyz.x / k_, xyz.y / k_, xyz.z);
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new Proy_Plana(*this); }
  const char* Nombre_Corto() const override { return "PLANA"; }
  const char* Nombre() const override { return "Plana"; }

 private:
  double k_;
};

// The drawings handed to the writers, by extension.
struct Escritos {
  std::vector<std::string> ficheros;
  std::vector<std::unique_ptr<TDibujoVectorial>> dibujos;
};
// A function-local static gives the registered writers and the tests one shared store. It outlives
// each test, which is why SetUp empties it.
Escritos& Capturados() {
  static Escritos e;
  return e;
}
// Registers a writer that keeps a copy of the drawing and reports success without touching the
// disk. After a shapefile export the only file to look for is therefore the table.
void Registra_Captura(const char* ext) {
  Registra_Escritor_Dibujo(ext, [](const char* f, const TDibujoVectorial& d, const TProyeccion&, DString&, int,
                                    TMonitorProc*) {
    // The drawing comes in by reference and the tests look at it after the export has returned, so
    // every polyline and label is copied into a drawing that the store owns.
    auto copia = std::make_unique<TDibujoVectorial>();
    for (int i = 0; i < d.Polilineas.Num_Elems(); ++i) copia->Polilineas.Inserta(new TPolilinea9(d.Polilineas.Elem_Const(i)));
    for (int i = 0; i < d.Labels.Num_Elems(); ++i) copia->Labels.Inserta(new TLabel9(d.Labels.Elem_Const(i)));
    Capturados().ficheros.emplace_back(f);
    Capturados().dibujos.push_back(std::move(copia));
    return true;
  });
}

// Three waypoints are exported through a plain test projection, and the capture writer stands
// where the real drawing writers would. Tests read the latest drawing with
// Capturados().dibujos.back().
class ExportaBalizas : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* e : {"dxf", "shp", "dgn"}) Registra_Captura(e);
    Capturados().ficheros.clear();
    Capturados().dibujos.clear();
    // With the export datum equal to the configured one, the tests can expect plane positions that
    // are just the degrees times the projection's scale.
    Datum_Exportacion = Indice_Datum_Configurado();
    Usa_Proyeccion(900);
    const char* nombres[] = {"ALPHA", "BRAVO", "CHARLIE"};
    for (int i = 0; i < 3; ++i) {
      // Waypoint i lies at longitude 1 + i, latitude 40 + i and altitude 1000 + i, so BRAVO is at
      // 2, 41, 1001 with the description "Peak 1". Different values in each column show up any mix
      // of rows or columns.
      auto b = std::make_unique<TBaliza>(nullptr);
      b->Nombre_Baliza = nombres[i];
      b->Descripcion = "Peak ";
      b->Descripcion.Anade_Entero(i);
      b->Simbolo = "Summit";
      b->Coord = TPuntoCoord(1 + i, 40 + i, float(1000 + i));
      lista.push_back(b.get());
      propias.push_back(std::move(b));
    }
  }
  // The export projection is global, so it is removed here to keep the test one from reaching
  // later suites.
  void TearDown() override { Proyeccion_Exportacion.Borra_Proyeccion(); }
  // Number 1 gets a scale of one unit per degree, and any other number gets 100000. The exporter
  // must tell the two kinds apart, because the size of the crosses depends on it.
  static void Usa_Proyeccion(int numero) {
    Proyeccion_Exportacion.Asigna_Proyeccion(new Proy_Plana(numero, numero == 1 ? 1.0 : 100000.0));
  }

  test::Temp_Dir dir;
  // propias owns the waypoints and lista holds plain pointers to them in the same order. A test
  // that releases propias into a TBalizas leaves lista pointing at waypoints which that list now
  // holds.
  std::vector<std::unique_ptr<TBaliza>> propias;
  std::vector<TBaliza*> lista;
};

TEST_F(ExportaBalizas, DxfCrossesAndLabelsInMetricAndGeographicProjections) {
  for (int numero : {900, 1}) {
    Usa_Proyeccion(numero);
    DString error;
    const std::string f = dir.File("w.dxf");
    ASSERT_TRUE(Exporta_Vectorial_Balizas(lista, nullptr, f.c_str(), error, nullptr)) << error.Texto();
    const TDibujoVectorial& d = *Capturados().dibujos.back();
    ASSERT_EQ(d.Labels.Num_Elems(), 3);
    ASSERT_EQ(d.Polilineas.Num_Elems(), 3);
    // The arm of a cross is 5 units in the metric plane but 0.0001 in degrees, where 5 would span
    // a good part of a country.
    const double brazo = numero == 1 ? 0.0001 : 5.0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(d.Labels.Elem_Const(i).Texto.Texto(), lista[size_t(i)]->Nombre_Baliza.Texto());
      EXPECT_EQ(d.Labels.Elem_Const(i).Atributo1, -1);
      const TPolilinea9& c = d.Polilineas.Elem_Const(i);
      // Eight points draw the cross in one stroke that returns to the centre before each arm:
      // centre, down, centre, right, centre, up, centre, left. For ALPHA in projection 900 the
      // centre is x 100000, y 4000000, so point 1 has y 3999995 and point 3 has x 100005.
      ASSERT_EQ(c.Num_Puntos(), 8);
      EXPECT_EQ(c.Forma(), FORMA_LINEA);
      const vector3D p = d.Labels.Elem_Const(i).Posicion;
      EXPECT_NEAR(p.x, (1 + i) * (numero == 1 ? 1.0 : 100000.0), 1e-6);
      for (int k : {0, 2, 4, 6}) EXPECT_EQ(c.Punto(k).x, p.x);
      EXPECT_DOUBLE_EQ(c.Punto(1).y, p.y - brazo);
      EXPECT_DOUBLE_EQ(c.Punto(3).x, p.x + brazo);
      EXPECT_DOUBLE_EQ(c.Punto(5).y, p.y + brazo);
      EXPECT_DOUBLE_EQ(c.Punto(7).x, p.x - brazo);
    }
  }
}

TEST_F(ExportaBalizas, ShapefileGetsItsTableAndOtherFormatsPointsOnly) {
  DString error;
  const std::string shp = dir.File("w.shp");
  ASSERT_TRUE(Exporta_Vectorial_Balizas(lista, nullptr, shp.c_str(), error, nullptr)) << error.Texto();
  const TDibujoVectorial& d = *Capturados().dibujos.back();
  EXPECT_EQ(d.Labels.Num_Elems(), 0);
  ASSERT_EQ(d.Polilineas.Num_Elems(), 3);
  EXPECT_EQ(d.Polilineas.Elem_Const(2).Forma(), FORMA_PUNTO);
  EXPECT_EQ(d.Polilineas.Elem_Const(2).Num_Puntos(), 1);

  TParserDBF t;
  ASSERT_TRUE(t.Lee_Cabecera(dir.File("w.DBF").c_str(), error)) << error.Texto();
  ASSERT_EQ(t.Num_Campos(), 4);
  const char* columnas[] = {"NAME", "LONGNAME", "ICON", "ELEVATION"};
  const int anchos[] = {20, 50, 20, 15};
  for (int c = 0; c < 4; ++c) {
    std::string n = t.Campos.Elem(c).Nombre_Columna.Texto();
    // For "NAME" padded to ten, the last non-blank is at 3 and the erase starts at 4. A name of
    // blanks only gives npos, which wraps to 0 and empties the string.
    n.erase(n.find_last_not_of(' ') + 1);  // stored padded to 10
    EXPECT_EQ(n, columnas[c]);
    EXPECT_EQ(t.Campos.Elem(c).Longitud, anchos[c]);
  }
  EXPECT_EQ(t.Campos.Elem(3).Tipo, 'N');
  ASSERT_EQ(t.Num_Registros(), 3);
  DString celda;
  // Lee_Dato takes the row first and then the column, both from 0: row 1, column 0 is the name of
  // the second waypoint.
  ASSERT_TRUE(t.Lee_Dato(1, 0, celda));
  EXPECT_EQ(celda, "BRAVO");
  ASSERT_TRUE(t.Lee_Dato(1, 1, celda));
  EXPECT_EQ(celda, "Peak 1");
  ASSERT_TRUE(t.Lee_Dato(2, 3, celda));
  EXPECT_NEAR(celda.A_Real(), 1002, 0.01);
  t.Cierra();

  const std::string dgn = dir.File("g.dgn");
  ASSERT_TRUE(Exporta_Vectorial_Balizas(lista, nullptr, dgn.c_str(), error, nullptr));
  EXPECT_EQ(Capturados().dibujos.back()->Polilineas.Elem_Const(0).Forma(), FORMA_PUNTO);
  // Both spellings are looked for, since on a case-sensitive file system one could exist without
  // the other.
  EXPECT_FALSE(std::filesystem::exists(dir.File("g.DBF")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("g.dbf")));

  // No writer for E00 here: the writer's text comes back.
  EXPECT_FALSE(Exporta_Vectorial_Balizas(lista, nullptr, dir.File("w.e00").c_str(), error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("extension no reconocida"), std::string::npos);
}

TEST_F(ExportaBalizas, UnprojectableWaypointFailsTheExport) {
  // Longitude 12 is past the limit of 10 in Proy_Plana, so the second waypoint cannot be projected
  // while the first one can.
  lista[1]->Coord.Longitud = 12;
  DString error;
  EXPECT_FALSE(Exporta_Vectorial_Balizas(lista, nullptr, dir.File("x.dxf").c_str(), error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("BRAVO"), std::string::npos);
  // Nothing reached the writer, although ALPHA had a valid position: a failed projection stops the
  // export before any partial drawing is handed over.
  EXPECT_TRUE(Capturados().dibujos.empty());
}

TEST_F(ExportaBalizas, ListsExportAndLinkThroughTheirHooks) {
  Registra_Formatos_GPS();
  TBalizas l(nullptr);
  // The upper-case extension checks that case is ignored when a list decides whether its own file
  // can be saved.
  l.Fichero = "/a/b.SHP";
  EXPECT_FALSE(l.Se_Puede_Grabar());
  l.Fichero = "/a/b.wpt";
  EXPECT_TRUE(l.Se_Puede_Grabar());
  EXPECT_TRUE(l.Es_Formato_Exportacion("/a/b.csv"));
  EXPECT_FALSE(l.Es_Formato_Exportacion("/a/b.e00"));
  // release() passes each waypoint to the list, and the order of insertion is kept. The row
  // numbers checked below depend on that order.
  for (auto& b : propias) l.Inserta_Baliza(b.release(), -1, false);

  DString error;
  ASSERT_TRUE(l.Gravate_Como(dir.File("l.shp").c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(l.Fichero.Texto(), "/a/b.wpt");  // the list keeps its own name
  EXPECT_EQ(Capturados().dibujos.back()->Polilineas.Num_Elems(), 3);
  // Setting field 1805 links the table; a table that cannot be opened warns.
  l.Asigna_Val_Campo_Texto(1805, dir.File("l.DBF").c_str(), 0);
  ASSERT_NE(l.Base_Datos, nullptr);
  // Rows count from 0, so the third waypoint is bound to row 2.
  EXPECT_EQ(dynamic_cast<TDatosShapeDBF*>(l.Elem(l.Primer_Indice() + 2).Datos_DBF)->Registro, 2);
  std::vector<int> avisos;
  // The receiver captures avisos by reference, so the former one is put back before avisos goes
  // out of scope.
  TReceptorAvisos anterior = Pon_Receptor_Avisos([&](int c, const char*, int) { avisos.push_back(c); });
  l.Asigna_Val_Campo_Texto(1805, dir.File("none.dbf").c_str(), 0);
  Pon_Receptor_Avisos(anterior);
  EXPECT_EQ(avisos, std::vector<int>{16001});
  // The failed link also drops the database linked before it, rather than keeping the old table
  // under a new name.
  EXPECT_EQ(l.Base_Datos, nullptr);
}

// A waypoint file's "D" line links its database on opening; a database
// that cannot be linked fails the open, and the line is written back.
TEST_F(ExportaBalizas, WaypointFileLinksItsDatabaseOnOpening) {
  Registra_Formatos_GPS();
  DString error;
  ASSERT_TRUE(Exporta_Vectorial_Balizas(lista, nullptr, dir.File("db.shp").c_str(), error, nullptr));
  // The waypoints as the list writes them, with a "D" line put after its header.
  TBalizas original(nullptr);
  for (auto& b : propias) original.Inserta_Baliza(b.release(), -1, false);
  ASSERT_TRUE(original.Gravate_Como(dir.File("plain.wpt").c_str(), error, nullptr)) << error.Texto();
  const std::string texto = test::Read_File(dir.File("plain.wpt"));
  // The plain file must have no "D" line of its own; otherwise the later searches could find one
  // that did not come from the line inserted here.
  ASSERT_EQ(texto.find("D  "), std::string::npos);
  // The header is the first line. Adding 2 steps over its CR LF, so the inserted line starts at
  // the beginning of a line.
  const size_t tras_cabecera = texto.find("\r\n") + 2;
  auto con_linea_d = [&](const std::string& base) {
    return texto.substr(0, tras_cabecera) + "D  " + base + "\r\n" + texto.substr(tras_cabecera);
  };
  const std::string con_base = dir.File("con.wpt"), sin_base = dir.File("sin.wpt");
  test::Write_File(con_base, con_linea_d(dir.File("db.DBF")));
  test::Write_File(sin_base, con_linea_d(dir.File("none.dbf")));

  TBalizas l(nullptr);
  ASSERT_TRUE(l.Abre(con_base.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(l.Num_Balizas(), 3);
  ASSERT_NE(l.Base_Datos, nullptr);
  auto* v = dynamic_cast<TDatosShapeDBF*>(l.Elem(l.Primer_Indice() + 1).Datos_DBF);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Parser, l.Base_Datos);
  EXPECT_EQ(v->Registro, 1);
  ASSERT_TRUE(l.Gravate_Como(dir.File("again.wpt").c_str(), error, nullptr)) << error.Texto();
  EXPECT_NE(test::Read_File(dir.File("again.wpt")).find("D  " + dir.File("db.DBF") + "\r\n"), std::string::npos);

  TBalizas m(nullptr);
  error.Vacia();
  EXPECT_FALSE(m.Abre(sin_base.c_str(), error, nullptr));
  // rfind with position 0 can match only at the start, so this tests that the error begins with
  // the given text; what follows it is free.
  EXPECT_EQ(std::string(error.Texto()).rfind(exporta_balizas::Error_Base_Datos, 0), 0u) << error.Texto();
  EXPECT_EQ(m.Base_Datos, nullptr);
  EXPECT_EQ(m.Num_Balizas(), 3);  // the waypoints read stay
  ASSERT_TRUE(m.Gravate_Como(dir.File("kept.wpt").c_str(), error, nullptr)) << error.Texto();
  // The path is saved even though the link failed, so opening and saving a file while its database
  // is absent does not lose the reference.
  EXPECT_NE(test::Read_File(dir.File("kept.wpt")).find("D  " + dir.File("none.dbf") + "\r\n"), std::string::npos);
}

TEST_F(ExportaBalizas, DatabaseLinkBindsRowsByPosition) {
  std::unique_ptr<TShapesDBFParser> base;
  DString error;
  EXPECT_FALSE(Enlaza_Base_Datos_Balizas(base, lista, dir.File("none.dbf").c_str(), error));
  EXPECT_EQ(std::string(error.Texto()).rfind(exporta_balizas::Error_Base_Datos, 0), 0u);
  EXPECT_EQ(base, nullptr);

  // A table of three rows written by the export.
  ASSERT_TRUE(Exporta_Vectorial_Balizas(lista, nullptr, dir.File("db.shp").c_str(), error, nullptr));
  ASSERT_TRUE(Enlaza_Base_Datos_Balizas(base, lista, dir.File("db.DBF").c_str(), error)) << error.Texto();
  ASSERT_NE(base, nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* v = dynamic_cast<TDatosShapeDBF*>(lista[size_t(i)]->Datos_DBF);
    ASSERT_NE(v, nullptr);
    // Each waypoint's view holds a plain pointer to the parser that base owns. Whoever destroys or
    // replaces base has to update these views as well.
    EXPECT_EQ(v->Parser, base.get());
    EXPECT_EQ(v->Registro, i);
  }
  // A later link that fails leaves no database and no view pointing at it.
  EXPECT_FALSE(Enlaza_Base_Datos_Balizas(base, lista, dir.File("none.dbf").c_str(), error));
  EXPECT_EQ(base, nullptr);
  // The view object itself stays on the waypoint; only its Parser is cleared. Without that it
  // would point at the parser that the failed link destroyed.
  EXPECT_EQ(dynamic_cast<TDatosShapeDBF*>(lista[0]->Datos_DBF)->Parser, nullptr);
}

TEST_F(ExportaBalizas, PolylineSetRowsComeFromTheShapefileTable) {
  DString error;
  ASSERT_TRUE(Exporta_Vectorial_Balizas(lista, nullptr, dir.File("p.shp").c_str(), error, nullptr));
  auto parser = std::make_unique<TShapesDBFParser>(nullptr);
  ASSERT_TRUE(parser->Lee(dir.File("p.DBF").c_str(), error, nullptr)) << error.Texto();
  // Ownership moves into the set two lines below. This plain pointer stays usable for counting
  // rows as long as s keeps its table.
  TShapesDBFParser* tabla = parser.get();
  TCjtoPolilineasCoords s(nullptr);
  s.Parser_DBF = std::make_unique<TTablaShape>(std::move(parser));
  // The table has three rows, so polylines 0 to 2 take the existing ones and the fourth needs a
  // new one.
  for (int i = 0; i < 4; ++i) {
    auto* p = new TPolilineaCoords(nullptr);
    p->Anyade_Punto(TPuntoCoord(i, 1));
    s.Anyade_Polilinea(p);
  }
  EXPECT_EQ(tabla->Num_Registros(), 4);  // the fourth row appended
  ASSERT_NE(s.Polilinea(3).Datos_DBF, nullptr);
  // Copying a polyline's style copies its row's values.
  s.Polilinea(3).Copia_Atributos(s.Polilinea(1));
  TCampos campos;
  auto& v3 = static_cast<TRegistroShape&>(*s.Polilinea(3).Datos_DBF).Vista;
  v3.Retorna_Lista_Campos(campos);
  ASSERT_GT(campos.Num_Elems(), 0);
  TValCampo nombre;
  ASSERT_TRUE(v3.Retorna_Val_Campo_Global(campos.Elem(0).Id, nombre, true, false));
  EXPECT_EQ(nombre.Texto, "BRAVO");

  // Removing a polyline removes its row too, and later rows move down by one: the polylines once
  // bound to rows 1, 2 and 3 are now bound to 0, 1 and 2.
  s.Borra_Polilinea(0);
  EXPECT_EQ(tabla->Num_Registros(), 3);
  EXPECT_EQ(s.Polilinea(0).Datos_DBF->Registro(), 0);
  EXPECT_EQ(s.Polilinea(2).Datos_DBF->Registro(), 2);
  TValCampo otro;
  auto& v0 = static_cast<TRegistroShape&>(*s.Polilinea(0).Datos_DBF).Vista;
  ASSERT_TRUE(v0.Retorna_Val_Campo_Global(campos.Elem(0).Id, otro, true, false));
  // Row numbers alone could match by renumbering. Reading BRAVO from row 0 shows that the table's
  // contents moved along with the polylines.
  EXPECT_EQ(otro.Texto, "BRAVO");
}

}  // namespace
