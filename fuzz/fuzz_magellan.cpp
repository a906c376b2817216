// Fuzzing harness: Magellan track logs, waypoint files and routes.
#include "Fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  for (const char* ext : {"log", "upt", "rte"}) fuzz::Abre_Como_Todo(ext, datos, n);
  return 0;
}
