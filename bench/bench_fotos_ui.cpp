// The photo list: a folder of 500 photos with EXIF thumbnails (made once per
// run by ImageMagick and exiftool) opened and loaded into the list frame, and
// the list scrolled a page at a time with each visible page painted at once.
// Aims: the folder into the list under 3 s; a page painted under 33 ms (30
// frames a second) once the thumbnails are cached.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Bench_datums.h"
#include "Bench_widgets.h"
#include "Cjto_fotos.h"
#include "Unit_frame_lista_fotos.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFotos = 500;

bool Corre(const std::string& orden) { return std::system(orden.c_str()) == 0; }

struct Ficheros {
  std::string carpeta, fotos, error;
  Ficheros() {
    carpeta = (fs::temp_directory_path() / "senderix-bench-fotos-ui-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    const std::string foto = carpeta + "/foto.jpg", mini = carpeta + "/mini.jpg";
    if (!Corre("convert -size 2000x1500 plasma:fractal -quality 90 '" + foto + "'") ||
        !Corre("convert '" + foto + "' -resize 160x120 '" + mini + "'") ||
        !Corre("exiftool -q -overwrite_original -DateTimeOriginal='2024:05:01 12:00:00' -GPSLatitude=41.5 "
               "-GPSLatitudeRef=N -GPSLongitude=2.25 -GPSLongitudeRef=E -GPSAltitude=250 '-ThumbnailImage<=" +
               mini + "' '" + foto + "'")) {
      error = "convert (ImageMagick) and exiftool are needed";
      return;
    }
    fotos = carpeta + "/fotos";
    fs::create_directories(fotos);
    char nombre[32];
    for (int i = 0; i < kFotos; ++i) {
      std::snprintf(nombre, sizeof nombre, "/IMG_%04d.jpg", i);
      fs::create_hard_link(foto, fotos + nombre);
    }
  }
  ~Ficheros() { fs::remove_all(carpeta); }
};

Ficheros& F() {
  static Ficheros f;
  return f;
}

void BM_Carpeta_500_En_Lista(benchmark::State& st) {
  Carga_WGS84();
  if (!F().error.empty()) return st.SkipWithError(F().error.c_str());
  for (auto _ : st) {
    TFotos fotos(nullptr);
    DString error;
    if (!fotos.Abre(F().fotos.c_str(), error, nullptr) || fotos.Num_Fotos() != kFotos)
      return st.SkipWithError("the folder did not open");
    TFrame_Lista_Fotos lista;
    lista.resize(400, 800);
    lista.show();
    lista.Carga(&fotos);
    lista.ListBox->viewport()->repaint();
    QApplication::processEvents();
    if (lista.Num_Filas() != kFotos) return st.SkipWithError("rows missing");
  }
}
BENCHMARK(BM_Carpeta_500_En_Lista)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Pagina_Lista(benchmark::State& st) {
  Carga_WGS84();
  if (!F().error.empty()) return st.SkipWithError(F().error.c_str());
  TFotos fotos(nullptr);
  DString error;
  if (!fotos.Abre(F().fotos.c_str(), error, nullptr)) return st.SkipWithError(error.Texto());
  TFrame_Lista_Fotos lista;
  lista.resize(400, 800);
  lista.show();
  lista.Carga(&fotos);
  QApplication::processEvents();
  QScrollBar* barra = lista.ListBox->verticalScrollBar();
  // Once down the whole list: every thumbnail is then cached.
  for (int v = 0; v <= barra->maximum(); v += std::max(1, barra->pageStep())) {
    barra->setValue(v);
    lista.ListBox->viewport()->repaint();
  }
  int v = 0;
  for (auto _ : st) {
    v += std::max(1, barra->pageStep());
    if (v > barra->maximum()) v = 0;
    barra->setValue(v);
    lista.ListBox->viewport()->repaint();
  }
  st.counters["pages_per_s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pagina_Lista)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
