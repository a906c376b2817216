// The open dialog's preview: the painter the dialog calls on every paint must
// never make it wait while its worker thread opens a file. Figures: the
// longest and the mean Pinta_Preview call while a 1,000,000-point track
// opens and draws (goal < 2 ms); the time from asking for another file while
// that track is being read until the thread is idle again (goal < 200 ms);
// the time until the preview of a 20,000 x 20,000 RMAP is final (goal < 1 s).
#include <benchmark/benchmark.h>

#include <QImage>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Bench_datums.h"
#include "Bench_track.h"
#include "Bench_widgets.h"
#include "Charts.h"
#include "Color_ig.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Filethumbpaintvetra.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Proyecciones.h"
#include "Registro_formatos.h"
#include "Rmap_prueba.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Smooth bands that zlib packs as a map's flat areas are packed.
void Bandas(int X, int Y, uint8_t* p) {
  p[0] = uint8_t(X / 16);
  p[1] = uint8_t(Y / 16);
  p[2] = uint8_t((X + Y) / 64);
}

// A 20,000 x 20,000 RMAP whose calibration (its extra text) spans a degree.
bool Crea_Rmap(const std::string& fichero) {
  constexpr int kLado = 20000;
  TMapa m(nullptr);
  m.Fichero.Asigna(fichero.c_str());
  m.Proyeccion_Mapa.Asigna_Tipo(1);
  const double puntos[2][4] = {{0, 0, 2, 42}, {kLado, kLado, 3, 41}};
  for (int i = 0; i < 2; ++i) {
    while (m.Puntos.Num() <= i) m.Puntos.Nuevo();
    m.Puntos.Punto(i).Pixel = vector2D(puntos[i][0], puntos[i][1]);
    m.Puntos.Punto(i).Coordenada.Asigna_Grados(TPuntoCoord(puntos[i][2], puntos[i][3]));
  }
  m.Ancho = m.Alto = kLado;
  DString texto, error;
  if (!m.IMP_A_Texto(texto, error)) return false;
  test_rmap::TOpciones o;
  o.ancho = o.alto = kLado;
  o.pixel = Bandas;
  o.periodica = true;
  o.extra = texto.Texto();
  const std::string bytes = test_rmap::Construye(o);
  std::FILE* f = std::fopen(fichero.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

struct Ficheros {
  std::string carpeta, grande, pequeno, nada, rmap;
  Ficheros() {
    Carga_WGS84();
    Registra_Formatos_GPS();
    // The projections by name, as the program lists them at start-up: the
    // RMAP's calibration names its own.
    if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
    if (config && !config_visor) TConfigVisor::Crea(config);
    DString error;
    Idioma_Def_GPS.Pon_Idioma(0, error);
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-previa-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    grande = carpeta + "/grande.trk";
    pequeno = carpeta + "/pequeno.gpx";
    nada = carpeta + "/nada.xyz";
    rmap = carpeta + "/grande.rmap";
    if (!Crea_Track_Bench(1000000)->Gravate_Como(grande.c_str(), error, nullptr) ||
        !Crea_Track_Bench(2000)->Gravate_Como(pequeno.c_str(), error, nullptr) || !Crea_Rmap(rmap))
      std::abort();
    if (std::FILE* f = std::fopen(nada.c_str(), "wb")) std::fclose(f);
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
  // Pixels that are not the button face: something was drawn.
  int Dibujados() const {
    const TColorIG cara = TColorIG::Color_Boton();
    const QRgb c = qRgb(cara.valor & 0xFF, (cara.valor >> 8) & 0xFF, (cara.valor >> 16) & 0xFF);
    int n = 0;
    for (int y = 20; y < kLado; ++y)
      for (int x = 0; x < kLado; ++x)
        if ((imagen_.pixel(x, y) | 0xFF000000u) != c) ++n;
    return n;
  }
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

// Context switches of the calling thread so far: voluntary (it waited, on a
// lock or the disk) and involuntary (the scheduler took the core away).
struct Cambios {
  long voluntarios = 0, forzados = 0;
  static Cambios Ahora() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
  }
};

// The dialog repaints every 200 ms while the big track opens and draws;
// here it repaints as fast as it can, each call timed. A call that waited
// (a voluntary switch) is the painter's fault; one that lost its core to
// another thread is the machine's, so the longest call is also given without
// those.
void BM_Pinta_Mientras_Abre(benchmark::State& state) {
  Ficheros& f = F();
  double peor = 0, peor_sin_expulsion = 0, suma = 0, primera = 0;
  long llamadas = 0, esperas = 0, expulsiones = 0;
  for (auto _ : state) {
    TFileThumbPaintVetra pintor(nullptr);
    Caja caja;
    for (bool final = false, inicio = true; !final; inicio = false) {
      const Cambios c0 = Cambios::Ahora();
      const auto t0 = Reloj::now();
      final = caja.Pinta(pintor, f.grande);
      const double ms = Ms(Reloj::now() - t0);
      const Cambios c1 = Cambios::Ahora();
      // The first call also starts the thread and draws the blank picture.
      if (inicio) {
        primera = std::max(primera, ms);
      } else {
        peor = std::max(peor, ms);
        if (c1.voluntarios > c0.voluntarios) ++esperas;
        if (c1.forzados > c0.forzados)
          ++expulsiones;
        else
          peor_sin_expulsion = std::max(peor_sin_expulsion, ms);
      }
      suma += ms;
      ++llamadas;
    }
  }
  state.counters["first_call_ms"] = primera;
  state.counters["max_call_ms"] = peor;
  state.counters["max_unpreempted_call_ms"] = peor_sin_expulsion;
  state.counters["mean_call_ms"] = llamadas ? suma / double(llamadas) : 0;
  state.counters["calls"] = double(llamadas);
  state.counters["calls_that_waited"] = double(esperas);
  state.counters["calls_preempted"] = double(expulsiones);
}
BENCHMARK(BM_Pinta_Mientras_Abre)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A new selection while the big track is being read: from the request to
// the thread idle again. The new file is of no known kind (its picture is the
// blank background at once), so the figure is the interruption alone.
void BM_Nueva_Seleccion(benchmark::State& state) {
  Ficheros& f = F();
  double peor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TFileThumbPaintVetra pintor(nullptr);
    Caja caja;
    caja.Pinta(pintor, f.grande);
    TThreadVistaPrevia* hilo = pintor.Hilo();
    // Well into the read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!hilo || !hilo->Ocupado.load() || hilo->Nombre_Dibujado() == f.grande) {
      state.SkipWithError("the big track was read before the new request");
      return;
    }
    state.ResumeTiming();
    const auto t0 = Reloj::now();
    caja.Pinta(pintor, f.nada);
    while (hilo->Ocupado.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double ms = Ms(Reloj::now() - t0);
    state.PauseTiming();
    if (hilo->Nombre_Dibujado() != f.nada) {
      state.SkipWithError("the new selection was not the last drawn");
      return;
    }
    peor = std::max(peor, ms);
    state.ResumeTiming();
  }
  state.counters["max_switch_ms"] = peor;
}
BENCHMARK(BM_Nueva_Seleccion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The 20,000 x 20,000 RMAP from the first paint to the final picture, the
// dialog's repaints made as often as they can be.
void BM_Previa_Rmap(benchmark::State& state) {
  Ficheros& f = F();
  for (auto _ : state) {
    TFileThumbPaintVetra pintor(nullptr);
    Caja caja;
    while (!caja.Pinta(pintor, f.rmap)) std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (caja.Dibujados() < 1000) {
      state.SkipWithError("the map was not drawn");
      return;
    }
  }
}
BENCHMARK(BM_Previa_Rmap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
