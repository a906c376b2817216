// Main of the web navigator's tests. The browser engine draws through the
// window system, so these tests run on a virtual X screen (xvfb-run with
// QT_QPA_PLATFORM=xcb, set by CTest); listing the tests needs no screen. The
// engine's sandbox refuses to start as root (CI): off, for these tests only.
#include <gtest/gtest.h>

#include <QApplication>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Plat_qt.h"
#include "Test_util.h"

// The engine frees some of its objects through a base of another size
// (its own code, not ours): that one check is off in this executable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}

int main(int argc, char** argv) {
  return test::Main(argc, argv, [](int& argc, char** argv) {
    bool lista = false;
    for (int i = 1; i < argc; ++i) lista = lista || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (lista || !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // The engine draws with Mesa, whose libraries go when the last context
    // does; kept loaded, the leak checker can name them for the suppressions
    // of their own leaks.
    for (const char* biblioteca : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(biblioteca, RTLD_NOW | RTLD_NODELETE);
    test::Temp_Dir qt_config;
    setenv("XDG_CONFIG_HOME", qt_config.Path().c_str(), 1);
    QApplication app(argc, argv);
    plat::Install_Qt_Platform(app);
    return RUN_ALL_TESTS();
  });
}
