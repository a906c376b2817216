/*
 * A list searched by thread id keeps at most one sub-chart per drawing thread and owns it. The
 * destructors are defined here, with Charts.h included, because the header only forward-declares
 * the map type they delete.
 */
#include "Sub_mapas.h"

#include "Charts.h"

TVecSubMapas::TVecSubMapas() = default;
TVecSubMapas::~TVecSubMapas() = default;

// ---------------------------------------------------------------------------
TGestorSubcharts::~TGestorSubcharts() {
  for (Entrada& e : entradas_) delete e.submapa;
}

TMapa* TGestorSubcharts::Submapa_Thread() {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  const auto yo = std::this_thread::get_id();
  for (const Entrada& e : entradas_)
    if (e.hilo == yo) return e.submapa;
  return nullptr;
}

void TGestorSubcharts::Pon_Submapa(TMapa* submapa) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  const auto yo = std::this_thread::get_id();
  for (Entrada& e : entradas_)
    if (e.hilo == yo) {
      if (e.submapa != submapa) {
        delete e.submapa;
        e.submapa = submapa;
      }
      return;
    }
  // Reached only when the loop found no entry for this thread, which keeps the list at one entry
  // per thread.
  entradas_.push_back({submapa, yo});
}

void TGestorSubcharts::Quita_Submapa(TMapa* submapa) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  const auto yo = std::this_thread::get_id();
  for (size_t i = entradas_.size(); i-- > 0;)
    if (entradas_[i].hilo == yo) {
      // The thread's single entry holds another sub-chart: leave the loop so the throw below runs
      // with nothing deleted.
      if (entradas_[i].submapa != submapa) break;
      delete entradas_[i].submapa;
      entradas_.erase(entradas_.begin() + long(i));
      return;
    }
  throw "GRAVE ERROR";
}

void TGestorSubcharts::Vacia() {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  for (Entrada& e : entradas_) delete e.submapa;
  entradas_.clear();
}

int TGestorSubcharts::Num_Entradas() {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  return int(entradas_.size());
}
