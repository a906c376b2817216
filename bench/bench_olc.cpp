// Contest optimisation of generated IGC flights: rule set 0 (flat and FAI
// triangle, free flight with 3 turnpoints, and the rerun of the best) on
// 10,000 fixes, the other route types one by one, and 8 hours of one-second
// fixes (28,800); the quadrilateral beside the triangles, and rule set 0's
// processor time, on flights of the shapes where closed courses are hard to
// bound. Beside them igc-xc-score (bench/setup_peers.sh) scores
// the same flights, these two and the real ones that come with it, one course
// type at a time: flat triangle, FAI triangle and free flight, the scored
// distances of both measured on our sphere, and both processor times; and
// once more as its users run it, every course type in one call, beside rule
// set 0 on every flight here.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Bench_datums.h"
#include "Datos_olc.h"
#include "Monitor_proc.h"
#include "Optimizacion_olc.h"
#include "Punt_coords.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// Fixes as (longitude, latitude) written one a second as an IGC file.
std::string Texto_IGC(const std::vector<std::pair<double, double>>& fijos, int inicio = 9 * 3600) {
  std::string s = "AXXX001 Bench\r\nHFDTE140626\r\n";
  char linea[64];
  for (size_t i = 0; i < fijos.size(); ++i) {
    const double lon = fijos[i].first, lat = fijos[i].second;
    const int seg = inicio + int(i);
    const double mlat = (lat - int(lat)) * 60, mlon = (lon - int(lon)) * 60;
    std::snprintf(linea, sizeof linea, "B%02d%02d%02d%02d%05ldN%03d%05ldEA%05d%05d\r\n", seg / 3600 % 24,
                  seg % 3600 / 60, seg % 60, int(lat), std::lround(mlat * 1000), int(lon), std::lround(mlon * 1000),
                  1500, 1500);
    s += linea;
  }
  return s;
}

// A flight zigzagging north about 90 km, a fix a second with a small wobble.
std::string Texto_IGC(int n) {
  std::vector<std::pair<double, double>> fijos;
  for (int i = 0; i < n; ++i) {
    const double f = double(i) / (n - 1);
    const double lat = 46.0 + 0.8 * f + 0.0003 * std::sin(i * 0.37);
    const double lon = 6.0 + 0.25 * std::sin(f * 3.141592653589793 * 4) + 0.0003 * std::cos(i * 0.41);
    fijos.emplace_back(lon, lat);
  }
  return Texto_IGC(fijos, 10 * 3600);
}

// A repeatable wobble in -1..1.
double Ruido(int i) {
  const double x = std::sin(i * 12.9898 + 78.233) * 43758.5453;
  return 2 * (x - std::floor(x)) - 1;
}

// A cross-country flight as a logger records it: glides between the corners,
// `por_tramo` fixes a leg, broken by `termicas` thermals a leg of `vueltas`
// turns (18 fixes a turn, about 250 m across, drifting east), with GPS jitter
// of 10 m; `dobles` writes every fix twice, as some loggers do.
std::vector<std::pair<double, double>> Vuelo_Xc(const std::vector<std::pair<double, double>>& esquinas, int por_tramo,
                                                int termicas, int vueltas, bool dobles = false) {
  std::vector<std::pair<double, double>> v;
  int k = 0;
  auto pon = [&](double lon, double lat) {
    v.emplace_back(lon + 0.0001 * Ruido(k), lat + 0.0001 * Ruido(k + 7919));
    if (dobles) v.push_back(v.back());
    ++k;
  };
  for (size_t e = 0; e + 1 < esquinas.size(); ++e) {
    const auto a = esquinas[e], b = esquinas[e + 1];
    const int cada = por_tramo / (termicas + 1);
    for (int i = 0; i < por_tramo; ++i) {
      const double f = double(i) / por_tramo;
      const double lon = a.first + (b.first - a.first) * f, lat = a.second + (b.second - a.second) * f;
      pon(lon, lat);
      if (termicas > 0 && i > 0 && i % cada == 0 && i / cada <= termicas)
        for (int c = 1; c <= 18 * vueltas; ++c) {
          const double ang = c * 3.141592653589793 / 9;
          pon(lon + 0.0016 * (1 - std::cos(ang)) + 0.00002 * c, lat + 0.0011 * std::sin(ang));
        }
    }
  }
  pon(esquinas.back().first, esquinas.back().second);
  return v;
}

// Turns of `por_vuelta` fixes on a circle of `radio` degrees of latitude.
std::vector<std::pair<double, double>> Circulos(int fijos, int por_vuelta, double radio) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; i < fijos; ++i) {
    const double a = 2 * 3.141592653589793 * i / por_vuelta;
    v.emplace_back(6.0 + radio * std::cos(a) / std::cos(46.0 * 3.141592653589793 / 180), 46.0 + radio * std::sin(a));
  }
  return v;
}

// Flights of the shapes where the closed courses are hard to bound: real
// flights' sizes (2,500-4,500 fixes), a circling track, and the kinds whose
// only closed triangles are small loops.
struct Forma {
  const char* nombre;
  std::vector<std::pair<double, double>> fijos;
  bool cuadrilatero = true;  // a row for the quadrilateral too
};

const std::vector<Forma>& Formas() {
  static const std::vector<Forma> f = {
      // A 100 km triangle, two thermals a leg.
      {"triangle_2527", Vuelo_Xc({{6.0, 46.0}, {6.5, 46.05}, {6.25, 46.4}, {6.02, 46.01}}, 534, 2, 9)},
      // Out and return along a ridge twice, thermals on the way.
      {"ridge_2735", Vuelo_Xc({{6.0, 46.0}, {6.6, 46.1}, {6.05, 46.02}, {6.55, 46.09}, {6.1, 46.03}}, 575, 1, 6)},
      // Zigzag north, never back to where it began.
      {"zigzag_4514",
       Vuelo_Xc({{6.0, 46.0}, {6.25, 46.15}, {6.0, 46.3}, {6.25, 46.45}, {6.0, 46.6}, {6.25, 46.75}}, 540, 2, 10)},
      {"circling_200", Circulos(200, 20, 0.2)},
      // Out 150 km and back, a record's shape.
      {"out_return_6000", Vuelo_Xc({{6.0, 46.0}, {7.9, 46.3}, {6.02, 46.01}}, 2400, 3, 8), false},
      // Every fix twice, a triangle that does not close and a small loop.
      {"doubled_9000",
       Vuelo_Xc({{6.0, 46.0}, {6.4, 46.1}, {6.45, 46.15}, {6.38, 46.13}, {6.9, 46.4}}, 900, 2, 8, true), false},
  };
  return f;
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
    for (const Forma& f : Formas()) {
      formas.push_back(carpeta + "/" + f.nombre + ".igc");
      std::ofstream(formas.back(), std::ios::binary) << Texto_IGC(f.fijos);
      if (f.cuadrilatero) cuadrilateros.push_back(formas.back());
    }
  }
  std::vector<std::string> formas, cuadrilateros;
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

// Processor time of this thread: the machine is shared, wall time swings.
double Segundos_Cpu();

// The quadrilateral beside the two triangles on the same flight, each a
// search of its own as the claim window runs it: processor seconds and the
// scored km of each.
void Cuadrilatero(benchmark::State& state, const std::string& fichero) {
  auto t = Lee(fichero);
  static const int kTipos[3] = {8, 0, 1};
  static const char* kNombres[3] = {"quad", "flat", "fai"};
  double s[3] = {0, 0, 0}, km[3] = {0, 0, 0};
  for (auto _ : state)
    for (int k = 0; k < 3; ++k) {
      TRuta r(nullptr);
      TDatosOLC d;
      d.Inicializa(t.get(), &r, nullptr);
      TMonitorProc m;
      const double t0 = Segundos_Cpu();
      d.Optimiza(kTipos[k], &m);
      s[k] = Segundos_Cpu() - t0;
      km[k] = d.Distancia_Puntuable / 1000;
    }
  state.counters["fixes"] = t->Num_Puntos();
  for (int k = 0; k < 3; ++k) {
    state.counters[std::string(kNombres[k]) + "_s"] = s[k];
    state.counters[std::string(kNombres[k]) + "_km"] = km[k];
  }
  std::printf("%-22s %6d fixes: quadrilateral %8.3f km in %7.3f s; flat %8.3f km in %7.3f s, FAI %8.3f km in %7.3f s\n",
              std::filesystem::path(fichero).stem().string().c_str(), t->Num_Puntos(), km[0], s[0], km[1], s[1], km[2],
              s[2]);
  std::fflush(stdout);
}

// Rule set 0 (flat and FAI triangle, free flight, all in one run, as a user
// runs it), processor time.
// One run of rule set 0 on a new claim: its processor seconds, the scored
// kilometres and the type chosen.
double Reglas_0(TVolGPS* t, double& km, int& tipo) {
  TRuta r(nullptr);
  TDatosOLC d;
  d.Inicializa(t, &r, nullptr);
  TMonitorProc m;
  const double t0 = Segundos_Cpu();
  d.Optimiza_Reglas(0, &m);
  const double s = Segundos_Cpu() - t0;
  km = d.Distancia_Puntuable / 1000;
  tipo = d.Tipo_Ruta;
  return s;
}

void Reglas_0_Cpu(benchmark::State& state, const std::string& fichero) {
  auto t = Lee(fichero);
  double s = 0, km = 0;
  int tipo = -1;
  for (auto _ : state) s = Reglas_0(t.get(), km, tipo);
  state.counters["fixes"] = t->Num_Puntos();
  state.counters["cpu_s"] = s;
  state.counters["km"] = km;
  state.counters["type"] = tipo;
  std::printf("%-22s %6d fixes: rule set 0 type %d, %8.3f km in %7.3f s\n",
              std::filesystem::path(fichero).stem().string().c_str(), t->Num_Puntos(), tipo, km, s);
  std::fflush(stdout);
}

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

// Processor time of this thread: the machine is shared, wall time swings.
double Segundos_Cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::string Carpeta_Peer() { return std::string(SENDERIX_BENCH_DIR) + "/peers/node_modules/igc-xc-score"; }

bool Hay_Peer() {
  return std::filesystem::exists(Carpeta_Peer() + "/dist/index.cjs") &&
         std::system("command -v node >/dev/null 2>&1") == 0;
}

// The generated flights, then the real flights that come with igc-xc-score
// (its test folder, installed with it by setup_peers.sh).
std::vector<std::string> Vuelos_Comparados() {
  std::vector<std::string> v = {V().corto, V().largo};
  std::vector<std::string> reales;
  const std::filesystem::path test = Carpeta_Peer() + "/test";
  if (std::filesystem::exists(test))
    for (const auto& e : std::filesystem::directory_iterator(test))
      if (e.path().extension() == ".igc") reales.push_back(e.path().string());
  std::sort(reales.begin(), reales.end());
  v.insert(v.end(), reales.begin(), reales.end());
  return v;
}

// One course type of igc-xc-score: its processor time and its course
// measured on our sphere (legs minus the closing gap for the triangles).
struct Suyo {
  double s = 0, km = 0;
  bool optimo = false;
};

double Km_Sobre_Esfera(const std::string& codigo, const std::vector<TPuntoCoord>& p) {
  auto d = [](const TPuntoCoord& a, const TPuntoCoord& b) { return a.Distancia(b, 1); };
  if (p.size() != 5) return 0;
  if (codigo == "od") return (d(p[0], p[1]) + d(p[1], p[2]) + d(p[2], p[3]) + d(p[3], p[4])) / 1000;
  return (d(p[1], p[2]) + d(p[2], p[3]) + d(p[3], p[1]) - d(p[0], p[4])) / 1000;
}

std::map<std::string, Suyo> Corre_Peer(const std::string& fichero) {
  std::map<std::string, Suyo> r;
  const std::string salida = V().carpeta + "/peer.txt";
  const std::string orden = "node " + std::string(SENDERIX_BENCH_DIR) + "/olc_peer.cjs " + Carpeta_Peer() + " '" +
                            fichero + "' od tri fai >" + salida + " 2>/dev/null";
  if (std::system(orden.c_str()) != 0) return r;
  std::ifstream in(salida);
  std::string linea;
  while (std::getline(in, linea)) {
    std::istringstream ss(linea);
    std::string codigo;
    double ms = 0;
    int optimo = 0;
    ss >> codigo >> ms >> optimo;
    std::vector<TPuntoCoord> p;
    double lon, lat;
    while (ss >> lon >> lat) p.emplace_back(lon, lat);
    r[codigo] = {ms / 1000, Km_Sobre_Esfera(codigo, p), optimo != 0};
  }
  return r;
}

// Our three course types of rule set 0 (flat triangle, FAI triangle, free
// flight with 3 turnpoints) beside igc-xc-score's same three, one type at a
// time, on the same flight: scored distances in km on our sphere (a course
// that does not close within 20 % scores 0 in both) and processor times.
void Frente_Igc_Xc_Score(benchmark::State& state, const std::string& fichero) {
  auto t = Lee(fichero);
  static const int kTipos[3] = {0, 1, 2};
  static const char* kCodigos[3] = {"tri", "fai", "od"};
  double km[3] = {0, 0, 0}, nuestro_s = 0;
  for (auto _ : state) {
    nuestro_s = 0;
    for (int k = 0; k < 3; ++k) {
      TRuta r(nullptr);
      TDatosOLC d;
      d.Inicializa(t.get(), &r, nullptr);
      TMonitorProc m;
      const double t0 = Segundos_Cpu();
      d.Optimiza(kTipos[k], &m);
      nuestro_s += Segundos_Cpu() - t0;
      km[k] = d.No_Cerrado || d.Puntos_OLC <= 0 ? 0 : d.Distancia_Puntuable / 1000;
    }
  }
  const std::string nombre = std::filesystem::path(fichero).filename().string();
  state.counters["fixes"] = t->Num_Puntos();
  state.counters["ours_s"] = nuestro_s;
  for (int k = 0; k < 3; ++k) state.counters[std::string("ours_km_") + kCodigos[k]] = km[k];
  if (!Hay_Peer()) {
    std::printf("%-34s %6d fixes: flat %.3f km, FAI %.3f km, free %.3f km in %.3f s (igc-xc-score not installed: "
                "bench/setup_peers.sh)\n",
                nombre.c_str(), t->Num_Puntos(), km[0], km[1], km[2], nuestro_s);
    return;
  }
  const auto suyo = Corre_Peer(fichero);
  double suyo_s = 0;
  bool optimo = true;
  for (int k = 0; k < 3; ++k) {
    const auto it = suyo.find(kCodigos[k]);
    if (it == suyo.end()) {
      state.SkipWithError("igc-xc-score failed");
      return;
    }
    suyo_s += it->second.s;
    optimo = optimo && it->second.optimo;
    state.counters[std::string("peer_km_") + kCodigos[k]] = it->second.km;
  }
  state.counters["peer_s"] = suyo_s;
  state.counters["ratio"] = suyo_s > 0 ? nuestro_s / suyo_s : 0;
  std::printf("%-34s %6d fixes: flat %8.3f / %8.3f km, FAI %8.3f / %8.3f km, free %8.3f / %8.3f km; "
              "%7.3f s / %7.3f s%s = %.2fx\n",
              nombre.c_str(), t->Num_Puntos(), km[0], suyo.at("tri").km, km[1], suyo.at("fai").km, km[2],
              suyo.at("od").km, nuestro_s, suyo_s, optimo ? "" : " (not proven optimal)",
              suyo_s > 0 ? nuestro_s / suyo_s : 0.0);
  std::fflush(stdout);
}

// Rule set 0 beside igc-xc-score's ordinary run (every XContest course type
// in one solver call): the processor time of each, the median of `veces`
// runs, since other work shares the machine.
void Frente_Ordinario(benchmark::State& state, const std::string& fichero, int veces) {
  auto t = Lee(fichero);
  std::vector<double> nuestros, suyos;
  double km = 0;
  int tipo = -1;
  std::string suyo_tipo;
  double suyo_puntos = 0;
  auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  for (auto _ : state)
    for (int k = 0; k < veces; ++k) nuestros.push_back(Reglas_0(t.get(), km, tipo));
  const std::string nombre = std::filesystem::path(fichero).stem().string();
  const double nuestro = mediana(nuestros);
  state.counters["fixes"] = t->Num_Puntos();
  state.counters["ours_s"] = nuestro;
  if (!Hay_Peer()) {
    std::printf("%-34s %6d fixes: rule set 0 type %d, %.3f km in %.3f s (igc-xc-score not installed: "
                "bench/setup_peers.sh)\n",
                nombre.c_str(), t->Num_Puntos(), tipo, km, nuestro);
    return;
  }
  const std::string salida = V().carpeta + "/peer_all.txt";
  for (int k = 0; k < veces; ++k) {
    const std::string orden = "node " + std::string(SENDERIX_BENCH_DIR) + "/olc_peer.cjs " + Carpeta_Peer() + " '" +
                              fichero + "' all >" + salida + " 2>/dev/null";
    if (std::system(orden.c_str()) != 0) {
      state.SkipWithError("igc-xc-score failed");
      return;
    }
    std::ifstream in(salida);
    std::string codigo;
    double ms = 0;
    int optimo = 0;
    in >> codigo >> ms >> optimo >> suyo_tipo >> suyo_puntos;
    if (codigo != "all") {
      state.SkipWithError("igc-xc-score failed");
      return;
    }
    suyos.push_back(ms / 1000);
  }
  const double suyo = mediana(suyos);
  state.counters["peer_s"] = suyo;
  state.counters["ratio"] = suyo > 0 ? nuestro / suyo : 0;
  std::printf("%-34s %6d fixes: rule set 0 type %d %8.3f km in %7.3f s; igc-xc-score %-3s %8.2f points in %7.3f s "
              "= %.2fx\n",
              nombre.c_str(), t->Num_Puntos(), tipo, km, nuestro, suyo_tipo.c_str(), suyo_puntos, suyo,
              suyo > 0 ? nuestro / suyo : 0.0);
  std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_Reglas0_10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Tipo_10k)->DenseRange(3, 8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Reglas0_8h)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  for (const std::string& f : V().cuadrilateros)
    benchmark::RegisterBenchmark(("BM_Cuadrilatero/" + std::filesystem::path(f).stem().string()).c_str(),
                                 [f](benchmark::State& s) { Cuadrilatero(s, f); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  for (const std::string& f : V().formas) {
    const std::string nombre = std::filesystem::path(f).stem().string();
    benchmark::RegisterBenchmark(("BM_Reglas0_Cpu/" + nombre).c_str(),
                                 [f](benchmark::State& s) { Reglas_0_Cpu(s, f); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::RegisterBenchmark("BM_Reglas0_Cpu/zigzag_10k", [](benchmark::State& s) { Reglas_0_Cpu(s, V().corto); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  // One comparison per flight, the real ones found where igc-xc-score is.
  for (const std::string& f : Vuelos_Comparados())
    benchmark::RegisterBenchmark(("BM_Frente_Igc_Xc_Score/" + std::filesystem::path(f).stem().string()).c_str(),
                                 [f](benchmark::State& s) { Frente_Igc_Xc_Score(s, f); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  // Rule set 0 beside igc-xc-score's ordinary run, on the shapes above and
  // every flight compared one type at a time; SENDERIX_OLC_VECES runs each
  // (3 by default) for the medians.
  const char* veces_env = std::getenv("SENDERIX_OLC_VECES");
  const int veces = std::max(1, veces_env ? std::atoi(veces_env) : 3);
  std::vector<std::string> ordinarios = V().formas;
  for (const std::string& f : Vuelos_Comparados()) ordinarios.push_back(f);
  for (const std::string& f : ordinarios)
    benchmark::RegisterBenchmark(("BM_Frente_Ordinario/" + std::filesystem::path(f).stem().string()).c_str(),
                                 [f, veces](benchmark::State& s) { Frente_Ordinario(s, f, veces); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
