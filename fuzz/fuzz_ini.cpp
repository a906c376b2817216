// Fuzzing harness: INI files as the settings read them: the whole settings
// object over the file, then its keys.
#include "Config_gps.h"
#include "Fuzz_util.h"
#include "Plat_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const std::string f = fuzz::Escribe("prueba.ini", datos, n);
  plat::Ini_Forget(f);
  {
    TConfig c(f.c_str());
    (void)c.Datum.Valor();
  }
  for (const char* s : {"Coordenadas", "Tracks", "General"}) (void)plat::Ini_Keys(f, s);
  plat::Ini_Forget(f);
  return 0;
}
