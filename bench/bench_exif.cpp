// Photos: the tags of a 10 MB camera JPEG read and rewritten with a new
// position, against exiv2 printing and modifying the same file (process start
// included, as a user pays it); a folder of 500 twelve-megapixel photos
// opened with and without EXIF thumbnails; 500 photos geotagged against a
// 50,000-point track. Aims: reading under 2 ms, rewriting under 100 ms, the
// folder under 3 s with thumbnails and 20 s without, the geotagging under 1 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Cjto_fotos.h"
#include "Geoposiciona_fotos.h"
#include "Jpeg_exif.h"
#include "Punt_vol.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFotos = 500;
constexpr int kPuntos = 50000;

bool Corre(const std::string& orden) { return std::system(orden.c_str()) == 0; }

// The photos are made once per run by ImageMagick and exiftool, as a camera
// would leave them: dates, position, maker and a 160 x 120 thumbnail.
struct Ficheros {
  std::string carpeta, grande, con_miniatura, sin_miniatura, error;
  Ficheros() {
    carpeta = (fs::temp_directory_path() / "senderix-bench-exif-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    grande = carpeta + "/grande.jpg";
    const std::string foto = carpeta + "/foto.jpg", mini = carpeta + "/mini.jpg";
    const std::string etiquetas =
        " -q -overwrite_original -DateTimeOriginal='2024:05:01 12:00:00' -Make=Bench -Model=One"
        " -GPSLatitude=41.5 -GPSLatitudeRef=N -GPSLongitude=2.25 -GPSLongitudeRef=E ";
    // Noise keeps the 4256 x 3192 picture near 10 MB; plasma gives the
    // smoother 4000 x 3000 picture a camera writes (about 2 MB).
    if (!Corre("convert -size 4256x3192 xc:gray +noise Random -quality 92 '" + grande + "'") ||
        !Corre("convert -size 4000x3000 plasma:fractal -quality 90 '" + foto + "'") ||
        !Corre("convert '" + foto + "' -resize 160x120 '" + mini + "'") ||
        !Corre("exiftool" + etiquetas + "'-ThumbnailImage<=" + mini + "' '" + grande + "' '" + foto + "'")) {
      error = "convert (ImageMagick) and exiftool are needed";
      return;
    }
    con_miniatura = carpeta + "/con";
    sin_miniatura = carpeta + "/sin";
    fs::create_directories(con_miniatura);
    fs::create_directories(sin_miniatura);
    const std::string foto_sin = carpeta + "/foto_sin.jpg";
    fs::copy_file(foto, foto_sin);
    if (!Corre("exiftool -q -overwrite_original -ThumbnailImage= '" + foto_sin + "'")) error = "exiftool failed";
    // Links, not copies: every photo is still opened and read on its own.
    char nombre[32];
    for (int i = 0; i < kFotos; ++i) {
      std::snprintf(nombre, sizeof nombre, "/IMG_%04d.jpg", i);
      fs::create_hard_link(foto, con_miniatura + nombre);
      fs::create_hard_link(foto_sin, sin_miniatura + nombre);
    }
  }
  ~Ficheros() { fs::remove_all(carpeta); }
};

Ficheros& F() {
  static Ficheros f;
  return f;
}

void BM_Lee_Tags_10MB(benchmark::State& state) {
  Carga_WGS84();
  if (!F().error.empty()) return state.SkipWithError(F().error.c_str());
  state.counters["MB"] = double(fs::file_size(F().grande)) / 1e6;
  for (auto _ : state) {
    TJpegExif e;
    DString error;
    TPuntoCoord c;
    if (!e.Lee(F().grande.c_str(), error) || !e.Lee_Posicion(c, error)) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(c.Latitud);
  }
}
BENCHMARK(BM_Lee_Tags_10MB)->Unit(benchmark::kMillisecond);

void BM_Graba_Posicion_10MB(benchmark::State& state) {
  Carga_WGS84();
  if (!F().error.empty()) return state.SkipWithError(F().error.c_str());
  const std::string copia = F().carpeta + "/copia.jpg";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(F().grande, copia, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    TJpegExif e;
    DString error;
    if (!e.Lee(copia.c_str(), error)) return state.SkipWithError("read failed");
    e.Pon_Posicion(TPuntoCoord(2.5, 41.75, 120.0f));
    if (!e.Graba(copia.c_str(), error)) return state.SkipWithError(error.Texto());
  }
}
BENCHMARK(BM_Graba_Posicion_10MB)->Unit(benchmark::kMillisecond);

void BM_Exiv2_Pa_Peer(benchmark::State& state) {
  if (!F().error.empty()) return state.SkipWithError(F().error.c_str());
  const std::string orden = "exiv2 -pa '" + F().grande + "' > /dev/null 2>&1";
  for (auto _ : state)
    if (!Corre(orden)) return state.SkipWithError("exiv2 failed");
}
BENCHMARK(BM_Exiv2_Pa_Peer)->Unit(benchmark::kMillisecond);

void BM_Exiv2_M_Peer(benchmark::State& state) {
  if (!F().error.empty()) return state.SkipWithError(F().error.c_str());
  const std::string copia = F().carpeta + "/copia_exiv2.jpg";
  const std::string orden = "exiv2 -M'set Exif.GPSInfo.GPSLatitude 41/1 45/1 0/1' -M'set Exif.GPSInfo.GPSLongitude 2/1 "
                            "30/1 0/1' '" + copia + "' > /dev/null 2>&1";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(F().grande, copia, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (!Corre(orden)) return state.SkipWithError("exiv2 failed");
  }
}
BENCHMARK(BM_Exiv2_M_Peer)->Unit(benchmark::kMillisecond);

void Abre_Carpeta(benchmark::State& state, const std::string& carpeta) {
  Carga_WGS84();
  if (!F().error.empty()) return state.SkipWithError(F().error.c_str());
  for (auto _ : state) {
    TFotos fotos(nullptr);
    DString error;
    if (!fotos.Abre(carpeta.c_str(), error, nullptr) || fotos.Num_Fotos() != kFotos)
      return state.SkipWithError("folder not opened");
  }
  state.SetItemsProcessed(state.iterations() * kFotos);
}
void BM_Abre_500_Fotos_Con_Miniatura(benchmark::State& state) { Abre_Carpeta(state, F().con_miniatura); }
BENCHMARK(BM_Abre_500_Fotos_Con_Miniatura)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_Abre_500_Fotos_Sin_Miniatura(benchmark::State& state) { Abre_Carpeta(state, F().sin_miniatura); }
BENCHMARK(BM_Abre_500_Fotos_Sin_Miniatura)->Unit(benchmark::kMillisecond)->Iterations(1);

// Matching and applying only: the photos' camera dates are set in memory.
void BM_Geoposiciona_500_Fotos(benchmark::State& state) {
  Carga_WGS84();
  TVolGPS track(nullptr);
  for (int i = 0; i < kPuntos; ++i) {
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(2.0 + 1e-5 * i, 41.0 + 5e-6 * i, 100.0f);
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 8 + i / 3600, (i / 60) % 60, i % 60);
    track.Anyade_Punto(p, false, false);
  }
  track.Recalculate(true);
  track.Desfase_Horario = TDifTemps(0);
  track.Tiene_Desfase_Horario = true;
  TFotos carpeta(nullptr);
  char fecha[20];
  for (int i = 0; i < kFotos; ++i) {
    auto* f = new TFoto(&carpeta);
    const int s = i * (kPuntos / kFotos) + 7;
    std::snprintf(fecha, sizeof fecha, "2024:05:01 %02d:%02d:%02d", 8 + s / 3600, (s / 60) % 60, s % 60);
    f->Exif.Pon_Tag(EXIF_IFD_EXIF, 912, 2, 20, fecha);
    f->Fichero.Asigna(("IMG_" + std::to_string(i) + ".jpg").c_str());
    carpeta.Anyade_Foto(f);
  }
  std::vector<TGeoposicionFoto> r;
  for (auto _ : state) {
    DString error;
    Calcula_Geoposiciones(track, carpeta, TDifTemps(0), false, r, error, nullptr);
    int posicionadas = 0, adjuntadas = 0;
    Aplica_Geoposiciones(track, carpeta, r, false, true, posicionadas, adjuntadas);
    if (posicionadas != kFotos) return state.SkipWithError("not every photo matched");
  }
  state.SetItemsProcessed(state.iterations() * kFotos);
}
BENCHMARK(BM_Geoposiciona_500_Fotos)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
