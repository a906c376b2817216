#pragma once
// The 3D mountains page: how the terrain is built (extent, triangles,
// multi-resolution, automatic regeneration, walls), its textures and the
// surface colour, applied on OK and told to the 3D frame through the
// regeneration record; the render mode is written and posted at once.
#include "Unit_frame_opciones3d_comun.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TFrame_Boton_Color;

class TFrame_Opciones3D_Montanyas : public TPagina3D {
 public:
  TFrame_Opciones3D_Montanyas(QWidget* owner, TRegeneracion3D* regeneracion, plat::Handle frame_3d);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  void ComboBoxModoRenderChange();
  void Color_Superficie_Cambiado();

  QLabel* ImageExtension;
  QLabel* LabelExtension;
  QLineEdit* EditExtension;
  QLabel* LabelUnidadDistancia;
  QLabel* LabelInfoActual;
  QLabel* LabelNumMaxTriangulos;
  QLineEdit* EditNumTriang;
  QCheckBox* CheckBoxMultiResolucion;
  QCheckBox* CheckBoxMipMapping;
  QCheckBox* CheckBoxRegen;
  QCheckBox* CheckBoxParedes;
  QLabel* LabelTamanyoTexturas;
  QComboBox* ComboBoxTamTexturas;
  QLabel* LabelModoRender;
  QComboBox* ComboBoxModoRender;
  TFrame_Boton_Color* Frame_Boton_Color_Quads;

 private:
  int triangulos_ = 0, textura_ = 0;
  bool mipmap_ = false;
};
