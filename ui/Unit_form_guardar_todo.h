#pragma once
// The question asked before closing: which of the modified files to save.
#include <QDialog>

#include "Vectorq.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class TElementoGPS;

class TForm_Guardar_Todo : public QDialog {
 public:
  explicit TForm_Guardar_Todo(QWidget* padre = nullptr);

  // One checked row per element (row i is element i; base 0, no empty
  // slots). Yes or No: every element whose row is unchecked leaves the
  // vector (deleted when the vector owns it) and the answer is true; the
  // caller saves what is left. Cancel: false, the vector untouched.
  bool Pregunta(VectorP<TElementoGPS>& elementos);

  QLabel* LabelPregunta;
  QListWidget* CheckListBoxArchivos;
  QPushButton* BotSi;
  QPushButton* BotNo;
  QPushButton* BotCancel;
  QStatusBar* StatusBar1;

  void BotSiClick();
  void BotNoClick();
  void BotCancelClick();
};
