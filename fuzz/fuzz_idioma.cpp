// Fuzzing harness: the language file and its cache. The input is the
// language file, then "\n----\n", then the cache; both are loaded as the
// program loads them when it starts or changes language.
#include <string_view>

#include "Fichero_idioma.h"
#include "Fuzz_util.h"
#include "Idioma_gps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  std::string_view def, fst;
  fuzz::Parte(datos, n, def, fst);
  fuzz::Escribe("idioma.def", def);
  fuzz::Escribe(fichero_idioma::Nombre_FST, fst);
  DString error;
  Idioma_Def_GPS.Pon_Idioma(0, error);
  Idioma_Def_GPS.Pon_Idioma(1, error);
  return 0;
}
