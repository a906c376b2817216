// The projection list's contents and the projection holder: creation by
// number and by name, projection texts, OziExplorer lines, image-header and
// ECW names, PRJ files, units and offsets, boxes in a projection.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <typeinfo>

#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Lista_proyecciones.h"
#include "Plat_folders.h"
#include "Polilinea3d.h"
#include "Proy_albers.h"
#include "Proy_britanica.h"
#include "Proy_ecw.h"
#include "Proy_geograficas.h"
#include "Proy_lambert.h"
#include "Proy_mercator.h"
#include "Proy_nacionales.h"
#include "Proy_tm.h"
#include "Proy_util.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Punt_utm.h"
#include "Elipsoide.h"
#include "Punt_grados.h"
#include "Rect_coord.h"
#include "Registra.h"

using namespace geo_test;

namespace {

// A program folder for the scope.
class Carpeta_Programa {
 public:
  // dir_ is declared before anterior_, so the new folder exists and the old path is saved before
  // the body switches over.
  Carpeta_Programa() : anterior_(plat::Program_Folder()) { plat::Set_Program_Folder(dir_.Path()); }
  // A destructor body runs before the members are destroyed, so the program folder is put back
  // while dir_ still exists.
  ~Carpeta_Programa() { plat::Set_Program_Folder(anterior_); }
  std::string File(const std::string& nombre) const { return dir_.File(nombre); }
  void Escribe(const std::string& nombre, const std::string& bytes) const {
    // The parent folders are made first, so a name such as projections/ecw/project.dat works in an
    // empty folder.
    std::filesystem::create_directories(std::filesystem::path(File(nombre)).parent_path());
    test::Write_File(File(nombre), bytes);
  }

 private:
  test::Temp_Dir dir_;
  std::string anterior_;
};

// The list filled from a program folder, emptied after.
class ListaLlena : public ::testing::Test {
 protected:
  void SetUp() override {
    Carga_Datums();
    // The list is global and outlives a test, so it is emptied here as well as in TearDown.
    Lista_Proyecciones.Vacia();
  }
  void TearDown() override { Lista_Proyecciones.Vacia(); }
  // Filling is a separate call because a test may first have to write its projection files into
  // the folder.
  void Llena() { Lista_Proyecciones.Llena(); }

  Config_Prueba cfg{1, 0};
  Carpeta_Programa carpeta;
};

TEST_F(ListaLlena, PrototypesInTheirFixedOrderThenUserFilesInFolderOrder) {
  // Two valid files with an invalid one between them (in sorted order).
  carpeta.Escribe("projections/VetraTMProy_a.dat", "NAME=Valley A\nLON_ORIGIN=-3\nFE=250000\n");
  // COLOUR is not an accepted key, so the whole file is refused. It must not use up a number
  // either: Valley C gets 101, not 102.
  carpeta.Escribe("projections/VetraTMProy_B.dat", "NAME=x\nCOLOUR=red\n");
  carpeta.Escribe("projections/VetraTMProy_c.dat", "NAME=Valley C\nSCALE_FACTOR=0.9999\n");
  // The name lacks the VetraTMProy_ prefix, so this file must be passed over without an entry and
  // without a line in the log.
  carpeta.Escribe("projections/Other.dat", "NAME=Not a projection file\n");
  {
    // The inner scope ends the log object before the test reads the log file.
    TRegistraGPS log;
    Llena();
  }
  // The expected count comes from the table itself, so a new prototype number there needs no
  // change here.
  const int n_fijos = sizeof(Numeros_Prototipos) / sizeof(Numeros_Prototipos[0]);
  ASSERT_EQ(Lista_Proyecciones.Num_Elems(), n_fijos + 2);
  for (int i = 0; i < n_fijos; ++i) EXPECT_EQ(Lista_Proyecciones.Numero(i), Numeros_Prototipos[i]) << i;
  EXPECT_EQ(Lista_Proyecciones.Numero(n_fijos), 100);
  EXPECT_STREQ(Lista_Proyecciones.Nombre(n_fijos), "Valley A");
  EXPECT_EQ(Lista_Proyecciones.Numero(n_fijos + 1), 101);
  EXPECT_STREQ(Lista_Proyecciones.Nombre(n_fijos + 1), "Valley C");

  std::string log = test::Read_File(carpeta.File("senderix.log"));
  std::string linea = "\r\nError reading TM proy:  " + carpeta.File("projections/VetraTMProy_B.dat") + "\r\n";
  EXPECT_NE(log.find(linea), std::string::npos) << log;
  // The search goes on from the end of the first match, which proves that only the one bad file
  // was reported.
  EXPECT_EQ(log.find("Error reading TM proy", log.find(linea) + linea.size()), std::string::npos);
}

TEST_F(ListaLlena, EachPrototypeFoundByNumberAndNameAndCloned) {
  Llena();
  struct Caso {
    int numero;
    const char* corto;
    const std::type_info& clase;
  } casos[] = {
      {19, "Automatic", typeid(TProyeccionDefault)},
      {0, "UTM", typeid(TProyeccionUTM)},
      {1, "Lat/Long", typeid(TProyeccionLatLon)},
      {3, "Transversal Mercator", typeid(TProyeccionTransversalMercator)},
      {4, "Lambert 2SP", typeid(TProyeccionLambert_2SP)},
      {5, "Lambert 1SP", typeid(TProyeccionLambert_1SP)},
      {6, "BGN (British National Grid)", typeid(TProyeccion_TM_BNG)},
      {7, "Irish Grid", typeid(TProyeccion_TM_Irish)},
      {8, "France Lambert I", typeid(TProyeccionLambert_I)},
      {12, "France Lambert II \xC3\xA9tendu", typeid(TProyeccionLambert_II_etendu)},
      {14, "Swiss Grid", typeid(TProyeccionSuiza)},
      {15, "Swedish Grid", typeid(TProyeccionSuecia)},
      {21, "Lambert ALPS", typeid(TProyeccionLambert_Alps)},
      {22, "Dutch RD grid", typeid(TProyeccionHolanda)},
      {18, "Polyconic", typeid(TProyeccionPolyconic)},
      {25, "Albers", typeid(TProyeccionAlbers)},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.numero);
    TProyeccionVirtual* p = Lista_Proyecciones.Busca_Id(k.numero);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Nombre_Corto(), k.corto);
    // typeid on the dereferenced pointer gives the class of the object itself, so a prototype
    // registered under the wrong number shows up here.
    EXPECT_EQ(typeid(*p), k.clase);
    // Number and name must lead to the very same prototype, hence the comparison of pointers.
    EXPECT_EQ(Lista_Proyecciones.Busca_Nombre(k.corto), p);
    auto c = Clon(*p);
    EXPECT_EQ(c->Numero, k.numero);
    EXPECT_EQ(typeid(*c), k.clase);
  }
  // 17, 23 and 24 have no prototype, although the holder can create them by number. 100 is the
  // first number for user files, and this test writes none.
  for (int sin_uso : {13, 16, 17, 20, 23, 24, 100}) EXPECT_EQ(Lista_Proyecciones.Busca_Numero(sin_uso), nullptr);
  // The French zones are bound to their datum by name.
  EXPECT_EQ(Lista_Proyecciones.Busca_Numero(9)->Datum, Indice("NTF France"));
}

// ---------------------------------------------------------------- the holder

class ProyeccionHolder : public ListaLlena {
 protected:
  void SetUp() override {
    // The base comes first: it loads the datums, which the French zones need because they look
    // theirs up by name while the list is filled.
    ListaLlena::SetUp();
    Llena();
  }
  TProyeccion h;
  DString error;
};

TEST_F(ProyeccionHolder, CreatedByNumber) {
  struct Caso {
    // tipo is what Tipo() reports afterwards. It differs from numero for 17 alone, where the class
    // in degrees reports 1 like the other geographic one.
    int numero, tipo;
    const std::type_info& clase;
  } casos[] = {
      {0, 0, typeid(TProyeccionUTM)},           {1, 1, typeid(TProyeccionLatLon)},
      {2, 2, typeid(TProyeccionMercator)},      {3, 3, typeid(TProyeccionTransversalMercator)},
      {4, 4, typeid(TProyeccionLambert_2SP)},   {5, 5, typeid(TProyeccionLambert_1SP)},
      {6, 6, typeid(TProyeccion_TM_BNG)},       {7, 7, typeid(TProyeccion_TM_Irish)},
      {8, 8, typeid(TProyeccionLambert_I)},     {9, 9, typeid(TProyeccionLambert_II)},
      {10, 10, typeid(TProyeccionLambert_III)}, {11, 11, typeid(TProyeccionLambert_IV)},
      {12, 12, typeid(TProyeccionLambert_II_etendu)}, {14, 14, typeid(TProyeccionSuiza)},
      {15, 15, typeid(TProyeccionSuecia)},      {17, 1, typeid(TProyeccionLatLonGrados)},
      {18, 18, typeid(TProyeccionPolyconic)},   {19, 19, typeid(TProyeccionDefault)},
      {21, 21, typeid(TProyeccionLambert_Alps)}, {22, 22, typeid(TProyeccionHolanda)},
      {23, 23, typeid(TProyeccionECEF)},        {24, 24, typeid(TProyeccionECEF)},
      {25, 25, typeid(TProyeccionAlbers)},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.numero);
    ASSERT_TRUE(h.Asigna_Tipo(k.numero));
    EXPECT_EQ(h.Tipo(), k.tipo);
    EXPECT_EQ(typeid(*h.Proyeccion()), k.clase);
    EXPECT_NE(h.Proyeccion(), Lista_Proyecciones.Busca_Numero(k.numero));  // never the prototype itself
  }
  // The holder still has Albers here, the last case of the table, which works in metres.
  EXPECT_EQ(h.Es_Metrico(), 1);
  ASSERT_TRUE(h.Asigna_Tipo(17));
  EXPECT_EQ(h.Es_Metrico(), 0);
  // An unknown number empties the holder, so the earlier projection does not stay behind after a
  // failure. The type of an empty holder is -1.
  EXPECT_FALSE(h.Asigna_Tipo(13));
  EXPECT_TRUE(h.Esta_Vacia());
  EXPECT_EQ(h.Tipo(), -1);

  // The number already held keeps the object and its parameters.
  ASSERT_TRUE(h.Asigna_Tipo(3));
  auto* tm = static_cast<TProyeccionTransversalMercator*>(h.Proyeccion());
  // The default meridian is 3, so a 9 that survives the second call shows that the object was
  // neither replaced nor reset.
  tm->Param.Meridiano_Central = 9;
  ASSERT_TRUE(h.Asigna_Tipo(3));
  EXPECT_EQ(h.Proyeccion(), tm);
  EXPECT_EQ(tm->Param.Meridiano_Central, 9);
}

TEST_F(ProyeccionHolder, CreatedByName) {
  struct Caso {
    const char* nombre;
    int tipo;
    int zona;     // for UTM
    bool norte;   // for UTM
  } casos[] = {
      {"utm", 0, 0, true},  // the list, ignoring case
      {"(UTM) Universal Transverse Mercator", 0, 0, true},
      {"(UTM) anything after the bracket", 0, 0, true},
      {"NUTM30", 0, 30, true},
      {"SUTM23", 0, 23, false},
      {"MGA55", 0, 55, false},
      {"GEODETIC", 1, 0, true},
      {"MERCATOR", 2, 0, true},
      {"TRANSVERSE MERCATOR", 3, 0, true},
      {"LAMBERT CONFORMAL CONIC", 4, 0, true},
      {"(IG) Irish Grid", 7, 0, true},
      {"(BNG) my own British grid", 6, 0, true},
      {"TMOSGB", 6, 0, true},
      {"(SUI) Swiss Grid", 14, 0, true},
      {"Polyconic (American)", 18, 0, true},
      {"(I) Lambert Nord", 8, 0, true},
      {"LM1FRA2D", 9, 0, true},
      {"(III) Lambert Sud", 10, 0, true},
      {"(IV) Corse", 11, 0, true},
      {"(SG) Swedish Grid", 15, 0, true},
      {"France Lambert II \xE9tendu", 12, 0, true},  // Windows-1252 from an older file
      {"albers", 25, 0, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    // One holder serves the whole table, so each name must also replace whatever the row before it
    // left.
    ASSERT_TRUE(h.Asigna_Nombre(k.nombre));
    EXPECT_EQ(h.Tipo(), k.tipo);
    // The cast below is valid only for type 0. For the other rows zona and norte are fillers.
    if (k.tipo == 0) {
      TZonaUTM z;
      h.Zona(z);
      EXPECT_EQ(z.Numero, k.zona);
      EXPECT_EQ(static_cast<TProyeccionUTM*>(h.Proyeccion())->Norte, k.norte ? 1 : 0);
    }
  }
  ASSERT_TRUE(h.Asigna_Nombre("geographic"));
  EXPECT_EQ(h.Es_Metrico(), 0);
  // Exact names only beyond the list.
  for (const char* malo : {"Bogus", "mga55x", "(V)", "", "Irish  Grid"}) {
    // A trailing letter, an unknown bracket, an empty text and a doubled blank must each fail. The
    // holder is also emptied, so the geographic projection set just before does not remain.
    EXPECT_FALSE(h.Asigna_Nombre(malo)) << malo;
    EXPECT_TRUE(h.Esta_Vacia());
  }
}

TEST_F(ProyeccionHolder, ProjectionTextsRoundTripForEveryPrototype) {
  // Text of UTM 31 north and of the default transverse Mercator, exactly.
  h.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  DString t;
  // Escribe_Texto appends to the text it is given, as the "x:" case below shows, so a text that is
  // used again has to be cleared first.
  h.Escribe_Texto(t);
  EXPECT_STREQ(t.Texto(), "0,UTM,31,N,");
  ASSERT_TRUE(h.Asigna_Tipo(3));
  t = "";
  h.Escribe_Texto(t);
  EXPECT_STREQ(t.Texto(), "3,Transversal Mercator,3.00000000,0.00000000,0.00000000,500000.00000000,0.99960000,");
  ASSERT_TRUE(h.Asigna_Tipo(4));
  t = "x:";
  h.Escribe_Texto(t);
  EXPECT_STREQ(t.Texto(),
               "x:4,Lambert 2SP,10.00000000,20.00000000,15.00000000,0.00000000,0.00000000,0.00000000,");

  // Every prototype with changed parameters: written, read back, equal, same text.
  for (int i = 0; i < Lista_Proyecciones.Num_Elems(); ++i) {
    int numero = Lista_Proyecciones.Numero(i);
    SCOPED_TRACE(numero);
    TProyeccion a, b;
    ASSERT_TRUE(a.Asigna_Tipo(numero));
    TParamsProy params;
    // Predefined projections keep their parameters fixed, so their rows are not asked for and
    // their text is tested as it stands.
    if (!a.Es_Predefinida()) a.Proyeccion()->Parametros(params, 0);
    // Valor_Real is null for rows that hold no real number, such as a zone, and those are skipped.
    // The others move by different amounts, 0.5 for row 0 and 1.5 for row 1, so two exchanged
    // fields would not pass unseen.
    for (int k = 0; k < params.Num_Elems(); ++k)
      if (double* v = params.Elem(k).Valor_Real) *v += 0.5 + k;
    // The values were changed through pointers, behind the projection's back, so whatever it
    // derives from them must be worked out again before use.
    a.Precalcula();
    DString texto;
    a.Escribe_Texto(texto);
    ASSERT_TRUE(b.Lee_Texto(texto.Texto(), error)) << texto.Texto() << " " << error.Texto();
    EXPECT_EQ(b.Tipo(), numero);
    EXPECT_TRUE(a.Es_Igual(b));
    DString otra;
    b.Escribe_Texto(otra);
    // Comparing the second text with the first shows that saving and reading again does not shift
    // a value.
    EXPECT_EQ(otra, texto);
  }
}

TEST_F(ProyeccionHolder, ReadingProjectionTexts) {
  // The number alone is enough, while a name without a number, as in the next case, is an error.
  ASSERT_TRUE(h.Lee_Texto("0", error));
  EXPECT_EQ(h.Tipo(), 0);
  EXPECT_FALSE(h.Lee_Texto("UTM", error));
  EXPECT_STREQ(error.Texto(), "Error reading IMP file: UTM");
  ASSERT_TRUE(h.Lee_Texto("1,Lat/Long,", error));
  EXPECT_EQ(h.Tipo(), 1);
  ASSERT_TRUE(h.Lee_Texto("19,Automatic,0", error));
  EXPECT_EQ(h.Tipo(), 19);
  // Zone 5 is set beforehand so that the 0 found below must have been written by Zona.
  TZonaUTM z(5, 'T');
  h.Zona(z);
  EXPECT_EQ(z.Numero, 0);
  ASSERT_TRUE(h.Lee_Texto("0,UTM,23,S,", error));
  EXPECT_EQ(static_cast<TProyeccionUTM*>(h.Proyeccion())->Norte, 0);
  // The name decides, not the number.
  ASSERT_TRUE(h.Lee_Texto("7,Albers,29.5,45.5,23,-96,0,0,", error));
  // 7 is the number of the Irish Grid, yet the result is Albers, 25.
  EXPECT_EQ(h.Tipo(), 25);
  EXPECT_FALSE(h.Lee_Texto("99,Nonsense,1,", error));
  EXPECT_STREQ(error.Texto(), "Error reading IMP file, projection not accepted: Nonsense");
  // A failed read leaves no projection behind, not even the Albers read just before.
  EXPECT_TRUE(h.Esta_Vacia());
  // Lambert 2SP writes six values and needs them back. With two the name is known but the
  // parameters are not complete, so the message differs from the one for an unknown name.
  EXPECT_FALSE(h.Lee_Texto("4,Lambert 2SP,1,2,", error));
  EXPECT_STREQ(error.Texto(), "Error reading IMP file: Lambert 2SP");
}

TEST_F(ProyeccionHolder, SouthernUtmFromItsTextConvertsBothWays) {
  // The text's hemisphere decides the false northing both ways, as a map
  // calibrated through such a holder needs (PROJ: 500000.000, 6681214.647).
  ASSERT_TRUE(h.Lee_Texto("0,UTM,33,S,", error));
  TZonaUTM z;
  h.Zona(z);
  EXPECT_EQ(z.Numero, 33);
  EXPECT_TRUE(z.Es_Sur());
  vector3D xyz;
  // 15 E is the central meridian of zone 33, so the easting must be 500000 and an error of
  // hemisphere would show as 10,000,000 m in y.
  ASSERT_TRUE(h.Grados_a_Proyeccion(TPuntoCoord(15, -30), xyz, 0));
  EXPECT_NEAR(xyz.x, 500000.000, 0.0005);
  EXPECT_NEAR(xyz.y, 6681214.647, 0.0005);
  TPuntoCoord c;
  ASSERT_TRUE(h.Proyeccion_a_Grados(xyz, c, 0));
  EXPECT_NEAR(c.Longitud, 15, 1e-9);
  EXPECT_NEAR(c.Latitud, -30, 1e-9);
  TPuntoGrados g;
  // The same inverse is asked of the projection directly, so the holder and the object inside it
  // are both shown to use the southern false northing.
  ASSERT_TRUE(h.Proyeccion()->Proyeccion_a_Grados(xyz, g, 0));
  EXPECT_NEAR(g.x, 15, 1e-9);
  EXPECT_NEAR(g.y, -30, 1e-9);
  DString t;
  h.Escribe_Texto(t);
  EXPECT_STREQ(t.Texto(), "0,UTM,33,S,");
  // And back to the north from a text.
  ASSERT_TRUE(h.Lee_Texto("0,UTM,33,N,", error));
  // The holder was southern a moment ago. Nothing of that may remain: 30 N must give 3318785.353.
  ASSERT_TRUE(h.Grados_a_Proyeccion(TPuntoCoord(15, 30), xyz, 0));
  EXPECT_NEAR(xyz.y, 10000000 - 6681214.647, 0.0005);
  ASSERT_TRUE(h.Proyeccion_a_Grados(xyz, c, 0));
  EXPECT_NEAR(c.Latitud, 30, 1e-9);
}

TEST_F(ProyeccionHolder, OziExplorerLines) {
  ASSERT_TRUE(h.Lee_Ozi("Map Projection,Lambert Conformal Conic,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No",
                        "Projection Setup,,-100,,500000,100000,40,50,,,", error));
  auto* l = dynamic_cast<TProyeccionLambert_2SP*>(h.Proyeccion());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Longitud_Origen, -100);
  EXPECT_EQ(l->Falso_Este, 500000);
  EXPECT_EQ(l->Paralelo_2, 50);
  // The setup line leaves the latitude of origin blank, and 45 is the middle of the two parallels,
  // (40 + 50) / 2.
  EXPECT_EQ(l->Latitud_Origen, 45);
  EXPECT_FALSE(h.Lee_Ozi("Map Projection", "", error));
  EXPECT_STREQ(error.Texto(), "Error reading MAP file.");
  EXPECT_FALSE(h.Lee_Ozi("Map Projection,Gnomonic,PolyCal,No", "", error));
  EXPECT_STREQ(error.Texto(), "Error reading MAP file: projection not compatible with Senderix: Gnomonic");

  DString nombre, setup;
  ASSERT_TRUE(h.Asigna_Tipo(0));
  ASSERT_TRUE(h.Escribe_Ozi(nombre, setup, error));
  EXPECT_STREQ(nombre.Texto(), "(UTM) Universal Transverse Mercator");
  // Every field is empty: the zone of a UTM projection has no place in the setup line.
  EXPECT_STREQ(setup.Texto(), ",,,,,,,,,");
  ASSERT_TRUE(h.Asigna_Tipo(4));
  // Lambert 2SP can be read from these lines, as above, but not written to them.
  EXPECT_FALSE(h.Escribe_Ozi(nombre, setup, error));
  EXPECT_STREQ(error.Texto(), "This Senderix version does not accept saving this proyection for Ozi");
}

TEST_F(ProyeccionHolder, ImageHeaderNamesKeepTheHemisphere) {
  struct Caso {
    TProyeccionVirtual* p;
    const char* nombre;  // null: no name
  } casos[] = {
      {new TProyeccionUTM(31, true), "NUTM31"},  {new TProyeccionUTM(5, true), "NUTM05"},
      {new TProyeccionUTM(23, false), "SUTM23"}, {new TProyeccionLatLon, "GEOGRAPHIC"},
      {new TProyeccion_TM_BNG, "TMOSGB"},        {new TProyeccionLambert_2SP, nullptr},
      {new TProyeccionDefault, nullptr},
  };
  for (const Caso& k : casos) {
    // The objects made in the table are handed to the holder, and nothing here deletes them. k.p
    // is used below only while the holder still has it.
    h.Asigna_Proyeccion(k.p);
    // The old content shows whether a name replaces the text or is added to it.
    DString t("old");
    ASSERT_EQ(h.Nombre_ECW(t), k.nombre != nullptr) << k.p->Numero;
    // Without a name there is nothing to read back, so the round trip is for named projections
    // only.
    if (!k.nombre) continue;
    EXPECT_STREQ(t.Texto(), k.nombre);
    TProyeccion leido;
    ASSERT_TRUE(leido.Lee_DEM(t.Texto(), error));
    EXPECT_EQ(leido.Tipo(), h.Tipo());
    if (h.Tipo() == 0) {
      EXPECT_EQ(static_cast<TProyeccionUTM*>(leido.Proyeccion())->Norte,
                static_cast<TProyeccionUTM*>(h.Proyeccion())->Norte);
      TZonaUTM a, b;
      h.Zona(a);
      leido.Zona(b);
      EXPECT_EQ(a.Numero, b.Numero);
    }
  }
  EXPECT_FALSE(h.Lee_DEM("ALBERS_EQ", error));
  EXPECT_STREQ(error.Texto(), "Error reading DEM, projection not accepted: ALBERS_EQ");
}

TEST_F(ProyeccionHolder, EcwNamesThroughTheTables) {
  DString tipo("t"), parametros("p");
  // project.dat has not been written yet, so this is the case of a missing table.
  EXPECT_FALSE(Busca_Proyeccion_ECW("LM2TEST", error, tipo, parametros));
  EXPECT_STREQ(error.Texto(), "File project.dat not found");
  // Each line gives a name and a kind, and the kind names a second .dat file in the same folder
  // with the parameters. LM2TEST has blanks around it and a spare field, LONE has no kind,
  // LM2NOLINE is absent from its second file, and the file of GHOST does not exist.
  carpeta.Escribe("projections/ecw/project.dat",
                  "LONE\r\n  LM2TEST ,lamcon2,extra\r\nNUTM31,tm\r\nLM2NOLINE,lamcon2\r\nGHOST,missing\r\n"
                  "SPACED, lamcon2\r\nTWICE\r\nTWICE,lamcon2\r\nnutm50,tm\r\n");
  // LM2OTHER stands first so that a search that simply took the first line would be noticed.
  carpeta.Escribe("projections/ecw/lamcon2.dat",
                  "LM2OTHER,1,2\nLM2TEST,49,44,3,46.5,700000,6600000\nTWICE,45,40,2,42,600000,2200000\n");
  ASSERT_TRUE(Busca_Proyeccion_ECW("LM2TEST", error, tipo, parametros));
  EXPECT_STREQ(tipo.Texto(), "lamcon2");
  // The parameters are the whole line, name included, and not just the numbers after it.
  EXPECT_STREQ(parametros.Texto(), "LM2TEST,49,44,3,46.5,700000,6600000");
  EXPECT_FALSE(Busca_Proyeccion_ECW("NOPE", error, tipo, parametros));
  EXPECT_STREQ(error.Texto(), "Projection not found in the ECW project.dat file");
  EXPECT_FALSE(Busca_Proyeccion_ECW("LONE", error, tipo, parametros));
  // The name is in project.dat but has no line in lamcon2.dat, so the message speaks of the dat
  // files in general.
  EXPECT_FALSE(Busca_Proyeccion_ECW("LM2NOLINE", error, tipo, parametros));
  EXPECT_STREQ(error.Texto(), "Projection not found in the ecw dat files");
  EXPECT_FALSE(Busca_Proyeccion_ECW("GHOST", error, tipo, parametros));
  EXPECT_EQ(error.Texto(), "File " + carpeta.File("projections/ecw/missing.dat") + " not found");
  EXPECT_STREQ(tipo.Texto(), "lamcon2");  // unchanged by failures
  // The kind is the field as it stands, blanks included.
  EXPECT_FALSE(Busca_Proyeccion_ECW("SPACED", error, tipo, parametros));
  EXPECT_EQ(error.Texto(), "File " + carpeta.File("projections/ecw/ lamcon2.dat") + " not found");
  // A matching line without a comma is passed over for a later one.
  ASSERT_TRUE(Busca_Proyeccion_ECW("TWICE", error, tipo, parametros)) << error.Texto();
  // The first TWICE line has no kind, so lamcon2 can only come from the second one.
  EXPECT_STREQ(tipo.Texto(), "lamcon2");
  EXPECT_STREQ(parametros.Texto(), "TWICE,45,40,2,42,600000,2200000");
  // Names match with their letter case.
  EXPECT_FALSE(Busca_Proyeccion_ECW("NUTM50", error, tipo, parametros));
  EXPECT_STREQ(error.Texto(), "Projection not found in the ECW project.dat file");

  // The holder: the Lambert reader declines, the names known here decide.
  EXPECT_FALSE(h.Lee_ECW("LM2TEST", error));
  EXPECT_STREQ(error.Texto(), "Error reading ECW, projection not accepted: LM2TEST");
  // A success must clear the message left by an earlier failure.
  error = "stale";
  // project.dat gives this name the kind tm, and there is no tm.dat in the folder. The read
  // succeeds all the same, because the holder knows the name itself.
  ASSERT_TRUE(h.Lee_ECW("NUTM31", error));
  EXPECT_STREQ(error.Texto(), "");
  ASSERT_TRUE(h.Lee_ECW("LM2FRANC", error));
  EXPECT_EQ(h.Tipo(), 9);
}

// A PRJ file written and read back, compared byte for byte.
class ProyeccionPRJ : public ProyeccionHolder {
 protected:
  // Error texts come from the language file.
  void SetUp() override {
    ProyeccionHolder::SetUp();
    // The real language file is copied into the temporary program folder after the base SetUp,
    // which leaves that folder as the current one.
    carpeta.Escribe("idioma.def", test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/idioma.def"));
    DString e;
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, e)) << e.Texto();
  }
  void TearDown() override {
    // The language sections are global, like the list, and would otherwise carry over into later
    // tests.
    Idioma_Def_GPS.Quita_Secciones();
    ProyeccionHolder::TearDown();
  }
  // The name passed is that of the image, map.tif. Graba_PRJ changes the extension itself, so the
  // file read back is map.PRJ.
  std::string Graba(const TProyeccion& p, int datum) {
    std::string nombre = carpeta.File("map.tif");
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(p.Graba_PRJ(nombre.c_str(), error, datum)) << error.Texto();
    return test::Read_File(carpeta.File("map.PRJ"));
  }
  bool Lee(TProyeccion& p, int& datum) {
    TFicheroQOR f;
    EXPECT_TRUE(f.Abre(carpeta.File("map.PRJ").c_str(), MODO_LEER | MODO_TEXTO));
    // The result is handed back unchecked, so a test can also expect a failure here.
    return p.Lee_PRJ(f, error, datum);
  }
};

TEST_F(ProyeccionPRJ, UtmBothHemispheres) {
  h.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  EXPECT_EQ(Graba(h, 0),
            "Projection    UTM\r\nZone          31\r\nDatum         WGS 84\r\nZunits        METERS\r\n"
            "Units         METERS\r\n");
  TProyeccion leido;
  // -5 is no datum index, so the 0 found below must come from the file.
  int datum = -5;
  ASSERT_TRUE(Lee(leido, datum));
  EXPECT_EQ(datum, 0);
  TZonaUTM z;
  leido.Zona(z);
  EXPECT_EQ(z.Numero, 31);
  EXPECT_EQ(static_cast<TProyeccionUTM*>(leido.Proyeccion())->Norte, 1);

  // A southern zone reads back southern: the same position, not 10,000 km off.
  h.Asigna_Proyeccion(new TProyeccionUTM(23, false));
  std::string s = Graba(h, 0);
  // The hemisphere travels as the sign of the zone: 23 south is written -23, and a plain 23 would
  // be read as north.
  EXPECT_NE(s.find("Zone          -23\r\n"), std::string::npos) << s;
  ASSERT_TRUE(Lee(leido, datum));
  leido.Zona(z);
  EXPECT_EQ(z.Numero, 23);
  vector3D a(0, 0, 0), b(0, 0, 0);
  ASSERT_TRUE(h.Grados_a_Proyeccion(TPuntoCoord(-45, -23), a, 0));
  ASSERT_TRUE(leido.Grados_a_Proyeccion(TPuntoCoord(-45, -23), b, 0));
  EXPECT_NEAR(a.y, b.y, 1e-6);
}

TEST_F(ProyeccionPRJ, UnwritableFolder) {
  ASSERT_TRUE(h.Asigna_Tipo(1));
  std::string nombre = carpeta.File("no/such/folder/map.tif");
  // The missing folder is not created, and the message names the PRJ file, not the image.
  EXPECT_FALSE(h.Graba_PRJ(nombre.c_str(), error, 0));
  EXPECT_EQ(error.Texto(), "Error creating file " + carpeta.File("no/such/folder/map.PRJ"));
}

TEST_F(ProyeccionPRJ, GeographicOtherProjectionsAndOffsets) {
  ASSERT_TRUE(h.Asigna_Tipo(1));
  // A geographic projection is written with DD for its units, while its heights stay in metres.
  EXPECT_EQ(Graba(h, Indice("NTF France")),
            "Projection    GEOGRAPHIC\r\nDatum         NTF France\r\nZunits        METERS\r\nUnits         DD\r\n");
  TProyeccion leido;
  int datum = -1;
  ASSERT_TRUE(Lee(leido, datum));
  EXPECT_EQ(leido.Tipo(), 1);
  EXPECT_EQ(datum, Indice("NTF France"));

  // An offset of z only still writes both shifts.
  ASSERT_TRUE(h.Asigna_Tipo(25));
  h.Offset = vector3D(0, 0, 1);
  // Albers has no name of its own in this format, so the line carries the holder's full projection
  // text, number and parameters included.
  std::string s = Graba(h, 0);
  EXPECT_EQ(s,
            "Projection    25,Albers,30.00000000,45.00000000,30.00000000,0.00000000,0.00000000,0.00000000,\r\n"
            "Datum         WGS 84\r\nZunits        METERS\r\nUnits         METERS\r\n"
            "Xshift        0.0\r\nYshift        0.0\r\n");
  h.Offset = vector3D(1500.25, -20, 0);
  s = Graba(h, 0);
  EXPECT_NE(s.find("Xshift        1500.2"), std::string::npos);
  ASSERT_TRUE(Lee(leido, datum));
  EXPECT_EQ(leido.Tipo(), 25);
  // One decimal is kept in the file, so 1500.25 comes back as 1500.2 and 5 cm are lost. The whole
  // number -20 is not affected.
  EXPECT_EQ(leido.Offset.x, 1500.2);
  EXPECT_EQ(leido.Offset.y, -20);

  // A name with blanks in the projection text.
  ASSERT_TRUE(h.Asigna_Tipo(12));
  h.Offset = vector3D(0, 0, 0);
  EXPECT_TRUE(Graba(h, 0).starts_with("Projection    12,France Lambert II \xC3\xA9tendu,\r\nDatum "));
  // The name itself contains blanks, so the reader cannot end the value at the first blank after
  // the key.
  ASSERT_TRUE(Lee(leido, datum));
  EXPECT_EQ(leido.Tipo(), 12);

  // Tabs as separators, an unknown datum.
  carpeta.Escribe("map.PRJ", "Projection\tTMOSGB\nUnits\tMETERS\nDatum\tNo Such Datum\n");
  EXPECT_FALSE(Lee(leido, datum));
  // The projection had already been read when the datum failed, so the holder is not empty after
  // this false. A caller has to go by the result and not by the holder's state.
  EXPECT_EQ(leido.Tipo(), 6);
  EXPECT_STREQ(error.Texto(), "Datum not found: No Such Datum");
  carpeta.Escribe("map.PRJ", "Projection    Gnomonic\n");
  EXPECT_FALSE(Lee(leido, datum));
  EXPECT_STREQ(error.Texto(), "Error reading DEM, projection not accepted: Gnomonic");
}

// Many points in one call give what the free UTM conversion gives each of
// them in the holder's zone, bit for bit, with the holder's units and offset
// after; other projections the same as point by point.
TEST_F(ProyeccionHolder, ArraysConvertAsPointByPoint) {
  // Longitudes -1.2, 8.9 and 179 lie outside zone 31, which runs from 0 to 6 E, and -33 is south
  // of the equator. The points are still converted in the holder's zone and hemisphere, not in
  // their own.
  const TPuntoCoord puntos[] = {{3.5, 45, 100},   {-1.2, 41.3, 0}, {8.9, 60.1, 5},
                                {2.0, -33.0, 0},  {179.0, 10.0, 0}, {3.0, 0.0, 0}};
  constexpr size_t n = std::size(puntos);
  for (const bool norte : {true, false}) {
    SCOPED_TRACE(norte);
    h.Asigna_Proyeccion(new TProyeccionUTM(31, norte));
    // The second turn of the loop finds the holder with the feet and the offset of the first, so
    // both are set back.
    h.Unidad_XY = TProyeccion::Unidad_Metros;
    h.Offset = vector3D(0, 0, 0);
    vector2D xy[n];
    bool ok[n];
    ASSERT_TRUE(h.Grados_a_XY(puntos, xy, n, 0, ok));
    TZonaUTM zona;
    // The zone is taken from the projection, with its letter, so the free function below works in
    // the same hemisphere.
    h.Proyeccion()->Zona(zona);
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(ok[i]);
      TPuntoUTM u;
      DString e;
      ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(puntos[i].Longitud, puntos[i].Latitud), u, 0, 0, e, &zona));
      EXPECT_EQ(xy[i].x, u.x);
      EXPECT_EQ(xy[i].y, u.y);
      vector2D uno;
      ASSERT_TRUE(h.Grados_a_XY(puntos[i], uno, 0));
      EXPECT_EQ(uno.x, u.x);
      EXPECT_EQ(uno.y, u.y);
    }
    h.Unidad_XY = 14;  // feet
    h.Offset = vector3D(1000, 2000, 0);
    vector2D pies[n];
    ASSERT_TRUE(h.Grados_a_XY(puntos, pies, n, 0));
    for (size_t i = 0; i < n; ++i) {
      vector2D uno;
      ASSERT_TRUE(h.Grados_a_XY(puntos[i], uno, 0));
      EXPECT_EQ(pies[i].x, uno.x);
      EXPECT_EQ(pies[i].y, uno.y);
      // The units come first and the offset after, so the offset counts in feet: 500000 m is
      // 1640419.948 ft, and less 1000 that is 1639419.948.
      EXPECT_NEAR(pies[i].x, xy[i].x / 0.3048 - 1000, 1e-6);
    }
  }
  // A projection without a batch of its own goes point by point.
  h.Asigna_Proyeccion(new TProyeccionTransversalMercator());
  h.Unidad_XY = TProyeccion::Unidad_Metros;
  h.Offset = vector3D(0, 0, 0);
  vector2D xy[n];
  bool ok[n];
  // The overall result is not asserted, because points this far from the meridian may not convert.
  // What counts is that each flag agrees with the single call.
  h.Grados_a_XY(puntos, xy, n, 0, ok);
  for (size_t i = 0; i < n; ++i) {
    vector3D uno(0, 0, 0);
    EXPECT_EQ(h.Grados_a_Proyeccion(puntos[i], uno, 0), ok[i]);
    EXPECT_EQ(xy[i].x, uno.x);
    EXPECT_EQ(xy[i].y, uno.y);
  }
  // An empty holder converts nothing.
  TProyeccion vacia;
  EXPECT_FALSE(vacia.Grados_a_XY(puntos, xy, n, 0, ok));
  // The flag must be written even when there is no projection, or the array would keep the values
  // of the call before.
  EXPECT_FALSE(ok[0]);
  // With no points nothing can fail, so the result is true even for an empty holder.
  EXPECT_TRUE(vacia.Grados_a_XY(puntos, xy, 0, 0));
}

TEST_F(ProyeccionHolder, UnitsOffsetAndAltitudeFactor) {
  h.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  vector3D metros(0, 0, 0);
  ASSERT_TRUE(h.Grados_a_Proyeccion(TPuntoCoord(3.5, 45, 100), metros, 0));
  EXPECT_EQ(metros.z, 100);

  h.Unidad_XY = 14;  // feet
  h.Offset = vector3D(1000, 2000, 55);
  h.Factor_Altitud = 2;
  vector3D pies(0, 0, 0);
  ASSERT_TRUE(h.Grados_a_Proyeccion(TPuntoCoord(3.5, 45, 100), pies, 0));
  EXPECT_NEAR(pies.x, metros.x / 0.3048 - 1000, 1e-6);
  EXPECT_NEAR(pies.y, metros.y / 0.3048 - 2000, 1e-6);
  // The altitude is only multiplied, 100 * 2 = 200. The z offset of 55 takes no part, or this
  // would be 145.
  EXPECT_EQ(pies.z, 200);
  TPuntoCoord c;
  // The inverse undoes the steps in reverse order: it adds the offset, turns feet into metres, and
  // halves the altitude back to 100.
  ASSERT_TRUE(h.Proyeccion_a_Grados(pies, c, 0));
  EXPECT_NEAR(c.Longitud, 3.5, 1e-9);
  EXPECT_NEAR(c.Latitud, 45, 1e-8);
  EXPECT_FLOAT_EQ(c.Altitud, 100);
  vector2D xy;
  ASSERT_TRUE(h.Grados_a_XY(TPuntoCoord(3.5, 45, 100), xy, 0));
  EXPECT_EQ(xy.x, pies.x);
  ASSERT_TRUE(h.XY_a_Grados(xy, c, 0));
  EXPECT_NEAR(c.Latitud, 45, 1e-8);

  // Copia: projection, units and offset, not the altitude factor.
  TProyeccion otra;
  // The factor is set to a value different from h's 2, so a copy that took it along would be seen.
  otra.Factor_Altitud = 3;
  otra.Copia(&h);
  EXPECT_EQ(otra.Unidad_XY, 14);
  EXPECT_EQ(otra.Offset.y, 2000);
  EXPECT_EQ(otra.Factor_Altitud, 3);
  // The copy has an object of its own. That is why the change of zone below touches otra and
  // leaves h in zone 31.
  EXPECT_NE(otra.Proyeccion(), h.Proyeccion());
  // Equal whatever the offsets; different zones are not.
  otra.Offset = vector3D(0, 0, 0);
  EXPECT_TRUE(otra.Es_Igual(h));
  otra.Asigna_Zona(TZonaUTM(32, 'T'));
  EXPECT_FALSE(otra.Es_Igual(h));
  // Copying from null is allowed and empties the holder.
  otra.Copia(nullptr);
  EXPECT_TRUE(otra.Esta_Vacia());
  EXPECT_FALSE(otra.Es_Igual(h));

  // An empty holder converts nothing and scales by one.
  EXPECT_FALSE(otra.Grados_a_Proyeccion(TPuntoCoord(3, 45), metros, 0));
  EXPECT_FALSE(otra.Proyeccion_a_Grados(metros, c, 0));
  // Zeros beforehand, so the ones below must have been written by the call.
  double fx = 0, fy = 0;
  otra.Factores_Escala(TPuntoCoord(3, 45), fx, fy);
  EXPECT_EQ(fx, 1.0);
  EXPECT_EQ(fy, 1.0);
  EXPECT_FALSE(otra.Precalcula());
  EXPECT_EQ(otra.Datum_Propio(), -1);
  EXPECT_EQ(otra.Texto_Descripcion(), "");
  ASSERT_TRUE(otra.Asigna_Tipo(7));
  EXPECT_EQ(otra.Datum_Propio(), Indice("Ireland 1965"));
}

TEST_F(ProyeccionHolder, NumberInBinaryFilesAndTransverseMercatorByMeridian) {
  h.Asigna_TM(-9);
  // Western meridians are negative, and the sign must be kept.
  EXPECT_EQ(static_cast<TProyeccionTransversalMercator*>(h.Proyeccion())->Param.Meridiano_Central, -9);
  std::string nombre = carpeta.File("n.bin");
  {
    TFicheroQOR f;
    ASSERT_TRUE(f.Abre(nombre.c_str(), MODO_ESCRIBIR | MODO_BINARIO));
    ASSERT_TRUE(h.Graba_Numero(f));
    // The file is closed before it is read back, so that all its bytes are on disk.
    ASSERT_TRUE(f.Cierra());
  }
  // The number takes four bytes with the lowest first. The length is given because a plain C
  // string would end at the first zero.
  EXPECT_EQ(test::Read_File(nombre), std::string("\x03\0\0\0", 4));
  TProyeccion leido;
  TFicheroQOR f;
  ASSERT_TRUE(f.Abre(nombre.c_str(), MODO_LEER | MODO_BINARIO));
  ASSERT_TRUE(leido.Lee_Numero(f));
  // The file holds the number and no parameters, so the meridian -9 is not expected back, only the
  // type.
  EXPECT_EQ(leido.Tipo(), 3);
}

TEST_F(ProyeccionHolder, BoxesInAProjection) {
  h.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  TRectCoord caja(TPuntoCoord(2, 44), TPuntoCoord(4, 46));
  TRectangulo2D r;
  caja.Rect_Proyeccion(r, h);
  vector3D sw(0, 0, 0), ne(0, 0, 0);
  h.Grados_a_Proyeccion(TPuntoCoord(2, 44), sw, -1);
  h.Grados_a_Proyeccion(TPuntoCoord(4, 46), ne, -1);
  EXPECT_EQ(r.xIzq, std::min(sw.x, ne.x));
  // y grows to the north, so the upper edge comes from the north-east corner and the lower one
  // from the south-west.
  EXPECT_EQ(r.ySup, ne.y);
  EXPECT_EQ(r.yInf, sw.y);

  TPolilinea3D contorno;
  // A point put in beforehand shows that the outline replaces the old content: five points are
  // expected, not six.
  contorno.Anyade_Punto(vector3D(9, 9, 9));
  caja.Contorno_Proyeccion(contorno, h);
  ASSERT_EQ(contorno.Num_Puntos(), 5);
  EXPECT_EQ(contorno.Puntos.Elem(0).x, sw.x);
  EXPECT_EQ(contorno.Puntos.Elem(1).x, ne.x);
  // The second corner combines ne.x with sw.y. The outline is thus the upright rectangle around
  // the two projected corners, and not the projection of 4 E 44 N, which lies further east because
  // the meridians converge to the north.
  EXPECT_EQ(contorno.Puntos.Elem(1).y, sw.y);
  EXPECT_EQ(contorno.Puntos.Elem(2).y, ne.y);
  // The fifth point repeats the first, which closes the outline.
  EXPECT_EQ(contorno.Puntos.Elem(4).x, sw.x);
  EXPECT_EQ(contorno.Puntos.Elem(4).z, 0);

  TRectCoord otra(TPuntoCoord(3, 45), TPuntoCoord(5, 47)), lejos(TPuntoCoord(10, 50), TPuntoCoord(11, 51));
  TRectCoord cruce;
  TRectCoord::Interseccion_Proyeccion(cruce, caja, otra, h);
  ASSERT_TRUE(cruce.Valido);
  TPuntoGrados g;
  ASSERT_TRUE(cruce.Esquina2.Calcula_Grados(g, -1));
  // The lower of the two north edges, 46 and 47, bounds the overlap. The boxes are cut in
  // projected metres and not in degrees, hence the margin of 0.01 degrees.
  EXPECT_NEAR(g.y, 46, 0.01);
  TRectCoord::Interseccion_Proyeccion(cruce, caja, lejos, h);
  // cruce was valid after the call before, so a pair without overlap must clear the mark.
  EXPECT_FALSE(cruce.Valido);

  TPuntoCoord corte;
  ASSERT_TRUE(caja.Corte_Segmento(TPuntoCoord(3, 45), TPuntoCoord(3, 50), corte, h));
  // The segment starts inside the box and runs north along 3 E, so it leaves through the top edge
  // near 46.
  EXPECT_NEAR(corte.Latitud, 46, 0.02);
  EXPECT_NEAR(corte.Longitud, 3, 0.01);
  // A box that was never given corners cannot be cut, so the answer is false.
  EXPECT_FALSE(TRectCoord().Corte_Segmento(TPuntoCoord(3, 45), TPuntoCoord(3, 50), corte, h));

  TRectCoord desde;
  desde.Asigna_Rectangulo_Proyeccion(r, h, -1);
  ASSERT_TRUE(desde.Valido);
  ASSERT_TRUE(desde.Esquina1.Calcula_Grados(g, -1));
  // Esquina1 is the south-west corner, so the trip from degrees to metres and back should return
  // its latitude of 44.
  EXPECT_NEAR(g.y, 44, 0.01);
}

}  // namespace
