#pragma once
// Named worker threads, re-entrant locks and auto-reset events.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// The base of every worker thread. A thread is created suspended: the owner
// constructs it, sets what Run needs, then calls Arranca. Run executes inside a
// catch-all body, so nothing thrown there ever leaves the thread.
//
// Deleting a thread that still runs requests termination and waits for it;
// because the derived part is already gone by then, a derived thread whose Run
// may still be running must stop and wait for it in its own destructor
// (Terminate, Detiene, Espera_Fin).
class TThreadQOR {
 public:
  explicit TThreadQOR(const char* nombre);
  virtual ~TThreadQOR();
  TThreadQOR(const TThreadQOR&) = delete;
  TThreadQOR& operator=(const TThreadQOR&) = delete;

  // The thread's work.
  virtual void Run() = 0;
  // Stop hook: a thread whose Run loops until told to stop raises its own flag here.
  virtual void Detiene() {}

  // Starts the suspended thread. Further calls do nothing. Always true.
  bool Arranca();
  // Blocks until the body has ended; the exit code is always 0. Returns at once
  // for a thread that was never started or when called from the thread itself.
  int Espera_Fin();
  // Neither finished nor asked to terminate (a thread not yet started is active).
  bool Activo() const;
  // The thread object deletes itself when its body ends.
  void Libera_Al_Terminar(bool libera);

  // Cooperative termination request, seen only where Run tests Terminated.
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }
  // The body has ended (Run returned or threw).
  bool Terminado() const { return finished_.load(); }
  bool Arrancado() const { return started_.load(); }

  const char* Nombre() const { return nombre_.c_str(); }

 private:
  void Cuerpo();

  std::atomic<bool> finished_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> free_on_terminate_{false};
  std::string nombre_;
  std::mutex join_mutex_;
  std::thread thread_;
};

// A critical section: a mutex that the owning thread may enter again.
class TCriticalSectionQOR {
 public:
  TCriticalSectionQOR() = default;
  TCriticalSectionQOR(const TCriticalSectionQOR&) = delete;
  TCriticalSectionQOR& operator=(const TCriticalSectionQOR&) = delete;

  void Entra() { mutex_.lock(); }
  void Sale() { mutex_.unlock(); }
  bool Intenta_Entrar() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a critical section for the extent of a block. A null section makes
// every operation do nothing; once Sale ran, the holder is released for good.
class TCriticalSectionQOREntra {
 public:
  explicit TCriticalSectionQOREntra(TCriticalSectionQOR* seccion, bool entra_ya = true);
  ~TCriticalSectionQOREntra() { Sale(); }
  TCriticalSectionQOREntra(const TCriticalSectionQOREntra&) = delete;
  TCriticalSectionQOREntra& operator=(const TCriticalSectionQOREntra&) = delete;

  void Entra();
  void Sale();

 private:
  TCriticalSectionQOR* seccion_;
  bool dentro_ = false;
};

// An auto-reset event, initially not signalled: one Activa releases exactly one
// waiter, or the next wait when nobody waits yet.
class TEventQOR {
 public:
  // Wait results, the values callers compare against.
  static constexpr uint32_t ESPERA_ACTIVADO = 0;     // signalled
  static constexpr uint32_t ESPERA_TIMEOUT = 258;    // timed out
  static constexpr uint32_t INFINITO = 0xFFFFFFFFu;  // wait without a time limit

  TEventQOR() = default;
  TEventQOR(const TEventQOR&) = delete;
  TEventQOR& operator=(const TEventQOR&) = delete;

  bool Activa();
  // Waits up to ms milliseconds (INFINITO: no limit).
  uint32_t Espera(uint32_t ms);

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool activado_ = false;
};
