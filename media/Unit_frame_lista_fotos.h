#pragma once
// The photo list: a docked side frame that lists the photos of one photo
// folder in rows 140 pixels high (thumbnail, name, date and time taken,
// position), in as many columns as the frame's width allows. A click makes
// the photo the document's current element, a double click shows it, the
// right button gives its context menu; the list follows the selection made
// elsewhere. The document is reached through the hooks its owner installs.
#include <QWidget>

#include <cstdint>
#include <functional>

#include "Rect_ig.h"

class IDC;
class QListWidget;
class QMenu;
class TElementoGPS;
class TFoto;
class TFotos;
class TVectorComandas;

class TFrame_Lista_Fotos : public QWidget {
 public:
  explicit TFrame_Lista_Fotos(QWidget* owner = nullptr);
  ~TFrame_Lista_Fotos() override;

  static constexpr int Alto_Fila = 140;
  // The messages the frame answers: its preferred width and height, and the
  // column recomputation.
  enum : uint32_t { MSG_ANCHO_PREFERIDO = 0x5561, MSG_ALTO_PREFERIDO = 0x5562, MSG_COLUMNAS = 0x5B77 };
  int Mensaje(uint32_t mensaje);

  // One row per photo of the folder, in order (sub-folders are not listed).
  void Carga(TFotos* carpeta);
  TFotos* Carpeta() const { return carpeta_; }
  // The element id of the folder shown (0: none): the owner checks by it
  // that the folder is still in the document before touching it.
  uint64_t Id_Carpeta() const { return id_carpeta_; }
  bool Lleno() const { return lleno_; }
  // The document's selection changed: a photo (of this folder or another)
  // becomes the selected row, another folder is loaded.
  void Sigue_Seleccion(TElementoGPS* elemento);
  // The document changed the element: a photo is marked modified.
  void Elemento_Cambiado(TElementoGPS* elemento);

  // The rows' photos; the selected one (null when none).
  int Num_Filas() const;
  TFoto* Foto(int fila) const;
  int Fila_Seleccionada() const;
  void Selecciona_Fila(int fila);

  // Columns for a frame of that size: 0 (shown as one) or more, with
  // multi-column mode; a tall narrow frame returns to one column.
  static int Columnas(int ancho, int alto, bool& multicolumna);
  int Num_Columnas() const { return columnas_; }
  bool Multicolumna() const { return multicolumna_; }
  void Calcula_Columnas();
  // The picture rectangle of a w x h preview in the row rectangle.
  static TRectIG Rect_Imagen(const TRectIG& fila, int ancho, int alto);
  // Draws one row (selected or not) into the drawing context.
  void Dibuja_Fila(IDC& dc, int fila, const TRectIG& r, bool seleccionada);

  // The events, as the list box raises them.
  void ListBoxClick();
  void ListBoxDblClick();
  // The context menu at a point of the list (-1, -1: none); false when no
  // row was selected.
  bool ListBoxContextPopup(const QPoint& punto);
  void FrameMouseWheel(int paso);

  // The document: the photo becomes its current edited element.
  std::function<void(TFoto*)> OnFotoElegida;
  // A command for the main window (posted as 0x4542).
  std::function<void(int)> OnComanda;
  // The context commands of the document's current element.
  std::function<void(TVectorComandas&)> OnComandasContexto;
  // Fills the menu from the commands; empty: one entry per id.
  std::function<void(QMenu*, const TVectorComandas&)> OnLlenaMenu;
  // Shows the menu at a screen point; empty: exec().
  std::function<void(QMenu*, const QPoint&)> OnMuestraMenu;

  QListWidget* ListBox = nullptr;
  QMenu* PopupMenuNew = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  class TDelegado;
  TFotos* carpeta_ = nullptr;
  uint64_t id_carpeta_ = 0;
  bool lleno_ = false;
  bool multicolumna_ = false;
  int columnas_ = 0;
};
