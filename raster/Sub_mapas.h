#pragma once
// The two small containers of subordinate maps a calibrated map keeps: the
// layers of a multi-layer map (other maps and other elements drawn with it,
// owned by the container), and the sub-charts, the resampled part of a large
// picture around the view that each drawing thread builds and reuses for
// nearby views at about the same scale, one per thread.
//
// The map view and the render workers draw the same map at once, so the
// sub-chart registry takes a lock around every change and search; a thread
// still only ever reads, replaces or removes its own entry.
#include <mutex>
#include <thread>
#include <vector>

#include "Vectorq.h"

class TElementoGPS;
class TMapa;

// The layers of a multi-layer map: maps, and other elements (tracks,
// waypoints, photo folders). Owns them: deleting it deletes every layer.
class TVecSubMapas {
 public:
  TVecSubMapas();
  ~TVecSubMapas();
  TVecSubMapas(const TVecSubMapas&) = delete;
  TVecSubMapas& operator=(const TVecSubMapas&) = delete;

  VectorP<TMapa> Mapas{10, 10, true};
  VectorP<TElementoGPS> Otros{3, 10, true};
};

// The sub-charts of a map, one per drawing thread (told apart by
// std::this_thread::get_id()). Owns them: a sub-chart is deleted when its
// thread replaces or removes it, and every one when the registry goes.
class TGestorSubcharts {
 public:
  explicit TGestorSubcharts(TMapa* mapa) : mapa_(mapa) {}
  ~TGestorSubcharts();
  TGestorSubcharts(const TGestorSubcharts&) = delete;
  TGestorSubcharts& operator=(const TGestorSubcharts&) = delete;

  // The calling thread's sub-chart, or null.
  TMapa* Submapa_Thread();
  // Takes the sub-chart as the calling thread's; its previous one is deleted
  // (the same one again changes nothing).
  void Pon_Submapa(TMapa* submapa);
  // Deletes the calling thread's sub-chart and its entry; throws the text
  // "GRAVE ERROR" (and changes nothing) when the thread holds no entry or
  // another sub-chart.
  void Quita_Submapa(TMapa* submapa);
  int Num_Entradas();
  // Deletes every thread's sub-chart (the picture they copy is gone).
  void Vacia();
  TMapa* Mapa() const { return mapa_; }

 private:
  struct Entrada {
    TMapa* submapa;
    std::thread::id hilo;
  };
  TMapa* mapa_;  // not owned
  std::recursive_mutex cerrojo_;
  std::vector<Entrada> entradas_;
};
