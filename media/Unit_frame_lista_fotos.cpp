/*
 * Shows the photos of one folder as a list of owner-drawn rows, each with a preview, file name,
 * capture date and time, and position. Loading a folder stores each photo's address in its row;
 * the delegate hands painting back to the frame, which reads the photo afresh on every paint, so a
 * repaint is enough to show changed data. Clicks, double clicks and context menus leave through
 * the On... callbacks, while selection made elsewhere comes in through the follow method. The
 * frame's size decides the column count, which the delegate turns into cell width.
 */
#include "Unit_frame_lista_fotos.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <string>

#include "Cjto_fotos.h"
#include "Dstring.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Temps.h"
#include "Unit_frame_delegado_fila.h"
#include "Unit_frame_lisbox_iconos.h"
#include "Vector_comandas.h"

namespace {

constexpr TColorIG kColor_Seleccion = TColorIG::TColorIG_RGB(0, 0, 170);

// The file name without its folder.
std::string Nombre_Sin_Carpeta(const char* fichero) {
  // Both separators count: "a/b\c.jpg" gives "c.jpg". A name without a separator comes back whole,
  // and null gives an empty string.
  std::string n = fichero ? fichero : "";
  const size_t p = n.find_last_of("/\\");
  return p == std::string::npos ? n : n.substr(p + 1);
}

}  // namespace

class TFrame_Lista_Fotos::TDelegado : public TDelegadoFilaIDC {
 public:
  TDelegado(TFrame_Lista_Fotos* frame, QObject* padre) : TDelegadoFilaIDC(padre), frame_(frame) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int ancho = frame_->ListBox->viewport()->width();
    const int columnas = frame_->Multicolumna() && frame_->Num_Columnas() > 1 ? frame_->Num_Columnas() : 1;
    // The division rounds down so the columns fit side by side: a 1000 pixel viewport with 3
    // columns gives cells of 333. The minimum of 1 covers a viewport that has no width yet.
    return QSize(std::max(1, ancho / columnas), TFrame_Lista_Fotos::Alto_Fila);
  }

 private:
  void Dibuja_Fila(IDC& dc, int fila, const TRectIG& r, int estado) const override {
    frame_->Dibuja_Fila(dc, fila, r, (estado & ODS_SELECTED) != 0);
  }
  TFrame_Lista_Fotos* frame_;
};

TFrame_Lista_Fotos::TFrame_Lista_Fotos(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Lista_Fotos");
  setProperty("clase_frame", "TFrame_Lista_Fotos");
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  ListBox = new QListWidget(this);
  ListBox->setObjectName("ListBox");
  ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox->setUniformItemSizes(true);
  ListBox->setResizeMode(QListView::Adjust);
  ListBox->setFlow(QListView::TopToBottom);
  ListBox->setContextMenuPolicy(Qt::NoContextMenu);
  ListBox->setItemDelegate(new TDelegado(this, ListBox));
  // Wheel and context menu events arrive at the viewport, not at the list widget itself, so the
  // filter has to sit there.
  ListBox->viewport()->installEventFilter(this);
  l->addWidget(ListBox);
  PopupMenuNew = new QMenu(this);
  connect(ListBox, &QListWidget::itemClicked, this, [this] { ListBoxClick(); });
  connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] { ListBoxDblClick(); });
}

TFrame_Lista_Fotos::~TFrame_Lista_Fotos() = default;

int TFrame_Lista_Fotos::Mensaje(uint32_t mensaje) {
  switch (mensaje) {
    case MSG_ANCHO_PREFERIDO: return 300;
    case MSG_ALTO_PREFERIDO: return 210;
    case MSG_COLUMNAS: Calcula_Columnas(); return 1;
    default: return 0;
  }
}

// Rows hold raw photo addresses and own nothing, so the list must be reloaded before the photos it
// shows are destroyed. A null folder leaves it empty.
void TFrame_Lista_Fotos::Carga(TFotos* carpeta) {
  carpeta_ = carpeta;
  id_carpeta_ = carpeta ? carpeta->Id_Elemento() : 0;
  ListBox->clear();
  if (carpeta)
    for (TFoto* f : carpeta->Fotos) {
      // Skipped entries get no row, so a row number is not necessarily an index into the folder's
      // Fotos.
      if (!f) continue;
      auto* item = new QListWidgetItem(QString::fromStdString(Nombre_Sin_Carpeta(f->Fichero.Texto())), ListBox);
      item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(f)));
    }
  lleno_ = true;
  Calcula_Columnas();
}

int TFrame_Lista_Fotos::Num_Filas() const { return ListBox->count(); }

TFoto* TFrame_Lista_Fotos::Foto(int fila) const {
  if (fila < 0 || fila >= ListBox->count()) return nullptr;
  return reinterpret_cast<TFoto*>(ListBox->item(fila)->data(Qt::UserRole).value<quintptr>());
}

// Reads the selection rather than the current row, because clearSelection leaves the current row
// in place. -1 means nothing is selected.
int TFrame_Lista_Fotos::Fila_Seleccionada() const {
  const QList<QListWidgetItem*> s = ListBox->selectedItems();
  return s.isEmpty() ? -1 : ListBox->row(s.first());
}

// Selecting from code does not emit itemClicked, so OnFotoElegida stays silent and following an
// outside selection cannot echo back. A row out of range clears the selection.
void TFrame_Lista_Fotos::Selecciona_Fila(int fila) {
  if (fila < 0 || fila >= ListBox->count()) {
    ListBox->clearSelection();
    return;
  }
  ListBox->setCurrentRow(fila);
  ListBox->scrollToItem(ListBox->item(fila));
}

void TFrame_Lista_Fotos::Sigue_Seleccion(TElementoGPS* elemento) {
  if (elemento && elemento->Tipo == TIPO_ELEM_FOTO) {
    ListBox->viewport()->update();
    auto* f = static_cast<TFoto*>(elemento);
    auto* suya = dynamic_cast<TFotos*>(f->Padre());
    // Loading first puts the photo's own folder in the list, so the search below can find it. A
    // photo whose parent is not a photo folder is searched for in the present list.
    if (suya && suya != carpeta_) Carga(suya);
    for (int i = 0; i < Num_Filas(); ++i) {
      TFoto* otra = Foto(i);
      // Matches by file name without regard to case, not by address; with duplicates the first row
      // wins, and with no match the selection stays as it was.
      if (otra && otra->Fichero.Cadena.Compara_Sin_Mayusculas(f->Fichero.Texto()) == 0) {
        Selecciona_Fila(i);
        break;
      }
    }
  } else if (elemento && elemento->Tipo == TIPO_ELEM_FOTOS && elemento != carpeta_) {
    Carga(static_cast<TFotos*>(elemento));
  } else {
    ListBox->viewport()->update();
  }
}

void TFrame_Lista_Fotos::Elemento_Cambiado(TElementoGPS* elemento) {
  if (elemento && elemento->Tipo == TIPO_ELEM_FOTO) elemento->Marca_Modificado();
  ListBox->viewport()->update();
}

// A frame more than 300 taller than wide gets one column. Otherwise the width shrinks by a third
// until it is 320 or less, and the steps are counted: 1000, 666, 444, 296 gives 3. The result can
// be 0 or 1, which callers treat as a single column.
int TFrame_Lista_Fotos::Columnas(int ancho, int alto, bool& multicolumna) {
  if (ancho + 300 < alto) {
    multicolumna = false;
    return 0;
  }
  multicolumna = true;
  int n = 0;
  for (int w = ancho; w > 320; w = int(w * 0.6666666666666666)) ++n;
  return n;
}

void TFrame_Lista_Fotos::Calcula_Columnas() {
  bool multi = multicolumna_;
  const int n = Columnas(width(), height(), multi);
  // A tall frame returns to one column only from the multi-column mode.
  if (!multi && !multicolumna_) return;
  multicolumna_ = multi;
  columnas_ = multi ? n : 0;
  ListBox->setWrapping(multicolumna_ && columnas_ > 1);
  // A new layout makes the list ask the delegate for its size again, since cell width depends on
  // columnas_.
  ListBox->doItemsLayout();
}

// Fits the preview by taking 10 off the height per step and scaling the width to match. In a 300
// by 100 row, a 160 by 120 image goes through 146x110 and 132x100 to 118x90, ending at bottom 95.
// The second loop runs when the image is still wider than the row and leaves 100 for the text.
// Stopping at height 10 keeps the height positive.
TRectIG TFrame_Lista_Fotos::Rect_Imagen(const TRectIG& r, int ancho, int alto) {
  TRectIG p(r.left + 10, r.top + 5, r.left + 10 + ancho, r.top + 5 + alto);
  auto paso = [&p] {
    const int w = p.Ancho(), h = p.Alto();
    const int nuevo_alto = h - 10;
    const float proporcion = h != 0 ? float(w) / float(h) : 0.f;
    p.right = p.left + int(proporcion * float(nuevo_alto));
    p.bottom = p.top + nuevo_alto;
  };
  while (p.bottom > r.bottom && p.Alto() > 10) paso();
  if (r.Ancho() < p.Ancho())
    while (p.Ancho() > r.Ancho() - 100 && p.Alto() > 10) paso();
  return p;
}

void TFrame_Lista_Fotos::Dibuja_Fila(IDC& dc, int fila, const TRectIG& r, bool seleccionada) {
  try {
    dc.Set_Pluma(TColorIG::Negro(), 1);
    dc.Set_Brocha(seleccionada ? kColor_Seleccion : TColorIG::Blanco());
    dc.Pinta_Rectangulo(r);
    TFoto* f = Foto(fila);
    if (!f) return;
    const TDibIG& dib = f->Vista_Previa;
    const int w = dib.Ancho(), h = dib.Alto();
    const TRectIG p = Rect_Imagen(r, w, h);
    // Text boxes hang from the fitted image: with its top at 5, the name spans 5 to 25, date 35 to
    // 47, time 47 to 59, and position starts at 79. They stay put when the date cannot be read.
    const TRectIG nombre(p.right + 10, p.top, r.right, p.top + 20);
    const TRectIG fecha(p.right + 10, nombre.bottom + 10, r.right, nombre.bottom + 22);
    const TRectIG hora(p.right + 10, fecha.bottom, r.right, fecha.bottom + 12);
    TRectIG posicion(p.right + 10, hora.bottom + 20, r.right, r.bottom);
    dc.Set_Modo_Stretch(COLORONCOLOR);
    const TRectIG origen(0, 0, w, h);
    if (w > 0 && h > 0 && p.Ancho() > 0 && p.Alto() > 0) dc.Pinta_Dib(p, origen, dib);
    dc.Set_Modo_Fondo(1);
    dc.Set_Color_Texto(seleccionada ? TColorIG::Blanco() : TColorIG::Negro());
    // DT_NOPREFIX keeps an ampersand in a file name visible instead of turning it into an
    // underline.
    const uint32_t abajo = DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX;
    dc.Set_Fuente("Arial", 15, FW_BOLD);
    TRectIG rn = nombre;
    dc.Escribe_Texto_Rect(Nombre_Sin_Carpeta(f->Fichero.Texto()).c_str(), rn, abajo);
    dc.Set_Fuente("Arial", 15, FW_NORMAL);
    TTempsLocal tomada;
    DString error;
    if (f->Exif.Lee_Fecha(tomada, error)) {
      DString texto;
      tomada.Texto_Fecha_Mes_Corto(texto);
      TRectIG rf = fecha;
      dc.Escribe_Texto_Rect(texto.Texto(), rf, abajo);
      tomada.Texto_Hora(texto);
      TRectIG rh = hora;
      dc.Escribe_Texto_Rect(texto.Texto(), rh, abajo);
    }
    dc.Pinta_Marco_Rect(p);
    if (f->Posicion_Valida()) {
      DString x, y;
      f->Posicion.Texto_X(x);
      f->Posicion.Texto_Y(y);
      std::string texto = std::string("X: ") + x.Texto() + "\nY: " + y.Texto();
      // A negative altitude is left out; others lose their decimals, so 123.9 shows as 123.
      if (f->Posicion.Altitud >= 0)
        texto += std::string("\n") + Idioma_DorodEDE.Texto(20) + ": " + std::to_string(int(f->Posicion.Altitud)) + " m";
      dc.Escribe_Texto_Rect(texto.c_str(), posicion, DT_LEFT | DT_NOPREFIX);
    }
  } catch (...) {
    // A row that cannot be drawn stays as it is.
  }
}

void TFrame_Lista_Fotos::ListBoxClick() {
  const int fila = Fila_Seleccionada();
  if (fila < 0) return;
  ListBox->viewport()->update();
  if (OnFotoElegida) OnFotoElegida(Foto(fila));
}

void TFrame_Lista_Fotos::ListBoxDblClick() {
  if (Fila_Seleccionada() < 0) return;
  if (OnComanda) OnComanda(2350);
}

// Returns false when no row is selected, true otherwise, even if no menu appears. A click on empty
// space keeps the row already selected.
bool TFrame_Lista_Fotos::ListBoxContextPopup(const QPoint& punto) {
  if (punto.x() >= 0 && punto.y() >= 0)
    if (QListWidgetItem* item = ListBox->itemAt(punto)) ListBox->setCurrentItem(item);
  const int fila = Fila_Seleccionada();
  if (fila < 0) return false;
  ListBox->viewport()->update();
  // The choice is announced before the commands are requested, so whoever supplies them already
  // knows the photo.
  if (OnFotoElegida) OnFotoElegida(Foto(fila));
  TVectorComandas comandas;
  if (OnComandasContexto) OnComandasContexto(comandas);
  PopupMenuNew->clear();
  if (comandas.Num_Elems() == 0) return true;
  if (OnLlenaMenu) {
    OnLlenaMenu(PopupMenuNew, comandas);
  } else {
    for (int i = 0; i < comandas.Num_Elems(); ++i) {
      if (!comandas.Existe(i)) continue;
      const int id = comandas.Elem_Const(i).Id;
      if (id == kComanda_Separador) {
        PopupMenuNew->addSeparator();
        continue;
      }
      QAction* a = PopupMenuNew->addAction(QString::number(id), this, [this, id] {
        if (OnComanda) OnComanda(id);
      });
      a->setData(id);
    }
  }
  // A point with a zero or negative coordinate is passed on unmapped.
  const QPoint pantalla = punto.x() > 0 && punto.y() > 0 ? ListBox->viewport()->mapToGlobal(punto) : punto;
  if (OnMuestraMenu)
    OnMuestraMenu(PopupMenuNew, pantalla);
  else
    PopupMenuNew->exec(pantalla);
  return true;
}

// Just the sign of the step counts: one row per call, held at the first and last rows.
void TFrame_Lista_Fotos::FrameMouseWheel(int paso) {
  const int fila = Fila_Seleccionada();
  if (fila < 0 || paso == 0) return;
  int nueva = paso > 0 ? fila + 1 : fila - 1;
  if (nueva < 0) nueva = 0;
  if (nueva >= Num_Filas()) nueva = Num_Filas() - 1;
  Selecciona_Fila(nueva);
}

void TFrame_Lista_Fotos::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Calcula_Columnas();
}

bool TFrame_Lista_Fotos::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == ListBox->viewport()) {
    if (e->type() == QEvent::ContextMenu) {
      ListBoxContextPopup(static_cast<QContextMenuEvent*>(e)->pos());
      return true;
    }
    // With a row selected the wheel moves the selection and the event is consumed; without one,
    // the list scrolls as usual.
    if (e->type() == QEvent::Wheel && Fila_Seleccionada() >= 0) {
      const int d = static_cast<QWheelEvent*>(e)->angleDelta().y();
      // Wheel away from the user: the next row.
      FrameMouseWheel(d < 0 ? 1 : d > 0 ? -1 : 0);
      return true;
    }
  }
  return QWidget::eventFilter(objeto, e);
}
