// Drawing a track of a million points into a full-HD picture at a scale that
// shows it whole: the line painter the viewer uses for long tracks, with its
// on-screen thinning. The first drawing in a projection also projects every
// point; later ones reuse the projected positions.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "Bench_datums.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Vol_gps.h"

namespace {

constexpr int Num_Puntos = 1000000;

// One fix a second wandering around Barcelona.
std::unique_ptr<TVolGPS> Crea_Track() {
  auto v = std::make_unique<TVolGPS>(nullptr);
  v->Puntos.Reserva(Num_Puntos, true);
  std::mt19937_64 r(12345);
  std::normal_distribution<double> paso(0, 5e-5);
  TPuntoCoord c(2.17, 41.38, 500);
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 8, 0, 0);
  for (int i = 0; i < Num_Puntos; ++i) {
    c.Longitud += paso(r);
    c.Latitud += paso(r);
    TPuntVol& p = v->Puntos.Nuevo_Elem();
    p.Coord = c;
    p.Alt_GPS = float(c.Altitud);
    p.Hora = t;
    t.Suma(TDifTemps(1));
  }
  v->Recalculate(true);
  return v;
}

class Visor : public IDC_Senderix {
 public:
  Visor(int w, int h) {
    imagen_.Crea(w, h);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, w, h));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
  }
  // Pixels of that colour: shows that the track was drawn.
  int Pixeles_Color(TColorIG c) const {
    const TDatosDib d = imagen_.Datos_Dib();
    int n = 0;
    for (int y = 0; y < d.Alto(); ++y)
      for (int x = 0; x < d.ancho; ++x) {
        const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
        n += TColorIG::TColorIG_RGB(p[2], p[1], p[0]) == c;
      }
    return n;
  }

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

void BM_Pinta_Track_Millon(benchmark::State& state) {
  Carga_WGS84();
  auto v = Crea_Track();
  v->Color = TColorIG::Rojo();
  Visor dc(1920, 1080);
  dc.Zoom_Rect_Coord(v->Limites, true);
  const bool primera = state.range(0) != 0;
  v->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
  for (auto _ : state) {
    if (primera) {
      state.PauseTiming();
      v->Proyeccion.Borra_Proyeccion();
      state.ResumeTiming();
    }
    v->Pinta_Track(0, dc, -1, -1, nullptr, true, -1, false);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(Num_Puntos));
  state.counters["pixeles_track"] = double(dc.Pixeles_Color(v->Color));
  state.counters["escala_px_m"] = dc.Escala();
}
// 0: the projected positions are kept; 1: the first drawing in a projection.
BENCHMARK(BM_Pinta_Track_Millon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
