// Shared main of the test executables. Qt test executables get a QApplication on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise (set here rather
// than through CTest, which drops all but one environment variable).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <filesystem>

#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Test_util.h"

#ifdef SENDERIX_TEST_QT
#include <QApplication>

#include "Plat_dialogs.h"
#include "Plat_qt.h"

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
#endif

int main(int argc, char** argv) {
  // Nothing a test writes may land next to the test executable: the program
  // folder is a fresh folder of this process unless the caller chose one.
  test::Temp_Dir home;
  if (!std::getenv("SENDERIX_HOME")) plat::Set_Program_Folder(home.Path());
  plat::Set_Main_Thread();
  ::testing::InitGoogleTest(&argc, argv);
#ifdef SENDERIX_TEST_QT
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  plat::Install_Qt_Platform(app);
  plat::Set_Dialog_Handler(std::make_shared<Test_Dialog_Handler>(plat::Current_Dialog_Handler()));
#endif
  int rc = RUN_ALL_TESTS();
  return rc;
}
