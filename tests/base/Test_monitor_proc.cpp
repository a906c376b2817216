/*
 * Exercises a progress monitor that can have a child standing for some of its steps, so that
 * progress, texts and cancellation pass along a chain. A parent's percentage adds the running
 * child's share to its own position, and a child that goes away adds its whole share for good.
 * Cancelling reaches the children at once, but the parent only when the child is destroyed. Parent
 * and child clear their links to each other, so either may go first. The last test reads and
 * cancels from one thread while another does the work.
 */
#include <gtest/gtest.h>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Thread_qor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace {
std::string Texto(TMonitorProc& m) { return m.Texto().Texto(); }
}  // namespace

TEST(MonitorProc, FreshAndRestartedState) {
  TMonitorProc m;
  EXPECT_TRUE(m.Es_Valido());
  EXPECT_EQ(m.Posicion.load(), -1);
  EXPECT_EQ(m.Total.load(), 10);
  EXPECT_EQ(m.Porcentaje(), 0.0);
  EXPECT_EQ(Texto(m), "");
  EXPECT_FALSE(m.Cancelado());

  m.Inicia(4);
  m.Avanza();
  m.Avanza(2);
  // 1 + 2 = 3 steps of 4.
  EXPECT_DOUBLE_EQ(m.Porcentaje(), 75.0);
  m.Avanza(3);  // no bound: past the total
  EXPECT_DOUBLE_EQ(m.Porcentaje(), 150.0);

  // Everything is set first, so that the restart has something to clear.
  m.Pon_Texto("Creating File..");
  m.Pon_Texto_Detalle("DEM");
  m.Cancela();
  m.Terminado = true;
  m.Reinicia();
  EXPECT_EQ(m.Posicion.load(), -1);
  EXPECT_EQ(m.Total.load(), 10);
  EXPECT_FALSE(m.Cancelado());
  EXPECT_FALSE(m.Terminado.load());
  EXPECT_EQ(m.Texto_Propio(), "");
  EXPECT_EQ(m.Texto_Detalle(), "DEM");  // the detail text stays
  m.Inicia(2);
  EXPECT_FALSE(m.Cancelado());
}

TEST(MonitorProc, TotalOfZeroOrLessReportsZero) {
  TMonitorProc m;
  for (int total : {0, -5}) {
    m.Total = total;
    m.Posicion = 7;
    EXPECT_EQ(m.Porcentaje(), 0.0) << total;
  }
}

TEST(MonitorProc, NestedProgressAddsUpOnTheParent) {
  TMonitorProc padre;
  padre.Inicia(10);
  padre.Avanza(4);
  {
    // The child stands for 2 of the parent's 10 steps, whatever total it sets for itself.
    TMonitorProcHijo hijo(&padre, 2);
    EXPECT_EQ(padre.Hijo(), &hijo);
    EXPECT_EQ(hijo.Padre(), &padre);
    EXPECT_DOUBLE_EQ(padre.Porcentaje(), 40.0);  // a child not started counts 0
    hijo.Inicia(100);
    hijo.Avanza(50);
    EXPECT_DOUBLE_EQ(hijo.Porcentaje(), 50.0);
    // (4 + 2 * 0.5) / 10 = 50%.
    EXPECT_DOUBLE_EQ(padre.Porcentaje(), 50.0);
    {
      TMonitorProcHijo nieto(&hijo, 50);  // covers the other half of the child
      nieto.Inicia(4);
      nieto.Avanza(2);
      // The child has 50 steps of its own plus half of the grandchild's 50, so 75 of 100; the
      // parent then has (4 + 2 * 0.75) / 10 = 55%.
      EXPECT_DOUBLE_EQ(hijo.Porcentaje(), 75.0);
      EXPECT_DOUBLE_EQ(padre.Porcentaje(), 55.0);
    }
    // The grandchild stopped at half, yet its end adds all its 50 steps: 50 + 50 = 100.
    EXPECT_EQ(hijo.Posicion.load(), 100);
  }
  // Likewise the child's 2 steps are now the parent's own: 4 + 2 = 6.
  EXPECT_EQ(padre.Posicion.load(), 6);
  EXPECT_EQ(padre.Hijo(), nullptr);
  EXPECT_DOUBLE_EQ(padre.Porcentaje(), 60.0);
}

TEST(MonitorProc, TextsOfTheChain) {
  TMonitorProc padre;
  padre.Pon_Texto("Creating File..");
  EXPECT_EQ(Texto(padre), "Creating File..");
  padre.Pon_Texto_Detalle("DEM");
  EXPECT_EQ(Texto(padre), "Creating File..  DEM");
  TMonitorProcHijo hijo(&padre, 1);
  EXPECT_EQ(Texto(padre), "Creating File..  DEM");  // the child has no text
  hijo.Pon_Texto_Detalle("only detail");
  // A child with either text replaces the parent's texts completely; the two blanks are the
  // separator before a detail, kept even when the main text is empty.
  EXPECT_EQ(Texto(padre), "  only detail");
  hijo.Pon_Texto("Reading vectors..");
  hijo.Pon_Texto_Detalle("");
  EXPECT_EQ(Texto(padre), "Reading vectors..");
}

TEST(MonitorProc, CancellationRunsDownAndUpTheChain) {
  TMonitorProc padre;
  padre.Inicia(10);
  {
    TMonitorProcHijo hijo(&padre, 1);
    TMonitorProcHijo nieto(&hijo, 1);
    EXPECT_FALSE(nieto.Cancelado());
    padre.Cancela();
    // The flags are read directly, because Cancelado() also looks up the chain and would not show
    // that the flag itself was passed down.
    EXPECT_TRUE(hijo.Flag_Cancelado.load());
    EXPECT_TRUE(nieto.Flag_Cancelado.load());
    EXPECT_TRUE(nieto.Cancelado());
  }
  // A child created after the parent was cancelled starts cancelled.
  TMonitorProcHijo tarde(&padre, 1);
  EXPECT_TRUE(tarde.Flag_Cancelado.load());

  // A cancellation raised in a child reaches its parent when the child goes.
  TMonitorProc otro;
  otro.Inicia(3);
  {
    TMonitorProcHijo hijo(&otro, 1);
    hijo.Cancela();
    EXPECT_FALSE(otro.Cancelado());
    EXPECT_TRUE(hijo.Cancelado());
  }
  EXPECT_TRUE(otro.Cancelado());

  // A parent's own flag, set directly while a child runs, is not lost.
  TMonitorProc directo;
  directo.Inicia(3);
  {
    TMonitorProcHijo hijo(&directo, 1);
    directo.Flag_Cancelado = true;
    EXPECT_TRUE(hijo.Cancelado());  // through the parent chain
  }
  EXPECT_TRUE(directo.Cancelado());
}

TEST(MonitorProc, CancelCallbackRunsUnderTheLock) {
  struct Dato {
    int llamadas = 0;
    bool lock_libre_en_otro_hilo = true;
  } dato;
  TMonitorProc m;
  m.Pon_Cancelacion(
      [](void* p) {
        auto* d = static_cast<Dato*>(p);
        ++d->llamadas;
        // The lock is tried from another thread, since a lock that its holder may enter again
        // would let this one in. The join makes the result final while the callback is still
        // running.
        std::thread([d] {
          d->lock_libre_en_otro_hilo = Seccion_Monitores().Intenta_Entrar();
          if (d->lock_libre_en_otro_hilo) Seccion_Monitores().Sale();
        }).join();
      },
      &dato);
  m.Cancela();
  EXPECT_EQ(dato.llamadas, 1);
  EXPECT_FALSE(dato.lock_libre_en_otro_hilo);
  m.Pon_Cancelacion(nullptr, nullptr);
  m.Cancela();
  EXPECT_EQ(dato.llamadas, 1);
}

TEST(MonitorProc, ChildPercentageThatIsNotANumberCountsZero) {
  struct Raro : TMonitorProcHijo {
    using TMonitorProcHijo::TMonitorProcHijo;
    double Porcentaje() override { return std::numeric_limits<double>::quiet_NaN(); }
  };
  TMonitorProc padre;
  padre.Inicia(10);
  padre.Avanza(3);
  Raro hijo(&padre, 5);
  // 3 of 10 steps, with nothing from the child. A NaN taken into the sum would make the parent's
  // percentage NaN too.
  EXPECT_DOUBLE_EQ(padre.Porcentaje(), 30.0);
}

TEST(MonitorProc, LinksNeverDangle) {
  // A parent destroyed before its child.
  auto padre = std::make_unique<TMonitorProc>();
  padre->Inicia(10);
  TMonitorProcHijo hijo(padre.get(), 3);
  padre.reset();
  EXPECT_EQ(hijo.Padre(), nullptr);
  EXPECT_FALSE(hijo.Cancelado());

  // A parent restarted while a child is attached.
  TMonitorProc p2;
  auto h2 = std::make_unique<TMonitorProcHijo>(&p2, 3);
  p2.Reinicia();
  EXPECT_EQ(p2.Hijo(), nullptr);
  // The restart cut the link, so the child's 3 steps are not added and the position stays at -1.
  h2.reset();
  EXPECT_EQ(p2.Posicion.load(), -1);
  EXPECT_EQ(p2.Porcentaje(), 0.0);

  // A second child takes the link; the first one going does not drop it.
  TMonitorProc p3;
  p3.Inicia(10);
  auto primero = std::make_unique<TMonitorProcHijo>(&p3, 1);
  TMonitorProcHijo segundo(&p3, 2);
  segundo.Inicia(2);
  segundo.Avanza(1);
  primero.reset();
  EXPECT_EQ(p3.Hijo(), &segundo);
  EXPECT_DOUBLE_EQ(p3.Porcentaje(), 20.0);  // 1 from the first child + half of 2
}

TEST(MonitorProc, EventMonitorFollowsAnOutsideStopFlag) {
  std::atomic<bool> parar{false};
  TMonitorProcEvent m(&parar);
  m.Inicia(5);
  TMonitorProcHijo hijo(&m, 1);
  EXPECT_FALSE(hijo.Cancelado());
  parar = true;
  // The question climbs to the event monitor, which reads the outside flag and also records it in
  // its own Flag_Cancelado, as the next check shows.
  EXPECT_TRUE(hijo.Cancelado());
  EXPECT_TRUE(m.Flag_Cancelado.load());
  TMonitorProcEvent sin_flag(nullptr);
  EXPECT_FALSE(sin_flag.Cancelado());
}

TEST(MonitorProc, TaskAndDisplayOnTwoThreads) {
  struct Tarea : TThreadQOR {
    TMonitorProc* m;
    std::atomic<int> pasos{0};
    explicit Tarea(TMonitorProc* mon) : TThreadQOR("Tarea"), m(mon) {}
    // Waits for the thread before the members go, since Run still uses m and pasos.
    ~Tarea() override { Espera_Fin(); }
    void Run() override {
      while (!m->Cancelado()) {
        TMonitorProcHijo hijo(m, 1);
        hijo.Inicia(4);
        hijo.Pon_Texto("step");
        for (int i = 0; i < 4 && !hijo.Cancelado(); ++i) hijo.Avanza();
        ++pasos;
      }
      m->Terminado = true;
    }
  };
  TMonitorProc m;
  m.Pon_Texto("Working");
  m.Inicia(1000000);
  Tarea t(&m);
  t.Arranca();
  // Stops after 200 rounds of the task, or after 200000 readings if the task is slow.
  for (int i = 0; i < 200000 && t.pasos < 200; ++i) {
    double p = m.Porcentaje();
    ASSERT_GE(p, 0.0);
    std::string s = Texto(m);
    // The text must be one of the two whole strings: the child's while it has one, else the
    // parent's. A mixture would mean that it was read while being changed.
    ASSERT_TRUE(s == "step" || s == "Working") << s;
  }
  // This is what ends the loop in Run, so it must come before the wait.
  m.Cancela();
  t.Espera_Fin();
  EXPECT_TRUE(m.Terminado.load());
  EXPECT_GT(t.pasos.load(), 0);
}
