/*
 * Does a map's loading and rotation in a worker thread that sleeps on an event until a request
 * arrives. Callers leave the request in atomic flags and wake the thread; Run takes one flag per
 * pass, does the work and drops its busy flag. The rotation message and the last error are shared
 * with callers under cerrojo_textos_.
 */
#include "Thread_girar_charts_2.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <thread>

#include "Charts.h"

TThreadGirarChart::TThreadGirarChart(TMapa* mapa) : TThreadQOR("TThreadGirarChart"), mapa_(mapa) {}

TThreadGirarChart::~TThreadGirarChart() {
  if (arrancado_.load() && !terminado_.load()) Termina();
  Espera_Fin();
}

bool TThreadGirarChart::Es_Hilo_Actual() const { return id_.load() == std::this_thread::get_id(); }

void TThreadGirarChart::Pide_Carga() {
  // The exchange lets only one of several simultaneous first callers start the thread. The request
  // flag goes up before the event, so the woken loop finds it.
  if (!arrancado_.exchange(true)) Arranca();
  pide_carga_ = true;
  evento_.Activa();
}

void TThreadGirarChart::Pide_Rotacion(double angulo, const char* mensaje) {
  if (!arrancado_.exchange(true)) Arranca();
  {
    std::lock_guard<std::mutex> l(cerrojo_textos_);
    mensaje_ = mensaje ? mensaje : "";
  }
  if (cargando_.load()) {
    angulo_ = angulo;
    pide_rotacion_ = true;
  } else if (rotando_.load()) {
    // The new angle is stored before the running rotation is cancelled; repite_ then sends Run
    // round again without waiting for the event.
    angulo_ = angulo;
    pide_rotacion_ = true;
    Monitor.Cancela();
    repite_ = true;
  } else {
    angulo_ = angulo;
    // When idle, angle 0 is stored but asks for no rotation.
    if (angulo != 0.0) pide_rotacion_ = true;
    evento_.Activa();
  }
}

// Must not be called from the worker itself: it waits for terminado_, which Run sets only after
// leaving its loop.
void TThreadGirarChart::Termina() {
  termina_ = true;
  Monitor.Cancela();
  if (!arrancado_.load()) {
    terminado_ = true;
    return;
  }
  evento_.Activa();
  while (!terminado_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    evento_.Activa();
  }
}

void TThreadGirarChart::Estado(DString& texto) {
  std::lock_guard<std::mutex> l(cerrojo_textos_);
  if (terminado_.load()) {
    texto = "finish";
    texto.Anade_Texto(" ");
    texto.Anade(error_);
  } else if (Ocupado()) {
    texto = Monitor.Texto();
    texto.Anade_Texto(" ");
    texto.Anade_Real(Monitor.Porcentaje());
    texto.Anade_Texto("%");
  } else {
    texto = "waiting";
    texto.Anade_Texto(" ");
    texto.Anade(error_);
  }
}

void TThreadGirarChart::Run() {
  id_ = std::this_thread::get_id();
  // Below normal: raising the nice value is always allowed.
  const auto tid = id_t(::syscall(SYS_gettid));
  ::setpriority(PRIO_PROCESS, tid, ::getpriority(PRIO_PROCESS, tid) + 2);
  while (!termina_.load()) {
    evento_.Espera(TEventQOR::INFINITO);
    do {
      repite_ = false;
      if (termina_.load()) break;
      {
        std::lock_guard<std::mutex> l(cerrojo_textos_);
        error_.Vacia();
      }
      Monitor.Reinicia();
      if (pide_carga_.load()) {
        cargando_ = true;
        pide_carga_ = false;
        // Filled without holding cerrojo_textos_, so Estado can answer during a long load.
        DString error;
        bool ok = false;
        try {
          bool falta = false;
          // Deferred so that Toma_Cerrojo can poll and give up; ok then stays false and error
          // empty. Leaving the try releases the lock, before Notifica_Hilo is called.
          std::unique_lock<std::recursive_mutex> l(mapa_->Cerrojo_Imagenes, std::defer_lock);
          if (Toma_Cerrojo(l)) ok = mapa_->Carga(1, error, falta, false, &Monitor);
        } catch (const std::exception& e) {
          error = "Exception in TThreadGirarChart::Run(),loading bitmap ";
          error.Anade_Texto(e.what());
        } catch (...) {
          error = "Undef error in TThreadGirarChart::Run(),loading bitmap";
        }
        {
          std::lock_guard<std::mutex> l(cerrojo_textos_);
          error_ = error;
        }
        // Posted before the flag drops, so that whoever waits for the
        // thread to be idle finds the report queued.
        mapa_->Notifica_Hilo(ok, error.Texto());
        cargando_ = false;
      } else if (pide_rotacion_.load()) {
        rotando_ = true;
        pide_rotacion_ = false;
        try {
          {
            std::lock_guard<std::mutex> l(cerrojo_textos_);
            Monitor.Pon_Texto(mensaje_.Texto());
          }
          mapa_->Rota_Imagen(angulo_.load(), &Monitor);
          mapa_->Notifica_Hilo(true, "");
          rotando_ = false;
        } catch (...) {
          // A rotation that throws skips the line above, so the flag drops here, or Ocupado would
          // stay true.
          rotando_ = false;
        }
      }
    } while (repite_.load());
  }
  terminado_ = true;
}
