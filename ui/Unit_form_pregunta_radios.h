#pragma once
// The question with one answer out of a few, each a radio button.
#include <QDialog>

#include <vector>

#include "Dstring.h"
#include "Vectorq.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TForm_Pregunta_Radios : public QDialog {
 public:
  explicit TForm_Pregunta_Radios(QWidget* padre = nullptr);

  // One button per option; `indice` is preselected (-1 none) and takes the
  // chosen button on OK. False when cancelled.
  bool Pregunta(const Vector<DString>& opciones, int& indice, const char* titulo, const char* titulo_grupo);

  // The selected button, -1 when none.
  int ItemIndex() const;
  void Pon_ItemIndex(int i);

  QGroupBox* RadioGroup;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  std::vector<QRadioButton*> Botones;

  void BotOkClick();

 private:
  QButtonGroup* grupo_;
};
