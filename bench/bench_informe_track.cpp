// The track report (794) of a 20,000-point track through the real main
// window: the whole command (goal < 2 s), and apart the template's expansion
// by the script host and the graph picture it draws. Beside it, opening a
// logbook of 5,000 flights (goal < 1 s) with the sqlite3 command-line tool
// reading the same flight table in the same run as the peer figure.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Bench_track.h"
#include "Basedatos_logbook.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Esquema_logbook.h"
#include "Libro_de_vuelo.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"
#include "Temps.h"
#include "Unit_form_principal.h"
#include "Vetrascript_html.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

namespace fs = std::filesystem;

std::string Carpeta_Programa;

struct Informe {
  std::unique_ptr<TAForm_DorodEDE> w;
  std::string gpx;
  TVolGPS* track = nullptr;
  Informe() {
    Registra_Formatos_GPS();
    gpx = Carpeta_Programa + "/informe.gpx";
    DString error;
    if (!Crea_Track_Bench(20000)->Gravate_Como(gpx.c_str(), error, nullptr)) std::abort();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(1200, 800);
    w->show();
    // The page is not loaded by a browser: the report's making is measured.
    w->OnNavegaWeb = [](TFrame_Web_Navigator*, const std::string&, const char*) {};
    if (!w->Abre_Fichero(gpx.c_str(), true)) std::abort();
    QApplication::processEvents();
    TVisor_Senderix& v = *w->Visor();
    if (v.Vuelos.Num_Tracks() != 1) std::abort();
    track = &v.Vuelos.Track(v.Vuelos.Primer_Indice());
  }
};

Informe& I() {
  static Informe i;
  return i;
}

void BM_Informe_794(benchmark::State& state) {
  Informe& i = I();
  for (auto _ : state) {
    i.w->Visor()->Pon_Activo(i.track);
    if (!i.w->Comanda_Informe_Track()) {
      state.SkipWithError("the report was not made");
      return;
    }
  }
}
BENCHMARK(BM_Informe_794)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Grafica_Informe(benchmark::State& state) {
  Informe& i = I();
  const std::string png = Carpeta_Programa + "/grafica.png";
  for (auto _ : state)
    if (!i.w->Crea_Grafica_Script(i.track, 640, 240, png.c_str())) {
      state.SkipWithError("no graph picture");
      return;
    }
}
BENCHMARK(BM_Grafica_Informe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The template alone: a script that names the track and writes its fields.
void BM_Plantilla_Informe(benchmark::State& state) {
  Informe& i = I();
  const std::string fuente = Carpeta_Programa + "/plantilla.htm";
  const std::string salida = Carpeta_Programa + "/plantilla.html";
  if (FILE* f = std::fopen(fuente.c_str(), "wb")) {
    std::fputs("<html><body><h1><@@@[ VetraScript.Echo(track.GetPropertyStr(133, 0, 1)); ]@@@></h1></body></html>\n",
               f);
    std::fclose(f);
  }
  for (auto _ : state) {
    TVetraScriptHtml plantilla;
    i.w->Conecta_Script(plantilla);
    const std::string p = "track=VetraScript.ObjectAtPtr(" + std::to_string(plantilla.Handle(i.track)) + ");";
    DString error;
    if (!plantilla.Expande_Plantilla(fuente.c_str(), p.c_str(), salida.c_str(), error)) {
      state.SkipWithError(error.Texto());
      return;
    }
  }
}
BENCHMARK(BM_Plantilla_Informe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A logbook of 5,000 flights, made once.
struct Libro {
  std::string fichero;
  Libro() {
    Registra_Formatos_GPS();
    fichero = Carpeta_Programa + "/cinco_mil.MDB";
    std::string e;
    if (!esquema_logbook::Crea_Fichero(fichero.c_str(), esquema_logbook::Version_Actual, 0, e)) std::abort();
    TLibro_de_Vuelos libro;
    DString error;
    if (!libro.Abre(fichero.c_str(), error)) std::abort();
    // 5,000 flights of a minute each, one a day: a stored track is named
    // after its flight, so each is made anew and moved on a day.
    auto t = Crea_Track_Bench(60);
    libro.Basedatos->Empieza_Lote();
    for (int k = 0; k < 5000; ++k) {
      if (k > 0)
        for (int p = 0; p < t->Num_Puntos(); ++p) t->Puntos.Elem(p).Hora.Suma(TDifTemps(86400.0));
      t->Fichero.Asigna("");
      int id = 0;
      if (!libro.Guarda_Track(*t, error, id, false, false)) {
        std::fprintf(stderr, "flight %d: %s\n", k, error.Texto());
        std::abort();
      }
    }
    if (!libro.Basedatos->Termina_Lote(error) || !libro.Graba_Indice(error) || libro.Num_Vuelos() != 5000) {
      std::fprintf(stderr, "logbook: %s\n", error.Texto());
      std::abort();
    }
    libro.Cierra();
  }
};

Libro& L() {
  static Libro l;
  return l;
}

void BM_Abre_Libro_5000(benchmark::State& state) {
  Libro& l = L();
  int vuelos = 0;
  for (auto _ : state) {
    TLibro_de_Vuelos libro;
    DString error;
    if (!libro.Abre(l.fichero.c_str(), error)) {
      state.SkipWithError(error.Texto());
      return;
    }
    vuelos = libro.Num_Vuelos();
    if (vuelos != 5000) {
      state.SkipWithError("the logbook does not hold its 5,000 flights");
      return;
    }
  }
  state.counters["flights"] = vuelos;
}
BENCHMARK(BM_Abre_Libro_5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The peer: the sqlite3 tool reading the flight table of the same file.
void BM_Sqlite3_Tabla_5000(benchmark::State& state) {
  Libro& l = L();
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
    state.SkipWithError("sqlite3 not installed");
    return;
  }
  const std::string orden = "sqlite3 '" + l.fichero + "' 'SELECT * FROM TablaVuelos;' >/dev/null";
  for (auto _ : state)
    if (std::system(orden.c_str()) != 0) {
      state.SkipWithError("sqlite3 failed");
      return;
    }
}
BENCHMARK(BM_Sqlite3_Tabla_5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_informe_track", &Carpeta_Programa);
}
