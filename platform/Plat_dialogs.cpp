/*
 * Routes each request for a dialog, the waiting window or the busy cursor to one shared handler,
 * fetched anew per call through Current_Dialog_Handler, which falls back on a console one. The
 * handler runs with g_mutex released, so a box left open does not block other threads that need
 * the handler. Of the requests, only Message_Box consults the session-ending flag, and then it
 * answers without asking.
 */
#include "Plat_dialogs.h"
#include "Plat_session_end.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {

class Console_Handler : public Dialog_Handler {
 public:
  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return Default_Answer(flags);
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

std::mutex g_mutex;
std::shared_ptr<Dialog_Handler> g_handler;
std::atomic<int> g_busy{0};
std::atomic<bool> g_ending{false};

}  // namespace

// Example: MB_YESNO | MB_DEFBUTTON2 is 0x104, so kind is 4, def is 1 and the answer is IDNO. Rows
// with fewer than three buttons repeat their last one, so a default beyond them still gives a
// button of that box.
int Default_Answer(unsigned flags) {
  int def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  static const int kButtons[6][3] = {
      {IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL},  {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},     {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL}};
  unsigned kind = flags & 0xF;
  if (kind > 5) kind = 0;
  return kButtons[kind][def];
}

std::shared_ptr<Dialog_Handler> Set_Dialog_Handler(std::shared_ptr<Dialog_Handler> h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto old = g_handler;
  g_handler = std::move(h);
  return old;
}

std::shared_ptr<Dialog_Handler> Current_Dialog_Handler() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_handler) g_handler = std::make_shared<Console_Handler>();
  // Callers get their own shared_ptr, so a handler replaced by another thread lives on until the
  // calls in progress end.
  return g_handler;
}

int Message_Box(const std::string& text, const std::string& caption, unsigned flags) {
  if (Session_Ending()) return Refusal_Answer(flags);
  return Current_Dialog_Handler()->Message_Box(text, caption, flags);
}

// Ignores the default button and declines where the box allows it: IDNO for MB_YESNO, IDCANCEL for
// MB_YESNOCANCEL. A box with only OK can give nothing else.
int Refusal_Answer(unsigned flags) {
  static const int kRefusal[6] = {IDOK, IDCANCEL, IDABORT, IDCANCEL, IDNO, IDCANCEL};
  unsigned kind = flags & 0xF;
  if (kind > 5) kind = 0;
  return kRefusal[kind];
}

void Set_Session_Ending(bool ending) { g_ending.store(ending); }
bool Session_Ending() { return g_ending.load(); }

bool File_Dialog(const File_Dialog_Request& request, File_Dialog_Result& result) {
  result = File_Dialog_Result();
  return Current_Dialog_Handler()->File_Dialog(request, result);
}

bool Input_Query(const std::string& caption, const std::string& prompt, std::string& value) {
  return Current_Dialog_Handler()->Input_Query(caption, prompt, value);
}

void Wait_Show(const std::string& text, bool can_cancel) {
  Current_Dialog_Handler()->Wait_Show(text, can_cancel);
}
void Wait_Open(const std::string& caption, const std::string& text, bool can_cancel, bool modal) {
  Current_Dialog_Handler()->Wait_Open(caption, text, can_cancel, modal);
}
void Wait_Update(int percent, const std::string& text) {
  Current_Dialog_Handler()->Wait_Update(percent, text);
}
void Wait_Hide() { Current_Dialog_Handler()->Wait_Hide(); }
bool Wait_Cancelled() { return Current_Dialog_Handler()->Wait_Cancelled(); }

Busy_Cursor_Guard::Busy_Cursor_Guard() {
  // fetch_add returns the count before adding, so only the guard that takes it from 0 to 1
  // switches the cursor on.
  if (g_busy.fetch_add(1) == 0) Current_Dialog_Handler()->Busy_Cursor(true);
}
Busy_Cursor_Guard::~Busy_Cursor_Guard() {
  if (g_busy.fetch_sub(1) == 1) Current_Dialog_Handler()->Busy_Cursor(false);
}
int Busy_Cursor_Depth() { return g_busy.load(); }

}  // namespace plat
