// 3D objects: reading a 1,000-line 3DI text (defines, vector formulas and
// every element kind) from memory, and a frame of 20 objects of 500 quads and
// triangles each drawn from their display lists on Mesa's software renderer
// through the EGL binding (the depth-sorted list draws at most 20 a frame).
// Counter: LP_NUM_THREADS (unset: -1, one llvmpipe thread per core).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Enlace_egl.h"
#include "Fichero_qor_datos.h"
#include "Idc_opengl.h"
#include "Objeto3d.h"

namespace {

// 1,000 lines: a few defines, then every element kind in turn.
std::string Texto_Mil_Lineas() {
  std::string t = "#define R=0.5\n#define H=3\n#define L=2*H\nSCALE=2\nCENTER=[0,0,H]\n";
  const char* elementos[] = {
      "QUAD=[0,0,0]+[%d,0,0]:[1,0,0]:[1,1,0]:[0,1,H]",
      "TRIANGLE=[%d,0,0]:[1,0,0]:[cos(0.5),sin(0.5),L]",
      "CONE=[%d,0,0]:[0,0,H]:R:0",
      "CYLINDER=[%d,0,0]:[0,0,L]:R*2",
      "SPHERE=[%d,1,1]:R",
      "ELIPSOID=[%d,0,0]:[1,0,0]:[0,1,0]:1:2:3",
      "PRISM=[%d,0,0]:[1,2,3]::",
      "CUBE=[%d,0,H]:H::",
      "LINE=[%d,0,0]:[0,0,H]",
      "CIRCLE=[%d,0,0]:[0,0,1]:R",
      "DISK=[%d,0,0]:[0,0,1]:R",
      "COLOR=(%d,100,50)",
      "PUSHTRANS=[%d,0,0]",
      "POP",
      "XTRUSION=[%d,0,0]|[0,-1,0]:[0,1,0]:[0,1,1]|[0,0,0]:1:[10,0,0]:0.5:[20,0,5]:0.8",
      "REVOLUTION=[%d,0,0]|[0,0,1]|[1,0,0]:[1.5,0,1]:[1,0,2]",
  };
  char b[256];
  for (int i = 5; i < 1000; ++i) {
    std::snprintf(b, sizeof b, elementos[i % 16], i % 200);
    t += b;
    t += "\n";
  }
  return t;
}

void BM_Lee_3DI_Mil_Lineas(benchmark::State& st) {
  std::string texto = Texto_Mil_Lineas();
  for (auto _ : st) {
    TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
    TObjeto3D o;
    DString error;
    if (!o.Lee_3DI(f, nullptr, error)) return st.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(o.Num_Elementos());
  }
}
BENCHMARK(BM_Lee_3DI_Mil_Lineas)->Unit(benchmark::kMillisecond);

void BM_Pinta_20_Objetos(benchmark::State& st) {
  if (!TEnlaceEGL::Disponible()) return st.SkipWithError("no EGL");
  IDCOpenGL gl;
  TVentanaEGL ventana{640, 480};
  gl.Pon_Enlace(std::make_unique<TEnlaceEGL>());
  int bits = 0;
  DString error;
  if (!gl.SetWindow(&ventana, bits, TColorIG::Negro(), TRectIG(0, 0, 640, 480), 1024, error))
    return st.SkipWithError(error.Texto());
  // 250 quads and 250 triangles making a wavy sheet.
  std::string texto = "COLOR=(200,120,40)\n";
  char b[256];
  for (int i = 0; i < 250; ++i) {
    const int x = i % 25, y = i / 25;
    std::snprintf(b, sizeof b, "QUAD=[%d,%d,0]:[%d,%d,0]:[%d,%d,0.5]:[%d,%d,0.5]\n", x, y, x + 1, y, x + 1, y + 1, x,
                  y + 1);
    texto += b;
    std::snprintf(b, sizeof b, "TRIANGLE=[%d,%d,1]:[%d,%d,1]:[%d,%d,1.5]\n", x, y, x + 1, y, x, y + 1);
    texto += b;
  }
  std::unique_ptr<TObjeto3D> objetos[20];
  for (auto& o : objetos) {
    o = std::make_unique<TObjeto3D>();
    TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
    if (!o->Lee_3DI(f, nullptr, error)) return st.SkipWithError(error.Texto());
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-100, 100, -75, 75, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  auto cuadro = [&] {
    gl.Borra_Pantalla();
    for (int i = 0; i < 20; ++i)
      objetos[i]->Pinta(vector3D((i % 5) * 35 - 80, (i / 5) * 35 - 60, 0), gl, i * 0.3, 1, 0.2, 1, 0);
    glFinish();
  };
  cuadro();  // records the lists
  for (auto _ : st) cuadro();
  const char* h = std::getenv("LP_NUM_THREADS");
  st.counters["LP_NUM_THREADS"] = h ? std::atof(h) : -1;
}
BENCHMARK(BM_Pinta_20_Objetos)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
