// A frame of the 3D view as the window draws it: the 3D frame widget with its
// OpenGL widget at 1280 x 720 over a 3601 x 3601 tile of 30 m cells (the layer
// chain at the budget of 100,000 vertices, a 2048-pixel map draped over it)
// and a 100,000-point track, rendered through Qt (paintGL into the widget's
// framebuffer object) and read back; counter frames per second. With SENDERIX_BENCH_PNG set, the last
// frame is written to that file, to see what was measured.
//
// Needs an X display with OpenGL (Mesa llvmpipe under Xvfb):
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench/bench_frame_3d
// Counter: LP_NUM_THREADS (unset: -1, one llvmpipe thread per core).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

#include "Bench_hilos_gl.h"
#include "Bench_vista_3d.h"
#include "Capas_3d.h"
#include "Config_visor.h"
#include "Idioma_gps.h"
#include "Modelo_visor_3d.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_qt.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_gl.h"
#include "Vol_gps.h"

namespace {

// A track of n points a second apart on a spiral 400 m above the ground.
TVolGPS* Track_Espiral(int n) {
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i < n; ++i) {
    const double a = i * 0.002, r = 500 + i * 0.05;
    auto* p = new TPuntVol();
    p->Coord = Punto(r * std::cos(a), r * std::sin(a), float(1200 + 100 * std::sin(i * 0.01)));
    p->Alt_GPS = p->Alt_Baro = p->Coord.Altitud;
    p->Alt_Suelo = 800;
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 8, 0, 0);
    p->Hora.Suma(TDifTemps(double(i)));
    t->Inserta_Punto(p, -1, false);
  }
  t->Calcula_Limites();
  return t;
}

// Boxes (the slow-driver notice of a loaded machine among them) answer at once.
class Sin_Cajas : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string&, const std::string&, unsigned) override { return plat::IDOK; }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

void Procesa(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The viewer with the tile, its map and the track; the frame shown
// with its picture at 1280 x 720 and started over the tile's middle.
struct Escena_Frame {
  Vista2D dc;
  Visor_Bench visor{&dc};
  TProyeccion utm;
  std::unique_ptr<TFrame_3D> frame;
  DString error;

  explicit Escena_Frame(bool con_track) {
    utm.Copia(dc.Get_Proyeccion());
    Carga_Terreno_Y_Mapa(visor, utm, utm, 3601, 30, true, error);
    if (con_track) visor.Vuelos.Anyade_Track(Track_Espiral(100000), -1);

    frame = std::make_unique<TFrame_3D>();
    frame->resize(1280, 800);
    frame->show();
    QElapsedTimer t;
    t.start();
    while (!frame->PaintBox3D->isValid() && t.elapsed() < 10000) Procesa(20);
    if (!frame->PaintBox3D->isValid()) {
      error = "no OpenGL widget (run under xvfb-run with an X screen of 1600 x 1000)";
      return;
    }
    // The picture, not the frame, is 1280 x 720: the toolbar and bars take the rest.
    const QSize falta = QSize(1280, 720) - frame->PaintBox3D->size();
    frame->resize(frame->size() + falta);
    Procesa(100);
    if (frame->PaintBox3D->size() != QSize(1280, 720)) {
      error = "the picture is not 1280 x 720 (the X screen is too small)";
      return;
    }
    TRectCoord area;
    area.Anyade_Punto(Punto(-5000, -5000), 0, true);
    area.Anyade_Punto(Punto(5000, 5000), 0, true);
    frame->Inicializa(&visor, area, nullptr, false, 6000.0);
    frame->Inicia_3D(4, true);
    if (!frame->Iniciado()) {
      error = "the 3D view did not start";
      return;
    }
    IDC_3D_Coords& vista = frame->Contexto();
    vista.Objetivo = Punto(0, 0, 800);
    vista.Distancia = 6000;
    t.restart();
    while (frame->Texturas_Pendientes() && t.elapsed() < 600000) Procesa(20);
    if (frame->Texturas_Pendientes()) {
      error = "the layer textures were not made within 10 minutes";
      return;
    }
    // The started view may have moved the bars: the picture is made 1280 x 720 again.
    frame->resize(frame->size() + QSize(1280, 720) - frame->PaintBox3D->size());
    Procesa(100);
    if (frame->PaintBox3D->size() != QSize(1280, 720)) error = "the picture is not 1280 x 720";
  }
  ~Escena_Frame() {
    if (frame) frame->Cierra_3D();
    frame.reset();
  }
};

// Built once: the benchmark function runs several times while its iterations are sized.
std::unique_ptr<Escena_Frame> escena;

void BM_Frame_Qt(benchmark::State& st) {
  if (!escena) escena = std::make_unique<Escena_Frame>(true);
  Escena_Frame& e = *escena;
  if (!e.error.Es_Vacia()) return st.SkipWithError(e.error.Texto());
  TFrame_GL* caja = e.frame->PaintBox3D;
  // A repaint of a window that no window manager exposes may draw nothing; the
  // grab renders the frame every time (and reads it back, 3.5 MB, which is in the figure).
  for (auto _ : st) benchmark::DoNotOptimize(caja->grabFramebuffer());
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  st.counters["vertices"] = e.frame->Modelo() && e.frame->Modelo()->capas ? e.frame->Modelo()->capas->Num_Quads() : 0;
  Hilos(st);
  if (const char* png = std::getenv("SENDERIX_BENCH_PNG")) caja->grabFramebuffer().save(png);
}
BENCHMARK(BM_Frame_Qt)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Carga_WGS84();
  // The frame's captions come from the shipped language file.
  std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
  if (!::mkdtemp(carpeta.data())) return 1;
  std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def",
                             std::filesystem::path(carpeta) / "idioma.def");
  plat::Set_Program_Folder(carpeta);
  DString error;
  Idioma_Def_GPS.Pon_Idioma(0, error);
  // The frame's messages (the layer textures ordered from its thread among
  // them) go through the event loop, as in the program.
  plat::Install_Qt_Platform(app);
  plat::Set_Dialog_Handler(std::make_shared<Sin_Cajas>());
  config = new TConfig((std::filesystem::temp_directory_path() / "senderix-bench-frame-3d.ini").c_str());
  config->Datum.Set_Valor(0);  // the only datum loaded
  TConfigVisor::Crea(config);
  config->Numero_Triangulos_DEM.Set_Valor(100000);
  config->Regenerate_all3D__Automaticly.Set_Valor(false);
  config->Vario_Beep_in_3D.Set_Valor(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  escena.reset();
  TConfigVisor::Crea(nullptr);
  std::filesystem::remove_all(carpeta);
  return 0;
}
