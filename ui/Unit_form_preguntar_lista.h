#pragma once
// The list question: one item of a list, chosen with OK or a double click.
#include <QDialog>

#include "Dstring.h"
#include "Vectorq.h"

class QLabel;
class QListWidget;
class QPushButton;

class TForm_Preguntar_Lista : public QDialog {
 public:
  explicit TForm_Preguntar_Lista(QWidget* padre = nullptr);

  // Shows the items with `indice` preselected (-1 none); the chosen index when
  // closed with OK and an item selected, else -1.
  int Pregunta(const Vector<DString>& items, const char* pregunta, int indice, const char* titulo);

  QLabel* LabelPreg;
  QListWidget* ListBoxSelect;
  QPushButton* BotOk;
  QPushButton* BotCancel;

 private:
  void BotOkClick();
  int elegido_ = -1;
};
