// The track graph frame: activating it for three tracks of 50,000 points with
// three Y fields, its first full paint at 1280 × 300 into a picture included
// (aim: under 300 ms); the time axis set up again after a zoom (aim: under
// 1 ms); every series made again for three tracks of 100,000 points (aim:
// under 50 ms); one mouse readout over a track of 1,000,000 points (nearest
// point, labels, hint and the map's marker; aim: under 2 ms); the processor
// time an open, idle frame takes over 2 s (aim: under 1 % of a core), beside
// an empty widget of the same size; and, as the yardstick of a plotting tool,
// gnuplot drawing the same three curves from a data file to a PNG of the same
// size (skipped when gnuplot is not installed; bench/run.sh installs Debian's
// gnuplot-nox).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Bench_widgets.h"
#include "Bench_datums.h"
#include "Bench_programa.h"
#include "Bench_track.h"
#include "Bench_visor.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Dib_ig.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Unit_frame_graficas.h"

namespace {

constexpr int kPuntos = 50000;
constexpr int kAncho = 1280, kAlto = 300;

// A program folder of its own (gps.ini, the language file), tracks of n points in a viewer.
struct Entorno {
  explicit Entorno(int puntos = kPuntos, int num_tracks = 3) {
    Carga_WGS84();
    carpeta = Carpeta_Programa_Bench(SENDERIX_SOURCE_DIR);
    cfg = std::make_unique<TConfig>((carpeta + "/gps.ini").c_str());
    config = cfg.get();
    config->ParamX_Graficas.Set_Valor(0);
    visor = std::make_unique<Visor_Bench>(&dc);
    for (int i = 0; i < num_tracks; ++i) {
      auto t = Crea_Track_Bench(puntos);
      t->Recalculo_Pendiente = true;
      t->Recalculate(false);
      // The viewer takes a file once: each track needs a name of its own.
      t->Fichero = ("bench-" + std::to_string(i + 1) + ".gpx").c_str();
      if (!visor->Anyade_Track(t.get())) std::abort();
      t.release();
    }
    campos.Lee_Texto("6,3,4,");
  }
  ~Entorno() {
    visor.reset();
    config = nullptr;
    cfg.reset();
    std::filesystem::remove_all(carpeta);
  }
  std::string carpeta;
  std::unique_ptr<TConfig> cfg;
  Vista_Bench dc;
  std::unique_ptr<Visor_Bench> visor;
  TCampos campos;
};

Entorno& El_Entorno() {
  static Entorno e;
  return e;
}

void BM_Activate_3_Tracks_50k_Y_Pinta(benchmark::State& state) {
  Entorno& e = El_Entorno();
  for (auto _ : state) {
    TFrame_Graficas_2005 f;
    f.resize(kAncho, kAlto + 26);
    f.Activate(nullptr, e.visor.get(), nullptr, 1, &e.campos, nullptr);
    TImagenIG imagen;
    if (!f.Pinta_En_Imagen(kAncho, kAlto, imagen)) state.SkipWithError("no picture");
    benchmark::DoNotOptimize(imagen.Datos_Dib().bits);
    plat::Clear_Messages();
  }
}
BENCHMARK(BM_Activate_3_Tracks_50k_Y_Pinta)->Unit(benchmark::kMillisecond);

void BM_Ajusta_Eje_Tiempo_Tras_Zoom(benchmark::State& state) {
  Entorno& e = El_Entorno();
  TFrame_Graficas_2005 f;
  f.resize(kAncho, kAlto + 26);
  f.Activate(nullptr, e.visor.get(), nullptr, 1, &e.campos, nullptr);
  plat::Clear_Messages();
  TGrafico& g = f.Grafico();
  const double x0 = f.Series1->X[kPuntos / 4], x1 = f.Series1->X[kPuntos / 2];
  int i = 0;
  for (auto _ : state) {
    g.Zoom(x0, x1 + (i++ % 2) / 86400.0);
    f.Ajusta_Eje_Tiempo();
    benchmark::DoNotOptimize(g.Inferior.Formato_Fecha.data());
  }
}
BENCHMARK(BM_Ajusta_Eje_Tiempo_Tras_Zoom)->Unit(benchmark::kMicrosecond);

void BM_Repintate_3_Tracks_100k(benchmark::State& state) {
  static Entorno e(100000, 3);
  TCampos altitud;
  altitud.Lee_Texto("6,");
  TFrame_Graficas_2005 f;
  f.resize(kAncho, kAlto + 26);
  f.Activate(nullptr, e.visor.get(), nullptr, 1, &altitud, nullptr);
  plat::Clear_Messages();
  for (auto _ : state) {
    f.Repintate();
    benchmark::DoNotOptimize(f.Series1->X.data());
  }
  state.counters["points_drawn"] = f.Series1->Num_Puntos();
  state.counters["step"] = f.Paso_Puntos;
}
BENCHMARK(BM_Repintate_3_Tracks_100k)->Unit(benchmark::kMillisecond);

// A drag over the middle of a 100,000-point track (3 such tracks graphed):
// the stretch found by bisection, written to the viewer and shaded; and the
// shading alone again from the viewer's interval, as every rebuild does it.
void BM_Redibuja_Seleccion_3_Tracks_100k(benchmark::State& state) {
  static Entorno e(100000, 3);
  TCampos altitud;
  altitud.Lee_Texto("6,");
  TFrame_Graficas_2005 f;
  f.resize(kAncho, kAlto + 26);
  f.Activate(nullptr, e.visor.get(), nullptr, 1, &altitud, nullptr);
  plat::Clear_Messages();
  TImagenIG imagen;
  f.Pinta_En_Imagen(kAncho, kAlto, imagen);
  const TGrafico& g = f.Grafico();
  const int a = g.Inferior.Pixel_Inicio + g.Inferior.Longitud() / 4;
  const int b = g.Inferior.Pixel_Inicio + g.Inferior.Longitud() / 2;
  const bool desde_visor = state.range(0) != 0;
  if (desde_visor) f.Redibuja_Seleccion(a, b);
  for (auto _ : state) {
    if (desde_visor)
      f.Redibuja_Seleccion(0, 0);
    else
      f.Redibuja_Seleccion(a, b);
    benchmark::DoNotOptimize(f.Serie_Seleccion);
  }
  state.counters["shaded_points"] = f.Serie_Seleccion ? f.Serie_Seleccion->Num_Puntos() : 0;
}
BENCHMARK(BM_Redibuja_Seleccion_3_Tracks_100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A wheel step over a 100,000-point track, with the rebuild when the point
// step changes; and the 3D view's graph picture at 512 x 256.
void BM_Rueda_Y_Exporta_100k(benchmark::State& state) {
  static Entorno e(100000, 1);
  TFrame_Graficas_2005 f;
  f.resize(kAncho, kAlto + 26);
  TCampos altitud;
  altitud.Lee_Texto("6,");
  f.Activate(nullptr, e.visor.get(), nullptr, 1, &altitud, nullptr);
  plat::Clear_Messages();
  TImagenIG imagen;
  f.Pinta_En_Imagen(kAncho, kAlto, imagen);
  const bool exporta = state.range(0) != 0;
  int k = 0;
  for (auto _ : state) {
    if (exporta) {
      TDibIG dib;
      f.Exporta_Imagen(512, 256, dib);
      benchmark::DoNotOptimize(dib.Bits());
    } else {
      f.FrameMouseWheel(k++ % 2 ? -120 : 120);
      benchmark::DoNotOptimize(f.Paso_Puntos);
    }
  }
}
BENCHMARK(BM_Rueda_Y_Exporta_100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The mouse over the curve of a track of 1,000,000 points (a point a second
// over eleven days: X carries the date).
void BM_Lectura_Raton_1M(benchmark::State& state) {
  static Entorno e(1000000, 1);
  config->IgnorarDia.Set_Valor(1);
  config->Ver_Hints_Mapa.Set_Valor(true);
  TFrame_Graficas_2005 f;
  f.resize(kAncho, kAlto + 26);
  f.Activate(nullptr, e.visor.get(), nullptr, 1, nullptr, nullptr);
  plat::Clear_Messages();
  TImagenIG imagen;
  f.Pinta_En_Imagen(kAncho, kAlto, imagen);  // lays the chart out
  TGrafico& g = f.Grafico();
  const TSerieGrafico& s = *f.Series1;
  const int n = s.Num_Puntos();
  int k = 0, senyalados = 0;
  for (auto _ : state) {
    const int i = n / 4 + (k++ % 64) * (n / 128);
    const TPointIG p = g.Punto_a_Pixel(s, s.X[i], s.Y[i]);
    f.Chart2MouseMove(0, false, p.x, p.y);
    senyalados += e.visor->Senyalado() != nullptr;
    benchmark::DoNotOptimize(f.Hint.data());
  }
  config->IgnorarDia.Set_Valor(0);
  state.counters["points"] = n;
  state.counters["marked_on_map"] = benchmark::Counter(senyalados, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Lectura_Raton_1M)->Unit(benchmark::kMillisecond);

double Segundos_CPU() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Percent of a core the process spends while the event loop runs for 2 s
// with the widget shown and nothing happening.
double CPU_Inactivo(QWidget& w) {
  w.show();
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  const double cpu0 = Segundos_CPU();
  reloj.restart();
  // An event loop that sleeps between events: processEvents with a time limit
  // ignores WaitForMoreEvents and would measure its own polling.
  QEventLoop bucle;
  QTimer::singleShot(2000, &bucle, &QEventLoop::quit);
  bucle.exec();
  const double pct = 100.0 * (Segundos_CPU() - cpu0) / (reloj.elapsed() / 1000.0);
  w.hide();
  return pct;
}

void BM_Frame_Inactivo_CPU_2s(benchmark::State& state) {
  Entorno& e = El_Entorno();
  double frame = 0, vacio = 0;
  for (auto _ : state) {
    TFrame_Graficas_2005 f;
    f.resize(kAncho, kAlto + 26);
    f.Activate(nullptr, e.visor.get(), nullptr, 1, &e.campos, nullptr);
    frame = CPU_Inactivo(f);
    QWidget w;
    w.resize(kAncho, kAlto + 26);
    vacio = CPU_Inactivo(w);
    plat::Clear_Messages();
  }
  state.counters["frame_cpu_pct"] = frame;
  state.counters["qwidget_cpu_pct"] = vacio;
}
BENCHMARK(BM_Frame_Inactivo_CPU_2s)->Unit(benchmark::kMillisecond)->Iterations(1);

// gnuplot reads the three curves (time of day, altitude) and writes the PNG.
void BM_Gnuplot_3_Curvas_PNG(benchmark::State& state) {
  if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
    state.SkipWithError("gnuplot is not installed");
    return;
  }
  Entorno& e = El_Entorno();
  const std::string datos = e.carpeta + "/curvas.dat", png = e.carpeta + "/gnuplot.png";
  int escritos = 0;
  {
    std::ofstream f(datos);
    TVecVuelos& v = e.visor->Vuelos;
    const int primero = v.Vuelos.Primer_Indice();
    for (int k = primero; k < primero + v.Vuelos.Num_Elems(); ++k) {
      if (!v.Existe_Track(k)) continue;
      const TVolGPS& t = v.Track(k);
      char linea[64];
      for (int i = 0; i < t.Num_Puntos(); ++i) {
        const double h = t.Hora_UTC_Punto(i).A_TDateTime();
        std::snprintf(linea, sizeof linea, "%.8f %.1f\n", (h - int(h)) * 24.0, double(t.Punto(i).Alt_GPS));
        f << linea;
      }
      f << "\n\n";
      escritos += t.Num_Puntos() > 0;
    }
  }
  // The yardstick draws the same three curves or none.
  if (escritos != 3) {
    state.SkipWithError(("the viewer holds " + std::to_string(escritos) + " tracks with points, not 3").c_str());
    return;
  }
  const std::string orden = "gnuplot -e \"set terminal pngcairo size " + std::to_string(kAncho) + "," +
                            std::to_string(kAlto) + "; set output '" + png + "'; set xlabel 'Time [h]'; " +
                            "plot '" + datos + "' index 0 with lines, '' index 1 with lines, '' index 2 with lines\"";
  for (auto _ : state)
    if (std::system(orden.c_str()) != 0) state.SkipWithError("gnuplot failed");
}
BENCHMARK(BM_Gnuplot_3_Curvas_PNG)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
