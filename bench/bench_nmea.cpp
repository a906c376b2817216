// Live NMEA reading: Procesa_NMEA of GGA and RMC lines into a live record, as
// a receiver's stream reaches it (the target is at least 500,000 sentences a
// second on one core).
#include <benchmark/benchmark.h>

#include <string>

#include "Datos_gps_actual.h"
#include "Protocolo_nmea.h"

namespace {

void BM_Procesa_NMEA(benchmark::State& state) {
  const char* lineas[2] = {
      "$GPGGA,101500,4123.000,N,00210.500,E,1,08,0.9,152.4,M,49.6,M,,*5D\r\n",
      "$GPRMC,101501,A,4123.010,N,00210.510,E,12.5,045.0,070621,,,A*61\r\n",
  };
  TProtocoloNMEA p;
  TDatosGPSActual d;
  TAjustesPuertoNMEA ajustes;
  ajustes.Usa_Checksum = false;  // the position is read whatever the sums
  DString anterior;
  TErrorPr error;
  int saltadas = 0;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.Procesa_NMEA(lineas[i++ & 1], d, saltadas, anterior, ajustes, error));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Procesa_NMEA);

}  // namespace

BENCHMARK_MAIN();
