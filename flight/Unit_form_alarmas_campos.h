#pragma once
// The data-field alarm dialog: the upper and lower limits of one field's
// alarm, each with its switch, in the user's unit of the field, and the
// sound played when it fires. OK writes the alarm to gps.ini.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TAlarmaCampo;

class TForm_Alarmas_Campos : public QDialog {
 public:
  explicit TForm_Alarmas_Campos(QWidget* padre = nullptr);

  // Shows the alarm of the field (with its sound part or without); true when
  // ended with OK, the alarm then changed and written.
  bool Edita(TAlarmaCampo& alarma, int id_campo, bool con_sonido = true);
  void Carga(const TAlarmaCampo& alarma, int id_campo, bool con_sonido);
  // Refused (false, nothing changed) while a switched-on limit has no value.
  bool Valida();
  void Toma(TAlarmaCampo& alarma) const;
  // Each edit and unit label enabled while its switch is on; the sound's
  // name and button while the sound is on.
  void Habilita();
  void BotOkClick();
  void BotSelectSonidoClick();

  QLabel* LabelCampo;
  QWidget* PanelLimites;
  QCheckBox* CheckBoxMaximo;
  QLineEdit* EditMaximo;
  QLabel* LabelUnitMaximo;
  QCheckBox* CheckBoxMinimo;
  QLineEdit* EditMinimo;
  QLabel* LabelUnitMinimo;
  QWidget* PanelSonidos;
  QCheckBox* CheckBoxSonidos;
  QPushButton* BotSelectSonido;
  QLabel* LabelNomSonido;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  // The sound file while the dialog is open.
  QString Nombre_Sonido;

  // How the dialog is run (tests answer in place of the user).
  static int (*Ejecuta)(QDialog& dialogo);
  // How the dialog chooses a sound file: false when cancelled (tests).
  static bool (*Elige_Sonido)(QString& nombre);

 private:
  int tipo_ = 0;
  bool con_sonido_ = true;
};
