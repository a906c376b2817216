// Main of the tests of the Qt OpenGL widget. Qt offers no OpenGL on its
// offscreen platform, so these tests run on a virtual X screen (xvfb-run
// with QT_QPA_PLATFORM=xcb, set by CTest); listing the tests needs no screen.
#include <gtest/gtest.h>

#include <QApplication>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "Plat_qt.h"
#include "Test_util.h"

int main(int argc, char** argv) {
  return test::Main(argc, argv, [](int& argc, char** argv) {
    bool lista = false;
    for (int i = 1; i < argc; ++i) lista = lista || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (lista || !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Mesa's GLX library and its driver are unloaded when the last context
    // goes; kept loaded, the leak checker can still name them for the
    // suppressions of their own leaks.
    for (const char* biblioteca : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(biblioteca, RTLD_NOW | RTLD_NODELETE);
    // Qt's own settings go to a fresh folder, never the user's.
    test::Temp_Dir qt_config;
    setenv("XDG_CONFIG_HOME", qt_config.Path().c_str(), 1);
    QApplication app(argc, argv);
    plat::Install_Qt_Platform(app);
    return RUN_ALL_TESTS();
  });
}
