#pragma once
// A list box of items with an icon and a text. The list widget holds only
// placeholder rows ("---"); the TListBoxIconos object keeps the real items
// (text, picture, user value) and draws each row through a drawing context
// when the widget paints it. The field chooser, the key and button sets page
// and the communication options draw their lists with it.
#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <memory>

#include "Color_ig.h"
#include "Dstring.h"
#include "Rect_ig.h"
#include "Vectorq.h"

class IDC;
class TDibIGyMask;

// An image list the rows draw their icons from.
class TImageListIconos {
 public:
  virtual ~TImageListIconos() = default;
  virtual int Ancho_Imagen() const = 0;
  virtual int Num_Imagenes() const = 0;
  // Image i with its top-left corner at (x, y); false when there is none.
  virtual bool Pinta_Imagen(IDC& dc, int i, int x, int y) = 0;
};

class TItemListBoxIconos {
 public:
  TItemListBoxIconos();
  ~TItemListBoxIconos();
  uint8_t Flag = 0;
  DString Texto;
  std::unique_ptr<TDibIGyMask> Bitmap;  // none when added
  int Indice_Imagen = -1;               // negative: no image of the list
  int Valor = 0;                        // the caller's
};

// Row states handed to Dibuja.
inline constexpr int ODS_SELECTED = 0x1;
inline constexpr int ODS_FOCUS = 0x10;

class TListBoxIconos {
 public:
  TListBoxIconos(QListWidget* lista, TImageListIconos* imagenes);
  // No controls yet, colours zero: Asigna_Controles later.
  TListBoxIconos();
  ~TListBoxIconos();
  TListBoxIconos(const TListBoxIconos&) = delete;
  TListBoxIconos& operator=(const TListBoxIconos&) = delete;

  // Binds the list (its rows are drawn by this object from now on) and the
  // image list; background white, text black.
  void Asigna_Controles(QListWidget* lista, TImageListIconos* imagenes);
  // Inserts an item (and a placeholder row) at indice; negative appends.
  void Anyade(int indice, const char* texto, int imagen, int valor);
  void Borra(int indice);
  void Vacia();
  // Swaps two items (nothing when equal) and repaints the list.
  void Intercambia(int i, int j);
  // The item's text; empty when there is no item at the index.
  DString Texto(int indice) const;
  int Num_Items() const { return Items.Num_Elems(); }
  // Null when there is no item at the index.
  TItemListBoxIconos* Item(int indice);
  // Draws row `indice` into r (ODS_* state bits).
  void Dibuja(IDC& dc, int indice, const TRectIG& r, int estado);

  TColorIG Color_Fondo;
  TColorIG Color_Texto;
  VectorP<TItemListBoxIconos> Items{500, 500, true};
  QListWidget* ListBox = nullptr;
  TImageListIconos* ImageList = nullptr;

 private:
  class TDelegado;
  void Suelta_Delegado();
  TDelegado* delegado_ = nullptr;  // owned by the list widget
  QPointer<QListWidget> vigilada_;  // null once the widget is gone
};
