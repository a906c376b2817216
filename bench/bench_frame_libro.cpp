// The logbook frame offscreen over a logbook database of 2,000 flights: a
// click on a column title sorts the flights and rebuilds the table (under
// 150 ms), and the calendar's navigator switches months (under 20 ms).
// Beside them, in the same run: a plain QTableWidget filled with the same
// texts, and Qt's own month calendar turning its page.
#include <benchmark/benchmark.h>

#include <QCalendarWidget>
#include <QTableWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Bench_logbook.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Libro_de_vuelo.h"
#include "Unit_frame_libro_vuelo.h"

namespace {

struct Libro : TLibroBench {
  std::unique_ptr<TFrame_Libro_Vuelo> frame;
  Libro() : TLibroBench("frame-libro", false) {
    config->Logbook_Name.Set_Valor(fichero.c_str());
    frame = std::make_unique<TFrame_Libro_Vuelo>();
    frame->resize(1000, 400);
    if (!frame->Inicializa(nullptr)) std::abort();
  }
  ~Libro() {
    frame.reset();
    Libro_Vuelos().Cierra();
  }
};

Libro& L() {
  static Libro l;
  return l;
}

// A title click: the flights sorted by another field and the rows rebuilt.
void BM_Ordena_Y_Rellena(benchmark::State& state) {
  TFrame_Libro_Vuelo& f = *L().frame;
  const int columnas[] = {Libro_Vuelos().Campos.Busca_Campo(102), Libro_Vuelos().Campos.Busca_Campo(110)};
  int k = 0;
  for (auto _ : state) {
    f.Click_Titulo(columnas[k]);
    k = 1 - k;
  }
  state.counters["flights"] = f.StringGridVuelos->rowCount();
  state.counters["limit_ms"] = 150;
}

// Beside it: the same texts into a plain table.
void BM_QTableWidget_Llena(benchmark::State& state) {
  TFrame_Libro_Vuelo& f = *L().frame;
  const int filas = f.StringGridVuelos->rowCount(), columnas = f.StringGridVuelos->columnCount();
  std::vector<QString> textos;
  for (int r = 0; r < filas; ++r)
    for (int c = 0; c < columnas; ++c)
      textos.push_back(f.StringGridVuelos->item(r, c) ? f.StringGridVuelos->item(r, c)->text() : QString());
  QTableWidget t;
  t.resize(1000, 400);
  t.setColumnCount(columnas);
  for (auto _ : state) {
    t.clearContents();
    t.setRowCount(filas);
    for (int r = 0; r < filas; ++r)
      for (int c = 0; c < columnas; ++c) t.setItem(r, c, new QTableWidgetItem(textos[size_t(r * columnas + c)]));
  }
}

// The navigator: next month and back, with their flights.
void BM_Cambia_Mes(benchmark::State& state) {
  TFrame_Libro_Vuelo& f = *L().frame;
  f.PanelCalendario->resize(700, 420);
  f.Mes_Mostrado = TTempsLocal();
  f.Mes_Mostrado.Anyo = 2010;
  f.Mes_Mostrado.Mes = 3;
  f.Mes_Mostrado.Dia = 1;
  f.Pinta_Calendario(true, nullptr);
  bool adelante = true;
  for (auto _ : state) {
    if (adelante) f.BotDerClick();
    else f.BotIzqClick();
    adelante = !adelante;
  }
  state.counters["limit_ms"] = 20;
}

// Beside it: Qt's month calendar turning its page.
void BM_QCalendarWidget_Mes(benchmark::State& state) {
  QCalendarWidget c;
  c.resize(700, 420);
  bool adelante = true;
  for (auto _ : state) {
    if (adelante) c.showNextMonth();
    else c.showPreviousMonth();
    adelante = !adelante;
  }
}

}  // namespace

BENCHMARK(BM_Ordena_Y_Rellena)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTableWidget_Llena)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cambia_Mes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCalendarWidget_Mes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
