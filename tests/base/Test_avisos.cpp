// Warnings: one previous warning for the repeat test, the ignore and break
// lists, nothing before a receiver is installed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Avisos.h"

namespace {

using Reloj = std::chrono::steady_clock;

class AvisosPrueba : public ::testing::Test {
 protected:
  void SetUp() override {
    avisos::Reinicia_Repeticiones();
    avisos::Vacia_Listas();
    avisos::Pon_Reloj([this] { return ahora; });
    anterior = Pon_Receptor_Avisos([this](int c, const char* t, int k) { vistos.emplace_back(c, t, k); });
  }
  void TearDown() override {
    Pon_Receptor_Avisos(anterior);
    avisos::Pon_Reloj(nullptr);
    avisos::Vacia_Listas();
    avisos::Reinicia_Repeticiones();
  }
  Reloj::time_point ahora = Reloj::time_point() + std::chrono::hours(1);
  std::vector<std::tuple<int, std::string, int>> vistos;
  TReceptorAvisos anterior;
};

}  // namespace

TEST_F(AvisosPrueba, RepeatsOfThePreviousWarningWithinTenSecondsAreDropped) {
  struct Caso {
    int segundos;  // since the start
    int codigo, tipo;
    int recibido;  // the kind seen, -1 none
  } casos[] = {
      {0, 3005, 3, 0},    {2, 3005, 3, -1},  {13, 3005, 3, 0},  // 11 s after the last that passed
      {14, 3005, 0, 0},   {15, 3005, 0, 0},                     // kind 0 is never a repeat
      {16, 3005, 3, -1},                                        // ...but opens the window for kind 3
      {17, 3006, 4, 1},   {18, 3005, 3, 0},                     // another code in between ends it
      {27, 3005, 4, -1},  {28, 3005, 4, 1},                     // exactly 10 s after 18: no repeat
      {28, 3005, 2, 2},
  };
  const auto inicio = ahora;
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.segundos << " s, " << c.codigo << " kind " << c.tipo);
    ahora = inicio + std::chrono::seconds(c.segundos);
    vistos.clear();
    Envia_Aviso(c.codigo, "text", c.tipo);
    if (c.recibido < 0) {
      EXPECT_TRUE(vistos.empty());
    } else {
      ASSERT_EQ(vistos.size(), 1u);
      EXPECT_EQ(vistos[0], std::make_tuple(c.codigo, std::string("text"), c.recibido));
    }
  }
}

TEST_F(AvisosPrueba, IgnoredCodesAreDroppedButStillBecomeThePreviousWarning) {
  Ignora_Aviso(1002);
  Ignora_Aviso(1002);
  Envia_Aviso(1002, "a", 0);
  EXPECT_TRUE(vistos.empty());
  // 1002 was the previous warning: a kind-3 warning of 1003 is not a repeat,
  // one of 1002 would be.
  Envia_Aviso(1003, "b", 3);
  EXPECT_EQ(vistos.size(), 1u);
  Envia_Aviso(1002, "c", 0);
  Envia_Aviso(1002, "d", 3);
  EXPECT_EQ(vistos.size(), 1u);
  EXPECT_TRUE(Aviso_Ignorado(1002));

  // A code marked for a break is passed on even when ignored (no debugger here).
  Cambia_Rompe_Aviso(1002);
  EXPECT_TRUE(Aviso_Rompe(1002));
  Envia_Aviso(1002, "e", 0);
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_EQ(std::get<1>(vistos[1]), "e");
  Cambia_Rompe_Aviso(1002);
  EXPECT_FALSE(Aviso_Rompe(1002));
  Envia_Aviso(1002, "f", 0);
  EXPECT_EQ(vistos.size(), 2u);
}

TEST_F(AvisosPrueba, WithoutReceiverWarningsAreDroppedAndLeaveNoTrace) {
  Pon_Receptor_Avisos(nullptr);
  Envia_Aviso(7001, "early", 3);
  Pon_Receptor_Avisos([this](int c, const char* t, int k) { vistos.emplace_back(c, t, k); });
  Envia_Aviso(7001, "later", 3);
  ASSERT_EQ(vistos.size(), 1u) << "the dropped warning did not become the previous one";
}

TEST_F(AvisosPrueba, ManyThreadsSendAtOnceAndTheReceiverMaySendToo) {
  avisos::Pon_Reloj(nullptr);
  std::atomic<int> n{0};
  Pon_Receptor_Avisos([&](int c, const char*, int) {
    if (c == 1) Envia_Aviso(2, "from the receiver", 0);  // no lock held here
    ++n;
  });
  std::vector<std::thread> hilos;
  for (int t = 0; t < 4; ++t)
    hilos.emplace_back([] {
      for (int i = 0; i < 250; ++i) Envia_Aviso(1, "x", 0);
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(n.load(), 2000);
}
