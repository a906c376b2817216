// Fuzzing harness: clipboard blocks: the own block and the file list.
#include <memory>
#include <string>

#include "Elemento_gps.h"
#include "Fuzz_util.h"
#include "Portapapeles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const std::string bloque(reinterpret_cast<const char*>(datos), n);
  std::unique_ptr<TElementoGPS> e(portapapeles::Lee_Bloque_Propio(bloque));
  if (e) (void)portapapeles::Bloque_Propio(*e);
  (void)portapapeles::Lee_Bloque_Ficheros(bloque);
  return 0;
}
