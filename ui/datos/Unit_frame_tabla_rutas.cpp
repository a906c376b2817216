/*
 * Shows a route's waypoints in a read-only table, one row each, with a totals line below and two
 * buttons that move the selected waypoint up or down. Muestra stores the route pointer, rebuilds
 * the columns and then fills the cells, since filling reads the column list the first step made.
 * The other methods get the route through Ruta(), which can answer null, so each of them copes
 * with having no route. A move swaps two waypoints in the route itself, marks it modified, refills
 * the table and then puts the selection back on the moved waypoint.
 */
#include "Unit_frame_tabla_rutas.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Campos.h"
#include "Ruta.h"
#include "Valor_campo.h"

namespace {

constexpr int kAlto_Fila = 18;

QString Q(const DString& t) { return QString::fromUtf8(t.Texto()); }

}  // namespace

// campos_ starts as an empty list, not null, so Rellena can read it even before Muestra has run.
TFrame_Tabla_Rutas::TFrame_Tabla_Rutas(QWidget* padre) : QWidget(padre), campos_(std::make_unique<TCampos>()) {
  setObjectName("Frame_Tabla_Rutas");
  auto* fuera = new QVBoxLayout(this);
  fuera->setContentsMargins(0, 0, 0, 0);
  fuera->setSpacing(0);
  auto* fila = new QHBoxLayout;
  fila->setContentsMargins(0, 0, 0, 0);
  StringGridRuta = new QTableView(this);
  StringGridRuta->setObjectName("StringGridRuta");
  Modelo = new QStandardItemModel(0, 0, StringGridRuta);
  StringGridRuta->setModel(Modelo);
  StringGridRuta->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGridRuta->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGridRuta->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridRuta->verticalHeader()->hide();
  StringGridRuta->verticalHeader()->setDefaultSectionSize(kAlto_Fila);
  StringGridRuta->horizontalHeader()->setFixedHeight(kAlto_Fila);
  StringGridRuta->horizontalHeader()->setSectionsMovable(false);
  fila->addWidget(StringGridRuta, 1);
  PanelFlechas = new QWidget(this);
  auto* flechas = new QVBoxLayout(PanelFlechas);
  flechas->setContentsMargins(2, 2, 2, 2);
  BotSubir = new QToolButton(PanelFlechas);
  BotSubir->setObjectName("BotSubir");
  BotSubir->setArrowType(Qt::UpArrow);
  BotBajar = new QToolButton(PanelFlechas);
  BotBajar->setObjectName("BotBajar");
  BotBajar->setArrowType(Qt::DownArrow);
  flechas->addWidget(BotSubir);
  flechas->addWidget(BotBajar);
  flechas->addStretch(1);
  fila->addWidget(PanelFlechas);
  fuera->addLayout(fila, 1);
  LabelDistTotal = new QLabel(this);
  LabelDistTotal->setObjectName("LabelDistTotal");
  fuera->addWidget(LabelDistTotal);
  // OnMovido is optional and runs after the click handler returns, whether or not a waypoint
  // moved; true means up, false means down.
  connect(BotSubir, &QToolButton::clicked, this, [this] {
    BotSubirClick();
    if (OnMovido) OnMovido(true);
  });
  connect(BotBajar, &QToolButton::clicked, this, [this] {
    BotBajarClick();
    if (OnMovido) OnMovido(false);
  });
}

TFrame_Tabla_Rutas::~TFrame_Tabla_Rutas() = default;

void TFrame_Tabla_Rutas::Crea_Columnas() {
  campos_ = std::make_unique<TCampos>();
  for (int id : {1304, 1305, 1301, 1302, 1303}) campos_->Anyade_Campo(id);
  // This column is decided when the columns are built, so a later change of mode shows only after
  // another Muestra; Rellena alone keeps the old set.
  if (Es_Edicion_Vuelo()) campos_->Anyade_Campo(1307);
  const int n = campos_->Num_Elems();
  Modelo->setColumnCount(n);
  for (int c = 0; c < n; ++c) {
    const int id = campos_->Elem(c).Id;
    DString titulo;
    Nombre_Corto_Campo(id, titulo);
    QString cabecera = Q(titulo);
    if (Tipo_Magnitud_Campo(id) != 0) {
      const char* unidad = Nombre_Unidad_Campo(id);
      if (unidad && *unidad) cabecera += " [" + QString::fromUtf8(unidad) + "]";
    }
    Modelo->setHorizontalHeaderItem(c, new QStandardItem(cabecera));
    // No title is cut: a column is at least as wide as its title with the
    // header's margins.
    QFont negrita = StringGridRuta->horizontalHeader()->font();
    negrita.setBold(true);  // as some styles draw titles
    const int titulo_ancho = QFontMetrics(negrita).horizontalAdvance(cabecera) + 16;
    // The larger width wins: with a column width of 60 and a title of 50 pixels, 50 + 16 gives 66.
    StringGridRuta->setColumnWidth(c, std::max(Ancho_Columna_Campo(id), titulo_ancho));
  }
}

void TFrame_Tabla_Rutas::Muestra(TRuta* ruta) {
  ruta_ = ruta;
  Crea_Columnas();
  Rellena();
}

TRuta* TFrame_Tabla_Rutas::Ruta() const {
  // Only the pointers are compared, so a stored route that is no longer the current one is never
  // dereferenced. With no Fuente_Ruta set, the stored pointer is returned as it is.
  if (ruta_ && Fuente_Ruta && Fuente_Ruta() != ruta_) return nullptr;
  return ruta_;
}

void TFrame_Tabla_Rutas::Rellena() {
  // The earlier value is restored at the end instead of false, so a nested call doesn't clear the
  // flag for an outer one.
  const bool antes = Rellenando;
  Rellenando = true;
  TRuta* ruta = Ruta();
  const int n = ruta ? ruta->Num_Balizas() : 0;
  const int columnas = campos_->Num_Elems();
  // One blank row always follows the waypoints: 3 waypoints give 4 rows, and no route gives 1.
  Modelo->setRowCount(n + 1);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < columnas; ++c) {
      TValCampo v;
      QString texto;
      // The text whatever the answer: the waypoint number answers false with its text.
      ruta->Retorna_Val_Campo_Baliza(i, campos_->Elem(c).Id, v, false, false);
      texto = Q(v.Texto);
      texto.replace('\t', ' ');
      Modelo->setItem(i, c, new QStandardItem(texto));
    }
  for (int c = 0; c < columnas; ++c) Modelo->setItem(n, c, new QStandardItem(QString()));
  QString resumen;
  // With no route the summary stays empty, which clears the totals of the previous one.
  if (ruta) {
    TCampos totales;
    if (Distancia_Total) totales.Anyade_Campo(1201);
    totales.Anyade_Campo(1202);
    totales.Anyade_Campo(1203);
    DString texto;
    ruta->Texto_Campos(texto, totales, false);
    resumen = Q(texto);
  }
  LabelDistTotal->setText(resumen);
  StringGridRuta->viewport()->update();
  Rellenando = antes;
}

int TFrame_Tabla_Rutas::Indice_Actual() const {
  TRuta* ruta = Ruta();
  const QModelIndex actual = StringGridRuta->currentIndex();
  if (!actual.isValid() || !ruta) return -1;
  const int i = actual.row();
  // The blank last row is not a waypoint, so it answers -1, as does having no selection or no
  // route.
  return i < ruta->Num_Balizas() ? i : -1;
}

void TFrame_Tabla_Rutas::Pon_Fila(int indice) {
  TRuta* ruta = Ruta();
  // An index equal to the number of waypoints is accepted, as it selects the blank last row.
  if (!ruta || indice < 0 || indice > ruta->Num_Balizas()) return;
  StringGridRuta->setCurrentIndex(Modelo->index(indice, 0));
}

// Counts the header as a row, to match Texto_Celda: 3 waypoints give 4 model rows and a result of
// 5.
int TFrame_Tabla_Rutas::Num_Filas() const { return Modelo->rowCount() + 1; }

int TFrame_Tabla_Rutas::Num_Columnas() const { return Modelo->columnCount(); }

QString TFrame_Tabla_Rutas::Texto_Celda(int columna, int fila) const {
  if (fila == 0) {
    const QStandardItem* h = Modelo->horizontalHeaderItem(columna);
    return h ? h->text() : QString();
  }
  // Row 0 is the header here, so row 1 is the first waypoint, at model row 0.
  const QStandardItem* it = Modelo->item(fila - 1, columna);
  return it ? it->text() : QString();
}

void TFrame_Tabla_Rutas::BotSubirClick() {
  TRuta* ruta = Ruta();
  const int i = Indice_Actual();
  // The first waypoint can't go up, and the -1 for no usable selection stops here too.
  if (!ruta || i < 1 || i >= ruta->Num_Balizas()) return;
  ruta->Permuta_Balizas(i - 1, i);
  ruta->Marca_Modificado();
  Rellena();
  Pon_Fila(i - 1);
}

void TFrame_Tabla_Rutas::BotBajarClick() {
  TRuta* ruta = Ruta();
  const int i = Indice_Actual();
  // The last waypoint has nothing below to swap with: of 3, index 1 swaps with 2, while index 2
  // returns.
  if (!ruta || i < 0 || i >= ruta->Num_Balizas() - 1) return;
  ruta->Permuta_Balizas(i, i + 1);
  ruta->Marca_Modificado();
  Rellena();
  // The selection follows the waypoint, so repeated clicks keep moving the same one.
  Pon_Fila(i + 1);
}
