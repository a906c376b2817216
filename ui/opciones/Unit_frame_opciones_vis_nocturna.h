#pragma once
// The night vision page of the options dialog, under the general page:
// always normal, always night or automatic, and the brightness of maps at
// night. Every change is written at once and the main window told (so that
// its colours follow); apply does nothing, cancel keeps what was written.
#include <QWidget>

#include <functional>

#include "Unit_form_opciones.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QSlider;

class TFrame_Opciones_Vis_Nocturna : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Vis_Nocturna(QWidget* owner = nullptr);
  static void Registra();
  // Tells the main window the view settings changed (its message 0x5567);
  // the program installs it.
  static std::function<void()> Avisa_Ventana;

  void Carga() override;
  void Titulo(DString& titulo) override;

  void RadioGroupModoNocturnoClick();
  void TrackBarBrilloChange();

  QGroupBox* RadioGroupModoNocturno;
  QRadioButton* Modos[3];
  QButtonGroup* Grupo;
  QSlider* TrackBarBrillo;
};
