// The data tree of a document of 2,000 elements (50 tracks, 40 lists of 50
// waypoints, every list open): building the whole tree, and the refresh
// after one waypoint was renamed; and the track list of 2,000 tracks filled.
// The yardstick is Qt's own QTreeWidget and QTableWidget filled with the
// same captions.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Bench_widgets.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Bench_datums.h"
#include "Bench_visor.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_frame_listas.h"
#include "Vol_gps.h"

namespace {

// The document's folder, as a user keeps one: the symbols of its waypoint
// lists are looked for beside the lists.
const std::string& Carpeta() {
  // The lambda runs on the first call only; create_directories accepts a folder that is already
  // there, so a repeated run does not fail on it.
  static const std::string c = [] {
    const auto d = std::filesystem::temp_directory_path() / "senderix-bench-arbol";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return c;
}

// The three points lie 0.001 degrees of longitude apart and n shifts the whole track by 0.01: n =
// 3 runs from 2.03 to 2.032. Recalculate comes last because it works on the points already
// inserted.
TVolGPS* Track_Corto(TElementoGPS* padre, int n) {
  auto* t = new TVolGPS(padre);
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol(t);
    p->Coord = TPuntoCoord(2.0 + 0.001 * i + 0.01 * n, 41.5);
    t->Inserta_Punto(p, -1, false);
  }
  // Only names the track, no file is written here; the number in the name keeps the captions
  // distinct.
  t->Fichero.Asigna((Carpeta() + "/bench_track_" + std::to_string(n) + ".trk").c_str());
  t->Recalculate(true);
  return t;
}

struct Documento {
  Documento(int tracks, int listas, int waypoints) {
    for (int i = 0; i < tracks; ++i) visor.Vuelos.Anyade_Track(Track_Corto(&visor.Vuelos, i), -1);
    for (int l = 0; l < listas; ++l) {
      auto* lista = new TBalizas(&visor.Balizas);
      lista->Fichero.Asigna((Carpeta() + "/bench_lista_" + std::to_string(l) + ".wpt").c_str());
      for (int w = 0; w < waypoints; ++w) {
        auto* b = new TBaliza(lista);
        b->Nombre_Baliza = ("WP" + std::to_string(l) + "_" + std::to_string(w)).c_str();
        b->Coord = TPuntoCoord(2.0 + 0.001 * w, 41.5 + 0.001 * l);
        lista->Inserta_Baliza(b, -1, false);
      }
      lista->Pon_Flag(FLAG_ELEM_EXPANDIDO, true);
      visor.Balizas.Listas.Inserta(lista);
    }
    visor.Balizas.Pon_Flag(FLAG_ELEM_EXPANDIDO, true);
    visor.Vuelos.Pon_Flag(FLAG_ELEM_EXPANDIDO, true);
  }
  // Declared before visor, which takes its address, so it is built first and destroyed last. Both
  // exist before the constructor's body fills the document.
  Vista_Bench dc;
  Visor_Bench visor{&dc};
};

struct Entorno {
  Entorno() {
    Carga_WGS84();
    std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    // Carga_WGS84 makes a program folder of its own, so this one is set after it, and the language
    // file has to be inside before Pon_Idioma is called.
    std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def",
                               std::filesystem::path(carpeta) / "idioma.def");
    plat::Set_Program_Folder(carpeta);
    DString error;
    Idioma_Def_GPS.Pon_Idioma(0, error);
    if (!config) TConfig::Crea();
  }
  // 50 tracks plus 40 lists plus 40 x 50 waypoints make 2,090 elements; the second document holds
  // tracks alone, for the track list.
  Documento arbol{50, 40, 50};
  Documento tracks{2000, 0, 0};
};

// Built at the first use, inside a benchmark, when main's QApplication already exists. The
// benchmarks share it, so a change one makes to a document stays for the next.
Entorno& E() {
  static Entorno e;
  return e;
}

void BM_Arbol_Construye_2000(benchmark::State& state) {
  TFrame_Arbol_Datos f;
  f.resize(300, 800);
  f.Inicializa(&E().arbol.visor);
  for (auto _ : state) f.Reconstruye();
  int nodos = 0;
  // A std::function, because the lambda has to call itself by name. The invalid index stands for
  // the root, so the count starts at the top rows and goes down through column 0, which holds the
  // children.
  std::function<void(const QModelIndex&)> cuenta = [&](const QModelIndex& i) {
    for (int r = 0; r < f.TreeViewDatos->model()->rowCount(i); ++r) {
      ++nodos;
      cuenta(f.TreeViewDatos->model()->index(r, 0, i));
    }
  };
  cuenta(QModelIndex());
  state.counters["nodos"] = nodos;
}
BENCHMARK(BM_Arbol_Construye_2000)->Unit(benchmark::kMillisecond);

// The counter gives the waypoint another caption in each round of a run (Renamed1, Renamed2...),
// so Actualiza has a real change to show. Only the rename and that refresh are timed.
void BM_Arbol_Renombrado(benchmark::State& state) {
  TFrame_Arbol_Datos f;
  f.resize(300, 800);
  f.Inicializa(&E().arbol.visor);
  TBalizas& lista = E().arbol.visor.Balizas.Elem(20);
  TBaliza& b = lista.Elem(25);
  int n = 0;
  for (auto _ : state) {
    b.Nombre_Baliza = ("Renamed" + std::to_string(++n)).c_str();
    f.Actualiza(&b);
  }
}
BENCHMARK(BM_Arbol_Renombrado)->Unit(benchmark::kMillisecond);

// Builds 2,093 items: the root, two group nodes, 50 tracks, 40 lists and 2,000 waypoints. Each
// item belongs to its parent, and the tree dies at the end of the round, so its deletion is timed
// too.
void BM_Qt_Arbol_2000(benchmark::State& state) {
  for (auto _ : state) {
    QTreeWidget t;
    auto* raiz = new QTreeWidgetItem(&t, QStringList("Senderix"));
    auto* vuelos = new QTreeWidgetItem(raiz, QStringList("Tracks"));
    for (int i = 0; i < 50; ++i) new QTreeWidgetItem(vuelos, QStringList(QString("bench_track_%1.trk").arg(i)));
    auto* balizas = new QTreeWidgetItem(raiz, QStringList("Waypoints"));
    for (int l = 0; l < 40; ++l) {
      auto* lista = new QTreeWidgetItem(balizas, QStringList(QString("bench_lista_%1.wpt").arg(l)));
      for (int w = 0; w < 50; ++w) new QTreeWidgetItem(lista, QStringList(QString("WP%1_%2").arg(l).arg(w)));
    }
    t.expandAll();
    benchmark::DoNotOptimize(t.topLevelItemCount());
  }
}
BENCHMARK(BM_Qt_Arbol_2000)->Unit(benchmark::kMillisecond);

void BM_Lista_Tracks_2000(benchmark::State& state) {
  TFrame_Listas f(nullptr, &E().tracks.visor);
  f.resize(600, 800);
  f.Muestra(&E().tracks.visor.Vuelos);
  for (auto _ : state) f.Rellena(nullptr);
  state.counters["filas"] = f.Num_Filas();
}
BENCHMARK(BM_Lista_Tracks_2000)->Unit(benchmark::kMillisecond);

// The table outlives the rounds and owns its 14,000 items (2,000 x 7): from the second round on,
// clearContents deletes the previous ones within the timing.
void BM_Qt_Tabla_2000(benchmark::State& state) {
  QTableWidget t(0, 7);
  for (auto _ : state) {
    t.clearContents();
    t.setRowCount(2000);
    for (int r = 0; r < 2000; ++r)
      for (int c = 0; c < 7; ++c) t.setItem(r, c, new QTableWidgetItem(QString("%1.%2").arg(r).arg(c)));
  }
}
BENCHMARK(BM_Qt_Tabla_2000)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN would not do here: the widgets need a QApplication before they are built.
int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
