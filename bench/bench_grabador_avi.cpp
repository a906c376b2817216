// Recording the 3D view: one 720 x 576 frame read back from Mesa's software
// renderer through the EGL binding and appended to an AVI file, as Motion
// JPEG and uncompressed. The picture is a drawn scene of coloured triangles
// over a gradient, so that JPEG has edges and shades to code. The file is
// started afresh every 200 frames (outside the timing) to stay far from the
// AVI 1.0 size limit.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "Dib_ig.h"
#include "Enlace_egl.h"
#include "Grabador_avi.h"
#include "Idc_opengl.h"

namespace {

void Escena(IDCOpenGL& gl) {
  gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  gl.Borra_Pantalla();
  glBegin(GL_QUADS);
  glColor3ub(90, 140, 220), glVertex2f(-1, 1), glVertex2f(1, 1);
  glColor3ub(200, 220, 240), glVertex2f(1, 0), glVertex2f(-1, 0);
  glColor3ub(60, 120, 40), glVertex2f(-1, 0), glVertex2f(1, 0);
  glColor3ub(120, 90, 50), glVertex2f(1, -1), glVertex2f(-1, -1);
  glEnd();
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 400; ++i) {
    const double x = std::sin(i * 1.7) * 0.9, y = std::cos(i * 2.3) * 0.9 - 0.2;
    glColor3ub(uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 53));
    glVertex2d(x, y), glVertex2d(x + 0.05, y), glVertex2d(x + 0.02, y + 0.07);
  }
  glEnd();
  glFinish();
}

// arg: the compressor (TGrabadorAVI::TCompresor).
void BM_Fotograma_AVI(benchmark::State& st) {
  if (!TEnlaceEGL::Disponible()) return st.SkipWithError("no EGL");
  IDCOpenGL gl;
  TVentanaEGL ventana{720, 576};
  gl.Pon_Enlace(std::make_unique<TEnlaceEGL>());
  int bits = 0;
  DString error;
  if (!gl.SetWindow(&ventana, bits, TColorIG::Negro(), TRectIG(0, 0, 720, 576), 1024, error))
    return st.SkipWithError(error.Texto());
  Escena(gl);
  const int compresor = int(st.range(0));
  TGrabadorAVI::Elige_Compresor = [compresor](void*) { return compresor; };
  const std::string fichero = (std::filesystem::temp_directory_path() / "senderix-bench.avi").string();
  TGrabadorAVI grabador;
  int64_t bytes = 0;
  for (auto _ : st) {
    if (!grabador.Abierto() || grabador.Num_Frames() >= 200) {
      st.PauseTiming();
      grabador.Cierra();
      if (!grabador.Abre(nullptr, fichero.c_str(), 720, 576, 25, error)) return st.SkipWithError(error.Texto());
      st.ResumeTiming();
    }
    TDibIG imagen;
    gl.Lee_Pixels(imagen);
    if (!grabador.Graba_Frame(imagen, error)) return st.SkipWithError(error.Texto());
  }
  grabador.Cierra();
  bytes = int64_t(std::filesystem::file_size(fichero));
  std::filesystem::remove(fichero);
  TGrabadorAVI::Elige_Compresor = nullptr;
  st.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_Fotograma_AVI)
    ->Arg(TGrabadorAVI::Motion_JPEG)
    ->Arg(TGrabadorAVI::Sin_Compresion)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
