/*
 * Fills a grid with field values of several elements and writes the same values to a web page.
 * Pon_Datos just stores two borrowed pointers, so Rellena has to be called after it for the grid
 * to change. Rellena and Exporta_Web walk fields and elements separately and get their texts from
 * the same helpers, so the page does not need a filled grid.
 */
#include "Unit_frame_lista_propiedades.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

#include "Campos.h"
#include "Elemento_gps.h"
#include "Pagina_web_tabla.h"
#include "Valor_campo.h"

namespace {

constexpr int kAncho_Nombres_Propiedades = 200;
constexpr int kAlto_Fila_Propiedades = 18;

// A null element, which Elemento returns for a gap in the vector, gives an empty text and so a
// blank cell.
std::string Valor_Propiedad(TElementoGPS* e, int id) {
  TValCampo v;
  if (!e) return {};
  e->Retorna_Val_Campo_Global(id, v, false, true);
  return v.Texto.Texto();
}

std::string Nombre_Propiedad(int id) {
  DString t;
  Nombre_Campo(id, t);
  return t.Texto();
}

// Fixed cells are enabled but not selectable, so a selection covers values and leaves the headings
// out. The table owns the item once setItem receives it.
QTableWidgetItem* Celda_Propiedad(const std::string& texto, bool fija) {
  auto* item = new QTableWidgetItem(QString::fromStdString(texto));
  item->setFlags(fija ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  if (fija) item->setBackground(QPalette().button());
  return item;
}

}  // namespace

TFrame_Lista_Propiedades::TFrame_Lista_Propiedades(QWidget* padre) : QWidget(padre) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  StringGridProps = new QTableWidget(this);
  StringGridProps->horizontalHeader()->hide();
  StringGridProps->verticalHeader()->hide();
  StringGridProps->verticalHeader()->setDefaultSectionSize(kAlto_Fila_Propiedades);
  StringGridProps->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGridProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->addWidget(StringGridProps);
}

void TFrame_Lista_Propiedades::Pon_Datos(const VectorP<TElementoGPS>* elementos, const TCampos* campos) {
  elementos_ = elementos;
  campos_ = campos;
}

int TFrame_Lista_Propiedades::Num_Elementos() const { return elementos_ ? elementos_->Num_Elems() : 0; }

// Turns a position counted from 0 into the vector's own index: with a first index of 1, position 0
// is element 1. The vector is not tested for null, so call it just for positions below
// Num_Elementos().
TElementoGPS* TFrame_Lista_Propiedades::Elemento(int i) const {
  auto* v = const_cast<VectorP<TElementoGPS>*>(elementos_);
  const int k = i + v->Primer_Indice();
  return v->Existe(k) ? &v->Elem(k) : nullptr;
}

void TFrame_Lista_Propiedades::Rellena() {
  const int n = Num_Elementos();
  const int campos = campos_ ? campos_->Num_Elems() : 0;
  cabecera_ = n > 1;
  // Shifts the field rows below the heading: 3 elements and 5 fields make 6 rows and 4 columns,
  // one element makes 5 rows and 2 columns.
  const int fila0 = cabecera_ ? 1 : 0;
  StringGridProps->clear();
  StringGridProps->setColumnCount(n + 1);
  StringGridProps->setRowCount(campos + fila0);
  StringGridProps->setColumnWidth(0, kAncho_Nombres_Propiedades);
  if (cabecera_) {
    StringGridProps->setItem(0, 0, Celda_Propiedad("", true));
    for (int e = 0; e < n; ++e) StringGridProps->setItem(0, e + 1, Celda_Propiedad(std::to_string(e + 1), true));
  }
  for (int f = 0; f < campos; ++f) {
    const int id = campos_->Elem_Const(f).Id;
    StringGridProps->setItem(f + fila0, 0, Celda_Propiedad(Nombre_Propiedad(id), n > 0));
    for (int e = 0; e < n; ++e) StringGridProps->setItem(f + fila0, e + 1, Celda_Propiedad(Valor_Propiedad(Elemento(e), id), false));
  }
  FrameResize();
}

void TFrame_Lista_Propiedades::FrameResize() {
  // A single element gets the width left by the names: 500 - 200 = 300. The column count is tested
  // because a resize can come after Pon_Datos but before Rellena has made the columns.
  if (Num_Elementos() != 1 || StringGridProps->columnCount() < 2) return;
  StringGridProps->setColumnWidth(1, std::max(10, StringGridProps->viewport()->width() - StringGridProps->columnWidth(0)));
}

void TFrame_Lista_Propiedades::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FrameResize();
}

bool TFrame_Lista_Propiedades::Exporta_Web(const char* fichero) const {
  TPaginaWEBTabla pagina("Properties");
  pagina.Anade_Columna("", 100);
  const int n = Num_Elementos();
  for (int e = 0; e < n; ++e) pagina.Anade_Columna(std::to_string(e + 1).c_str(), 100);
  for (int f = 0; campos_ && f < campos_->Num_Elems(); ++f) {
    const int id = campos_->Elem_Const(f).Id;
    std::string fila = Nombre_Propiedad(id);
    for (int e = 0; e < n; ++e) {
      std::string v = Valor_Propiedad(Elemento(e), id);
      // A tab inside a value would open a cell of its own.
      for (char& c : v)
        if (c == '\t') c = ' ';
      fila += "\t" + v;
    }
    pagina.Anade_Fila(fila.c_str());
  }
  return pagina.Graba(fichero);
}
