#pragma once
// The question for a date and a time of day.
#include <QDialog>

#include "Dstring.h"
#include "Temps.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Preguntar_Hora : public QDialog {
 public:
  explicit TForm_Preguntar_Hora(QWidget* padre = nullptr);

  // The value's date and time are shown and, on OK, replaced by the typed
  // ones. A time that is not "h:m:s" of a day keeps the dialog open.
  bool Pregunta(TTempsLocal& t, const char* titulo);

  QLabel* LabelDia;
  QLabel* LabelHora;
  QDateEdit* DateTimePicker;
  QLineEdit* EditHora;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  void FormActivate();
  void BotOkClick();

  TTempsLocal Temps;
  DString Titulo;
};
