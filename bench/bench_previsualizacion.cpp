// The open dialog's preview: the painter the dialog calls on every paint must
// never make it wait while its worker thread opens a file. Figures: the
// longest and the mean Pinta_Preview call while a 1,000,000-point track
// opens (goal < 2 ms); the time from asking for another file while that
// track is being drawn until the thread has drawn the new one (goal < 200 ms
// to leave the old drawing); the time until a small track's preview is final.
#include <benchmark/benchmark.h>

#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Bench_datums.h"
#include "Bench_track.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Filethumbpaintvetra.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Registro_formatos.h"

namespace {

using Reloj = std::chrono::steady_clock;

struct Ficheros {
  std::string carpeta, grande, pequeno;
  Ficheros() {
    Carga_WGS84();
    Registra_Formatos_GPS();
    if (config && !config_visor) TConfigVisor::Crea(config);
    DString error;
    Idioma_Def_GPS.Pon_Idioma(0, error);
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-previa-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    grande = carpeta + "/grande.trk";
    pequeno = carpeta + "/pequeno.gpx";
    if (!Crea_Track_Bench(1000000)->Gravate_Como(grande.c_str(), error, nullptr) ||
        !Crea_Track_Bench(2000)->Gravate_Como(pequeno.c_str(), error, nullptr))
      std::abort();
  }
  ~Ficheros() {
    std::error_code e;
    std::filesystem::remove_all(carpeta, e);
  }
};

Ficheros& F() {
  static Ficheros f;
  return f;
}

// One paint of the dialog's preview area: the painter's answer.
class Caja {
 public:
  static constexpr int kLado = 230;
  Caja() : imagen_(kLado, kLado, QImage::Format_RGB32) {}
  bool Pinta(TFileThumbPaintVetra& p, const std::string& fichero) {
    HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(&imagen_));
    bool r = false;
    {
      TCanvasIG canvas(h);
      IDCdir dc(kLado, kLado);
      dc.Set_Canvas(&canvas);
      r = p.Pinta_Preview(TRectIG(0, 0, kLado, kLado), dc, TStringNomFitx(fichero.c_str()));
      dc.Set_Canvas(nullptr);
    }
    Libera_HDC(h);
    return r;
  }

 private:
  QImage imagen_;
};

double Ms(Reloj::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The dialog repaints every 200 ms while the big track opens and draws;
// here it repaints as fast as it can, each call timed.
void BM_Pinta_Mientras_Abre(benchmark::State& state) {
  Ficheros& f = F();
  double peor = 0, suma = 0;
  long llamadas = 0;
  for (auto _ : state) {
    TFileThumbPaintVetra pintor(nullptr);
    Caja caja;
    for (bool final = false; !final;) {
      const auto t0 = Reloj::now();
      final = caja.Pinta(pintor, f.grande);
      const double ms = Ms(Reloj::now() - t0);
      peor = std::max(peor, ms);
      suma += ms;
      ++llamadas;
    }
  }
  state.counters["max_call_ms"] = peor;
  state.counters["mean_call_ms"] = llamadas ? suma / double(llamadas) : 0;
  state.counters["calls"] = double(llamadas);
}
BENCHMARK(BM_Pinta_Mientras_Abre)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A new selection while the big track opens: from the request to the small
// file drawn (the old drawing interrupted on the way).
void BM_Nueva_Seleccion(benchmark::State& state) {
  Ficheros& f = F();
  double peor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TFileThumbPaintVetra pintor(nullptr);
    Caja caja;
    caja.Pinta(pintor, f.grande);
    TThreadVistaPrevia* hilo = pintor.Hilo();
    while (hilo && !hilo->Ocupado.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Well into the open.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.ResumeTiming();
    const auto t0 = Reloj::now();
    caja.Pinta(pintor, f.pequeno);
    while (hilo && hilo->Nombre_Dibujado() != f.pequeno) {
      if (Reloj::now() - t0 > std::chrono::seconds(60)) {
        state.SkipWithError("the new selection was never drawn");
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    peor = std::max(peor, Ms(Reloj::now() - t0));
  }
  state.counters["max_switch_ms"] = peor;
}
BENCHMARK(BM_Nueva_Seleccion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A small track from the first paint to the final picture.
void BM_Previa_Pequena(benchmark::State& state) {
  Ficheros& f = F();
  for (auto _ : state) {
    TFileThumbPaintVetra pintor(nullptr);
    Caja caja;
    while (!caja.Pinta(pintor, f.pequeno)) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}
BENCHMARK(BM_Previa_Pequena)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  return Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_previsualizacion");
}
