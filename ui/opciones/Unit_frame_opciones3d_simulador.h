#pragma once
// The 3D simulator page: the simulator type and the least height above the
// ground (applied on OK), and the simulated wind (set on the simulator as
// its bars move, never written). Without a simulator it does nothing.
#include "Unit_frame_opciones3d_comun.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSlider;

class TFrame_Opciones3D_Simulador : public TPagina3D {
 public:
  TFrame_Opciones3D_Simulador(QWidget* owner, TSimulador* simulador);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  void TrackBarVelVientoChange();
  void TrackBarDirVientoChange();
  void Actualiza_Etiquetas();

  QGroupBox* RadioGroupTipo;
  QRadioButton* RadioTipo[2];
  QButtonGroup* GrupoTipo;
  QLabel* LabelDistanciaAlSuelo;
  QLineEdit* EditDistanciaSuelo;
  QLabel* LabelUnitsSuelo;
  QWidget* PanelViento;
  QLabel* LabelVelViento;
  QSlider* TrackBarVelViento;
  QLabel* LabelDirViento;
  QSlider* TrackBarDirViento;

 private:
  TSimulador* simulador_;
};
