#pragma once
// The loading and rotation thread of a map: loads the map's picture or
// vector map and makes rotated copies of its picture while the view goes on
// drawing, then tells the map's event sink (on the main thread) what became
// of it: 1 started, 2 failure with its text, 3 done. One pass serves one
// request; a rotation asked for while one runs cancels it and runs again at
// the new angle.
#include <atomic>
#include <mutex>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Thread_qor.h"

class TMapa;

class TThreadGirarChart : public TThreadQOR {
 public:
  explicit TThreadGirarChart(TMapa* mapa);
  // Stops the loop first when it still runs.
  ~TThreadGirarChart() override;

  void Run() override;

  void Pide_Carga();
  void Pide_Rotacion(double angulo, const char* mensaje);
  // Asks the loop to end and waits until it has.
  void Termina();
  bool Ocupado() const { return rotando_.load() || cargando_.load(); }
  bool Rotando() const { return rotando_.load(); }
  bool Cargando() const { return cargando_.load(); }
  // A rotation runs or waits to run.
  bool Rotacion_Pendiente() const { return rotando_.load() || pide_rotacion_.load(); }
  // Anything asked and not yet done.
  bool Trabajo_Pendiente() const { return Ocupado() || pide_carga_.load() || pide_rotacion_.load(); }
  double Angulo() const { return angulo_.load(); }
  bool Terminado_Bucle() const { return terminado_.load(); }
  bool Es_Hilo_Actual() const;
  // "finish", "waiting" or the monitor's text and percentage.
  void Estado(DString& texto);
  // Takes the map's lock unless asked to stop meanwhile (the main thread
  // may hold it while it stops this thread).
  template <class Lock>
  bool Toma_Cerrojo(Lock& l) {
    while (!l.try_lock()) {
      if (termina_.load() || Monitor.Cancelado()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  TMonitorProc Monitor;

 private:
  TMapa* mapa_;
  std::atomic<double> angulo_{0.0};
  std::mutex cerrojo_textos_;
  DString mensaje_;
  DString error_;
  std::atomic<bool> termina_{false};
  std::atomic<bool> terminado_{false};
  std::atomic<bool> arrancado_{false};
  std::atomic<bool> rotando_{false};
  std::atomic<bool> cargando_{false};
  std::atomic<bool> pide_carga_{false};
  std::atomic<bool> pide_rotacion_{false};
  std::atomic<bool> repite_{false};
  std::atomic<std::thread::id> id_{};
  TEventQOR evento_;
};
