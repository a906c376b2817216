// The video object: the camera preview at 640 x 480 with the overlay text
// drawn on every frame (GStreamer's test camera, live at 25 frames a second,
// so the figure is whether it keeps that rate), and the per-frame cost of
// recording 1024 x 768 Motion JPEG with the overlay, beside GStreamer's own
// pipeline writing 250 test frames through jpegenc and avimux.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Bench_proceso.h"
#include "Bench_qt.h"
#include "Dib_ig.h"
#include "Grabador_avi.h"
#include "Objetos_idc.h"
#include "Plat_messages.h"
#include "Video_grabber.h"

namespace {

class Contador : public TSuperficieVideo {
 public:
  void Muestra_Frame(const TDibIG&) override { ++frames; }
  void Pon_Visible(bool) override {}
  int frames = 0;
};

void BM_Previsualizacion_640x480(benchmark::State& st) {
  if (!TVideoGrabber::Disponible()) return st.SkipWithError("GStreamer does not start");
  TVideoGrabber::Dispositivos_Prueba = true;
  TVideoGrabber::Ancho_Prueba = 640;
  TVideoGrabber::Alto_Prueba = 480;
  Contador c;
  TVideoGrabber g(&c);
  g.Frame_Rate = 25;
  g.Pon_Video_Device(0);
  g.Pon_Video_Input(1);
  g.Pon_Overlay("Lat 41.5000 Lon 2.0000 Alt 1234 m  12:34:56", "DejaVu Sans", 24, 0x00FFFF, true, true);
  if (!g.Start_Preview()) return st.SkipWithError("no preview");
  double segundos = 0;
  int frames = 0;
  for (auto _ : st) {
    // Two seconds of preview, the frames reaching the surface counted.
    const int antes = c.frames;
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2)) {
      plat::Pump_Messages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    frames += c.frames - antes;
  }
  g.Stop_Preview();
  st.counters["frames_per_s"] = segundos > 0 ? frames / segundos : 0;
  TVideoGrabber::Dispositivos_Prueba = false;
  TVideoGrabber::Ancho_Prueba = 320;
  TVideoGrabber::Alto_Prueba = 240;
}
BENCHMARK(BM_Previsualizacion_640x480)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The overlay's band drawn as the video object draws it: text and shadow
// into an off-screen picture of the band's height, copied over the frame.
class Overlay : public IDC {
 public:
  Overlay(int ancho, int alto) {
    imagen.Crea(ancho, alto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
  }
  ~Overlay() override { Set_Canvas(nullptr); }
  void Tamanyo(int& ancho, int& alto) const override {
    ancho = imagen.Ancho();
    alto = imagen.Alto();
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

void Pinta_Overlay(TDibIG& frame, const char* texto) {
  const int ancho = frame.Ancho(), banda = 56;
  Overlay dc(ancho, banda);
  const TDatosDib d = dc.imagen.Datos_Dib();
  auto* p = const_cast<uint8_t*>(d.bits);
  for (int y = 0; y < banda; ++y) {
    const uint8_t* o = frame.Bits() + int64_t(y) * frame.Bytes_Fila();
    uint8_t* q = p + int64_t(y) * d.Bytes_Fila();
    for (int x = 0; x < ancho; ++x) q[4 * x] = o[3 * x], q[4 * x + 1] = o[3 * x + 1], q[4 * x + 2] = o[3 * x + 2];
  }
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Alineacion_Texto(0);
  dc.Set_Fuente("DejaVu Sans", 24);
  dc.Set_Color_Texto(TColorIG::Negro());
  dc.Escribe_Texto(6, 6, texto);
  dc.Set_Color_Texto(TColorIG::TColorIG_RGB(255, 255, 0));
  dc.Escribe_Texto(4, 4, texto);
  for (int y = 0; y < banda; ++y) {
    uint8_t* o = frame.Bits() + int64_t(y) * frame.Bytes_Fila();
    const uint8_t* q = p + int64_t(y) * d.Bytes_Fila();
    for (int x = 0; x < ancho; ++x) o[3 * x] = q[4 * x], o[3 * x + 1] = q[4 * x + 1], o[3 * x + 2] = q[4 * x + 2];
  }
}

// A frame of colour bars and a gradient, so that JPEG has edges and shades.
void Imagen(TDibIG& img, int n) {
  img.Crea(1024, -768, 24);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x)
      img.Pon_Pixel(x, y, TColorIG::TColorIG_RGB(uint8_t((x / 128) * 32 + n), uint8_t(y / 3), uint8_t((x + y) / 8)));
}

// Per recorded frame: the overlay drawn and the frame coded and appended.
void BM_Grabacion_MJPEG_1024x768(benchmark::State& st) {
  const std::string fichero = (std::filesystem::temp_directory_path() / "senderix-bench-video.avi").string();
  TGrabadorAVI grabador;
  grabador.Compresor_Fijo = TGrabadorAVI::Motion_JPEG;
  DString error;
  TDibIG base, frame;
  Imagen(base, 0);
  int n = 0;
  for (auto _ : st) {
    if (!grabador.Abierto() || grabador.Num_Frames() >= 250) {
      st.PauseTiming();
      grabador.Cierra();
      if (!grabador.Abre(nullptr, fichero.c_str(), 1024, 768, 25, error)) return st.SkipWithError(error.Texto());
      st.ResumeTiming();
    }
    frame.Copia(base);
    Pinta_Overlay(frame, "Lat 41.5000 Lon 2.0000 Alt 1234 m  12:34:56");
    if (!grabador.Graba_Frame(frame, error)) return st.SkipWithError(error.Texto());
    ++n;
  }
  grabador.Cierra();
  std::filesystem::remove(fichero);
  st.counters["frames_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Grabacion_MJPEG_1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// GStreamer's own pipeline, 250 frames of 1024 x 768, as a whole process.
void BM_Gst_Launch_250_Frames(benchmark::State& st) {
  if (!Hay_Programa("gst-launch-1.0")) return st.SkipWithError("gst-launch-1.0 missing");
  const std::string fichero = (std::filesystem::temp_directory_path() / "senderix-bench-gst.avi").string();
  for (auto _ : st) {
    const TMedidaProceso m =
        Mide_Programa({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=250", "!",
                       "video/x-raw,width=1024,height=768,framerate=25/1", "!", "jpegenc", "!", "avimux", "!",
                       "filesink", "location=" + fichero});
    if (!m.Ok) return st.SkipWithError("gst-launch-1.0 failed");
    st.SetIterationTime(m.Segundos);
    st.counters["frames_per_s"] = 250.0 / m.Segundos;
  }
  std::filesystem::remove(fichero);
}
BENCHMARK(BM_Gst_Launch_250_Frames)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
// The overlay text is drawn with the application's fonts.
int main(int argc, char** argv) { return Ejecuta_Bench_Qt(argc, argv); }
