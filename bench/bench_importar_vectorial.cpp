// The vector import of a DXF drawing of 200,000 vertices (2,000 lines of 100
// in UTM zone 31, written by ogr2ogr from GeoJSON) into a vector map (MPV):
// the drawing reader alone, then the whole import (reader and map writer).
// The yardstick: ogr2ogr converting the same DXF to a shapefile (its process
// start included). Aim: the map writing adds under 1 s to the reader.
// Skipped without ogr2ogr.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Bench_datums.h"
#include "Dibujo_dxf.h"
#include "Dibujo_vectorial.h"
#include "Importar_vectorial.h"
#include "Mapa_vectorial.h"
#include "Proy_utm.h"

namespace {

// Their product, 200,000 vertices, is also the item count behind the rates below.
constexpr int kLineas = 2000, kVertices = 100;

std::string carpeta_hecha;  // removed at the end, when made

struct TDibujoPrueba {
  std::string carpeta, dxf;
  // This is the flag to test before using the drawing: dxf holds a path even when the conversion
  // failed.
  bool hecho = false;
};

// The DXF, made once; empty when ogr2ogr is missing or fails.
const TDibujoPrueba& Dibujo() {
  // The first benchmark to ask pays for the conversion, before its timed loop; the others get the
  // same files.
  static TDibujoPrueba d = [] {
    TDibujoPrueba r;
    r.carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-dxf-XXXXXX").string();
    if (!::mkdtemp(r.carpeta.data())) std::abort();
    // Noted as soon as the folder exists, so that main removes it even if ogr2ogr then fails.
    carpeta_hecha = r.carpeta;
    const std::string json = r.carpeta + "/lineas.geojson";
    if (FILE* f = std::fopen(json.c_str(), "wb")) {
      std::fputs("{\"type\":\"FeatureCollection\",\"features\":[", f);
      for (int i = 0; i < kLineas; ++i) {
        std::fprintf(f, "%s{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"LineString\","
                        "\"coordinates\":[", i ? "," : "");
        for (int k = 0; k < kVertices; ++k)
          std::fprintf(f, "%s[%.2f,%.2f]", k ? "," : "", 430000.0 + k * 20.0 + (i % 7), 4600000.0 + i * 10.0);
        std::fputs("]}}", f);
      }
      std::fputs("]}", f);
      std::fclose(f);
    }
    r.dxf = r.carpeta + "/lineas.dxf";
    const std::string orden = "ogr2ogr -q -f DXF '" + r.dxf + "' '" + json + "' 2>/dev/null";
    // A missing ogr2ogr makes the shell return a non-zero code, so it ends here as a failed
    // conversion does.
    r.hecho = std::system(orden.c_str()) == 0 && std::filesystem::exists(r.dxf);
    return r;
  }();
  return d;
}

// Needed by the two benchmarks that run the program's own reader; the ogr2ogr one does without it.
void Prepara() {
  Carga_WGS84();
  Registra_Dibujo_DXF();
  Instala_Mapas_Vectoriales_Editables();
}

void BM_Lee_DXF(benchmark::State& state) {
  Prepara();
  const TDibujoPrueba& d = Dibujo();
  if (!d.hecho) {
    state.SkipWithError("ogr2ogr is missing or failed");
    return;
  }
  for (auto _ : state) {
    // A fresh drawing each pass, so polylines of earlier passes are not counted or kept.
    TDibujoVectorial dibujo;
    TProyeccion p;
    DString error;
    if (!Abre_Dibujo_Vectorial(d.dxf.c_str(), dibujo, p, error, nullptr)) {
      state.SkipWithError(error.Texto());
      return;
    }
    benchmark::DoNotOptimize(dibujo.Polilineas.Num_Elems());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kLineas) * kVertices);
}
BENCHMARK(BM_Lee_DXF)->Unit(benchmark::kMillisecond)->Iterations(3);

// Repeats the reading of BM_Lee_DXF and adds the limits and the map, so the difference between the
// two times is the cost of writing.
void BM_Importa_MPV(benchmark::State& state) {
  Prepara();
  const TDibujoPrueba& d = Dibujo();
  if (!d.hecho) {
    state.SkipWithError("ogr2ogr is missing or failed");
    return;
  }
  const std::string destino = d.carpeta + "/lineas.mpv";
  for (auto _ : state) {
    TDatosImportarMPV datos;
    datos.Origen = d.dxf;
    datos.Destino = destino;
    datos.Datum = 0;
    // Must agree with the coordinates written in Dibujo: a northing of 4,600,000 m lies near 41.5
    // degrees north, within band T.
    datos.Proyeccion.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    datos.Proyeccion.Asigna_Zona(TZonaUTM(31, 'T'));
    DString error;
    if (!Abre_Dibujo_Vectorial(datos.Origen.c_str(), datos.Dibujo, datos.Proyeccion, error, nullptr)) {
      state.SkipWithError(error.Texto());
      return;
    }
    // Has to stand between the reading and the writing: it takes the limits from the drawing just
    // read, and the next call receives them in datos together with the destination.
    Limites_Dibujo_Vectorial(datos.Dibujo, datos.Extremos);
    if (!Set_Extremos_Mapa_Vectorial(datos, error, nullptr)) {
      state.SkipWithError(error.Texto());
      return;
    }
  }
  // The size left by the last pass, as all of them write to the same path. Failures return
  // earlier, so the file is there to be measured.
  state.counters["MB"] = double(std::filesystem::file_size(destino)) / 1e6;
  state.SetItemsProcessed(state.iterations() * int64_t(kLineas) * kVertices);
}
BENCHMARK(BM_Importa_MPV)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ogr2ogr_Shapefile_Peer(benchmark::State& state) {
  const TDibujoPrueba& d = Dibujo();
  if (!d.hecho) {
    state.SkipWithError("ogr2ogr is missing or failed");
    return;
  }
  const std::string shp = d.carpeta + "/lineas.shp";
  // The later passes find the shapefile of the first, which ogr2ogr refuses to replace without
  // -overwrite.
  const std::string orden = "ogr2ogr -q -overwrite -f 'ESRI Shapefile' '" + shp + "' '" + d.dxf + "' 2>/dev/null";
  for (auto _ : state)
    if (std::system(orden.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  state.SetItemsProcessed(state.iterations() * int64_t(kLineas) * kVertices);
}
BENCHMARK(BM_Ogr2ogr_Shapefile_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The benchmarks share the folder, so it goes only after the last has run. The name is empty
  // when a filter left out every benchmark that needs the drawing.
  if (!carpeta_hecha.empty()) std::filesystem::remove_all(carpeta_hecha);
  return 0;
}
