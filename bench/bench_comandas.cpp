// The state refresh after a command: every button of the shipped command
// bars and every entry of the main menu asks its command's state again. The
// full-screen switch (command 136) one way (aim: under 100 ms); the subtrack
// statistics window and the graph frame refreshed after the subtrack of a
// 50,000-point track changed (aim: under 300 ms).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Bench_track.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Plat_folders.h"
#include "Unit_form_principal.h"
#include "Unit_form_propiedades_subtrack.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_graficas.h"
#include "Visor_senderix.h"

namespace {

void BM_Actu_Checks_Global(benchmark::State& state) {
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  w.Activa_Menus();
  QApplication::processEvents();
  for (auto _ : state) w.Actu_Checks_Global();
  state.counters["refrescos"] = double(w.Refrescos_Estado());
}
BENCHMARK(BM_Actu_Checks_Global)->Unit(benchmark::kMicrosecond);

void BM_Pantalla_Completa(benchmark::State& state) {
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  w.Activa_Menus();
  QApplication::processEvents();
  for (auto _ : state) {
    w.Ejecutar_Comanda(136);
    QApplication::processEvents();
  }
  // Left as it came.
  if (w.isFullScreen()) w.Ejecutar_Comanda(136);
}
BENCHMARK(BM_Pantalla_Completa)->Unit(benchmark::kMillisecond);

void BM_Refresco_Subtrack_50000(benchmark::State& state) {
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  auto& v = *w.Visor();
  TVolGPS* t = Crea_Track_Bench(50000).release();
  t->Recalculate(true);
  v.Vuelos.Anyade_Track(t, -1);
  w.Conmuta_Graficas(nullptr);
  w.Estadisticas_Subtrack();
  QApplication::processEvents();
  if (!w.Frame_Graficas() || !TForm_Propiedades_Subtrack::Instancia) state.SkipWithError("no graph frame or statistics");
  const double inicio = double(t->Punto(0).Hora.Segundos());
  int paso = 0;
  for (auto _ : state) {
    // A stretch of 10,000 to 40,000 points, moved 1,000 points each time.
    paso = (paso + 1) % 10;
    v.Intervalo.Inicio = inicio + 10000 + paso * 1000;
    v.Intervalo.Fin = inicio + 40000 + paso * 1000;
    w.Refresca_Subtrack();
    QApplication::processEvents();
  }
  delete TForm_Propiedades_Subtrack::Instancia;
  TForm_Propiedades_Subtrack::Instancia = nullptr;
}
BENCHMARK(BM_Refresco_Subtrack_50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_comandas");
}
