// Contest optimisation of generated IGC flights: rule set 0 (flat and FAI
// triangle, free flight with 3 turnpoints, and the rerun of the best) on
// 10,000 fixes, the other route types one by one, and 8 hours of one-second
// fixes (28,800). Beside it igc-xc-score (bench/setup_peers.sh) scores the
// same file, where installed: both times and both free distances (start,
// 3 turnpoints, finish on the fixes) are reported, and the distances must
// agree within 0.5 % (the earth models differ).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Bench_datums.h"
#include "Datos_olc.h"
#include "Monitor_proc.h"
#include "Optimizacion_olc.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// A flight zigzagging north about 90 km, a fix a second with a small wobble.
std::string Texto_IGC(int n) {
  std::string s = "AXXX001 Bench\r\nHFDTE140626\r\n";
  char linea[64];
  for (int i = 0; i < n; ++i) {
    const double f = double(i) / (n - 1);
    const double lat = 46.0 + 0.8 * f + 0.0003 * std::sin(i * 0.37);
    const double lon = 6.0 + 0.25 * std::sin(f * 3.141592653589793 * 4) + 0.0003 * std::cos(i * 0.41);
    const int seg = 10 * 3600 + i;
    const double mlat = (lat - int(lat)) * 60, mlon = (lon - int(lon)) * 60;
    std::snprintf(linea, sizeof linea, "B%02d%02d%02d%02d%05ldN%03d%05ldEA%05d%05d\r\n", seg / 3600 % 24,
                  seg % 3600 / 60, seg % 60, int(lat), std::lround(mlat * 1000), int(lon), std::lround(mlon * 1000),
                  1500, 1500);
    s += linea;
  }
  return s;
}

struct Vuelos {
  std::string carpeta, corto, largo;
  Vuelos() {
    Carga_WGS84();
    Registra_Formatos_GPS();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-olc-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    corto = carpeta + "/flight10k.igc";
    largo = carpeta + "/flight8h.igc";
    std::ofstream(corto, std::ios::binary) << Texto_IGC(10000);
    std::ofstream(largo, std::ios::binary) << Texto_IGC(28800);
  }
  ~Vuelos() { std::filesystem::remove_all(carpeta); }
};

Vuelos& V() {
  static Vuelos v;
  return v;
}

std::unique_ptr<TVolGPS> Lee(const std::string& f) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  DString error;
  if (!t->Abre(f.c_str(), error, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", f.c_str(), error.Texto());
    std::abort();
  }
  return t;
}

void Reglas_0(benchmark::State& state, const std::string& fichero) {
  auto t = Lee(fichero);
  for (auto _ : state) {
    TRuta r(nullptr);
    TDatosOLC d;
    d.Inicializa(t.get(), &r, nullptr);
    TMonitorProc m;
    d.Optimiza_Reglas(0, &m);
    benchmark::DoNotOptimize(d.Puntos_OLC);
    state.counters["type"] = d.Tipo_Ruta;
    state.counters["km"] = d.Distancia_Puntuable / 1000;
  }
  state.counters["fixes"] = t->Num_Puntos();
}

void BM_Reglas0_10k(benchmark::State& state) { Reglas_0(state, V().corto); }
void BM_Reglas0_8h(benchmark::State& state) { Reglas_0(state, V().largo); }

void BM_Tipo_10k(benchmark::State& state) {
  auto t = Lee(V().corto);
  const int tipo = int(state.range(0));
  for (auto _ : state) {
    TRuta r(nullptr);
    int indices[10];
    Optimiza_Ruta_Track(*t, r, tipo, nullptr, indices);
    benchmark::DoNotOptimize(r.Num_Balizas());
  }
}

// Our free flight with 3 turnpoints beside igc-xc-score's best (a free flight
// on this course) on the same file.
void Frente_Igc_Xc_Score(benchmark::State& state, const std::string& fichero) {
  const std::string peer = std::string(SENDERIX_BENCH_DIR) + "/peers/node_modules/igc-xc-score/dist/igc-xc-score.cjs";
  if (!std::filesystem::exists(peer) || std::system("command -v node >/dev/null 2>&1") != 0) {
    state.SkipWithError("igc-xc-score is not installed: run bench/setup_peers.sh");
    for (auto _ : state) {
    }
    return;
  }
  auto t = Lee(fichero);
  double nuestro_s = 0, suyo_s = 0, nuestra_km = 0, suya_km = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    TRuta r(nullptr);
    int indices[10];
    Optimiza_Ruta_Track(*t, r, 2, nullptr, indices);
    nuestro_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    nuestra_km = r.Distancia_Total() / 1000;

    const std::string salida = V().carpeta + "/peer.json";
    const std::string orden = "node " + peer + " " + fichero + " out=" + salida + " quiet=true scoring=XContest >/dev/null";
    t0 = std::chrono::steady_clock::now();
    if (std::system(orden.c_str()) != 0) {
      state.SkipWithError("igc-xc-score failed");
      return;
    }
    suyo_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The sum of its segments' lengths ("d", km); a segment's id stands both
    // on the feature and in its properties, its length once.
    std::ifstream in(salida);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string json = ss.str();
    suya_km = 0;
    size_t ultimo_d = std::string::npos;
    for (size_t p = json.find("\"id\":\"seg"); p != std::string::npos; p = json.find("\"id\":\"seg", p + 1)) {
      const size_t d = json.find("\"d\":", p);
      const size_t fin = json.find('}', p);
      if (d == std::string::npos || d > fin || d == ultimo_d) continue;
      suya_km += std::atof(json.c_str() + d + 4);
      ultimo_d = d;
    }
  }
  const double diferencia = suya_km > 0 ? std::fabs(nuestra_km - suya_km) / suya_km * 100 : 100;
  state.counters["ours_s"] = nuestro_s;
  state.counters["peer_s"] = suyo_s;
  state.counters["ours_km"] = nuestra_km;
  state.counters["peer_km"] = suya_km;
  state.counters["diff_pct"] = diferencia;
  std::printf("free distance of %s: Senderix %.3f km in %.3f s, igc-xc-score %.3f km in %.3f s (%.3f %%)\n",
              std::filesystem::path(fichero).filename().c_str(), nuestra_km, nuestro_s, suya_km, suyo_s, diferencia);
  if (diferencia > 0.5) state.SkipWithError("the free distances differ by more than 0.5 %");
}

void BM_Libre_Frente_Igc_Xc_Score_10k(benchmark::State& state) { Frente_Igc_Xc_Score(state, V().corto); }
void BM_Libre_Frente_Igc_Xc_Score_8h(benchmark::State& state) { Frente_Igc_Xc_Score(state, V().largo); }

}  // namespace

BENCHMARK(BM_Reglas0_10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Tipo_10k)->DenseRange(3, 8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Reglas0_8h)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Libre_Frente_Igc_Xc_Score_10k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Libre_Frente_Igc_Xc_Score_8h)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
