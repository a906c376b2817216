#pragma once
// The magnifier: a small tool window that stays on top and shows the map
// round the mouse pointer twice enlarged. It renders nothing itself: it
// copies a part of the picture that the viewer's render worker made
// beforehand (TVisor_Senderix::Pinta_Lupa). Its place is remembered once the
// first two seconds after opening (its own placement) have passed; closing
// it tells the main window (message 0x4546), which switches it off.
#include <QWidget>

#include <atomic>
#include <chrono>

#include "Plat_messages.h"
#include "Rect_ig.h"

class QMenu;
class QAction;
class TVisor_Senderix;

// The magnifier's follow-the-mouse item (process-wide, off at start).
extern std::atomic<bool> Lupa_Sigue_Raton;

class TFrame_Lupa : public QWidget {
 public:
  explicit TFrame_Lupa(QWidget* parent);
  void Inicia(bool visible, TVisor_Senderix* visor);
  // The view pixel to magnify; painted at once.
  void Sigue_Punto(const TPointIG& punto);
  void Pinta();
  TPointIG Punto() const { return punto_; }

  QWidget* PaintBoxLupa = nullptr;

 private:
  friend class TPaintBoxLupa;
  TPointIG punto_{0, 0};
  TVisor_Senderix* visor_ = nullptr;
  TRectIG rect_{0, 0, 0, 0};
};

class TForm_Lupa : public QWidget {
 public:
  // Moves in the first this many seconds after opening are not stored.
  static constexpr double Segundos_Sin_Guardar = 2.0;
  static constexpr int Lado_Inicial = 200;
  static constexpr int Pos_Fuera_Pantalla = 100;

  explicit TForm_Lupa(QWidget* parent = nullptr);
  void Inicia(bool visible, TVisor_Senderix* visor, plat::Handle principal);
  // The move handler: Top and Left into [Vistas] Pos_Y_Lupa and Pos_X_Lupa.
  void Guarda_Posicion();
  void MenuFollowMouseClick();

  TFrame_Lupa* Frame_Lupa = nullptr;
  QMenu* PopupMenuLupa = nullptr;
  QAction* MenuFollowMouse = nullptr;
  // When the window was opened (tests move it back).
  std::chrono::steady_clock::time_point Apertura;

 protected:
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  plat::Handle principal_ = 0;
  bool iniciado_ = false;
};
