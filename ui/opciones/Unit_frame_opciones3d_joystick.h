#pragma once
// The 3D joystick page: which action each of the three axes and four
// buttons drives (the process's joystick mapping, written whole at once),
// and the joystick's live state, polled every 300 ms.
#include "Unit_frame_opciones3d_comun.h"

class QCheckBox;
class QComboBox;
class QSlider;
class QTimer;
class TJoystick;

class TFrame_Opciones3D_Joystick : public TPagina3D {
 public:
  explicit TFrame_Opciones3D_Joystick(QWidget* owner);
  static void Registra();
  void Carga() override;
  void Titulo(DString& titulo) override;
  // Row 0-2 the axes, 3-6 the buttons.
  void ComboBoxChange(int fila);
  void TimerStatJoystickTimer();

  // The joystick read (the 3D view's, by default).
  TJoystick* Joystick;

  QLabel* Etiqueta[7];
  QComboBox* Combo[7];
  QSlider* TrackBar[3];
  QCheckBox* CheckBox[4];
  QLabel* LabelJoystickDetected;
  QTimer* TimerStatJoystick;
};
