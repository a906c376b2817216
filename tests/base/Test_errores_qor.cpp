/*
 * Checks number limits, thrown messages and debugger detection in independent tests. The debugger
 * test takes its reference answer from /proc/self/status, the process information that Linux
 * provides, and parses it with the function the canned status texts have tried out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Dstring.h"
#include "Errores_qor.h"

namespace {

TEST(Errores, MinimumAndMaximum) {
  EXPECT_EQ(Minimo_Entero(-3, 2), -3);
  EXPECT_EQ(Maximo_Entero(-3, 2), 2);
  // 4000000000 does not fit a signed 32-bit int; compared as signed it would turn negative and
  // count as less than 5.
  EXPECT_EQ(Minimo_Sin_Signo(4000000000u, 5u), 5u);
  EXPECT_EQ(Maximo_Sin_Signo(4000000000u, 5u), 4000000000u);
  EXPECT_EQ(Minimo_Real(1.5, -2.0), -2.0);
  EXPECT_EQ(Maximo_Real(1.5, -2.0), 1.5);
  // Equal arguments give the second one.
  EXPECT_TRUE(std::signbit(Minimo_Real(0.0, -0.0)));
  // 0.0 and -0.0 compare equal, so the sign bit is what tells which argument came back.
  EXPECT_FALSE(std::signbit(Minimo_Real(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(Maximo_Real(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(Maximo_Real(-0.0, 0.0)));
}

TEST(Errores, ThrowPlainMessages) {
  static const char kMensaje[] = "Disk full";
  try {
    Lanza_Error(kMensaje);
    FAIL();
  } catch (const char* e) {
    EXPECT_EQ(e, kMensaje);  // the text itself, not a copy
  }
  try {
    Lanza_Error(nullptr);
  } catch (const char* e) {
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "");
  }
  DString texto("Bad header");
  try {
    Lanza_Error_Texto(texto);
    FAIL();
  } catch (const DString& e) {
    EXPECT_STREQ(e.Texto(), "Bad header");
    // The pointers differ because the thrown object has its own text.
    EXPECT_NE(e.Texto(), texto.Texto());
  }
}

TEST(Errores, TracerLineOfStatus) {
  struct Caso {
    const char* status;
    bool trazado;
  } casos[] = {
      {"Name:\tx\nState:\tR\nTracerPid:\t0\nUid:\t1\n", false},
      {"Name:\tx\nTracerPid:\t4711\nUid:\t1\n", true},
      {"TracerPid: 12", true},
      {"Name:\tx\n", false},
      {"", false},
      {"XTracerPid:\t5\n", false},
  };
  // The field name must start its line, so XTracerPid does not count, and a tracer id of 0 means
  // untraced.
  for (const auto& c : casos) EXPECT_EQ(errores_qor::Tracer_En_Status(c.status), c.trazado) << c.status;
}

TEST(Errores, DebuggerAskedOnce) {
  bool primero = Hay_Depurador();
  EXPECT_EQ(Hay_Depurador(), primero);
  // Two calls, one query: the first answer is kept.
  EXPECT_EQ(errores_qor::Consultas_Depurador(), 1);
  std::ifstream f("/proc/self/status");
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(primero, errores_qor::Tracer_En_Status(s.str()));
  if (!primero) Rompe_Depurador();  // no tracer: must not stop the process
}

}  // namespace
