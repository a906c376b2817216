// Galileo / Compeo flight download. Over a pseudo-terminal paced at 57600
// baud, an IGC flight of 30 kB (about 5.3 s of line time) should download
// within 10 % of its line time plus the protocol's fixed waits: 1 s after the
// request, and up to 2 s at the end (the last short piece waits out its 1 s
// read, then the empty 1 s read that ends the download). The flight's length
// is not a multiple of the 200-byte reads, so both end waits happen. Timed
// from the flight request; the identification and the flight list are not
// part of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Config_gps.h"
#include "Fichero_igc.h"
#include "Kit_dispositivo.h"
#include "Protocolo_galileo.h"
#include "Puerto_com.h"
#include "Registro_formatos.h"
#include "Vol_gps.h"

namespace {

constexpr int kBaudios = 57600;
constexpr double kEsperas_s = 1.0 + 2.0;  // after the request, and at most at the end

// A flight as the instrument writes it: A and H records, then standard
// 37-byte fix records every 4 s until the text reaches `bytes`.
std::string Vuelo_IGC(size_t bytes, int& fijos) {
  std::string t =
      "AXBRGALILEO\r\nHFDTE120626\r\nHFPLTPILOT:J. PILOT\r\nHFGTYGLIDERTYPE:BENCH\r\nHFDTM100GPSDATUM:WGS-1984\r\n";
  fijos = 0;
  while (t.size() + 37 <= bytes) {
    char b[64];
    const int s = 36000 + 4 * fijos;
    std::snprintf(b, sizeof b, "B%02d%02d%02d41%05dN002%05dEA%05d%05d\r\n", s / 3600, s / 60 % 60, s % 60,
                  10000 + fijos % 50000, 15000 + fijos % 50000, 1000 + fijos % 2000, 1100 + fijos % 2000);
    t += b;
    ++fijos;
  }
  return t;
}

const std::string& Carpeta() {
  static std::string dir = [] {
    char plantilla[] = "/tmp/bench_galileo_XXXXXX";
    const char* d = mkdtemp(plantilla);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

void BM_VueloGalileo57600(benchmark::State& state) {
  static TConfig cfg((Carpeta() + "/gps.ini").c_str());
  config = &cfg;
  cfg.Temporal.Set_Valor(Carpeta().c_str());  // galileo.igc is written, as in the program
  cfg.Graba_Valor("Com", "Fix_Competino_Bug_114", "1");
  Registra_Formatos_GPS();
  Registra_Protocolos_Galileo(Lee_IGC_Texto);

  int fijos = 0;
  const std::string igc = Vuelo_IGC(size_t(state.range(0)), fijos);
  std::string lista;
  for (int i = 0; i < 3; ++i)
    lista += kit::Linea_NMEA("PBRTL,03," + std::to_string(i) + ",12.06.26,1" + std::to_string(i) + ":00:00,01:20:00");
  double transcurrido_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kit::TPty pty;
    pty.Entra_Como_COM(0);
    TPuertoCom puerto;
    if (!puerto.Abre(0, kBaudios, false)) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    kit::TDispositivoSimulado d(pty);
    d.Baudios(kBaudios)
        .Espera(kit::Linea_NMEA("PBRSNP,"))
        .Envia(kit::Linea_NMEA("PBRSNP,GALILEO,J. PILOT,DEV-2,1.20"))
        .Espera(kit::Linea_NMEA("PBRTL,"))
        .Envia(lista)
        .Espera(kit::Linea_NMEA("PBRTR,02"), 20000)
        .Envia(igc);
    d.Arranca();
    TProtocoloGalileo gal;
    DString v, a, b, c;
    TErrorPr e;
    if (!gal.ConectaP(nullptr, &puerto, v, nullptr, nullptr, 2, a, b, c, true, e)) {
      state.SkipWithError(e.Mensaje.Texto());
      return;
    }
    TVectorTracksDisp disp;
    gal.Lista_Tracks_Disp(&puerto, disp);
    if (disp.Num_Elems() != 3) {
      state.SkipWithError("flight list lost");
      return;
    }
    VectorP<TVolGPS> tracks(1, 1, true);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    try {
      gal.Recibe_Tracks(nullptr, tracks, &puerto, nullptr, false, 2);
    } catch (const TErrorPr& x) {
      state.SkipWithError(x.Mensaje.Texto());
      return;
    }
    transcurrido_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    if (tracks.Num_Elems() != 1 || tracks.Elem(tracks.Primer_Indice()).Num_Puntos() != fijos)
      state.SkipWithError("points lost");
    puerto.Cierra();
    pty.Cierra_Maestro();
    d.Termina();
    state.ResumeTiming();
  }
  const double linea_s = double(igc.size()) * 10.0 / kBaudios;
  state.counters["bytes"] = double(igc.size());
  state.counters["line_s"] = linea_s;
  state.counters["waits_s"] = kEsperas_s;
  state.counters["elapsed_s"] = transcurrido_s;
  // At most 1.1 * line_s + waits_s is the target: a ratio below 1 leaves that margin.
  state.counters["ratio"] = transcurrido_s / (linea_s + kEsperas_s);
  state.counters["target_s"] = 1.1 * linea_s + kEsperas_s;
}
BENCHMARK(BM_VueloGalileo57600)->Arg(30 * 1024)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
