#pragma once
// The position simulator's control bar, shown by the 3D view while it flies
// the simulator: value sliders for speed, altitude and vertical speed, the
// heading buttons, the box that records the simulated path as a new track,
// the flight/car switch, the joystick label and the options item of its
// pop-up menu.
//
// A value slider shows one simulator value in the user's unit; holding the
// mouse button and moving up or down changes it at a rate that grows with
// the distance from the press point (four times faster downwards), within
// the field's limits; a double click types a value, which is not limited.
#include <QWidget>

#include <functional>

#include "Dstring.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QAction;
class TSimulador;
class TVolGPS;

class TFrame_Control_Parametro_Sim : public QWidget {
 public:
  explicit TFrame_Control_Parametro_Sim(QWidget* padre = nullptr);

  // Binds a value (field 21 speed, 41 altitude, 62 vertical speed).
  void Asigna_Parametro(int id_campo, double* parametro);
  void Asigna_Parametro_Float(int id_campo, float* parametro);
  // Repaints when the value's text changed.
  void Refresca();
  double Valor() const;
  void Pon_Valor(double v);
  // The typed value, while the edit box shows.
  void Aplica_Edicion();
  // One tick of the 50 ms drag timer.
  void TimerSimTimer();

  // The value's text: in the user's unit, with the unit's name or without.
  DString Texto_Valor(bool con_unidad) const;
  const DString& Ultimo_Texto() const { return ultimo_texto_; }
  bool Pulsado() const { return pulsado_; }

  QLineEdit* EditValor = nullptr;
  QTimer* TimerSim = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  void Limites(int id_campo);

  double* parametro_ = nullptr;
  float* parametro_float_ = nullptr;
  int id_campo_ = 0;
  int y_pulsado_ = 0, y_actual_ = 0;
  bool pulsado_ = false;
  double paso_ = 0, maximo_ = 0, minimo_ = 0;
  DString ultimo_texto_;
};

class TFrame_Control_Simulador : public QWidget {
 public:
  // Hands a new track to the viewer's track list (which owns it from then on).
  using TAnyadeTrack = std::function<void(TVolGPS* track)>;
  // Opens the options dialog with only the simulator page, modally.
  using TAbreOpciones = std::function<void(TSimulador& simulador)>;

  explicit TFrame_Control_Simulador(QWidget* padre = nullptr);

  void Inicializa(TSimulador* simulador, TAnyadeTrack anyade_track, TAbreOpciones abre_opciones = {});
  // At every tick of the 3D view's play timer.
  void Refresca();

  void BotIzquierdaClick();
  void BotDerechaClick();
  void BotCrearTrackClick();
  void CheckBoxSimCochesClick();
  void PopupItemCustomizeClick();

  TFrame_Control_Parametro_Sim* Frame_Control_Parametro_Sim_Speed = nullptr;
  TFrame_Control_Parametro_Sim* Frame_Control_Parametro_Sim_Altura = nullptr;
  TFrame_Control_Parametro_Sim* Frame_Control_Parametro_Vario = nullptr;
  QCheckBox* CheckBoxCrearTrack = nullptr;
  QCheckBox* CheckBoxSimCoches = nullptr;
  QLabel* LabelJoystick = nullptr;
  QPushButton* BotIzquierda = nullptr;
  QPushButton* BotDerecha = nullptr;
  QMenu* PopupMenuCustomize = nullptr;
  QAction* PopupItemCustomize = nullptr;

 private:
  TSimulador* simulador_ = nullptr;
  TAnyadeTrack anyade_track_;
  TAbreOpciones abre_opciones_;
};
