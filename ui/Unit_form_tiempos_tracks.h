#pragma once
// The track times dialog: new point times from a start date and time and a
// constant speed, for tracks drawn by hand or read without times.
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TVolGPS;

class TForm_Tiempos_Tracks : public QDialog {
 public:
  // The least speed accepted, in the user's unit.
  static constexpr double Velocidad_Minima = 0.00001;

  explicit TForm_Tiempos_Tracks(QWidget* padre = nullptr);

  // Shows the dialog; on OK the track gets its times (not owned). True then.
  bool Asigna_Tiempos(TVolGPS& track);

  QLabel* LabelFecha;
  QDateEdit* DateTimePickerFecha;
  QLabel* LabelHora;
  QTimeEdit* DateTimePickerHora;
  QLabel* LabelVelocidad;
  QLineEdit* EditVelocidad;
  QLabel* LabelUnitsVel;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  void BotOkClick();
  // The number typed, a decimal comma accepted; false when none.
  bool Lee_Velocidad(double& v) const;
};
