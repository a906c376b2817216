// The viewer's searches that run on every mouse move: the waypoint under
// the pointer over 100,000 waypoints of one visible list, the nearest
// track point over a visible track of 1,000,000 points (screen positions as
// the last paint stored them), the whole hit test over a large document
// the cursor field texts and a trace of 10,000 steps along a map picture's
// line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include <memory>
#include <random>
#include <string>

#include "Bench_datums.h"
#include "Bench_qt.h"
#include "Campos.h"
#include "Dib_ig.h"
#include "Dib_vectoriza.h"
#include "Polilinea3d.h"
#include "Ruta.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Visor_senderix.h"
#include "Bench_visor.h"

namespace {

// A view over UTM zone 31 at 20 m per pixel (1000 x 800 unless told),
// drawing into a picture.
class Vista : public IDC_Senderix {
 public:
  explicit Vista(int ancho = 1000, int alto = 800) {
    imagen_.Crea(ancho, alto);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(Punto(0, 0), 1.0 / 20);
  }
  static TPuntoCoord Punto(double este, double norte) {
    TPuntoCoord c;
    c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0));
    return c;
  }

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

void BM_Baliza_En_Pixel(benchmark::State& state) {
  Carga_WGS84();
  Vista dc;
  Visor_Bench visor(&dc);
  auto* l = new TBalizas(nullptr, 0);
  std::mt19937_64 r(3);
  std::uniform_real_distribution<double> u(-10000, 10000);
  for (int i = 0; i < 100000; ++i) {
    auto* b = new TBaliza(nullptr);
    b->Coord = Vista::Punto(u(r), u(r));
    l->Inserta_Baliza(b, -1, false);
  }
  l->Fichero.Asigna("/bench/lista.wpt");
  visor.Anyade_Balizas(l);
  const TPointIG p(503, 397);
  TPuntoCoord c;
  dc.Pixel_a_Coord(p, c);
  for (auto _ : state) {
    double mejor = 0;
    benchmark::DoNotOptimize(visor.Baliza_En_Pixel(p, c, mejor, dc));
  }
}
BENCHMARK(BM_Baliza_En_Pixel)->Unit(benchmark::kMillisecond);

void BM_Busca_Punto_Track_Cercano(benchmark::State& state) {
  Carga_WGS84();
  Vista dc;
  Visor_Bench visor(&dc);
  auto* t = new TVolGPS(nullptr);
  t->Puntos.Reserva(1000000, true);  // as the track readers keep points
  for (int i = 0; i < 1000000; ++i) {
    t->Puntos.Nuevo_Elem();
    TPosicionesPunto& p = t->Posiciones_Punto(i);
    p.Pos_Pantalla[0] = i % 1000;
    p.Pos_Pantalla[1] = (i / 1000) % 800;
  }
  visor.Vuelos.Anyade_Track(t, -1);
  for (auto _ : state) {
    double d = 0;
    int track = 0, punto = 0;
    visor.Busca_Punto_Track_Cercano(TPointIG(2000, 2000), d, track, punto);
    benchmark::DoNotOptimize(punto);
  }
}
BENCHMARK(BM_Busca_Punto_Track_Cercano)->Unit(benchmark::kMillisecond);

// A document of 20 tracks of 100,000 points across the view, 5,000
// waypoints and a route of 2,000 legs: the hit test at pixels all over the
// map (the grid of screen positions is built by the first search after the
// paint, outside the timing).
struct Documento_Grande {
  Vista dc;
  Visor_Bench visor{&dc};
  Documento_Grande() {
    auto* m = new TMapa(nullptr);
    m->Calibra_Rectangulo(TRectCoord(Vista::Punto(-20000, -20000), Vista::Punto(20000, 20000)), 1000, 1000,
                          dc.Get_Proyeccion());
    DString error;
    visor.Charts.Anyade_Mapa(m, error);
    std::mt19937_64 r(20);
    std::uniform_real_distribution<double> u(-9500, 9500);
    std::normal_distribution<double> paso(0, 15);
    for (int k = 0; k < 20; ++k) {
      auto* t = new TVolGPS(nullptr);
      t->Puntos.Reserva(100000, true);
      double x = u(r), y = u(r) * 0.8;
      for (int i = 0; i < 100000; ++i) {
        x = std::clamp(x + paso(r), -9900.0, 9900.0);
        y = std::clamp(y + paso(r), -7900.0, 7900.0);
        t->Puntos.Nuevo_Elem().Coord = Vista::Punto(x, y);
      }
      t->Recalculate(true);
      t->Fichero.Asigna(("/bench/track" + std::to_string(k) + ".trk").c_str());
      visor.Vuelos.Anyade_Track(t, -1);
    }
    auto* l = new TBalizas(nullptr, 0);
    for (int i = 0; i < 5000; ++i) {
      auto* b = new TBaliza(nullptr);
      b->Coord = Vista::Punto(u(r), u(r) * 0.8);
      l->Inserta_Baliza(b, -1, false);
    }
    l->Fichero.Asigna("/bench/lista.wpt");
    visor.Anyade_Balizas(l);
    auto* ruta = new TRuta(&visor.Rutas);
    for (int i = 0; i <= 2000; ++i) ruta->Anyade_Baliza(Vista::Punto(u(r), u(r) * 0.8), "R");
    visor.Rutas.Anyade_Ruta(ruta, -1);
    visor.Pinta_Tracks(dc, 1);
    // The hit test may answer before it reaches the tracks: the grid is
    // built by the nearest-point search itself.
    double distancia = 0;
    int track = 0, punto = 0;
    visor.Busca_Punto_Track_Cercano(TPointIG(500, 400), distancia, track, punto);
  }
};

void BM_Busca_Objeto_Pantalla_Documento(benchmark::State& state) {
  Carga_WGS84();
  Documento_Grande d;
  int i = 0;
  for (auto _ : state) {
    i = (i + 1) % 49;
    int indice = 0;
    benchmark::DoNotOptimize(d.visor.Busca_Objeto_Pantalla(TPointIG(20 + (i % 7) * 160, 15 + (i / 7) * 128), indice));
  }
  // The grid of screen positions is built once, before the timing.
  state.counters["grid_builds"] = d.visor.Rejilla_Pantalla.Construcciones();
}
BENCHMARK(BM_Busca_Objeto_Pantalla_Documento)->Unit(benchmark::kMillisecond);

// The grid's build after a paint (the first search pays it): 2,000,000
// points of 20 tracks, then the same zoomed in four times, when most points
// lie off the view.
void BM_Rejilla_Construccion(benchmark::State& state) {
  Carga_WGS84();
  Documento_Grande d;
  if (state.range(0) > 1) {
    d.dc.Zoom_Escala_Centro(Vista::Punto(0, 0), double(state.range(0)) / 20);
    d.visor.Pinta_Tracks(d.dc, 1);
  }
  for (auto _ : state) {
    d.visor.Rejilla_Pantalla.Invalida();
    double distancia = 0;
    int track = 0, punto = 0;
    d.visor.Busca_Punto_Track_Cercano(TPointIG(20, 15), distancia, track, punto);
  }
  state.counters["off_view"] = double(d.visor.Rejilla_Pantalla.Puntos_Fuera());
}
BENCHMARK(BM_Rejilla_Construccion)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Ten cursor fields over the same document, the cursor on a track point.
void BM_Texto_Campos_Cursor(benchmark::State& state) {
  Carga_WGS84();
  Documento_Grande d;
  TCampos campos;
  campos.Lee_Texto("0,1,2,3,5,6,10,23,2204,838,");
  const int track = d.visor.Vuelos.Vuelos.Primer_Indice();
  TPuntoCoord c = d.visor.Vuelos.Vuelos.Elem(track).Punto(5000).Coord;
  for (auto _ : state) {
    DString texto;
    d.visor.Texto_Campos_Cursor(texto, campos, c, track, 5000, true, true);
    benchmark::DoNotOptimize(texto.Longitud());
  }
}
BENCHMARK(BM_Texto_Campos_Cursor)->Unit(benchmark::kMicrosecond);

// The line tracer of command 1641 walking 10,000 steps of three pixels along
// a one-pixel road of a picture 30,100 pixels wide.
void BM_Vectoriza_10000_Pasos(benchmark::State& state) {
  TDibIG d;
  const int ancho = 30100, alto = 9;
  d.Crea(ancho, -alto, 24);
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x) d.Pon_Pixel(x, y, y == 4 ? TColorIG::Negro() : TColorIG::Blanco());
  size_t pasos = 0;
  for (auto _ : state) {
    TPolilinea3D l;
    l.Anyade_Punto(vector3D(5, 4, 0));
    l.Anyade_Punto(vector3D(30005, 4, 0));
    benchmark::DoNotOptimize(Vectoriza(d, l));
    pasos = size_t(l.Num_Puntos());
  }
  state.counters["points"] = double(pasos);
}
BENCHMARK(BM_Vectoriza_10000_Pasos)->Unit(benchmark::kMillisecond);

// A full-HD view painted again with nothing changed: the base image is
// copied and the overlays drawn.
void BM_Pinta_Vista_Sin_Cambios(benchmark::State& state) {
  Carga_WGS84();
  Vista dc(1920, 1080);
  Visor_Bench visor(&dc);
  visor.Pinta_Vista();
  for (auto _ : state) visor.Pinta_Vista();
}
BENCHMARK(BM_Pinta_Vista_Sin_Cambios)->Unit(benchmark::kMillisecond);

// A full repaint of a view holding a track of a million points (compare with
// the track painter's own benchmark, bench_track_dibujo).
void BM_Pinta_Vista_Track_Millon(benchmark::State& state) {
  Carga_WGS84();
  Vista dc(1920, 1080);
  Visor_Bench visor(&dc);
  auto* t = new TVolGPS(nullptr);
  t->Puntos.Reserva(1000000, true);
  std::mt19937_64 r(12345);
  std::normal_distribution<double> paso(0, 5e-5);
  TPuntoCoord c(2.17, 41.38, 500);
  for (int i = 0; i < 1000000; ++i) {
    c.Longitud += paso(r);
    c.Latitud += paso(r);
    t->Puntos.Nuevo_Elem().Coord = c;
  }
  t->Recalculate(true);
  t->Color = TColorIG::Rojo();
  visor.Vuelos.Anyade_Track(t, -1);
  dc.Zoom_Rect_Coord(t->Limites, true);
  visor.Pinta_Vista();
  for (auto _ : state) {
    dc.Redibujado_Total = true;
    visor.Pinta_Vista();
  }
}
BENCHMARK(BM_Pinta_Vista_Track_Millon)->Unit(benchmark::kMillisecond);

// A mouse move with the hints and the cursor readout on over a track of a
// million points: the nearest-point pass runs in the hit test and again in
// the readout.
void BM_Raton_Movido_Lectura(benchmark::State& state) {
  Carga_WGS84();
  Vista dc;
  Visor_Bench visor(&dc);
  auto* m = new TMapa(nullptr);
  m->Calibra_Rectangulo(TRectCoord(Vista::Punto(-20000, -20000), Vista::Punto(20000, 20000)), 1000, 1000,
                        dc.Get_Proyeccion());
  DString error;
  visor.Charts.Anyade_Mapa(m, error);
  auto* t = new TVolGPS(nullptr);
  t->Puntos.Reserva(1000000, true);
  for (int i = 0; i < 1000000; ++i) {
    TPuntVol& p = t->Puntos.Nuevo_Elem();
    p.Coord = Vista::Punto((i % 1000) * 20.0 - 10000, ((i / 1000) % 800) * 20.0 - 8000);
    t->Posiciones_Punto(i).Pos_Pantalla[0] = i % 1000;
    t->Posiciones_Punto(i).Pos_Pantalla[1] = (i / 1000) % 800;
  }
  visor.Vuelos.Anyade_Track(t, -1);
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % 900;
    visor.Raton_Movido(TPointIG(50 + x, 400), false, false);
  }
}
BENCHMARK(BM_Raton_Movido_Lectura)->Unit(benchmark::kMillisecond);

// A selection rectangle holding 100 of 100,000 waypoints and crossing a
// track of a million points.
void BM_Selecciona_Rectangulo(benchmark::State& state) {
  Carga_WGS84();
  Vista dc;
  Visor_Bench visor(&dc);
  auto* l = new TBalizas(nullptr, 0);
  std::mt19937_64 r(7);
  std::uniform_real_distribution<double> fuera(2000, 9000), dentro(-900, 900);
  for (int i = 0; i < 100000; ++i) {
    auto* b = new TBaliza(nullptr);
    b->Nombre_Baliza.Formatea("WPT%05d", i);
    b->Descripcion.Asigna_Texto("A waypoint of the benchmark");
    b->Coord = i < 100 ? Vista::Punto(dentro(r), dentro(r)) : Vista::Punto(fuera(r), fuera(r));
    l->Inserta_Baliza(b, -1, false);
  }
  l->Fichero.Asigna("/bench/lista.wpt");
  visor.Anyade_Balizas(l);
  auto* t = new TVolGPS(nullptr);
  t->Puntos.Reserva(1000000, true);
  for (int i = 0; i < 1000000; ++i) {
    t->Puntos.Nuevo_Elem();
    TPosicionesPunto& p = t->Posiciones_Punto(i);
    p.Pos_Pantalla[0] = i % 1000;
    p.Pos_Pantalla[1] = (i / 1000) % 800;
  }
  visor.Vuelos.Anyade_Track(t, -1);
  TPointIG a, b;
  dc.Coord_a_Pixel(Vista::Punto(-1000, 1000), a);
  dc.Coord_a_Pixel(Vista::Punto(1000, -1000), b);
  for (auto _ : state) {
    visor.Selecciona_Rectangulo(TRectIG(a.x, a.y, b.x, b.y));
    benchmark::DoNotOptimize(visor.Multiseleccion.Num_Elems());
  }
}
BENCHMARK(BM_Selecciona_Rectangulo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Qt(argc, argv); }
