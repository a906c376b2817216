// The logbook database with 2,000 flights, each with a sample line of 20
// points: opening it and listing every flight's header in the configured
// order (by take-off, the default: under 300 ms), then sorting the open
// flights by another column (site name: under 50 ms). Beside them the sqlite3
// command-line tool runs the same SELECT over the same file in the same run,
// where installed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Basedatos_logbook.h"
#include "Bench_logbook.h"
#include "Cabecera_vol.h"
#include "Config_gps.h"

namespace {

const char* const kSelect =
    "SELECT Id,IdVuelo,lenf,FormatoFicheroTexto,NumeroVuelo,HoraDespegue,Duracion,HorasAcumuladas,NombreSitio,"
    "Comentario,desnivel_desp_att,desnivel_max_min,ascension_acumulada,ganancia_maxima,altura_maxima,altura_minima,"
    "max_vario,min_vario,distancia_lineal,distancia_total,velocidad_maxima,velocidad_media,pasajero,UrlServer,"
    "IGCReducido,PilotName,GliderType,GliderId,IntroDate,distancia_optimizada,puntos_olc,NecesitaRevision,MobileID,"
    "TiempoParado,IGCReducido2,ShortName,Category FROM TablaVuelos ORDER BY HoraDespegue";

struct Libro : TLibroBench {
  Libro() : TLibroBench("logbook", true) {}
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
