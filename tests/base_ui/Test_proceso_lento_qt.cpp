// The slow-process runner under the application's Qt binding.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "Dstring.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Test_util.h"
#include "Monitor_proc.h"
#include "Proceso_lento.h"

namespace {

using namespace std::chrono_literals;

// Returns null when no progress dialog exists, so callers test the pointer before asking whether
// it is visible.
QProgressDialog* Ventana_Espera() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QProgressDialog*>(w)) return d;
  return nullptr;
}

// Shared by a test and the task it starts. The flags are atomic so that each side can read what
// the other sets even from another thread. `visto` starts as true, so a test that doesn't use it
// gets a task limited by `dura` alone.
struct Estado {
  std::chrono::milliseconds dura{800};
  std::atomic<bool> cancelada{false};
  // Set once the test has seen what it waits for; on a loaded machine the
  // wait window can take longer to show than the task's nominal length.
  std::atomic<bool> visto{true};
};

// Runs until `dura` has passed and `visto` is set, or until it is cancelled. The 30-second cap
// ends the loop if the window never shows, so the test fails instead of hanging. The result is
// false only on cancellation.
bool Tarea(void* d, DString&, TMonitorProc* m) {
  m->Inicia(10);
  m->Avanza();
  auto hasta = std::chrono::steady_clock::now() + static_cast<Estado*>(d)->dura;
  const auto tope = std::chrono::steady_clock::now() + 30s;
  auto* e = static_cast<Estado*>(d);
  while ((std::chrono::steady_clock::now() < hasta || !e->visto) &&
         std::chrono::steady_clock::now() < tope && !m->Cancelado())
    std::this_thread::sleep_for(10ms);
  e->cancelada = m->Cancelado();
  return !m->Cancelado();
}

TEST(ProcesoLentoQt, ModalWaitKeepsTheEventLoopRunning) {
  Estado e;
  e.visto = false;
  int disparos = 0;
  bool visible = false, modal = false;
  QString titulo;
  QTimer timer;
  // The window's state is recorded here because the call below blocks until the task ends. `visto`
  // needs a visible window and at least two ticks, so the task can't finish before the checks have
  // something to look at.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++disparos;
    if (auto* d = Ventana_Espera(); d && d->isVisible()) {
      visible = true;
      modal = d->windowModality() == Qt::ApplicationModal;
      titulo = d->windowTitle();
      if (disparos >= 2) e.visto = true;
    }
  });
  timer.start(50);
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea, &e, error, "Leyendo", "Tracks"));
  timer.stop();
  EXPECT_GE(disparos, 2);  // timers kept firing during the run
  EXPECT_TRUE(visible);
  EXPECT_TRUE(modal);
  EXPECT_EQ(titulo, "Tracks");
  EXPECT_FALSE(e.cancelada);
  auto* d = Ventana_Espera();
  EXPECT_TRUE(!d || !d->isVisible());
}

TEST(ProcesoLentoQt, ClosingTheWindowCountsAsCancel) {
  test::Temp_Dir home;
  // The program folder is a setting of the whole process: it is saved here and put back at the
  // end, and the language sections are dropped, so later tests don't see this one's.
  const std::string carpeta = plat::Program_Folder();
  plat::Set_Program_Folder(home.Path());
  test::Write_File(home.File("idioma.def"),
                   test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/idioma.def"));
  DString err;
  ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(1, err)) << err.Texto();
  Estado e;
  e.dura = 20s;  // ends only when cancelled
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* d = Ventana_Espera();
    if (!d || !d->isVisible()) return;
    // Stopped before closing so that the close is tried once, however long the task takes to
    // notice the cancellation.
    timer.stop();
    EXPECT_FALSE(d->close());  // refused
    EXPECT_TRUE(d->isVisible());
  });
  timer.start(20);
  DString error;
  EXPECT_FALSE(Ejecuta_Proceso_Lento(Tarea, &e, error, "Leyendo", "Tracks"));
  EXPECT_TRUE(e.cancelada);
  EXPECT_STREQ(error.Texto(), "El proceso ha sido cancelado");
  Idioma_Def_GPS.Quita_Secciones();
  plat::Set_Program_Folder(carpeta);
}

TEST(ProcesoLentoQt, ModelessWindowStaysOnTopWithoutBlocking) {
  Estado e;
  DString error;
  // Here the call comes back while the window still shows, so the result doesn't say how the task
  // ended.
  ASSERT_TRUE(Ejecuta_Proceso_Lento(Tarea, &e, error, "Bajando", "Mapas", true, false));
  auto* d = Ventana_Espera();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowModality(), Qt::NonModal);
  EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
  // No event loop is running, so the test pumps events itself, for 10 seconds at most. The wait
  // also keeps `e` and `error` alive while the task may still use them.
  auto hasta = std::chrono::steady_clock::now() + 10s;
  while (Hay_Proceso_Lento() && std::chrono::steady_clock::now() < hasta)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(Hay_Proceso_Lento());
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(e.cancelada);
}

}  // namespace
