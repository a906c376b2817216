// Vector files of other programs: a 1 MB OpenAir airspace file read into a
// map (aim under 300 ms); a 500,000-point shapefile that ogr2ogr wrote opened
// (aim under 1 s), beside `ogrinfo -al -so` on the same file; and that map
// compacted into a fast map of two levels (reported).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Cjto_polilineas.h"
#include "Crea_mpvf.h"
#include "Mapa_vectorial.h"
#include "Zona_mapa.h"

namespace {

// Writes sample airspace and road files into one temporary folder and times how fast the map code
// reads them, with ogrinfo and a fast-map build beside them. Each path comes from a function-local
// static, so the folder and each input are made on first use and then shared by the benchmarks
// that ask for them. The benchmarks fetch their input before their timing loop, which keeps
// generation out of the figures. The roads depend on an ogr2ogr command, and an empty path tells
// the callers to skip. main deletes the folder last, once the benchmarks have run.
std::string Carpeta() {
  static const std::string c = [] {
    std::string d = (std::filesystem::temp_directory_path() / "senderix-bench-vectorial-XXXXXX").string();
    // mkdtemp replaces the six X characters inside d itself, so the string must be writable and
    // the folder's real name is known only after the call.
    if (!::mkdtemp(d.data())) std::abort();
    return d;
  }();
  return c;
}

// Airspaces over the Pyrenees: polygons of DP points, circles (V X=, DC) and
// arcs (DA, DB), in the degree-minute-second form providers publish.
const std::string& OpenAir_1MB() {
  static const std::string f = [] {
    const std::string nombre = Carpeta() + "/air.txt";
    std::ofstream s(nombre, std::ios::binary);
    // Cuts a decimal degree into whole degrees, minutes and seconds, dropping fractions of a
    // second. The hemisphere letter is picked before the sign is removed, so 41.5 gives 41:30:00 N
    // and -1.0, at width 3, gives 001:00:00 W.
    auto dms = [](double v, char pos, char neg, int ancho) {
      char b[40];
      const char h = v >= 0 ? pos : neg;
      v = std::abs(v);
      const int g = int(v), m = int((v - g) * 60);
      const int sg = int(((v - g) * 60 - m) * 60);
      std::snprintf(b, sizeof b, "%0*d:%02d:%02d %c", ancho, g, m, sg, h);
      return std::string(b);
    };
    auto punto = [&](double lat, double lon) { return dms(lat, 'N', 'S', 2) + " " + dms(lon, 'E', 'W', 3); };
    const char* clases[] = {"C", "D", "R", "P", "Q", "CTR", "GP"};
    size_t bytes = 0;
    // Whole airspaces are added until the total reaches 1,000,000 bytes, so the file ends a little
    // above that, by less than one airspace.
    for (int k = 0; bytes < 1000000; ++k) {
      std::string a;
      // Positions fill a grid of 40 latitudes by 80 longitudes: k = 41 lands at 41.54, -0.95, and
      // the grid starts again at k = 3200.
      const double lat = 41.5 + (k % 40) * 0.04, lon = -1.0 + (k / 40 % 80) * 0.05;
      a += "* airspace " + std::to_string(k) + "\r\n";
      a += std::string("AC ") + clases[k % 7] + "\r\n";
      a += "AN SECTOR " + std::to_string(k) + "\r\nAL GND\r\nAH FL" + std::to_string(65 + k % 100) + "\r\n";
      // Three shapes against seven classes: every pairing turns up once in each 21 consecutive
      // airspaces.
      switch (k % 3) {
        case 0:
          // Steps of 0.2618 radians are 15 degrees, so 24 points go once round an ellipse without
          // repeating the first.
          for (int i = 0; i < 24; ++i)
            a += "DP " + punto(lat + 0.02 * std::sin(i * 0.2618), lon + 0.03 * std::cos(i * 0.2618)) + "\r\n";
          break;
        case 1:
          a += "V X=" + punto(lat, lon) + "\r\nDC 2.5\r\n";
          break;
        default:
          a += "DP " + punto(lat, lon) + "\r\nV D=+\r\nV X=" + punto(lat + 0.01, lon) + "\r\nDA 3,90,270\r\n";
          a += "V D=-\r\nDB " + punto(lat + 0.02, lon + 0.01) + ", " + punto(lat + 0.02, lon - 0.01) + "\r\n";
      }
      s << a;
      bytes += a.size();
    }
    return nombre;
  }();
  return f;
}

// 5,000 lines of 100 vertices with a name and a number, written by ogr2ogr
// from GeoJSON: a shapefile as other programs make them.
const std::string& Shapefile_500k() {
  static const std::string f = [] {
    const std::string json = Carpeta() + "/roads.geojson", shp = Carpeta() + "/roads.shp";
    std::ofstream s(json, std::ios::binary);
    s << "{\"type\":\"FeatureCollection\",\"features\":[\n";
    char b[64];
    for (int k = 0; k < 5000; ++k) {
      s << (k ? ",\n" : "") << "{\"type\":\"Feature\",\"properties\":{\"name\":\"road " << k << "\",\"lanes\":" << k % 4 + 1
        << "},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
      // Lines sit 100 to a column. Each is 99 * 0.0002 = 0.0198 degrees long and 0.0006 high,
      // under the spacing of 0.02 and 0.01, so none touch.
      const double y0 = 41.0 + (k % 100) * 0.01, x0 = 1.0 + (k / 100) * 0.02;
      for (int i = 0; i < 100; ++i) {
        std::snprintf(b, sizeof b, "%s[%.7f,%.7f]", i ? "," : "", x0 + i * 0.0002, y0 + (i % 7) * 0.0001);
        s << b;
      }
      s << "]}}";
    }
    s << "]}\n";
    // Closing flushes the text to disk; ogr2ogr runs as another process and could otherwise read a
    // cut-off file.
    s.close();
    const std::string orden = "ogr2ogr -f 'ESRI Shapefile' '" + shp + "' '" + json + "' 2>/dev/null";
    // The empty result is kept in the static as well, so a failed conversion is not tried again by
    // the next benchmark.
    if (std::system(orden.c_str()) != 0) return std::string();
    return shp;
  }();
  return f;
}

void BM_OpenAir_1MB(benchmark::State& state) {
  Carga_WGS84();
  const std::string& f = OpenAir_1MB();
  int n = 0;
  for (auto _ : state) {
    // A new map each round keeps airspaces from piling up, and its destruction is part of the
    // measured time.
    TZonaMapa m(nullptr);
    DString error;
    if (!m.Lee_TXT(f.c_str(), error, true, nullptr)) {
      state.SkipWithError(error.Texto());
      return;
    }
    n = m.Cjto_Polilineas() ? m.Cjto_Polilineas()->Num_Polilineas() : 0;
  }
  state.counters["bytes"] = double(std::filesystem::file_size(f));
  state.counters["airspaces"] = n;
  // The aim is only printed beside the result; going over it does not fail the run.
  state.counters["limit_ms"] = 300;
}

void BM_Shapefile_500k_Puntos(benchmark::State& state) {
  Carga_WGS84();
  const std::string& f = Shapefile_500k();
  if (f.empty()) {
    state.SkipWithError("ogr2ogr not installed");
    return;
  }
  int64_t puntos = 0;
  for (auto _ : state) {
    TCjtoPolilineasCoords cjto(nullptr);
    DString error;
    if (!mapa_vectorial::Lee_Shapefile(f.c_str(), cjto, nullptr, error, nullptr)) {
      state.SkipWithError(error.Texto());
      return;
    }
    // Counted from the set just read, so the report shows how many points really arrived, against
    // 5,000 * 100 = 500,000 written.
    puntos = Puntos_Fuente_MPVF(cjto);
  }
  state.counters["points"] = double(puntos);
  state.counters["limit_ms"] = 1000;
}

// ogrinfo summarising the same file (process start included).
void BM_Ogrinfo_Resumen(benchmark::State& state) {
  const std::string& f = Shapefile_500k();
  if (f.empty() || std::system("command -v ogrinfo >/dev/null 2>&1") != 0) {
    state.SkipWithError("ogrinfo not installed");
    return;
  }
  const std::string orden = "ogrinfo -al -so '" + f + "' >/dev/null 2>&1";
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(orden.c_str()) != 0) state.SkipWithError("ogrinfo failed");
    // The work happens in a child process, so wall-clock time is handed over by hand; the
    // UseManualTime registration below makes the library use it.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

void BM_Compacta_Dos_Niveles(benchmark::State& state) {
  Carga_WGS84();
  const std::string& f = Shapefile_500k();
  if (f.empty()) {
    state.SkipWithError("ogr2ogr not installed");
    return;
  }
  // The source is read once, outside the loop, so the rounds measure only the building and writing
  // of the fast map.
  TCjtoPolilineasCoords cjto(nullptr);
  DString error;
  if (!mapa_vectorial::Lee_Shapefile(f.c_str(), cjto, nullptr, error, nullptr)) {
    state.SkipWithError(error.Texto());
    return;
  }
  const std::string salida = Carpeta() + "/roads.mpvf";
  for (auto _ : state) {
    // A coarse level for the overview and a detailed one, each cut in cells.
    TParamsCreateVect plan;
    // The plan is new in each round; declared outside the loop, it would gain two more levels
    // every time.
    plan.Capas.push_back({0.00001, 50, 16, 16});
    plan.Capas.push_back({50, 1000, 4, 4});
    if (!Crea_MPVF(cjto, salida.c_str(), plan, error, nullptr)) {
      state.SkipWithError(error.Texto());
      return;
    }
  }
  state.counters["bytes"] = double(std::filesystem::file_size(salida));
}

}  // namespace

BENCHMARK(BM_OpenAir_1MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Shapefile_500k_Puntos)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ogrinfo_Resumen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Compacta_Dos_Niveles)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(Carpeta());
  return 0;
}
