// The main window following its map frame: one full data-change notice
// with every side frame that follows it open over a 50,000-point track
// (aim: under 50 ms), and 1,000 warnings posted from four threads reaching
// the warnings list (all of them, each thread's in order).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bench_track.h"
#include "Bench_widgets.h"
#include "Plat_messages.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_warnings.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

void BM_Datos_Cambian_50000(benchmark::State& state) {
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  auto& v = *w.Visor();
  TVolGPS* t = Crea_Track_Bench(50000).release();
  t->Recalculate(true);
  v.Vuelos.Anyade_Track(t, -1);
  // Graphs, point list, segment list, properties, data tree and track list.
  w.Conmuta_Graficas(nullptr);
  v.Pon_Activo(t);
  w.Lista_Puntos_Track(false);
  w.Lista_Tramos_Track();
  w.Muestra_Propiedades_Elemento();
  w.Muestra_Arbol_Datos();
  w.Lista_Tracks();
  QApplication::processEvents();
  if (!w.Frame_Graficas() || !w.Frame_Propiedades()) state.SkipWithError("the side frames did not open");
  for (auto _ : state) {
    w.Datos_Cambian(t);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_Datos_Cambian_50000)->Unit(benchmark::kMillisecond);

void BM_Avisos_Cuatro_Hilos(benchmark::State& state) {
  constexpr int hilos = 4, cada = 250;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<TAForm_DorodEDE>();
    w->resize(1024, 700);
    w->show();
    QApplication::processEvents();
    state.ResumeTiming();
    std::vector<std::thread> t;
    for (int h = 0; h < hilos; ++h)
      t.emplace_back([h] {
        for (int i = 0; i < cada; ++i)
          Recibe_Aviso(100 + h, ("w" + std::to_string(h) + ":" + std::to_string(i)).c_str(), 0);
      });
    for (auto& x : t) x.join();
    TFrame_Warnings* f = nullptr;
    for (int i = 0; i < 1000 && (!(f = w->Frame_Warnings()) || f->Num_Avisos() < hilos * cada); ++i) {
      QApplication::processEvents();
      plat::Pump_Messages();
    }
    state.PauseTiming();
    bool en_orden = f && f->Num_Avisos() == hilos * cada;
    int siguiente[hilos] = {};
    for (int fila = 0; en_orden && fila < f->Num_Avisos(); ++fila) {
      const int h = f->Codigo(fila) - 100;
      en_orden = h >= 0 && h < hilos &&
                 f->Texto(fila).toStdString() == "w" + std::to_string(h) + ":" + std::to_string(siguiente[h]++);
    }
    if (!en_orden) state.SkipWithError("warnings lost or out of order");
    w.reset();
    plat::Clear_Messages();
    state.ResumeTiming();
  }
  state.counters["avisos"] = hilos * cada;
}
BENCHMARK(BM_Avisos_Cuatro_Hilos)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_notificaciones");
}
