// Fuzzing harness: heart-rate files (HRM and the heart-rate CSV).
#include "Fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  for (const char* ext : {"hrm", "csv"}) fuzz::Abre_Como_Todo(ext, datos, n);
  return 0;
}
