#pragma once
// The graphs page: background colours, gradient and picture, the day on the
// time axis, the ground altitude, the X-axis field, the Y-axis fields, the
// extra legend fields and the legend. Nearly every control writes its value
// at once and redraws the graph frame, so the user sees it while choosing.
#include <QWidget>

#include <functional>

#include "Unit_form_opciones.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TFrame_Boton_Color;
class TstringConfig;

class TFrame_Opciones_Graficas : public QWidget, public TPaginaOpciones {
 public:
  TFrame_Opciones_Graficas(QWidget* owner, TFrame_Graficas_2005* graficas);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  // segundo: the gradient's second colour.
  void Color_Cambiado(bool segundo);
  void CheckBoxGradientClick();
  void ComboBox_IgnoraDiaChange();
  void CheckBoxAltSueloClick();
  void ButtonImageClick();
  void CheckBoxImageClick();
  void ComboBoxCampXChange();
  void CheckBoxCamposExtraClick();
  void CheckBoxLeyendaClick();
  void ButtonCamposYClick();
  void ButtonCamposExtraClick();

  // The graph frame's full redraw (nothing without a frame); tests count.
  std::function<void()> Redibuja;
  // The picture dialog; replaced in tests. True with a file chosen.
  static std::function<bool(QWidget*, QString&)> Elige_Imagen;

  QLabel* LabelOpcionesImagen;
  TFrame_Boton_Color* Frame_Boton_Color_Grafica;
  QCheckBox* CheckBoxGradient;
  TFrame_Boton_Color* Frame_Boton_Color_Grafica2;
  QLabel* LabelIgnorarDia;
  QComboBox* ComboBox_IgnoraDia;
  QCheckBox* CheckBoxAltSuelo;
  QPushButton* ButtonImage;
  QCheckBox* CheckBoxImage;
  QLabel* LabelOpcionesDatos;
  QLabel* LabelCampoX;
  QComboBox* ComboBoxCampX;
  QLabel* LabelCampoY;
  QPushButton* ButtonCamposY;
  QCheckBox* CheckBoxCamposExtra;
  QPushButton* ButtonCamposExtra;
  QCheckBox* CheckBoxLeyenda;

 private:
  void Elige_Campos(TstringConfig& clave);
};
