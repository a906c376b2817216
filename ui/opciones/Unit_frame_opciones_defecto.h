#pragma once
// The defaults page of the options dialog: the pilot and take-off names that
// new flights get and, in the flight edition, the glider, the competition
// class and id and the pilot's birth date. Everything is written on apply,
// the fields hidden in the other editions as well (unchanged).
#include <QWidget>

#include "Unit_form_opciones.h"

class QDateEdit;
class QLabel;
class QLineEdit;

class TFrame_Opciones_Defecto : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Defecto(QWidget* owner = nullptr);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  QLabel *LabelNomPilot, *LabelDespegue, *LabelGliderType, *LabelGliderID, *LabelCompetitionClass,
      *LabelCompetitionID, *LabelBirthdate;
  QLineEdit *EditNomPilot, *EditDespegue, *EditGliderType, *EditGliderID, *EditCompetitionClass,
      *EditCompetitionID;
  QDateEdit* DateTimePickerBirthdate;
  QWidget* PanelAir;
};
