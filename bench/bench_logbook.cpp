// The logbook database with 2,000 flights, each with a sample line of 20
// points: opening it and listing every flight's header in the configured
// order (by take-off, the default: under 300 ms), then sorting the open
// flights by another column (site name: under 50 ms). Beside them the sqlite3
// command-line tool runs the same SELECT over the same file in the same run,
// where installed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Basedatos_logbook.h"
#include "Bench_datums.h"
#include "Cabecera_vol.h"
#include "Config_gps.h"
#include "Esquema_logbook.h"

namespace {

constexpr int kVuelos = 2000;
const char* const kSelect =
    "SELECT Id,IdVuelo,lenf,FormatoFicheroTexto,NumeroVuelo,HoraDespegue,Duracion,HorasAcumuladas,NombreSitio,"
    "Comentario,desnivel_desp_att,desnivel_max_min,ascension_acumulada,ganancia_maxima,altura_maxima,altura_minima,"
    "max_vario,min_vario,distancia_lineal,distancia_total,velocidad_maxima,velocidad_media,pasajero,UrlServer,"
    "IGCReducido,PilotName,GliderType,GliderId,IntroDate,distancia_optimizada,puntos_olc,NecesitaRevision,MobileID,"
    "TiempoParado,IGCReducido2,ShortName,Category FROM TablaVuelos ORDER BY HoraDespegue";

std::string Muestras(int v) {
  std::string s;
  char l[64];
  for (int i = 0; i < 20; ++i) {
    const int seg = 10 * 3600 + i * 180;
    std::snprintf(l, sizeof l, "B%02d%02d%02d%02d%05dN%03d%05dEA%05d%05d\r\n", seg / 3600, seg % 3600 / 60, seg % 60,
                  42, (v * 7 + i * 311) % 60000, 1, (v * 13 + i * 173) % 60000, 1000 + i * 20, 1000 + i * 20);
    s += l;
  }
  return s;
}

struct Libro {
  std::string carpeta, fichero, ini;
  std::unique_ptr<TConfig> cfg;
  Libro() {
    Carga_WGS84();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-logbook-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    fichero = carpeta + "/BOOK.MDB";
    ini = carpeta + "/gps.ini";
    cfg = std::make_unique<TConfig>(ini.c_str());
    config = cfg.get();
    std::string error;
    if (!esquema_logbook::Crea_Fichero(fichero.c_str(), 5, 0, error)) std::abort();
    sqlite3* db = nullptr;
    sqlite3_open(fichero.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TablaVuelos (IdVuelo, HoraDespegue, Duracion, NombreSitio, Comentario, "
                       "altura_maxima, max_vario, distancia_total, PilotName, MobileID, IGCReducido2) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    const char* sitios[] = {"Ager", "organya", "Montsec", "Castejon", "Berga", "Igualada", "Vilanova"};
    for (int v = 1; v <= kVuelos; ++v) {
      char fecha[32], sitio[32];
      std::snprintf(fecha, sizeof fecha, "20%02d-%02d-%02d %02d:00:00", 5 + v % 15, 1 + v % 12, 1 + v % 28,
                    9 + v % 8);
      std::snprintf(sitio, sizeof sitio, "%s %d", sitios[v % 7], v % 50);
      const std::string m = Muestras(v);
      sqlite3_reset(st);
      sqlite3_bind_int(st, 1, v);
      sqlite3_bind_text(st, 2, fecha, -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, 600 + v % 9000);
      sqlite3_bind_text(st, 4, sitio, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, "a comment of average length for a flight", -1, SQLITE_STATIC);
      sqlite3_bind_int(st, 6, 1000 + v % 2000);
      sqlite3_bind_double(st, 7, (v % 80) / 10.0);
      sqlite3_bind_double(st, 8, 1000.0 * (v % 150));
      sqlite3_bind_text(st, 9, v % 3 ? "Joan" : "Anna", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 10, "MOB-1", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 11, m.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Libro() {
    config = nullptr;
    std::filesystem::remove_all(carpeta);
  }
};

Libro& L() {
  static Libro l;
  return l;
}

// Opening, sorting by take-off and reading every flight's header.
void BM_Abre_Y_Lista(benchmark::State& state) {
  L();
  config->Logbook_Order_Field.Set_Valor(110);
  int n = 0;
  for (auto _ : state) {
    TBasedatosLogbook db;
    DString error;
    if (!db.Abre(L().fichero.c_str(), error)) state.SkipWithError(error.Texto());
    db.Ordena();
    n = 0;
    TTablaVuelos& t = *db.Tabla_Vuelos;
    for (t.Primero(); !t.Fin(); t.Siguiente()) {
      TCabeceraVol c(nullptr);
      c.Lee_De_Base(db);
      ++n;
    }
  }
  state.counters["flights"] = n;
  state.counters["limit_ms"] = 300;
}

// Sorting the open flights by another column.
void BM_Reordena(benchmark::State& state) {
  L();
  config->Logbook_Order_Field.Set_Valor(110);
  TBasedatosLogbook db;
  DString error;
  if (!db.Abre(L().fichero.c_str(), error)) state.SkipWithError(error.Texto());
  bool nombre = true;
  for (auto _ : state) {
    config->Logbook_Order_Field.Set_Valor(nombre ? 102 : 112);
    nombre = !nombre;
    db.Ordena();
  }
  state.counters["limit_ms"] = 50;
}

// The sqlite3 tool running the same query (process start included).
void BM_Sqlite3_Misma_Consulta(benchmark::State& state) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    state.SkipWithError("sqlite3 not installed");
    return;
  }
  const std::string orden = "sqlite3 '" + L().fichero + "' \"" + kSelect + "\" >/dev/null";
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(orden.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

}  // namespace

BENCHMARK(BM_Abre_Y_Lista)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Reordena)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sqlite3_Misma_Consulta)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
