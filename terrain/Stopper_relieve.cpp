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
