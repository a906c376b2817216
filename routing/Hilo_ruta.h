#pragma once
// The routing thread: recalculates a followed on-road route from the current
// position in the background. One request at a time: a request while a
// calculation runs or a result waits is refused, not queued. The result is a
// route the thread owns until the interface thread takes it, which swaps its
// waypoints, legs and on-road data into the followed route. Closing cancels a
// running search through its monitor and joins the thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "Dstring.h"
#include "Monitor_proc.h"
#include "Punt_coords.h"
#include "Thread_qor.h"

class TRuta;
struct TDadesCamiCurt;

class TThreadRouting : public TThreadQOR {
 public:
  // The route of the map under the request's start (the viewer's chart set);
  // false when no map routes there.
  using TCalculo = std::function<bool(TDadesCamiCurt& peticion)>;

  explicit TThreadRouting(TCalculo calculo);
  ~TThreadRouting() override;

  // A recalculation of the followed route (its last waypoint is the
  // destination) from the position; heading in radians, negative unknown.
  // False, with only the refused flag set, while busy or a result waits.
  bool Pide_Calculo(TRuta* seguida, const TPuntoCoord& posicion, double rumbo);
  // The followed route carrying the new waypoints, or null when none waits.
  TRuta* Toma_Resultado();
  bool Ocupado() const { return ocupado_.load(); }
  bool Rechazado() const { return rechazado_.load(); }
  bool Resultado_Listo() const { return listo_.load(); }
  // The request's text after the last calculation.
  DString Texto() const;

  void Run() override;
  void Detiene() override;

 private:
  void Calcula();

  TCalculo calculo_;
  mutable std::mutex mutex_;
  std::condition_variable senal_;
  bool pedido_ = false;
  bool parar_ = false;
  std::atomic<bool> ocupado_{false}, listo_{false}, rechazado_{false};
  // The request, copied on the interface thread.
  TRuta* seguida_ = nullptr;  // never touched by the thread
  TPuntoCoord posicion_, destino_;
  double rumbo_ = -1;
  int32_t ancho_ = 1;
  std::unique_ptr<TRuta> nueva_;
  DString texto_;
  TMonitorProc monitor_;
};
