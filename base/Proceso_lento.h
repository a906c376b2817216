#pragma once
// Slow processes: a long task written once as a plain function, run either
// directly or on a worker thread while the waiting window shows its progress
// and offers Cancel.
//
// The waiting window is the one the program installs (Pon_Fabrica_Ventana: a
// form that watches the monitor itself); without one the runner drives the
// platform's waiting window (plat::Wait_Open and friends, a scripted stand-in
// in tests). While a modal run waits, the main thread keeps its event loop
// running.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Thread_qor.h"

// A task: fills `error` on failure, polls `monitor` for cancellation and
// reports progress through it; returns success.
using TFuncProcesoLento = bool (*)(void* dato, DString& error, TMonitorProc* monitor);

// The worker that runs one task.
class TTareaProcesosLentos : public TThreadQOR {
 public:
  TTareaProcesosLentos();
  // Waits for the task to end.
  ~TTareaProcesosLentos() override;

  void Run() override;
  // The task is asked to stop through its monitor, never by the thread.
  void Detiene() override {}

  // Waits up to `ms` for the task's end; true once it has ended.
  bool Espera_Hecho(uint32_t ms);
  // Before the start: the task's hand-overs through
  // proceso_lento::Llama_En_Espera wait for Espera_Hecho_Sirviendo, which
  // the caller runs next.
  void Sirve_Llamadas();
  // The runner's wait before its window shows: up to `ms` for the task's
  // end, running meanwhile on the calling (main) thread what the task hands
  // over. Once it returns, the task's calls go through the event loop again.
  // True once the task has ended.
  bool Espera_Hecho_Sirviendo(uint32_t ms);
  // Called on the task's thread once it has ended, after Hecho and the
  // monitor's finished flag (the runner clears it before its window goes).
  std::function<void()> Al_Terminar;
  // From the task's thread: runs `llamada` through Espera_Hecho_Sirviendo
  // and waits for it; false (nothing run) when the runner is not in it.
  bool Llama_En_Espera(const std::function<void()>& llamada);

  TFuncProcesoLento Tarea = nullptr;
  void* Dato = nullptr;
  // Set once the task has ended (normally or by an exception); Resultado and
  // Error may be read from then on.
  std::atomic<bool> Hecho{false};
  bool Resultado = false;
  DString Error;
  TMonitorProc* Monitor = nullptr;

 private:
  struct TLlamada {
    const std::function<void()>* funcion;
    bool hecha = false;
  };
  std::mutex mutex_;
  std::condition_variable fin_;
  bool sirviendo_ = false;
  std::deque<TLlamada*> llamadas_;
};

class TTemporizador;

// The waiting window of one run, as the runner sees it.
class TVentanaProcesoLento {
 public:
  using TFuncFin = void (*)(void* dato);
  virtual ~TVentanaProcesoLento() = default;

  // Called on the main thread once a modeless window has closed because the
  // task ended; it may delete the window.
  virtual void Pon_Fin(TFuncFin func, void* dato) = 0;

  // Modal: runs until the window closes (the event loop keeps running) and
  // sets no_responde when it gave up on a cancelled task that made no
  // progress for the time limit. Modeless: shows the window and returns at
  // once. Main thread only.
  virtual void Espera(TMonitorProc* monitor, const char* etiqueta, const char* titulo,
                      bool& no_responde, bool modal) = 0;

  // Called on the task's thread right after the task ended, while the runner
  // keeps the window alive: a window that sees the end only on its next tick
  // may ask the main thread to look at once. Must be safe from any thread.
  virtual void Aviso_Fin() {}
};

// The platform's waiting window driven for one run: its title and label, the
// monitor's text, a progress bar and Cancel once the task reports a position,
// and an estimate of the remaining time after a minute. It closes by itself
// when the monitor's finished flag is set; closing it earlier counts as Cancel.
class TEsperaProcesoLento : public TVentanaProcesoLento {
 public:
  TEsperaProcesoLento();
  ~TEsperaProcesoLento() override;
  TEsperaProcesoLento(const TEsperaProcesoLento&) = delete;
  TEsperaProcesoLento& operator=(const TEsperaProcesoLento&) = delete;

  void Pon_Fin(TFuncFin func, void* dato) override;
  void Espera(TMonitorProc* monitor, const char* etiqueta, const char* titulo, bool& no_responde,
              bool modal) override;
  // Posts itself a tick, which sees the end.
  void Aviso_Fin() override;

  // The Cancel button: asks the task to stop and restarts the no-progress clock.
  void Cancela();
  // One timer tick; false once the window has closed.
  bool Tic();

  // A modeless window's tick found it closed: it lets go of the display and
  // calls the finish hook once (which may delete the window).
  void Fin_Modeless();

  bool No_Responde() const { return no_responde_; }
  bool Cerrada() const { return cerrada_; }
  int Id() const { return id_; }

 private:
  using Reloj = std::chrono::steady_clock;

  void Muestra(bool con_cancelar);
  void Oculta();

  int id_;
  TMonitorProc* monitor_ = nullptr;
  std::string etiqueta_;
  std::string titulo_;
  bool modal_ = true;
  bool mostrada_ = false;
  bool con_cancelar_ = false;
  bool cerrada_ = false;
  bool no_responde_ = false;
  bool fin_llamado_ = false;
  int32_t ultima_posicion_ = -1;
  Reloj::time_point inicio_;
  Reloj::time_point ultimo_avance_;
  Reloj::time_point ultima_estimacion_;
  std::string estimacion_;
  int ultimo_porcentaje_ = -2;
  std::string ultimo_texto_;
  TFuncFin func_fin_ = nullptr;
  void* dato_fin_ = nullptr;
  TTemporizador* temporizador_ = nullptr;
};

// Runs a task. Off the main thread, or without en_segundo_plano, it runs
// directly on the calling thread. With espera the call returns the task's
// result once it has ended, showing the waiting window when the task lasts
// more than about 300 ms. Without espera (a modeless run) the window is shown
// at once and the call returns true; only one such run may be under way.
bool Ejecuta_Proceso_Lento(TFuncProcesoLento tarea, void* dato, DString& error,
                           const char* etiqueta, const char* titulo, bool en_segundo_plano = true,
                           bool espera = true);

// A run with a waiting window is under way (the main window must not close).
bool Hay_Proceso_Lento();

namespace proceso_lento {
// How long a cancelled task may go without progress before the window gives up
// on it (20 s); tests shorten it. Returns the previous value.
std::chrono::milliseconds Pon_Limite_Sin_Respuesta(std::chrono::milliseconds limite);
// How long a modal run waits on the main thread before it shows its window
// (300 ms; a task that ends sooner shows none); tests change it (0: the
// window at once, even for a task that would end first). Returns the
// previous value.
std::chrono::milliseconds Pon_Espera_Sin_Ventana(std::chrono::milliseconds espera);
// The program's waiting window: each run that shows one gets a new window
// from the factory (null: the platform's). Returns the previous factory.
using TFabricaVentana = TVentanaProcesoLento* (*)();
TFabricaVentana Pon_Fabrica_Ventana(TFabricaVentana fabrica);
// From a task of a modal run: runs `llamada` on the main thread while the
// runner still waits there before showing its window, and returns true once
// it has run. False when the runner does not wait so (not a task's thread, or
// the window is up and the event loop runs): the caller hands the call over
// through the event loop then. Without it a task's first hand-over would wait
// for the window, up to 300 ms.
bool Llama_En_Espera(const std::function<void()>& llamada);
// The message numbers the runner posts to itself on the main thread.
constexpr uint32_t kMensajeTic = 0x0400 + 0x1F1;
}  // namespace proceso_lento
