// The logbook frame offscreen over a logbook database of 2,000 flights: a
// click on a column title sorts the flights and rebuilds the table (under
// 150 ms), and the calendar's navigator switches months (under 20 ms).
// Beside them, in the same run: a plain QTableWidget filled with the same
// texts, and Qt's own month calendar turning its page.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCalendarWidget>
#include <QTableWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Esquema_logbook.h"
#include "Libro_de_vuelo.h"
#include "Unit_frame_libro_vuelo.h"

namespace {

constexpr int kVuelos = 2000;

struct Libro {
  std::string carpeta, fichero, ini;
  std::unique_ptr<TConfig> cfg;
  std::unique_ptr<TFrame_Libro_Vuelo> frame;
  Libro() {
    Carga_WGS84();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-frame-libro-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    fichero = carpeta + "/BOOK.MDB";
    ini = carpeta + "/gps.ini";
    cfg = std::make_unique<TConfig>(ini.c_str());
    config = cfg.get();
    std::string error;
    if (!esquema_logbook::Crea_Fichero(fichero.c_str(), 5, 0, error)) std::abort();
    sqlite3* db = nullptr;
    sqlite3_open(fichero.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TablaVuelos (IdVuelo, HoraDespegue, Duracion, NombreSitio, Comentario, "
                       "altura_maxima, distancia_total, PilotName) VALUES (?,?,?,?,?,?,?,?)",
                       -1, &st, nullptr);
    const char* sitios[] = {"Ager", "Organya", "Montsec", "Castejon", "Berga", "Igualada", "Vilanova"};
    for (int v = 1; v <= kVuelos; ++v) {
      char fecha[32], sitio[32];
      std::snprintf(fecha, sizeof fecha, "20%02d-%02d-%02d %02d:00:00", 5 + v % 15, 1 + v % 12, 1 + v % 28,
                    9 + v % 8);
      std::snprintf(sitio, sizeof sitio, "%s %d", sitios[v % 7], v % 50);
      sqlite3_reset(st);
      sqlite3_bind_int(st, 1, v);
      sqlite3_bind_text(st, 2, fecha, -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, 600 + v % 9000);
      sqlite3_bind_text(st, 4, sitio, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, "a comment of average length for a flight", -1, SQLITE_STATIC);
      sqlite3_bind_int(st, 6, 1000 + v % 2000);
      sqlite3_bind_double(st, 7, 1000.0 * (v % 150));
      sqlite3_bind_text(st, 8, v % 3 ? "Joan" : "Anna", -1, SQLITE_STATIC);
      sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    config->Logbook_Name.Set_Valor(fichero.c_str());
    frame = std::make_unique<TFrame_Libro_Vuelo>();
    frame->resize(1000, 400);
    if (!frame->Inicializa(nullptr)) std::abort();
  }
  ~Libro() {
    frame.reset();
    Libro_Vuelos().Cierra();
    config = nullptr;
    std::filesystem::remove_all(carpeta);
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
