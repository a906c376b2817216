/*
 * Shows GPS elements in a table, a column for each field in Campos, and sorts, reorders and
 * exports them. No cell text is stored: the model asks the frame, which asks the element, so a
 * change in Elementos needs Rellena and a change in Campos needs Pon_Cabecera before the view
 * follows. A click on a heading comes through eventFilter to Pulsa_Cabecera, which sets the sort
 * field and direction and runs Ordena, ending in Rellena. `filas_llenas_` limits which rows show
 * an element. `rellenando_` keeps the frame's own header changes from being taken for the user's.
 */
#include "Unit_frame_lista_elementos.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Color_ig.h"
#include "Config_gps.h"
#include "Config_var.h"
#include "Dibmask_ig.h"
#include "Elemento_gps.h"
#include "Fichero_qor.h"
#include "Idc_vector.h"
#include "Objetos_idc.h"
#include "Pagina_web_tabla.h"
#include "Plat_shell.h"
#include "Unidades.h"
#include "Valor_campo.h"

namespace {

QString Q_Lista(const char* t) { return QString::fromUtf8(t ? t : ""); }

// Fields whose value may carry a picture (a bitmap with mask).
bool Campo_Con_Imagen(int id) { return id == 703 || id == 149 || id == 903 || id == 211; }

// TColorIG keeps red in the low byte: 0x00FF8040 gives red 64, green 128, blue 255.
QColor Color_Q(TColorIG c) { return QColor(c.valor & 0xFF, (c.valor >> 8) & 0xFF, (c.valor >> 16) & 0xFF); }

}  // namespace

TRectIG Triangulo_Orden(const TRectIG& celda) {
  // The margin is a quarter of the cell's height and the width 2.3 times that: a cell 16 high
  // gives a margin of 4 and a triangle 9 wide and 8 high.
  const int c = (celda.bottom - celda.top) / 4;
  const int ancho = int(std::lround(2.3 * c));
  return TRectIG(celda.left + c, celda.top + c, celda.left + c + ancho, celda.bottom - c);
}

// The cells are read from the elements when the view asks for them.
class TModeloListaElementos : public QAbstractTableModel {
 public:
  explicit TModeloListaElementos(TFrame_Lista_Elementos* f) : QAbstractTableModel(f), f_(f) {}
  // Num_Filas counts the heading as a row, hence the -1; a valid parent gets 0 because a table's
  // cells have no children.
  int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : f_->Num_Filas() - 1; }
  int columnCount(const QModelIndex& p = QModelIndex()) const override {
    return p.isValid() ? 0 : f_->Campos.Num_Elems();
  }
  QVariant data(const QModelIndex& i, int rol) const override {
    if (rol != Qt::DisplayRole || !i.isValid()) return QVariant();
    // Model row 0 is row 1 for Texto_Celda, which reserves 0 for the heading.
    return f_->Texto_Celda(i.row() + 1, i.column());
  }
  QVariant headerData(int seccion, Qt::Orientation o, int rol) const override {
    if (o != Qt::Horizontal || rol != Qt::DisplayRole) return QVariant();
    return f_->Cabecera(seccion);
  }
  // The model has no data of its own, so a reset is how the view learns that rows, columns or
  // texts have changed; it also clears the current row and the selection.
  void Reinicia() {
    beginResetModel();
    endResetModel();
  }

 private:
  TFrame_Lista_Elementos* f_;
};

// Headings on the button face, black text 3 px in; the sort column's
// triangle before the text.
class TCabeceraLista : public QHeaderView {
 public:
  TCabeceraLista(TFrame_Lista_Elementos* f, QWidget* padre) : QHeaderView(Qt::Horizontal, padre), f_(f) {}

 protected:
  void paintSection(QPainter* p, const QRect& r, int seccion) const override {
    if (!r.isValid()) return;
    p->save();
    p->fillRect(r, palette().color(QPalette::Button));
    p->setPen(palette().color(QPalette::Mid));
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    int x = r.left() + 3;
    if (seccion >= 0 && seccion < f_->Campos.Num_Elems() && f_->Campo_Orden >= 0 &&
        f_->Campos.Elem(seccion).Id == f_->Campo_Orden) {
      const TRectIG t = Triangulo_Orden(TRectIG(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
      QPolygon tri;
      if (f_->Sentido > 0)
        tri << QPoint(t.left, t.bottom) << QPoint(t.right, t.bottom) << QPoint((t.left + t.right) / 2, t.top);
      else
        tri << QPoint(t.left, t.top) << QPoint(t.right, t.top) << QPoint((t.left + t.right) / 2, t.bottom);
      p->setPen(Qt::darkGray);
      p->setBrush(Qt::darkGray);
      p->drawPolygon(tri);
      // In a heading 16 high the triangle ends 13 px in and the text starts at 3 + 9 + 4 = 16.
      x += (t.right - t.left) + 4;
    }
    p->setPen(Qt::black);
    p->drawText(QRect(x, r.top() + 1, r.right() - x, r.height() - 1), Qt::AlignLeft | Qt::AlignTop,
                f_->Cabecera(seccion));
    p->restore();
  }

 private:
  TFrame_Lista_Elementos* f_;
};

// Colour cells, pictures and the elements' own text colours.
class TDelegadoListaElementos : public QStyledItemDelegate {
 public:
  TDelegadoListaElementos(TFrame_Lista_Elementos* f) : QStyledItemDelegate(f), f_(f) {}

  void paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const override {
    const int indice = i.row();
    const int columna = i.column();
    if (indice >= f_->filas_llenas_ || columna < 0 || columna >= f_->Campos.Num_Elems()) {
      QStyledItemDelegate::paint(p, op, i);
      return;
    }
    TElementoGPS* e = &f_->Elementos.Elem(indice);
    const int id = f_->Campos.Elem(columna).Id;
    if (Tipo_Magnitud_Campo(id) == MAGNITUD_COLOR) {
      const QString t = i.data().toString();
      // The cell's text is the colour as a decimal number; 255 is pure red. Nothing else is
      // painted, so such a cell shows no selection colour, and its last pixel column and row are
      // left free.
      const TColorIG c(uint32_t(std::strtoul(t.toUtf8().constData(), nullptr, 10)));
      p->fillRect(op.rect.adjusted(0, 0, -1, -1), Color_Q(c));
      return;
    }
    if (Campo_Con_Imagen(id) && f_->Tiene(e)) {
      TValCampo v;
      // The picture is fetched at painting time. Texto_Celda returns an empty text for the same
      // field when Data is set, which is why the base painting below draws none.
      e->Retorna_Val_Campo_Global(id, v, false, false);
      if (v.Data) {
        QStyledItemDelegate::paint(p, op, i);  // background and selection, no text
        Pinta_Imagen(p, op.rect, *static_cast<TDibIGyMask*>(v.Data));
        return;
      }
    }
    if (f_->Visor && f_->Tiene(e)) {
      // 0 means the element has no colour of its own. Both text roles are set, so the colour also
      // holds in a selected row.
      const int color = e->Colores_Celda();
      if (color) {
        QStyleOptionViewItem o(op);
        o.palette.setColor(QPalette::Text, Color_Q(TColorIG(uint32_t(color))));
        o.palette.setColor(QPalette::HighlightedText, Color_Q(TColorIG(uint32_t(color))));
        QStyledItemDelegate::paint(p, o, i);
        return;
      }
    }
    QStyledItemDelegate::paint(p, op, i);
  }

 private:
  // At the cell's top left: scaled to the cell height keeping its
  // proportions when taller, else at its own size 1 px in; through its mask.
  static void Pinta_Imagen(QPainter* p, const QRect& celda, const TDibIGyMask& dib) {
    if (dib.Esta_Vacia() || celda.width() <= 0 || celda.height() <= 0) return;
    QImage imagen(celda.size(), QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(&imagen));
    if (!h) return;
    {
      // The canvas has to be gone before Libera_HDC frees its handle, so it lives in this block
      // and is unhooked from `dc` first.
      TCanvasIG canvas(h);
      IDCdir dc(celda.width(), celda.height());
      dc.Set_Canvas(&canvas);
      const int w = dib.Ancho(), a = dib.Alto();
      const TRectIG origen(0, 0, w, a);
      // A picture 48 by 24 in a cell 16 high becomes 32 by 16. The max keeps a very narrow one at
      // least 1 px wide: 1 by 40 would otherwise come out as 0.
      const TRectIG destino = a > celda.height() ? TRectIG(0, 0, std::max(1, w * celda.height() / a), celda.height())
                                                 : TRectIG(1, 1, 1 + w, 1 + a);
      if (dib.Mascara_Pintar().Vacio())
        dc.Pinta_Dib(destino, origen, dib.Imagen_Pintar());
      else
        dib.Pinta(dc, destino, origen);
      dc.Set_Canvas(nullptr);
    }
    Libera_HDC(h);
    p->drawImage(celda.topLeft(), imagen);
  }

  TFrame_Lista_Elementos* f_;
};

TFrame_Lista_Elementos::TFrame_Lista_Elementos(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Lista_Elementos");
  auto* caja = new QHBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  caja->setSpacing(0);
  modelo_ = new TModeloListaElementos(this);
  StringGrid = new QTableView(this);
  StringGrid->setObjectName("StringGrid");
  // The custom header goes in before the header settings below, which would otherwise land on the
  // header it replaces.
  StringGrid->setHorizontalHeader(new TCabeceraLista(this, StringGrid));
  StringGrid->setModel(modelo_);
  StringGrid->setItemDelegate(new TDelegadoListaElementos(this));
  StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid->setWordWrap(false);
  StringGrid->verticalHeader()->setVisible(false);
  StringGrid->verticalHeader()->setDefaultSectionSize(16);
  StringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid->horizontalHeader()->setSectionsMovable(true);
  // Qt's own section clicks stay off: Raton_Cabecera tells a click from a column move or resize by
  // itself.
  StringGrid->horizontalHeader()->setSectionsClickable(false);
  StringGrid->horizontalHeader()->setHighlightSections(false);
  StringGrid->setMouseTracking(true);
  caja->addWidget(StringGrid, 1);

  PanelBotonesUpDown = new QWidget(this);
  PanelBotonesUpDown->setObjectName("PanelBotonesUpDown");
  PanelBotonesUpDown->setFixedWidth(38);
  auto* botones = new QVBoxLayout(PanelBotonesUpDown);
  botones->setContentsMargins(3, 3, 3, 3);
  BotSubir = new QPushButton(PanelBotonesUpDown);
  BotSubir->setObjectName("BotSubir");
  BotSubir->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  BotBajar = new QPushButton(PanelBotonesUpDown);
  BotBajar->setObjectName("BotBajar");
  BotBajar->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  botones->addWidget(BotSubir);
  botones->addWidget(BotBajar);
  botones->addStretch(1);
  caja->addWidget(PanelBotonesUpDown);
  PanelBotonesUpDown->hide();
  connect(BotSubir, &QPushButton::clicked, this, [this] { BotSubirClick(); });
  connect(BotBajar, &QPushButton::clicked, this, [this] { BotBajarClick(); });

  QHeaderView* cabecera = StringGrid->horizontalHeader();
  connect(cabecera, &QHeaderView::sectionMoved, this, [this](int l, int de, int a) { Columna_Movida(l, de, a); });
  connect(cabecera, &QHeaderView::sectionResized, this, [this](int, int, int) {
    if (!rellenando_) Guarda_Anchos();
  });
  cabecera->viewport()->installEventFilter(this);
  StringGrid->viewport()->installEventFilter(this);
  connect(StringGrid, &QTableView::clicked, this, [this](const QModelIndex&) {
    if (OnClick) OnClick();
  });
  connect(StringGrid, &QTableView::doubleClicked, this, [this](const QModelIndex&) {
    if (OnDblClick) OnDblClick();
  });
}

TFrame_Lista_Elementos::~TFrame_Lista_Elementos() {
  // The view asks the frame for headings and cells until it is gone: it
  // goes before the frame's members.
  StringGrid->horizontalHeader()->viewport()->removeEventFilter(this);
  StringGrid->viewport()->removeEventFilter(this);
  delete StringGrid;
}

// Either setting may be null; then the present value stays and later heading clicks are not saved
// for it.
void TFrame_Lista_Elementos::Configura(TintConfig* campo_orden, TboolConfig* sentido_orden) {
  Ordenable = true;
  config_campo_ = campo_orden;
  config_sentido_ = sentido_orden;
  if (campo_orden) Campo_Orden = campo_orden->Valor();
  if (sentido_orden) Sentido = sentido_orden->Valor() ? 1 : -1;
  if (isVisible() && StringGrid->isVisible()) StringGrid->setFocus();
}

// Texts and missing widths are worked out before the reset, since the reset makes the header ask
// for its texts; widths are applied after it, once the sections exist again.
void TFrame_Lista_Elementos::Pon_Cabecera() {
  rellenando_ = true;
  cabeceras_.clear();
  for (int i = 0; i < Campos.Num_Elems(); ++i) {
    TDatosCampo& c = Campos.Elem(i);
    DString t;
    Nombre_Corto_Campo(c.Id, t);
    const int tipo = Tipo_Magnitud_Campo(c.Id);
    const char* unidad = tipo ? Unidades.Nombre_Unidad_Usuario(tipo) : "";
    if (Unidades_Cabecera && unidad && *unidad) t.Anade_Texto(" [").Anade_Texto(unidad).Anade_Texto("]");
    cabeceras_.push_back(Q_Lista(t.Texto()));
    // A negative width means not set yet and takes the field's default; 0 is left alone and no
    // width is applied for it.
    if (c.Ancho < 0) c.Ancho = Ancho_Columna_Campo(c.Id);
  }
  // The columns follow the field list's order again: the header's own
  // visual order is reset.
  modelo_->Reinicia();
  QHeaderView* h = StringGrid->horizontalHeader();
  // Places logical section i at visual i from the left, so those already placed do not move again:
  // with sections shown as 0 2 1, step 1 moves visual 2 to 1. The sectionMoved signals this causes
  // are ignored through `rellenando_`.
  for (int i = 0; i < h->count(); ++i)
    if (h->visualIndex(i) != i) h->moveSection(h->visualIndex(i), i);
  for (int i = 0; i < Campos.Num_Elems(); ++i)
    if (Campos.Elem(i).Ancho > 0) StringGrid->setColumnWidth(i, Campos.Elem(i).Ancho);
  rellenando_ = false;
}

// Unlike the on-screen heading, takes Nombre_Campo and adds the unit whatever Unidades_Cabecera
// says, with no space before the bracket.
DString TFrame_Lista_Elementos::Cabecera_Exportacion(int id) {
  DString t;
  Nombre_Campo(id, t);
  const int tipo = Tipo_Magnitud_Campo(id);
  const char* unidad = tipo ? Unidades.Nombre_Unidad_Usuario(tipo) : "";
  if (unidad && *unidad) t.Anade_Texto("[").Anade_Texto(unidad).Anade_Texto("]");
  return t;
}

// At least 2, so an empty list shows one blank row: 0 elements give 2, the heading and the blank;
// 5 elements give 6.
int TFrame_Lista_Elementos::Num_Filas() const { return std::max(2, Elementos.Num_Elems() + 1); }

QString TFrame_Lista_Elementos::Cabecera(int columna) const {
  return columna >= 0 && columna < int(cabeceras_.size()) ? cabeceras_[size_t(columna)] : QString();
}

// A picture field yields an empty text, because the delegate paints it. Rows that Rellena did not
// count as filled are empty as well.
QString TFrame_Lista_Elementos::Texto_Celda(int fila, int columna) const {
  const int indice = fila - 1;
  if (indice < 0 || indice >= filas_llenas_ || columna < 0 || columna >= Campos.Num_Elems()) return QString();
  TElementoGPS& e = const_cast<VectorP<TElementoGPS>&>(Elementos).Elem(indice);
  TValCampo v;
  e.Retorna_Val_Campo_Global(Campos.Elem_Const(columna).Id, v, false, false);
  if (v.Data) return QString();
  v.Texto.Sustituye_Caracter('\t', ' ');
  return Q_Lista(v.Texto.Texto());
}

// Counts the leading elements that Tiene accepts and stops at the first refusal; those after it
// show as blank rows even if Tiene would take them. The reset clears the selection, so
// `seleccionar` is looked up by address and selected afterwards; null, or an element not in the
// list, leaves no current row.
void TFrame_Lista_Elementos::Rellena(TElementoGPS* seleccionar) {
  rellenando_ = true;
  filas_llenas_ = 0;
  while (filas_llenas_ < Elementos.Num_Elems() && Tiene(&Elementos.Elem(filas_llenas_))) ++filas_llenas_;
  modelo_->Reinicia();
  rellenando_ = false;
  Pon_Fila(Indice_De(seleccionar));
}

void TFrame_Lista_Elementos::Rellena_Indice(int indice) {
  Rellena(indice >= 0 && indice < Elementos.Num_Elems() ? &Elementos.Elem(indice) : nullptr);
}

// The selection rule of the heading sort: each pass takes the first extreme
// of what is left (the first minimum ascending, the first maximum descending)
// and swaps it into place.
template <typename T>
void TFrame_Lista_Elementos::Ordena_Seleccion(std::vector<T>& claves) {
  // Not a stable sort: ascending, 2a 2b 1 swaps the 1 with 2a and gives 1 2b 2a. Elements and keys
  // are swapped together, so key i still belongs to element i in the next pass.
  const int n = int(claves.size());
  for (int i = 0; i < n; ++i) {
    int extremo = i;
    if (Sentido > 0) {
      for (int j = i + 1; j < n; ++j)
        if (claves[size_t(j)] < claves[size_t(extremo)]) extremo = j;
    } else {
      for (int j = i + 1; j < n; ++j)
        if (claves[size_t(j)] > claves[size_t(extremo)]) extremo = j;
    }
    if (extremo != i) {
      Elementos.Intercambia_Elems(i, extremo);
      std::swap(claves[size_t(i)], claves[size_t(extremo)]);
    }
  }
}

void TFrame_Lista_Elementos::Ordena(TElementoGPS* mantener) {
  // Taken before the sort, while the current row still points to that element.
  if (!mantener) mantener = Elemento_Actual();
  // Without a sort field the order stays; the owners still count on the refill.
  if (Campo_Orden < 0) {
    Rellena(mantener);
    return;
  }
  const int tipo = Tipo_Magnitud_Campo(Campo_Orden);
  const bool texto = tipo == 0 || tipo == 6;
  const int n = Elementos.Num_Elems();
  // Each sort key is read once and replaced by its rank among the keys, so
  // that the selection rule below compares integers; equal keys share a rank,
  // so the rule's choices (and with them the order) are those over the keys.
  std::vector<DString> textos(texto ? size_t(n) : 0);
  std::vector<double> numeros(texto ? 0 : size_t(n));
  bool sin_nan = true;
  for (int i = 0; i < n; ++i) {
    TValCampo v;
    Elementos.Elem(i).Retorna_Val_Campo_Global(Campo_Orden, v, true, false);
    if (texto) {
      textos[size_t(i)] = v.Texto;
    } else {
      numeros[size_t(i)] = v.Valor();
      sin_nan = sin_nan && !std::isnan(numeros[size_t(i)]);
    }
  }
  // A NaN is neither before nor after anything: no rank can stand for it.
  if (!texto && !sin_nan) {
    // Every ordering comparison with a NaN is false, which breaks the ordering std::sort requires.
    // The plain rule leaves a NaN where it is: ascending, 3 NaN 1 becomes 1 NaN 3.
    Ordena_Seleccion(numeros);
  } else {
    std::vector<int> orden(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) orden[size_t(i)] = i;
    auto menor = [&](int a, int b) {
      return texto ? textos[size_t(a)].Compara(textos[size_t(b)]) < 0 : numeros[size_t(a)] < numeros[size_t(b)];
    };
    std::sort(orden.begin(), orden.end(), menor);
    std::vector<int> rangos(static_cast<size_t>(n));
    // Keys 5 2 5 9 get ranks 1 0 1 2. The rank grows only where a key is really greater than the
    // one before, so how std::sort arranges equal keys does not matter. Ranks rise with the key in
    // both directions; Ordena_Seleccion applies Sentido.
    int rango = 0;
    for (size_t k = 0; k < orden.size(); ++k) {
      if (k > 0 && menor(orden[k - 1], orden[k])) ++rango;
      rangos[size_t(orden[k])] = rango;
    }
    Ordena_Seleccion(rangos);
  }
  Rellena(mantener);
  StringGrid->viewport()->update();
  StringGrid->horizontalHeader()->viewport()->update();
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
  Ordena(nullptr);
}

// Compares addresses without reading through `elem`; one that is not in the list gives -1.
int TFrame_Lista_Elementos::Indice_De(const TElementoGPS* elem) const {
  if (!elem) return -1;
  for (int i = 0; i < Elementos.Num_Elems(); ++i)
    if (&Elementos.Elem_Const(i) == elem) return i;
  return -1;
}

void TFrame_Lista_Elementos::Pon_Fila(int indice) {
  if (indice < 0 || indice >= modelo_->rowCount()) return;
  StringGrid->setCurrentIndex(modelo_->index(indice, 0));
  StringGrid->selectionModel()->select(modelo_->index(indice, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  StringGrid->scrollTo(modelo_->index(indice, 0));
}

TElementoGPS* TFrame_Lista_Elementos::Elemento_Actual() const {
  const int f = StringGrid->currentIndex().row();
  // The blank row of an empty list can be current; it and the rows past the filled ones give null.
  if (f < 0 || f >= filas_llenas_ || f >= Elementos.Num_Elems()) return nullptr;
  return &const_cast<VectorP<TElementoGPS>&>(Elementos).Elem(f);
}

// Unlike Elemento_Actual, also accepts a row that Rellena left blank, as long as an element stands
// at that index.
int TFrame_Lista_Elementos::Indice_Actual() const {
  const int f = StringGrid->currentIndex().row();
  return f >= 0 && f < Elementos.Num_Elems() ? f : -1;
}

int TFrame_Lista_Elementos::Num_Seleccionados() const {
  return StringGrid->selectionModel() ? int(StringGrid->selectionModel()->selectedRows().size()) : 0;
}

bool TFrame_Lista_Elementos::Esta_Seleccionado(const TElementoGPS* elem) const {
  const int i = Indice_De(elem);
  return i >= 0 && StringGrid->selectionModel() && StringGrid->selectionModel()->isRowSelected(i, QModelIndex());
}

int TFrame_Lista_Elementos::Columna_Raton() const { return StringGrid->columnAt(ultimo_raton_.x()); }

void TFrame_Lista_Elementos::Muestra_Botones() { PanelBotonesUpDown->show(); }

void TFrame_Lista_Elementos::Aplica_Colores() { Aplica_Colores(config && config->Vision_Nocturna.Valor()); }

void TFrame_Lista_Elementos::Aplica_Colores(bool noche) {
  QPalette p = QApplication::palette();
  if (noche) {
    for (QPalette::ColorRole r : {QPalette::Base, QPalette::Window, QPalette::Button, QPalette::AlternateBase})
      p.setColor(r, Qt::black);
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) p.setColor(r, Qt::white);
  } else {
    // By day the cells take the palette's button colour, the same role TCabeceraLista uses to fill
    // the headings.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    p.setColor(QPalette::Text, p.color(QPalette::WindowText));
  }
  StringGrid->setPalette(p);
}

// With row 0 or none current nothing happens. The swap comes before the refill, which selects the
// element at its new row, so repeated clicks keep carrying it up. OnMueve is told last, with the
// old and the new index: from row 3, the pair 3 and 2.
void TFrame_Lista_Elementos::BotSubirClick() {
  const int i = Indice_Actual();
  if (i < 1) return;
  Elementos.Intercambia_Elems(i, i - 1);
  Rellena_Indice(i - 1);
  if (OnMueve) OnMueve(this, i, i - 1);
}

void TFrame_Lista_Elementos::BotBajarClick() {
  const int i = Indice_Actual();
  if (i < 0 || i > Elementos.Num_Elems() - 2) return;
  Elementos.Intercambia_Elems(i, i + 1);
  Rellena_Indice(i + 1);
  if (OnMueve) OnMueve(this, i, i + 1);
}

// Moves the current row instead of scrolling freely, one row for each event, and stops at the
// first and last rows.
void TFrame_Lista_Elementos::FrameMouseWheel(QWheelEvent* e) {
  if (!e) return;
  const int f = StringGrid->currentIndex().row();
  if (f < 0) return;
  const int ultima = modelo_->rowCount() - 1;
  const int nueva = e->angleDelta().y() > 0 ? std::max(0, f - 1) : std::min(ultima, f + 1);
  Pon_Fila(nueva);
  e->accept();
}

// Column i is field i, so widths go straight into Campos, where the next Pon_Cabecera finds them.
// OnColumnas runs once, and only when a width differs.
void TFrame_Lista_Elementos::Guarda_Anchos() {
  bool cambio = false;
  for (int i = 0; i < Campos.Num_Elems(); ++i) {
    const int ancho = StringGrid->columnWidth(i);
    if (ancho != Campos.Elem(i).Ancho) {
      Campos.Elem(i).Ancho = ancho;
      cambio = true;
    }
  }
  if (cambio && OnColumnas) OnColumnas();
}

void TFrame_Lista_Elementos::Raton_Cabecera(QEvent* e) {
  auto* m = static_cast<QMouseEvent*>(e);
  if (m->button() != Qt::LeftButton) return;
  const QPoint p = m->position().toPoint();
  if (e->type() == QEvent::MouseButtonPress) {
    armado_ = Ordenable;
    punto_pulsado_ = p;
    return;
  }
  // A release exactly where the press was: a click, not a drag or a resize.
  const bool click = armado_ && p == punto_pulsado_;
  armado_ = false;
  if (!click) return;
  const int logica = StringGrid->horizontalHeader()->logicalIndexAt(p);
  if (logica >= 0) Pulsa_Cabecera(StringGrid->horizontalHeader()->visualIndex(logica));
}

bool TFrame_Lista_Elementos::eventFilter(QObject* objeto, QEvent* e) {
  const QEvent::Type t = e->type();
  if (objeto == StringGrid->horizontalHeader()->viewport()) {
    // Not consumed: the header still needs these events to move and resize columns.
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease) Raton_Cabecera(e);
    if (t == QEvent::MouseMove) ultimo_raton_ = static_cast<QMouseEvent*>(e)->position().toPoint();
  } else if (objeto == StringGrid->viewport()) {
    if (t == QEvent::MouseMove || t == QEvent::MouseButtonPress)
      ultimo_raton_ = static_cast<QMouseEvent*>(e)->position().toPoint();
    if (t == QEvent::Wheel) {
      auto* w = static_cast<QWheelEvent*>(e);
      // With a current row the wheel moves it and the view must not scroll as well; without one
      // the view handles the wheel itself.
      if (StringGrid->currentIndex().row() >= 0) {
        FrameMouseWheel(w);
        return true;
      }
    }
  }
  return QWidget::eventFilter(objeto, e);
}

void TFrame_Lista_Elementos::Columna_Movida(int, int de, int a) {
  if (rellenando_ || de == a || de < 0 || a < 0 || de >= Campos.Num_Elems() || a >= Campos.Num_Elems()) return;
  // The field list follows the visual order; the table is rebuilt in it so
  // that logical and visual columns stay the same.
  TDatosCampo* c = Campos.Suelta_Indice(de);
  Campos.Inserta(c, a);
  // The header is rebuilt once its own move has finished.
  QTimer::singleShot(0, this, [this] {
    // Read first, because the reset in Pon_Cabecera clears the current row.
    TElementoGPS* actual = Elemento_Actual();
    Pon_Cabecera();
    Rellena(actual);
  });
  if (OnColumnas) OnColumnas();
}

std::function<bool(DString& fichero)> TFrame_Lista_Elementos::Pide_Fichero_Web;

bool TFrame_Lista_Elementos::Escribe_Web(const char* fichero) const {
  TPaginaWEBTabla pagina("List");
  for (int i = 0; i < Campos.Num_Elems(); ++i) {
    const int id = Campos.Elem_Const(i).Id;
    pagina.Anade_Columna(Cabecera_Exportacion(id).Texto(), Ancho_Columna_Campo(id));
  }
  for (int f = 0; f < Elementos.Num_Elems(); ++f) {
    TElementoGPS& e = const_cast<VectorP<TElementoGPS>&>(Elementos).Elem(f);
    // Stops by the same test as Rellena, at the first element that Tiene refuses.
    if (!Tiene(&e)) break;
    DString fila;
    for (int i = 0; i < Campos.Num_Elems(); ++i) {
      TValCampo v;
      e.Retorna_Val_Campo_Global(Campos.Elem_Const(i).Id, v, false, false);
      // A tab ends each cell in the row text, so one inside a value would push the rest a column
      // to the right.
      v.Texto.Sustituye_Caracter('\t', ' ');
      fila.Anade(v.Texto);
      fila.Anade_Texto("\t");
    }
    pagina.Anade_Fila(fila.Texto());
  }
  return pagina.Graba(fichero);
}

bool TFrame_Lista_Elementos::Exporta_Web() {
  DString fichero;
  // Tested in this order: without a handler, on a refusal or with an empty name, nothing is
  // written.
  if (!Pide_Fichero_Web || !Pide_Fichero_Web(fichero) || fichero.Es_Vacia()) return false;
  if (!Escribe_Web(fichero.Texto())) return false;
  plat::Shell_Open(fichero.Texto());
  return true;
}
