// The file dialogs through a scripted platform handler: the filter entries of
// the dialog types, the name shown and completed, the format ids returned,
// the folders remembered and the recent lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "Config_util.h"
#include "Dialogo_fichero.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace {

class DialogoFichero : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    anterior_ = config;
    config = cfg_.get();
    Vacia_Directorios_Dialogo();
    Pon_PlugIns_Dialogo(nullptr, nullptr);
  }
  void TearDown() override {
    config = anterior_;
    Pon_PlugIns_Dialogo(nullptr, nullptr);
    Vacia_Directorios_Dialogo();
  }
  test::Dialogos_Guion& Guion() { return *instalado_.guion; }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  test::Guion_Instalado instalado_;
};

// A plug-in side that declares one type of each kind, "Test kind k" with
// extension "tk<k>".
void Filtro_Prueba(int tipo, TVecDatosSubtipo& s, DString& filtro, bool) {
  const std::string ext = "tk" + std::to_string(tipo);
  s.Anyade_PlugIn(("Test kind " + std::to_string(tipo)).c_str(), ext.c_str(), filtro);
}
bool Es_Tipo_Prueba(const char* fichero, int tipo) {
  return TStringNomFitx(fichero).Es_Extension(("tk" + std::to_string(tipo)).c_str());
}

TEST_F(DialogoFichero, SavingShowsTheBareNameUnderItsEntryAndCompletesTheChosenOne) {
  Guion().Confirma("/data/day1", 2);  // the GPX entry of the track save list
  TStringNomFitx nombre("/data/day1.igc");
  int id = -5;
  ASSERT_TRUE(Dialogo_Fichero(0, nombre, DIALOGO_GUARDAR, "Save &track", nullptr, nullptr, &id));
  const auto& p = Guion().Peticiones.at(0);
  EXPECT_EQ(p.mode, plat::File_Dialog_Request::Save);
  EXPECT_EQ(p.file_name, "day1");
  EXPECT_EQ(p.folder, "/data");
  EXPECT_EQ(p.title, "Save track");
  ASSERT_EQ(p.filters.size(), 12u);
  EXPECT_EQ(p.selected_filter, 1);
  EXPECT_EQ(p.filters[1].first, "Tracks (*.IGC)");
  EXPECT_EQ(p.filters[1].second, "*.IGC");
  EXPECT_EQ(p.filters[2].first, "GPX files (*.gpx)");
  EXPECT_EQ(p.filters[11].second, "*.E00");
  EXPECT_STREQ(nombre.Texto(), "/data/day1.GPX");
  EXPECT_EQ(id, 11);

  // A typed extension stays, whatever entry is selected; a name ending in "."
  // takes only the extension.
  struct Caso {
    const char* escrito;
    const char* final_;
  } casos[] = {{"/data/day1.txt", "/data/day1.txt"}, {"/data/day2.", "/data/day2.GPX"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.escrito);
    Guion().Confirma(c.escrito, 2);
    TStringNomFitx n("/data/day1.igc");
    ASSERT_TRUE(Dialogo_Fichero(0, n, DIALOGO_GUARDAR));
    EXPECT_STREQ(n.Texto(), c.final_);
  }
}

// Saving a waypoint file read from peaks.gpx: the bare name is shown under
// the GPX entry, and the name that comes back keeps the file's own lower-case
// extension, or names the file that is there when the dialog completed it in
// upper case: no second file beside it.
TEST_F(DialogoFichero, SavingAFileAgainKeepsItsOwnExtensionCase) {
  const std::string peaks = carpeta_.File("peaks.gpx");
  test::Write_File(peaks, "<gpx/>");
  struct Caso {
    const char* nombre;
    std::string elegido;
  };
  const Caso casos[] = {
      {"the bare name accepted", carpeta_.File("peaks")},
      {"the dialog's completion in upper case", carpeta_.File("peaks.GPX")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Guion().Peticiones.clear();
    Guion().Confirma(c.elegido, -1);
    TStringNomFitx nombre(peaks.c_str());
    ASSERT_TRUE(Dialogo_Fichero(4, nombre, DIALOGO_GUARDAR));
    const auto& p = Guion().Peticiones.at(0);
    EXPECT_EQ(p.file_name, "peaks");
    ASSERT_GE(p.selected_filter, 0);
    EXPECT_NE(p.filters.at(size_t(p.selected_filter)).second.find("GPX"), std::string::npos)
        << p.filters.at(size_t(p.selected_filter)).second;
    EXPECT_EQ(std::string(nombre.Texto()), peaks);
  }
  // A new name takes the entry's extension as it is written.
  Guion().Confirma(carpeta_.File("other"), -1);
  TStringNomFitx nombre(peaks.c_str());
  ASSERT_TRUE(Dialogo_Fichero(4, nombre, DIALOGO_GUARDAR));
  EXPECT_EQ(std::string(nombre.Texto()), carpeta_.File("other.gpx"));
}

TEST_F(DialogoFichero, MapsOpenWithTheAllFormatsEntryFirstAndOpenAirLast) {
  Pon_PlugIns_Dialogo(Filtro_Prueba, Es_Tipo_Prueba);
  Guion().Respuestas_Fichero.push_back([](const plat::File_Dialog_Request& p, plat::File_Dialog_Result& r) {
    r.files = {"/maps/airspace.txt"};
    r.filter = int(p.filters.size()) - 1;
    return true;
  });
  TStringNomFitx nombre;
  int id = 0;
  ASSERT_TRUE(Dialogo_Fichero(2, nombre, DIALOGO_ABRIR, nullptr, nullptr, nullptr, &id));
  EXPECT_EQ(id, 203);
  const auto& p = Guion().Peticiones.at(0);
  EXPECT_EQ(p.mode, plat::File_Dialog_Request::Open);
  // 13 formats, the plug-in's map type, the all-formats entry and OpenAir.
  ASSERT_EQ(p.filters.size(), 16u);
  EXPECT_EQ(p.filters[0].first.rfind("Map definitions (*.imp,*.rmap,*.mpv,*.mpvf,*.hmap,*.ecw", 0), 0u)
      << p.filters[0].first;
  EXPECT_NE(p.filters[0].second.find("*.tk2"), std::string::npos);
  EXPECT_EQ(p.filters[0].second.find("TXT"), std::string::npos);
  EXPECT_EQ(p.filters[14].first, "Test kind 2 (*.tk2)");
  EXPECT_EQ(p.filters[15].first, "OpenAir maps (*.txt)");
  EXPECT_EQ(p.filters[15].second, "*.TXT");
  EXPECT_EQ(p.selected_filter, 0);
  EXPECT_STREQ(nombre.Texto(), "/maps/airspace.txt");
}

TEST_F(DialogoFichero, MapImportEntriesAndIdsAgreeInOrder) {
  Pon_PlugIns_Dialogo(Filtro_Prueba, Es_Tipo_Prueba);
  const int esperados[] = {300, 301, 20000};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Guion().Confirma("/maps/sheet", i);
    TStringNomFitx nombre;
    int id = -7;
    ASSERT_TRUE(Dialogo_Fichero(28, nombre, DIALOGO_ABRIR, nullptr, nullptr, nullptr, &id));
    EXPECT_EQ(id, esperados[i]);
  }
  const auto& p = Guion().Peticiones.at(0);
  ASSERT_EQ(p.filters.size(), 3u);
  EXPECT_EQ(p.filters[0].second, "*.SID *.ECW *.BMP *.JPG *.TIF *.INF *.PNG *.gif *.ras *.rs");
  EXPECT_EQ(p.filters[1].second, "*.dwg *.dxf");
  EXPECT_EQ(p.filters[2].first, "Test kind 6 (*.tk6)");
}

TEST_F(DialogoFichero, CurrentNamesGiveTheFileNameField) {
  struct Caso {
    const char* nombre;
    const char* campo;
  } casos[] = {
      {"http://example.org/w.wpt", ""}, {"/data/a|b.wpt", ""}, {"a:b", "a_b"}, {"/data/w1.wpt", "w1.wpt"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TStringNomFitx n(c.nombre);
    EXPECT_FALSE(Dialogo_Fichero(4, n, DIALOGO_ABRIR));
    EXPECT_EQ(Guion().Peticiones.back().file_name, c.campo);
  }
}

TEST_F(DialogoFichero, ASecondDialogOpensWhereTheFirstChoiceWas) {
  namespace fs = std::filesystem;
  const std::string configurada = carpeta_.File("tracks"), elegida = carpeta_.File("flights");
  fs::create_directories(configurada);
  fs::create_directories(elegida);
  config->Vuelos.Set_Valor(configurada.c_str());
  test::Write_File(elegida + "/DAY1.IGC", "x");
  Guion().Confirma(elegida + "/DAY1.IGC", 1);
  TStringNomFitx n;
  ASSERT_TRUE(Dialogo_Fichero(0, n, DIALOGO_ABRIR));
  EXPECT_EQ(Guion().Peticiones.at(0).folder, configurada);
  EXPECT_FALSE(Dialogo_Fichero(0, n = TStringNomFitx(), DIALOGO_ABRIR));
  EXPECT_EQ(Guion().Peticiones.at(1).folder, elegida);
  // The file went to the general and the track recent lists.
  EXPECT_STREQ(config->Recent_Files.Recent.Elem(0).Texto(), (elegida + "/DAY1.IGC").c_str());
  EXPECT_STREQ(config->Recent_Tracks.Elem(0).Texto(), (elegida + "/DAY1.IGC").c_str());
  // Another type keeps its own folder.
  EXPECT_FALSE(Dialogo_Fichero(4, n, DIALOGO_ABRIR));
  EXPECT_NE(Guion().Peticiones.at(2).folder, elegida);
}

TEST_F(DialogoFichero, SeveralFilesComeBackCompleted) {
  Guion().Respuestas_Fichero.push_back([](const plat::File_Dialog_Request& p, plat::File_Dialog_Result& r) {
    EXPECT_EQ(p.mode, plat::File_Dialog_Request::Open_Several);
    r.files = {"/w/a.wpt", "/w/b.gpx"};
    r.filter = 0;
    return true;
  });
  TStringNomFitx n;
  Vector<TStringNomFitx> nombres;
  ASSERT_TRUE(Dialogo_Fichero(4, n, DIALOGO_ABRIR_VARIOS, nullptr, &nombres));
  ASSERT_EQ(nombres.Num_Elems(), 2);
  EXPECT_STREQ(nombres.Elem(1).Texto(), "/w/b.gpx");
  EXPECT_STREQ(n.Texto(), "/w/a.wpt");
}

TEST_F(DialogoFichero, AnUnknownTypeAnswersWithItsBox) {
  TStringNomFitx n("x.trk");
  EXPECT_FALSE(Dialogo_Fichero(12, n, DIALOGO_ABRIR));
  ASSERT_EQ(Guion().Cajas.size(), 1u);
  EXPECT_EQ(Guion().Cajas[0].Caption, "Unknown extension ");
  EXPECT_TRUE(Guion().Peticiones.empty());
  // Routes of another edition than the flight one have no contest entry.
  config->TipoPrograma.Set_Valor(1);
  EXPECT_FALSE(Dialogo_Fichero(5, n, DIALOGO_ABRIR));
  EXPECT_EQ(Guion().Peticiones.back().filters.size(), 3u);
}

TEST(TipoElementoExtension, ClassifiesByExtension) {
  Pon_PlugIns_Dialogo(Filtro_Prueba, Es_Tipo_Prueba);
  struct Caso {
    const char* fichero;
    int tipo;
  } casos[] = {{"a.GPX", 19}, {"/x/b.igz", 0}, {"c.DAT", 6}, {"d.jpg", 36}, {"e.TXT", 8},
               {"f.rte", 1},  {"g.upt", 3},    {"h.zna", 10}, {"i.vob", 37}, {"j", -1},
               {"k.tk2", 8},  {"l.tk9", 3},    {"m.tk8", 0},  {"n.tk3", 6},  {"o.tk7", -1}, {"p.shp", 8}, {"q.tx", -1},
               // A plug-in's vector map opens as a map.
               {"r.tk6", 8}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    EXPECT_EQ(Tipo_Elemento_Extension(c.fichero), c.tipo);
  }
  Pon_PlugIns_Dialogo(nullptr, nullptr);
  EXPECT_EQ(Tipo_Elemento_Extension("k.tk2"), -1);
  EXPECT_TRUE(Es_Tipo_Track(33));
  EXPECT_FALSE(Es_Tipo_Track(1));
  EXPECT_TRUE(Es_Tipo_Cartografia(31));
  EXPECT_FALSE(Es_Tipo_Cartografia(0));
}

TEST(VecDatosSubtipo, AllFormatsEntryListsEveryExtensionInFront) {
  TVecDatosSubtipo v;
  DString filtro;
  EXPECT_TRUE(v.Anyade_Formato(13, filtro));
  EXPECT_FALSE(v.Anyade_Formato(22, filtro));
  EXPECT_TRUE(v.Anyade_Formato(1, filtro));
  v.Anyade_Todos("All", filtro);
  EXPECT_STREQ(filtro.Texto(),
               "All (*.kmz,*.kml,*.igc)|*.KMZ;*.KML;*.IGC|Google Earth Track Files (*.kmz)|*.KMZ;*.KML|"
               "Tracks (*.IGC)|*.IGC");
  EXPECT_EQ(v.Busca_Tipo(-1), 0);
  EXPECT_EQ(v.Busca_Extension("x/TRACK.kml"), 1);
  EXPECT_EQ(v.Busca_Extension("noext"), -1);
  EXPECT_EQ(v.Busca_Tipo(1), 2);
}

}  // namespace

// A folder remembered in the settings of another installation (a copied
// gps.ini) that is not on this disk gives way to the file's own folder, else
// the start folder; a remembered folder that exists still wins.
TEST_F(DialogoFichero, ARememberedFolderThatIsGoneFallsBackToTheFilesOwnFolder) {
  namespace fs = std::filesystem;
  const std::string antes = fs::current_path().string();
  fs::current_path(carpeta_.Path());
  fs::create_directories(carpeta_.File("vuelos"));
  fs::create_directories(carpeta_.File("recordada"));
  struct Caso {
    std::string recordada;  // [Directorios] Vuelos
    const char* nombre;     // the track's file name, as the caller passes it
    std::string esperada;
  } casos[] = {
      {"/old/senderix/tracks", "vuelos/dia1.igc", carpeta_.File("vuelos")},
      {"/old/senderix/tracks", "dia1.igc", carpeta_.Path()},
      {"/old/senderix/tracks", "", carpeta_.Path()},
      {carpeta_.File("recordada"), "dia1.igc", carpeta_.File("recordada")},
      {"/old/senderix/tracks", "/data/dia1.igc", "/data"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.recordada) + " " + c.nombre);
    config->Vuelos.Set_Valor(c.recordada.c_str());
    TStringNomFitx n(c.nombre);
    EXPECT_FALSE(Dialogo_Fichero(0, n, DIALOGO_GUARDAR));
    EXPECT_EQ(Guion().Peticiones.back().folder, c.esperada);
  }
  // A folder remembered in this run that is gone since.
  fs::create_directories(carpeta_.File("borrada"));
  test::Write_File(carpeta_.File("borrada/DIA2.IGC"), "x");
  Guion().Confirma(carpeta_.File("borrada/DIA2.IGC"), 1);
  TStringNomFitx n;
  ASSERT_TRUE(Dialogo_Fichero(0, n, DIALOGO_ABRIR));
  fs::remove_all(carpeta_.File("borrada"));
  TStringNomFitx m("vuelos/dia3.igc");
  EXPECT_FALSE(Dialogo_Fichero(0, m, DIALOGO_GUARDAR));
  EXPECT_EQ(Guion().Peticiones.back().folder, carpeta_.File("vuelos"));
  fs::current_path(antes);
}

// Every dialog kind, opening and saving, with a plug-in side present: the
// filter lines, default extension and folder, against the kept list.
TEST_F(DialogoFichero, EveryKindOffersItsKeptFiltersExtensionAndFolder) {
  Pon_PlugIns_Dialogo(Filtro_Prueba, Es_Tipo_Prueba);
  std::string actual;
  for (int tipo = -1; tipo <= 56; ++tipo)
    for (bool guardar : {false, true}) {
      DString filtro, ext, carpeta;
      TVecDatosSubtipo subtipos;
      int indice = -7;
      if (!Filtro_Dialogo(tipo, filtro, ext, carpeta, guardar, "/v/day.igc", subtipos, &indice)) continue;
      std::string dir = carpeta.Texto();
      const std::string base = carpeta_.Path();
      if (dir.rfind(base, 0) == 0) dir = "<home>" + dir.substr(base.size());
      if (dir == std::filesystem::current_path().string()) dir = "<cwd>";
      if (dir.rfind(plat::Program_Folder(), 0) == 0) dir = "<program>" + dir.substr(plat::Program_Folder().size());
      actual += std::to_string(tipo) + (guardar ? " save" : " open") + " | " + ext.Texto() + " | " + dir + " | " +
                std::to_string(indice) + " | " + std::to_string(subtipos.Num_Elems()) + "\n  " + filtro.Texto() + "\n";
    }
  const std::string esperado = test::Read_File(test::Fixture("dialog_filters.txt"));
  EXPECT_EQ(actual, esperado);
}
