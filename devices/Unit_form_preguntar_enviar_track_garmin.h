#pragma once
// Asked before a track goes to a Garmin receiver: whether it becomes the
// device's active log, a saved track or (when the device takes them) a course.
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TVolGPS;
class DString;

class TForm_Preguntar_Enviar_Track_Garmin : public QDialog {
 public:
  explicit TForm_Preguntar_Enviar_Track_Garmin(QWidget* parent = nullptr);

  // 0 cancelled; 1 the active log (name "ACTIVE LOG"); 2 a saved track and 3
  // a course, both named after the track's file without folder and extension.
  // Options bit value 4 offers the course.
  int Pregunta(const TVolGPS& track, DString& nombre, int opciones);

  QGroupBox* RadioGroupOpciones;
  QRadioButton* Opcion[3];
  QPushButton* BotOk;
  QPushButton* BotCancel;

  // Shows the dialog; a test replaces it to answer without a user.
  int (*Muestra)(QDialog& dialogo) = nullptr;
};
