#pragma once
// A modal host for any frame: the frame fills a small sizeable tool window,
// optionally above OK and Cancel. OK asks the frame first (a frame that
// implements TFrameLateral may refuse and keep the window open); the frame is
// handed back unparented when the window closes.
#include <QDialog>

#include <string>

class QPushButton;

class TFormModalFrame : public QDialog {
 public:
  explicit TFormModalFrame(QWidget* principal);

  // Runs the frame modally; with buttons true when closed with OK, without
  // buttons always true.
  bool Ejecuta(QWidget* frame, bool botones, const std::string& caption);
  // Pressing OK: the frame's answer decides.
  void BotOkClick();

  QPushButton* BotOk = nullptr;
  QPushButton* BotCancelar = nullptr;
  QWidget* Frame() const { return frame_; }

 private:
  QWidget* frame_ = nullptr;
};

// The host made, run and deleted for one frame.
bool Muestra_Frame_Modal(QWidget* frame, bool botones, const std::string& caption);
