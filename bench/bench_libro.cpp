// A flight book (FBK) of 2,000 flights of 300 fixes each: opening it (every
// header read from the index, each block's marker checked: under 500 ms),
// recomputing every header from its track (reported), and converting it into
// a logbook database (under 10 s). Beside them the sqlite3 command-line tool
// stores the same 2,000 rows with their track texts in the same run, where
// installed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Bench_datums.h"
#include "Cabecera_vol.h"
#include "Config_gps.h"
#include "Esquema_logbook.h"
#include "Fichero_fbk.h"
#include "Fichero_qor_datos.h"
#include "Libro_de_vuelo.h"
#include "Plat_folders.h"

namespace {

constexpr int kVuelos = 2000;
// Together these give 600,000 fixes. kVuelos is also the count written into the index, so it must
// equal the number of headers that follow it there.
constexpr int kPuntos = 300;

// The track depends on v alone, so the peer's rows and the book hold the same flights. The day
// stays within 1 to 28, valid in any month. For v = 400 the date is 2006-01-09: 400 / 365 adds one
// year, 400 / 31 % 12 is 0 (January) and 400 % 28 is 8 (the 9th).
std::unique_ptr<TVolGPS> Track(int v) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  TTempsUTC hora = TTempsUTC::TTempsUTC_Fecha(2005 + v / 365, 1 + v / 31 % 12, 1 + v % 28, 10, 0, 0);
  for (int i = 0; i < kPuntos; ++i) {
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(1.0 + (v % 50) * 0.01 + i * 0.0005, 42.0 + (v % 70) * 0.01 + (i % 40) * 0.0003, 1000 + i);
    // The altitude is a sawtooth: it gains 7 per fix and wraps at 400, so fix 57 is at 1399 and
    // fix 58 at 1006.
    p->Pon_Altitudes(1000 + (i * 7) % 400);
    p->Hora = hora;
    hora.Suma(TDifTemps(2));
    t->Inserta_Punto(p, -1, false);
  }
  // One recalculation after the last point serves the whole track; the header is later taken from
  // it.
  t->Recalculate(true);
  return t;
}

// Builds the shared test data in a private temporary folder: the book, a template database and the
// SQL script for the peer. The folder lives as long as the object.
struct Libro {
  std::string carpeta, fichero, ini, sql;
  std::unique_ptr<TConfig> cfg;
  Libro() {
    Carga_WGS84();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-libro-XXXXXX").string();
    // mkdtemp replaces the X's inside the string's own buffer, so from here carpeta names the
    // folder really created.
    if (!::mkdtemp(carpeta.data())) std::abort();
    plat::Set_Program_Folder(carpeta);
    fichero = carpeta + "/LOG.FBK";
    ini = carpeta + "/gps.ini";
    cfg = std::make_unique<TConfig>(ini.c_str());
    config = cfg.get();
    std::string error;
    if (!esquema_logbook::Crea_Fichero((carpeta + "/template_logbook.dat").c_str(), esquema_logbook::Version_Actual,
                                       0, error))
      std::abort();
    // The book as the logbook writes it: blocks, then the index.
    VectorP<TCabeceraVol> vuelos(kVuelos, 10, true);
    // Room for the file's leading fields is reserved now and filled in after the loop, so block
    // offsets already count from the start of the file.
    std::string datos(fbk::INICIO_DATOS, '\0');
    std::ofstream s(carpeta + "/peer.sql", std::ios::binary);
    s << "BEGIN;\n";
    for (int v = 1; v <= kVuelos; ++v) {
      auto t = Track(v);
      auto* c = new TCabeceraVol(nullptr);
      c->Asigna_Track(*t, v, nullptr, nullptr);
      c->Sitio.Asigna_Texto("Ager");
      TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 100000);
      // A block is its marker, the track text and a closing F line.
      const std::string marca = TFicheroFBK::Marca(v);
      f.Graba_Bloque(marca.data(), int64_t(marca.size()));
      t->Graba_TRK(f, nullptr);
      f.Graba_Bloque("F\r\n", 3);
      // Taken before the append, so the offset points at the block's marker; the first block's is
      // INICIO_DATOS. The length covers the marker and the F line too.
      c->Offset_Datos = int32_t(datos.size());
      c->Longitud_Datos = f.Tamano();
      datos.append(f.Datos(), size_t(f.Tamano()));
      vuelos.Inserta(c);
      s << "INSERT INTO TablaVuelos (IdVuelo, HoraDespegue, Duracion, NombreSitio, FicheroVuelo) VALUES (" << v
        << ", '2005-01-01 10:00:00', " << c->Duracion.Segundos() << ", 'Ager', '"
        << std::string(f.Datos() + marca.size(), size_t(f.Tamano()) - marca.size()) << "');\n";
    }
    // One transaction around all the rows spares the peer a commit per insert.
    s << "COMMIT;\n";
    fbk::TEscritor e;
    e.Entero(1);
    // The index is appended straight after the blocks, so the size of datos is the position where
    // it starts, known only now.
    e.Entero(int32_t(datos.size()));
    std::memcpy(datos.data(), e.Bytes.data(), 8);
    fbk::TEscritor indice;
    indice.Entero(kVuelos);
    indice.Entero(fbk::VERSION_INDICE);
    for (TCabeceraVol* c : vuelos) c->Graba_Indice_FBK(indice);
    // The temporary stream closes at the end of this statement, so the book is complete on disk
    // before anyone opens it.
    std::ofstream(fichero, std::ios::binary) << datos << indice.Bytes;
  }
  ~Libro() {
    // The global must stop pointing at cfg before the members are destroyed, which happens after
    // this body.
    config = nullptr;
    std::filesystem::remove_all(carpeta);
  }
  // A fresh copy of the book.
  std::string Copia(const char* nombre) {
    const std::string c = carpeta + "/" + nombre;
    // copy_file throws if the target exists, so an earlier copy goes first, along with its backup.
    std::filesystem::remove(c);
    std::filesystem::remove(c + ".BAK");
    std::filesystem::copy_file(fichero, c);
    return c;
  }
};

Libro& L() {
  static Libro l;
  return l;
}

void BM_Abre_FBK(benchmark::State& state) {
  // Builds the data before the loop, so its cost is not timed.
  L();
  int n = 0;
  for (auto _ : state) {
    TLibro_de_Vuelos libro;
    DString error;
    if (!libro.Abre(L().fichero.c_str(), error)) state.SkipWithError(error.Texto());
    n = libro.Num_Vuelos();
  }
  state.counters["flights"] = n;
  // The goal is only reported beside the time; nothing here compares the two.
  state.counters["limit_ms"] = 500;
}

void BM_Recalcula_Todos(benchmark::State& state) {
  // Works on a copy, so the book the other benchmarks open stays as built.
  const std::string f = L().Copia("RECALC.FBK");
  TLibro_de_Vuelos libro;
  DString error;
  if (!libro.Abre(f.c_str(), error)) state.SkipWithError(error.Texto());
  for (auto _ : state)
    if (!libro.Recalcula_Vuelos(true, error)) state.SkipWithError(error.Texto());
  state.counters["flights"] = libro.Num_Vuelos();
}

void BM_Convierte_A_MDB(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    // Copying and opening the book are left out of the time; the conversion is what counts.
    state.PauseTiming();
    const std::string f = L().Copia("CONV.FBK");
    std::filesystem::remove(L().carpeta + "/CONV.MDB");
    TLibro_de_Vuelos libro;
    DString error;
    if (!libro.Abre(f.c_str(), error)) state.SkipWithError(error.Texto());
    state.ResumeTiming();
    if (!libro.Convierte_A_MDB(error, nullptr)) state.SkipWithError(error.Texto());
    n = libro.Num_Vuelos();
  }
  state.counters["flights"] = n;
  state.counters["limit_ms"] = 10000;
}

// The sqlite3 tool storing the same rows and track texts (process start included).
void BM_Sqlite3_Mismas_Filas(benchmark::State& state) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    state.SkipWithError("sqlite3 not installed");
    return;
  }
  L();
  const std::string db = L().carpeta + "/PEER.MDB";
  for (auto _ : state) {
    // Each round starts from the empty template, or the second would insert the same flight
    // numbers over the first's rows.
    std::filesystem::remove(db);
    std::filesystem::copy_file(L().carpeta + "/template_logbook.dat", db);
    const std::string orden = "sqlite3 '" + db + "' < '" + L().carpeta + "/peer.sql' >/dev/null";
    // Only the tool's run is timed by hand, not the file copy; this needs UseManualTime at the
    // registration.
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(orden.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

}  // namespace

BENCHMARK(BM_Abre_FBK)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Recalcula_Todos)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Convierte_A_MDB)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Sqlite3_Mismas_Filas)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

BENCHMARK_MAIN();
