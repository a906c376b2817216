// The element table over 5,000 elements and 10 fields: filling it and
// painting it once (cells read when drawn), beside a table widget holding a
// text item per cell as the yardstick; and a heading sort of the 5,000 rows
// by a number field and by a text field (each key read once per sort, the
// selection rule run over the kept keys).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Bench_widgets.h"
#include "Campos.h"
#include "Elemento_gps.h"
#include "Unit_frame_lista_elementos.h"
#include "Valor_campo.h"

namespace {

constexpr int kFilas = 5000;
const int kIds[10] = {605, 21, 2, 3, 6, 10, 19, 22, 41, 62};

// An element answering every field: a text for 605, numbers for the rest.
class Elem : public TElementoGPS {
 public:
  explicit Elem(int i) : TElementoGPS(0, nullptr), n_(i) { nombre_.Formatea("WPT%05d", (i * 7919) % 100000); }
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    if (id == 605) {
      v.Texto = nombre_;
      return true;
    }
    const double x = double((n_ * 2654435761u + unsigned(id)) % 100000) / 10.0;
    v.Pon_Valor(x);
    v.Texto.Formatea("%.1f", x);
    return true;
  }

 private:
  int n_;
  DString nombre_;
};

struct Datos {
  Datos() {
    for (int i = 0; i < kFilas; ++i) elems.push_back(std::make_unique<Elem>(i));
  }
  std::vector<std::unique_ptr<Elem>> elems;
};

Datos& Los_Datos() {
  static Datos d;
  return d;
}

void Llena(TFrame_Lista_Elementos& l) {
  l.Elementos.Vacia();
  for (auto& e : Los_Datos().elems) l.Elementos.Inserta(e.get());
  l.Campos.Vacia();
  for (int id : kIds) l.Campos.Anyade_Campo(id);
}

void BM_Tabla_Rellena_Y_Pinta(benchmark::State& state) {
  for (auto _ : state) {
    TFrame_Lista_Elementos l;
    l.resize(900, 600);
    Llena(l);
    l.Configura();
    l.Pon_Cabecera();
    l.Rellena();
    l.show();
    const QImage img = l.grab().toImage();
    benchmark::DoNotOptimize(img.constBits());
    l.Elementos.Vacia();
  }
}
BENCHMARK(BM_Tabla_Rellena_Y_Pinta)->Unit(benchmark::kMillisecond);

// The yardstick: a table widget with an item per cell, the same texts.
void BM_Peer_QTableWidget_Rellena_Y_Pinta(benchmark::State& state) {
  for (auto _ : state) {
    QTableWidget t;
    t.resize(900, 600);
    t.setColumnCount(10);
    t.setRowCount(kFilas);
    for (int f = 0; f < kFilas; ++f)
      for (int c = 0; c < 10; ++c) {
        TValCampo v;
        Los_Datos().elems[size_t(f)]->Retorna_Val_Campo_Global(kIds[c], v, false, false);
        t.setItem(f, c, new QTableWidgetItem(QString::fromUtf8(v.Texto.Texto())));
      }
    t.show();
    const QImage img = t.grab().toImage();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_Peer_QTableWidget_Rellena_Y_Pinta)->Unit(benchmark::kMillisecond);

// A heading click: range(0) is the column (0 text, 1 number); the direction
// alternates, so every sort does the whole work.
void BM_Tabla_Ordena_Cabecera(benchmark::State& state) {
  TFrame_Lista_Elementos l;
  l.resize(900, 600);
  Llena(l);
  l.Configura();
  l.Pon_Cabecera();
  l.Rellena();
  for (auto _ : state) l.Pulsa_Cabecera(int(state.range(0)));
  l.Elementos.Vacia();
}
BENCHMARK(BM_Tabla_Ordena_Cabecera)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
