// The status bar's loading monitor: one tick of the 300 ms timer over a
// chart set of 20 calibrated maps still loading (half of them with their
// picture read), and the drawing of panel 2 with its bar and strip.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Barra_estado.h"
#include "Charts.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Plat_folders.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"

namespace {

constexpr int kMapas = 20;

TPuntoCoord En_Metros(double este, double norte) {
  TPuntoUTM u(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0);
  TPuntoCoord c;
  c.Asigna_UTM(u);
  return c;
}

// A 100 x 100 map of 1 m pixels, its top left corner at (este, norte).
TMapa* Mapa_Calibrado(int n, double este, double norte) {
  auto* m = new TMapa(nullptr);
  m->Proyeccion_Mapa.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  m->Datum = config->Datum.Valor();
  m->Ancho = 100;
  m->Alto = 100;
  while (m->Puntos.Num() < 3) m->Puntos.Nuevo();
  const double px[3][2] = {{0, 0}, {100, 0}, {0, 100}};
  for (int i = 0; i < 3; ++i) {
    m->Puntos.Punto(i).Pixel = {px[i][0], px[i][1]};
    m->Puntos.Punto(i).Activo = true;
    m->Puntos.Punto(i).Coordenada.Asigna_Grados(En_Metros(este + px[i][0], norte - px[i][1]));
  }
  DString error;
  m->Calcula_Puntos_Proyectados(error);
  m->Crea_Matriz_Transformacion();
  m->Fichero.Asigna(("bench_" + std::to_string(n) + ".map").c_str());
  m->Fichero_Imagen.Asigna(("bench_" + std::to_string(n) + ".png").c_str());
  return m;
}

void BM_Monitor_Carga_Mapas_20(benchmark::State& state) {
  config->Num_Max_Mapas.Set_Valor(kMapas + 10);
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  QApplication::processEvents();
  TCjtoCharts& charts = w.Visor()->Charts;
  for (int i = 0; i < kMapas; ++i) {
    TMapa* m = Mapa_Calibrado(i, -1000 + 100 * i, 50);
    // Half the pictures are read: the set stands at 50 %.
    if (i % 2 == 0) {
      auto* d = new TDibIGformat();
      d->Crea(100, -100, 24);
      m->Imagen = d;
    }
    DString error;
    if (!charts.Anyade_Mapa(m, error)) {
      state.SkipWithError(error.Texto());
      return;
    }
  }
  for (auto _ : state) {
    w.Refresca_Carga_Mapas(false);
    // The repaint each tick asks for is the view's, not the monitor's.
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["mapas"] = double(charts.Sitios_Mapas());
  state.counters["porcentaje"] = double(Porcentaje_Carga_Mapas.load());
}
BENCHMARK(BM_Monitor_Carga_Mapas_20)->Unit(benchmark::kMicrosecond);

void BM_Dibuja_Panel_Carga(benchmark::State& state) {
  QImage imagen(300, 20, QImage::Format_RGB32);
  QPainter p(&imagen);
  const QString texto = "Loading bench_7.png 47.5%";
  for (auto _ : state) {
    p.fillRect(imagen.rect(), Qt::white);
    Dibuja_Panel_Carga(p, imagen.rect(), 47, 30, texto, false, Qt::black);
  }
  benchmark::DoNotOptimize(imagen.constBits());
}
BENCHMARK(BM_Dibuja_Panel_Carga)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_estado");
}
