/*
 * Keeps the real items of a list box apart from its widget and draws the rows through a delegate.
 * The two sides are matched by index alone, so adding, deleting and emptying change both. When the
 * widget paints row n, the delegate calls Dibuja, which looks up item n and draws background,
 * picture and text. The widget may be destroyed first; `vigilada_` then turns null and the items
 * can still be used without it.
 */
#include "Unit_frame_lisbox_iconos.h"

#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>

#include "Dibmask_ig.h"
#include "Idc_vector.h"
#include "Objetos_idc.h"
#include "Unit_frame_delegado_fila.h"

namespace {

constexpr TColorIG kColor_Seleccion = TColorIG::TColorIG_RGB(0, 3, 238);
constexpr int kAncho_Bitmap = 35;

}  // namespace

class TListBoxIconos::TDelegado : public TDelegadoFilaIDC {
 public:
  TDelegado(TListBoxIconos* lista, QObject* padre) : TDelegadoFilaIDC(padre), lista_(lista) {}

  QSize sizeHint(const QStyleOptionViewItem& op, const QModelIndex& i) const override {
    QSize s = QStyledItemDelegate::sizeHint(op, i);
    // Leaves room for a 16-pixel icon drawn one pixel down, even with a small font.
    s.setHeight(std::max(s.height(), 20));
    return s;
  }

 private:
  void Dibuja_Fila(IDC& dc, int fila, const TRectIG& r, int estado) const override {
    lista_->Dibuja(dc, fila, r, estado);
  }
  TListBoxIconos* lista_;
};

// Defined here because the unique_ptr member needs the full TDibIGyMask type to delete it, and the
// header only declares that name.
TItemListBoxIconos::TItemListBoxIconos() = default;
TItemListBoxIconos::~TItemListBoxIconos() = default;

TListBoxIconos::TListBoxIconos(QListWidget* lista, TImageListIconos* imagenes) { Asigna_Controles(lista, imagenes); }

TListBoxIconos::TListBoxIconos() : Color_Fondo(0), Color_Texto(0) {}

// The widget may outlive this object: its rows must not call back here.
TListBoxIconos::~TListBoxIconos() { Suelta_Delegado(); }

void TListBoxIconos::Suelta_Delegado() {
  // If the widget is gone, it has already deleted the delegate, its child; then only the pointer
  // is cleared.
  if (vigilada_ && delegado_ && vigilada_->itemDelegate() == delegado_) {
    vigilada_->setItemDelegate(nullptr);
    delete delegado_;
  }
  delegado_ = nullptr;
}

void TListBoxIconos::Asigna_Controles(QListWidget* lista, TImageListIconos* imagenes) {
  Suelta_Delegado();
  ListBox = lista;
  vigilada_ = lista;
  ImageList = imagenes;
  Color_Fondo = TColorIG::Blanco();
  Color_Texto = TColorIG::Negro();
  if (ListBox) {
    delegado_ = new TDelegado(this, ListBox);
    ListBox->setItemDelegate(delegado_);
  }
}

void TListBoxIconos::Anyade(int indice, const char* texto, int imagen, int valor) {
  auto* item = new TItemListBoxIconos;
  item->Texto = texto ? texto : "";
  item->Indice_Imagen = imagen;
  item->Valor = valor;
  // Past the end means append: with 3 items, 5 becomes -1, while 3 is still a valid place to
  // insert.
  if (indice > Items.Num_Elems()) indice = -1;
  Items.Inserta(item, indice);
  if (!vigilada_) return;
  if (indice < 0)
    ListBox->addItem(QStringLiteral("---"));
  else
    ListBox->insertItem(indice, QStringLiteral("---"));
}

void TListBoxIconos::Borra(int indice) {
  if (indice < 0 || indice >= Items.Num_Elems()) return;
  Items.Borra_Elem(indice);
  // takeItem hands the row over to the caller, hence the delete.
  if (vigilada_ && indice < ListBox->count()) delete ListBox->takeItem(indice);
}

void TListBoxIconos::Vacia() {
  Items.Vacia();
  if (vigilada_) ListBox->clear();
}

void TListBoxIconos::Intercambia(int i, int j) {
  const int n = Items.Num_Elems();
  if (i != j && i >= 0 && j >= 0 && i < n && j < n) Items.Intercambia_Elems(i, j);
  // The placeholder rows are all alike, so swapping the items and repainting is enough; the
  // widget's selection stays on its row number.
  if (vigilada_) ListBox->viewport()->update();
}

DString TListBoxIconos::Texto(int indice) const {
  if (indice < 0 || indice >= Items.Num_Elems()) return DString();
  return Items.Elem_Const(indice).Texto;
}

TItemListBoxIconos* TListBoxIconos::Item(int indice) {
  if (indice < 0 || indice >= Items.Num_Elems()) return nullptr;
  return &Items.Elem(indice);
}

void TListBoxIconos::Dibuja(IDC& dc, int indice, const TRectIG& r, int estado) {
  const bool marcada = (estado & (ODS_SELECTED | ODS_FOCUS)) != 0;
  const TColorIG fondo = marcada ? kColor_Seleccion : Color_Fondo;
  dc.Set_Pluma(fondo, 1);
  dc.Set_Brocha(fondo);
  dc.Pinta_Rectangulo(r);
  TItemListBoxIconos* item = Item(indice);
  if (!item) return;
  const int x = r.left + 1, y = r.top + 1;
  // Text starts 35 px in when the item has no image index, with or without a bitmap. With an index
  // it starts at 19 for a 16-pixel image list, or at 3 when no list is bound.
  int desplazamiento = kAncho_Bitmap;
  if (item->Indice_Imagen >= 0) {
    if (ImageList) {
      ImageList->Pinta_Imagen(dc, item->Indice_Imagen, x, y);
      desplazamiento = ImageList->Ancho_Imagen() + 3;
    } else {
      desplazamiento = 3;
    }
  } else if (item->Bitmap && !item->Bitmap->Esta_Vacia()) {
    item->Bitmap->Pinta_En(dc, TPointIG(x, y));
  }
  TRectIG texto(r.left + desplazamiento, r.top, r.right, r.bottom);
  dc.Set_Color_Texto(marcada ? TColorIG::Blanco() : Color_Texto);
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Escribe_Texto_Rect(item->Texto.Texto(), texto, DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
