// The moving map must keep up with 10 fixes a second from several mobiles:
// one mobile with a 100,000-point recording track takes fixes 0.1 s apart
// (time rule, 2 s), with an address lookup and a live-tracking sender that
// answer at once. Anyade is timed per call (targets: median 50 us, 99.9th
// percentile 1 ms) without the minute save and the point appends, which are
// timed apart (the save of that track as IGC: at most 150 ms).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <cmath>
#include <memory>
#include <vector>

#include "Bench_datums.h"
#include "Bench_track.h"
#include "Config_gps.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"

namespace {

class Servicios_Rapidos : public TServiciosMovil {
 public:
  bool Coords_a_Geocode(const TPuntoCoord&, DString& direccion) override {
    direccion = "Calle Mayor 1";
    return true;
  }
  bool Track_Libro_Flota(const DString&, const TTempsLocal&, TVolGPS&, DString&) override { return false; }
};

class Enviador_Rapido : public TEnviadorPuntos {
 public:
  bool En_Error() override { return false; }
  bool Listo() override { return true; }
  void Envia(const uint8_t* r, int n) override { benchmark::DoNotOptimize(r[size_t(n - 1) * 280 + 4]); }
};

// A fresh folder for the files, removed at exit.
struct Carpeta {
  Carpeta() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "bench_movil_XXXXXX").string();
    if (mkdtemp(plantilla.data())) ruta = plantilla;
  }
  ~Carpeta() {
    std::error_code ec;
    if (!ruta.empty()) std::filesystem::remove_all(ruta, ec);
  }
  const std::string& Path() const { return ruta; }
  std::string File(const char* nombre) const { return ruta + "/" + nombre; }
  std::string ruta;
};

struct Entorno {
  Entorno() {
    Carga_WGS84();
    plat::Set_Program_Folder(carpeta.Path());
    cfg = std::make_unique<TConfig>(carpeta.File("gps.ini").c_str());
    config = cfg.get();
    config->GPRS_Sending_Enabled.Set_Valor(true);
    config->Modo_Intervalo_Grabacion.Set_Valor(0);
    config->Intervalo_Grabacion.Set_Valor(2);
    Registra_Formatos_GPS();
    movingmap::Pon_Creador_Enviador([] { return std::make_unique<Enviador_Rapido>(); });
  }
  Carpeta carpeta;
  std::unique_ptr<TConfig> cfg;
};

Entorno& Prepara() {
  static Entorno e;
  return e;
}

TDatosGPSActual Fix(const TTempsUTC& t, double segundos) {
  TDatosGPSActual d;
  const double a = segundos * 0.05;  // a wide circle at 12 m/s
  d.Coord = TPuntoCoord(2.2 + 0.0025 * std::cos(a), 41.4 + 0.0018 * std::sin(a), 400.f);
  d.Alt_GPS = 400.f;
  d.Hora = t;
  d.Hora.Suma(TDifTemps(segundos));
  d.Fix = true;
  d.Satelites = 8;
  return d;
}

void BM_Anyade(benchmark::State& state) {
  Entorno& e = Prepara();
  Servicios_Rapidos servicios;
  auto track = Crea_Track_Bench(100000);
  track->Recalculate(true);  // a track loaded or recorded knows its distances
  track->Fichero = TStringNomFitx(e.carpeta.File("bench_anyade.IGC"));
  TDatosMovilMovingMap m(nullptr, &servicios);
  m.Asigna_Track(track.get());
  // The minute save and the appends are timed apart: no save falls due here,
  // and the track's file is not appended to (it has no file yet to grow).
  TTempsUTC lejos;
  lejos.Pon_Ahora();
  lejos.Suma(TDifTemps(86400.0 * 365));
  m.Hora_Ultimo_Guardado = lejos;
  track->Fichero = TStringNomFitx();
  TTempsUTC inicio;
  inicio.Pon_Ahora();
  inicio.Resta(TDifTemps(86400));
  double s = 0;
  for (int i = 0; i < 50; ++i, s += 0.1) m.Anyade(Fix(inicio, s), true);
  // Wall time per call, and the thread's own CPU time, which a shared
  // machine's preemptions do not inflate.
  auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
  };
  std::vector<double> tiempos, tiempos_cpu, tiempos_minuto;
  tiempos.reserve(200000);
  tiempos_cpu.reserve(200000);
  for (auto _ : state) {
    const TDatosGPSActual d = Fix(inicio, s);
    s += 0.1;
    const int minuto = m.Ultimo_Minuto_Guardado;
    const double c0 = cpu();
    const auto a = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(m.Anyade(d, true));
    const auto b = std::chrono::steady_clock::now();
    const double c1 = cpu();
    const double seg = std::chrono::duration<double>(b - a).count();
    state.SetIterationTime(seg);
    // The first fix of each minute also writes the last position to gps.ini
    // (a disk write, like the minute save): timed apart.
    if (m.Ultimo_Minuto_Guardado != minuto) {
      tiempos_minuto.push_back(seg * 1e6);
      continue;
    }
    tiempos.push_back(seg * 1e6);
    tiempos_cpu.push_back(c1 - c0);
  }
  auto percentil = [](std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
  };
  if (!tiempos.empty()) {
    state.counters["mediana_us"] = percentil(tiempos, 0.5);
    state.counters["p999_us"] = percentil(tiempos, 0.999);
    state.counters["max_us"] = tiempos.back();
    state.counters["mediana_cpu_us"] = percentil(tiempos_cpu, 0.5);
    state.counters["p999_cpu_us"] = percentil(tiempos_cpu, 0.999);
  }
  if (!tiempos_minuto.empty()) state.counters["minuto_ini_us"] = percentil(tiempos_minuto, 0.5);
  state.counters["puntos_track"] = double(track->Num_Puntos());
  state.counters["bytes_movil"] = double(sizeof(TDatosMovilMovingMap) + 8 * sizeof(TPuntVol));
}
BENCHMARK(BM_Anyade)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

// One kept point appended to the growing IGC file, with its fsync.
void BM_Anexa_Punto(benchmark::State& state) {
  Entorno& e = Prepara();
  auto track = Crea_Track_Bench(100000);
  track->Fichero = TStringNomFitx(e.carpeta.File("bench_anexa.IGC"));
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(track.get());
  m.Anexa_Puntos_Fijos();  // the whole file once
  TTempsUTC t = track->Ultimo_Punto().Hora;
  for (auto _ : state) {
    state.PauseTiming();
    auto* p = new TPuntVol(track.get(), track->Ultimo_Punto());
    t.Suma(TDifTemps(2.0));
    p->Hora = t;
    track->Inserta_Punto(p, -1, false);
    state.ResumeTiming();
    benchmark::DoNotOptimize(m.Anexa_Puntos_Fijos());
  }
}
BENCHMARK(BM_Anexa_Punto)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The minute save of the 100,000-point track as IGC.
void BM_Guardado_Minuto(benchmark::State& state) {
  Entorno& e = Prepara();
  auto track = Crea_Track_Bench(100000);
  track->Fichero = TStringNomFitx(e.carpeta.File("bench_minuto.IGC"));
  DString error;
  for (auto _ : state) benchmark::DoNotOptimize(track->Gravate(error, nullptr));
}
BENCHMARK(BM_Guardado_Minuto)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
