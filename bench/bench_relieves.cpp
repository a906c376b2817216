// Reliefs and landscapes: elevation lookups over ten reliefs of the DEM set
// and inside a landscape of 200,000 triangles, the 3DR file of that landscape
// written and read, 100,000 line points turned into a 1,000 x 1,000 grid, two
// one-degree tiles joined (where GDAL's tools are installed, their join of
// the same tiles is timed beside it), the triangulation run of a landscape of
// about 20,000 line vertices, and a 1201 x 1201 relief drawn through the map
// painter into a 1920 x 1080 view.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Bench_qt.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Idc_senderix.h"
#include "Objetos_idc.h"
#include "Polilineas.h"
#include "Proy_utm.h"
#include "Relieve.h"
#include "Stopper_relieve.h"
#include "Tin.h"

namespace {

// The folder is made on the first call and the same path is returned afterwards, which lets one
// benchmark read a file that another wrote.
std::string Carpeta() {
  static std::string c = [] {
    std::string d = (std::filesystem::temp_directory_path() / "senderix-bench-relieves-XXXXXX").string();
    if (!::mkdtemp(d.data())) std::abort();
    return d;
  }();
  return c;
}

void Utm31(TProyeccion& p) {
  p.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
  p.Asigna_Zona(TZonaUTM(31, 'T'));
}

TPuntoCoord En_Utm(double x, double y, float h = 0) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(x, y, TZonaUTM(31, 'T'), h));
  c.Altitud = h;
  return c;
}

// A relief holding a 16-bit UTM grid.
TRelieve* Relieve_Utm(TElementoGPS* padre, int n, double x0, double y0, double paso) {
  auto* r = new TRelieve(padre);
  auto* d = new Tdem(r, r);
  TProyeccion p;
  Utm31(p);
  // The corner (x0, y0) is the north-west one: the grid runs n cells east and n cells south. With
  // n = 401 and a 25 m step it covers 10,025 m each way. Heights rise by 3 per column and 2 per
  // row, so the largest grid used here, 1201 cells, tops out at 6,500 and fits 16 bits.
  d->Crea_Vacia(p, x0, y0 - n * paso, x0 + n * paso, y0, paso, paso);
  for (int f = 0; f < n; ++f)
    for (int c = 0; c < n; ++c) d->Asigna_Altura(c, f, 500 + 3 * c + 2 * f);
  r->dem = d;
  return r;
}

// A landscape of 2 × m × m triangles of 10 m on a plane.
std::unique_ptr<Ttin> Paisaje(int m) {
  auto t = std::make_unique<Ttin>();
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const double x = 430000 + i * 10.0, y = 4600000 + j * 10.0;
      // Height depends only on the easting, 0.1 m per metre from 430000, so all the triangles lie
      // on one sloping plane.
      auto v = [](double a, double b) { return TPuntoUTM(a, b, TZonaUTM(31, 'T'), float(a - 430000) * 0.1f); };
      auto* a = new TTriangulo();
      // Both triangles of a square share the diagonal from its south-east to its north-west corner
      // and list their vertices counter-clockwise, so the squares tile the area without gaps.
      a->Vertices[0] = v(x, y), a->Vertices[1] = v(x + 10, y), a->Vertices[2] = v(x, y + 10);
      auto* b = new TTriangulo();
      b->Vertices[0] = v(x + 10, y), b->Vertices[1] = v(x + 10, y + 10), b->Vertices[2] = v(x, y + 10);
      t->Triangulos.Inserta(a);
      t->Triangulos.Inserta(b);
    }
  return t;
}

void BM_Relieves_Altura_Coord(benchmark::State& st) {
  Carga_WGS84();
  TRelieves set;
  // Each relief starts 3 km east of the one before and is at least 10 km wide, so neighbours
  // overlap. Steps grow from 25 to 34 m, so the southern reach differs: the first ends at 4599975,
  // north of some sampled points. The lookups therefore mix overlaps with misses.
  for (int k = 0; k < 10; ++k) set.Anyade_Relieve(Relieve_Utm(&set, 401, 420000 + k * 3000, 4610000, 25 + k), -1);
  std::mt19937 g(1);
  std::uniform_real_distribution<double> x(420000, 460000), y(4598000, 4610000);
  std::vector<TPuntoCoord> puntos;
  for (int i = 0; i < 4096; ++i) puntos.push_back(En_Utm(x(g), y(g)));
  size_t i = 0;
  // The mask wraps the index over the 4,096 prepared points; it works as a remainder because that
  // count is a power of two.
  for (auto _ : st) benchmark::DoNotOptimize(set.Altura_Coord(puntos[i++ & 4095], -1));
  st.SetItemsProcessed(int64_t(st.iterations()));
}
BENCHMARK(BM_Relieves_Altura_Coord);

void BM_Tin_Altura_Coord(benchmark::State& st) {
  Carga_WGS84();
  auto t = Paisaje(317);  // 200,978 triangles
  std::mt19937 g(2);
  // The landscape is 317 x 10 = 3,170 m wide, so offsets from 1 to 3,160 keep each point inside
  // it.
  std::uniform_real_distribution<double> d(1, 3160);
  std::vector<TPuntoCoord> puntos;
  for (int i = 0; i < 4096; ++i) puntos.push_back(En_Utm(430000 + d(g), 4600000 + d(g)));
  t->Altura_Coord(puntos[0], -1);  // the index is built once
  size_t i = 0;
  for (auto _ : st) benchmark::DoNotOptimize(t->Altura_Coord(puntos[i++ & 4095], -1));
  st.SetItemsProcessed(int64_t(st.iterations()));
}
BENCHMARK(BM_Tin_Altura_Coord);

void BM_3DR_Escribe(benchmark::State& st) {
  Carga_WGS84();
  auto t = Paisaje(317);
  const std::string f = Carpeta() + "/paisaje.3DR";
  DString error;
  for (auto _ : st)
    if (!t->Graba_3DR(f.c_str(), error)) st.SkipWithError(error.Texto());
  st.counters["MB"] = double(std::filesystem::file_size(f)) / 1e6;
}
BENCHMARK(BM_3DR_Escribe)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_3DR_Lee(benchmark::State& st) {
  Carga_WGS84();
  const std::string f = Carpeta() + "/paisaje.3DR";
  DString error;
  // Writes the landscape when the writing benchmark has not run, for example when a filter selects
  // only this one.
  if (!std::filesystem::exists(f)) Paisaje(317)->Graba_3DR(f.c_str(), error);
  for (auto _ : st) {
    Ttin t;
    if (!t.Lee_3DR(f.c_str(), error)) st.SkipWithError(error.Texto());
  }
}
BENCHMARK(BM_3DR_Lee)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Lineas_a_DEM(benchmark::State& st) {
  Carga_WGS84();
  TProyeccion p;
  Utm31(p);
  for (auto _ : st) {
    st.PauseTiming();
    // A new relief is filled in each iteration with the clock stopped, so only the conversion to a
    // grid is timed.
    TRelieve r(nullptr);
    // 100 level lines of 1,000 points over 10 km × 10 km.
    for (int l = 0; l < 100; ++l) {
      auto* pl = new TPolilineaCoords(&r.tin->Lineas);
      // All the lines share the same wave and lie 101 m apart, so they never cross. They span
      // about 10 km each way, which at the 10 m step gives the 1,000 x 1,000 grid.
      for (int i = 0; i < 1000; ++i)
        pl->Anyade_Punto(En_Utm(430000 + i * 10.0, 4600000 + l * 101.0 + 30 * std::sin(i * 0.01), float(100 + l)));
      r.tin->Lineas.Anyade_Polilinea(pl);
    }
    st.ResumeTiming();
    DString error;
    if (!r.Lineas_a_DEM(10, p, nullptr, error, false)) st.SkipWithError(error.Texto());
  }
}
BENCHMARK(BM_Lineas_a_DEM)->Unit(benchmark::kMillisecond)->Iterations(1);

void Escribe_Hgt(const std::string& ruta, int desplazamiento) {
  constexpr int N = 3601;
  std::vector<uint8_t> b(size_t(N) * N * 2);
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) {
      // The offset makes the tiles agree on their common edge: column 3600 with offset 0 and
      // column 0 with offset 3600 both add 360.
      const int16_t v = int16_t(200 + (c + desplazamiento) / 10 + r / 20);
      // HGT samples are big-endian, so the high byte goes first: 300 is written as 0x01, 0x2C.
      b[(size_t(r) * N + c) * 2] = uint8_t(uint16_t(v) >> 8);
      b[(size_t(r) * N + c) * 2 + 1] = uint8_t(v & 0xFF);
    }
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

void BM_Une_DEMS(benchmark::State& st) {
  Carga_WGS84();
  // An HGT file has no header; its name gives the south-west corner. These two names make the
  // tiles neighbours from east 2 to east 4.
  const std::string a = Carpeta() + "/N41E002.hgt", b = Carpeta() + "/N41E003.hgt";
  Escribe_Hgt(a, 0);
  Escribe_Hgt(b, 3600);
  TRelieves set;
  for (const std::string& f : {a, b}) {
    auto* r = new TRelieve(&set);
    DString error;
    if (!r->Abre(f.c_str(), error, nullptr)) st.SkipWithError(error.Texto());
    set.Anyade_Relieve(r, -1);
  }
  const std::string salida = Carpeta() + "/union.hdr";
  for (auto _ : st) {
    DString error;
    if (!set.Une_DEMS(salida.c_str(), error, nullptr)) st.SkipWithError(error.Texto());
  }
  // Runs after the timed loop, so it does not affect the benchmark's own figure. Unless both tools
  // are found and both commands succeed, the counter is simply absent. The time includes starting
  // the two processes.
  if (std::system("command -v gdalbuildvrt >/dev/null 2>&1 && command -v gdal_translate >/dev/null 2>&1") == 0) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string orden = "gdalbuildvrt -q " + Carpeta() + "/u.vrt " + a + " " + b + " && gdal_translate -q -of EHdr " +
                              Carpeta() + "/u.vrt " + Carpeta() + "/gdal.bil";
    if (std::system(orden.c_str()) == 0)
      st.counters["gdal_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
}
BENCHMARK(BM_Une_DEMS)->Unit(benchmark::kMillisecond)->Iterations(1);

// 40 closed level lines of 500 vertices, crossed by 8 radial break lines
// that start outside the innermost ring.
void BM_Triangula(benchmark::State& st) {
  Carga_WGS84();
  for (auto _ : st) {
    st.PauseTiming();
    Ttin t;
    const double cx = 440000, cy = 4610000;
    for (int k = 0; k < 40; ++k) {
      auto* p = new TPolilineaCoords(&t.Lineas);
      p->Tipo_Polilinea = POLIL_LINEA_CERRADA;
      // Rings go from 1,000 to 8,800 m in radius while the height falls from 2,000 to 1,220, which
      // makes a cone.
      const double radio = 1000 + 200.0 * k;
      for (int i = 0; i < 500; ++i) {
        const double a = 2 * M_PI * (i + 0.5) / 500;
        p->Anyade_Punto(En_Utm(cx + radio * std::cos(a), cy + radio * std::sin(a), float(2000 - 20 * k)));
      }
      t.Lineas.Anyade_Polilinea(p);
    }
    for (int j = 0; j < 8; ++j) {
      auto* p = new TPolilineaCoords(&t.Lineas);
      p->Tipo_Polilinea = POLIL_ARISTA;
      // The quarter offset here and the half offset of the rings keep the crossings off the ring
      // vertices. The first line, at 11.25 degrees, falls between vertices 15 and 16.
      const double a = 2 * M_PI * (j + 0.25) / 8;
      // From 1,100 m, between the first and second rings, to 9,000 m, beyond the last one: each
      // line crosses 39 rings.
      for (double radio : {1100.0, 9000.0}) p->Anyade_Punto(En_Utm(cx + radio * std::cos(a), cy + radio * std::sin(a), -1));
      t.Lineas.Anyade_Polilinea(p);
    }
    IDC_Senderix dc;
    TImagenIG img;
    img.Crea(800, 800);
    TCanvasIG canvas(img.Get_HDC());
    dc.Set_Canvas(&canvas);
    dc.Pon_Rect(TRectIG(0, 0, 800, 800));
    TProyeccion p;
    Utm31(p);
    dc.Set_Proyeccion(p);
    dc.Calcula_Transformacion();
    // At 25 m per pixel the 800-pixel view spans 20 km, enough for the 18 km across the break
    // lines.
    dc.Zoom_Escala_Centro(En_Utm(cx, cy), 1.0 / 25);
    // The stopper is a global shared between runs, so it is reset before each triangulation.
    Stopper_Relieve.Reinicia();
    st.ResumeTiming();
    // Failures arrive as thrown DString or C strings. Uncaught they would end the whole program;
    // here they only mark this benchmark as failed.
    try {
      t.Triangula(dc);
    } catch (const DString& e) {
      st.SkipWithError(e.Texto());
    } catch (const char* e) {
      st.SkipWithError(e);
    }
    st.counters["triangulos"] = t.Triangulos.Num_Elems();
    // The context is declared before the canvas and so outlives it; detaching leaves it without a
    // pointer to a destroyed canvas.
    dc.Set_Canvas(nullptr);
  }
}
BENCHMARK(BM_Triangula)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Relieve_Pinta(benchmark::State& st) {
  Carga_WGS84();
  // The configuration is a global, created only if nothing has set it yet, with its file in the
  // temporary folder.
  if (!config) config = new TConfig((Carpeta() + "/gps.ini").c_str());
  TRelieves set;
  TRelieve* r = Relieve_Utm(&set, 1201, 430000, 4612000, 10);
  r->dem->Crea_Colores_Hipsometricos(true, nullptr);
  set.Anyade_Relieve(r, -1);
  IDC_Senderix dc;
  TImagenIG img;
  img.Crea(1920, 1080);
  TCanvasIG canvas(img.Get_HDC());
  dc.Set_Canvas(&canvas);
  dc.Pon_Rect(TRectIG(0, 0, 1920, 1080));
  TProyeccion p;
  Utm31(p);
  dc.Set_Proyeccion(p);
  dc.Calcula_Transformacion();
  // The view shows 12,500 m in 1,080 pixels and is centred within a few metres of the relief's
  // middle, so all of its 12,010 m side is visible and every cell takes part.
  dc.Zoom_Escala_Centro(En_Utm(436000, 4606000), 1080.0 / 12500);
  for (auto _ : st) r->Pinta(dc, 0, -1);
  st.counters["imagen"] = r->Imagen != nullptr;
  const TDatosDib d = img.Datos_Dib();
  // The pixel at row 540, column 960, the centre of the view, at 4 bytes per pixel. Byte 1 is
  // green in the blue-green-red order of a 32-bit DIB, and its value in the counters shows what
  // was painted there.
  const uint8_t* px = d.bits + 540 * d.Bytes_Fila() + 960 * 4;
  st.counters["verde_centro"] = px[1];
  dc.Set_Canvas(nullptr);
}
BENCHMARK(BM_Relieve_Pinta)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Qt(argc, argv); }
