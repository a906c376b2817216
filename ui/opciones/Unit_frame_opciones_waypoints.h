#pragma once
// The waypoints page of the options dialog: the font and colour of waypoint
// names, the symbol set in use, the name-sending mode and the
// multiple-waypoint-files option. The font, the colour, the symbol set and the
// multiple-files box write their variables at once; the sending mode is
// written on apply.
#include <QWidget>

#include <functional>

#include "Logfont.h"
#include "Unit_form_opciones.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QGroupBox;
class TFrame_Boton_Color;

class TFrame_Opciones_Waypoints : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Waypoints(QWidget* owner = nullptr);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  void BotFuentesClick();
  void ComboBoxConjuntoBalizasChange();
  void CheckBoxMultipleWaypointFilesClick();
  void Color_Cambiado();
  // The radio group's item index (-1 none).
  int Modo_Envio() const;
  void Pon_Modo_Envio(int modo);

  // The font dialog over a font: true with the font chosen. Tests replace it.
  static std::function<bool(QWidget* padre, LOGFONT& fuente)> Pide_Fuente;

  QPushButton* BotFuentes;
  TFrame_Boton_Color* BotonColor;
  QLabel* LabelConjuntoBalizas;
  QComboBox* ComboBoxConjuntoBalizas;
  QGroupBox* RadioGroupSendingNames;
  QRadioButton* RadioModo[3];
  QCheckBox* CheckBoxMultipleWaypointFiles;

 private:
  bool cargando_ = false;
};
