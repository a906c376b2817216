// Fuzzing harness: files of extension "kmz" opened as the program opens them.
#include "Fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  fuzz::Abre_Como_Todo("kmz", datos, n);
  return 0;
}
