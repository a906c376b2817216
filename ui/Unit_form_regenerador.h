#pragma once
// The small window on top while a relief is regenerated on the main thread:
// its one button stops the regeneration (the regeneration's checks let
// events through and end the work once it is pressed).
#include <QDialog>

class QPushButton;

class TForm_Regenerador : public QDialog {
 public:
  explicit TForm_Regenerador(QWidget* owner = nullptr);

  void FormCreate();
  void BotCancelarClick();

  QPushButton* BotCancelar;
};
