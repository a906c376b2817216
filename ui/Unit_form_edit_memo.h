#pragma once
// A long text to edit, and to print.
#include <QDialog>

#include "Dstring.h"

class QPlainTextEdit;
class QPrinter;
class QPushButton;

class TForm_Edit_Memo : public QDialog {
 public:
  explicit TForm_Edit_Memo(QWidget* padre = nullptr);

  // The text is shown and, on OK, replaced by the edited one.
  bool Edita(DString& texto);

  QPlainTextEdit* Memo;
  QPushButton* BotOk;
  QPushButton* BotCancel;
  QPushButton* BotPrint;

  // The memo's text on the current printer.
  void BotPrintClick();
  // One page: the text word-wrapped into the page less 200 printer units on
  // every side; what does not fit is cut off. False when nothing could print.
  static bool Imprime_Texto(QPrinter& impresora, const QString& texto);
};
