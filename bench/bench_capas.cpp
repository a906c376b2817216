// Layer sets: reading the "<Layers>" block of a map definition (1,000 layers,
// aim under 5 ms) and the per-polyline style lookup the painters make
// (10^6 lookups over 200 layers, aim under 100 ms). Then two commands of the
// real main window offscreen: deleting a layer (369) that holds 50,000 of a
// vector map's 100,000 polylines (aim under 1 s), and updating the check
// marks of the three colour-by-field menus (aim under 1 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Bench_datums.h"
#include "Bench_widgets.h"
#include "Capas_polilineas.h"
#include "Campos.h"
#include "Charts.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Fichero_qor_datos.h"
#include "Mapa_vectorial.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Polilineas.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"

namespace {

std::string Bloque(int n) {
  TCapasPolilineas capas(nullptr);
  for (int i = 0; i < n; ++i) {
    const uint32_t color = uint32_t(i * 2654435761u) & 0xFFFFFF;
    TCapaPolilineas* c = capas.Anyade_Capa(1000 + i, true, 50.0 + i, &color, &color, 0.5);
    c->Nombre_Capa.Formatea("Layer number %d", i);
    c->Zoom_Inferior = 0.25;
    c->Velocidad = 13.8889f;
    c->Rutable = uint8_t(i & 1);
  }
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1 << 16);
  capas.Graba_Capas_XML(f);
  int32_t tamano = 0;
  char* d = f.Extrae_Datos(tamano);
  std::string s(d, size_t(tamano));
  std::free(d);
  return s;
}

void BM_Lee_Bloque_Capas_1000(benchmark::State& state) {
  std::string texto = Bloque(1000);
  for (auto _ : state) {
    TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
    DString linea;
    f.Lee_Linea(linea);  // "<Layers>", as the map reader consumes it
    TCapasPolilineas capas(nullptr);
    capas.Lee_Capas_XML(f);
    if (capas.Num_Capas() != 1000) state.SkipWithError("layers lost");
    benchmark::DoNotOptimize(capas.Num_Capas());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texto.size()));
}
BENCHMARK(BM_Lee_Bloque_Capas_1000)->Unit(benchmark::kMillisecond);

void BM_Atributos_Capa_200_Capas_1M(benchmark::State& state) {
  TCapasPolilineas capas(nullptr);
  for (int i = 0; i < 200; ++i) capas.Anyade_Capa(3000 + 7 * i, true, 1000, nullptr, nullptr, 0.5);
  for (auto _ : state) {
    TAttrLines a;
    int visibles = 0;
    uint32_t semilla = 12345;
    for (int k = 0; k < 1000000; ++k) {
      semilla = semilla * 1664525u + 1013904223u;
      visibles += capas.Atributos_Capa(10.0, 3000 + 7 * int((semilla >> 8) % 200), a);
    }
    benchmark::DoNotOptimize(visibles);
  }
}
BENCHMARK(BM_Atributos_Capa_200_Capas_1M)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;

fs::path Carpeta_Bench() { return fs::temp_directory_path() / "senderix_bench_capas"; }

void Bombea() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    plat::Pump_Messages();
  }
}

// Every question answered Yes, nothing shown.
class TRespondeSi : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string&, const std::string&, unsigned) override { return plat::IDYES; }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

// An MPV of 100,000 two-point lines, every other one in layer 2, the rest in
// layer 1.
std::string Escribe_Mapa_Capas() {
  const std::string nombre = (Carpeta_Bench() / "capas.mpv").string();
  TMapaVectorial m(nullptr);
  TCapaPolilineas* uno = m.Polilineas.Capas.Anyade_Capa(1, true, 0, nullptr, nullptr, 1.0);
  m.Polilineas.Capas.Anyade_Capa(2, true, 0, nullptr, nullptr, 1.0);
  m.Polilineas.Capas.Activa_Capa(uno);
  for (int i = 0; i < 100000; ++i) {
    auto* p = new TPolilineaCoords(nullptr);
    const double x = 2.0 + 0.0001 * (i % 1000), y = 41.0 + 0.0001 * (i / 1000);
    p->Anyade_Punto(TPuntoCoord(x, y, 100));
    p->Anyade_Punto(TPuntoCoord(x + 0.00005, y + 0.00005, 100));
    p->Num_Capa = 1 + (i & 1);
    p->Tipo_Polilinea = int8_t(POLIL_PK);
    p->Calcula_Limites();
    m.Polilineas.Anyade_Polilinea(p);
  }
  m.Datum = Indice_Datum_Configurado();
  m.Recalcula_Extremos(nullptr);
  DString error;
  if (!m.Gravate_Como(nombre.c_str(), error, nullptr)) std::abort();
  return nombre;
}

void BM_Borra_Capa_50000_De_100000(benchmark::State& state) {
  Instala_Mapas_Vectoriales_Editables();
  auto anterior = plat::Set_Dialog_Handler(std::make_shared<TRespondeSi>());
  {
    TAForm_DorodEDE w;
    w.resize(800, 600);
    w.show();
    Bombea();
    std::string mapa = Escribe_Mapa_Capas();
    w.Abre_Fichero(mapa, true, 0, nullptr);
    Bombea();
    TCjtoCharts& charts = w.Visor()->Charts;
    TMapaVectorial* v = charts.Num_Mapas() == 1 ? dynamic_cast<TMapaVectorial*>(charts.Mapas.Elem(0).Mapa_Vectorial)
                                                 : nullptr;
    if (!v || v->Polilineas.Num_Polilineas() != 100000) std::abort();
    TCjtoPolilineasCoords& cjto = v->Polilineas;
    TCapaPolilineas* capa = cjto.Capas.Busca_Capa(2);
    if (!capa) std::abort();
    for (auto _ : state) {
      w.Visor()->Set_Polilinea_Editada(capa);
      w.Ejecutar_Comanda(369);
      state.PauseTiming();
      if (cjto.Num_Polilineas() != 50000) state.SkipWithError("the layer's lines stayed");
      // Undo puts the layer and its lines back for the next round.
      w.Visor()->Undo_Lineas.Deshace(&cjto);
      if (cjto.Num_Polilineas() != 100000) state.SkipWithError("undo lost lines");
      state.ResumeTiming();
    }
  }
  plat::Set_Dialog_Handler(anterior);
}
BENCHMARK(BM_Borra_Capa_50000_De_100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Marcas_Tres_Menus_Campos(benchmark::State& state) {
  TAForm_DorodEDE w;
  w.resize(800, 600);
  w.show();
  Bombea();
  // The third field menu, as a main menu that holds one gets it.
  auto tercero = std::make_unique<QMenu>();
  w.Crea_Menu_Campos_Color(tercero.get(), true, true);
  w.Menu_Campos_Color_3 = tercero.get();
  TCampos campos;
  Lista_Campos_Colorear(campos);
  int k = 0;
  for (auto _ : state) {
    // A different field each time, so that every mark moves.
    config->Colorear.Set_Valor(campos.Elem(k++ % campos.Num_Elems()).Id);
    w.Set_Check_Color_Degradado();
  }
  state.counters["campos"] = campos.Num_Elems();
  w.Menu_Campos_Color_3 = nullptr;
}
BENCHMARK(BM_Marcas_Tres_Menus_Campos)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Carga_WGS84();  // before the program folder: it makes one of its own
  // The program folder lies beside the benchmark's map, in a folder of its own.
  const int r = Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_capas/programa");
  fs::remove_all(Carpeta_Bench());
  return r;
}
