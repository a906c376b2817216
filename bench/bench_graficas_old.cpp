// The older track graphs drawn into an off-screen picture: a profile of a
// 10,000-point track with two stacked views (altitude and ground speed by
// distance) at 800 x 200, what the route panel of the moving map redraws
// (aim: under 20 ms), and the same for a million points (aim: under 150 ms;
// the curve keeps one pixel column's first, lowest, highest and last point).
// As the yardstick of a plotting tool, gnuplot draws the same two panels from
// a data file into a PNG of that size (skipped when gnuplot is not
// installed; bench/run.sh installs Debian's gnuplot-nox).
//
// The route panel of the moving map's data fields: the first picture of a
// 2,000-waypoint route's profile at 300 x 120 (aim: under 10 ms) and a
// mobile's move that only redraws the marks (aim: under 1 ms); the graph
// window's frame drawing a 100,000-point track (aim: under 30 ms).
//
// Before measuring, the 10,000-point profile is written to
// perfil_graficas_old.png next to the executable, for a person to look at.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Bench_datums.h"
#include "Bench_programa.h"
#include "Bench_visor.h"
#include "Baliza.h"
#include "Control_flota.h"
#include "Movingmap.h"
#include "Ruta.h"
#include "Unit_frame_graficas_inferior.h"
#include "Unit_frame_graficas_old.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Gestion_graficas_2.h"
#include "Vol_gps.h"

namespace {

constexpr int kAncho = 800, kAlto = 200;

// A fix a second along a straight line, climbing and sinking in waves.
std::unique_ptr<TVolGPS> Crea_Track(int puntos) {
  Carga_WGS84();
  auto v = std::make_unique<TVolGPS>(nullptr);
  v->Puntos.Reserva(puntos, true);
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 8, 0, 0);
  for (int i = 0; i < puntos; ++i) {
    TPuntVol& p = v->Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.17 + i * 1e-5, 41.38);
    p.Alt_GPS = float(900 + 400 * std::sin(i * 0.0007) + 30 * std::sin(i * 0.05));
    p.Velocidad = float(8 + 4 * std::sin(i * 0.003));
    p.Hora = t;
    t.Suma(TDifTemps(1));
  }
  v->Recalculo_Pendiente = true;
  v->Recalculate(true);
  return v;
}

struct Perfil {
  explicit Perfil(TVolGPS* t) : grafica(t, nullptr, false) {
    TCampos campos;
    campos.Lee_Texto("6,3,");
    grafica.Asigna_Campos(campos);
    grafica.Modo_X = 1;
    grafica.Autosize = true;
    imagen.Crea(kAncho, kAlto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    grafica.Contexto.Set_Canvas(canvas.get());
    grafica.Contexto.Ancho = kAncho;
    grafica.Contexto.Alto = kAlto;
  }
  ~Perfil() { grafica.Contexto.Set_Canvas(nullptr); }
  void Pinta() {
    IDCgraficas& dc = grafica.Contexto;
    dc.Set_Pluma(TColorIG::Ninguno(), 1);
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Pinta_Rectangulo(TRectIG(-1, -1, kAncho + 2, kAlto + 2));
    TPointIG extension;
    grafica.Pinta(extension);
  }
  QImage Imagen() const {
    const TDatosDib d = imagen.Datos_Dib();
    return QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32).copy();
  }

  TGraficasGPS2 grafica;
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

TVolGPS& Track(int puntos) {
  static std::unique_ptr<TVolGPS> diez_mil, millon;
  auto& t = puntos == 10000 ? diez_mil : millon;
  if (!t) t = Crea_Track(puntos);
  return *t;
}

void BM_Perfil_Apiladas_800x200(benchmark::State& state) {
  Perfil p(&Track(int(state.range(0))));
  for (auto _ : state) p.Pinta();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Perfil_Apiladas_800x200)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// gnuplot reads distance, altitude and speed and draws both panels.
void BM_Gnuplot_Perfil_Apiladas_800x200(benchmark::State& state) {
  if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
    state.SkipWithError("gnuplot is not installed");
    return;
  }
  const std::string carpeta = std::filesystem::temp_directory_path().string();
  const std::string datos = carpeta + "/senderix_perfil.dat", png = carpeta + "/senderix_perfil_gnuplot.png";
  {
    TVolGPS& t = Track(int(state.range(0)));
    std::ofstream f(datos);
    char linea[80];
    for (int i = 0; i < t.Num_Puntos(); ++i) {
      std::snprintf(linea, sizeof linea, "%.1f %.1f %.2f\n", t.Distancia_Punto(i), double(t.Punto(i).Alt_GPS),
                    double(t.Punto(i).Velocidad) * 3.6);
      f << linea;
    }
  }
  const std::string orden = "gnuplot -e \"set terminal pngcairo size " + std::to_string(kAncho) + "," +
                            std::to_string(kAlto) + "; set output '" + png + "'; set multiplot layout 2,1; " +
                            "plot '" + datos + "' using 1:2 with lines notitle; " + "plot '" + datos +
                            "' using 1:3 with lines notitle; unset multiplot\"";
  for (auto _ : state)
    if (std::system(orden.c_str()) != 0) state.SkipWithError("gnuplot failed");
  std::remove(datos.c_str());
  std::remove(png.c_str());
}
BENCHMARK(BM_Gnuplot_Perfil_Apiladas_800x200)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A route of 2,000 waypoints 50 m apart eastwards, climbing and sinking,
// the viewer's only route, and its mobile on it.
struct Panel_Ruta {
  static constexpr int kBalizas = 2000, kAnchoPanel = 300, kAltoPanel = 120;
  Panel_Ruta() {
    Carga_WGS84();
    ruta = new TRuta(nullptr);
    for (int i = 0; i < kBalizas; ++i) {
      auto* b = new TBaliza(ruta);
      b->Coord = TPuntoCoord(2.17 + i * 6e-4, 41.38);
      b->Coord.Altitud = float(900 + 400 * std::sin(i * 0.01));
      ruta->Inserta_Baliza(b, -1, false);
    }
    visor.Rutas.Rutas.Inserta(ruta);
    std::lock_guard l(visor.Flota.Cerrojo());
    visor.Flota.Busca_o_Crea_Movil(0, "");
    movil = visor.Flota.Movil_Actual();
    Mueve(20000.0);
    imagen.Crea(kAnchoPanel, kAltoPanel);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    host.Set_Canvas(canvas.get());
    host.Ancho = kAnchoPanel;
    host.Alto = kAltoPanel;
  }
  ~Panel_Ruta() { host.Set_Canvas(nullptr); }
  // The mobile at x metres along the route.
  void Mueve(double x) {
    if (!movil) return;
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(2.17 + x / 50.0 * 6e-4, 41.38);
    p->Pon_Altitudes(1500.f);
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 7, 1, 12, 0, 0);
    p->Hora.Suma(TDifTemps(movil->Cola.Num_Puntos() * 2.0));
    movil->Cola.Anyade_Punto(p, false, false);
    movil->Ruta = ruta;
    movil->Distancia_Hecha = x;
    movil->Posicion_Ruta = std::floor(x / 50.0);
    movil->Distancia_Siguiente = (std::floor(x / 50.0) + 1) * 50.0 - x;
  }
  void Pinta(TFrameGraficasInferior_Ruta& panel) {
    panel.Actualiza();
    panel.Pinta(host, TRectIG(0, 0, kAnchoPanel, kAltoPanel), false);
  }
  Vista_Bench vista;
  Visor_Bench visor{&vista};
  TRuta* ruta = nullptr;
  TDatosMovilMovingMap* movil = nullptr;
  IDCgraficas host;
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

Panel_Ruta& Panel() {
  static Panel_Ruta p;
  return p;
}

// A panel made for each picture: the profile built and drawn from nothing.
void BM_Panel_Ruta_Primera_Imagen_2000(benchmark::State& state) {
  Panel_Ruta& p = Panel();
  int regenerados = 0;
  for (auto _ : state) {
    TFrameGraficasInferior_Ruta panel;
    panel.Asigna_Visor(&p.visor);
    p.Pinta(panel);
    regenerados += panel.Num_Regenerados;
  }
  if (regenerados != int(state.iterations())) state.SkipWithError("the profile was not drawn once a picture");
}
BENCHMARK(BM_Panel_Ruta_Primera_Imagen_2000)->Unit(benchmark::kMillisecond);

// The mobile moves 10 m: only its marks are drawn over the kept picture.
void BM_Panel_Ruta_Movil_2000(benchmark::State& state) {
  Panel_Ruta& p = Panel();
  TFrameGraficasInferior_Ruta panel;
  panel.Asigna_Visor(&p.visor);
  p.Pinta(panel);
  const int antes = panel.Num_Regenerados;
  double x = 20000.0;
  for (auto _ : state) {
    state.PauseTiming();
    x = x >= 20400.0 ? 20000.0 : x + 10.0;
    {
      std::lock_guard l(p.visor.Flota.Cerrojo());
      p.Mueve(x);
    }
    state.ResumeTiming();
    p.Pinta(panel);
  }
  if (panel.Num_Regenerados != antes) state.SkipWithError("a move drew the profile again");
}
BENCHMARK(BM_Panel_Ruta_Movil_2000)->Unit(benchmark::kMicrosecond);

// The graph window's frame over a 100,000-point track: its off-screen
// picture drawn and put on the widget.
void BM_Ventana_Graficas_100000(benchmark::State& state) {
  static std::unique_ptr<TVolGPS> track = Crea_Track(100000);
  Vista_Bench vista;
  Visor_Bench visor(&vista);
  TFrame_Graficas_Old f;
  f.resize(811, 200);
  f.Inicia_Grafica(track.get(), &visor, false);
  QPixmap destino(f.size());
  for (auto _ : state) {
    f.Repinta();
    f.render(&destino);
    benchmark::DoNotOptimize(destino.cacheKey());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Ventana_Graficas_100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Text is measured and drawn through Qt's fonts, which need an application.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc_qt = 1;
  QApplication aplicacion(argc_qt, argv);
  // The shipped language file, for the axis titles.
  Carpeta_Programa_Bench(SENDERIX_SOURCE_DIR);
  if (!config) TConfig::Crea();
  {
    Perfil p(&Track(10000));
    p.Pinta();
    const auto ruta = std::filesystem::absolute(argv[0]).parent_path() / "perfil_graficas_old.png";
    if (p.Imagen().save(QString::fromStdString(ruta.string()), "PNG"))
      std::printf("profile written to %s\n", ruta.string().c_str());
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
