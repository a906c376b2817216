// The catalogue of downloadable maps with 2,000 entries: reading the maker's
// Jet file through libmdb and the maintainers' SQLite copy, translating the
// texts and marking the entries against an area (each under 1 s). Beside them
// mdbtools' mdb-export reads the same Jet file in the same run, where installed.
// The Trailhub's index of 1,000 logbooks read into its tree (under 100 ms).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QTableWidget>
#include <QTreeWidget>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Config_gps.h"
#include "Descarga_mapas_lista.h"
#include "Unit_form_descargador_2005.h"
#include "Unit_frame_index_trailhub.h"

namespace {

// Both files are written with this many rows, and Lee reports an error when a reading yields any
// other count.
constexpr int kMapas = 2000;

// Writes one set of rows to both files, so that the two readers are timed on equal data. While it
// lives, the global config points at the object held in cfg.
struct Catalogo {
  std::string carpeta, jet, sqlite, ini;
  std::unique_ptr<TConfig> cfg;
  Catalogo() {
    Carga_WGS84();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-catalogo-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string's own buffer, so the paths below can only be
    // put together after it.
    if (!::mkdtemp(carpeta.data())) std::abort();
    jet = carpeta + "/MapasDescargar.mdb";
    sqlite = carpeta + "/MapasDescargar.sqlite";
    ini = carpeta + "/gps.ini";
    cfg = std::make_unique<TConfig>(ini.c_str());
    config = cfg.get();
    config->num_idioma.Set_Valor(1);
    // The order here must be that of the values in fila: the INSERT names no columns and the JSON
    // rows are plain arrays. The types go to the JSON only; the SQLite table gets bare names,
    // apart from its key.
    const char* columnas[][2] = {
        {"IdMapa", "long"}, {"Proto", "bool"}, {"Tipo", "long"}, {"Nombre", "text"}, {"Escala", "double"},
        {"Descripcion", "text"}, {"Precio", "text"}, {"URL", "text"}, {"URLprivate", "text"},
        {"URLicon", "text"}, {"URLexample", "text"}, {"DLLDownload", "text"}, {"DLLDownloadVersion", "long"},
        {"DLLDownloadParam", "text"}, {"DLLMap", "text"}, {"DLLMapVersion", "long"}, {"VersionVetra", "long"},
        {"Lat1", "double"}, {"Lon1", "double"}, {"Lat2", "double"}, {"Lon2", "double"}, {"LocalName", "text"}};
    std::string json = "{\"table\": \"Mapas\", \"columns\": [";
    std::string sql = "CREATE TABLE Mapas (";
    for (size_t i = 0; i < std::size(columnas); ++i) {
      json += std::string(i ? "," : "") + "[\"" + columnas[i][0] + "\",\"" + columnas[i][1] + "\"]";
      sql += std::string(i ? "," : "") + columnas[i][0] + (i == 0 ? " INTEGER PRIMARY KEY" : "");
    }
    json += "], \"rows\": [";
    // One transaction around all the inserts; without it SQLite would commit each row on its own,
    // which makes the preparation far slower.
    sql += ");BEGIN;";
    for (int i = 1; i <= kMapas; ++i) {
      // South-west corner of a box half a degree wide. Entry 222 gets 36 + 62 * 0.1 = 42.2 and -9
      // + 102 * 0.1 = 1.2, so its box reaches 42.7 and 1.7 and overlaps the area used in Lee.
      const double lat = 36 + (i % 80) * 0.1, lon = -9 + (i % 120) * 0.1;
      char fila[1024];
      std::snprintf(fila, sizeof fila,
                    "%d,%d,%d,'1=Mapa %d|2=Carte %d|0=Map %d',%g,'1=Topografico|0=Topographic','0=%d EUR|1=%d euros',"
                    "'http://maps.example/%d','priv%d','icons.example/i%d.png','','Descarga',3,'zoom=15','Mapa',2,640,"
                    "%.1f,%.1f,%.1f,%.1f,'m%d.rmap'",
                    i, i % 2, 2 + i % 5, i, i, i, 0.5 * i, i % 30, i % 30, i, i, i % 50, lat, lon, lat + 0.5,
                    lon + 0.5, i);
      sql += std::string("INSERT INTO Mapas VALUES (") + fila + ");";
      std::string j = fila;
      // Turns the SQL row into JSON by swapping the quotes. This holds only while no value
      // contains a quote or a backslash of its own.
      for (char& c : j)
        if (c == '\'') c = '"';
      json += std::string(i > 1 ? ",\n" : "") + "[" + j + "]";
    }
    json += "]}";
    sql += "COMMIT;";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the script reads it.
    std::ofstream(carpeta + "/spec.json") << json;
    const std::string orden =
        std::string("python3 '") + SENDERIX_SOURCE_DIR + "/tools/jet/make_mdb.py' '" + jet + "' '" + carpeta + "/spec.json'";
    if (std::system(orden.c_str()) != 0) std::abort();
    sqlite3* db = nullptr;
    sqlite3_open(sqlite.c_str(), &db);
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    sqlite3_close(db);
  }
  ~Catalogo() {
    // The members are destroyed after this body, so the global is cleared while cfg still exists.
    config = nullptr;
    std::filesystem::remove_all(carpeta);
  }
};

Catalogo& C() {
  // Built at the first call and kept until the program ends. The benchmarks call it ahead of their
  // timed loops, so writing the files is never measured.
  static Catalogo c;
  return c;
}

void Lee(benchmark::State& state, const std::string& fichero) {
  // Longitude comes first in each point: 1.5 to 3 degrees east, 41 to 42.5 north.
  const TRectCoord zona(TPuntoCoord(1.5, 41), TPuntoCoord(3, 42.5));
  int en_zona = 0;
  for (auto _ : state) {
    // A new list in every pass, so that each one pays for the whole reading and not for a refill.
    TListaMapaDownload lista;
    DString error;
    if (!lista.Open(fichero.c_str(), error) || lista.Mapas.Num_Elems() != kMapas) state.SkipWithError(error.Texto());
    lista.Marca_En_Zona(zona);
    // Reset in each pass, so the counter gives the entries of one reading and not the sum of all.
    en_zona = 0;
    for (int i = 0; i < lista.Mapas.Num_Elems(); ++i) en_zona += lista.Mapas.Elem(i).En_Zona;
  }
  state.counters["maps"] = kMapas;
  state.counters["in_area"] = en_zona;
  state.counters["limit_ms"] = 1000;
}

// The maker's Jet file through libmdb, translated and marked.
void BM_Lee_Jet(benchmark::State& state) { Lee(state, C().jet); }
// The maintainers' SQLite copy, the same.
void BM_Lee_Sqlite(benchmark::State& state) { Lee(state, C().sqlite); }

// mdbtools' own exporter over the same Jet file (process start included).
void BM_Mdb_Export_Mismo_Fichero(benchmark::State& state) {
  if (std::system("command -v mdb-export >/dev/null 2>&1") != 0) {
    state.SkipWithError("mdb-export not installed");
    return;
  }
  const std::string orden = "mdb-export '" + C().jet + "' Mapas >/dev/null";
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(orden.c_str()) != 0) state.SkipWithError("mdb-export failed");
    // The work is done in a child process, which this process's CPU time leaves out; the wall time
    // is handed over by hand, as UseManualTime at the registration requires.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

}  // namespace

// A 48 x 32 icon, as the catalogue's pictures are.
class Icono_Bench : public TIconoMapa {
 public:
  bool Pixeles_ARGB(int& ancho, int& alto, std::vector<uint32_t>& pixeles) const override {
    ancho = 48;
    alto = 32;
    pixeles.assign(48 * 32, 0xFF3080C0u);
    return true;
  }
};

// The downloader's grid filled with every entry (see-all) and their icons,
// then drawn once at the window's size (the visible rows' icons scaled in).
// One application object for every benchmark with widgets.
void Asegura_App() {
  // QApplication keeps references to argc and argv, so they are static like the application
  // itself.
  static int argc = 1;
  static char nombre[] = "bench_catalogo";
  static char* argv[] = {nombre, nullptr};
  // Must come before the constructor, which picks the platform plugin; offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
}

void BM_Rellena_Grid_2000(benchmark::State& state) {
  Asegura_App();
  TForm_Descargador_2005 form;
  form.resize(1000, 318);
  DString error;
  if (!form.Lista.Open(C().sqlite.c_str(), error)) state.SkipWithError(error.Texto());
  // The icons are made in memory before the loop, so no picture loading enters the measured time.
  for (int i = 0; i < form.Lista.Mapas.Num_Elems(); ++i) form.Lista.Mapas.Elem(i).Icono = std::make_unique<Icono_Bench>();
  form.Ver_Todos = 1;
  form.StringGridMapas->show();
  form.StringGridMapas->resize(1000, 277);
  QImage imagen(1000, 277, QImage::Format_RGB32);
  for (auto _ : state) {
    form.Rellena_Grid();
    // render paints into the image at once, without waiting for a paint event.
    form.StringGridMapas->render(&imagen);
  }
  state.counters["rows"] = form.StringGridMapas->rowCount();
  state.counters["limit_ms"] = 500;
}

// The Trailhub's index of 1,000 logbooks (version 2, every tenth hidden, every
// tenth holding a sub-level of two) read into the connection window's tree,
// hidden entries shown.
void BM_Indice_Trailhub_1000(benchmark::State& state) {
  Asegura_App();
  const std::string fichero =
      (std::filesystem::temp_directory_path() / ("senderix-bench-index2-" + std::to_string(::getpid()) + ".dat")).string();
  std::string b;
  // Four bytes, lowest first: 1000 is written as E8 03 00 00.
  auto entero = [&b](int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
  };
  // A two-byte length, low byte first, then the text and a zero that the length leaves out:
  // "Bench" takes 2 + 5 + 1 = 8 bytes.
  auto texto = [&b](const std::string& t) {
    b.push_back(char(t.size() & 0xFF));
    b.push_back(char(t.size() >> 8));
    b += t;
    b.push_back('\0');
  };
  // The last two bytes are the hidden flag, set where k ends in 9, and the sub-level flag.
  // Sub-entries are numbered 100000 + k and 200000 + k with k a multiple of ten, so none of them
  // is hidden.
  auto entrada = [&](int k, bool sub) {
    texto("libro_" + std::to_string(k) + ".zip");
    texto("Logbook " + std::to_string(k));
    entero(k);
    entero(0);
    b.append(28, '\0');
    texto("");
    entero(0);
    entero(0);
    b.push_back(k % 10 == 9 ? 1 : 0);
    b.push_back(sub ? 1 : 0);
  };
  entero(2);
  entero(1);
  texto("Bench");
  entero(1000);
  for (int k = 0; k < 1000; ++k) {
    entrada(k, k % 10 == 0);
    // Must match the flag passed to entrada above: a sub-level block follows exactly those entries
    // that announce one. The file holds 1000 + 100 * 2 = 1,200 entries in all.
    if (k % 10 != 0) continue;
    entero(0);
    entero(2);
    entrada(100000 + k, false);
    entrada(200000 + k, false);
  }
  std::ofstream(fichero, std::ios::binary) << b;
  TFrame_Index_Trailhub frame;
  for (auto _ : state)
    if (!frame.Lee(fichero.c_str(), true)) state.SkipWithError("the index was not read");
  std::filesystem::remove(fichero);
  // topLevelItem gives null on an empty tree, hence the test below.
  const QTreeWidgetItem* raiz = frame.TreeViewTrailhub->topLevelItem(0);
  state.counters["top_nodes"] = raiz ? raiz->childCount() : 0;
  state.counters["limit_ms"] = 100;
}

BENCHMARK(BM_Indice_Trailhub_1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Rellena_Grid_2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Lee_Jet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Lee_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Mdb_Export_Mismo_Fichero)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
