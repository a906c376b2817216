// The viewer's whole-track operations: the stop and start marks of a track
// of 1,000,000 points (a stop every 10,000 points), and the processing of a
// download of a 100,000-point track (signed IGC backup written, naming,
// adding to the track set).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "Bench_datums.h"
#include "Bench_qt.h"
#include "Bench_track.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Nombres_igc.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"
#include "Visor_senderix.h"
#include "Bench_visor.h"

namespace {

class Visor_Tracks : public Visor_Bench {
 public:
  using Visor_Bench::Visor_Bench;
  void Zoom_Todo(bool, TElementoGPS*) override {}
};

// Every question is answered No, as a user keeping the download as it came.
class Respuestas_No : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string&, const std::string&, unsigned) override { return plat::IDNO; }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

// Points move 1.5 m a second except during a stop of 300 seconds in every
// 10,000 points.
std::unique_ptr<TVolGPS> Track_Con_Paradas(int n) {
  auto t = Crea_Track_Bench(n);
  TPuntoCoord c(2.17, 41.38, 500);
  for (int i = 0; i < n; ++i) {
    if (i % 10000 >= 5000 && i % 10000 < 5300) {
      t->Punto(i).Coord = c;
      continue;
    }
    c.Longitud += 1.5 / 83000.0;
    t->Punto(i).Coord = c;
  }
  t->Recalculate(true);
  return t;
}

void BM_Crea_Paradas_Track(benchmark::State& state) {
  Carga_WGS84();
  Vista_Bench dc;
  Visor_Tracks visor(&dc);
  auto t = Track_Con_Paradas(1000000);
  for (auto _ : state) visor.Crea_Paradas_Track(*t);
}
BENCHMARK(BM_Crea_Paradas_Track)->Unit(benchmark::kMillisecond);

void BM_Procesa_Descarga(benchmark::State& state) {
  Carga_WGS84();
  Registra_Formatos_GPS();
  Registra_Nombres_IGC_Formato();
  const std::string anterior = plat::Program_Folder();
  std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
  if (!::mkdtemp(carpeta.data())) std::abort();
  // The automatic names take a text of the language file.
  std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def",
                             std::filesystem::path(carpeta) / "idioma.def");
  plat::Set_Program_Folder(carpeta);
  DString error;
  Idioma_Def_GPS.Pon_Idioma(0, error);
  const auto anteriores = plat::Set_Dialog_Handler(std::make_shared<Respuestas_No>());
  Vista_Bench dc;
  Visor_Tracks visor(&dc);
  for (auto _ : state) {
    state.PauseTiming();
    VectorP<TVolGPS> lista(1, 1, true);
    lista.Inserta(Crea_Track_Bench(100000).release());
    std::filesystem::remove_all(std::filesystem::path(carpeta) / "backuptracks");
    state.ResumeTiming();
    visor.Procesa_Tracks_Descargados(true, lista);
    state.PauseTiming();
    visor.Vuelos.Vacia();
    state.ResumeTiming();
  }
  plat::Set_Dialog_Handler(anteriores);
  plat::Set_Program_Folder(anterior);
  std::filesystem::remove_all(carpeta);
}
BENCHMARK(BM_Procesa_Descarga)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Qt(argc, argv); }
