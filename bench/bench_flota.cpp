// The fleet under load: 20 mobiles, each recording its track, get 10 fixes a
// second of track time each through Anyade_Dato_Movil on two live threads,
// paced in real time, while the main thread paints every mobile every
// 200 ms. Every fix must be accepted in order, the median fix must cost at
// most 100 us and no paint may wait for the fleet lock longer than 5 ms
// (Release); each paint must show every fix handed in before it began (no
// backlog). Reports the median and 99.9th percentile of a fix, the longest
// lock wait, the fixes refused and the mobiles a paint showed late.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bench_datums.h"
#include "Bench_qt.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Idc_senderix.h"
#include "Lectores_imagen.h"
#include "Plat_folders.h"
#include "Proy_utm.h"
#include "Punt_utm.h"

namespace {

using Reloj = std::chrono::steady_clock;

constexpr int kMoviles = 20;
constexpr int kHilos = 2;
constexpr int kFijos_Segundo = 10;

TPuntoCoord Punto(double este, double norte) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0));
  c.Altitud = 500.f;
  return c;
}

std::string Id(int k) { return "M" + std::to_string(k); }

// Mobile k's fix n: 10 m/s along its own heading, n tenths of a second
// after the start.
TDatosGPSActual Fijo(int k, int n, const TTempsUTC& inicio) {
  TDatosGPSActual d;
  const double a = 0.3 * k, metros = 1.0 * n;
  d.Coord = Punto(-6000 + 600.0 * k + metros * std::cos(a), -3000 + 300.0 * (k % 10) + metros * std::sin(a));
  d.Alt_GPS = 500.f;
  d.Hora = inicio;
  d.Hora.Suma(TDifTemps(n / double(kFijos_Segundo)));
  d.Fix = true;
  d.Estado_Enlace = ENLACE_DATOS;
  d.Id_Movil = Id(k).c_str();
  d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
  return d;
}

double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_FlotaCargada(benchmark::State& state) {
  const int segundos = int(state.range(0));
  Carga_WGS84();
  Registra_Lectores_Imagen();
  plat::Set_Program_Folder(SENDERIX_DATOS);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "senderix-bench-flota";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TConfig cfg((dir / "gps.ini").c_str());
  config = &cfg;
  config->Vuelos_moving_map.Set_Valor(dir.c_str());
  config->GravarTrack_MovingMap.Set_Valor(true);
  config->Pintar_en_BitmapBase.Set_Valor(true);

  IDC_Senderix dc;
  TImagenIG imagen;
  imagen.Crea(1920, 1080);
  TCanvasIG canvas(imagen.Get_HDC());
  dc.Set_Canvas(&canvas);
  dc.Pon_Rect(TRectIG(0, 0, 1920, 1080));
  dc.W.m[4] = -1;
  TProyeccion p;
  p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  dc.Set_Proyeccion(p);
  dc.Calcula_Transformacion();
  dc.Zoom_Escala_Centro(Punto(0, 0), 0.1);

  double mediana_us = 0, p999_us = 0, espera_max_ms = 0;
  long rechazados = 0, tardios = 0, fijos = 0, pintados = 0;
  for (auto _ : state) {
    TControlFlota flota(nullptr);
    TTempsUTC inicio;
    inicio.Pon_Ahora();
    inicio.Segundo = std::floor(inicio.Segundo);
    // The last fix each mobile has taken (its number), for the backlog check.
    std::array<std::atomic<int>, kMoviles> hecho{};
    for (auto& h : hecho) h = -1;
    std::array<std::vector<double>, kHilos> costes;
    std::atomic<long> refusados{0};
    std::atomic<int> acabados{0};
    const auto t0 = Reloj::now();
    const int total = segundos * kFijos_Segundo;
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h)
      hilos.emplace_back([&, h] {
        costes[size_t(h)].reserve(size_t(total * kMoviles / kHilos));
        for (int n = 0; n < total; ++n) {
          std::this_thread::sleep_until(t0 + std::chrono::milliseconds(1000 * n / kFijos_Segundo));
          for (int k = h; k < kMoviles; k += kHilos) {
            const TDatosGPSActual d = Fijo(k, n, inicio);
            const auto a = Reloj::now();
            const bool ok = flota.Anyade_Dato_Movil(h, d);
            costes[size_t(h)].push_back(std::chrono::duration<double, std::micro>(Reloj::now() - a).count());
            // The first fix of a mobile only starts its tail.
            if (!ok && n > 0) ++refusados;
            hecho[size_t(k)] = n;
          }
        }
        ++acabados;
      });

    std::vector<double> esperas;
    long tarde = 0, pinturas = 0;
    for (auto siguiente = Reloj::now(); acabados < kHilos; siguiente += std::chrono::milliseconds(200)) {
      std::this_thread::sleep_until(siguiente);
      std::array<int, kMoviles> antes{};
      for (int k = 0; k < kMoviles; ++k) antes[size_t(k)] = hecho[size_t(k)];
      const auto a = Reloj::now();
      std::unique_lock l(flota.Cerrojo());
      esperas.push_back(std::chrono::duration<double, std::milli>(Reloj::now() - a).count());
      flota.Pinta_Flota(dc);
      ++pinturas;
      for (int k = 0; k < kMoviles; ++k) {
        if (antes[size_t(k)] < 1) continue;
        TDatosMovilMovingMap* m = flota.Busca_Movil_Nombre(Id(k).c_str());
        TTempsUTC esperado = inicio;
        // Half a tenth of slack for the times' float seconds.
        esperado.Suma(TDifTemps(antes[size_t(k)] / double(kFijos_Segundo) - 0.05));
        if (!m || m->Hora_Pintado.Menor(esperado)) ++tarde;
      }
    }
    for (auto& t : hilos) t.join();
    std::vector<double> todos;
    for (auto& c : costes) todos.insert(todos.end(), c.begin(), c.end());
    fijos = long(todos.size());
    mediana_us = Percentil(todos, 0.5);
    p999_us = Percentil(todos, 0.999);
    espera_max_ms = esperas.empty() ? 0 : *std::max_element(esperas.begin(), esperas.end());
    rechazados = refusados;
    tardios = tarde;
    pintados = pinturas;
  }
  state.counters["fixes"] = double(fijos);
  state.counters["refused"] = double(rechazados);
  state.counters["median_us"] = mediana_us;
  state.counters["p999_us"] = p999_us;
  state.counters["lock_wait_max_ms"] = espera_max_ms;
  state.counters["paints"] = double(pintados);
  state.counters["late_mobiles"] = double(tardios);
  config = nullptr;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FlotaCargada)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Qt(argc, argv); }
