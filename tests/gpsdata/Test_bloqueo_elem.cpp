/*
 * Exercises TThreadBlockElem, a scoped lock that admits many readers or one writer to a
 * TElementoGPS. The guard adds itself to nblr or nblw on construction and removes itself on
 * destruction; one that waits longer than the maximum sends a warning and goes in by force. The
 * tests read these counts directly and collect the warnings through a receiver installed by the
 * fixture. The maximum wait and the receiver are process-wide, so they are restored afterwards.
 * The last test covers how repeated warnings are filtered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Avisos.h"
#include "Elemento_gps.h"

namespace {

using Reloj = std::chrono::steady_clock;

struct Aviso {
  int codigo;
  std::string texto;
  int tipo;
};

// Records the warnings sent while it lives and gives the lock a test budget.
class Bloqueo : public ::testing::Test {
 protected:
  // Guards avisos, since a warning arrives on whichever thread was waiting for the lock.
  std::mutex m;
  std::vector<Aviso> avisos;
  TReceptorAvisos anterior;
  // Read when the fixture is built, before a test body can change it, so that TearDown can put the
  // original value back.
  int espera_anterior = TThreadBlockElem::Espera_Maxima();
  TElementoGPS e{0, nullptr};

  void SetUp() override {
    // The receiver captures this, so it must be replaced in TearDown before the fixture is
    // destroyed.
    anterior = Pon_Receptor_Avisos([this](int c, const char* t, int k) {
      std::lock_guard<std::mutex> l(m);
      avisos.push_back({c, t, k});
    });
  }
  void TearDown() override {
    Pon_Receptor_Avisos(anterior);
    TThreadBlockElem::Pon_Espera_Maxima(espera_anterior);
  }
  // Returns a copy, so a test can inspect the warnings without holding the mutex.
  std::vector<Aviso> Avisos() {
    std::lock_guard<std::mutex> l(m);
    return avisos;
  }
};

double Segundos_Desde(Reloj::time_point t) { return std::chrono::duration<double>(Reloj::now() - t).count(); }

TEST_F(Bloqueo, ReadersNeverWaitForReaders) {
  // With a budget of 5 s and a limit of 1 s below, a reader that waited for another until forced
  // in would fail the test.
  TThreadBlockElem::Pon_Espera_Maxima(5000);
  TThreadBlockElem a(&e, false);
  const auto t0 = Reloj::now();
  {
    TThreadBlockElem b(&e, false);
    EXPECT_EQ(e.nblr, 2);
    EXPECT_EQ(e.nblw, 0);
    // Another thread reads too while both are held.
    std::thread([&] { TThreadBlockElem c(&e, false); }).join();
  }
  EXPECT_LT(Segundos_Desde(t0), 1.0);
  EXPECT_EQ(e.nblr, 1);
  EXPECT_TRUE(Avisos().empty());
}

TEST_F(Bloqueo, WriterWaitsForTheReaderToLeave) {
  TThreadBlockElem::Pon_Espera_Maxima(5000);
  // Held through a pointer so that the other thread can end the lock at a chosen moment.
  auto lector = std::make_unique<TThreadBlockElem>(&e, false);
  std::thread suelta([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lector.reset();
  });
  const auto t0 = Reloj::now();
  {
    TThreadBlockElem w(&e, true);
    // The sleep may begin slightly before t0 is taken, hence 45 ms and not the full 50.
    EXPECT_GE(Segundos_Desde(t0), 0.045);
    EXPECT_EQ(e.nblw, 1);
    EXPECT_EQ(e.nblr, 0);
  }
  suelta.join();
  EXPECT_LT(Segundos_Desde(t0), 2.0);
  EXPECT_EQ(e.nblw, 0);
  EXPECT_TRUE(Avisos().empty());
}

// With the real budget: a writer that is never released is forced out after 10 s.
TEST_F(Bloqueo, WriterPastTheBudgetWarnsOnceAndTakesTheElement) {
  // Confirms the default budget, which also depends on the other tests having restored it.
  ASSERT_EQ(TThreadBlockElem::Espera_Maxima(), 10000);
  auto colgado = std::make_unique<TThreadBlockElem>(&e, true);
  const auto t0 = Reloj::now();
  {
    TThreadBlockElem w(&e, true);
    const double s = Segundos_Desde(t0);
    EXPECT_GE(s, 9.9);
    EXPECT_LT(s, 15.0);
    EXPECT_EQ(e.nblw, 1);
    EXPECT_EQ(e.nblr, 0);
    const auto a = Avisos();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].codigo, 13001);
    // The text shows the counts before the takeover, so nblw=1 is the hung writer. The count of 1
    // checked above is already the new one, after the old was cleared.
    EXPECT_EQ(a[0].texto, "Block error W in TThreadBlockElem nblw=1 nblr=0");
    EXPECT_EQ(a[0].tipo, 1);
  }
  // The forced-out guard's release never takes a count below 0.
  colgado.reset();
  EXPECT_EQ(e.nblw, 0);
  EXPECT_EQ(e.nblr, 0);
}

TEST_F(Bloqueo, ReaderPastTheBudgetClearsOnlyTheWriters) {
  TThreadBlockElem::Pon_Espera_Maxima(200);
  TThreadBlockElem w(&e, true);
  // Set by hand, because a writer and readers do not normally hold the element together. The
  // forced reader clears nblw and adds itself: 2 + 1 = 3.
  e.nblr = 2;  // readers forced in earlier
  {
    TThreadBlockElem r(&e, false);
    EXPECT_EQ(e.nblw, 0);
    EXPECT_EQ(e.nblr, 3);
    const auto a = Avisos();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].codigo, 13002);
    EXPECT_EQ(a[0].texto, "Block R error in TThreadBlockElem nblw=1 nblr=2");
    EXPECT_EQ(a[0].tipo, 1);
  }
  EXPECT_EQ(e.nblr, 2);
  // No guard stands behind these two readers, so nothing else would bring the count back to 0.
  e.nblr = 0;
}

TEST_F(Bloqueo, WriterWaitsForAllReadersAndWriters) {
  TThreadBlockElem::Pon_Espera_Maxima(200);
  auto r = std::make_unique<TThreadBlockElem>(&e, false);
  {
    TThreadBlockElem w(&e, true);
    const auto a = Avisos();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].texto, "Block error W in TThreadBlockElem nblw=0 nblr=1");
    EXPECT_EQ(e.nblr, 0) << "a forced writer clears the readers";
    EXPECT_EQ(e.nblw, 1);
  }
  r.reset();
  EXPECT_EQ(e.nblr, 0);
  EXPECT_EQ(e.nblw, 0);
}

// Many threads at once: two writers never hold the element together, a reader
// never overlaps a writer, and the counts end at 0.
TEST_F(Bloqueo, WritersAreExclusiveUnderContention) {
  // A generous budget, so that a slow machine does not cause forced entries, which would break
  // exclusion.
  TThreadBlockElem::Pon_Espera_Maxima(20000);
  std::atomic<int> escritores{0}, lectores{0}, fallos{0};
  std::vector<std::thread> hilos;
  for (int t = 0; t < 8; ++t)
    hilos.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // One turn in four writes, 75 of the 300 in each thread, and adding t staggers the
        // threads.
        const bool escribe = (i + t) % 4 == 0;
        TThreadBlockElem g(&e, escribe);
        if (escribe) {
          // The counters change only while the guard is held, so a nonzero value met here means an
          // overlap. The yield gives other threads a chance to break in.
          if (escritores.fetch_add(1) != 0 || lectores.load() != 0) fallos++;
          std::this_thread::yield();
          escritores.fetch_sub(1);
        } else {
          lectores.fetch_add(1);
          if (escritores.load() != 0) fallos++;
          lectores.fetch_sub(1);
        }
      }
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(fallos.load(), 0);
  EXPECT_EQ(e.nblw, 0);
  EXPECT_EQ(e.nblr, 0);
  EXPECT_TRUE(Avisos().empty());
}

TEST_F(Bloqueo, ReaderCountNeverWraps) {
  TThreadBlockElem::Pon_Espera_Maxima(100);
  std::vector<std::unique_ptr<TThreadBlockElem>> r;
  for (int i = 0; i < 255; ++i) r.push_back(std::make_unique<TThreadBlockElem>(&e, false));
  EXPECT_EQ(e.nblr, 255);
  EXPECT_TRUE(Avisos().empty());
  {
    // The 256th reader gets in after a warning, but the count stays at 255. Its release must not
    // subtract either, or the 255 counted guards would reach 0 too early.
    TThreadBlockElem uno_mas(&e, false);
    EXPECT_EQ(e.nblr, 255);
    EXPECT_EQ(Avisos().size(), 1u);
  }
  EXPECT_EQ(e.nblr, 255) << "the reader that was not counted does not count out";
  r.clear();
  EXPECT_EQ(e.nblr, 0);
}

TEST(Avisos, RepeatedKindsThreeAndFourAreDroppedWithinTenSeconds) {
  // Earlier warnings are remembered across tests, so the memory is cleared first.
  avisos::Reinicia_Repeticiones();
  std::vector<std::pair<int, int>> vistos;
  auto anterior = Pon_Receptor_Avisos([&](int c, const char*, int k) { vistos.push_back({c, k}); });
  Envia_Aviso(4001, "a", 1);
  Envia_Aviso(4001, "a", 1);
  Envia_Aviso(4002, "b", 4);
  Envia_Aviso(4002, "b", 4);
  Envia_Aviso(4003, "c", 3);
  Envia_Aviso(4003, "c", 0);
  Pon_Receptor_Avisos(anterior);
  // Six are sent and five arrive. Kind 1 is not filtered. Kind 4 is delivered as 1 and its repeat
  // dropped; kind 3 is delivered as 0, and the later 4003 of kind 0 still passes.
  const std::vector<std::pair<int, int>> esperado = {{4001, 1}, {4001, 1}, {4002, 1}, {4003, 0}, {4003, 0}};
  EXPECT_EQ(vistos, esperado);
  Envia_Aviso(1, "nobody listens", 1);
}

}  // namespace
