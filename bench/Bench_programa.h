#pragma once
// A program folder of the benchmark's own in the temporary folder, holding the
// shipped language file (from the source tree `fuentes`), made the program's
// folder with that language loaded. Its path.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "Dstring.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"

inline std::string Carpeta_Programa_Bench(const char* fuentes) {
  std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
  if (!::mkdtemp(carpeta.data())) std::abort();
  std::filesystem::copy_file(std::filesystem::path(fuentes) / "data" / "idioma.def",
                             std::filesystem::path(carpeta) / "idioma.def");
  plat::Set_Program_Folder(carpeta);
  DString error;
  Idioma_Def_GPS.Pon_Idioma(0, error);
  return carpeta;
}
