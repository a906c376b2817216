// The track animator and the thermals: one animation step with 20 tracks of
// 10,000 points each (the step, then the drawing it asks for: the icons,
// their saved areas and the pilots' names on a 1920 x 1080 view; the map
// background is not counted), and loading a flight of 1,000,000 fixes with
// and without the thermal maker installed (recalculation and sections
// included).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Animador.h"
#include "Bench_datums.h"
#include "Bench_qt.h"
#include "Bench_track.h"
#include "Cjtos_elementos.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Registro_formatos.h"
#include "Termica.h"
#include "Vol_gps.h"
#include "Vol_gps_tramos.h"

namespace {

// A view over the benchmark track's area, UTM zone 31, 10 m per pixel.
class Vista_Animacion : public IDC_Senderix {
 public:
  Vista_Animacion() {
    imagen_.Crea(1920, 1080);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, 1920, 1080));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(TPuntoCoord(2.17, 41.38, 0), 1.0 / 10);
  }
  void Pide_Repintado(const TOpcionesRepintado*) override {}

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

void BM_Paso_Animacion_20_Tracks(benchmark::State& state) {
  Carga_WGS84();
  Vista_Animacion dc;
  TVecVuelos vuelos;
  for (int i = 0; i < 20; ++i) {
    auto t = Crea_Track_Bench(10000);
    t->Nombre_Piloto.Formatea("Pilot %d", i);
    // Each flight starts a little later, so some wait at their first point.
    for (int k = 0; k < t->Num_Puntos(); ++k) t->Punto(k).Hora.Suma(TDifTemps(i * 30.0));
    t->Recalculo_Pendiente = true;
    t->Recalculate(false);
    vuelos.Anyade_Track(t.release(), -1);
  }
  TAnimador a;
  a.Asigna_Vuelos(&vuelos);
  if (!a.Inicia()) state.SkipWithError("no start");
  a.Pinta(dc);
  for (auto _ : state) {
    a.Paso(dc, true, 200);
    a.Pinta(dc);
  }
}
BENCHMARK(BM_Paso_Animacion_20_Tracks)->Unit(benchmark::kMillisecond);

struct Vuelo_Grande {
  std::string carpeta, igc;
  Vuelo_Grande() {
    Carga_WGS84();
    Registra_Formatos_GPS();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-termicas-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    DString error;
    auto v = Crea_Track_Bench(1000000);
    igc = carpeta + "/grande.IGC";
    if (!v->Gravate_Como(igc.c_str(), error, nullptr)) std::abort();
  }
  ~Vuelo_Grande() { std::filesystem::remove_all(carpeta); }
};

Vuelo_Grande& Vuelo() {
  static Vuelo_Grande v;
  return v;
}

void Carga(benchmark::State& state, bool termicas) {
  const std::string& f = Vuelo().igc;
  if (termicas)
    Instala_Termicas();
  else
    Registra_Creador_Termicas(nullptr);
  for (auto _ : state) {
    TVolGPS v(nullptr);
    DString error;
    if (!v.Abre(f.c_str(), error, nullptr)) state.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(v.Distancia_Total());
    state.counters["sections"] = v.Tramos->Num_Elems();
  }
  Registra_Creador_Termicas(nullptr);
}

void BM_Carga_IGC_1M_Sin_Termicas(benchmark::State& state) { Carga(state, false); }
void BM_Carga_IGC_1M_Con_Termicas(benchmark::State& state) { Carga(state, true); }
BENCHMARK(BM_Carga_IGC_1M_Sin_Termicas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Carga_IGC_1M_Con_Termicas)->Unit(benchmark::kMillisecond);

// The section detection alone on the loaded flight: with a maker whose
// thermals take their points and do nothing else (the detection's own
// copies and recalculations), and with the thermal analysis.
class TTermica_Vacia : public TTramoTermica {
 public:
  using TTramoTermica::TTramoTermica;
  void Asigna_Puntos(TVolGPS&, int) override {}
};

void Detecta(benchmark::State& state, bool analisis) {
  TVolGPS v(nullptr);
  DString error;
  Registra_Creador_Termicas(nullptr);
  if (!v.Abre(Vuelo().igc.c_str(), error, nullptr)) state.SkipWithError(error.Texto());
  if (analisis)
    Instala_Termicas();
  else
    Registra_Creador_Termicas([](TVolGPS* t) -> TTramoTermica* { return new TTermica_Vacia(t); });
  for (auto _ : state) {
    v.Detecta_Termicas(-1, -1);
    benchmark::DoNotOptimize(v.Tramos->Num_Elems());
  }
  Registra_Creador_Termicas(nullptr);
}
void BM_Secciones_Copia_Puntos(benchmark::State& state) { Detecta(state, false); }
void BM_Secciones_Termicas(benchmark::State& state) { Detecta(state, true); }
BENCHMARK(BM_Secciones_Copia_Puntos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Secciones_Termicas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Qt(argc, argv); }
