// The slow-process wait window: its tick over a monitor and a clock of the
// test's own, its place at the bottom-right corner of a monitor, and the
// runner showing it in the program's place (the factory installed as at
// start-up).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Dstring.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Proceso_lento.h"
#include "Unit_form_esperar_proceso.h"
#include "Unit_form_screen_monitors.h"

namespace {

using namespace std::chrono_literals;
using Reloj = TForm_Esperar_Proceso::Reloj;

// A wait window whose clock the test moves.
struct Ventana {
  TMonitorProc monitor;
  TForm_Esperar_Proceso form;
  Reloj::time_point cero = Reloj::now();
  Reloj::duration t{};
  bool abandonado = false;

  explicit Ventana(int total = 100) {
    monitor.Total = total;
    form.Ahora = [this] { return cero + t; };
    form.Muestra(&monitor, "Reading", "Tracks", abandonado, false);
  }
  // One tick at `segundos` with the monitor at `posicion`.
  void Tic(double segundos, int posicion) {
    t = std::chrono::duration_cast<Reloj::duration>(std::chrono::duration<double>(segundos));
    monitor.Posicion = posicion;
    form.TimerVentanaEsperarTimer();
  }
  std::string Falta() const { return form.LabelTiempoFalta->text().toStdString(); }
};

TEST(EsperarProceso, BarIsTheTruncatedPercentageOfTenThousand) {
  test::Carga_Idioma();
  struct Caso {
    int posicion, total, barra;
  };
  const Caso casos[] = {{0, 100, 0},  {50, 100, 5000}, {1, 3, 3333},       {2, 3, 6666},
                        {100, 100, 10000}, {7, 7, 10000}, {1, 10000, 1}, {150, 100, 10000}};
  for (const Caso& c : casos) {
    Ventana v(c.total);
    v.Tic(1, c.posicion);
    EXPECT_TRUE(v.form.ProgressBarProceso->isVisibleTo(&v.form)) << c.posicion << "/" << c.total;
    EXPECT_EQ(v.form.ProgressBarProceso->maximum(), 10000);
    EXPECT_EQ(v.form.ProgressBarProceso->value(), c.barra) << c.posicion << "/" << c.total;
  }
}

TEST(EsperarProceso, NothingShowsWhileThePositionIsUnknown) {
  test::Carga_Idioma();
  Ventana v;
  v.monitor.Pon_Texto("First Step");
  v.Tic(0.5, -1);
  EXPECT_FALSE(v.form.ProgressBarProceso->isVisibleTo(&v.form));
  EXPECT_FALSE(v.form.BotCancelar->isVisibleTo(&v.form));
  EXPECT_EQ(v.form.LabelDescripcion->text(), "Reading");
  EXPECT_EQ(v.form.LabelDescripcion2->text(), "First Step");
  EXPECT_EQ(v.form.windowTitle(), "Tracks");
  EXPECT_EQ(v.form.BotCancelar->text().toStdString(), Idioma_Windows.Cancelar->Texto.Texto());
  v.Tic(1, 0);
  EXPECT_TRUE(v.form.ProgressBarProceso->isVisibleTo(&v.form));
  EXPECT_TRUE(v.form.BotCancelar->isVisibleTo(&v.form));
}

TEST(EsperarProceso, TimeLeftAfterAMinuteRewrittenAtMostEveryTwentySeconds) {
  test::Carga_Idioma();
  Ventana v;
  v.Tic(0, 0);  // the start
  v.Tic(59, 40);
  EXPECT_EQ(v.Falta(), "");  // 60 s counted: not more than 60
  EXPECT_EQ(v.form.Tiempo_Falta(), -1);
  v.Tic(90, 50);
  EXPECT_EQ(v.form.ProgressBarProceso->value(), 5000);
  // 91 s counted for 50 of 100: 91 s left.
  EXPECT_EQ(v.Falta(), "00:01:31");
  EXPECT_DOUBLE_EQ(v.form.Tiempo_Falta(), 91);
  v.Tic(110, 70);  // 20 s later: not yet
  EXPECT_EQ(v.Falta(), "00:01:31");
  v.Tic(110.5, 70);  // more than 20 s: 111.5 s for 70, 30 left at 70/111.5 a second
  EXPECT_EQ(v.Falta(), "00:00:47");
}

TEST(EsperarProceso, CancelledRunWithoutProgressIsAbandonedAndClosesOnlyAtItsEnd) {
  test::Carga_Idioma();
  auto* v = new Ventana;
  v->Tic(0, 10);
  v->t = 5s;
  v->form.BotCancelar->click();
  EXPECT_TRUE(v->monitor.Cancelado());
  EXPECT_FALSE(v->form.BotCancelar->isEnabled());
  v->Tic(25, 10);  // 20 s since the cancel: not more
  EXPECT_FALSE(v->form.Abandonado());
  v->Tic(25.5, 10);
  EXPECT_TRUE(v->form.Abandonado());
  EXPECT_TRUE(v->form.isVisible());  // the close request was refused
  // The end: the window closes and the end callback, which deletes it, is
  // the tick's last act (a touch after it would be a use after free).
  static Ventana* borrar = nullptr;
  static int llamadas = 0;
  borrar = v;
  v->form.Pon_Fin([](void* d) {
    ++llamadas;
    EXPECT_EQ(d, borrar);
    EXPECT_FALSE(borrar->form.isVisible());
    delete borrar;
  }, v);
  v->monitor.Terminado = true;
  v->Tic(26, 10);
  EXPECT_EQ(llamadas, 1);
}

TEST(EsperarProceso, ACloseRequestWhileTheRunGoesOnActsAsCancel) {
  test::Carga_Idioma();
  Ventana v;
  v.Tic(0, 3);
  EXPECT_FALSE(v.form.close());
  EXPECT_TRUE(v.form.isVisible());
  EXPECT_TRUE(v.monitor.Cancelado());
  EXPECT_FALSE(v.form.BotCancelar->isEnabled());
  v.monitor.Terminado = true;
  EXPECT_TRUE(v.form.close());
}

TEST(EsperarProceso, ModalRunEndsWithOkAndHandsTheAbandonedMarkBack) {
  test::Carga_Idioma();
  TMonitorProc monitor;
  monitor.Total = 10;
  TForm_Esperar_Proceso form;
  Reloj::time_point t = Reloj::now();
  form.Ahora = [&] { return t; };
  form.TimerVentanaEsperar->setInterval(1);
  int tics = 0;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    ++tics;
    monitor.Posicion = 1;
    if (tics == 2) form.BotCancelar->click();
    t += 15s;
    if (tics == 8) monitor.Terminado = true;
  });
  reloj.start(5);
  bool abandonado = false;
  form.Muestra(&monitor, "Reading", "Tracks", abandonado, true);
  reloj.stop();
  EXPECT_TRUE(abandonado);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.TimerVentanaEsperar->isActive());
}

TEST(ScreenMonitors, FirstOverlappingMonitorEdgesIncluded) {
  const std::vector<QRect> dos = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  struct Caso {
    QRect forma;
    int indice;
  };
  const Caso casos[] = {
      {QRect(100, 100, 400, 160), 0},   {QRect(2000, 100, 400, 160), 1},
      {QRect(1920, 100, 400, 160), 0},  // touches the first one's right edge
      {QRect(3200, 100, 400, 160), 1},  // touches the second one's right edge
      {QRect(3201, 100, 400, 160), -1}, {QRect(100, -161, 400, 160), -1},
      {QRect(100, -160, 400, 160), 0},
  };
  for (const Caso& c : casos) EXPECT_EQ(Indice_Monitor(c.forma, dos), c.indice) << c.forma.x() << "," << c.forma.y();
  EXPECT_EQ(Indice_Monitor(QRect(0, 0, 10, 10), {}), -1);
}

TEST(ScreenMonitors, BottomRightCornerOfTheFormsMonitor) {
  const std::vector<QRect> dos = {QRect(0, 0, 1920, 1080), QRect(1920, 100, 1280, 1024)};
  // Monitor 0: (w - fw, h - fh - 50).
  EXPECT_EQ(Posicion_Abajo_Derecha(QRect(100, 100, 400, 160), dos), QPoint(1520, 870));
  // Another monitor: (left + w - fw, top + h - fh - 50).
  EXPECT_EQ(Posicion_Abajo_Derecha(QRect(2000, 300, 400, 160), dos), QPoint(2800, 914));
  // On none: monitor 0.
  EXPECT_EQ(Posicion_Abajo_Derecha(QRect(9000, 9000, 400, 160), dos), QPoint(1520, 870));
}

TEST(EsperarProceso, ModelessWindowGoesToTheBottomRightOfItsMonitor) {
  test::Carga_Idioma();
  Ventana v;
  const QRect m = Rect_Monitores().at(0);
  const QRect f = v.form.frameGeometry();
  EXPECT_EQ(f.topLeft(), QPoint(m.width() - f.width(), m.height() - f.height() - 50));
  EXPECT_TRUE(v.form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(v.form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(v.form.windowModality(), Qt::NonModal);
}

// ---------------------------------------------------------------------------------------
// The runner with the program's window

TForm_Esperar_Proceso* Ventana_Espera() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<TForm_Esperar_Proceso*>(w); d && d->isVisible()) return d;
  return nullptr;
}

struct Estado {
  std::chrono::milliseconds dura{800};
  std::atomic<bool> cancelada{false};
  // Set once the test has seen what it waits for; on a loaded machine the
  // wait window can take longer to show than the task's nominal length.
  std::atomic<bool> visto{true};
};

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

class Ejecutor : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    Instala_Ventana_Proceso_Lento();
  }
  void TearDown() override { proceso_lento::Pon_Fabrica_Ventana(nullptr); }
};

TEST_F(Ejecutor, ModalWaitShowsBarAndKeepsTheEventLoopRunning) {
  Estado e;
  e.visto = false;
  int disparos = 0;
  bool visible = false, modal = false, barra = false;
  QString titulo, descripcion;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++disparos;
    if (auto* d = Ventana_Espera()) {
      visible = true;
      modal = d->windowModality() == Qt::ApplicationModal;
      titulo = d->windowTitle();
      descripcion = d->LabelDescripcion->text();
      barra = barra || (d->ProgressBarProceso->isVisible() && d->ProgressBarProceso->value() == 1000);
      if (disparos >= 2 && barra) e.visto = true;
    }
  });
  timer.start(50);
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea, &e, error, "Leyendo", "Tracks"));
  timer.stop();
  EXPECT_GE(disparos, 2);  // timers kept firing during the run
  EXPECT_TRUE(visible);
  EXPECT_TRUE(modal);
  EXPECT_TRUE(barra);  // 1 of 10
  EXPECT_EQ(titulo, "Tracks");
  EXPECT_EQ(descripcion, "Leyendo");
  EXPECT_FALSE(e.cancelada);
  EXPECT_EQ(Ventana_Espera(), nullptr);
}

TEST_F(Ejecutor, TheWindowClosesWhenTheTaskEndsNotAtItsNextTick) {
  const auto antes = proceso_lento::Pon_Espera_Sin_Ventana(0ms);
  Estado e;
  e.dura = 0ms;
  e.visto = false;
  // Once the window shows, its tick is an hour away; a rescue after 20 s
  // brings the tick back so that a failure does not hang the test.
  bool rescate = false;
  QPointer<TForm_Esperar_Proceso> vista;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* d = Ventana_Espera();
    if (!d || vista) return;
    vista = d;
    d->TimerVentanaEsperar->start(3600 * 1000);
    e.visto = true;
  });
  timer.start(10);
  QTimer rescatador;
  rescatador.setSingleShot(true);
  QObject::connect(&rescatador, &QTimer::timeout, [&] {
    if (!vista) return;
    rescate = true;
    vista->TimerVentanaEsperar->start(10);
  });
  rescatador.start(20000);
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea, &e, error, "Leyendo", "Tracks"));
  timer.stop();
  proceso_lento::Pon_Espera_Sin_Ventana(antes);
  EXPECT_TRUE(e.visto);
  EXPECT_FALSE(rescate);
  EXPECT_EQ(Ventana_Espera(), nullptr);
}

TEST_F(Ejecutor, ClosingTheWindowCountsAsCancel) {
  Estado e;
  e.dura = 20s;  // ends only when cancelled
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* d = Ventana_Espera();
    if (!d) return;
    timer.stop();
    EXPECT_FALSE(d->close());  // refused
    EXPECT_TRUE(d->isVisible());
  });
  timer.start(20);
  DString error;
  EXPECT_FALSE(Ejecuta_Proceso_Lento(Tarea, &e, error, "Leyendo", "Tracks"));
  EXPECT_TRUE(e.cancelada);
  EXPECT_STREQ(error.Texto(), Idioma_DorodEDE.Texto(81));
  EXPECT_FALSE(error.Es_Vacia());
}

TEST_F(Ejecutor, ModelessWindowStaysOnTopWithoutBlocking) {
  Estado e;
  DString error;
  ASSERT_TRUE(Ejecuta_Proceso_Lento(Tarea, &e, error, "Bajando", "Mapas", true, false));
  auto* d = Ventana_Espera();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowModality(), Qt::NonModal);
  EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
  auto hasta = std::chrono::steady_clock::now() + 10s;
  while (Hay_Proceso_Lento() && std::chrono::steady_clock::now() < hasta)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(Hay_Proceso_Lento());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Ventana_Espera(), nullptr);
  EXPECT_FALSE(e.cancelada);
}

}  // namespace
