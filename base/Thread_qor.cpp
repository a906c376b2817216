/*
 * Runs a worker's Run on its own std::thread and supplies locks and events for use between
 * threads. Arranca launches Cuerpo, which does the work, sets finished_ and may delete the object.
 * Starting, joining and detaching all take join_mutex_, since each changes thread_, while the
 * state flags are atomics read without it.
 */
#include "Thread_qor.h"

#include <chrono>

TThreadQOR::TThreadQOR(const char* nombre) : nombre_(nombre ? nombre : "") {}

TThreadQOR::~TThreadQOR() {
  std::lock_guard<std::mutex> lock(join_mutex_);
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // deleted from its own body
    return;
  }
  Terminate();
  thread_.join();
}

bool TThreadQOR::Arranca() {
  std::lock_guard<std::mutex> lock(join_mutex_);
  // The exchange lets one call through; assigning over a joinable std::thread would end the
  // program.
  if (started_.exchange(true)) return true;
  thread_ = std::thread(&TThreadQOR::Cuerpo, this);
  return true;
}

void TThreadQOR::Cuerpo() {
  finished_.store(false);
  try {
    Run();
  } catch (...) {
    // A worker's failure is reported through its own members, never by unwinding.
  }
  finished_.store(true);
  if (free_on_terminate_.load()) {
    {
      // Arranca may still be storing the std::thread: wait for it before detaching.
      std::lock_guard<std::mutex> lock(join_mutex_);
      if (thread_.joinable()) thread_.detach();
    }
    // The inner block has released join_mutex_, which the destructor locks again; no member may be
    // used after this.
    delete this;
  }
}

int TThreadQOR::Espera_Fin() {
  std::lock_guard<std::mutex> lock(join_mutex_);
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  return 0;
}

bool TThreadQOR::Activo() const { return !finished_.load() && !terminated_.load(); }

void TThreadQOR::Libera_Al_Terminar(bool libera) { free_on_terminate_.store(libera); }

TCriticalSectionQOREntra::TCriticalSectionQOREntra(TCriticalSectionQOR* seccion, bool entra_ya)
    : seccion_(seccion) {
  if (entra_ya) Entra();
}

void TCriticalSectionQOREntra::Entra() {
  if (!seccion_) return;
  seccion_->Entra();
  dentro_ = true;
}

void TCriticalSectionQOREntra::Sale() {
  if (seccion_ && dentro_) seccion_->Sale();
  dentro_ = false;
  // With the pointer cleared, the destructor's Sale cannot unlock twice and a later Entra does
  // nothing.
  seccion_ = nullptr;
}

bool TEventQOR::Activa() {
  {
    // The flag changes under the mutex, so a waiter between its test and its sleep cannot miss the
    // signal.
    std::lock_guard<std::mutex> lock(mutex_);
    activado_ = true;
  }
  cond_.notify_one();
  return true;
}

uint32_t TEventQOR::Espera(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto listo = [this] { return activado_; };
  if (ms == INFINITO) {
    cond_.wait(lock, listo);
  } else if (!cond_.wait_for(lock, std::chrono::milliseconds(ms), listo)) {
    return ESPERA_TIMEOUT;
  }
  activado_ = false;  // automatic reset: this waiter consumes the signal
  return ESPERA_ACTIVADO;
}
