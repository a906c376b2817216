#pragma once
// The moving map's range rings: the fixed ring (one radius, optionally with
// lines parallel to the heading) and the variable rings (a radius step and a
// count). Both dialogs read and write the [TiempoReal] settings directly,
// radii in the user's ring unit on screen and in metres in the settings; OK
// also switches the rings on.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Anillo_Fijo : public QDialog {
 public:
  explicit TForm_Anillo_Fijo(QWidget* padre = nullptr);
  void FormActivate();
  // Nothing with an empty radius; else stores the settings and closes with OK.
  void BotOkClick();

  QLabel* LabelRadio;
  QLineEdit* EditRadio;
  QLabel* LabelUnidad;
  QCheckBox* CheckBoxParalelas;
  QPushButton* BotOk;
  QPushButton* BotCancel;
};

class TForm_Anillo_Variable : public QDialog {
 public:
  explicit TForm_Anillo_Variable(QWidget* padre = nullptr);
  void FormActivate();
  // Nothing with an empty radius or count; else stores the settings (at most
  // 10 rings) and closes with OK.
  void BotOkClick();

  QLabel* LabelRadio;
  QLineEdit* EditRadio;
  QLabel* LabelUnidad;
  QLabel* LabelNumeroAnillos;
  QLineEdit* EditNumeroAnillos;
  QPushButton* BotOk;
  QPushButton* BotCancel;
};

// Runs the fixed-ring (fijo) or the variable-ring dialog modally; true when
// ended with OK.
bool Edita_Anillos(bool fijo, QWidget* padre);
// How the dialogs are run (tests answer in place of the user).
extern int (*Ejecuta_Dialogo_Anillos)(QDialog& dialogo);
