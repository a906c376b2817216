#include "Stopper_relieve.h"

#include <chrono>

#include "Plat_messages.h"

TStopperRelieve Stopper_Relieve;

void TStopperRelieve::Comprueba() {
  // In the application the event loop runs here; elsewhere posted messages
  // are delivered. No waiting: the regeneration goes on at once.
  plat::Process_Events(std::chrono::milliseconds(0));
  if (Parado()) throw Texto_Abortado;
}

void TStopperRelieve::Comprueba_Espaciado() {
  const auto ahora = std::chrono::steady_clock::now();
  if (ahora - ultimo_ >= std::chrono::milliseconds(50)) {
    ultimo_ = ahora;
    plat::Process_Events(std::chrono::milliseconds(0));
  }
  if (Parado()) throw Texto_Abortado;
}
