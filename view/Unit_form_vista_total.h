#pragma once
// The overview: a small tool window that stays on top and shows the whole
// working zone of the map in miniature (the picture the viewer renders), with
// a red rectangle over the part the main view shows. Dragging the rectangle,
// or clicking beside it, moves the main view; the wheel over the window zooms
// the main view by 1.3 a step. The window keeps the miniature's aspect within
// 150-600 pixels a side and remembers its place; closing it tells the main
// window (message 0x4544), which switches it off.
#include <QWidget>

#include <functional>

#include "Plat_messages.h"
#include "Rect_ig.h"

class QMenu;
class TVisor_Senderix;

class TForm_Vista_Total : public QWidget {
 public:
  static constexpr int Lado_Minimo = 150;
  static constexpr int Lado_Maximo = 600;
  static constexpr int Lado_Inicial = 300;
  static constexpr int Pos_Fuera_Pantalla = 200;
  static constexpr double Factor_Rueda = 1.3;

  explicit TForm_Vista_Total(QWidget* parent = nullptr);

  // Shows the window (nothing when it is visible already).
  void Inicia(TVisor_Senderix* visor, plat::Handle principal, QMenu* menu);
  // The zone and the main view in miniature pixels, after every move of the view.
  void Actualiza(const TRectIG& zona, const TRectIG& vista);
  // The main window's wheel hook: true when the wheel was over this window and handled.
  bool Rueda_Externa(const QPoint& pantalla, int delta);
  // The wheel at a point of the paint box.
  void Rueda(const QPoint& punto, int delta);

  // Mouse on the paint box (left button).
  void Pulsado(const TPointIG& p);
  void Movido(const TPointIG& p);
  void Soltado(const TPointIG& p);

  TRectIG Rect_Vista() const { return vista_; }
  TRectIG Rect_Miniatura() const { return miniatura_; }
  bool Vista_Mostrada() const { return mostrada_; }
  QWidget* PaintBoxTotal = nullptr;
  // The key-up handler of the main window (keys go there).
  std::function<void(int)> OnTeclaSoltada;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  friend class TPaintBoxTotal;
  void Pinta_Caja(QWidget* caja);
  void Mueve_Vista(const TPointIG& p);
  void Pon_Tamanyo_Cliente(int ancho, int alto);

  TVisor_Senderix* visor_ = nullptr;
  plat::Handle principal_ = 0;
  bool mostrada_ = false;
  bool guarda_posicion_ = false;
  bool arrastrando_ = false;
  bool actualizando_ = false;
  TRectIG vista_{0, 0, 0, 0};
  TRectIG miniatura_{0, 0, Lado_Inicial, Lado_Inicial};
  TRectIG zona_{0, 0, Lado_Inicial, Lado_Inicial};
  TPointIG desfase_{0, 0};
};
