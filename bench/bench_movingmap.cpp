// The moving map's handling of one live fix apart from its paint: the mobile
// takes the fix and the view follows it (mode 3, which scrolls on every fix),
// as at ten fixes a second; the repaint it asks for only posts a request.
// And the main window's live-data message 0x1452 (BM_Mensaje_Tiempo_Real):
// the real window offscreen in live mode, its mobile recording a track of
// 100,000 points; per message, as a live thread does, a fix stamped 0.1 s
// after the last is added and the notice handled; the repaint it asks for
// runs before the next fix, apart. Median and 99th percentile of the
// handling (aim 5 ms) and of that repaint.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Visor_senderix.h"
#include "Bench_visor.h"
#include "Control_flota.h"
#include "Evento_gps.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"

namespace {

TPuntoCoord Punto(double este, double norte) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0));
  return c;
}

void BM_Nuevo_Punto_Moving_Map(benchmark::State& state) {
  Carga_WGS84();
  IDC_Senderix dc;
  dc.Pon_Rect(TRectIG(0, 0, 1000, 800));
  dc.W.m[4] = -1;
  TProyeccion p;
  p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  dc.Set_Proyeccion(p);
  dc.Calcula_Transformacion();
  dc.Zoom_Escala_Centro(Punto(0, 0), 1.0 / 10);
  Visor_Bench visor(&dc);
  auto* m = new TMapa(nullptr);
  if (!m->Calibra_Rectangulo(TRectCoord(Punto(-50000, -50000), Punto(50000, 50000)), 10000, 10000,
                             dc.Get_Proyeccion()))
    std::abort();
  DString error;
  visor.Charts.Anyade_Mapa(m, error);
  const int i = visor.Flota.Busca_o_Crea_Movil(0, "");
  TTempsUTC hora;
  hora.Pon_Ahora();
  hora.Suma(TDifTemps(-3600.0));
  int k = 0;
  for (auto _ : state) {
    TDatosGPSActual d;
    d.Coord = Punto(3.0 * (k % 10000), 1.0 * (k % 10000));
    hora.Suma(TDifTemps(0.1));
    d.Hora = hora;
    d.Fix = true;
    d.Estado_Enlace = ENLACE_DATOS;
    benchmark::DoNotOptimize(visor.Nuevo_Punto_Moving_Map(i, d, true));
    ++k;
  }
}
BENCHMARK(BM_Nuevo_Punto_Moving_Map)->Unit(benchmark::kMicrosecond);

double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void Bombea() {
  QCoreApplication::processEvents();
  plat::Pump_Messages();
}

TDatosGPSActual Fijo(const TPuntoCoord& c, const TTempsUTC& hora) {
  TDatosGPSActual d;
  d.Coord = c;
  d.Hora = hora;
  d.Fix = true;
  d.Estado_Enlace = ENLACE_DATOS;
  return d;
}

void BM_Mensaje_Tiempo_Real(benchmark::State& state) {
  const int n_track = int(state.range(0));
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  for (int i = 0; i < 5; ++i) Bombea();
  w.Conmuta_Moving_Map(false);  // positions only from the live data given here
  Bombea();
  TDatos_DorodEDEwin* visor = w.Visor();
  if (!visor || !visor->Flota.Esta_Activo()) std::abort();
  // The recorded track first, one fix a second ending now, then the mobile
  // made by its first live fix takes it as its recording track.
  TTempsUTC hora;
  hora.Pon_Ahora();
  hora.Suma(TDifTemps(-double(n_track)));
  TPuntoCoord c(2.17, 41.38, 500);
  if (!visor->Flota.Anyade_Dato_Movil(0, Fijo(c, hora))) std::abort();
  const int indice = visor->Flota.Busca_Movil(0, "");
  if (indice < 0) std::abort();
  TVolGPS* track = visor->Flota.Movil(indice).Track;
  if (!track) {
    std::fprintf(stderr, "the mobile has no recording track\n");
    std::abort();
  }
  track->Puntos.Reserva(n_track, true);
  for (int i = track->Num_Puntos(); i < n_track; ++i) {
    c.Longitud += 1e-5 * ((i / 600) % 2 ? -1 : 1);
    c.Latitud += 4e-6;
    hora.Suma(TDifTemps(1.0));
    TPuntVol& p = track->Puntos.Nuevo_Elem();
    p.Asigna_Padre(track);
    p.Coord = c;
    p.Alt_GPS = c.Altitud;
    p.Hora = hora;
    p.Pon_Validez('A');
  }
  track->Recalculate(true);
  for (int i = 0; i < 5; ++i) Bombea();
  std::vector<double> manejo, repintado;
  plat::Message m;
  m.number = MSG_TIEMPO_REAL;
  m.wparam = 4;  // data changed
  m.lparam = 0;  // the first port
  using Reloj = std::chrono::steady_clock;
  for (auto _ : state) {
    c.Longitud += 1e-6;
    c.Latitud += 4e-7;
    hora.Suma(TDifTemps(0.1));
    visor->Flota.Anyade_Dato_Movil(0, Fijo(c, hora));
    const auto t0 = Reloj::now();
    w.Msg_Tiempo_Real(m);
    const auto t1 = Reloj::now();
    Bombea();  // the paint it asked for, before the next fix a tenth of a second later
    const auto t2 = Reloj::now();
    manejo.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    repintado.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["puntos_track"] = double(track->Num_Puntos());
  state.counters["mediana_ms"] = Percentil(manejo, 0.5);
  state.counters["p99_ms"] = Percentil(manejo, 0.99);
  state.counters["repintado_mediana_ms"] = Percentil(repintado, 0.5);
  state.counters["repintado_p99_ms"] = Percentil(repintado, 0.99);
  w.Conmuta_Moving_Map(false);
  Bombea();
}
BENCHMARK(BM_Mensaje_Tiempo_Real)->Arg(100000)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Carga_WGS84();  // before the program folder: it makes one of its own
  // The recording track stays in memory: no file is written while measuring.
  return Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_movingmap", nullptr,
                                [] { config->GravarTrack_MovingMap.Set_Valor(false); });
}
