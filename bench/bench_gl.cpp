// The OpenGL drawing context on Mesa's software renderer through the EGL
// binding: texture uploads (direct path, scaled path, in-place update, with
// and without mipmaps), projections with and without drawing between them,
// 1,000 lit cylinders per frame and a 100,000-point timed line. Each reports
// LP_NUM_THREADS (llvmpipe's threads; unset means one per core).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>

#include "Dib_ig.h"
#include "Enlace_egl.h"
#include "Idc_opengl.h"
#include "Texturas_gl.h"

#include "Bench_hilos_gl.h"

namespace {

struct Contexto {
  IDCOpenGL gl;
  TVentanaEGL ventana;
  bool ok = false;
  Contexto(int ancho, int alto) {
    if (!TEnlaceEGL::Disponible()) return;
    ventana.ancho = ancho;
    ventana.alto = alto;
    gl.Pon_Enlace(std::make_unique<TEnlaceEGL>());
    int bits = 0;
    DString error;
    ok = gl.SetWindow(&ventana, bits, TColorIG::Blanco(), TRectIG(0, 0, ancho, alto), 1024, error);
  }
};

void Imagen(TDibIG& d, int w, int h) {
  d.Crea(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.Pon_Pixel(x, y, TColorIG::TColorIG_RGB(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
}

// arg 0: picture side (1024 direct, 2048 scaled into 1024); arg 1: mipmaps.
void BM_Textura(benchmark::State& st) {
  Contexto c(64, 64);
  if (!c.ok) return st.SkipWithError("no EGL");
  TDibIG d;
  Imagen(d, int(st.range(0)), int(st.range(0)));
  for (auto _ : st) {
    TTexturaIG t;
    DString error;
    c.gl.Crea_Textura(d, nullptr, t, 24, error, int(st.range(1)));
    glFinish();
  }
  Hilos(st);
}
BENCHMARK(BM_Textura)->Args({1024, 0})->Args({1024, 1})->Args({2048, 0})->Args({2048, 1})->Unit(benchmark::kMillisecond);

// A texture of the same size refreshed in place.
void BM_Textura_Actualiza(benchmark::State& st) {
  Contexto c(64, 64);
  if (!c.ok) return st.SkipWithError("no EGL");
  TDibIG d;
  Imagen(d, 1024, 1024);
  TTexturaIG t;
  DString error;
  c.gl.Crea_Textura(d, nullptr, t, 24, error, 0);
  for (auto _ : st) {
    t.CreateOpenGL(d, 24, 0);
    glFinish();
  }
  Hilos(st);
}
BENCHMARK(BM_Textura_Actualiza)->Unit(benchmark::kMillisecond);

// 1,000 projections; arg 1: a triangle drawn before each.
void BM_Proyecta(benchmark::State& st) {
  Contexto c(1280, 720);
  if (!c.ok) return st.SkipWithError("no EGL");
  c.gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  for (auto _ : st) {
    for (int i = 0; i < 1000; ++i) {
      if (st.range(0)) {
        glBegin(GL_TRIANGLES);
        glVertex3f(-0.1f, -0.1f, 0), glVertex3f(0.1f, -0.1f, 0), glVertex3f(0, 0.1f, 0);
        glEnd();
      }
      vector3D s(0, 0, 0);
      bool v = false;
      c.gl.Proyecta(vector3D(i * 0.001 - 0.5, 0, 0), s, v, true);
      benchmark::DoNotOptimize(v);
    }
  }
  Hilos(st);
}
BENCHMARK(BM_Proyecta)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Cilindros(benchmark::State& st) {
  Contexto c(1280, 720);
  if (!c.ok) return st.SkipWithError("no EGL");
  c.gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  for (auto _ : st) {
    c.gl.Borra_Pantalla();
    for (int i = 0; i < 1000; ++i) {
      const double x = (i % 40) / 20.0 - 1, y = (i / 40) / 12.5 - 1;
      c.gl.Pinta_Cilindro(vector3D(x, y, 0), vector3D(x + 0.02, y + 0.06, 0.01), 0.02, 0.02,
                          TColorIG::TColorIG_RGB(200, 120, 40), 0, nullptr);
    }
    glFinish();
  }
  Hilos(st);
}
BENCHMARK(BM_Cilindros)->Unit(benchmark::kMillisecond);

void BM_Polilinea_Tiempo(benchmark::State& st) {
  Contexto c(1280, 720);
  if (!c.ok) return st.SkipWithError("no EGL");
  c.gl.Asigna_Matrices(TMatriz4(), TMatriz4());
  VectorI<vector3Dex> linea(100000, 1000);
  for (int i = 0; i < 100000; ++i) {
    const double t = i * 0.0001;
    linea.Inserta(new vector3Dex(vector3D(std::sin(t * 7) * 0.9, std::cos(t * 11) * 0.9, 0),
                                 TColorIG::TColorIG_RGB(uint8_t(i), 0, 200), t));
  }
  c.gl.Grosor_Linea(2);
  for (auto _ : st) {
    c.gl.Borra_Pantalla();
    c.gl.Pinta_Polilinea_Tiempo(linea, 0, 100);
    glFinish();
  }
  Hilos(st);
}
BENCHMARK(BM_Polilinea_Tiempo)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
