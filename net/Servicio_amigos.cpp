/*
 * Keeps the installed lookup function behind a mutex and calls a copy outside the lock, so a
 * lookup that installs another cannot deadlock.
 */
#include "Servicio_amigos.h"

#include <mutex>

namespace {

std::mutex g_mutex;

TBuscaServicioAmigos& Busca() {
  static TBuscaServicioAmigos b;
  return b;
}

}  // namespace

void Pon_Servicio_Amigos(TBuscaServicioAmigos busca) {
  std::lock_guard<std::mutex> l(g_mutex);
  Busca() = std::move(busca);
}

TServicioAmigos* Servicio_Amigos() {
  TBuscaServicioAmigos b;
  {
    std::lock_guard<std::mutex> l(g_mutex);
    b = Busca();
  }
  return b ? b() : nullptr;
}
