#pragma once
// The 3D lights page: lighting on or off, the light's direction (the sun
// pair of angles or the light pair), the ambient share, the brightest light
// and smooth shading. Every change is written at once and posted to the 3D
// frame (rebuild code 1).
#include "Unit_frame_opciones3d_comun.h"

class QCheckBox;
class QRadioButton;
class QSlider;

class TFrame_Opciones3D_Luces : public TPagina3D {
 public:
  TFrame_Opciones3D_Luces(QWidget* owner, plat::Handle frame_3d);
  static void Registra();
  void Carga() override;
  void Titulo(DString& titulo) override;

  void RadioButtonNoLuzClick();
  void RadioButtonLuzSolarClick();
  void TrackBarHorizontalChange();
  void TrackBarVerticalChange();
  void TrackBarAmbientChange();
  void TrackBarLuzMaximaChange();
  void CheckBoxShadeSuaveClick();
  void Actualiza_Etiquetas();

  QRadioButton* RadioButtonNoLuz;
  QRadioButton* RadioButtonLuzSolar;
  QSlider* TrackBarHorizontal;
  QLabel* LabelHorizontal;
  QSlider* TrackBarVertical;
  QLabel* LabelVertical;
  QLabel* LabelLuzAmbiente;
  QSlider* TrackBarAmbient;
  QLabel* LabelLuzTotal;
  QSlider* TrackBarLuzMaxima;
  QCheckBox* CheckBoxShadeSuave;

 private:
  void Pon_Barras_Direccion();
};
