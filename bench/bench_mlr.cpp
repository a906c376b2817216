// MLR receivers in binary mode. Over a pseudo-terminal paced at 38400 baud, a
// track of 1,000 points in packets of 50 records (about 4.7 s of line time)
// should download within 10 % of its line time plus the protocol's fixed
// waits (150, 200 and 100 ms before the binary mode; the reopening at 4800
// with its 300 ms, then 100 and 150 ms on the way back to NMEA mode) and the
// receiver's own pause before its first packet. Timed from the track
// download; the identification is not part of it. Decoding 100,000 track
// records from memory into a track should take at most 50 ms on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "Bench_datums.h"
#include "Kit_dispositivo.h"
#include "Protocolo_mlr.h"
#include "Puerto_com.h"
#include "Punt_vol.h"
#include "Vol_gps.h"

namespace {

const std::string kModo_NMEA = "$PMLR,06,00,02A9\r\n";
constexpr int kRegistros_Paquete = 50;
constexpr int kPausa_Receptor_ms = 200;  // after the mode sentence, past the program's purge
constexpr double kEsperas_s = (150 + 200 + 100 + 300 + 100 + 150) / 1000.0;

std::string BE(int64_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}

int64_t Escala(double grados) { return std::llround(grados * 4294967296.0 / 360.0); }

// Seconds after 1980-01-06, position, altitude in decimetres, segment and satellites.
std::string Registro(int i) {
  const uint8_t b17 = uint8_t((7 << 4) | (i % 500 == 0 ? 3 : 0));
  return BE(i, 2) + BE(1'000'000'000 + 4 * i, 4) + BE(Escala(41.5 + i * 1e-5), 4) + BE(Escala(2.25 + i * 1e-5), 4) +
         BE(12000 + i % 300, 3) + char(b17);
}

std::string Paquetes(int puntos) {
  std::string s = std::string("\x8B\x01T\x01") + "DEBUT" + std::string(4, '\0');
  int numero = 2;
  for (int i = 0; i < puntos; i += kRegistros_Paquete) {
    const int n = std::min(kRegistros_Paquete, puntos - i);
    s += std::string("\x8B") + char(numero++ & 0xFF) + "T\x01" + '\0' + char(n);
    for (int k = 0; k < n; ++k) s += Registro(i + k);
    s += std::string(4, '\0');
  }
  return s + std::string("\x8B") + char(numero & 0xFF) + "T\x01" + "FIN";
}

void BM_TrackBinario38400(benchmark::State& state) {
  Carga_WGS84();
  const int puntos = int(state.range(0));
  const std::string paquetes = Paquetes(puntos);
  double segundos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kit::TPty pty;
    pty.Entra_Como_COM(0);
    TPuertoCom puerto;
    if (!puerto.Abre(0, 4800, false)) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    puerto.Baudios_Configurados = 38400;
    kit::TDispositivoSimulado d(pty);
    d.Baudios(38400)
        .Espera(kModo_NMEA + "$PMLR,26,01,01,0339\r\n")
        .Envia(kit::Linea_NMEA("PMLR,IDGPS,01,SP24,OWNER,SECOND,V2.1,XS"))
        .Espera(kModo_NMEA)
        .Espera(kModo_NMEA + "$PMLR,24,02,0101,0399\r\n")
        .Silencio(kPausa_Receptor_ms)
        .Envia(paquetes)
        .Espera(kModo_NMEA);
    d.Arranca();
    TProtocoloMLR mlr;
    DString v, a, b, c;
    TErrorPr e;
    if (!mlr.ConectaP(nullptr, &puerto, v, nullptr, nullptr, 2, a, b, c, true, e)) {
      state.SkipWithError(e.Mensaje.Texto());
      return;
    }
    VectorP<TVolGPS> tracks(1, 1, true);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    mlr.Recibe_Tracks(nullptr, tracks, &puerto, nullptr, true, -1);
    segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    if (tracks.Elem(tracks.Primer_Indice()).Num_Puntos() != puntos) state.SkipWithError("points lost");
    if (!d.Termina()) state.SkipWithError("the receiver did not go back to NMEA mode");
    state.ResumeTiming();
  }
  const double linea = double(paquetes.size()) * 10.0 / 38400.0;
  state.counters["bytes"] = double(paquetes.size());
  state.counters["line_s"] = linea;
  state.counters["waits_s"] = kEsperas_s;
  state.counters["pause_s"] = kPausa_Receptor_ms / 1000.0;
  state.counters["elapsed_s"] = segundos;
  state.counters["ratio"] = segundos / linea;
  state.counters["limit_s"] = 1.1 * linea + kEsperas_s + kPausa_Receptor_ms / 1000.0;
}
BENCHMARK(BM_TrackBinario38400)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Records to track points as the download loop does: the raw record, its
// decoding and the point appended to the track.
void BM_DecodificaRegistros(benchmark::State& state) {
  Carga_WGS84();
  const int n = int(state.range(0));
  std::string datos;
  datos.reserve(size_t(n) * 18);
  for (int i = 0; i < n; ++i) datos += Registro(i);
  for (auto _ : state) {
    state.PauseTiming();
    auto* v = new TVolGPS(nullptr);
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      const TDatoMLR r(datos.substr(size_t(i) * 18, 18));
      auto* p = new TPuntVol(v);
      r.A_Punto_Track(*p, false);
      v->Anyade_Punto(p, false, false);
    }
    state.PauseTiming();
    if (v->Num_Puntos() != n) state.SkipWithError("points lost");
    delete v;
    state.ResumeTiming();
  }
  state.counters["records"] = n;
}
BENCHMARK(BM_DecodificaRegistros)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
