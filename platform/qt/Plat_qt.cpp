#include "Plat_qt.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>

#include "Plat_dialogs.h"
#include "Plat_messages.h"

namespace plat {
namespace {

QPointer<QWidget> g_parent;

class Qt_Dialog_Handler : public Dialog_Handler {
 public:
  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override {
    int answer = Default_Answer(flags);
    Call_On_Main_Thread([&] { answer = Show_Box(text, caption, flags); });
    return answer;
  }

  void Busy_Cursor(bool on) override {
    Call_On_Main_Thread([on] {
      if (on) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
      else QApplication::restoreOverrideCursor();
    });
  }

  void Wait_Show(const std::string& text, bool can_cancel) override {
    cancelled_ = false;
    Call_On_Main_Thread([&] {
      if (!dialog_) {
        dialog_ = new QProgressDialog(g_parent);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        QObject::connect(dialog_, &QProgressDialog::canceled, [this] { cancelled_ = true; });
      }
      dialog_->setLabelText(QString::fromStdString(text));
      dialog_->setCancelButtonText(can_cancel ? QObject::tr("Cancel") : QString());
      dialog_->setRange(0, 0);
      dialog_->show();
    });
  }

  void Wait_Update(int percent, const std::string& text) override {
    Call_On_Main_Thread([&] {
      if (!dialog_) return;
      if (percent < 0) dialog_->setRange(0, 0);
      else { dialog_->setRange(0, 100); dialog_->setValue(percent > 100 ? 100 : percent); }
      if (!text.empty()) dialog_->setLabelText(QString::fromStdString(text));
    });
  }

  void Wait_Hide() override {
    Call_On_Main_Thread([&] {
      if (dialog_) dialog_->hide();
    });
  }

  bool Wait_Cancelled() override { return cancelled_; }

 private:
  static int Show_Box(const std::string& text, const std::string& caption, unsigned flags) {
    using B = QMessageBox;
    B::Icon icon = B::NoIcon;
    switch (flags & 0xF0) {
      case MB_ICONERROR: icon = B::Critical; break;
      case MB_ICONQUESTION: icon = B::Question; break;
      case MB_ICONWARNING: icon = B::Warning; break;
      case MB_ICONINFORMATION: icon = B::Information; break;
    }
    struct Btn { B::StandardButton b; int id; };
    static const Btn kSets[6][3] = {
        {{B::Ok, IDOK}, {B::NoButton, 0}, {B::NoButton, 0}},
        {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}, {B::NoButton, 0}},
        {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}},
        {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}},
        {{B::Yes, IDYES}, {B::No, IDNO}, {B::NoButton, 0}},
        {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}, {B::NoButton, 0}}};
    unsigned kind = flags & 0xF;
    if (kind > 5) kind = 0;
    B box(icon, QString::fromStdString(caption), QString::fromStdString(text), B::NoButton, g_parent);
    int def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
      if (kSets[kind][i].b == B::NoButton) continue;
      auto* b = box.addButton(kSets[kind][i].b);
      if (i == def) box.setDefaultButton(b);
    }
    int r = box.exec();
    for (const auto& s : kSets[kind])
      if (s.b == r) return s.id;
    return Default_Answer(flags);
  }

  QPointer<QProgressDialog> dialog_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace

void Install_Qt_Platform(QApplication& app) {
  Set_Main_Thread();
  QApplication* a = &app;
  Set_Wake_Hook([a] {
    QMetaObject::invokeMethod(a, [] { Pump_Messages(); }, Qt::QueuedConnection);
  });
  if (Messages_Waiting())
    QMetaObject::invokeMethod(a, [] { Pump_Messages(); }, Qt::QueuedConnection);
  Set_Dialog_Handler(std::make_shared<Qt_Dialog_Handler>());
}

void Set_Dialog_Parent(QWidget* parent) { g_parent = parent; }

}  // namespace plat
