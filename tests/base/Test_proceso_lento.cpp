/*
 * Runs tasks through Ejecuta_Proceso_Lento while a scripted dialog handler records the windows and
 * cursor changes it causes. A background run works on another thread: a quick one ends without a
 * window, a slow modal one shows a window while the main thread keeps handling messages, and a
 * modeless one returns at once and finishes through those messages. Other runs execute directly on
 * the calling thread. The fixture installs the handler and checks after each test that no run is
 * left. Limits, window factory and program folder are process-wide, so tests that change them put
 * them back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Dstring.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Plat_folders.h"
#include "Proceso_lento.h"
#include "Test_util.h"

namespace {

using namespace std::chrono_literals;

// Stands in for the waiting window: records what was asked and presses Cancel
// when the script says so.
struct Ventana_Guion : plat::Dialog_Handler {
  // Guards the three vectors below; the atomics are used without it. Tests read the calls through
  // Cuenta and Copia, or take this lock themselves.
  std::mutex m;
  std::vector<std::string> llamadas;
  std::vector<int> porcentajes;
  std::vector<std::string> textos;
  // Read only when a window opens, so a change takes effect at the next opening.
  std::atomic<bool> cancelar_al_mostrar{false};
  std::atomic<bool> cancelada{false};
  std::atomic<int> cursor_encendido{0};

  void Anota(const std::string& s) {
    std::lock_guard<std::mutex> lock(m);
    llamadas.push_back(s);
  }
  int Message_Box(const std::string& text, const std::string&, unsigned flags) override {
    Anota("box " + text);
    // Answers at once, so a message box cannot block a test.
    return plat::Default_Answer(flags);
  }
  void Busy_Cursor(bool on) override {
    Anota(on ? "cursor on" : "cursor off");
    if (on) ++cursor_encendido;
  }
  void Wait_Show(const std::string& text, bool can_cancel) override {
    // Recorded as an opening with an empty caption and as modal, so both ways of showing the
    // window end in the same kind of entry.
    Wait_Open("", text, can_cancel, true);
  }
  void Wait_Open(const std::string& caption, const std::string& text, bool can_cancel,
                 bool modal) override {
    // Tests match this text by its beginning, for example "open Mapas|Abriendo|-|modal", so the
    // order of the parts and the separators must stay.
    Anota("open " + caption + "|" + text + "|" + (can_cancel ? "cancel" : "-") + "|" +
          (modal ? "modal" : "modeless"));
    // Assigned at each opening and not only set, so a window opened after the script was switched
    // off starts out not cancelled.
    cancelada = cancelar_al_mostrar.load();
  }
  void Wait_Update(int percent, const std::string& text) override {
    std::lock_guard<std::mutex> lock(m);
    porcentajes.push_back(percent);
    textos.push_back(text);
  }
  void Wait_Hide() override { Anota("hide"); }
  bool Wait_Cancelled() override { return cancelada.load(); }

  // Counts the recorded calls that begin with the given text. "cursor" therefore counts both
  // switching on and switching off, while "cursor on" counts only the first.
  int Cuenta(const std::string& prefijo) {
    std::lock_guard<std::mutex> lock(m);
    int n = 0;
    for (const auto& s : llamadas)
      if (s.rfind(prefijo, 0) == 0) ++n;
    return n;
  }
  // Hands out a copy taken under the lock, so a test can walk through it while calls may still be
  // recorded.
  std::vector<std::string> Copia() {
    std::lock_guard<std::mutex> lock(m);
    return llamadas;
  }
};

class ProcesoLento : public ::testing::Test {
 protected:
  void SetUp() override {
    ventana = std::make_shared<Ventana_Guion>();
    // The handler that was installed before is kept, to be given back in TearDown.
    anterior = plat::Set_Dialog_Handler(ventana);
  }
  void TearDown() override {
    // A run still going here would carry on into the next test and occupy its slot, so it counts
    // as a failure of this one.
    EXPECT_FALSE(Hay_Proceso_Lento());
    plat::Set_Dialog_Handler(anterior);
  }
  // Modeless runs end through the main thread's messages.
  static void Espera_Fin_De_Procesos() {
    // The limit turns a run that never ends into a failed test instead of a hang. A fatal
    // assertion in this helper leaves only the helper; the calling test goes on.
    auto hasta = std::chrono::steady_clock::now() + 10s;
    while (Hay_Proceso_Lento() && std::chrono::steady_clock::now() < hasta)
      plat::Process_Events(20ms);
    ASSERT_FALSE(Hay_Proceso_Lento());
  }
  std::shared_ptr<Ventana_Guion> ventana;
  std::shared_ptr<plat::Dialog_Handler> anterior;
};

// What a task saw while it ran. The fields are plain, without lock or atomic, so a test may read
// them only after the run has ended.
struct Datos {
  int valor = 0;
  std::thread::id hilo;
  TMonitorProc* monitor = nullptr;
  bool ocupado_durante = false;
  bool cancelado_al_empezar = false;
  std::chrono::milliseconds duracion{0};
};

bool Tarea_Rapida(void* d, DString& error, TMonitorProc* m) {
  auto* datos = static_cast<Datos*>(d);
  datos->hilo = std::this_thread::get_id();
  datos->monitor = m;
  datos->cancelado_al_empezar = m->Cancelado();
  datos->ocupado_durante = Hay_Proceso_Lento();
  datos->valor = 7;
  // The text is set although the task succeeds; it must reach the caller unchanged.
  error.Asigna_Texto("dicho por la tarea");
  return true;
}

TEST_F(ProcesoLento, QuickTaskReturnsWithoutWindowOnWorker) {
  Datos d;
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea_Rapida, &d, error, "label", "caption"));
  EXPECT_EQ(d.valor, 7);
  // The default modal background run puts even a quick task on another thread.
  EXPECT_NE(d.hilo, std::this_thread::get_id());
  EXPECT_TRUE(d.ocupado_durante);
  EXPECT_STREQ(error.Texto(), "dicho por la tarea");
  EXPECT_EQ(ventana->Cuenta("open"), 0);
  // The busy cursor is shown although no window is, and its depth must be back at 0 when the run
  // returns.
  EXPECT_EQ(ventana->Cuenta("cursor on"), 1);
  EXPECT_EQ(plat::Busy_Cursor_Depth(), 0);
}

TEST_F(ProcesoLento, DirectRunsOnCallingThread) {
  // Not in background, and from a worker thread even when asked for it.
  Datos d1;
  DString e1;
  // The last two arguments ask for a background run and for a modal one. Without the first the
  // task is simply called, so no slow process is reported while it runs.
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea_Rapida, &d1, e1, "l", "c", false, true));
  EXPECT_EQ(d1.hilo, std::this_thread::get_id());
  EXPECT_FALSE(d1.ocupado_durante);

  Datos d2;
  DString e2;
  bool r = false;
  std::thread::id hilo_worker;
  std::thread worker([&] {
    hilo_worker = std::this_thread::get_id();
    r = Ejecuta_Proceso_Lento(Tarea_Rapida, &d2, e2, "l", "c", true, true);
  });
  // Only after the join may r, d2 and hilo_worker be read here, since the other thread writes them
  // without a lock.
  worker.join();
  EXPECT_TRUE(r);
  EXPECT_EQ(d2.hilo, hilo_worker);
  ASSERT_NE(d2.monitor, nullptr);
  EXPECT_FALSE(d2.ocupado_durante);
  EXPECT_EQ(ventana->Cuenta("open"), 0);
  EXPECT_EQ(ventana->Cuenta("cursor"), 0);
}

// What the worker makes of each kind of exception.
bool Lanza_DString(void*, DString&, TMonitorProc*) { throw DString("texto de error"); }
bool Lanza_Char(void*, DString&, TMonitorProc*) { throw "caracteres"; }
bool Lanza_Std(void*, DString&, TMonitorProc*) { throw std::runtime_error("estandar"); }
bool Lanza_Entero(void*, DString&, TMonitorProc*) { throw 42; }

// An exception must not leave the worker thread. Whatever is thrown becomes a false result and a
// text that replaces the earlier content of the caller's error; only a type that is not recognised
// gets the general message.
TEST_F(ProcesoLento, ExceptionsBecomeErrorTexts) {
  struct Caso {
    TFuncProcesoLento tarea;
    const char* esperado;
  } casos[] = {
      {Lanza_DString, "Exception TTareaProcesosLentos::Execute texto de error"},
      {Lanza_Char, "Exception TTareaProcesosLentos::Execute caracteres"},
      {Lanza_Std, "Exception TTareaProcesosLentos::Execute estandar"},
      {Lanza_Entero, "Undefined error in TTareaProcesosLentos::Execute"},
  };
  for (const auto& c : casos) {
    DString error("previo");
    EXPECT_FALSE(Ejecuta_Proceso_Lento(c.tarea, nullptr, error, "l", "c"));
    EXPECT_STREQ(error.Texto(), c.esperado);
  }
}

TEST(TareaProcesosLentos, SetsFlagsAndMonitorFinished) {
  // Declared before the task object and so destroyed after it, which keeps the pointer in
  // t.Monitor valid for the task's whole life.
  TMonitorProc m;
  TTareaProcesosLentos t;
  EXPECT_STREQ(t.Nombre(), "TTareaProcesosLentos");
  t.Tarea = Lanza_Char;
  t.Monitor = &m;
  EXPECT_FALSE(t.Hecho.load());
  t.Arranca();
  // Resultado and the monitor are looked at only once the task has reported that it is done.
  EXPECT_TRUE(t.Espera_Hecho(5000));
  EXPECT_FALSE(t.Resultado);
  EXPECT_TRUE(m.Terminado.load());
}

// A task that hands calls over to the main thread, as the open of several
// files hands over each file.
struct Entregas {
  int n = 3;
  // One answer per hand-over: true if the call was run on the main thread, false if it was not
  // taken.
  std::vector<bool> servidas;
  std::vector<std::thread::id> hilos;  // where each call ran
  // When set, the task holds back its hand-overs until the window has set ventana_vista, so they
  // are bound to arrive after the runner has passed from its own wait to the window's.
  std::atomic<bool> esperar_ventana{false};
  std::atomic<bool> ventana_vista{false};
};

bool Tarea_Entregas(void* d, DString&, TMonitorProc*) {
  auto* e = static_cast<Entregas*>(d);
  if (e->esperar_ventana) {
    // The limit lets the task end, and the test fail, if the window never appears.
    const auto tope = std::chrono::steady_clock::now() + 30s;
    while (!e->ventana_vista && std::chrono::steady_clock::now() < tope) std::this_thread::sleep_for(1ms);
  }
  for (int i = 0; i < e->n; ++i)
    e->servidas.push_back(proceso_lento::Llama_En_Espera([e] { e->hilos.push_back(std::this_thread::get_id()); }));
  return true;
}

TEST_F(ProcesoLento, HandOversRunOnTheMainThreadWhileTheRunnerWaitsWithoutWindow) {
  // The wait made long, so that a loaded machine cannot show the window first.
  const auto antes = proceso_lento::Pon_Espera_Sin_Ventana(60s);
  Entregas e;
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea_Entregas, &e, error, "l", "c"));
  proceso_lento::Pon_Espera_Sin_Ventana(antes);
  EXPECT_EQ(e.servidas, std::vector<bool>(3, true));
  EXPECT_EQ(e.hilos, std::vector<std::thread::id>(3, std::this_thread::get_id()));
  EXPECT_EQ(ventana->Cuenta("open"), 0);

  // Neither the main thread nor a thread of no task is served.
  bool corrida = false;
  // With no runner waiting for this thread the call is refused at once and its function never
  // executed; corrida proves that.
  EXPECT_FALSE(proceso_lento::Llama_En_Espera([&] { corrida = true; }));
  std::thread otro([&] { EXPECT_FALSE(proceso_lento::Llama_En_Espera([&] { corrida = true; })); });
  otro.join();
  EXPECT_FALSE(corrida);
}

// The window of the test: waits for the end like the program's, and records
// how it was told of it.
struct TVentanaAviso : TVentanaProcesoLento {
  // The run creates the window through a factory without arguments, so the test cannot reach the
  // object. The records are static for that reason and have to be reset before each use.
  static inline Entregas* entregas = nullptr;
  static inline std::atomic<int> avisos{0};
  static inline std::atomic<bool> terminado_al_avisar{false};
  static inline std::thread::id hilo_aviso;
  static inline int esperas = 0;
  TMonitorProc* monitor = nullptr;
  void Pon_Fin(TFuncFin, void*) override {}
  void Espera(TMonitorProc* m, const char*, const char*, bool& no_responde, bool) override {
    ++esperas;
    monitor = m;
    // From here on the runner sits in this loop, so the task may start its hand-overs.
    if (entregas) entregas->ventana_vista = true;
    while (!m->Terminado.load()) plat::Process_Events(5ms);
    no_responde = false;
  }
  void Aviso_Fin() override {
    // The end must already be marked when the window is told, because a window that checks the
    // monitor on being told would otherwise go on waiting.
    terminado_al_avisar = monitor != nullptr && monitor->Terminado.load();
    hilo_aviso = std::this_thread::get_id();
    // Raised last, after the other two records are written.
    ++avisos;
  }
};

TEST_F(ProcesoLento, OnceTheWindowShowsHandOversGoThroughTheEventLoopAndTheWindowIsToldOfTheEnd) {
  // With no wait at all the window is shown straight away, so the run goes through the factory's
  // window.
  const auto antes = proceso_lento::Pon_Espera_Sin_Ventana(0ms);
  const auto fabrica = proceso_lento::Pon_Fabrica_Ventana([]() -> TVentanaProcesoLento* { return new TVentanaAviso; });
  Entregas e;
  e.esperar_ventana = true;
  TVentanaAviso::entregas = &e;
  TVentanaAviso::avisos = 0;
  TVentanaAviso::esperas = 0;
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea_Entregas, &e, error, "l", "c"));
  proceso_lento::Pon_Fabrica_Ventana(fabrica);
  proceso_lento::Pon_Espera_Sin_Ventana(antes);
  // The pointer leads to a local of this test and must not outlive it.
  TVentanaAviso::entregas = nullptr;
  EXPECT_EQ(TVentanaAviso::esperas, 1);
  // Nothing ran: the caller hands its calls over another way.
  EXPECT_EQ(e.servidas, std::vector<bool>(3, false));
  EXPECT_TRUE(e.hilos.empty());
  // Told once, from the task's thread, after the end was marked.
  EXPECT_EQ(TVentanaAviso::avisos.load(), 1);
  EXPECT_TRUE(TVentanaAviso::terminado_al_avisar.load());
  EXPECT_NE(TVentanaAviso::hilo_aviso, std::this_thread::get_id());
  // Setting the same value again returns the one in force, which shows that the first value was
  // really restored.
  EXPECT_EQ(proceso_lento::Pon_Espera_Sin_Ventana(antes), antes);
}

struct Lenta {
  std::chrono::milliseconds dura{600};
  plat::Handle receptor = 0;
  std::atomic<bool> ocupado{false};
  std::atomic<bool> terminada{false};
};

// Sleeps in four equal steps and advances the monitor after each; with the default 600 ms a step
// takes 150 ms. The message is posted before the first step, so it is waiting while the runner
// still has most of the run ahead.
bool Tarea_Lenta(void* d, DString& error, TMonitorProc* m) {
  auto* l = static_cast<Lenta*>(d);
  l->ocupado = Hay_Proceso_Lento();
  m->Pon_Texto("trabajando");
  m->Inicia(4);
  if (l->receptor) plat::Post_Message(l->receptor, 0x4321, 5);
  auto paso = l->dura / 4;
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(paso);
    m->Avanza();
  }
  // Set last, so a true value means that all four steps are over.
  l->terminada = true;
  return true;
}

struct Contador : plat::Receiver {
  std::atomic<int> n{0};
  std::thread::id en;
  void Receive(plat::Message& msg) override {
    if (msg.number == 0x4321) ++n;
    // Keeps the thread of the latest message, whatever its number.
    en = std::this_thread::get_id();
  }
};

TEST_F(ProcesoLento, SlowModalTaskShowsWindowAndKeepsMainThreadAlive) {
  Contador c;
  Lenta l;
  l.receptor = plat::Register_Receiver(&c);
  DString error;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea_Lenta, &l, error, "Abriendo", "Mapas"));
  EXPECT_TRUE(l.terminada);
  EXPECT_TRUE(l.ocupado);
  // The message the task posted was delivered while the run waited.
  EXPECT_EQ(c.n.load(), 1);
  EXPECT_EQ(c.en, std::this_thread::get_id());
  // The receiver is a local, so it is taken off before it goes out of scope.
  plat::Unregister_Receiver(l.receptor);

  auto llamadas = ventana->Copia();
  ASSERT_GE(llamadas.size(), 3u);
  // The window opens first without Cancel and is then opened again with it, which leaves one entry
  // of each kind.
  EXPECT_EQ(ventana->Cuenta("open Mapas|Abriendo|-|modal"), 1);
  // Once the task reports a position, Cancel is offered.
  EXPECT_EQ(ventana->Cuenta("open Mapas|Abriendo|cancel|modal"), 1);
  EXPECT_EQ(llamadas.back(), "hide");
  {
    // The two vectors are read directly here, so the test takes the handler's lock itself.
    std::lock_guard<std::mutex> lock(ventana->m);
    ASSERT_FALSE(ventana->textos.empty());
    // The window's text is the label of the run, a line break and the text the task gave its
    // monitor.
    EXPECT_EQ(ventana->textos.back(), "Abriendo\ntrabajando");
    for (size_t i = 1; i < ventana->porcentajes.size(); ++i)
      EXPECT_GE(ventana->porcentajes[i], ventana->porcentajes[i - 1]);
    EXPECT_LE(ventana->porcentajes.back(), 100);
  }
  EXPECT_EQ(plat::Busy_Cursor_Depth(), 0);
}

struct Cancelable {
  bool pone_error = false;
  std::atomic<bool> vio_cancelacion{false};
};

// Reports a first position, since Cancel is offered only after that, and then polls its monitor
// until the cancellation arrives. After 10 seconds it gives up, and vio_cancelacion stays false.
bool Tarea_Cancelable(void* d, DString& error, TMonitorProc* m) {
  auto* c = static_cast<Cancelable*>(d);
  m->Inicia(100);
  m->Avanza();
  auto hasta = std::chrono::steady_clock::now() + 10s;
  while (!m->Cancelado() && std::chrono::steady_clock::now() < hasta)
    std::this_thread::sleep_for(10ms);
  c->vio_cancelacion = m->Cancelado();
  if (c->pone_error) error.Asigna_Texto("parado a medias");
  return false;
}

TEST_F(ProcesoLento, CancelFromWindowCancelsTheTasksMonitor) {
  // The cancellation text comes from the shipped language file.
  test::Temp_Dir home;
  // The program folder is pointed at a temporary one holding the language file, and the old path
  // is kept for the end of the test.
  const std::string carpeta = plat::Program_Folder();
  plat::Set_Program_Folder(home.Path());
  test::Write_File(home.File("idioma.def"),
                   test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/idioma.def"));
  DString e;
  ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, e)) << e.Texto();
  // The handler reports the cancellation as soon as a window opens, so no one has to press
  // anything.
  ventana->cancelar_al_mostrar = true;
  // A cancelled run gets the general text only where the task left the error empty.
  for (bool pone_error : {false, true}) {
    Cancelable c;
    c.pone_error = pone_error;
    DString error;
    EXPECT_FALSE(Ejecuta_Proceso_Lento(Tarea_Cancelable, &c, error, "l", "c"));
    EXPECT_TRUE(c.vio_cancelacion);
    EXPECT_STREQ(error.Texto(), pone_error ? "parado a medias"  // the task's own text stays
                                           : "The process was cancelled");
  }
  // The loaded texts are dropped along with the temporary folder they came from.
  Idioma_Def_GPS.Quita_Secciones();
  plat::Set_Program_Folder(carpeta);
}

struct Sorda {
  std::atomic<int> escrito{0};
  std::chrono::milliseconds sigue{1200};
};

// Ignores Cancel for a while without progress, then still writes the
// caller's data before it ends.
bool Tarea_Sorda(void* d, DString& error, TMonitorProc* m) {
  auto* s = static_cast<Sorda*>(d);
  m->Inicia(10);
  m->Avanza();
  while (!m->Cancelado()) std::this_thread::sleep_for(5ms);
  // These 1200 ms without progress are well over the 200 ms limit the test sets, so the run judges
  // the task unresponsive while it is still working.
  std::this_thread::sleep_for(s->sigue);
  s->escrito = 42;
  m->Pon_Texto("la tarea aun usa su monitor");
  error.Asigna_Texto("texto de la tarea");
  return true;
}

TEST_F(ProcesoLento, UnresponsiveTaskIsWaitedForAndReported) {
  auto previo = proceso_lento::Pon_Limite_Sin_Respuesta(200ms);
  ventana->cancelar_al_mostrar = true;
  Sorda s;
  DString error;
  auto t0 = std::chrono::steady_clock::now();
  bool r = Ejecuta_Proceso_Lento(Tarea_Sorda, &s, error, "l", "c");
  auto pasado = std::chrono::steady_clock::now() - t0;
  proceso_lento::Pon_Limite_Sin_Respuesta(previo);
  // The task itself returns true and sets a text, but once it was judged unresponsive both are
  // overridden.
  EXPECT_FALSE(r);
  EXPECT_STREQ(error.Texto(), "The thread does not respond");
  // The run returned only after the task had let go of the caller's data.
  EXPECT_EQ(s.escrito.load(), 42);
  EXPECT_GE(pasado, s.sigue);
  EXPECT_EQ(ventana->Cuenta("hide"), 1);
}

TEST_F(ProcesoLento, ModelessRunOneAtATimeWhileModalStillRuns) {
  Lenta larga;
  larga.dura = 2000ms;  // outlasts the modal run below even on a loaded machine
  DString error;
  // True here means only that the run was started. larga and error are used by it until it ends,
  // so both must stay alive beyond this call.
  ASSERT_TRUE(Ejecuta_Proceso_Lento(Tarea_Lenta, &larga, error, "fondo", "Descarga", true, false));
  EXPECT_FALSE(larga.terminada);  // returned at once
  EXPECT_TRUE(Hay_Proceso_Lento());
  EXPECT_EQ(ventana->Cuenta("open Descarga|fondo|-|modeless"), 1);

  Lenta otra;
  DString error2;
  // Refused before the task is started: only one modeless run is possible at a time.
  EXPECT_FALSE(Ejecuta_Proceso_Lento(Tarea_Lenta, &otra, error2, "x", "y", true, false));
  EXPECT_STREQ(error2.Texto(), "Cannot start a new process because there is an other one on.");

  // A modal run has its own slot; its window takes the display and gives it back.
  Lenta modal;
  modal.dura = 400ms;
  DString error3;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea_Lenta, &modal, error3, "m", "Modal"));
  EXPECT_TRUE(modal.terminada);
  // At least one, because the window is opened a second time if Cancel is offered later.
  EXPECT_GE(ventana->Cuenta("open Modal|m|"), 1);

  // The modal run took about 400 ms of the 2000 ms, so the modeless one is still going and has to
  // be waited for.
  Espera_Fin_De_Procesos();
  EXPECT_TRUE(larga.terminada);
  EXPECT_FALSE(Hay_Proceso_Lento());
  auto llamadas = ventana->Copia();
  EXPECT_EQ(llamadas.back(), "hide");
  // After the modal window had gone the modeless one was shown again.
  bool reabierta = false;
  // Searches for an opening of the modeless window recorded after one of the modal window. The
  // very first "open Descarga" comes before it and does not count.
  for (size_t i = 0; i + 1 < llamadas.size(); ++i)
    if (llamadas[i].rfind("open Modal", 0) == 0)
      for (size_t j = i + 1; j < llamadas.size(); ++j)
        if (llamadas[j].rfind("open Descarga", 0) == 0) reabierta = true;
  EXPECT_TRUE(reabierta);

  // The slot is free again.
  Lenta tercera;
  tercera.dura = 40ms;
  DString error4;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea_Lenta, &tercera, error4, "t", "T", true, false));
  Espera_Fin_De_Procesos();
  EXPECT_TRUE(tercera.terminada);
}

TEST_F(ProcesoLento, CancelledModelessRunFreesItsSlot) {
  ventana->cancelar_al_mostrar = true;
  Cancelable c;
  DString error;
  // The start succeeds even though the task will later return false; a modeless run cannot give
  // its task's result here.
  ASSERT_TRUE(Ejecuta_Proceso_Lento(Tarea_Cancelable, &c, error, "l", "c", true, false));
  // Needed before c goes out of scope, and before anything the task wrote is read.
  Espera_Fin_De_Procesos();
  EXPECT_TRUE(c.vio_cancelacion);
  EXPECT_FALSE(Hay_Proceso_Lento());
  // The next modeless run starts with a clean monitor.
  ventana->cancelar_al_mostrar = false;
  Datos d;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(Tarea_Rapida, &d, error, "l", "c", true, false));
  Espera_Fin_De_Procesos();
  // A cancellation left over from the previous run would make this task see itself cancelled at
  // its first step.
  EXPECT_FALSE(d.cancelado_al_empezar);
  EXPECT_EQ(d.valor, 7);
}

}  // namespace
