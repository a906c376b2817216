// The active waypoint list of 5,000 waypoints printed to PDF through the main
// window's command 404, as the user prints it (the printer question answered
// yes, A4 portrait, the font fitted to the page's width): pages per second.
// No aim is set; the figure is reported.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Baliza.h"
#include "Balizas.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Unit_form_impresora.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"  // the viewer the main window holds

namespace {

constexpr int kBalizas = 5000;

// The pages of a PDF as pdfinfo counts them; 0 without pdfinfo.
int Paginas_Pdf(const std::string& fichero) {
  FILE* p = popen(("pdfinfo '" + fichero + "' 2>/dev/null").c_str(), "r");
  if (!p) return 0;
  char linea[512];
  int paginas = 0;
  while (std::fgets(linea, sizeof linea, p))
    if (std::sscanf(linea, "Pages: %d", &paginas) == 1) break;
  pclose(p);
  return paginas;
}

void BM_Imprime_Lista_5000_Pdf(benchmark::State& state) {
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  QApplication::processEvents();
  TBalizas& lista = w.Visor()->Balizas_Activas();
  for (int i = 0; i < kBalizas; ++i) {
    auto* b = new TBaliza(&lista);
    b->Nombre_Baliza = DString("WP").Anade_Entero(10000 + i);
    b->Descripcion = DString("Waypoint number ").Anade_Entero(i);
    b->Coord = TPuntoCoord(2.0 + 0.0001 * (i % 100), 41.0 + 0.0001 * (i / 100), float(100 + i % 900));
    lista.Inserta_Baliza(b, -1, false);
  }
  const std::string pdf = (std::filesystem::temp_directory_path() / "senderix_bench_lista.pdf").string();
  QPrinter& impresora = Impresora_Actual();
  impresora.setOutputFormat(QPrinter::PdfFormat);
  impresora.setPageSize(QPageSize(QPageSize::A4));
  impresora.setPageOrientation(QPageLayout::Portrait);
  w.OnPreguntaImpresora = [] { return true; };
  for (auto _ : state) {
    impresora.setOutputFileName(QString::fromStdString(pdf));
    w.Ejecutar_Comanda(404);
    // The file is written whole when the printer lets it go.
    impresora.setOutputFileName(QString());
  }
  w.OnPreguntaImpresora = nullptr;
  const int paginas = Paginas_Pdf(pdf);
  if (paginas == 0) state.SkipWithError("no PDF pages (pdfinfo missing or nothing printed)");
  state.counters["pages"] = paginas;
  state.counters["pages_per_second"] = benchmark::Counter(paginas, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(pdf);
}
BENCHMARK(BM_Imprime_Lista_5000_Pdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return Ejecuta_Bench_Programa(argc, argv, SENDERIX_DATOS, "senderix_bench_imprime_balizas");
}
