// Opening a million-point track into the viewer up to the first painted
// view: a TRK and an IGC file through the viewer's track opening, and a GPX
// holding such a track through its document opening (the reference map, the
// view fitting and one full paint of a full-HD view included). Beside them,
// the readers alone on the same files, and the paint alone, so that one run
// shows what the viewer adds to a read plus a paint. Then a hundred GPX
// files of 10,000 points each, opened together by the main window (one slow
// process, one fit) and read by the GPX reader alone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Bench_track.h"
#include "Kml.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"
#include "Bench_visor.h"
#include "Xml_qor.h"

namespace {

// A full-HD view drawing into a picture; the document gives it its
// projection (the reference map).
class Vista : public IDC_Senderix {
 public:
  Vista() {
    imagen_.Crea(1920, 1080);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, 1920, 1080));
  }

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

struct Ficheros {
  std::string carpeta, trk, igc, gpx;
  Ficheros() {
    Carga_WGS84();
    Registra_Formatos_GPS();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-abrir-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    DString error;
    auto v = Crea_Track_Bench(1000000);
    trk = carpeta + "/grande.TRK";
    igc = carpeta + "/grande.IGC";
    gpx = carpeta + "/grande.gpx";
    if (!v->Gravate_Como(trk.c_str(), error, nullptr) || !v->Gravate_Como(igc.c_str(), error, nullptr) ||
        !v->Gravate_Como(gpx.c_str(), error, nullptr))
      std::abort();
  }
  ~Ficheros() { std::filesystem::remove_all(carpeta); }
};

Ficheros& F() {
  static Ficheros f;
  return f;
}

// Opening through the viewer, then one full paint; making and deleting the
// viewer stay outside the timing.
template <typename Abre>
void Abre_y_Pinta(benchmark::State& state, Abre abre) {
  F();
  for (auto _ : state) {
    // The program's view is there before any file opens.
    state.PauseTiming();
    auto dc = std::make_unique<Vista>();
    auto visor = std::make_unique<Visor_Bench>(dc.get());
    state.ResumeTiming();
    if (!abre(*visor) || visor->Vuelos.Num_Tracks() != 1) state.SkipWithError("not opened");
    dc->Redibujado_Total = true;
    visor->Pinta_Vista();
    state.PauseTiming();
    visor.reset();
    dc.reset();
    state.ResumeTiming();
  }
}

void BM_Abre_Vuelo_TRK_1M(benchmark::State& state) {
  Abre_y_Pinta(state, [](Visor_Bench& v) { return v.Anyadir_Vuelo_GPS(F().trk.c_str(), nullptr) != nullptr; });
}
void BM_Abre_Vuelo_IGC_1M(benchmark::State& state) {
  Abre_y_Pinta(state, [](Visor_Bench& v) { return v.Anyadir_Vuelo_GPS(F().igc.c_str(), nullptr) != nullptr; });
}
void BM_Abre_Documento_GPX_1M(benchmark::State& state) {
  Abre_y_Pinta(state, [](Visor_Bench& v) { return v.Abre_Documento(F().gpx.c_str(), true); });
}

// The yardsticks: the readers alone, and one full paint of the loaded track.
void Lee(benchmark::State& state, const std::string& nombre) {
  for (auto _ : state) {
    auto v = std::make_unique<TVolGPS>(nullptr);
    DString error;
    if (!v->Abre(nombre.c_str(), error, nullptr)) state.SkipWithError(error.Texto());
    state.PauseTiming();
    v.reset();
    state.ResumeTiming();
  }
}
void BM_Lee_TRK_1M(benchmark::State& state) { Lee(state, F().trk); }
void BM_Lee_IGC_1M(benchmark::State& state) { Lee(state, F().igc); }
void BM_Elementos_GPX_1M(benchmark::State& state) {
  for (auto _ : state) {
    auto l = std::make_unique<VectorP<TElementoGPS>>(4, 4, true);
    TEstadoXML e;
    DString error;
    if (!Lee_Fichero_GPX_KML(e, F().gpx.c_str(), *l, error, nullptr)) state.SkipWithError(error.Texto());
    state.PauseTiming();
    l.reset();
    state.ResumeTiming();
  }
}
void BM_Pinta_Track_Abierto_1M(benchmark::State& state) {
  Vista dc;
  Visor_Bench visor(&dc);
  if (!visor.Anyadir_Vuelo_GPS(F().trk.c_str(), nullptr)) state.SkipWithError("not opened");
  for (auto _ : state) {
    dc.Redibujado_Total = true;
    visor.Pinta_Vista();
  }
}

// A hundred GPX files of 10,000 points.
struct Cien {
  std::string carpeta;
  std::vector<std::string> ficheros;
  Cien() {
    Carga_WGS84();
    Registra_Formatos_GPS();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-cien-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    auto v = Crea_Track_Bench(10000);
    DString error;
    for (int i = 0; i < 100; ++i) {
      ficheros.push_back(carpeta + "/t" + std::to_string(i) + ".gpx");
      if (!v->Gravate_Como(ficheros.back().c_str(), error, nullptr)) std::abort();
    }
  }
  ~Cien() { std::filesystem::remove_all(carpeta); }
};
Cien& C() {
  static Cien c;
  return c;
}

void BM_Lee_GPX_100x10k(benchmark::State& state) {
  C();
  for (auto _ : state) {
    auto l = std::make_unique<VectorP<TElementoGPS>>(4, 4, true);
    for (const std::string& f : C().ficheros) {
      TEstadoXML e;
      DString error;
      if (!Lee_Fichero_GPX_KML(e, f.c_str(), *l, error, nullptr)) state.SkipWithError(error.Texto());
    }
    state.PauseTiming();
    l.reset();
    state.ResumeTiming();
  }
}

// The main window's open of several files; closing them stays outside.
std::string Carpeta_Programa;

void BM_Abre_Ficheros_GPX_100x10k(benchmark::State& state) {
  C();
  // Reading the datums for the files borrowed the program folder: the window
  // takes its own back, with the shipped language file.
  plat::Set_Program_Folder(Carpeta_Programa);
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  QApplication::processEvents();
  for (auto _ : state) {
    if (!w.Abre_Ficheros(C().ficheros, 0, true) || w.Visor()->Vuelos.Num_Tracks() != 100)
      state.SkipWithError("not opened");
    state.PauseTiming();
    w.Ejecutar_Comanda(503);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Lee_TRK_1M)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Abre_Vuelo_TRK_1M)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Lee_IGC_1M)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Abre_Vuelo_IGC_1M)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Elementos_GPX_1M)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Abre_Documento_GPX_1M)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Pinta_Track_Abierto_1M)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Lee_GPX_100x10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Abre_Ficheros_GPX_100x10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_abrir", &Carpeta_Programa);
}
