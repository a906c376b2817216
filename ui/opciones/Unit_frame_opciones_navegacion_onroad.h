#pragma once
// The on-road navigation page under the moving map: what the road routing
// minimises (distance or time) and the kinds of road it may use.
#include <QWidget>

#include "Unit_form_opciones.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

class TFrame_Opciones_Navegacion_OnRoad : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Navegacion_OnRoad(QWidget* owner = nullptr);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  // The road-kind bits as the boxes show them (bit 5 always clear).
  int Parametros() const;

  QGroupBox* RadioGroupAlgoritmType;
  QRadioButton* Algoritmos[2];  // shortest distance, shortest time
  QButtonGroup* GrupoAlgoritmo;
  QCheckBox* CheckBoxPeajes;      // bit 0, toll roads
  QCheckBox* CheckBoxAutopistas;  // bit 1, motorways
  QCheckBox* CheckBoxFerrys;      // bit 2, ferries
  QCheckBox* CheckBoxUnpaved;     // bit 4, unpaved roads
  QCheckBox* CheckBoxWalking;     // bit 3, walking-only ways
};
