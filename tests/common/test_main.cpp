// Shared main of the test executables. Qt test executables get a QApplication on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise (set here rather
// than through CTest, which drops all but one environment variable).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Test_util.h"

#ifdef SENDERIX_TEST_QT
#include <QApplication>

#include "Plat_qt.h"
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
#endif
  int rc = RUN_ALL_TESTS();
  return rc;
}
