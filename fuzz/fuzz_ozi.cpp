// Fuzzing harness: OziExplorer waypoint, route and track files. The first
// byte picks the kind and its header line is put first, so that every input
// reaches the OziExplorer readers.
#include <string>

#include "Fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  if (n == 0) return 0;
  static const char* const cabeceras[][2] = {
      {"wpt", "OziExplorer Waypoint File Version 1.1\r\n"},
      {"rte", "OziExplorer Route File Version 1.0\r\n"},
      {"plt", "OziExplorer Track Point File Version 2.1\r\n"},
  };
  const auto& c = cabeceras[datos[0] % 3];
  std::string texto = c[1];
  texto.append(reinterpret_cast<const char*>(datos + 1), n - 1);
  fuzz::Abre_Como_Todo(c[0], reinterpret_cast<const uint8_t*>(texto.data()), texto.size());
  return 0;
}
