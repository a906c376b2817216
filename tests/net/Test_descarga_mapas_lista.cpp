// The catalogue of downloadable maps: translation, MAPLIST texts, the Jet file
// of the maker and the maintainers' SQLite copy read field by field, writing
// back, the area marks under a projected area and another datum, and the
// download of the catalogue and its icons from the loopback server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Catalogo_mapas.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Descarga_mapas_lista.h"
#include "Internet_qor.h"
#include "Plat_folders.h"
#include "Registra.h"
#include "Servidor_http.h"
#include "Temporales.h"
#include "Test_util.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;
using test::Fila_Mapa;
using test::Respuesta_HTTP;
using test::Servidor_HTTP;

// Downloads straight through the web client, as the wait window would.
bool Descarga_Directa(const char* url, const char* fichero, const char*) {
  // The client's error text stays in this local and is dropped, so code that goes through the
  // download hook learns only success or failure. The unnamed third argument exists to fit the
  // hook's signature.
  TInternetQOR cliente;
  DString error;
  return cliente.Descarga_URL(url, fichero, error);
}

// Icons "load" as their file's size, so that a test sees which were loaded.
struct Icono_Prueba : TIconoMapa {
  // Tests serve icons of 40 and 50 bytes, so this number alone tells which file was loaded.
  uintmax_t Bytes = 0;
};
std::unique_ptr<TIconoMapa> Carga_Prueba(const char* fichero) {
  auto i = std::make_unique<Icono_Prueba>();
  // This overload of file_size throws when the file is absent, so a load attempted for an icon
  // that was never stored fails the test instead of passing unnoticed.
  i->Bytes = fs::file_size(fichero);
  return i;
}

// Gives each test its own folder, configuration and program folder. The code under test reads the
// global config and the program folder, so both are swapped in SetUp and put back in TearDown;
// tests that also replace the download or icon hooks restore those themselves.
class Catalogo : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    carpeta_anterior_ = plat::Program_Folder();
    // The "web" icon folder and the SQLite copy written by Guarda_Proto are looked for under the
    // program folder, so pointing it at the temporary one keeps tests off real data.
    plat::Set_Program_Folder(dir.Path());
    test::Carga_Datums();
  }
  void TearDown() override {
    plat::Set_Program_Folder(carpeta_anterior_);
    // The global has to stop pointing at cfg_ here, because cfg_ is freed when the fixture is
    // destroyed, just after TearDown.
    config = anterior_;
  }
  // Declared first and so destroyed last: the configuration, whose file lies in this folder, goes
  // before the folder does.
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  std::string carpeta_anterior_;
};

// The rule the table pins down: the first part with the wanted number wins, then the last part
// numbered 0, then an empty text. Language 5 in "1=a|2=b|0=c" finds no 5 and falls back to "c",
// while language 3 in "1=a|2=b" gets "". A text without numbered parts is returned whole.
TEST_F(Catalogo, TranslatesTextsByLanguageNumber) {
  struct Caso {
    const char* texto;
    int idioma;
    const char* esperado;
  } casos[] = {
      {"1=a|2=b|0=c", 2, "b"}, {"1=a|2=b|0=c", 1, "a"}, {"1=a|2=b|0=c", 5, "c"},
      {"1=a|2=b", 3, ""},      {"plain text", 2, "plain text"},
      {"0=x|0=y|4=z", 7, "y"},  // a later default replaces an earlier one
      {"=a|b|2=v=w", 2, "v=w"},  // parts without a number are passed over; the value keeps its '='
      {"1=first|1=second", 1, "first"},
  };
  for (const auto& c : casos) {
    config->num_idioma.Set_Valor(c.idioma);
    DString t(c.texto);
    // The text is translated in place, so every case needs its own copy.
    TListaMapaDownload::Traduce_Texto(t);
    EXPECT_EQ(t, c.esperado) << c.texto << " for language " << c.idioma;
  }
}

TEST_F(Catalogo, ReadsMaplistTexts) {
  // Expected results for keys separated by '|'. VersionVetra is 633 when absent and also when
  // given as 0. Blanks and tabs around a value are trimmed, only the first '=' separates key from
  // value ("DLLDownloadParam=a=b" gives "a=b"), and keys are case sensitive: "Tipo=abc|tipo=4"
  // leaves Tipo at 0.
  struct Caso {
    const char* texto;
    int tipo, version_dll, version_map, version_vetra;
    const char* dll, *dll_map, *param, *privada;
  } casos[] = {
      {"Tipo=2|DLLDownload=Descarga|DLLDownloadVersion=3", 2, 3, 0, 633, "Descarga", "", "", ""},
      {"Tipo=3|VersionVetra=0", 3, 0, 0, 633, "", "", "", ""},
      {"VersionVetra= 12 |Tipo=\t5\t", 5, 0, 0, 12, "", "", "", ""},
      {"DLLMap=M|DLLMapVersion=7|DLLDownloadParam=a=b|URLprivate= ecwp://x/y.ecw |Otro=1|=9|suelto", 0, 0, 7, 633,
       "", "M", "a=b", "ecwp://x/y.ecw"},
      {"Tipo=abc|tipo=4", 0, 0, 0, 633, "", "", "", ""},
  };
  for (const auto& c : casos) {
    // A fresh entry per case, so that fields the text doesn't mention show their defaults and not
    // values from the case before.
    TMapaDownload m;
    // Unknown keys, an empty key and a part without '=' are skipped and do not make the call fail.
    EXPECT_TRUE(m.Lee_Maplist(c.texto));
    EXPECT_EQ(m.Tipo, c.tipo) << c.texto;
    EXPECT_EQ(m.DLLDownloadVersion, c.version_dll) << c.texto;
    EXPECT_EQ(m.DLLMapVersion, c.version_map) << c.texto;
    EXPECT_EQ(m.VersionVetra, c.version_vetra) << c.texto;
    EXPECT_EQ(m.DLLDownload, c.dll) << c.texto;
    EXPECT_EQ(m.DLLMap, c.dll_map) << c.texto;
    EXPECT_EQ(m.DLLDownloadParam, c.param) << c.texto;
    EXPECT_EQ(m.URLprivate, c.privada) << c.texto;
  }
  for (int tipo = 0; tipo <= 7; ++tipo) {
    TMapaDownload m;
    m.Tipo = tipo;
    EXPECT_EQ(m.Descargable(), tipo != 4 && tipo != 6) << tipo;
  }
  // The numbers a download plug-in receives sit at fixed offsets of the entry.
  TMapaDownload m;
  // Each number is different, so a field that moved to a neighbouring offset cannot match by
  // chance.
  m.IdMapa = 11, m.Tipo = 2, m.Escala = 2.5, m.DLLDownloadVersion = 3, m.DLLMapVersion = 9;
  // The cast to the base comes first so that the offsets count from the numeric block itself,
  // wherever it lies inside the whole entry.
  const auto* b = reinterpret_cast<const uint8_t*>(static_cast<const TMapaDownloadNumeros*>(&m));
  int32_t i32;
  double d;
  std::memcpy(&i32, b + 0, 4);
  EXPECT_EQ(i32, 11);
  std::memcpy(&i32, b + 4, 4);
  EXPECT_EQ(i32, 2);
  // Offset 12 is not a multiple of 8, so the double may be misaligned; memcpy reads it without
  // needing alignment.
  std::memcpy(&d, b + 12, 8);
  EXPECT_EQ(d, 2.5);
  std::memcpy(&i32, b + 48, 4);
  EXPECT_EQ(i32, 3);
  std::memcpy(&i32, b + 60, 4);
  EXPECT_EQ(i32, 9);
}

// Checks one entry against its fixture row field by field. With traducido set, the three texts
// that Open translates are left to the caller, since they differ from the stored ones. Doubles are
// compared exactly: storing and reading must not lose a bit.
void Compara(const TMapaDownload& m, const Fila_Mapa& f, bool traducido) {
  SCOPED_TRACE(f.IdMapa);
  EXPECT_EQ(m.IdMapa, f.IdMapa);
  EXPECT_EQ(m.Proto, f.Proto);
  EXPECT_EQ(m.Tipo, f.Tipo);
  if (!traducido) {
    EXPECT_EQ(m.Nombre, f.Nombre.c_str());
    EXPECT_EQ(m.Descripcion, f.Descripcion.c_str());
    EXPECT_EQ(m.Precio, f.Precio.c_str());
  }
  EXPECT_EQ(m.Escala, f.Escala);
  EXPECT_EQ(m.URL, f.URL.c_str());
  EXPECT_EQ(m.URLprivate, f.URLprivate.c_str());
  EXPECT_EQ(m.URLicon, f.URLicon.c_str());
  EXPECT_EQ(m.URLexample, f.URLexample.c_str());
  EXPECT_EQ(m.DLLDownload, f.DLLDownload.c_str());
  EXPECT_EQ(m.DLLDownloadVersion, f.DLLDownloadVersion);
  EXPECT_EQ(m.DLLDownloadParam, f.DLLDownloadParam.c_str());
  EXPECT_EQ(m.DLLMap, f.DLLMap.c_str());
  EXPECT_EQ(m.DLLMapVersion, f.DLLMapVersion);
  EXPECT_EQ(m.VersionVetra, f.VersionVetra);
  EXPECT_EQ(m.Lat1, f.Lat1);
  EXPECT_EQ(m.Lon1, f.Lon1);
  EXPECT_EQ(m.Lat2, f.Lat2);
  EXPECT_EQ(m.Lon2, f.Lon2);
  EXPECT_EQ(m.LocalName, f.LocalName.c_str());
  // The state of an entry just read: nothing to write back, and counted as inside the area until
  // Marca_En_Zona decides otherwise.
  EXPECT_EQ(m.Modificado, 0);
  EXPECT_EQ(m.En_Zona, 1);
}

// mdb-export's CSV: a header line, then one line per row; texts in double quotes.
std::vector<std::vector<std::string>> Lee_Csv(const std::string& texto) {
  // Starts with one empty row so that back() is valid from the first character.
  std::vector<std::vector<std::string>> filas(1);
  std::string campo;
  bool comillas = false;
  for (size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (comillas) {
      // A doubled quote inside a quoted field stands for one quote: "a""b" yields a"b. The extra
      // step over the second quote keeps it from closing the field.
      if (c == '"' && i + 1 < texto.size() && texto[i + 1] == '"') {
        campo += '"';
        ++i;
      } else if (c == '"') {
        comillas = false;
      } else {
        // Commas and line breaks inside quotes land here as data and end neither field nor row.
        campo += c;
      }
    } else if (c == '"') {
      comillas = true;
    } else if (c == ',') {
      filas.back().push_back(campo), campo.clear();
    } else if (c == '\n') {
      filas.back().push_back(campo), campo.clear();
      // Opens the next row at once, so a text ending in a line break leaves an empty row that is
      // removed after the loop.
      filas.emplace_back();
    } else if (c != '\r') {
      campo += c;
    }
  }
  if (filas.back().empty()) filas.pop_back();
  return filas;
}

TEST_F(Catalogo, ReadsTheJetFileAndTheSqliteCopyAlike) {
  const auto filas = test::Filas_Prueba();
  const std::string jet = dir.File("MapasDescargar.mdb"), sqlite = dir.File("copia.sqlite");
  test::Escribe_Jet(jet, filas);
  test::Escribe_Sqlite(sqlite, filas);

  // Another reader of the Jet format sees the rows the fixture means.
  const std::string csv = dir.File("mapas.csv");
  // Needs the mdb-export tool on the machine. The assertion stops the test here if the command
  // fails, before its output is parsed.
  ASSERT_EQ(std::system(("mdb-export '" + jet + "' Mapas > '" + csv + "'").c_str()), 0);
  const auto exportado = Lee_Csv(test::Read_File(csv));
  ASSERT_EQ(exportado.size(), filas.size() + 1);
  std::vector<std::string> nombres;
  for (const auto& c : test::Columnas_Mapas()) nombres.push_back(c.first);
  // Compares whole lists, so the order of the columns matters as well as their names.
  EXPECT_EQ(exportado[0], nombres);
  for (size_t i = 0; i < filas.size(); ++i) {
    const auto esperado = test::Valores(filas[i], false);
    ASSERT_EQ(exportado[i + 1].size(), esperado.size());
    for (size_t k = 0; k < esperado.size(); ++k) {
      std::string e = esperado[k];
      if (test::Columnas_Mapas()[k].second == "text") {
        // Valores gives texts as SQL literals: 'O''Hara' first loses its outer quotes, then the
        // loop below turns each '' into one quote, leaving O'Hara as the CSV has it.
        e = e.substr(1, e.size() - 2);
        size_t p = 0;
        while ((p = e.find("''", p)) != std::string::npos) e.erase(p, 1), ++p;
      }
      // Doubles are compared as parsed numbers because the two sides may write the same value with
      // different digits.
      if (test::Columnas_Mapas()[k].second == "double")
        EXPECT_EQ(std::strtod(exportado[i + 1][k].c_str(), nullptr), std::strtod(e.c_str(), nullptr)) << nombres[k];
      else
        EXPECT_EQ(exportado[i + 1][k], e) << nombres[k];
    }
  }

  // Open translates while reading, so the language must be set first. The third row holds numbered
  // texts: language 0 gives "Map", no description and "12 EUR", and language 1, set further down,
  // gives the other variants.
  config->num_idioma.Set_Valor(0);
  for (const std::string& fichero : {jet, sqlite}) {
    SCOPED_TRACE(fichero);
    TListaMapaDownload lista;
    DString error;
    ASSERT_TRUE(lista.Open(fichero.c_str(), error)) << error.Texto();
    ASSERT_EQ(lista.Mapas.Num_Elems(), 3);
    // Only the last row is marked as translated; the first two must come back with their texts
    // unchanged.
    for (int i = 0; i < 3; ++i) Compara(lista.Mapas.Elem(i), filas[size_t(i)], i == 2);
    EXPECT_EQ(lista.Mapas.Elem(2).Nombre, "Map");
    EXPECT_EQ(lista.Mapas.Elem(2).Descripcion, "");
    EXPECT_EQ(lista.Mapas.Elem(2).Precio, "12 EUR");
    // Entries read earlier stay.
    ASSERT_TRUE(lista.Open(fichero.c_str(), error));
    EXPECT_EQ(lista.Mapas.Num_Elems(), 6);
    lista.Vacia();
    EXPECT_EQ(lista.Mapas.Num_Elems(), 0);
  }
  config->num_idioma.Set_Valor(1);
  TListaMapaDownload lista;
  DString error;
  ASSERT_TRUE(lista.Open(jet.c_str(), error));
  EXPECT_EQ(lista.Mapas.Elem(2).Nombre, "Mapa");
  EXPECT_EQ(lista.Mapas.Elem(2).Descripcion, "Relieve");
  EXPECT_EQ(lista.Mapas.Elem(2).Precio, "12 €");
}

TEST_F(Catalogo, ReportsAMissingTableFileOrColumn) {
  TRegistra registro("catalogo.log");
  // Installed globally so that the message Open logs can be read back from this test's own log
  // file.
  Registro_Global = &registro;
  const std::string sin_tabla = dir.File("otra.mdb"), sin_tabla_sqlite = dir.File("otra.sqlite");
  // Same rows under another table name, so the file is valid Jet and only the table is missing.
  test::Escribe_Jet(sin_tabla, test::Filas_Prueba(), "Otra");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(sin_tabla_sqlite.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE Otra (x INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  for (const std::string& fichero : {sin_tabla, sin_tabla_sqlite}) {
    TListaMapaDownload lista;
    // Starts non-empty to show that Open appends its message and keeps what the caller had already
    // written.
    DString error("before: ");
    EXPECT_FALSE(lista.Open(fichero.c_str(), error));
    const std::string e = error.A_AnsiString();
    EXPECT_EQ(e.rfind("before: Internal Error accesing MAPLIST Database:  ", 0), 0u) << e;
    EXPECT_EQ(e.substr(e.size() - 6), "(Open)") << e;
    EXPECT_EQ(lista.Mapas.Num_Elems(), 0);
    // The same text, one line, without a time stamp.
    const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
    // The leading line break in the search requires the message to begin its line, which rules out
    // a time stamp before it. The check after it requires the line to end right where the message
    // does.
    const size_t en = log.find("\n" + e);
    ASSERT_NE(en, std::string::npos) << log;
    const size_t fin = en + 1 + e.size();
    EXPECT_TRUE(fin == log.size() || log[fin] == '\n') << log;
  }
  // registro is local to this test, so the global pointer must not outlive it.
  Registro_Global = nullptr;

  TListaMapaDownload lista;
  DString error;
  EXPECT_FALSE(lista.Open(dir.File("nada.mdb").c_str(), error));
  // A file that does not exist gets its own plain message, not the database error checked above.
  EXPECT_EQ(error, "File Maps not found");
}

TEST_F(Catalogo, WritesModifiedEntriesBackIntoTheProgramFolderCopy) {
  auto filas = test::Filas_Prueba();
  const std::string proto = dir.File(TListaMapaDownload::kFicheroProto);
  test::Escribe_Sqlite(proto, filas);
  TListaMapaDownload lista;
  DString error;
  config->num_idioma.Set_Valor(0);
  ASSERT_TRUE(lista.Open(proto.c_str(), error)) << error.Texto();

  // Stays usable after the insertions below, where it is read again to see what Guarda_Proto did
  // to the flag.
  TMapaDownload& cambiada = lista.Mapas.Elem(0);
  cambiada.Nombre = "Topo 2";
  cambiada.Lat1 = 41.125;
  cambiada.Escala = 1.5;
  cambiada.DLLMapVersion = 4;
  cambiada.LocalName = "topo2.rmap";
  cambiada.Tipo = 6;  // not a column that is written back
  cambiada.Modificado = 1;
  // IdMapa is left unset, which makes this a new row: Guarda_Proto inserts it and stores the id it
  // received, 4, back in the entry.
  auto* nueva = new TMapaDownload();
  nueva->Nombre = "Image server";
  nueva->URLprivate = "ecwp://images.example/new.ecw";
  nueva->Lat1 = 40, nueva->Lon1 = 1, nueva->Lat2 = 41, nueva->Lon2 = 2;
  nueva->VersionVetra = 633;
  nueva->Modificado = 1;
  lista.Mapas.Inserta(nueva);
  auto* huerfana = new TMapaDownload();
  // No row has id 99. The write still succeeds overall, but this entry is neither inserted nor
  // cleared, so its Modificado stays 1.
  huerfana->IdMapa = 99;
  huerfana->Nombre = "no row";
  huerfana->Modificado = 1;
  lista.Mapas.Inserta(huerfana);

  ASSERT_TRUE(lista.Guarda_Proto(error)) << error.Texto();
  EXPECT_EQ(cambiada.Modificado, 0);
  EXPECT_EQ(nueva->Modificado, 0);
  EXPECT_EQ(nueva->IdMapa, 4);
  EXPECT_EQ(huerfana->Modificado, 1);
  // A second write changes nothing more.
  ASSERT_TRUE(lista.Guarda_Proto(error));

  TListaMapaDownload leida;
  ASSERT_TRUE(leida.Open(proto.c_str(), error)) << error.Texto();
  // Three fixture rows plus one new: had the second write inserted the new entry again there would
  // be five, and the orphan would add another.
  ASSERT_EQ(leida.Mapas.Num_Elems(), 4);
  filas[0].Nombre = "Topo 2";
  filas[0].Lat1 = 41.125;
  filas[0].Escala = 1.5;
  filas[0].DLLMapVersion = 4;
  filas[0].LocalName = "topo2.rmap";
  // filas[0] keeps its old Tipo, so this also proves that the 6 set in memory never reached the
  // file.
  Compara(leida.Mapas.Elem(0), filas[0], false);
  Compara(leida.Mapas.Elem(1), filas[1], false);
  const TMapaDownload& n = leida.Mapas.Elem(3);
  EXPECT_EQ(n.IdMapa, 4);
  EXPECT_EQ(n.Nombre, "Image server");
  EXPECT_EQ(n.URLprivate, "ecwp://images.example/new.ecw");
  EXPECT_EQ(n.Lon2, 2);
  EXPECT_EQ(n.VersionVetra, 633);

  // Without the copy nothing is written and the error says why.
  fs::remove(proto);
  // Flagged again so that there is something to write. After the failure the flag must still be
  // set, or the change would be lost to a later save.
  cambiada.Modificado = 1;
  DString e2;
  EXPECT_FALSE(lista.Guarda_Proto(e2));
  EXPECT_NE(e2.Vista().find("(Guarda_Proto)"), std::string_view::npos) << e2.Texto();
  EXPECT_EQ(cambiada.Modificado, 1);
}

TEST_F(Catalogo, MarksTheEntriesThatMeetAProjectedAreaUnderAnotherDatum) {
  // The configured datum differs from WGS 84, in which the entries' corners are given, so the
  // limits have to be converted before they are compared.
  config->Datum.Set_Valor(test::Indice("European 1950"));
  // Ten kilometres of UTM zone 31 around Barcelona.
  TRectCoord zona;
  zona.Anyade_Punto(TPuntoCoord(2.17, 41.39), 5000, true);
  ASSERT_TRUE(zona.Valido);
  double w, s, e, n;  // its limits in degrees of WGS 84
  zona.Limites_Grados(w, s, e, n);

  // Corners may come in either order, and an entry wholly inside the area or wholly around it
  // counts as meeting it. The narrow miss starts 0.001 degrees east of the limit, about 83 m at
  // this latitude, so a small error in the limits would show.
  struct Caso {
    double lon1, lat1, lon2, lat2;
    bool dentro;
  } casos[] = {
      {1.75, 41.25, 2.25, 41.5, true},   // overlaps
      {6.5, 45.5, 8, 46.5, false},       // far away
      {2.25, 41.5, 1.75, 41.25, true},   // corners the other way round
      {e + 0.001, s, e + 0.5, n, false}, // just east of it
      {2.0, 41.3, 2.3, 41.45, true},     // inside
      {-9.5, 36, 3.5, 43.75, true},      // around it
  };
  TListaMapaDownload lista;
  for (const auto& c : casos) {
    auto* m = new TMapaDownload();
    m->Lon1 = c.lon1, m->Lat1 = c.lat1, m->Lon2 = c.lon2, m->Lat2 = c.lat2;
    // Starts at the opposite of the expected mark, so that Marca_En_Zona must both set and clear
    // it for the test to pass.
    m->En_Zona = !c.dentro;
    lista.Mapas.Inserta(m);
  }
  lista.Marca_En_Zona(zona);
  for (size_t i = 0; i < std::size(casos); ++i) EXPECT_EQ(lista.Mapas.Elem(int32_t(i)).En_Zona, casos[i].dentro) << i;

  // One touching the area along its eastern edge is in it.
  TRectCoord geografica(TPuntoCoord(2.0, 41.0), TPuntoCoord(2.5, 41.5));
  // The edge is taken from the area itself because its limits come back in WGS 84 and need not be
  // exactly the 2.5 given above.
  geografica.Limites_Grados(w, s, e, n);
  TListaMapaDownload borde;
  auto* m = new TMapaDownload();
  // Its western side equals the area's eastern limit, so the two share only that line; the
  // comparison has to include equality.
  m->Lon1 = e, m->Lat1 = s, m->Lon2 = e + 1, m->Lat2 = n;
  borde.Mapas.Inserta(m);
  borde.Marca_En_Zona(geografica);
  EXPECT_EQ(m->En_Zona, 1);
}

// The maker's server: the catalogue zip (rows made knowing the server's
// address) and two icons, with a log of requests.
struct Servidor_Catalogo {
  // The rows come from a function and not a list because their icon addresses contain the server's
  // address, known only once s exists. Members are built before this body runs, so s is ready when
  // filas is called.
  Servidor_Catalogo(const test::Temp_Dir& dir, const std::function<std::vector<Fila_Mapa>(const Servidor_HTTP&)>& filas,
                    bool con_mdb = true) {
    const std::string mdb = dir.File("servido.mdb"), zip = dir.File("servido.zip");
    test::Escribe_Jet(mdb, filas(s));
    // With con_mdb false the zip holds the same database under another name, so it unpacks well
    // but lacks the expected file. EXPECT is used because ASSERT returns and cannot be used in a
    // constructor.
    EXPECT_TRUE(Crea_Zip_Lista(zip.c_str(), {{con_mdb ? "MapasDescargar.mdb" : "Otro.mdb", mdb}}));
    s.Ruta("/download/plugins/MapasDescargar.zip", test::Read_File(zip));
    s.Ruta("/img/topo.png", std::string(40, 't'));
    s.Ruta("/img/alps.png", std::string(50, 'a'));
  }
  // Counts logged requests for one path, including those answered with an error, so tests can tell
  // a cached icon from one asked for again.
  int Veces(const std::string& ruta) {
    int n = 0;
    for (const auto& p : s.Registro()) n += p.ruta == ruta;
    return n;
  }
  Servidor_HTTP s;
};

std::vector<Fila_Mapa> Filas_Con_Iconos(const Servidor_HTTP& s) {
  auto filas = test::Filas_Prueba();
  // Without a scheme, as the maker writes them.
  filas[0].URLicon = s.Direccion() + "/img/topo.png";
  filas[1].URLicon = s.Direccion() + "/img/alps.png";
  filas[2].URLicon = s.Direccion() + "/img/missing.png";  // 404: an error page
  return filas;
}

TEST_F(Catalogo, DownloadsReadsMarksAndFetchesEachIconOnce) {
  // Each setter returns the hook it replaces; both are put back at the end so that later tests do
  // not inherit these.
  const auto anterior_descarga = Pon_Descarga_Con_Espera(Descarga_Directa);
  const auto anterior_carga = Pon_Carga_Icono_Mapa(Carga_Prueba);
  auto srv = std::make_unique<Servidor_Catalogo>(dir, Filas_Con_Iconos);

  TRectCoord zona(TPuntoCoord(2.0, 41.3), TPuntoCoord(2.2, 41.45));
  TListaMapaDownload lista;
  DString error;
  // Set to true beforehand, so the check below proves that the call itself writes false.
  bool salir = true;
  EXPECT_FALSE(lista.Descarga_Lista(error, zona, salir));
  EXPECT_EQ(error, "no server configured");
  EXPECT_FALSE(salir);

  config->Download_Server.Set_Valor(srv->s.Base().c_str());
  error.Vacia();
  ASSERT_TRUE(lista.Descarga_Lista(error, zona, salir)) << error.Texto();
  ASSERT_EQ(lista.Mapas.Num_Elems(), 3);
  EXPECT_EQ(lista.Mapas.Elem(0).En_Zona, 1);
  // This entry lies outside the area, yet its icon is fetched and loaded below like the others:
  // the mark does not filter the downloads.
  EXPECT_EQ(lista.Mapas.Elem(1).En_Zona, 0);
  EXPECT_EQ(lista.Mapas.Elem(2).En_Zona, 1);
  EXPECT_EQ(srv->Veces("/download/plugins/MapasDescargar.zip"), 1);
  EXPECT_EQ(srv->Veces("/img/topo.png"), 1);
  EXPECT_EQ(srv->Veces("/img/alps.png"), 1);
  EXPECT_EQ(srv->Veces("/img/missing.png"), 1);
  const fs::path web = fs::path(dir.Path()) / "web";
  EXPECT_EQ(test::Read_File((web / "topo.png").string()), std::string(40, 't'));
  EXPECT_FALSE(fs::exists(web / "missing.png"));  // the error page is gone
  ASSERT_NE(lista.Mapas.Elem(0).Icono, nullptr);
  // The static cast holds because Carga_Prueba is the loader installed, and it makes nothing but
  // Icono_Prueba.
  EXPECT_EQ(static_cast<Icono_Prueba&>(*lista.Mapas.Elem(0).Icono).Bytes, 40u);
  EXPECT_EQ(static_cast<Icono_Prueba&>(*lista.Mapas.Elem(1).Icono).Bytes, 50u);
  // A failed download leaves the entry without an icon but does not make Descarga_Lista fail.
  EXPECT_EQ(lista.Mapas.Elem(2).Icono, nullptr);
  // The temporary zip and database are gone.
  EXPECT_EQ(Gestor_Temporales.Num_Temporales(), 0);

  // A second load fetches the catalogue again but no cached icon.
  lista.Vacia();
  ASSERT_TRUE(lista.Descarga_Lista(error, zona, salir));
  EXPECT_EQ(srv->Veces("/download/plugins/MapasDescargar.zip"), 2);
  EXPECT_EQ(srv->Veces("/img/topo.png"), 1);
  EXPECT_EQ(srv->Veces("/img/alps.png"), 1);
  // Its error page was not kept, so nothing is cached and the icon is asked for again: once per
  // load, two in all.
  EXPECT_EQ(srv->Veces("/img/missing.png"), 2);
  // Nothing was downloaded for it this time, so the icon was loaded from the file left in the web
  // folder.
  EXPECT_NE(lista.Mapas.Elem(0).Icono, nullptr);

  Pon_Descarga_Con_Espera(anterior_descarga);
  Pon_Carga_Icono_Mapa(anterior_carga);
}

TEST_F(Catalogo, IconNamesThatWouldLeaveTheWebFolderAreNotFetched) {
  const auto anterior_descarga = Pon_Descarga_Con_Espera(Descarga_Directa);
  Servidor_HTTP s;
  // These paths would be answered with content, so the zero requests counted below come from the
  // names being refused and not from a failing server.
  s.Ruta("/a/..", std::string("escape"));
  s.Ruta("/a/", std::string("folder"));
  TListaMapaDownload lista;
  // The local name is what follows the last slash: here "..", nothing and ".", none of which names
  // a file inside the web folder.
  for (const char* icono : {"/a/..", "/a/", "/a/."}) {
    auto* m = new TMapaDownload();
    m->URLicon = (s.Base() + icono).c_str();  // with its scheme: used as it stands
    lista.Mapas.Inserta(m);
  }
  lista.Descarga_Iconos();
  EXPECT_EQ(s.Peticiones(), 0);
  // The names are refused before the folder is even created.
  EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "web"));
  Pon_Descarga_Con_Espera(anterior_descarga);
}

TEST_F(Catalogo, AZipWithoutTheDatabaseIsReported) {
  const auto anterior_descarga = Pon_Descarga_Con_Espera(Descarga_Directa);
  Servidor_Catalogo srv(dir, [](const Servidor_HTTP&) { return test::Filas_Prueba(); }, false);
  // The trailing slash must not be doubled in the request: the path is still counted once below,
  // just as the test without the slash finds it.
  config->Download_Server.Set_Valor((srv.s.Base() + "/").c_str());
  TListaMapaDownload lista;
  DString error;
  bool salir = true;
  EXPECT_FALSE(lista.Descarga_Lista(error, TRectCoord(), salir));
  EXPECT_EQ(error, "Error unziping the map list");
  EXPECT_EQ(lista.Mapas.Num_Elems(), 0);
  // The zip did arrive, so the error comes from unpacking and not from the download.
  EXPECT_EQ(srv.Veces("/download/plugins/MapasDescargar.zip"), 1);
  // The temporary files must go on this failing path too, not only after a successful load.
  EXPECT_EQ(Gestor_Temporales.Num_Temporales(), 0);
  Pon_Descarga_Con_Espera(anterior_descarga);
}

}  // namespace
