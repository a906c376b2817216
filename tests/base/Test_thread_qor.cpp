/*
 * Runs the thread, critical section and event classes of Thread_qor.h with real threads. Most
 * thread tests use Hilo, which turns a callable into the thread body; others define a local
 * subclass to override more than Run. Workers report through atomics, and Espera_Condicion polls
 * these where an event must happen. Where something must not happen, a short sleep first gives it
 * the chance.
 */
#include <gtest/gtest.h>

#include "Thread_qor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Runs a function as the thread body.
template <class F>
class Hilo : public TThreadQOR {
 public:
  Hilo(const char* nombre, F f) : TThreadQOR(nombre), f_(std::move(f)) {}
  ~Hilo() override {
    // The thread has to end here, while f_ and this Run still exist. Terminate only asks, so a
    // looping body must poll Terminated() or the wait never returns.
    Terminate();
    Espera_Fin();
  }
  void Run() override { f_(*this); }

 private:
  F f_;
};
template <class F>
Hilo(const char*, F) -> Hilo<F>;

// Returns once cond holds, or gives up after 500 sleeps of 10 ms, about 5 s. The last call catches
// a change made during the final sleep.
bool Espera_Condicion(const std::function<bool()>& cond) {
  for (int i = 0; i < 500; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return cond();
}

}  // namespace

TEST(ThreadQOR, StartsSuspendedAndRunsOnlyAfterArranca) {
  std::atomic<bool> ran{false};
  Hilo h("TThreadTest", [&](TThreadQOR&) { ran = true; });
  EXPECT_STREQ(h.Nombre(), "TThreadTest");
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(h.Activo());  // constructed, not started: still active
  EXPECT_FALSE(h.Terminado());
  EXPECT_TRUE(h.Arranca());
  EXPECT_EQ(h.Espera_Fin(), 0);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(h.Terminado());
  EXPECT_FALSE(h.Activo());
  EXPECT_TRUE(h.Arranca());  // a second start does nothing
  EXPECT_EQ(h.Espera_Fin(), 0);
}

TEST(ThreadQOR, ExceptionsInsideRunNeverLeaveTheThread) {
  Hilo a("A", [](TThreadQOR&) { throw std::runtime_error("boom"); });
  // An int is not a std::exception, so a handler for that type alone would miss it.
  Hilo b("B", [](TThreadQOR&) { throw 42; });
  a.Arranca();
  b.Arranca();
  a.Espera_Fin();
  b.Espera_Fin();
  EXPECT_TRUE(a.Terminado());
  EXPECT_TRUE(b.Terminado());
  EXPECT_FALSE(a.Activo());
}

TEST(ThreadQOR, ActivoTurnsFalseAsSoonAsTerminationIsRequested) {
  std::atomic<bool> inside{false};
  Hilo h("Loop", [&](TThreadQOR& t) {
    // Tells the test that Run was entered, so Terminate reaches a body already looping.
    inside = true;
    while (!t.Terminated()) std::this_thread::sleep_for(1ms);
  });
  h.Arranca();
  ASSERT_TRUE(Espera_Condicion([&] { return inside.load(); }));
  EXPECT_TRUE(h.Activo());
  h.Terminate();
  EXPECT_FALSE(h.Activo());  // still running, but asked to stop
  h.Espera_Fin();
  EXPECT_TRUE(h.Terminado());
}

TEST(ThreadQOR, DetieneStopsALoopingThread) {
  struct Bucle : TThreadQOR {
    std::atomic<bool> para{false};
    std::atomic<int> vueltas{0};
    Bucle() : TThreadQOR("Bucle") {}
    // The body ignores Terminated(); only para ends it, and it must end before the members are
    // destroyed.
    ~Bucle() override { Detiene(); Espera_Fin(); }
    void Run() override {
      while (!para) { ++vueltas; std::this_thread::sleep_for(1ms); }
    }
    void Detiene() override { para = true; }
  } b;
  b.Arranca();
  ASSERT_TRUE(Espera_Condicion([&] { return b.vueltas > 0; }));
  // The call through the base type must reach the override that sets para, or the wait below never
  // returns.
  TThreadQOR& base = b;
  base.Detiene();
  b.Espera_Fin();
  EXPECT_TRUE(b.Terminado());
}

TEST(ThreadQOR, FreeOnTerminateDeletesItself) {
  static std::atomic<int> destroyed{0};
  struct Solo : TThreadQOR {
    Solo() : TThreadQOR("Solo") {}
    ~Solo() override { ++destroyed; }
    void Run() override {}
  };
  destroyed = 0;
  auto* s = new Solo;
  // Must precede Arranca: the empty Run can end at once, and from then on s may be deleted. That
  // is why the test watches the counter and does not touch s again.
  s->Libera_Al_Terminar(true);
  s->Arranca();
  EXPECT_TRUE(Espera_Condicion([] { return destroyed.load() == 1; }));
}

TEST(ThreadQOR, NeverStartedThreadIsDestroyedCleanly) {
  std::atomic<bool> ran{false};
  {
    Hilo h("Idle", [&](TThreadQOR&) { ran = true; });
    EXPECT_EQ(h.Espera_Fin(), 0);  // nothing to wait for
  }
  EXPECT_FALSE(ran);
}

TEST(CriticalSectionQOR, ReentrantAndExcludesOtherThreads) {
  TCriticalSectionQOR cs;
  cs.Entra();
  cs.Entra();  // the owner may enter again
  std::atomic<bool> got{false};
  std::thread other([&] {
    cs.Entra();
    got = true;
    cs.Sale();
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(got);
  cs.Sale();
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(got);  // still held once
  cs.Sale();
  other.join();
  EXPECT_TRUE(got);
}

TEST(CriticalSectionQOR, GuardsACounterAcrossThreads) {
  TCriticalSectionQOR cs;
  // A plain long, protected only by the section: 4 threads adding 10000 each give 40000, and lost
  // updates would lower the total.
  long total = 0;
  std::vector<std::thread> hilos;
  for (int t = 0; t < 4; ++t)
    hilos.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        TCriticalSectionQOREntra e(&cs, true);
        ++total;
      }
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(total, 40000);
}

TEST(CriticalSectionQOREntra, NullSectionEarlyLeaveAndDeferredEntry) {
  {
    TCriticalSectionQOREntra nada(nullptr, true);
    nada.Entra();
    nada.Sale();
    nada.Sale();
  }  // nothing to do on destruction either

  TCriticalSectionQOR cs;
  // The attempt needs another thread because the section is reentrant: its owner would get in even
  // while holding it. Joining first makes the plain bool ready to read.
  auto libre_en_otro_hilo = [&] {
    bool libre = false;
    std::thread([&] {
      libre = cs.Intenta_Entrar();
      if (libre) cs.Sale();
    }).join();
    return libre;
  };
  {
    TCriticalSectionQOREntra e(&cs, true);
    EXPECT_FALSE(libre_en_otro_hilo());
    e.Sale();
    EXPECT_TRUE(libre_en_otro_hilo());
    e.Entra();  // released for good: no effect
    EXPECT_TRUE(libre_en_otro_hilo());
    e.Sale();
  }  // and the destructor must not leave again
  EXPECT_TRUE(libre_en_otro_hilo());

  {
    TCriticalSectionQOREntra diferido(&cs, false);
    EXPECT_TRUE(libre_en_otro_hilo());
    diferido.Entra();
    EXPECT_FALSE(libre_en_otro_hilo());
  }
  EXPECT_TRUE(libre_en_otro_hilo());

  {
    // Leaving a holder that never entered must not unlock someone else's hold.
    cs.Entra();
    { TCriticalSectionQOREntra nunca(&cs, false); }
    // A wrong leave by nunca would undo the single entry above and let the other thread in.
    EXPECT_FALSE(libre_en_otro_hilo());
    cs.Sale();
  }
}

TEST(EventQOR, SignalBeforeWaitIsConsumedOnce) {
  TEventQOR ev;
  EXPECT_EQ(ev.Espera(0), 258u);  // created not signalled
  EXPECT_TRUE(ev.Activa());
  // The signal came before anyone waited, yet it is kept for this wait, which uses it up.
  EXPECT_EQ(ev.Espera(1000), 0u);
  EXPECT_EQ(ev.Espera(20), 258u);  // reset automatically
}

TEST(EventQOR, OneActivaReleasesExactlyOneWaiter) {
  TEventQOR ev;
  std::atomic<int> liberados{0};
  std::vector<std::thread> hilos;
  for (int i = 0; i < 2; ++i)
    hilos.emplace_back([&] {
      if (ev.Espera(TEventQOR::INFINITO) == TEventQOR::ESPERA_ACTIVADO) ++liberados;
    });
  std::this_thread::sleep_for(30ms);
  ev.Activa();
  ASSERT_TRUE(Espera_Condicion([&] { return liberados.load() == 1; }));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(liberados.load(), 1);
  // Frees the remaining waiter; its wait has no timeout, so join would otherwise block.
  ev.Activa();
  for (auto& h : hilos) h.join();
  EXPECT_EQ(liberados.load(), 2);
}

TEST(EventQOR, TimeoutWaitsRoughlyTheGivenTime) {
  TEventQOR ev;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(ev.Espera(50), TEventQOR::ESPERA_TIMEOUT);
  // The 5 ms margin allows for timer granularity. There is no upper limit, since a busy machine
  // may wake the thread late.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 45ms);
}
