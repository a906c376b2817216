#pragma once
// A modal message box with a "do not show again" check box, for the
// confirmations and notices that the user may switch off. The caller's show
// flag is written back the moment the check box is clicked.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TForm_MessageBox_Check : public QDialog {
 public:
  explicit TForm_MessageBox_Check(QWidget* parent = nullptr);

  // Shows the box modally and answers IDYES or IDNO when the flags hold the
  // Yes/No bit (4), IDOK otherwise. The check box starts ticked exactly when
  // *mostrar is false. `grande`: 520 x 400 instead of 415 x 215.
  int Show(const char* texto, const char* titulo, unsigned flags, bool* mostrar, bool grande);

  // Prepares the box as Show does, without running it (tests look at it).
  void Prepara(const char* texto, const char* titulo, unsigned flags, bool* mostrar, bool grande);

  QLabel* ImageSenderix;
  QLabel* Parrafada;
  QCheckBox* CheckBoxRepetir;
  QPushButton* Bot1;
  QPushButton* Bot2;

 private:
  bool* mostrar_ = nullptr;
  int resultado_1_ = 0;
  int resultado_2_ = 0;
};

// The box over the main window; the answer as Show gives it.
int MessageBox_Check(const char* texto, const char* titulo, unsigned flags, bool* mostrar,
                     bool grande = false);
