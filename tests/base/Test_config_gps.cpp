// The program's configuration over gps.ini: the whole key table with its
// defaults, the values every start forces, the port records, the recent files,
// the data folders and reading settings from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Idioma_util.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Test_util.h"
#include "Vectorq.h"

namespace {

namespace fs = std::filesystem;

// A program folder of its own with the configuration built over it.
class ConfigGps : public idioma_test::Entorno {
 protected:
  // Builds no configuration yet, so a test can write its own gps.ini before calling Crea.
  void SetUp() override {
    Entorno::SetUp();
    ini = dir.File("gps.ini");
  }
  void TearDown() override {
    // The configuration goes while the program folder, log and dialog handler of the base fixture
    // are still in place.
    cfg.reset();
    plat::Ini_Forget(ini);
    Entorno::TearDown();
  }
  // Starts the program's configuration afresh over what the file holds now. The previous object is
  // destroyed first, so references taken from an earlier call are dead after this one.
  TConfig& Crea() {
    cfg.reset();
    plat::Ini_Forget(ini);
    cfg = std::make_unique<TConfig>(ini.c_str());
    return *cfg;
  }
  // Flushes pending writes before reading, and returns a marker for a missing key so that it
  // differs from a present key with an empty value.
  std::string Lee(const char* seccion, const char* clave) {
    plat::Ini_Flush(ini);
    auto v = plat::Ini_Read(ini, seccion, clave);
    return v ? *v : "<absent>";
  }

  std::string ini;
  std::unique_ptr<TConfig> cfg;
};

// One row of the expected table: a section, a key in it and the stored text.
struct Clave {
  std::string seccion, clave, valor;
};

// Reads rows of the form section|key|value, skipping blank lines and those starting with #. Just
// the first two bars split, so Play|Speed|a|b gives the value a|b. Every other line must hold both
// bars.
std::vector<Clave> Tabla_Primera_Ejecucion() {
  std::ifstream f(test::Fixture("gps_ini_primera.txt"));
  std::vector<Clave> r;
  for (std::string l; std::getline(f, l);) {
    if (l.empty() || l[0] == '#') continue;
    const size_t a = l.find('|'), b = l.find('|', a + 1);
    std::string v = l.substr(b + 1);
    // The fixture spells the byte 0xFF as the four characters \xFF; the first one in a value is
    // turned back into that single byte.
    if (const size_t p = v.find("\\xFF"); p != std::string::npos) v.replace(p, 4, "\xFF");
    r.push_back({l.substr(0, a), l.substr(a + 1, b - a - 1), v});
  }
  return r;
}

}  // namespace

// Compares a first run with the fixture table three ways: the value of each key, the keys of each
// section, and the position of the sections in the file.
TEST_F(ConfigGps, FirstRunWritesEveryKeyOfTheTableInOrderAndNoMemoryOnlyOne) {
  Crea();
  plat::Ini_Flush(ini);
  // Forgetting the file after the flush makes the checks below work from what was stored rather
  // than from what the configuration left in memory.
  plat::Ini_Forget(ini);
  const std::vector<Clave> tabla = Tabla_Primera_Ejecucion();
  // Stops here if the fixture is missing or cut short, as the loops below would pass on an empty
  // table.
  ASSERT_EQ(tabla.size(), 457u);
  std::map<std::string, std::vector<std::string>> esperadas;
  std::vector<std::string> secciones;
  for (const Clave& c : tabla) {
    SCOPED_TRACE(c.seccion + " " + c.clave);
    EXPECT_EQ(Lee(c.seccion.c_str(), c.clave.c_str()), c.valor);
    // The map sorts by name, so the order in which sections first appear is kept apart in
    // secciones.
    if (esperadas.find(c.seccion) == esperadas.end()) secciones.push_back(c.seccion);
    esperadas[c.seccion].push_back(c.clave);
  }
  // Every section holds exactly the table's keys, in the table's order.
  for (const std::string& s : secciones) EXPECT_EQ(plat::Ini_Keys(ini, s), esperadas[s]) << s;
  // These settings live in memory, so a first run must leave no key for them.
  for (auto [s, k] : {std::pair{"Play", "Enviar_Pos_Animacion"}, {"Play", "Enviar_Pos_AnimacionPDA"},
                      {"GPRS", "GPRS_Sending_Enabled"}, {"GPRS", "GPRS_Sending_Host"},
                      {"GPRS", "GPRS_Web_Host"}})
    EXPECT_EQ(Lee(s, k), "<absent>") << k;
  // The sections come in the table's order too.
  const std::string texto = test::Read_File(ini);
  size_t anterior = 0;
  for (const std::string& s : secciones) {
    const size_t p = texto.find("[" + s + "]");
    ASSERT_NE(p, std::string::npos) << s;
    // Adding one lets the first section stand at offset 0, where p and anterior are both 0.
    EXPECT_GT(p + 1, anterior) << s;
    anterior = p;
  }
}

// The file starts with values that contradict the forced ones. Three forced settings are written
// back, while the GPRS ones and the animation setting leave the file's text alone.
TEST_F(ConfigGps, EveryStartForcesItsSixValuesAndKeepsPresentEmptyKeys) {
  test::Write_File(ini,
                   "[Mapa]\nPintar_en_BitmapBase=0\n[3D]\nSee_3d_Tracks=0\n[Registro]\nTipoPrograma=4\n"
                   "[GPRS]\nGPRS_Sending_Enabled=1\nGPRS_Web_Host=elsewhere\n[Balizas]\nSimbolo=\n"
                   "[Play]\nEnviar_Pos_Animacion=7\n");
  TConfig& c = Crea();
  EXPECT_TRUE(c.Pintar_en_BitmapBase.Valor());
  EXPECT_TRUE(c.See_3d_Tracks.Valor());
  EXPECT_EQ(c.TipoPrograma.Valor(), 1);
  EXPECT_FALSE(c.GPRS_Sending_Enabled.Valor());
  EXPECT_STREQ(c.GPRS_Web_Host.Valor(), TConfig::Host_Broadcast);
  EXPECT_STREQ(c.GPRS_Sending_Host.Valor(), TConfig::Host_Broadcast);
  EXPECT_EQ(c.Enviar_Pos_Animacion.Valor(), 0) << "memory only: the file is not read";
  EXPECT_STREQ(c.Simbolo.Valor(), "") << "a present empty key is not replaced by its default";
  EXPECT_EQ(Lee("Mapa", "Pintar_en_BitmapBase"), "1");
  EXPECT_EQ(Lee("3D", "See_3d_Tracks"), "1");
  EXPECT_EQ(Lee("Registro", "TipoPrograma"), "1");
  EXPECT_EQ(Lee("GPRS", "GPRS_Web_Host"), "elsewhere") << "memory only: never written";
  EXPECT_EQ(Lee("Balizas", "Simbolo"), "");
  EXPECT_EQ(Lee("Play", "Enviar_Pos_Animacion"), "7");
}

// Goes through a port record as text first, then through the list stored under [Com], where
// saving, gaps, insertion and removal are checked by reading the file back.
TEST_F(ConfigGps, PortRecordsReadTheirFieldsAndEmptySlotsStayEmpty) {
  struct Caso {
    const char* texto;
    bool leido;
    int puerto, indice, baudios;
    const char* nombre;
    bool elipsoidal;
  } casos[] = {
      {"1,2,0,9600,-2,-2,0,0", true, 2, 0, 9600, "", false},
      {"1,2,5,9600,-2,-2,0,0,NMEA,1", true, 2, 0, 9600, "NMEA", true},
      {"1,2,5,9600,-2,-2,0,0,NMEA", true, 2, 5, 9600, "", false},  // 9 fields: no name yet
      {"1,-102,3,-1,-2,-2,4,1.5,Garmin,0", true, -102, 0, -1, "Garmin", false},
      {"1,2,0,9600,-2,-2,0", false, 0, 0, -1, "", false},  // 7 fields
      {"", false, 0, 0, -1, "", false},
  };
  // Eight fields are the least that can be read. The name and the height flag come in together
  // with a tenth field, and the stored index 5 then reads as 0; with nine fields the index stays 5
  // and the name is ignored. A refused text leaves the values of a new record.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TConfigPuerto p;
    EXPECT_EQ(p.Lee(c.texto), c.leido);
    EXPECT_EQ(p.Puerto, c.puerto);
    EXPECT_EQ(p.Indice_Protocolo, c.indice);
    EXPECT_EQ(p.Baudios, c.baudios);
    EXPECT_STREQ(p.Nombre_Protocolo.Texto(), c.nombre);
    EXPECT_EQ(p.Alturas_Elipsoidales, c.elipsoidal);
    if (c.leido) {
      EXPECT_EQ(p.Ultimo_Puerto, c.puerto) << "the search starts where the device was";
    }
  }
  TConfigPuerto v;
  v.Lee("1,-102,3,-1,-2,-2,4,1.5,Garmin,0");
  EXPECT_EQ(v.Datum, 4);
  EXPECT_EQ(v.Ajuste_Vertical, 1.5);
  // Writing does not bring the index 3 of the text back: it goes out as 0 beside the name.
  EXPECT_STREQ(v.Texto().Texto(), "1,-102,0,-1,-2,-2,4,1.5,Garmin,0");

  // Slot 1 is present but empty, so the list has three places and two records.
  test::Write_File(ini, "[Com]\ntotal_puertos=3\nconfig0=1,2,5,9600,-2,-2,0,0,NMEA,1\nconfig1=\n"
                        "config2=1,-103,0,-1,-2,-2,0,0,Vetra-Friends,0\n");
  TConfigPuertos& l = Crea().Puertos;
  EXPECT_EQ(l.Num(), 3);
  EXPECT_EQ(l.Get_Puerto(0).Puerto, 2);
  EXPECT_FALSE(l.Existe(1));
  try {
    // The failure line is reached just when nothing is thrown. An empty slot and a position past
    // the end carry different codes, 8 and 7.
    l.Get_Puerto(1);
    ADD_FAILURE() << "an empty slot throws";
  } catch (const TXErrorVectoresDG& e) {
    EXPECT_EQ(e.Codigo, 8);
  }
  try {
    l.Get_Puerto(3);
    ADD_FAILURE() << "past the list throws";
  } catch (const TXErrorVectoresDG& e) {
    EXPECT_EQ(e.Codigo, 7);
  }
  // The port is stored one below its COM number, so com7 becomes 6, and lower case is accepted.
  l.Pon_Puerto(0, "com7", "Garmin", 4800);
  EXPECT_EQ(l.Get_Puerto(0).Puerto, 6);
  l.Pon_Puerto(0, "bluetooth", "NMEA", 9600);
  EXPECT_EQ(l.Get_Puerto(0).Puerto, 6) << "an unknown port text leaves the port alone";
  l.Pon_Puerto(0, "USB", "Garmin", -1);
  EXPECT_EQ(l.Get_Puerto(0).Puerto, TConfigPuerto::Puerto_USB);
  EXPECT_EQ(Lee("Com", "config1"), "") << "saving writes the empty slot as an empty text";
  // The final 1 is the height flag read from the file: the three changes of port, protocol and
  // rate did not touch it.
  EXPECT_EQ(Lee("Com", "config0"), "1,-102,0,-1,-2,-2,0,0,Garmin,1");
  EXPECT_EQ(Lee("Com", "config2"), "1,-103,0,-1,-2,-2,0,0,Vetra-Friends,0");

  // Removing the empty slot closes the gap, so the Internet record moves from 2 to 1.
  l.Borra(1);
  EXPECT_EQ(Lee("Com", "total_puertos"), "2");
  EXPECT_EQ(l.Get_Puerto(1).Puerto, TConfigPuerto::Puerto_Internet);
  TConfigPuerto nuevo;
  EXPECT_EQ(nuevo.Baudios, -1) << "a new record takes the protocol's rate";
  // Inserting at the front pushes the USB record from 0 to 1 and the Internet record to 2, which
  // is why the next step takes slot 2.
  l.Inserta(nuevo, 0);
  EXPECT_EQ(l.Num(), 3);
  EXPECT_EQ(l.Get_Puerto(1).Puerto, TConfigPuerto::Puerto_USB);
  l.Pon_Unico(l.Get_Puerto(2));
  EXPECT_EQ(Lee("Com", "total_puertos"), "1");
  EXPECT_EQ(Lee("Com", "config0"), "1,-103,0,-1,-2,-2,0,0,Vetra-Friends,0");

  // A new program with a list it cannot read still has a first record.
  test::Write_File(ini, "[Com]\ntotal_puertos=2\nconfig0=1,2\n");
  // Two fields are too few for a record, yet slot 0 is filled with a default one on port 0, while
  // slot 1 stays empty. The list used above belonged to the configuration that Crea has just
  // destroyed.
  TConfigPuertos& n = Crea().Puertos;
  EXPECT_TRUE(n.Existe(0));
  EXPECT_EQ(n.Get_Puerto(0).Puerto, 0);
  EXPECT_FALSE(n.Existe(1));
}

// Serial ports are shown one above their stored number, so 2 reads as COM3, and the negative
// numbers have names of their own.
TEST_F(ConfigGps, PortDescriptionsNameTheProtocolAndThePort) {
  // The descriptions use texts of the language file, which has to be in the test's program folder
  // before the language is set.
  fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def", dir.File("idioma.def"));
  DString e;
  ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, e)) << e.Texto();
  struct Caso {
    int puerto;
    const char* esperado;
  } casos[] = {{2, "NMEA on COM3"}, {-102, "NMEA on USB"}, {-101, "NMEA on Automatic search"},
               {-103, "NMEA on Internet"}};
  for (const Caso& c : casos) {
    TConfigPuerto p;
    p.Puerto = c.puerto;
    p.Nombre_Protocolo = "NMEA";
    EXPECT_STREQ(TConfigPuertos::Descripcion(p).Texto(), c.esperado);
  }
  // Without a name, the protocol list names the record's index.
  Pon_Lista_Protocolos([](const char* n) { return std::string(n) == "Garmin" ? 3 : -1; },
                       [](int i) -> const char* { return i == 3 ? "Garmin" : nullptr; });
  // The port is not set here, so its default of 0 gives COM1. The name is left empty to make the
  // description ask the protocol list for index 3.
  TConfigPuerto p;
  p.Indice_Protocolo = 3;
  EXPECT_STREQ(TConfigPuertos::Descripcion(p).Texto(), "Garmin on COM1");
  TConfigPuertos& l = Crea().Puertos;
  l.Pon_Puerto(0, "COM2", "Garmin", 9600);
  // The first function of the list turned the name Garmin into this index.
  EXPECT_EQ(l.Get_Puerto(0).Indice_Protocolo, 3);
  // The protocol list and the language texts are outside what the fixture restores, so they are
  // removed here for the tests that follow.
  Pon_Lista_Protocolos(nullptr, nullptr);
  Idioma_Def_GPS.Quita_Secciones();
}

TEST_F(ConfigGps, RecentFilesKeepDocumentsAndTheLastOfEachKind) {
  TConfig& c = Crea();
  // Set before the cases, so that the last one lies inside the temporary folder and is refused
  // despite its extension.
  c.Temporal.Set_Valor((dir.Path() + "/temp/").c_str());
  struct Caso {
    std::string nombre;
    bool anadido;
    const char* last_track;
    const char* last_maps;
  } casos[] = {
      {"/data/a.TRK", true, "/data/a.TRK", ""},
      {"/data/b.jpg", false, "/data/a.TRK", ""},
      {"/data/sin_extension", false, "/data/a.TRK", ""},
      {"/data/c.igc", true, "/data/a.TRK", ""},
      {"/data/d.mpr", true, "/data/a.TRK", "/data/d.mpr"},
      {"/data/e.Csv", false, "/data/a.TRK", "/data/d.mpr"},
      {dir.Path() + "/temp/f.trk", false, "/data/a.TRK", "/data/d.mpr"},
  };
  // The cases build on one another: a refused file leaves both last names as the case before set
  // them. The .igc file enters the list without becoming the last track, and the extension is
  // accepted in capitals.
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    EXPECT_EQ(c.Recent_Files.Anade(k.nombre.c_str()), k.anadido);
    EXPECT_STREQ(c.Recent_Files.Last_Track.Valor(), k.last_track);
    EXPECT_STREQ(c.Recent_Files.Last_Maps.Valor(), k.last_maps);
  }
  EXPECT_STREQ(c.Recent_Files.Recent.Elem(0).Texto(), "/data/d.mpr");
  EXPECT_STREQ(c.Recent_Files.Recent.Elem(2).Texto(), "/data/a.TRK");
  // The newest file comes first, and the empty places are written too: nine commas for ten slots.
  EXPECT_EQ(Lee("Files", "Recent"), "/data/d.mpr,/data/c.igc,/data/a.TRK,,,,,,,");
  EXPECT_EQ(Lee("Files", "Last_Track"), "/data/a.TRK");
}

// Defaults become folders under the program folder, while a path given by the user stays as
// written, even without a final slash.
TEST_F(ConfigGps, ResolvingFoldersMakesEveryDotFolderUnderTheProgramFolder) {
  // Covers settings that must not be resolved, and an old install folder which is expected to end
  // up in the list of map folders instead.
  test::Write_File(ini, "[Directorios]\nBalizas=/elsewhere/wpts\ndir_maps_inst2=D:\\install\n"
                        "[Iconos]\nNom_Icono_Parado=C:\\old\\icons\\down.ico\n");
  TConfig& c = Crea();
  c.Resuelve_Carpetas();
  const std::string p = dir.Path();
  struct Caso {
    TstringConfig& variable;
    std::string esperado;
  } casos[] = {
      {c.Vuelos, p + "/tracks/"},
      {c.Mapas_Directorios, p + "/maps/"},
      {c.IconsPlay, p + "/symbols/IconsPlay/"},
      {c.CouseTrackIcons, p + "/symbols/garmintrack/"},
      {c.Temporal, p + "/temp/"},
      {c.CacheWebMaps, p + "/temp/cache/"},
      {c.Balizas, "/elsewhere/wpts"},
      {c.Perfiles, ""},
      {c.Nom_Icono_Volando, p + "/symbols/IconsPlay/HG.ico"},
      {c.Nom_Icono_Parado, "C:\\old\\icons\\down.ico"},
      {c.dir_maps_inst2, ""},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.variable.Clave().Texto());
    EXPECT_EQ(std::string(k.variable.Valor()), k.esperado);
    // Expected values ending in a slash are the folders that had to be created; the icon files and
    // the user's own paths are not looked for on disk.
    if (!k.esperado.empty() && k.esperado.back() == '/') {
      EXPECT_TRUE(fs::is_directory(k.esperado));
    }
  }
  // The old setting D:\install is now empty, and its drive has given the second map folder
  // D:\maps.
  ASSERT_EQ(c.Dir_Mapas.Num(), 2);
  EXPECT_STREQ(c.Dir_Mapas.Carpeta(0).Texto(), (p + "/maps/").c_str());
  EXPECT_STREQ(c.Dir_Mapas.Carpeta(1).Texto(), "D:\\maps");
  EXPECT_EQ(Lee("Directorios", "Maps2"), p + "/maps/;D:\\maps");
  EXPECT_EQ(Lee("Directorios", "Vuelos"), p + "/tracks/");
  EXPECT_TRUE(cajas->vistas.empty());

  // A relative icon name goes into the icons folder.
  c.Nom_Icono_Parado.Set_Valor("caido2.ico");
  // A second pass resolves the new relative name and is given a configuration whose folders are
  // already absolute.
  c.Resuelve_Carpetas();
  EXPECT_EQ(std::string(c.Nom_Icono_Parado.Valor()), p + "/symbols/IconsPlay/caido2.ico");
}

TEST_F(ConfigGps, AFolderThatCannotBeMadeLeavesItsSettingEmpty) {
  TConfig& c = Crea();
  // A plain file already has the name, so a directory cannot be created there.
  test::Write_File(dir.File("tracks"), "a file where the folder should be");
  // A dot asks for the default folder, which puts the setting in need of resolving again.
  c.Vuelos.Set_Valor(".");
  EXPECT_FALSE(c.Resuelve_Carpeta(c.Vuelos, "tracks"));
  EXPECT_STREQ(c.Vuelos.Valor(), "");
}

// A worker reads texts while the main thread changes them: every copy is one
// whole value (the sanitizer catches a read of freed memory).
TEST_F(ConfigGps, WorkersReadTextsAndNumbersWhileTheMainThreadChangesThem) {
  TConfig& c = Crea();
  // The two texts differ greatly in length, so a copy mixing old and new contents would match
  // neither.
  const std::string largo(300, 'x');
  std::atomic<bool> fin{false};
  std::atomic<int> malos{0};
  std::thread lector([&] {
    while (!fin.load()) {
      const DString t = c.Comanda_NMEA_MovingMap.Copia();
      // The empty text is allowed because the reader may run before the first change. The number
      // has no such extra case, so its default must be 2 or 5 too.
      if (t.Vista() != "" && t.Vista() != "a" && t.Vista() != largo) ++malos;
      const int n = c.Intervalo_Grabacion.Valor();
      if (n != 2 && n != 5) ++malos;
      LOGFONT f;
      // The font is not compared; the call is there to overlap with Set_Fuente below.
      c.Form_Font.Get_Fuente(f);
    }
  });
  plat::Ini_Batch lote(ini);  // the writes stay in memory: the test is about the reads
  for (int i = 0; i < 300; ++i) {
    c.Comanda_NMEA_MovingMap.Set_Valor(i % 2 ? "a" : largo.c_str());
    c.Intervalo_Grabacion.Set_Valor(i % 2 ? 5 : 2);
    LOGFONT f = TFontConfig::Fuente_Defecto();
    f.lfHeight = 10 + i % 5;
    c.Form_Font.Set_Fuente(f);
  }
  // The reader uses locals of this test by reference, so it is stopped and joined before they go
  // away.
  fin = true;
  lector.join();
  EXPECT_EQ(malos.load(), 0);
}

// The whole file a first run writes, byte for byte: sections, keys, their order
// and the stored form of every kind of value.
TEST_F(ConfigGps, FirstRunWritesTheDefaultFileByteForByte) {
  TConfig& c = Crea();
  // Every key written is bound to one variable, and no variable twice.
  const std::vector<Clave> tabla = Tabla_Primera_Ejecucion();
  // With as many variables as rows and a match for each row, a variable missing from the table
  // would show up as a wrong count.
  EXPECT_EQ(c.Num_Variables(), int(tabla.size()));
  for (const Clave& k : tabla) {
    const TvarConfig* v = c.Busca_Variable(k.seccion.c_str(), k.clave.c_str());
    EXPECT_TRUE(v && v->Clave() == k.clave.c_str()) << k.seccion << " " << k.clave;
  }
  // The configuration is gone before the file is read, so nothing it still had to write is left
  // out of the comparison.
  cfg.reset();
  plat::Ini_Forget(ini);
  EXPECT_EQ(test::Read_File(ini), test::Read_File(test::Fixture("gps_defaults.ini")));
}

// A user's file, complete and with values of every kind changed: each variable
// reads its own key, and reading writes nothing back.
TEST_F(ConfigGps, AUsersFileReadsIntoTypedValuesAndIsLeftAsItWas) {
  // Kept in memory as the reference for the last check, which compares the file with it after the
  // configuration has closed.
  const std::string fixture = test::Read_File(test::Fixture("gps_user.ini"));
  test::Write_File(ini, fixture);
  TConfig& c = Crea();

  EXPECT_EQ(c.num_idioma.Valor(), 3);
  EXPECT_EQ(c.Color_Balizas.Valor(), 0xFF0000);
  EXPECT_EQ(c.Tipo_Relleno_Zonas.Valor(), 2) << "a key named apart from its member";
  EXPECT_EQ(c.Activate_Broadcast.Valor(), 1) << "a key with a blank";
  EXPECT_EQ(c.Enviar_Pos_Animacion.Valor(), 0) << "memory only: the file is not read";

  EXPECT_EQ(c.Escala_Rejilla_UTM.Valor(), 1000.5);
  EXPECT_EQ(c.Brightness_Night_Map.Valor(), -12.25);
  EXPECT_EQ(c.Masa_Objeto.Valor(), 95.5);

  EXPECT_FALSE(c.Ver_Hints_Mapa.Valor());
  EXPECT_TRUE(c.Pinta_Rejilla_UTM.Valor());
  EXPECT_TRUE(c.Draw_Circle.Valor()) << "an unchanged default";

  // A comma inside a plain text is part of the value and does not split it as in a list.
  EXPECT_STREQ(c.Simbolo.Valor(), "Flag, Red");
  // The value comes back with a real line break between the two commands.
  EXPECT_STREQ(c.Comanda_NMEA_MovingMap.Valor(), "$PGRMO,,2\r\n$PGRMO,GPRMC,1");
  EXPECT_STREQ(c.Nom_Usuario.Valor(), "Jos\u00e9 Mar\u00eda") << "Windows-1252 of older versions";

  LOGFONT f;
  c.Fuente_Balizas.Get_Fuente(f);
  EXPECT_STREQ(f.lfFaceName, "Courier New");
  EXPECT_EQ(f.lfHeight, 16);
  EXPECT_EQ(f.lfWeight, 700);
  EXPECT_EQ(f.lfItalic, 1);
  EXPECT_EQ(f.lfPitchAndFamily, 49);
  c.Fuente_Graficas.Get_Fuente(f);
  EXPECT_STREQ(f.lfFaceName, "Arial") << "the same key in another section";

  EXPECT_EQ(c.Last_Search_New_Version.Get_Valor().Segundos(),
            TTemps::TTemps_Fecha(2024, 3, 15, 10, 20, 30).Segundos());
  // An interval may exceed a day without wrapping: 36 h 30 min 15 s is 131415 seconds.
  EXPECT_EQ(c.Scan_forMaps_Interval.Get_Valor().Segundos(), 36 * 3600 + 30 * 60 + 15);

  EXPECT_STREQ(c.Recent_Tracks.Elem(1).Texto(), "/data/b.igc");
  // An empty place in a recent list reads as no entry.
  EXPECT_FALSE(c.Recent_Maps.Tiene_Entrada(0));
  ASSERT_EQ(c.Dir_Mapas.Num(), 2);
  EXPECT_STREQ(c.Dir_Mapas.Carpeta(1).Texto(), "/media/usb/maps");
  ASSERT_EQ(c.Puertos.Num(), 2);
  EXPECT_EQ(c.Puertos.Get_Puerto(1).Puerto, TConfigPuerto::Puerto_Internet);

  cfg.reset();
  plat::Ini_Forget(ini);
  EXPECT_EQ(test::Read_File(ini), fixture);
}

namespace {

// A configuration over the gps.ini of a program folder, as a start sees it.
std::unique_ptr<TConfig> Arranca_En(const std::string& carpeta) {
  // The program folder is set before the configuration is built and its folders resolved, since
  // both work relative to it. The caller ends the run with Cierra.
  plat::Set_Program_Folder(carpeta);
  plat::Ini_Forget(carpeta + "/gps.ini");
  auto c = std::make_unique<TConfig>((carpeta + "/gps.ini").c_str());
  c->Resuelve_Carpetas();
  return c;
}

void Cierra(std::unique_ptr<TConfig>& c, const std::string& carpeta) {
  // The configuration is destroyed first, so it cannot write to the file after the flush and the
  // forgetting.
  c.reset();
  plat::Ini_Flush(carpeta + "/gps.ini");
  plat::Ini_Forget(carpeta + "/gps.ini");
}

}  // namespace

// A program folder copied elsewhere (a portable folder taken to a stick):
// what named a place inside the old folder names the same place in the copy,
// the rest stays, and the old folder is no longer written.
TEST_F(ConfigGps, AProgramFolderCopiedElsewhereKeepsItsFoldersInsideItself) {
  const std::string viejo = dir.File("viejo"), nuevo = dir.File("stick/senderix");
  fs::create_directories(viejo);
  // Creates just the parent of the copy. If stick/senderix existed, cp would place the old folder
  // inside it instead of giving the copy that name.
  fs::create_directories(dir.File("stick"));
  {
    auto c = Arranca_En(viejo);
    // One folder inside the program folder but not a default, and two outside it: the first has to
    // follow the copy, the others have to stay.
    c->Fotos.Set_Valor((viejo + "/fotos/propias/").c_str());
    c->Perfiles.Set_Valor("/elsewhere/profiles");
    c->Dir_Mapas.Anade("/elsewhere/maps");
    c->Dir_Mapas.Graba();
    EXPECT_EQ(std::string(c->Vuelos_moving_map.Valor()), viejo + "/tracks/");
    // Closing writes the old gps.ini out before the folder is copied.
    Cierra(c, viejo);
  }
  const std::string copia = "cp -a '" + viejo + "' '" + nuevo + "'";
  ASSERT_EQ(std::system(copia.c_str()), 0);
  // Taken after the copy and before the new start, to show at the end that the old file was not
  // written again.
  const std::string ini_viejo = test::Read_File(viejo + "/gps.ini");

  auto c = Arranca_En(nuevo);
  struct Caso {
    TstringConfig& variable;
    std::string esperado;
  } casos[] = {
      {c->Vuelos_moving_map, nuevo + "/tracks/"},
      {c->Vuelos, nuevo + "/tracks/"},
      {c->Balizas, nuevo + "/waypoints/"},
      {c->Mapas_Directorios, nuevo + "/maps/"},
      {c->Temporal, nuevo + "/temp/"},
      {c->CacheWebMaps, nuevo + "/temp/cache/"},
      {c->IconsPlay, nuevo + "/symbols/IconsPlay/"},
      {c->Nom_Icono_Volando, nuevo + "/symbols/IconsPlay/HG.ico"},
      {c->Fotos, nuevo + "/fotos/propias/"},
      {c->Perfiles, "/elsewhere/profiles"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.variable.Clave().Texto());
    EXPECT_EQ(std::string(k.variable.Valor()), k.esperado);
  }
  ASSERT_EQ(c->Dir_Mapas.Num(), 2);
  EXPECT_STREQ(c->Dir_Mapas.Carpeta(0).Texto(), (nuevo + "/maps/").c_str());
  EXPECT_STREQ(c->Dir_Mapas.Carpeta(1).Texto(), "/elsewhere/maps");
  plat::Ini_Flush(nuevo + "/gps.ini");
  const std::string ini = test::Read_File(nuevo + "/gps.ini");
  // The moved folder must be stored as well, so that the file agrees with the values in memory.
  EXPECT_NE(ini.find("Vuelos_moving_map=" + nuevo + "/tracks/"), std::string::npos);
  EXPECT_EQ(ini.find(viejo + "/"), std::string::npos) << "the copy names nothing in the old folder";
  EXPECT_EQ(test::Read_File(viejo + "/gps.ini"), ini_viejo);
  Cierra(c, nuevo);

  // Started again where it is: nothing moves.
  c = Arranca_En(nuevo);
  EXPECT_EQ(std::string(c->Vuelos_moving_map.Valor()), nuevo + "/tracks/");
  EXPECT_EQ(std::string(c->Perfiles.Valor()), "/elsewhere/profiles");
  Cierra(c, nuevo);
}

// A gps.ini an older version wrote holds absolute folders and no record of its
// program folder: it reads as it stands, unless its folders are all where an
// older start made them under a folder that is gone or holds a gps.ini.
TEST_F(ConfigGps, AnOlderGpsIniReadsAsItStandsUnlessItsFolderMoved) {
  const std::string aqui = dir.File("aqui"), datos = dir.File("datos");
  fs::create_directories(aqui);
  fs::create_directories(datos);
  // A path that does not exist, standing for a program folder that has been moved away.
  const std::string ido = "/senderix-gone-away/portable";
  struct Caso {
    const char* nombre;
    std::string base;       // the folder the old file's folders lie in
    std::string esperado;   // where Vuelos_moving_map and Vuelos end up
    const char* balizas;    // the waypoints folder under base, or another
  } casos[] = {
      {"moved from a folder that is gone", ido, aqui, "/waypoints/"},
      {"a data folder of the user's own", datos, datos, "/waypoints/"},
      {"resolved here", aqui, aqui, "/waypoints/"},
      {"only some folders where a start made them", ido, ido, "/wpts/"},
  };
  // The first case moves, because the base is gone and the folders have their default names under
  // it. The second stays, as its base exists and has no gps.ini. The third already lies here. In
  // the last, /wpts/ is no default name, and that one folder keeps the others in place too.
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    // Removes what the previous case left, so each start sees a file with these four keys and no
    // record of a program folder.
    fs::remove(aqui + "/gps.ini");
    test::Write_File(aqui + "/gps.ini", "[Directorios]\nVuelos=" + k.base + "/tracks/\nVuelos_moving_map=" + k.base +
                                            "/tracks/\nBalizas=" + k.base + k.balizas + "\nTemporal=" + k.base +
                                            "/temp/\n");
    auto c = Arranca_En(aqui);
    // In the first case a stored /senderix-gone-away/portable/tracks/ must read as tracks/ under
    // aqui.
    EXPECT_EQ(std::string(c->Vuelos_moving_map.Valor()), k.esperado + "/tracks/");
    EXPECT_EQ(std::string(c->Vuelos.Valor()), k.esperado + "/tracks/");
    Cierra(c, aqui);
  }
}
