#pragma once
// The photos page: photos drawn as an icon or as a thumbnail of a chosen
// size, photo names, sub-folders, how photos behave during track animation
// and whether videos play in the system's default player.
#include <QWidget>

#include "Unit_form_opciones.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

class TFrame_Opciones_Fotos : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Fotos(QWidget* owner);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  void RadioButton1Click();
  void RadioButton2Click();
  void TrackBar1Change();
  void RadioButton3Click();
  void RadioButton4Click();
  void Edit1Change();

  QLabel* Label1;
  QLabel* Label6;
  QRadioButton* RadioButton1;
  QLabel* Image1;
  QRadioButton* RadioButton2;
  QLabel* Image2;
  QLabel* Label2;
  QSlider* TrackBar1;
  QLabel* Label3;
  QLabel* Label5;
  QLabel* Label4;
  QLabel* Label8;
  QRadioButton* RadioButton3;
  QRadioButton* RadioButton4;
  QLineEdit* Edit1;
  QRadioButton* RadioButton5;
  QLabel* Label7;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;
};
