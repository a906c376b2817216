#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

#include "Plat_senyales.h"

namespace {
int g_recibida = 0;
}

// A SIGTERM that comes while the main window is still being built must end the
// program through the handler once the event loop runs, not kill it outright.
TEST(Senyales, ATerminationBeforeTheHandlerWaitsForIt) {
  plat::Catch_Termination_Signals();
  ASSERT_EQ(0, ::raise(SIGTERM));
  ASSERT_EQ(0, ::raise(SIGINT));
  plat::Install_Termination_Handler([](int senyal) { g_recibida = senyal; });
  QElapsedTimer reloj;
  reloj.start();
  while (!g_recibida && reloj.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Of the signals waiting, the last one is reported, once.
  EXPECT_EQ(SIGINT, g_recibida);
  EXPECT_STREQ("SIGINT", plat::Signal_Name(g_recibida));
  g_recibida = 0;
  ASSERT_EQ(0, ::raise(SIGTERM));
  reloj.restart();
  while (!g_recibida && reloj.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(SIGTERM, g_recibida);
}
