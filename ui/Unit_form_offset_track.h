#pragma once
// The question for a displacement: X and Y in metres and, shown on demand,
// an altitude, a barometric altitude and a time in seconds.
#include <QDialog>

#include "Dstring.h"
#include "Vectores.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TForm_Offset_Track : public QDialog {
 public:
  explicit TForm_Offset_Track(QWidget* padre = nullptr);

  // True when closed with OK: the values then hold the typed numbers (hidden
  // rows give what their edits hold: 0, or the value with `prefija`).
  // Nothing is stored until every edit holds a number.
  bool Pregunta(vector2D& xy, double& altura, double& altura_baro, double& tiempo, const char* titulo,
                bool ver_altura, bool ver_baro, bool ver_tiempo, bool prefija);

  QLineEdit* EditX;
  QLineEdit* EditY;
  QLineEdit* EditAlt;
  QLineEdit* EditAltBaro;
  QLineEdit* EditTemps;
  QLabel* LabelX;
  QLabel* LabelY;
  QLabel* LabelAltura;
  QLabel* LabelAlturaBaro;
  QLabel* LabelTemps;
  QLabel* Labelmx;
  QLabel* Labelmy;
  QLabel* Labelmz;
  QLabel* Labelmbaro;
  QLabel* Labels;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  void FormActivate();
  void BotOkClick();

 private:
  vector2D* xy_ = nullptr;
  double* altura_ = nullptr;
  double* baro_ = nullptr;
  double* tiempo_ = nullptr;
  DString titulo_;
  bool ver_altura_ = false, ver_baro_ = false, ver_tiempo_ = false, prefija_ = false;
};
