// The tab-separated table export of a million-point track with the time and
// position fields, positions projected to UTM (the export must stay well
// under two seconds on one core).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Bench_datums.h"
#include "Campos.h"
#include "Elemento_io.h"
#include "Proyeccion.h"
#include "Punt_utm.h"
#include "Vol_gps.h"

namespace {

// A random walk with a fixed seed, so every run exports the same track: one point per second at a
// constant height of 500.
std::unique_ptr<TVolGPS> Crea_Track(int n) {
  auto v = std::make_unique<TVolGPS>(nullptr);
  v->Puntos.Reserva(n, true);
  std::mt19937_64 r(12345);
  // In degrees. After a million steps the typical drift is 5e-5 * 1000 = 0.05 degrees, so the
  // track stays near its start.
  std::normal_distribution<double> paso(0, 5e-5);
  TPuntoCoord c(2.17, 41.38, 500);
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 8, 0, 0);
  for (int i = 0; i < n; ++i) {
    c.Longitud += paso(r);
    c.Latitud += paso(r);
    TPuntVol& p = v->Puntos.Nuevo_Elem();
    // The points keep a plain pointer to the track; it stays valid on return, because only the
    // unique_ptr moves and not the object.
    p.Asigna_Padre(v.get());
    p.Coord = c;
    p.Pon_Altitudes(float(c.Altitud));
    p.Hora = t;
    t.Suma(TDifTemps(1.0));
  }
  return v;
}

void BM_Csv_Track_Millon(benchmark::State& state) {
  Carga_WGS84();
  std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-csv-XXXXXX").string();
  if (!::mkdtemp(carpeta.data())) std::abort();
  const std::string fichero = carpeta + "/grande.csv";
  auto v = Crea_Track(1000000);
  // These export settings are globals, so they are set before the loop.
  Proyeccion_Exportacion.Asigna_Tipo(0);
  // Zone 31 T spans 0 to 6 degrees east and 40 to 48 north, which holds the start at 2.17, 41.38.
  Proyeccion_Exportacion.Asigna_Zona(TZonaUTM(31, 'T'));
  Datum_Exportacion = -1;
  TCampos campos;
  campos.Anyade_Campo(2);   // time
  campos.Anyade_Campo(24);  // position
  for (auto _ : state) {
    if (!TElementoIO::Global().Guarda_CSV(fichero.c_str(), *v, campos)) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * v->Num_Puntos());
  std::filesystem::remove_all(carpeta);
}
BENCHMARK(BM_Csv_Track_Millon)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
