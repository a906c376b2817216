// Fuzzing harness: a DBF table with its display settings (the PRT beside
// it). The input is the table, then "\n----\n", then the settings.
#include <string_view>

#include "Fuzz_util.h"
#include "Shapes_dbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  std::string_view dbf, prt;
  fuzz::Parte(datos, n, dbf, prt);
  const std::string tabla = fuzz::Escribe("tabla.dbf", dbf);
  fuzz::Escribe("tabla.prt", prt);
  TShapesDBFParser p(nullptr);
  DString error;
  if (p.Lee(tabla.c_str(), error, nullptr)) p.Cierra();
  return 0;
}
