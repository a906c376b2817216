#pragma once
// The tracks page: format and naming of downloaded tracks, the pilot code of
// IGC file names with a live example name, the preferred altitude, the track
// hint's fields, three drawing switches and the default glider polar. The
// IGC, altitude, wind-arrow and polar controls show in the SOAR edition only.
#include <QWidget>

#include <string>

#include "Unit_form_opciones.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFrame_Opciones_Tracks : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Tracks(QWidget* owner);
  static void Registra();
  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  // The pilot code as stored from what was typed (UTF-8).
  static std::string Limpia_Nombre_IGC(const std::string& tecleado);
  // The example name of a track downloaded now under the current settings.
  void Refresca_Ejemplo();
  void RadioGroupTRKIGCClick();
  void RadioGroupNombreGuardarClick();
  void EditNomIGCChange();
  void ButtonCamposHintClick();
  void ComboBoxPolarsChange();

  QGroupBox* RadioGroupTRKIGC;
  QButtonGroup* GrupoTRKIGC;
  QGroupBox* RadioGroupNombreGuardar;
  QButtonGroup* GrupoNombreGuardar;
  QWidget* PanelNomIGC;
  QLabel* LabelNomIGC;
  QLineEdit* EditNomIGC;
  QLabel* LabelExample;
  QGroupBox* RadioGroupAlturas;
  QButtonGroup* GrupoAlturas;
  QPushButton* ButtonCamposHint;
  QCheckBox* CheckBoxFlechasTrack;
  QCheckBox* CheckBoxDibujarLineaFinaEntre;
  QCheckBox* CheckBoxFlechasViento;
  QWidget* PanelPolar;
  QLabel* LabelDefaultPolar;
  QComboBox* ComboBoxPolars;

 private:
  bool cargado_ = false;
};
