// Elevation grids over a full one-arc-second tile (3601 x 3601): reading it as
// an SRTM .hgt and as HDR/BIL, bilinear lookups on a geographic and on a UTM
// grid, elevation with normal, and contour tracing every 10 m through the
// grid's adapter, the lit hypsometric picture of the tile (alone and with the
// tile's opening, beside gdaldem hillshade and color-relief), and the tile drawn
// as lit triangles into a 1920 x 1080 map view (vertex sampling and fill
// apart), the tile saved as zdem, the zdem opened and drawn cold, and the
// tile read as a GeoTIFF. Where GDAL's tools are installed, the same work by them is timed in
// the same run and reported beside ours (gdal_s, ratio).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Bench_datums.h"
#include "Cjto_polilineas.h"
#include "Color_variable.h"
#include "Dem.h"
#include "Dib_formato.h"
#include "Idc_senderix.h"
#include "Luz.h"
#include "Objetos_idc.h"
#include "Proy_utm.h"

namespace {

constexpr int N = 3601;

double Colina(int c, int r) {
  const double x = 30.0 * c, y = 30.0 * r;
  return 1000 + 550 * std::sin(x / 3100) * std::cos(y / 2700) + 150 * std::sin(x / 730 + y / 910);
}

// The tile and its HDR/BIL copy, written once into a scratch folder.
struct Ficheros {
  std::string carpeta, hgt, hdr;
  Ficheros() {
    Carga_WGS84();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-dem-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    hgt = carpeta + "/N41E002.hgt";
    std::vector<uint8_t> b(size_t(N) * N * 2);
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c) {
        const int16_t v = static_cast<int16_t>(Colina(c, r));
        b[(size_t(r) * N + c) * 2] = uint8_t(uint16_t(v) >> 8);
        b[(size_t(r) * N + c) * 2 + 1] = uint8_t(v & 0xFF);
      }
    std::FILE* f = std::fopen(hgt.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    Tdem d(nullptr, nullptr);
    DString error;
    hdr = carpeta + "/copia.hdr";
    if (!d.Abre(hgt.c_str(), error, nullptr) || !d.Gravate_Como(hdr.c_str(), error, nullptr)) std::abort();
  }
  ~Ficheros() { std::filesystem::remove_all(carpeta); }
};

Ficheros& Datos() {
  static Ficheros f;
  return f;
}

bool Hay(const char* herramienta) {
  return std::system((std::string("command -v ") + herramienta + " >/dev/null 2>&1").c_str()) == 0;
}

// Seconds a shell command takes, or 0 when the tool is missing.
double Cronometra(const char* herramienta, const std::string& orden) {
  if (!Hay(herramienta)) return 0;
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((orden + " >/dev/null 2>&1").c_str()) != 0) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Compara_Con_Gdal(benchmark::State& st, double gdal_s, double nuestro_s) {
  if (gdal_s <= 0) return;
  st.counters["gdal_s"] = gdal_s;
  st.counters["ratio"] = nuestro_s / gdal_s;
}

void Lectura(benchmark::State& st, const std::string& nombre, const std::string& muestras) {
  double total = 0;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    Tdem d(nullptr, nullptr);
    DString error;
    if (!d.Abre(nombre.c_str(), error, nullptr)) st.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(d.Datos);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  // gdalinfo -stats reads every sample: the reference for a whole read.
  const std::string aux = muestras + ".aux.xml";
  const double gdal = Cronometra("gdalinfo", "gdalinfo -stats " + muestras);
  std::filesystem::remove(aux);
  Compara_Con_Gdal(st, gdal, total / double(st.iterations()));
}

void BM_Lee_Hgt(benchmark::State& st) { Lectura(st, Datos().hgt, Datos().hgt); }
BENCHMARK(BM_Lee_Hgt)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Lee_Hdr_Bil(benchmark::State& st) { Lectura(st, Datos().hdr, Datos().carpeta + "/copia.DEM"); }
BENCHMARK(BM_Lee_Hdr_Bil)->Unit(benchmark::kMillisecond)->Iterations(5);

std::unique_ptr<Tdem> Tile() {
  auto d = std::make_unique<Tdem>(nullptr, nullptr);
  DString error;
  if (!d->Abre(Datos().hgt.c_str(), error, nullptr)) std::abort();
  return d;
}

std::unique_ptr<Tdem> Rejilla_Utm() {
  auto d = std::make_unique<Tdem>(nullptr, nullptr);
  TProyeccion p;
  p.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
  p.Asigna_Zona(TZonaUTM(31, 'T'));
  if (!d->Crea_Vacia(p, 400000, 4600000 - N * 30.0 + 15, 400000 + N * 30.0 - 15, 4600000, 30, 30)) std::abort();
  for (int r = 0; r < d->Num_Filas; ++r)
    for (int c = 0; c < d->Num_Columnas; ++c) d->Asigna_Altura(c, r, Colina(c, r));
  return d;
}

std::vector<TPuntoCoord> Puntos(const Tdem& d, int n) {
  std::mt19937 g(7);
  std::uniform_real_distribution<double> u(0.001, 0.999);
  std::vector<TPuntoCoord> v;
  for (int i = 0; i < n; ++i) {
    TPuntoCoord p;
    d.Celda_a_Grados(int(u(g) * (d.Num_Columnas - 1)), int(u(g) * (d.Num_Filas - 1)), p);
    p.Longitud += u(g) * 1e-4;
    p.Latitud -= u(g) * 1e-4;
    v.push_back(p);
  }
  return v;
}

void Consultas(benchmark::State& st, const Tdem& d) {
  const auto puntos = Puntos(d, 1 << 16);
  size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(d.Altura_Coord(puntos[i], 0, -1));
    i = (i + 1) & (puntos.size() - 1);
  }
  st.SetItemsProcessed(st.iterations());
}

void BM_Altura_Coord_Geografica(benchmark::State& st) {
  static auto d = Tile();
  Consultas(st, *d);
}
BENCHMARK(BM_Altura_Coord_Geografica);

void BM_Altura_Coord_UTM(benchmark::State& st) {
  static auto d = Rejilla_Utm();
  Consultas(st, *d);
}
BENCHMARK(BM_Altura_Coord_UTM);

void BM_Altura_y_Normal(benchmark::State& st) {
  static auto d = Tile();
  const auto puntos = Puntos(*d, 1 << 16);
  size_t i = 0;
  for (auto _ : st) {
    vector3D n;
    double h;
    benchmark::DoNotOptimize(d->Altura_y_Normal(puntos[i], &d->Proyeccion, n, h, 3, 30, 30, -1));
    i = (i + 1) & (puntos.size() - 1);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Altura_y_Normal);

void BM_Curvas_Nivel_Tile(benchmark::State& st) {
  static auto d = Tile();
  double total = 0;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    TCjtoPolilineasCoords s(nullptr);
    DString error;
    benchmark::DoNotOptimize(d->Genera_Curvas_Nivel(s, 10, error, nullptr));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    st.counters["lines"] = s.Num_Polilineas();
  }
  const double gdal = Cronometra("gdal_contour", "GDAL_NUM_THREADS=1 gdal_contour -q -f Memory -i 10 " + Datos().hgt + " mem");
  Compara_Con_Gdal(st, gdal, total / double(st.iterations()));
}
BENCHMARK(BM_Curvas_Nivel_Tile)->Unit(benchmark::kMillisecond)->Iterations(1);

// The relief export of the visible zone: a full-HD window of the tile's cells
// cut from it and thinned to at most a million cells (every n-th row and
// column), then written as a BIL grid; beside gdal_translate cutting and
// resampling the same window of the tile to the same size.
void BM_Exporta_Zona_Vista(benchmark::State& st) {
  static auto d = Tile();
  TPuntoCoord a, b;
  if (!d->Celda_a_Grados(0, 0, a) || !d->Celda_a_Grados(1919, 1079, b)) std::abort();
  const TRectCoord zona(a, b);
  const std::string salida = Datos().carpeta + "/zona.hdr";
  double total = 0;
  int filas = 0, columnas = 0;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    Tdem recorte(nullptr, nullptr);
    DString error;
    if (!d->Extrae_Zona(zona, recorte, 1000000, nullptr, error) || !recorte.Gravate_Como(salida.c_str(), error, nullptr))
      st.SkipWithError(error.Texto());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    filas = recorte.Num_Filas;
    columnas = recorte.Num_Columnas;
  }
  st.counters["rows"] = filas;
  st.counters["columns"] = columnas;
  const double gdal =
      Cronometra("gdal_translate", "gdal_translate -q -of EHdr -srcwin 0 0 1920 1080 -outsize " +
                                       std::to_string(columnas) + " " + std::to_string(filas) + " -r nearest " +
                                       Datos().hgt + " " + Datos().carpeta + "/zona_gdal.bil");
  Compara_Con_Gdal(st, gdal, total / double(st.iterations()));
}
BENCHMARK(BM_Exporta_Zona_Vista)->Unit(benchmark::kMillisecond)->Iterations(5);

// Hole filling of the tile: arg 0 a 300 x 200 void block and a void every 997
// cells, arg 1 a 1000 x 1000 void block.
void BM_Arregla_Agujeros(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    auto d = Tile();
    if (st.range(0) == 0) {
      for (int r = 1500; r < 1700; ++r)
        for (int c = 1000; c < 1300; ++c) d->Asigna_Altura(c, r, -32768);
      for (int64_t i = 0; i < int64_t(N) * N; i += 997) d->Asigna_Altura(int(i % N), int(i / N), -32768);
    } else {
      for (int r = 1000; r < 2000; ++r)
        for (int c = 1000; c < 2000; ++c) d->Asigna_Altura(c, r, -32768);
    }
    st.ResumeTiming();
    DString error;
    benchmark::DoNotOptimize(d->Arregla_Agujeros(nullptr, -9998, error, nullptr));
  }
}
BENCHMARK(BM_Arregla_Agujeros)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the tile as an Arc/Info ASCII grid written as gdal_translate writes
// it (58 MB of text), beside gdalinfo -stats of the same file.
void BM_Lee_Grid_Ascii(benchmark::State& st) {
  const std::string nombre = Datos().carpeta + "/tile.asc";
  if (!std::filesystem::exists(nombre)) {
    std::string t = "ncols        3601\nnrows        3601\nxllcorner    1.999861111111\nyllcorner    40.999861111111\n"
                    "cellsize     0.000277777778\n";
    t.reserve(size_t(N) * N * 5);
    char b[16];
    for (int r = 0; r < N; ++r) {
      for (int c = 0; c < N; ++c) {
        const int n = std::snprintf(b, sizeof b, " %d", int(Colina(c, r)));
        t.append(b, size_t(n));
      }
      t += "\n";
    }
    std::FILE* f = std::fopen(nombre.c_str(), "wb");
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
  }
  TProyeccion geo;
  geo.Asigna_Nombre("GEOGRAPHIC");
  double total = 0;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    Tdem d(nullptr, nullptr);
    bool necesita = false;
    DString error;
    if (!d.Lee_Grid_Ascii(nombre.c_str(), necesita, error, &geo, 0, nullptr)) st.SkipWithError(error.Texto());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double gdal = Cronometra("gdalinfo", "gdalinfo -stats " + nombre);
  std::filesystem::remove(nombre + ".aux.xml");
  Compara_Con_Gdal(st, gdal, total / double(st.iterations()));
}
BENCHMARK(BM_Lee_Grid_Ascii)->Unit(benchmark::kMillisecond)->Iterations(2);

// Whether the picture holds, on every 40th row, the colours lit cell by cell
// through the grid's own normal: the row passes must not change a pixel.
bool Igual_Por_Celdas(Tdem& d, TDibIGformat& img) {
  TColorVariableParams escala;
  escala.Pon_Colores_Hipsometricos(true);
  escala.Set_Rango(d.Altura_Min, d.Altura_Max);
  TLuzIG luz;
  luz.Ambiente = 0.5;
  luz.Maximo = 0.5;
  luz.Direccion = vector3D(0, 1, 1);
  luz.Direccion.Normaliza();
  const bool abajo_arriba = img.Alto_Con_Signo() > 0;
  for (int j = 0; j < d.Num_Filas; j += 40)
    for (int k = 0; k < d.Num_Columnas; ++k) {
      const int h = int(d.Altura_Celda(k, j, 1));
      TColorIG c = TColorIG::Azul();
      if (h >= 4) {
        c = escala.Get_Color(h);
        Luz_Normal(luz, c, d.Normal_Celda(k, j, nullptr, -1, -1, 0, 0), false);
      }
      if (img.Get_Pixel(k, abajo_arriba ? d.Num_Filas - 1 - j : j) != c) return false;
    }
  return true;
}

// Seconds of gdaldem hillshade alone and of hillshade then color-relief (the
// two passes a GDAL user needs for a lit hypsometric picture), both kept in
// memory on one thread, or 0 without gdaldem.
std::pair<double, double> Gdaldem() {
  const std::string colores = Datos().carpeta + "/colores.txt";
  if (std::FILE* f = std::fopen(colores.c_str(), "w")) {
    std::fputs("0 0 128 0\n500 120 180 60\n1000 230 210 120\n1500 160 110 60\n2000 255 255 255\nnv 0 0 255\n", f);
    std::fclose(f);
  }
  const std::string hgt = Datos().hgt, uno = "GDAL_NUM_THREADS=1 gdaldem ";
  const double sombra = Cronometra("gdaldem", uno + "hillshade -q -of MEM " + hgt + " mem");
  const double ambos = Cronometra("gdaldem", uno + "hillshade -q -of MEM " + hgt + " mem && " + uno +
                                                 "color-relief -q -of MEM " + hgt + " " + colores + " mem");
  return {sombra, ambos};
}

// The lit hypsometric picture of the whole tile, beside gdaldem hillshade of
// the same tile on one thread (ratio) and hillshade + color-relief
// (ratio_relief).
void BM_Crea_Imagen_Sombreada(benchmark::State& st) {
  static auto d = Tile();
  double total = 0;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<TDibIGformat> img = d->Crea_Imagen_Sombreada(nullptr);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!img) st.SkipWithError("no picture");
    benchmark::DoNotOptimize(img.get());
  }
  std::unique_ptr<TDibIGformat> img = d->Crea_Imagen_Sombreada(nullptr);
  if (!img || !Igual_Por_Celdas(*d, *img)) st.SkipWithError("the picture differs from the cell-by-cell light");
  const auto [sombra, ambos] = Gdaldem();
  Compara_Con_Gdal(st, sombra, total / double(st.iterations()));
  if (ambos > 0) st.counters["ratio_relief"] = total / double(st.iterations()) / ambos;
}
BENCHMARK(BM_Crea_Imagen_Sombreada)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with the tile opened first, as a user exports it from the file.
void BM_Abre_E_Imagen_Sombreada(benchmark::State& st) {
  double total = 0;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    auto d = Tile();
    std::unique_ptr<TDibIGformat> img = d->Crea_Imagen_Sombreada(nullptr);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!img) st.SkipWithError("no picture");
    benchmark::DoNotOptimize(img.get());
  }
  const auto [sombra, ambos] = Gdaldem();
  Compara_Con_Gdal(st, sombra, total / double(st.iterations()));
  if (ambos > 0) st.counters["ratio_relief"] = total / double(st.iterations()) / ambos;
}
BENCHMARK(BM_Abre_E_Imagen_Sombreada)->Unit(benchmark::kMillisecond)->Iterations(5);

// A 1920 x 1080 map view in UTM 31 filled by the middle of the tile.
class Vista_Tile : public IDC_Senderix {
 public:
  Vista_Tile() {
    imagen.Crea(1920, 1080);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, 1920, 1080));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    p.Asigna_Zona(TZonaUTM(31, 'T'));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    TPuntoCoord c;
    c.Longitud = 2.5;
    c.Latitud = 41.5;
    Zoom_Escala_Centro(c, 1080.0 / 60000.0);
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

// The tile in memory (above the relief-picture limit) drawn as lit
// triangles: arg 0 the vertex sampling alone, arg 1 the fill alone, arg 2 the
// whole drawing.
void BM_Pinta_Triangulos(benchmark::State& st) {
  static auto d = Tile();
  Vista_Tile v;
  std::vector<TVerticeDegradado> vertices;
  std::vector<uint32_t> mallas;
  if (!d->Triangulos(v, 1, vertices, mallas)) st.SkipWithError("nothing to draw");
  for (auto _ : st) {
    if (st.range(0) == 0) {
      benchmark::DoNotOptimize(d->Triangulos(v, 1, vertices, mallas));
    } else if (st.range(0) == 1) {
      v.Pinta_Degradado(vertices.data(), int(vertices.size()), mallas.data(), int(mallas.size() / 3),
                        GRADIENT_FILL_TRIANGLE);
    } else {
      d->Pinta(v, 1);
    }
  }
  st.counters["triangles"] = double(mallas.size() / 3);
}
BENCHMARK(BM_Pinta_Triangulos)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Ours and the peer's in alternating pairs, so that both see the same load:
// the medians of each side and of the pairs' ratios (ours over the peer's).
struct Pares {
  std::vector<double> nuestros, suyos, razones;
  void Anade(double nuestro, double suyo) {
    nuestros.push_back(nuestro);
    if (suyo <= 0) return;
    suyos.push_back(suyo);
    razones.push_back(nuestro / suyo);
  }
  static double Mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  void Informa(benchmark::State& st) const {
    st.counters["median_s"] = Mediana(nuestros);
    if (suyos.empty()) return;
    st.counters["gdal_s"] = Mediana(suyos);
    st.counters["ratio"] = Mediana(razones);
  }
};

double Segundos_Desde(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The tile saved as a zdem (tiles, every reduced level, the header text),
// beside gdal_translate writing a tiled, deflated GeoTIFF of it and gdaladdo
// adding its reduced levels (the zdem holds both).
void BM_Graba_Zdem(benchmark::State& st) {
  const std::string zdem = Datos().carpeta + "/tile.zdem";
  const std::string tif = Datos().carpeta + "/gdal.tif";
  const bool con_gdal = Hay("gdal_translate") && Hay("gdaladdo");
  Pares pares;
  for (auto _ : st) {
    Tdem d(nullptr, nullptr);
    DString error;
    if (!d.Abre(Datos().hgt.c_str(), error, nullptr)) st.SkipWithError(error.Texto());
    const auto t0 = std::chrono::steady_clock::now();
    if (!d.Gravate_Como(zdem.c_str(), error, nullptr)) st.SkipWithError(error.Texto());
    const double nuestro = Segundos_Desde(t0);
    st.SetIterationTime(nuestro);
    std::filesystem::remove(tif);
    pares.Anade(nuestro, con_gdal ? Cronometra("gdal_translate",
                                               "GDAL_NUM_THREADS=1 gdal_translate -q -of GTiff -co TILED=YES -co "
                                               "COMPRESS=DEFLATE " +
                                                   Datos().hgt + " " + tif + " && gdaladdo -q -r average " + tif +
                                                   " 2 4 8 16 32")
                                  : 0);
  }
  std::filesystem::remove(tif);
  pares.Informa(st);
}
BENCHMARK(BM_Graba_Zdem)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Opening the tile's zdem and drawing a 1920 x 1080 view of all of it from a
// cold cell cache (a new container each time), beside gdal_translate reading
// the same view (-outsize 1920 1080) out of a tiled, deflated GeoTIFF of the
// tile with its reduced levels; GDAL colours nothing.
void BM_Abre_Zdem_Y_Pinta(benchmark::State& st) {
  const std::string zdem = Datos().carpeta + "/vista.ZDEM";
  {
    Tdem d(nullptr, nullptr);
    DString error;
    if (!d.Abre(Datos().hgt.c_str(), error, nullptr) || !d.Gravate_Como(zdem.c_str(), error, nullptr))
      st.SkipWithError(error.Texto());
  }
  const std::string tif = Datos().carpeta + "/vista.tif", vista_gdal = Datos().carpeta + "/vista_gdal.tif";
  const bool con_gdal = Hay("gdal_translate") && Hay("gdaladdo") &&
                        std::system(("gdal_translate -q -of GTiff -co TILED=YES -co COMPRESS=DEFLATE " + Datos().hgt +
                                     " " + tif + " && gdaladdo -q -r average " + tif + " 2 4 8 16 32")
                                        .c_str()) == 0;
  Pares pares;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    Tdem d(nullptr, nullptr);
    DString error;
    if (!d.Abre(zdem.c_str(), error, nullptr) || !d.Imagen_Relieve) {
      st.SkipWithError(error.Texto());
      break;
    }
    TDibIGformat vista;
    vista.Crea(1920, 1080, 24);
    TParamsSubTDib p;
    p.bitmap = &vista;
    p.multithread = 0;
    benchmark::DoNotOptimize(d.Imagen_Relieve->Lee_Zona(TRectIG(0, 0, 1920, 1080), TRectIG(0, 0, N, N), &p));
    const double nuestro = Segundos_Desde(t0);
    st.SetIterationTime(nuestro);
    pares.Anade(nuestro, con_gdal ? Cronometra("gdal_translate", "GDAL_NUM_THREADS=1 gdal_translate -q -outsize 1920 "
                                                                 "1080 -r average " +
                                                                     tif + " " + vista_gdal)
                                  : 0);
  }
  std::filesystem::remove(tif);
  std::filesystem::remove(vista_gdal);
  pares.Informa(st);
}
BENCHMARK(BM_Abre_Zdem_Y_Pinta)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Reading the tile as a GeoTIFF written by gdal_translate, beside
// gdal_translate turning the same file into a BIL grid.
void BM_Lee_GeoTiff(benchmark::State& st) {
  const std::string tif = Datos().carpeta + "/lectura.tif";
  if (!Hay("gdal_translate") || std::system(("gdal_translate -q -of GTiff " + Datos().hgt + " " + tif).c_str()) != 0) {
    st.SkipWithError("gdal_translate is not installed");
    return;
  }
  const std::string bil = Datos().carpeta + "/gdal.bil";
  Pares pares;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    Tdem d(nullptr, nullptr);
    DString error;
    if (!d.Lee2(tif.c_str(), error, true, nullptr)) st.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(d.Datos);
    const double nuestro = Segundos_Desde(t0);
    st.SetIterationTime(nuestro);
    pares.Anade(nuestro, Cronometra("gdal_translate", "GDAL_NUM_THREADS=1 gdal_translate -q -of EHdr " + tif + " " + bil));
  }
  pares.Informa(st);
}
BENCHMARK(BM_Lee_GeoTiff)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
BENCHMARK_MAIN();
