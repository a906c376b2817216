// The track tables: the point table of a 50,000-point track with 10 columns
// shown and painted for the first time, then scrolled to the end and painted;
// the segment table of a flight with 500 thermals shown and painted. The
// yardstick is Qt's own QTableWidget holding the same 50,000 × 10 texts,
// filled and painted in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>
#include <QTableWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Bench_datums.h"
#include "Bench_programa.h"
#include "Bench_track.h"
#include "Bench_visor.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Tramos_track.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_lista_puntos.h"
#include "Unit_frame_lista_tramos.h"

namespace {

constexpr int kPuntos = 50000;
constexpr int kTermicas = 500;

// Shared by every benchmark here through E(): the configuration, the viewer and both tracks are
// set up once and stay as they are between runs. The painting surface is declared before the
// viewer because the viewer's constructor takes its address.
struct Entorno {
  Entorno() {
    Carga_WGS84();
    if (!config) TConfig::Crea();
    Carpeta_Programa_Bench(SENDERIX_SOURCE_DIR);
    // Seven fields, the position taking three columns in UTM: ten columns.
    config->Sistema.Set_Valor(0);
    config->Lista_Puntos.Set_Valor("15,1,2,24,6,3,4,5,");
    config->Campos_Lista_Tramos.Set_Valor("");
    track = Crea_Track_Bench(kPuntos).release();
    track->Recalculate(true);
    visor.Vuelos.Anyade_Track(track, -1);
    // 500 thermals times 20 gives 10,000 points: each thermal takes 10 and the segment after it
    // another 10.
    vuelo = Crea_Track_Bench(kTermicas * 20).release();
    vuelo->Recalculate(true);
    // The list present after Recalculate is deleted and replaced by a hand-made one, so the number
    // of segments is fixed and does not depend on the shape of the track.
    delete vuelo->Tramos;
    vuelo->Tramos = new TListaTtramosVol;
    for (int i = 0; i < kTermicas * 2; ++i) {
      // Even indices become thermals and odd ones the other kind, so the 1,000 segments alternate,
      // 500 of each.
      auto* t = new TTramoTrack(vuelo, i % 2 ? TTramoTrack::kOtro : TTramoTrack::kTermica);
      // Both ends are inclusive and segments do not overlap: i = 3 covers points 30 to 39, and the
      // last, i = 999, covers 9990 to 9999, the flight's final point.
      t->Indice_Inicio = i * 10;
      t->Indice_Fin = i * 10 + 9;
      t->Coord_Inicio = vuelo->Punto(t->Indice_Inicio).Coord;
      t->Coord_Fin = vuelo->Punto(t->Indice_Fin).Coord;
      vuelo->Tramos->Inserta(t);
    }
    visor.Vuelos.Anyade_Track(vuelo, -1);
  }
  Vista_Bench dc;
  Visor_Bench visor{&dc};
  TVolGPS* track = nullptr;
  TVolGPS* vuelo = nullptr;
};

Entorno& E() {
  static Entorno e;
  return e;
}

// Renders straight into a pixmap, so the drawing happens inside the call and not at some later
// paint event. Callers pass a table's viewport, which leaves the headings out of the measured
// painting.
void Pinta(QWidget* w) {
  QPixmap destino(w->size());
  w->render(&destino);
  benchmark::DoNotOptimize(destino.cacheKey());
}

void BM_Tabla_Puntos_50000_Primera_Pintura(benchmark::State& state) {
  TFrame_Lista_Puntos f;
  f.resize(900, 400);
  f.show();
  for (auto _ : state) {
    f.Muestra(E().track, &E().visor, true, -1, false);
    Pinta(f.StringGridPuntos->viewport());
  }
  // A table of another size would give a time that cannot be compared with the yardstick, so the
  // run is reported as an error.
  if (f.Num_Filas_Datos() != kPuntos || f.Columnas().size() != 10) state.SkipWithError("not 50,000 rows of 10 columns");
}
BENCHMARK(BM_Tabla_Puntos_50000_Primera_Pintura)->Unit(benchmark::kMillisecond);

void BM_Tabla_Puntos_50000_Desplaza_Al_Final(benchmark::State& state) {
  TFrame_Lista_Puntos f;
  f.resize(900, 400);
  f.show();
  f.Muestra(E().track, &E().visor, true, -1, false);
  bool final = false;
  for (auto _ : state) {
    // Flipped before use: the first pass goes to the end, the second back to the top, so each pass
    // has a full jump to make.
    final = !final;
    if (final)
      f.StringGridPuntos->scrollToBottom();
    else
      f.StringGridPuntos->scrollToTop();
    Pinta(f.StringGridPuntos->viewport());
  }
}
BENCHMARK(BM_Tabla_Puntos_50000_Desplaza_Al_Final)->Unit(benchmark::kMillisecond);

void BM_Tabla_Tramos_500_Termicas(benchmark::State& state) {
  TFrame_Lista_Tramos f;
  f.resize(900, 400);
  f.show();
  for (auto _ : state) {
    f.Muestra(E().vuelo, 0, &E().visor, true);
    Pinta(f.Frame_Lista_PropTramos->StringGrid->viewport());
  }
  // Both kinds of segment are listed, hence twice the thermals.
  if (f.Frame_Lista_PropTramos->Elementos.Num_Elems() != kTermicas * 2) state.SkipWithError("not 1,000 segments");
}
BENCHMARK(BM_Tabla_Tramos_500_Termicas)->Unit(benchmark::kMillisecond);

// Qt's own table holding every text of the same 50,000 × 10 cells.
void BM_Qt_Tabla_50000_Relleno_Y_Pintura(benchmark::State& state) {
  // Never shown: it only supplies the cell texts and the column count.
  TFrame_Lista_Puntos f;
  f.Muestra(E().track, &E().visor, true, -1, false);
  const int columnas = int(f.Columnas().size());
  QTableWidget t(0, columnas);
  t.resize(900, 400);
  t.show();
  for (auto _ : state) {
    // Deletes the previous pass's items but keeps the rows, so each pass creates all 500,000 items
    // anew.
    t.clearContents();
    t.setRowCount(kPuntos);
    for (int r = 0; r < kPuntos; ++r)
      for (int c = 0; c < columnas; ++c) t.setItem(r, c, new QTableWidgetItem(QString::fromStdString(f.Texto_Celda(r, c))));
    Pinta(t.viewport());
  }
}
BENCHMARK(BM_Qt_Tabla_50000_Relleno_Y_Pintura)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
