// Two map commands a user waits on: the view exported as a picture (550) from
// the real main window offscreen with its map frame at 4000 x 3000 over a
// calibrated map (aim 1 s), and the folder chooser opening a folder of 5,000
// subfolders, from the call until its tree is filled and shown (aim 300 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Bench_datums.h"
#include "Bench_widgets.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Unit_form_principal.h"
#include "Unit_form_select_directory.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"

namespace {

namespace fs = std::filesystem;

fs::path Carpeta_Bench() { return fs::temp_directory_path() / "senderix_bench_mapas_comandos"; }

void Bombea() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    plat::Pump_Messages();
  }
}

// An OziExplorer map of a 2000 x 1500 picture in two colours over 20 km by
// 15 km of UTM zone 31.
std::string Escribe_Mapa(const fs::path& carpeta) {
  QImage im(2000, 1500, QImage::Format_RGB32);
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) im.setPixel(x, y, x < 1000 ? qRgb(200, 40, 40) : qRgb(40, 160, 60));
  if (!im.save(QString::fromStdString((carpeta / "m.png").string()), "PNG")) std::abort();
  std::string m = "OziExplorer Map Data File Version 2.2\r\nm\r\nm.png\r\n1 ,Map Code,\r\n";
  m += "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n";
  m += "Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  m += "Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     420000,    4610000,N\r\n";
  m += "Point02,xy, 2000,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     440000,    4610000,N\r\n";
  m += "Point03,xy,    0, 1500,in, deg,    ,        ,,    ,        ,, grid,  31,     420000,    4595000,N\r\n";
  m += "Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,2000,1500\r\n";
  const fs::path fichero = carpeta / "m.map";
  std::ofstream(fichero, std::ios::binary) << m;
  return fichero.string();
}

void BM_Exporta_Vista_4000x3000(benchmark::State& state) {
  TAForm_DorodEDE w;
  w.resize(4000, 3000);
  w.show();
  Bombea();
  std::string mapa = Escribe_Mapa(Carpeta_Bench());
  w.Abre_Fichero(mapa, true, 0, nullptr);
  Bombea();
  if (w.Visor()->Charts.Num_Mapas() != 1) std::abort();
  // The map frame itself at 4000 x 3000, whatever the bars around it take.
  TFrame_2D* frame = w.Frame_2D();
  w.resize(w.width() + (4000 - frame->width()), w.height() + (3000 - frame->height()));
  Bombea();
  if (frame->Repintado_Pendiente()) frame->Repinta_Ahora();
  const std::string png = (Carpeta_Bench() / "vista.png").string();
  for (auto _ : state) {
    if (!w.Exporta_Vista(png.c_str())) std::abort();
  }
  QImage leida(QString::fromStdString(png));
  state.counters["ancho"] = leida.width();
  state.counters["alto"] = leida.height();
  state.counters["bytes"] = double(fs::file_size(png));
}
BENCHMARK(BM_Exporta_Vista_4000x3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Selector_Carpetas_5000(benchmark::State& state) {
  const fs::path raiz = Carpeta_Bench() / "raiz";
  fs::create_directories(raiz);
  for (int i = 0; i < 5000; ++i) fs::create_directories(raiz / ("carpeta_" + std::to_string(i)));
  Vector<DString> raices(1, 1);
  raices.Inserta(DString(raiz.string().c_str()));
  int nodos = 0;
  for (auto _ : state) {
    TForm_SelectDirectory f;
    TStringNomFitx carpeta(raiz.string().c_str());
    // Closed as soon as the filled tree shows.
    QTimer::singleShot(0, &f, [&f, &nodos] {
      nodos = f.TreeViewCarpetas->topLevelItemCount() > 0 ? f.TreeViewCarpetas->topLevelItem(0)->childCount() : 0;
      f.reject();
    });
    f.Selecciona("Senderix", "", carpeta, raices, nullptr, nullptr);
  }
  state.counters["nodos"] = nodos;
}
BENCHMARK(BM_Selector_Carpetas_5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  Carga_WGS84();  // before the program folder: it makes one of its own
  // The program folder lies beside the benchmarks' maps and folders, in a folder of its own.
  const int r = Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_mapas_comandos/programa");
  fs::remove_all(Carpeta_Bench());
  return r;
}
