// Shared main of the Qt test executables: a QApplication on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise (set here rather than through CTest, which
// drops all but one environment variable).
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Plat_dialogs.h"
#include "Plat_qt.h"
#include "Test_util.h"

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
// Qt tests keep the Qt waiting window and cursor, but a message box nobody
// answers would block an offscreen test forever: boxes are printed and get their
// default answer unless a test installs a handler of its own.
class Test_Dialog_Handler : public plat::Dialog_Handler {
 public:
  explicit Test_Dialog_Handler(std::shared_ptr<plat::Dialog_Handler> qt) : qt_(std::move(qt)) {}
  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override {
    std::fprintf(stderr, "[message box: %s] %s\n", caption.c_str(), text.c_str());
    return plat::Default_Answer(flags);
  }
  void Busy_Cursor(bool on) override { qt_->Busy_Cursor(on); }
  void Wait_Show(const std::string& text, bool can_cancel) override { qt_->Wait_Show(text, can_cancel); }
  void Wait_Update(int percent, const std::string& text) override { qt_->Wait_Update(percent, text); }
  void Wait_Hide() override { qt_->Wait_Hide(); }
  bool Wait_Cancelled() override { return qt_->Wait_Cancelled(); }
  void Wait_Open(const std::string& caption, const std::string& text, bool can_cancel,
                 bool modal) override {
    qt_->Wait_Open(caption, text, can_cancel, modal);
  }

 private:
  std::shared_ptr<plat::Dialog_Handler> qt_;
};
}  // namespace

int main(int argc, char** argv) {
  return test::Main(argc, argv, [](int& argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt keeps its own settings (the file dialog's history) in the user's
    // config folder: each test process gets a fresh one, so runs side by side
    // neither share that state nor wait on its lock.
    test::Temp_Dir qt_config;
    setenv("XDG_CONFIG_HOME", qt_config.Path().c_str(), 1);
    QApplication app(argc, argv);
    plat::Install_Qt_Platform(app);
    plat::Set_Dialog_Handler(std::make_shared<Test_Dialog_Handler>(plat::Current_Dialog_Handler()));
    return RUN_ALL_TESTS();
  });
}
