#pragma once
// The general page of the options dialog: start maximised, reopen the last
// objects, search for new versions (written on apply) and the status-bar
// fields (chosen in the field chooser and written at once).
#include <QWidget>

#include "Unit_form_opciones.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TFrame_Opciones_Generales : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Generales(QWidget* owner = nullptr);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;
  void BotonStatusClick();

  QCheckBox* CheckBoxMaximizado;
  QCheckBox* CheckBoxCargarAnteriores;
  QPushButton* BotonStatus;
  QCheckBox* CheckBoxSearchNewVersion;
  // Why the search cannot run: no server is named.
  QLabel* LabelSinServidor;
};
