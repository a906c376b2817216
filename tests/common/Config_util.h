#pragma once
// The program's configuration for tests that need a fresh one per test: built
// over a copy of gps.ini as a first run leaves it (every key at its default),
// made once per test executable, so that building it only reads the file. Over an
// empty file it would first save every default, with an fsync, before each test.
#include <memory>
#include <string>

#include "Config_gps.h"
#include "Plat_ini.h"
#include "Test_util.h"

namespace test {

inline const std::string& Ini_Primera_Vez() {
  static const std::string bytes = [] {
    Temp_Dir carpeta;
    const std::string fichero = carpeta.File("gps.ini");
    { TConfig primera(fichero.c_str()); }
    plat::Ini_Forget(fichero);
    return Read_File(fichero);
  }();
  return bytes;
}

// Replaces fichero by that gps.ini and builds a configuration over it.
inline std::unique_ptr<TConfig> Config_Nueva(const std::string& fichero) {
  plat::Ini_Forget(fichero);
  Write_File(fichero, Ini_Primera_Vez());
  return std::make_unique<TConfig>(fichero.c_str());
}

}  // namespace test
