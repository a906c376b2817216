// The property grid of a track of 150 fields with every group open: what a
// rebuild costs (the element's field list, each value in the user's units,
// the rows and their heights) and what drawing the visible rows costs. The
// yardstick is Qt's own QTableWidget filled with the same texts and drawn at
// the same size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <QTableWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Bench_widgets.h"
#include "Bench_datums.h"
#include "Bench_track.h"
#include "Bench_visor.h"
#include "Campos.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Propiedades_elemento.h"
#include "Unit_frame_propiedades.h"

namespace {

// A track whose list ends with a group of extra fields: 150 fields in all.
class Track_150 : public TVolGPS {
 public:
  Track_150() : TVolGPS(nullptr) {}
  // Tops up the normal field list to exactly 150 rows. A top-level field counts as one row plus
  // one for each subfield, and the added group counts itself. If the base list gives 120 rows, the
  // group makes 121 and the loop adds 29 extras. A base list of 150 or more would overshoot, which
  // the row check in the refill benchmark reports.
  void Retorna_Lista_Campos(TCampos& campos) override {
    TVolGPS::Retorna_Lista_Campos(campos);
    int n = 0;
    for (int i = 0; i < campos.Num_Elems(); ++i)
      n += 1 + (campos.Elem(i).Subcampos ? campos.Elem(i).Subcampos->Num_Elems() : 0);
    TDatosCampo* g = campos.Anyade_Campo(Registra_Campo("Trk:Bench", "Bench", 0));
    ++n;
    for (int i = 0; n < 150; ++i, ++n)
      g->Anyade_Subcampo(Registra_Campo(("Trk:bench" + std::to_string(i)).c_str(), "Extra", 21));
  }
};

// The document shared by the benchmarks here: one track of 20,000 points inside a viewer, with its
// groups marked as open. The constructor body runs after the members below are initialised, so it
// can use the viewer, and dc is declared ahead of visor because visor is built with its address.
struct Entorno {
  Entorno() {
    Carga_WGS84();
    std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    // The language file has to be in the temporary folder, and that folder set as the program
    // folder, before the language is chosen below.
    std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def",
                               std::filesystem::path(carpeta) / "idioma.def");
    plat::Set_Program_Folder(carpeta);
    DString error;
    Idioma_Def_GPS.Pon_Idioma(0, error);
    auto origen = Crea_Track_Bench(20000);
    track = new Track_150;
    track->Puntos.Reserva(origen->Num_Puntos(), true);
    // The points are copied one by one because the viewer must hold a Track_150, whose override
    // supplies the 150 fields. Each new point is also given its own track as parent.
    for (int i = 0; i < origen->Num_Puntos(); ++i) {
      TPuntVol& p = track->Puntos.Nuevo_Elem();
      p.Asigna_Padre(track);
      p.Coord = origen->Punto(i).Coord;
      p.Alt_GPS = origen->Punto(i).Alt_GPS;
      p.Alt_Baro = origen->Punto(i).Alt_Baro;
      p.Hora = origen->Punto(i).Hora;
      p.Pon_Validez('A');
    }
    // Runs once all the points are in place and before the track joins the viewer, so what it
    // computes covers the whole track.
    track->Recalculate(true);
    visor.Vuelos.Anyade_Track(track, -1);
    // Every group open.
    TCampos campos;
    // Asks the track itself for its fields, so the extra group is included, and records the id of
    // each one that has subfields. With a group left closed its subfields would have no rows and
    // the count would fall short of 150.
    track->Retorna_Lista_Campos(campos);
    for (int i = 0; i < campos.Num_Elems(); ++i)
      if (campos.Elem(i).Subcampos) Campos_Expandibles().Anyade(campos.Elem(i).Id);
  }
  Vista_Bench dc;
  Visor_Bench visor{&dc};
  Track_150* track = nullptr;
};

// Built on the first call, not at program start, so main can set up the application first. The
// benchmarks call it ahead of their timed loops, which keeps the construction out of the figures.
Entorno& E() {
  static Entorno e;
  return e;
}

void BM_Rellena_Grid_Track_150(benchmark::State& state) {
  TFrame_Propiedades f;
  f.resize(320, 900);
  f.Muestra_Elemento(E().track, &E().visor);
  // After SkipWithError the timed loop runs no iterations, so a grid of the wrong size yields an
  // error instead of a misleading time.
  if (f.Filas().size() != 150) state.SkipWithError("not 150 rows");
  for (auto _ : state) {
    f.Refresca();
    benchmark::DoNotOptimize(f.Filas().data());
  }
  state.counters["filas"] = double(f.Filas().size());
}
BENCHMARK(BM_Rellena_Grid_Track_150)->Unit(benchmark::kMillisecond);

void BM_Pinta_Filas_Visibles(benchmark::State& state) {
  TFrame_Propiedades f;
  f.resize(320, 900);
  f.Muestra_Elemento(E().track, &E().visor);
  f.show();
  QWidget* vista = f.StringGridProps->viewport();
  // The target has the viewport's size, so a pass draws just the rows that fit in the 320 x 900
  // frame, however many rows the grid holds.
  QPixmap destino(vista->size());
  for (auto _ : state) {
    vista->render(&destino);
    benchmark::DoNotOptimize(destino.cacheKey());
  }
}
BENCHMARK(BM_Pinta_Filas_Visibles)->Unit(benchmark::kMillisecond);

// Opening a row's cell editor on the 150-field grid (and hiding it again): the
// text editor, and the colour list with the palette.
int Fila_Editor(TFrame_Propiedades& f, TEditorCampo buscado) {
  // Takes the first row whose field is editable on this track and whose editor is the one wanted.
  // The result is a row index, not a field id, and -1 means that no row qualifies.
  for (size_t i = 0; i < f.Filas().size(); ++i) {
    const int id = f.Filas()[i].Id;
    if (E().track->Es_Campo_Editable(id) && Editor_Campo(id, false, false, false, false) == buscado) return int(i);
  }
  return -1;
}

void Abre_Editor(benchmark::State& state, TEditorCampo editor) {
  TFrame_Propiedades f;
  f.resize(320, 900);
  f.Muestra_Elemento(E().track, &E().visor);
  f.show();
  const int fila = Fila_Editor(f, editor);
  if (fila < 0) state.SkipWithError("no such row");
  for (auto _ : state) {
    // One body serves both editors, so it hides the combo box and the text box whichever was
    // opened. Each iteration then starts with no editor showing.
    if (!f.Edita_Fila(fila, false, QChar(), true)) state.SkipWithError("nothing opened");
    // Handles the events queued by the opening inside the timed part, so deferred layout and
    // painting count too.
    QApplication::processEvents();
    f.ComboBoxIcons->hidePopup();
    f.ComboBoxIcons->hide();
    f.EditProp->hide();
  }
}
void BM_Abre_Editor_Texto_Grid_150(benchmark::State& state) { Abre_Editor(state, EDITOR_TEXTO); }
BENCHMARK(BM_Abre_Editor_Texto_Grid_150)->Unit(benchmark::kMillisecond);
void BM_Abre_Lista_Colores_Grid_150(benchmark::State& state) { Abre_Editor(state, EDITOR_COLOR); }
BENCHMARK(BM_Abre_Lista_Colores_Grid_150)->Unit(benchmark::kMillisecond);

// Qt's own table with the same 150 rows of texts: filled, then drawn.
void Llena_Tabla(QTableWidget& t, const std::vector<TFilaPropiedad>& filas) {
  // Deletes the items of the previous fill. The table owns the items given to setItem, so repeated
  // fills do not accumulate them.
  t.clearContents();
  t.setRowCount(int(filas.size()));
  for (size_t i = 0; i < filas.size(); ++i) {
    t.setItem(int(i), 0, new QTableWidgetItem(QString::fromUtf8(filas[i].Nombre.Texto())));
    t.setItem(int(i), 1, new QTableWidgetItem(QString::fromUtf8(filas[i].Valor.Texto())));
    t.setRowHeight(int(i), filas[i].Alto_Defecto);
  }
}

void BM_Qt_Tabla_Relleno(benchmark::State& state) {
  TFrame_Propiedades f;
  f.Muestra_Elemento(E().track, &E().visor);
  // The rows are copied out of the frame before timing, so the loop measures Qt's table alone and
  // not the building of the texts.
  const std::vector<TFilaPropiedad> filas = f.Filas();
  QTableWidget t(0, 2);
  t.resize(320, 900);
  for (auto _ : state) Llena_Tabla(t, filas);
}
BENCHMARK(BM_Qt_Tabla_Relleno)->Unit(benchmark::kMillisecond);

void BM_Qt_Tabla_Pinta(benchmark::State& state) {
  TFrame_Propiedades f;
  f.Muestra_Elemento(E().track, &E().visor);
  QTableWidget t(0, 2);
  t.resize(320, 900);
  // Filled once, outside the loop: only the drawing is timed, as in the grid's own paint
  // benchmark.
  Llena_Tabla(t, f.Filas());
  t.show();
  QPixmap destino(t.viewport()->size());
  for (auto _ : state) {
    t.viewport()->render(&destino);
    benchmark::DoNotOptimize(destino.cacheKey());
  }
}
BENCHMARK(BM_Qt_Tabla_Pinta)->Unit(benchmark::kMillisecond);

// Qt's own table opening and closing its default editor on a cell.
void BM_Qt_Tabla_Editor(benchmark::State& state) {
  TFrame_Propiedades f;
  f.Muestra_Elemento(E().track, &E().visor);
  QTableWidget t(0, 2);
  t.resize(320, 900);
  Llena_Tabla(t, f.Filas());
  t.show();
  // The value column of the fourth row. The table must be filled first, since item() returns null
  // for a cell without an item.
  QTableWidgetItem* celda = t.item(3, 1);
  for (auto _ : state) {
    t.openPersistentEditor(celda);
    QApplication::processEvents();
    t.closePersistentEditor(celda);
  }
}
BENCHMARK(BM_Qt_Tabla_Editor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
