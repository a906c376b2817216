// Drawing the moving map's mobiles: 50 mobiles with rotated icons, labels,
// rings, heading and target lines and the new part of the own track painted
// into a 1920 x 1080 picture (goal: 10 ms on one core), and one mobile moved
// as a sprite (erase and paint again; goal: 1 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Bench_datums.h"
#include "Bench_qt.h"
#include "Config_gps.h"
#include "Idc_senderix.h"
#include "Lectores_imagen.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Proy_utm.h"
#include "Punt_utm.h"

namespace {

// Takes offsets in metres from easting 430000, northing 4600000 in UTM zone 31 T, so Punto(600,
// -300) lies at 430600, 4599700. The altitude is fixed at 500.
TPuntoCoord Punto(double este, double norte) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0));
  c.Altitud = 500.f;
  return c;
}

// Built anew on each run of a benchmark function, outside its timed loop. The global config points
// into cfg, so it is valid only as long as the scene lives.
struct Escena {
  IDC_Senderix dc;
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
  std::unique_ptr<TConfig> cfg;
  // The track and the targets outlive the mobiles that point at them.
  std::unique_ptr<TVolGPS> track;
  std::vector<std::unique_ptr<TBaliza>> destinos;
  std::vector<std::unique_ptr<TDatosMovilMovingMap>> moviles;

  Escena() {
    Carga_WGS84();
    Registra_Lectores_Imagen();
    plat::Set_Program_Folder(SENDERIX_DATOS);
    // The settings file goes to TMPDIR, or /tmp when that is unset, and so stays apart from the
    // program folder set above.
    static const std::string ini = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                   "/bench_movil_pintura.ini";
    cfg = std::make_unique<TConfig>(ini.c_str());
    config = cfg.get();
    config->Pintar_en_BitmapBase.Set_Valor(true);
    config->Usar_MultiColor_MovingMap.Set_Valor(false);
    config->Usar_Anillo_Variable.Set_Valor(true);
    config->Numero_Anillos_Variable.Set_Valor(2);
    config->Radio_Anillo_Variable.Set_Valor(300.f);
    config->Radio_Anillo_Fijo.Set_Valor(150.f);
    config->Pixels_Linea_Proa.Set_Valor(-800);
    imagen.Crea(1920, 1080);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    dc.Set_Canvas(canvas.get());
    dc.Pon_Rect(TRectIG(0, 0, 1920, 1080));
    dc.W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    dc.Set_Proyeccion(p);
    dc.Calcula_Transformacion();
    dc.Zoom_Escala_Centro(Punto(0, 0), 0.1);

    TTempsUTC hora;
    // Starting a minute back keeps the six fixes, stamped one second apart, in the past.
    hora.Pon_Ahora();
    hora.Suma(TDifTemps(-60.0));
    track = std::make_unique<TVolGPS>(nullptr);
    for (int k = 0; k < 50; ++k) {
      auto m = std::make_unique<TDatosMovilMovingMap>(nullptr);
      // Mobile 0 keeps its default identifier and later gets the track; the others are M1 to M49.
      if (k > 0) m->Identificador.Asigna_Texto(("M" + std::to_string(k)).c_str());
      // The mobiles start along a diagonal, from (-8000, -4000) for k = 0 to (8170, 3840) for k =
      // 49.
      const double x = -8000 + 330.0 * k, y = -4000 + 160.0 * (k % 50);
      for (int i = 0; i < 6; ++i) {
        TDatosGPSActual d;
        // Steps of 12 m along a straight line at k radians from east, so each mobile travels in
        // its own direction.
        d.Coord = Punto(x + 12.0 * i * std::cos(k), y + 12.0 * i * std::sin(k));
        d.Hora = hora;
        d.Hora.Suma(TDifTemps(double(i)));
        d.Fix = true;
        d.Estado_Enlace = ENLACE_DATOS;
        m->Anyade(d, true);
      }
      auto b = std::make_unique<TBaliza>(nullptr);
      b->Coord = Punto(x + 600, y - 300);
      m->Destino = b.get();
      // Moving the pointer leaves the target where it is in memory, so Destino still points at it.
      destinos.push_back(std::move(b));
      moviles.push_back(std::move(m));
    }
    // The own receiver records a track of 3600 points.
    for (int i = 0; i < 3600; ++i) track->Inserta_Punto_Coord(-1, Punto(-8000 - i, -4000 + (i % 50)), false);
    moviles[0]->Track = track.get();
  }
};

void BM_Pinta_50_Moviles(benchmark::State& state) {
  Escena e;
  for (auto _ : state) {
    // One iteration paints all 50 mobiles, so the 10 ms goal leaves 0.2 ms for each.
    for (auto& m : e.moviles) m->Pinta(e.dc, false, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Pinta_50_Moviles)->Unit(benchmark::kMillisecond);

void BM_Repinta_Sprite(benchmark::State& state) {
  Escena e;
  // Must follow the scene's construction, which sets this option to true.
  config->Pintar_en_BitmapBase.Set_Valor(false);
  // Mobile 1 has no track attached, so the long track of mobile 0 stays out of this timing.
  TDatosMovilMovingMap& m = *e.moviles[1];
  // A first paint, untimed, gives the first Repinta something to erase.
  m.Pinta(e.dc, false, true);
  for (auto _ : state) m.Repinta(e.dc, false, true);
}
BENCHMARK(BM_Repinta_Sprite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const int r = Ejecuta_Bench_Qt(argc, argv);
  // The scenes are gone by now, and with them the TConfig this pointed to.
  config = nullptr;
  return r;
}
