#pragma once
// TFrame_Barra_3D: the small slider frame of the 3D view for one adjustable
// value (exaggeration, orientation, inclination, altitude or playback
// speed). A track bar and a label with the value and its unit; the frame
// shows a raised border while the mouse is over it and goes flat once a
// 100 ms timer finds the cursor outside. Its owner creates it for a command
// id, sets its value and hears the user's changes through Al_Cambiar.
#include <QFrame>

#include <functional>

#include "Barra_3d.h"

class QLabel;
class QSlider;
class QTimer;

class TFrame_Barra_3D : public QFrame {
 public:
  explicit TFrame_Barra_3D(QWidget* owner = nullptr);

  void Inicializa(int comanda, double valor, bool vertical);
  // From outside: no callback; nothing when the value is the same.
  void Asigna_Valor(double valor);
  void Activa();
  void Apaga();
  bool Activa_() const { return activa_; }

  int Comanda() const { return comanda_; }
  double Valor() const { return valor_; }
  const TEscalaBarra3D& Escala() const { return escala_; }

  void TrackBarChange();
  void TimerApagaTimer();

  QFrame* PanelBarra = nullptr;
  QLabel* LabelValue = nullptr;
  QWidget* PaintBox = nullptr;
  QSlider* TrackBar = nullptr;
  QTimer* TimerApaga = nullptr;
  // The user moved the bar; the owner reads Valor.
  std::function<void(TFrame_Barra_3D*)> Al_Cambiar;

 protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  void Pon_Posicion();
  void Muestra_Valor();

  TEscalaBarra3D escala_;
  int comanda_ = 0;
  double valor_ = 0;
  bool activa_ = false;
  bool poniendo_ = false;  // the position is set from the value: no change event
};
