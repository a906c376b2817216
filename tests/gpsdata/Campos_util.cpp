#include "Campos_util.h"

#include <cstdlib>
#include <filesystem>

#include "Config_util.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Plat_ini.h"

namespace campos_test {

void Entorno::Usa(const std::string& ini) {
  const std::string fichero = dir.File("gps.ini");
  config = anterior_;
  cfg_.reset();
  if (ini.empty()) {
    cfg_ = test::Config_Nueva(fichero);
  } else {
    plat::Ini_Forget(fichero);
    test::Write_File(fichero, ini);
    cfg_ = std::make_unique<TConfig>(fichero.c_str());
  }
  // The program forces its own edition at start; these tests run as the
  // edition their file names, the flight edition when it names none.
  int edicion = 0;
  if (const size_t p = ini.find("TipoPrograma="); p != std::string::npos) edicion = std::atoi(ini.c_str() + p + 13);
  cfg_->TipoPrograma.Set_Valor(edicion);
  config = cfg_.get();
}

void Entorno::Carga_Idioma() { test::Carga_Idioma(); }

}  // namespace campos_test
