/*
 * Runs the viewer's renders one at a time on a worker thread, and lets other renders of the
 * document be cancelled before it changes. Pide either leaves a job in pendiente_ and signals
 * evento_, or cancels the running render and sets repetir_. Run takes the job, repeats it while
 * asked to, then signals libre_, on which the waiting calls sleep. The flags are atomics, yet the
 * changes that choose between these paths are made under mutex_. TRendersDocumento keeps its own
 * list of monitors under its own mutex.
 */
#include "Thread_repintado_lupa.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Visor_senderix.h"

TThreadRepintadoLupa::TThreadRepintadoLupa() : TThreadQOR("RepintadoLupa") {}

TThreadRepintadoLupa::~TThreadRepintadoLupa() { Para(); }

void TThreadRepintadoLupa::Pide(TVisor_Senderix* visor, int trabajo) {
  TVisor_Senderix* ninguno = nullptr;
  // Only the first non-null viewer is kept: once visor_ is set the exchange fails and a later
  // pointer is ignored.
  visor_.compare_exchange_strong(ninguno, visor);
  if (terminar_.load()) return;
  std::lock_guard<std::mutex> l(mutex_);
  listo_.store(false);
  if (ocupado_.load()) {
    // The running job is kept for the repeat.
    Monitor.Flag_Cancelado.store(true);
    repetir_.store(true);
    return;
  }
  trabajo_.store(trabajo);
  pendiente_.store(true);
  // pendiente_ is set before the thread starts and the event is signalled, so that Run finds the
  // job when it wakes.
  if (!Arrancado()) Arranca();
  evento_.Activa();
}

bool TThreadRepintadoLupa::Libre() const {
  return !Arrancado() || (!ocupado_.load() && !pendiente_.load());
}

void TThreadRepintadoLupa::Espera() {
  if (!Arrancado()) return;
  std::unique_lock<std::mutex> l(mutex_);
  // terminado_ also ends the wait, since a worker that has left its loop no longer clears the
  // other flags.
  libre_.wait(l, [this] { return (!ocupado_.load() && !pendiente_.load()) || terminado_.load(); });
}

void TThreadRepintadoLupa::Cancela_y_Espera() {
  if (!Arrancado()) return;
  {
    std::lock_guard<std::mutex> l(mutex_);
    pendiente_.store(false);
    repetir_.store(false);
    if (ocupado_.load()) Monitor.Flag_Cancelado.store(true);
  }
  libre_.notify_all();
  Espera();
}

void TThreadRepintadoLupa::Para() {
  if (!Arrancado()) return;
  {
    std::lock_guard<std::mutex> l(mutex_);
    terminar_.store(true);
    pendiente_.store(false);
    repetir_.store(false);
    Monitor.Flag_Cancelado.store(true);
  }
  // Wakes a worker sleeping in its endless wait; terminar_ is already set, so it leaves the loop.
  evento_.Activa();
  Espera_Fin();
}

void TThreadRepintadoLupa::Run() {
  // Below normal priority: the interface stays responsive while it renders.
  setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), Prioridad_Nice);
  while (!terminar_.load()) {
    evento_.Espera(TEventQOR::INFINITO);
    if (terminar_.load()) break;
    int trabajo;
    {
      std::lock_guard<std::mutex> l(mutex_);
      // A request dropped by Cancela_y_Espera after its signal.
      if (!pendiente_.load()) {
        libre_.notify_all();
        continue;
      }
      pendiente_.store(false);
      ocupado_.store(true);
      listo_.store(false);
      trabajo = trabajo_.load();
    }
    try {
      for (;;) {
        {
          std::lock_guard<std::mutex> l(mutex_);
          repetir_.store(false);
          Monitor.Flag_Cancelado.store(false);
        }
        ++renders_;
        Ejecuta(trabajo);
        // This lock is released at the end of the pass, before the next pass or the closing block
        // takes the mutex again; one thread cannot lock a std::mutex twice.
        std::lock_guard<std::mutex> l(mutex_);
        if (!repetir_.load() || terminar_.load()) break;
      }
    } catch (...) {
      // A failed render ends it and its repeat; the worker lives on.
    }
    {
      std::lock_guard<std::mutex> l(mutex_);
      repetir_.store(false);
      ocupado_.store(false);
      // A request that came after the last repeat check keeps "not ready".
      if (!pendiente_.load()) listo_.store(true);
    }
    libre_.notify_all();
    if (!terminar_.load()) Notifica();
  }
  {
    std::lock_guard<std::mutex> l(mutex_);
    terminado_.store(true);
  }
  libre_.notify_all();
}

void TThreadRepintadoLupa::Ejecuta(int trabajo) {
  TVisor_Senderix* v = visor_.load();
  if (!v) return;
  if (trabajo == Trabajo_Lupa)
    v->Pinta_Imagen_Lupa(&Monitor);
  else
    v->Pinta_Fondo(&Monitor);
}

void TThreadRepintadoLupa::Notifica() {
  if (TVisor_Senderix* v = visor_.load()) v->Lupa_Lista();
}

void TRendersDocumento::Entra(TMonitorProc* monitor) {
  std::lock_guard<std::mutex> l(mutex_);
  monitores_.push_back({monitor, std::this_thread::get_id()});
}

void TRendersDocumento::Sale(TMonitorProc* monitor) {
  {
    std::lock_guard<std::mutex> l(mutex_);
    // Removes one entry only, so a monitor entered twice has to leave twice.
    for (auto it = monitores_.begin(); it != monitores_.end(); ++it)
      if (it->monitor == monitor) {
        monitores_.erase(it);
        break;
      }
  }
  fin_.notify_all();
}

void TRendersDocumento::Cancela_y_Espera() {
  std::unique_lock<std::mutex> l(mutex_);
  const std::thread::id yo = std::this_thread::get_id();
  for (const TEntrada& e : monitores_)
    if (e.monitor) e.monitor->Flag_Cancelado.store(true);
  // The wait releases the mutex, so Sale can remove entries meanwhile. Entries of the calling
  // thread are passed over, as it cannot leave them while it sleeps here.
  fin_.wait(l, [this, yo] {
    for (const TEntrada& e : monitores_)
      if (e.hilo != yo) return false;
    return true;
  });
}

int TRendersDocumento::Activos() {
  std::lock_guard<std::mutex> l(mutex_);
  return int(monitores_.size());
}
