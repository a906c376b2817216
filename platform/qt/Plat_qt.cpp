#include "Plat_qt.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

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
    Wait_Open(std::string(), text, can_cancel, true);
  }

  void Wait_Open(const std::string& caption, const std::string& text, bool can_cancel,
                 bool modal) override {
    cancelled_ = false;
    Call_On_Main_Thread([&] {
      if (!dialog_) {
        dialog_ = new QProgressDialog(g_parent);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        // Cancel asks the task to stop; the window stays until the task has
        // ended, so closing it counts as Cancel and is refused.
        auto* button = new QPushButton(QObject::tr("Cancel"));
        dialog_->setCancelButton(button);
        QObject::disconnect(dialog_, SIGNAL(canceled()), dialog_, SLOT(cancel()));
        QProgressDialog* d = dialog_;
        QObject::connect(dialog_, &QProgressDialog::canceled, [this, d] {
          cancelled_ = true;
          if (auto* b = d->findChild<QPushButton*>()) b->setEnabled(false);
        });
        dialog_->installEventFilter(&close_filter_);
      }
      close_filter_.dialog = dialog_;
      if (dialog_->isVisible()) dialog_->hide();  // modality changes only while hidden
      dialog_->setWindowTitle(QString::fromStdString(caption));
      dialog_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
      dialog_->setWindowFlag(Qt::WindowStaysOnTopHint, !modal);
      dialog_->setSizeGripEnabled(!modal);
      dialog_->setLabelText(QString::fromStdString(text));
      if (auto* b = dialog_->findChild<QPushButton*>()) {
        b->setVisible(can_cancel);
        b->setEnabled(true);
      }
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

  bool File_Dialog(const File_Dialog_Request& request, File_Dialog_Result& result) override {
    bool ok = false;
    Call_On_Main_Thread([&] { ok = Qt_File_Dialog(g_parent, request, result); });
    return ok;
  }

  bool Input_Query(const std::string& caption, const std::string& prompt,
                   std::string& value) override {
    bool ok = false;
    Call_On_Main_Thread([&] { ok = Qt_Input_Query(g_parent, caption, prompt, value); });
    return ok;
  }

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

  // Turns closing the waiting window (title bar, Escape) into Cancel.
  struct Close_Filter : QObject {
    QPointer<QProgressDialog> dialog;
    bool eventFilter(QObject* o, QEvent* e) override {
      bool close = e->type() == QEvent::Close;
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        close = true;
      if (!close || !dialog || o != dialog.data()) return false;
      e->ignore();
      if (dialog->isVisible()) emit dialog->canceled();
      return true;
    }
  };

  QPointer<QProgressDialog> dialog_;
  Close_Filter close_filter_;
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
  // Waits of the main thread run a nested event loop, so windows keep painting
  // and answering while a task runs.
  Set_Event_Loop_Hook([](std::chrono::milliseconds ms) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::min<long long>(ms.count(), 1 << 30)), &loop,
                       &QEventLoop::quit);
    loop.exec();
    Pump_Messages();
  });
}

void Set_Dialog_Parent(QWidget* parent) { g_parent = parent; }

}  // namespace plat
