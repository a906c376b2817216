/*
 * Checks the transverse Mercator family: the free projection with five editable parameters, the
 * fixed British, Irish and Swedish grids, and grids read from user files. The Dutch grid, which
 * keeps its own parameter fields, is checked beside them. Conversions are compared with exact
 * values; the rest follows the parameters through texts, OziExplorer lines, the parameter list and
 * clones. What a clone keeps differs between classes, and the tests fix that for each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Datums.h"
#include "Proy_britanica.h"
#include "Proy_nacionales.h"
#include "Proy_tm.h"
#include "Proy_util.h"
#include "Rect_coord.h"

using namespace geo_test;

namespace {

class ProyTM : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums_Idioma(); }
};

// The order is that of the projection texts, with northing before easting. Comparison is exact
// because these values are stored or parsed, not computed.
void Espera_Parametros(const ParametrosTM& p, double cm, double lat0, double fn, double fe, double k0) {
  EXPECT_EQ(p.Meridiano_Central, cm);
  EXPECT_EQ(p.Latitud_Origen, lat0);
  EXPECT_EQ(p.Falso_Norte, fn);
  EXPECT_EQ(p.Falso_Este, fe);
  EXPECT_EQ(p.Factor_Escala, k0);
}

// The Dutch grid's definition: origin 52°09'22.178" N, 5°23'15.500" E.
void Espera_Holanda(const TProyeccionHolanda& h) {
  // The origin is built from degrees, minutes and seconds, so it may differ in the last bits; the
  // plain constants below must match exactly.
  EXPECT_DOUBLE_EQ(h.Latitud_Origen, 52 + 9 / 60.0 + 22.178 / 3600);
  EXPECT_DOUBLE_EQ(h.Longitud_Origen, 5 + 23 / 60.0 + 15.5 / 3600);
  EXPECT_EQ(h.Factor_Escala, 0.9999079);
  EXPECT_EQ(h.Falso_Este, 155000.0);
  EXPECT_EQ(h.Falso_Norte, 463000.0);
}

// A user file in a fresh folder, read.
struct Fichero_TM {
  // Declared before proy, so it is destroyed after it.
  test::Temp_Dir dir;
  std::unique_ptr<TProyeccion_TM_File> proy;
  bool leido;
  explicit Fichero_TM(const std::string& bytes, int numero = 100) {
    std::string nombre = dir.File("VetraTMProy_prueba.dat");
    test::Write_File(nombre, bytes);
    proy = std::make_unique<TProyeccion_TM_File>(nombre.c_str(), numero);
    // The constructor just takes the name and number; Lee opens and parses the file, and its
    // result is kept for the test to judge.
    leido = proy->Lee();
  }
};

}  // namespace

TEST_F(ProyTM, FamilyConvertsAsTheExactTransverseMercator) {
  // Exact values (tools/projections/proj_reference.py); Krüger's series hold
  // them to far below a millimetre.
  TProyeccionTransversalMercator libre;
  // All five parameters differ from the defaults, so one that is ignored or swapped shows in the
  // last row of the table.
  libre.Param.Meridiano_Central = -71.5;
  libre.Param.Latitud_Origen = 40.0;
  libre.Param.Falso_Norte = 25000.0;
  libre.Param.Falso_Este = 300000.0;
  libre.Param.Factor_Escala = 0.99995;
  TProyeccionTransversalMercator defecto;
  TProyeccion_TM_BNG bng;
  TProyeccion_TM_Irish irish;
  TProyeccionSuecia suecia;
  struct Caso {
    const TProyeccionTransversalMercator* p;
    int datum;
    double lon, lat, x, y;
  } casos[] = {
      {&bng, bng.Datum, 1.717921581, 52.6575703, 651409.9028, 313177.2697},
      {&bng, bng.Datum, -3.2, 55.95, 325071.3271, 673641.6856},
      {&bng, bng.Datum, -0.1275, 51.5072, 529937.2110, 180412.2884},
      {&irish, irish.Datum, -6.2603, 53.3498, 315836.0480, 234696.1893},
      {&irish, irish.Datum, -8.4756, 51.8985, 167266.1905, 71906.8615},
      {&suecia, suecia.Datum, 18.0686, 59.3293, 1628638.2247, 6580847.4567},
      {&suecia, suecia.Datum, 11.9746, 57.7089, 1271568.2485, 6404658.8953},
      {&defecto, 0, 2.173403, 41.385064, 430887.7770, 4581833.8543},
      {&libre, 0, -73.9857, 40.7484, 90072.5606, 111072.9447},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.p->Nombre());
    // Indice results below zero mean a datum that was not found; stop before converting with one.
    ASSERT_GE(c.datum, 0);
    vector3D xyz = Proyecta(*c.p, c.lon, c.lat, c.datum, 42.5);
    EXPECT_NEAR(xyz.x, c.x, 0.001);
    EXPECT_NEAR(xyz.y, c.y, 0.001);
    EXPECT_EQ(xyz.z, 42.5);
    TPuntoGrados g = Inversa(*c.p, c.x, c.y, c.datum, -7.0);
    // 5e-8 degrees of latitude is about 5.6 mm on the ground, looser than the 1 mm asked of the
    // forward conversion.
    EXPECT_NEAR(g.x, c.lon, 5e-8);
    EXPECT_NEAR(g.y, c.lat, 5e-8);
    EXPECT_EQ(g.Altitud, -7.0);
  }
}

TEST_F(ProyTM, ParametersAsTextOziAndFrame) {
  TProyeccionTransversalMercator p;
  Espera_Parametros(p.Param, 3.0, 0.0, 0.0, 500000.0, 0.9996);
  EXPECT_EQ(p.Numero, 3);
  // -1 means that the projection names no datum of its own.
  EXPECT_EQ(p.Datum, -1);
  EXPECT_FALSE(p.Es_Predefinida());
  DString t;
  p.Escribe_Parametros(t);
  // Written as longitude, latitude, false northing, false easting and scale, each with eight
  // decimals and a closing comma.
  EXPECT_STREQ(t.Texto(), "3.00000000,0.00000000,0.00000000,500000.00000000,0.99960000,");

  p.Param.Meridiano_Central = -2.123456789;
  p.Param.Latitud_Origen = 49.5;
  p.Param.Falso_Norte = -100000.25;
  p.Param.Falso_Este = 400000.125;
  p.Param.Factor_Escala = 0.9996013;
  t = "3,Transversal Mercator,";
  p.Escribe_Parametros(t);
  TProyeccionTransversalMercator q;
  Vector<DString> campos = Campos(t.Texto());
  campos.Borra_Elem(0);  // the number; the name is field 0
  ASSERT_TRUE(q.Lee_Parametros(campos));
  // The text keeps eight decimals, so -2.123456789 comes back as -2.12345679; the other values fit
  // and return unchanged.
  Espera_Parametros(q.Param, -2.12345679, 49.5, -100000.25, 400000.125, 0.9996013);
  // Five values are required after the name; four are refused.
  EXPECT_FALSE(q.Lee_Parametros(Campos("Transversal Mercator,1,2,3,4")));

  // An OziExplorer setup line: latitude, longitude, scale, false easting, false northing.
  ASSERT_TRUE(q.Lee_Parametros_Ozi(Campos("Projection Setup,0.000000000,-3.000000000,0.999600000,500000.00,0.00,,,,,", true)));
  // The Ozi line has another order than the projection text, so each value must land in its own
  // field: -3 is the second number there but the first parameter here.
  Espera_Parametros(q.Param, -3.0, 0.0, 0.0, 500000.0, 0.9996);
  EXPECT_FALSE(q.Lee_Parametros_Ozi(Campos("Projection Setup,1,2,3,4")));

  TParamsProy params;
  q.Parametros(params, 1);
  ASSERT_EQ(params.Num_Elems(), 5);
  const char* titulos[] = {"Lon Origin", "Lat Origin", "False Northing", "False Easting", "Scale Factor"};
  double* valores[] = {&q.Param.Meridiano_Central, &q.Param.Latitud_Origen, &q.Param.Falso_Norte,
                       &q.Param.Falso_Este, &q.Param.Factor_Escala};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(params.Elem(i).Titulo.Texto(), titulos[i]);
    // The entries point at q's own fields, so editing through the list changes q directly.
    EXPECT_EQ(params.Elem(i).Valor_Real, valores[i]);
    EXPECT_EQ(params.Elem(i).Tipo, i < 2 ? TParamProy::Angulo : TParamProy::Real);
  }
  // Angle type 1 marks a latitude; longitudes have 0, as in the polyconic's list.
  EXPECT_EQ(params.Elem(1).Tipo_Angulo, 1);

  q.Datum = 5;
  auto c = Clon(q);
  // A clone of the free projection copies the parameters but not the datum: 5 becomes -1.
  EXPECT_EQ(c->Datum, -1);
  Espera_Parametros(static_cast<TProyeccionTransversalMercator*>(c.get())->Param, -3.0, 0.0, 0.0, 500000.0, 0.9996);

  TRectCoord r(TPuntoCoord(-170, 10), TPuntoCoord(170, 20));
  q.Dentro_de_Rango(r);
  TPuntoCoord a, b;
  r.Esquina_1(a);
  r.Esquina_2(b);
  // Cut to 90.5 degrees each side of the meridian at -3, giving -93.5 and 87.5.
  EXPECT_NEAR(a.Longitud, -93.5, 1e-9);
  EXPECT_NEAR(b.Longitud, 87.5, 1e-9);
}

TEST_F(ProyTM, UserFilesAreReadKeyByKey) {
  {
    Fichero_TM f(
        "VERSION=1\r\nPROJECTION=Transveral Mercator\r\n\r\nname=Grid of my valley\r\nLON_ORIGIN=-3,5\n"
        "LAT_ORIGIN=40.25\nSCALE_FACTOR=0.9999\nFN=-10\nFE=250000,5\nFE=250000.75\nPREFERED_DATUM=CH-1903\n");
    // This file mixes what the reader must accept: both line endings, blank lines, a key in lower
    // case, decimal commas and a repeated key. The last FE wins, so 250000.75 replaces 250000,5.
    ASSERT_TRUE(f.leido);
    EXPECT_STREQ(f.proy->Nombre(), "Grid of my valley");
    EXPECT_STREQ(f.proy->Nombre_Corto(), "Grid of my valley");
    Espera_Parametros(f.proy->Param, -3.5, 40.25, -10.0, 250000.75, 0.9999);
    EXPECT_EQ(f.proy->Datum, Indice("CH-1903"));
    EXPECT_EQ(f.proy->Numero, 100);
    auto c = Clon(*f.proy);
    auto* fc = static_cast<TProyeccion_TM_File*>(c.get());
    EXPECT_STREQ(fc->Nombre(), "Grid of my valley");
    EXPECT_STREQ(fc->Fichero.Texto(), f.proy->Fichero.Texto());
    EXPECT_EQ(fc->Numero, 100);
    // The datum read from the file, CH-1903, is not passed on to the clone.
    EXPECT_EQ(fc->Datum, -1);
    Espera_Parametros(fc->Param, -3.5, 40.25, -10.0, 250000.75, 0.9999);
    // Its projection text is its number and name: nothing written, nothing read.
    DString t;
    fc->Escribe_Parametros(t);
    EXPECT_TRUE(t.Es_Vacia());
    // Reading succeeds without taking the five values; the false easting below proves that it
    // stays as the file gave it.
    EXPECT_TRUE(fc->Lee_Parametros(Campos("x,1,2,3,4,5")));
    EXPECT_EQ(fc->Param.Falso_Este, 250000.75);
  }
  {
    Fichero_TM f("NAME=My grid", 101);
    ASSERT_TRUE(f.leido);
    EXPECT_STREQ(f.proy->Nombre(), "My grid");
    // One key is enough, even without a final line break; parameters that the file leaves out keep
    // these defaults.
    Espera_Parametros(f.proy->Param, 5.38763, 0.0, -5316592.0, 155000.0, 0.9999079);
    EXPECT_EQ(f.proy->Datum, -1);
  }
  {
    // Unknown datum names leave the projection without one.
    Fichero_TM f("NAME=x\nPREFERED_DATUM=No such datum\n");
    EXPECT_TRUE(f.leido);
    EXPECT_EQ(f.proy->Datum, -1);
  }
  // A file from a Windows editor: byte-order mark and Windows-1252 name.
  Fichero_TM bom("\xEF\xBB\xBFVERSION=1\r\nNAME=Caf\xE9\r\n");
  ASSERT_TRUE(bom.leido);
  // The mark is skipped, and the name is converted to UTF-8: the single byte E9 becomes C3 A9.
  EXPECT_STREQ(bom.proy->Nombre(), "Caf\xC3\xA9");

  // One bad line rejects the whole file, even after a valid NAME, and a file with no line that
  // counts as a key is refused too.
  const char* refusados[] = {
      "VERSION = 1\nNAME=x\n",                 // the key carries a blank
      "PROJECTION=Transverse Mercator\n",      // as the files spell it, or nothing
      "PROJECTION=transveral mercator\n",
      "VERSION=2\n",
      "NAME=x\nCOLOUR=red\n",                  // unknown key
      "NAME=x\n=3\n",
      "NAME=x\nLON_ORIGIN\n",
      "PREFERED_DATUM=WGS 84\n",               // does not count as a key seen
      "",
      "\r\n\r\n",
  };
  for (const char* texto : refusados) {
    Fichero_TM f(texto);
    EXPECT_FALSE(f.leido) << texto;
  }
  TProyeccion_TM_File nada("/nonexistent/VetraTMProy_x.dat", 100);
  // A missing file does not trouble the constructor; it is Lee that reports it by returning false.
  EXPECT_FALSE(nada.Lee());
}

TEST_F(ProyTM, FixedGridsKeepTheirValues) {
  TProyeccion_TM_BNG bng;
  TProyeccion_TM_Irish irish;
  TProyeccionSuecia suecia;
  TProyeccionHolanda holanda;
  Espera_Parametros(bng.Param, -2.0, 49.0, -100000.0, 400000.0, 0.9996012717);
  Espera_Parametros(irish.Param, -8.0, 53.5, 250000.0, 200000.0, 1.000035);
  Espera_Parametros(suecia.Param, 15.808277777778, 0.0, 0.0, 1500000.0, 1.0);
  Espera_Holanda(holanda);
  struct Caso {
    const TProyeccionVirtual* p;
    int numero;
    const char* nombre;
    const char* datum;
    // Parameters shown in the list: none for the three transverse Mercator grids, five for the
    // Dutch one.
    int params;
    // True for the British and Irish grids, whose coordinate texts begin with grid letters.
    bool zona;
  } casos[] = {{&bng, 6, "BGN (British National Grid)", "Ord Srvy Grt Britn", 0, true},
               {&irish, 7, "Irish Grid", "Ireland 1965", 0, true},
               {&suecia, 15, "Swedish Grid", "RT 90", 0, false},
               {&holanda, 22, "Dutch RD grid", "Rijksdriehoeksmeting", 5, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The table holds const pointers, but the calls below need a mutable object. The grids
    // themselves are not const, so the cast is allowed.
    auto* p = const_cast<TProyeccionVirtual*>(c.p);
    EXPECT_EQ(p->Numero, c.numero);
    EXPECT_STREQ(p->Nombre(), c.nombre);
    EXPECT_STREQ(p->Nombre_Corto(), c.nombre);
    EXPECT_EQ(p->Datum, Indice(c.datum));
    EXPECT_GE(p->Datum, 0);
    EXPECT_TRUE(p->Es_Predefinida());
    EXPECT_TRUE(p->Es_Seleccionable(1));
    EXPECT_EQ(p->Tiene_Zona(), c.zona);
    TParamsProy params;
    p->Parametros(params, 1);
    EXPECT_EQ(params.Num_Elems(), c.params);
    DString t;
    p->Escribe_Parametros(t);
    EXPECT_TRUE(t.Es_Vacia());
    // A fixed grid has nothing to read, yet must answer true so that its text is accepted; the
    // same holds for Ozi lines.
    EXPECT_TRUE(p->Lee_Parametros(Campos("x,1,2,3,4,5")));
    EXPECT_TRUE(p->Lee_Parametros_Ozi(Campos("x,1,2,3,4,5")));
    auto clon = Clon(*p);
    EXPECT_EQ(typeid(*clon), typeid(*p));
    // Unlike the free projection, a fixed grid's clone has the grid's datum.
    EXPECT_EQ(clon->Datum, Indice(c.datum));
  }
  // The Dutch grid's parameters can be edited through the frame, but a clone
  // has the grid's own values.
  TParamsProy params;
  holanda.Parametros(params, 1);
  const char* titulos[] = {"Lon Origin", "Lat Origin", "False Northing", "False Easting", "Scale Factor"};
  double* valores[] = {&holanda.Longitud_Origen, &holanda.Latitud_Origen, &holanda.Falso_Norte,
                       &holanda.Falso_Este, &holanda.Factor_Escala};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(params.Elem(i).Titulo.Texto(), titulos[i]);
    EXPECT_EQ(params.Elem(i).Valor_Real, valores[i]);
    EXPECT_EQ(params.Elem(i).Tipo, i < 2 ? TParamProy::Angulo : TParamProy::Real);
  }
  // Edited values are what it converts with: a false easting 1 km larger moves
  // every point 1 km east.
  vector3D antes = Proyecta(holanda, 6.0, 53.0, holanda.Datum);
  *params.Elem(3).Valor_Real += 1000.0;
  vector3D despues = Proyecta(holanda, 6.0, 53.0, holanda.Datum);
  // The false easting is added after scaling, so 155000 becoming 156000 moves x by exactly 1000 m
  // and leaves y alone.
  EXPECT_NEAR(despues.x - antes.x, 1000.0, 1e-6);
  EXPECT_NEAR(despues.y, antes.y, 1e-6);
  *params.Elem(0).Valor_Real = 7.0;
  *params.Elem(4).Valor_Real = 1.0;
  auto clon = Clon(holanda);
  // By now the original has another meridian, scale and false easting, and none of them may reach
  // the clone.
  Espera_Holanda(*static_cast<TProyeccionHolanda*>(clon.get()));
  // The British grid's clone keeps what its owner set.
  bng.Param.Falso_Este = 400001.0;
  auto b = Clon(bng);
  // The opposite rule to the Dutch grid: here the clone must carry the edited 400001, not the
  // grid's 400000.
  EXPECT_EQ(static_cast<TProyeccionTransversalMercator*>(b.get())->Param.Falso_Este, 400001.0);
}
