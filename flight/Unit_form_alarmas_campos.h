#pragma once
// The data-field alarm dialog: the upper and lower limits of one field's
// alarm, each with its switch, in the user's unit of the field, and the
// sound played when it fires. OK writes the alarm to gps.ini.
#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class TAlarmaCampo;

class TForm_Alarmas_Campos : public QDialog {
 public:
  explicit TForm_Alarmas_Campos(QWidget* padre = nullptr);

  // Shows the alarm of the field; true when ended with OK, the alarm then
  // changed and written.
  bool Edita(TAlarmaCampo& alarma, int id_campo);
  void Carga(const TAlarmaCampo& alarma, int id_campo);
  void Toma(TAlarmaCampo& alarma) const;

  QCheckBox* CheckSuperior;
  QDoubleSpinBox* EditSuperior;
  QCheckBox* CheckInferior;
  QDoubleSpinBox* EditInferior;
  QCheckBox* CheckSonido;
  QLineEdit* EditSonido;
  QPushButton* BotSonido;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  // How the dialog is run (tests answer in place of the user).
  static int (*Ejecuta)(QDialog& dialogo);

 private:
  int tipo_ = 0;
};
