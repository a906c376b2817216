/*
 * Gives each thread its own random generator, so draws need no lock and seeding one thread leaves
 * the others alone.
 */
#include "Angulos.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace {

// The classic linear congruential generator with 15-bit results (0..32767).
struct Generador {
  uint32_t estado;
  Generador() {
    static std::atomic<uint32_t> hilos{0};
    // Threads that start in the same second still differ: the second adds 0x9E3779B9 once, the
    // third twice.
    estado = static_cast<uint32_t>(std::time(nullptr)) + 0x9E3779B9u * hilos.fetch_add(1);
  }
  int Siguiente() {
    estado = estado * 214013u + 2531011u;
    return static_cast<int>((estado >> 16) & 0x7FFF);
  }
};

thread_local Generador generador;

}  // namespace

int Aleatorio(int n) {
  if (n == 0) return 0;
  return generador.Siguiente() % n;
}

void Inicia_Aleatorio() { generador.estado = static_cast<uint32_t>(std::time(nullptr)); }

void Inicia_Aleatorio(unsigned semilla) { generador.estado = semilla; }
