#pragma once
// Message boxes, file dialogs, text questions, the busy cursor and the waiting
// window, routed to an installed handler: the application installs Qt dialogs,
// tests install a stand-in that records what was asked and answers from a
// script. Callable from any thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// Buttons and icons, with the values the Windows message box uses.
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// What a file dialog shows. Each filter is a description and its patterns
// separated by blanks ("*.igc *.igz"); the description may carry a list of its
// own in parentheses, which need not be the same.
struct File_Dialog_Request {
  enum Mode : int { Open = 0, Open_Several = 1, Save = 3, Save_Existing = 4 };
  int mode = Open;  // Save asks before overwriting; Save_Existing takes existing files only
  std::string title;
  std::string folder;     // initial folder ("" = the handler's choice)
  std::string file_name;  // initial text of the file-name field
  std::vector<std::pair<std::string, std::string>> filters;
  int selected_filter = 0;  // index into filters
};

struct File_Dialog_Result {
  std::vector<std::string> files;  // absolute names; one unless Open_Several
  int filter = -1;                 // index of the filter selected when confirmed
};

class Dialog_Handler {
 public:
  virtual ~Dialog_Handler() = default;
  virtual int Message_Box(const std::string& text, const std::string& caption, unsigned flags) = 0;
  // Nesting is counted by the caller: on at the first Busy_Cursor(true),
  // off when the last one ends.
  virtual void Busy_Cursor(bool on) = 0;
  // The waiting window: shown with a text (and a Cancel button when asked),
  // updated with a percentage (-1 = unknown) and text, then hidden.
  virtual void Wait_Show(const std::string& text, bool can_cancel) = 0;
  virtual void Wait_Update(int percent, const std::string& text) = 0;
  virtual void Wait_Hide() = 0;
  // Whether the user pressed Cancel since the window was shown.
  virtual bool Wait_Cancelled() = 0;
  // Shows the waiting window with a title; a modeless one stays on top and lets
  // the user go on working. Handlers that know no more show it as Wait_Show.
  virtual void Wait_Open(const std::string& caption, const std::string& text, bool can_cancel,
                         bool modal) {
    Wait_Show(text, can_cancel);
  }
  // A file dialog; false when cancelled. Handlers that show none cancel.
  virtual bool File_Dialog(const File_Dialog_Request& request, File_Dialog_Result& result) {
    return false;
  }
  // Asks for one line of text, shown first with value; false when cancelled.
  virtual bool Input_Query(const std::string& caption, const std::string& prompt,
                           std::string& value) {
    return false;
  }
};

// The answer a box gives when nobody can be asked: its default button.
int Default_Answer(unsigned flags);

// Installs a handler (nullptr restores the one that writes to standard error and
// answers every box with its default button). Returns the previous one.
std::shared_ptr<Dialog_Handler> Set_Dialog_Handler(std::shared_ptr<Dialog_Handler> h);
std::shared_ptr<Dialog_Handler> Current_Dialog_Handler();

int Message_Box(const std::string& text, const std::string& caption = "Senderix",
                unsigned flags = MB_OK);

bool File_Dialog(const File_Dialog_Request& request, File_Dialog_Result& result);
bool Input_Query(const std::string& caption, const std::string& prompt, std::string& value);

void Wait_Show(const std::string& text, bool can_cancel);
void Wait_Open(const std::string& caption, const std::string& text, bool can_cancel, bool modal);
void Wait_Update(int percent, const std::string& text);
void Wait_Hide();
bool Wait_Cancelled();

// Shows the busy cursor for its lifetime; nests.
class Busy_Cursor_Guard {
 public:
  Busy_Cursor_Guard();
  ~Busy_Cursor_Guard();
  Busy_Cursor_Guard(const Busy_Cursor_Guard&) = delete;
  Busy_Cursor_Guard& operator=(const Busy_Cursor_Guard&) = delete;
};
int Busy_Cursor_Depth();

}  // namespace plat
