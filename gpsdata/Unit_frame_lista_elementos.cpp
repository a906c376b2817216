#include "Unit_frame_lista_elementos.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "Config_var.h"
#include "Elemento_gps.h"
#include "Unidades.h"
#include "Valor_campo.h"

namespace {

constexpr int kRol_Elemento = Qt::UserRole + 1;

QString Q_Lista(const char* t) { return QString::fromUtf8(t ? t : ""); }

}  // namespace

TFrame_Lista_Elementos::TFrame_Lista_Elementos(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Lista_Elementos");
  auto* caja = new QVBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  StringGrid = new QTableWidget(this);
  StringGrid->setObjectName("StringGrid");
  StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid->verticalHeader()->setVisible(false);
  StringGrid->verticalHeader()->setDefaultSectionSize(16);
  StringGrid->horizontalHeader()->setSectionsMovable(true);
  StringGrid->horizontalHeader()->setSectionsClickable(true);
  caja->addWidget(StringGrid);
  connect(StringGrid->horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int l, int de, int a) { Columna_Movida(l, de, a); });
  connect(StringGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int l, int, int nuevo) {
    if (rellenando_ || l < 0 || l >= Campos.Num_Elems()) return;
    Campos.Elem(l).Ancho = nuevo;
    if (OnColumnas) OnColumnas();
  });
  connect(StringGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int l) { Pulsa_Cabecera(StringGrid->horizontalHeader()->visualIndex(l)); });
  connect(StringGrid, &QTableWidget::cellClicked, this, [this](int, int) {
    if (OnClick) OnClick();
  });
  connect(StringGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
    if (OnDblClick) OnDblClick();
  });
}

TFrame_Lista_Elementos::~TFrame_Lista_Elementos() = default;

void TFrame_Lista_Elementos::Configura(TintConfig* campo_orden, TboolConfig* sentido_orden) {
  Ordenable = true;
  config_campo_ = campo_orden;
  config_sentido_ = sentido_orden;
  if (campo_orden) Campo_Orden = campo_orden->Valor();
  if (sentido_orden) Sentido = sentido_orden->Valor() ? 1 : -1;
}

void TFrame_Lista_Elementos::Pon_Cabecera() {
  rellenando_ = true;
  // The columns follow the field list's order again: the header's own
  // visual order is reset.
  StringGrid->setColumnCount(0);
  StringGrid->setColumnCount(Campos.Num_Elems());
  for (int i = 0; i < Campos.Num_Elems(); ++i) {
    TDatosCampo& c = Campos.Elem(i);
    DString t;
    Nombre_Corto_Campo(c.Id, t);
    const int tipo = Tipo_Magnitud_Campo(c.Id);
    const char* unidad = tipo ? Unidades.Nombre_Unidad_Usuario(tipo) : "";
    if (unidad && *unidad) t.Anade_Texto(" [").Anade_Texto(unidad).Anade_Texto("]");
    StringGrid->setHorizontalHeaderItem(i, new QTableWidgetItem(Q_Lista(t.Texto())));
    if (c.Ancho < 0) c.Ancho = Ancho_Columna_Campo(c.Id);
    if (c.Ancho > 0) StringGrid->setColumnWidth(i, c.Ancho);
  }
  const int col = Campos.Busca_Campo(Campo_Orden);
  StringGrid->horizontalHeader()->setSortIndicatorShown(col >= 0);
  if (col >= 0) StringGrid->horizontalHeader()->setSortIndicator(col, Sentido > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  rellenando_ = false;
}

void TFrame_Lista_Elementos::Rellena() {
  rellenando_ = true;
  StringGrid->clearContents();
  StringGrid->setRowCount(Elementos.Num_Elems());
  for (int f = 0; f < Elementos.Num_Elems(); ++f) {
    TElementoGPS* e = &Elementos.Elem(f);
    for (int c = 0; c < Campos.Num_Elems(); ++c) {
      TValCampo v;
      e->Retorna_Val_Campo_Global(Campos.Elem(c).Id, v, false, false);
      v.Texto.Sustituye_Caracter('\t', ' ');
      auto* item = new QTableWidgetItem(v.Data ? QString() : Q_Lista(v.Texto.Texto()));
      item->setData(kRol_Elemento, QVariant::fromValue<quintptr>(quintptr(e)));
      StringGrid->setItem(f, c, item);
    }
    if (Campos.Num_Elems() == 0) {
      auto* item = new QTableWidgetItem;
      item->setData(kRol_Elemento, QVariant::fromValue<quintptr>(quintptr(e)));
      StringGrid->setVerticalHeaderItem(f, item);
    }
  }
  rellenando_ = false;
}

void TFrame_Lista_Elementos::Ordena(TElementoGPS* mantener) {
  if (!mantener) mantener = Elemento_Actual();
  if (Campo_Orden >= 0) {
    const int tipo = Tipo_Magnitud_Campo(Campo_Orden);
    const bool texto = tipo == 0 || tipo == 6;
    const int n = Elementos.Num_Elems();
    std::vector<TValCampo> valores(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) Elementos.Elem(i).Retorna_Val_Campo_Global(Campo_Orden, valores[size_t(i)], true, false);
    auto antes = [&](int a, int b) {
      const TValCampo &x = valores[size_t(a)], &y = valores[size_t(b)];
      if (texto) {
        const int cmp = x.Texto.Compara(y.Texto);
        return Sentido > 0 ? cmp < 0 : cmp > 0;
      }
      return Sentido > 0 ? x.Valor() < y.Valor() : x.Valor() > y.Valor();
    };
    for (int i = 0; i < n; ++i) {
      int ext = i;
      for (int j = i + 1; j < n; ++j)
        if (antes(j, ext)) ext = j;
      if (ext != i) {
        Elementos.Intercambia_Elems(i, ext);
        std::swap(valores[size_t(i)], valores[size_t(ext)]);
      }
    }
  }
  Rellena();
  Selecciona_Elemento(mantener);
}

void TFrame_Lista_Elementos::Pulsa_Cabecera(int columna) {
  if (!Ordenable || columna < 0 || columna >= Campos.Num_Elems()) return;
  const int id = Campos.Elem(columna).Id;
  if (id == Campo_Orden) {
    Sentido = -Sentido;
  } else {
    Campo_Orden = id;
    Sentido = 1;
  }
  if (config_campo_) config_campo_->Set_Valor(Campo_Orden);
  if (config_sentido_) config_sentido_->Set_Valor(Sentido > 0);
  StringGrid->horizontalHeader()->setSortIndicatorShown(true);
  Ordena(nullptr);
}

void TFrame_Lista_Elementos::Selecciona_Elemento(TElementoGPS* elem) {
  for (int f = 0; elem && f < Elementos.Num_Elems(); ++f)
    if (&Elementos.Elem(f) == elem) {
      StringGrid->setCurrentCell(f, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      return;
    }
}

TElementoGPS* TFrame_Lista_Elementos::Elemento_Actual() const {
  const int f = StringGrid->currentRow();
  if (f < 0 || f >= Elementos.Num_Elems()) return nullptr;
  return &const_cast<VectorP<TElementoGPS>&>(Elementos).Elem(f);
}

int TFrame_Lista_Elementos::Num_Seleccionadas() const {
  return StringGrid->selectionModel() ? StringGrid->selectionModel()->selectedRows().size() : 0;
}

void TFrame_Lista_Elementos::Aplica_Colores(bool noche) {
  QPalette p = QApplication::palette();
  if (noche) {
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
  }
  StringGrid->setPalette(p);
}

void TFrame_Lista_Elementos::FrameMouseWheel(QWheelEvent* e) {
  if (!e) return;
  QApplication::sendEvent(StringGrid->viewport(), e);
}

void TFrame_Lista_Elementos::Columna_Movida(int, int de, int a) {
  if (rellenando_ || de == a || de < 0 || a < 0 || de >= Campos.Num_Elems() || a >= Campos.Num_Elems()) return;
  // The field list follows the visual order; the table is rebuilt in it so
  // that logical and visual columns stay the same.
  TDatosCampo* c = Campos.Suelta_Indice(de);
  Campos.Inserta(c, a);
  // The header is rebuilt once its own move has finished.
  QTimer::singleShot(0, this, [this] {
    TElementoGPS* actual = Elemento_Actual();
    Pon_Cabecera();
    Rellena();
    Selecciona_Elemento(actual);
  });
  if (OnColumnas) OnColumnas();
}
