#pragma once
// The zoom percentage selector of the tool bar: the map's zoom as a
// percentage of the current map's resolution (100% when a map pixel is a
// screen pixel), a hint with the scale in words, fixed percentages and two
// typed values (a percentage, or metres per pixel). It never zooms the view
// itself: a chosen scale goes to the closure the main window installs.
#include <QFrame>

#include <functional>

#include "Dstring.h"

class QLabel;
class QMenu;
class QAction;
class QTimer;
class QToolButton;

class TFrame_Combo_Escala : public QFrame {
 public:
  // Fixed percentages outside 5..5000 are ignored.
  static constexpr int Porcentaje_Minimo = 5;
  static constexpr int Porcentaje_Maximo = 5000;

  explicit TFrame_Combo_Escala(QWidget* parent = nullptr);

  // Item captions and texts from the language file.
  void Traduce();
  // Shows the view scale s against the reference r (100%); the map's name
  // goes into the hint. A scale or reference below 1e-11 empties the label.
  void Muestra(double escala, double referencia, const char* mapa);
  // Fixed percentage item 0..7.
  void Elige_Item(int indice);
  void LabelComboEscalaDblClick();
  void SelectEscalaPorcClick();
  void SelectEscalaMxPClick();
  void BotComboDownClick();
  void FrameMouseMove();
  void TimerApagaTimer();

  std::function<void(TFrame_Combo_Escala*, double)> OnEscalaElegida;

  QFrame* PanelEscala = nullptr;
  QFrame* PanelBordes = nullptr;
  QLabel* LabelComboEscala = nullptr;
  QToolButton* BotComboDown = nullptr;
  QMenu* PopupMenuEscalas = nullptr;
  QAction* Items[8] = {};
  QAction* SelectEscalaPorc = nullptr;
  QAction* SelectEscalaMxP = nullptr;
  QTimer* TimerApaga = nullptr;

  DString Texto_Porcentaje;
  DString Texto_Metros_Pixel;
  double Referencia = 1.0;

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Elige(double escala);
};
