/*
 * Connects the platform layer's message queue, waits and dialogs to a running QApplication.
 * Install_Qt_Platform registers the hooks and the dialog handler; from then on a wake queues a
 * Pump_Messages call on the application's event loop. The dialog methods hand their work to the
 * main thread and bring the outcome back through captured locals. The button texts are shared
 * under a mutex, while the parent window is read inside the main-thread calls.
 */
#include "Plat_qt.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <mutex>

#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Plat_session_end.h"

namespace plat {
namespace {

// Turns null by itself when the window is destroyed, so later dialogs open without a parent
// instead of using a dangling pointer.
QPointer<QWidget> g_parent;

std::mutex g_mutex_botones;
std::map<int, std::string> g_textos_botones;

QString Texto_Boton(int id) {
  std::lock_guard<std::mutex> l(g_mutex_botones);
  const auto it = g_textos_botones.find(id);
  return it == g_textos_botones.end() ? QString() : QString::fromStdString(it->second);
}

class Qt_Dialog_Handler : public Dialog_Handler {
 public:
  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override {
    int answer = Default_Answer(flags);
    // The lambda writes to this frame's locals, so Call_On_Main_Thread must not return while it
    // can still run. The default set above stands if the lambda leaves the answer untouched.
    Call_On_Main_Thread([&] { answer = Show_Box(text, caption, flags); });
    return answer;
  }

  void Busy_Cursor(bool on) override {
    Call_On_Main_Thread([on] {
      // Qt keeps override cursors on a stack, so each call with true needs its own call with
      // false.
      if (on) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
      else QApplication::restoreOverrideCursor();
    });
  }

  // The program's waiting window is the slow-process runner's own form,
  // which the application installs at start-up; this binding shows none.
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }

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
    // The low four bits of the flags pick the row, and the position in the row is the number the
    // default-button flags refer to. Kind 4 with MB_DEFBUTTON2 gives def = 1, so No is the default
    // button.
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
      const QString texto = Texto_Boton(kSets[kind][i].id);
      if (!texto.isEmpty()) b->setText(texto);
      if (i == def) box.setDefaultButton(b);
    }
    int r = box.exec();
    for (const auto& s : kSets[kind])
      if (s.b != B::NoButton && s.b == r) return s.id;
    // Left without a button pressed (the program ending under it).
    return Refusal_Answer(flags);
  }
};

}  // namespace

void Install_Qt_Platform(QApplication& app) {
  Set_Main_Thread();
  QApplication* a = &app;
  // The queued connection makes the pump run later from the event loop, not inside the call that
  // posted the message, and lets other threads wake the main one.
  Set_Wake_Hook([a] {
    QMetaObject::invokeMethod(a, [] { Pump_Messages(); }, Qt::QueuedConnection);
  });
  // Messages posted before the hook was set woke nobody, so one pump is queued for them here.
  if (Messages_Waiting())
    QMetaObject::invokeMethod(a, [] { Pump_Messages(); }, Qt::QueuedConnection);
  Set_Dialog_Handler(std::make_shared<Qt_Dialog_Handler>());
  // Waits of the main thread run a nested event loop, so windows keep painting
  // and answering while a task runs.
  Set_Event_Loop_Hook([](std::chrono::milliseconds ms) {
    QEventLoop loop;
    // singleShot takes an int here, so longer waits are cut to 2^30 ms, about 12 days. With the
    // loop as context, the timer cannot fire once the loop is gone.
    QTimer::singleShot(static_cast<int>(std::min<long long>(ms.count(), 1 << 30)), &loop,
                       &QEventLoop::quit);
    loop.exec();
    // Delivers what is still queued when the time is up, before control goes back to the waiting
    // code.
    Pump_Messages();
  });
}

void Set_Dialog_Parent(QWidget* parent) { g_parent = parent; }

void Set_Box_Button_Texts(std::map<int, std::string> texts) {
  // The texts are looked up while a box is being built, so a box already on screen keeps its old
  // ones.
  std::lock_guard<std::mutex> l(g_mutex_botones);
  g_textos_botones = std::move(texts);
}
QWidget* Dialog_Parent() { return g_parent; }

}  // namespace plat
