#pragma once
// The shipped datum list and language file, loaded once for a whole test
// executable from a copy in a temporary program folder (the program folder of
// the tests stays as it is). Register with
// ::testing::AddGlobalTestEnvironment(new test::Entorno_Datos).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Datums.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace test {

// The shipped language file in one of its languages. A test that leaves
// English loads it back when it ends.
inline bool Pon_Idioma(int idioma) {
  static Temp_Dir carpeta;
  namespace fs = std::filesystem;
  if (!fs::exists(carpeta.File("idioma.def")))
    fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data" / "idioma.def", carpeta.File("idioma.def"));
  const std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(carpeta.Path());
  DString error;
  const bool ok = Idioma_Def_GPS.Pon_Idioma(idioma, error);
  EXPECT_TRUE(ok) << error.Texto();
  plat::Set_Program_Folder(anterior);
  return ok;
}

// The shipped language file, loaded once per test executable (language 0).
inline void Carga_Idioma() {
  static bool cargado = false;
  if (cargado) return;
  ASSERT_TRUE(Pon_Idioma(0));
  cargado = true;
}

class Entorno_Datos : public ::testing::Environment {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path datos = fs::path(SENDERIX_SOURCE_DIR) / "data";
    fs::copy_file(datos / "datumsb.dat", carpeta_.File("datumsb.dat"));
    fs::copy_file(datos / "idioma.def", carpeta_.File("idioma.def"));
    const std::string anterior = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
    DString error;
    if (Lista_Datums.Num_Datums() == 0) {
      ASSERT_TRUE(Lista_Datums.Lee_Ficheros(error)) << error.Texto();
    }
    ASSERT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, error)) << error.Texto();
    plat::Set_Program_Folder(anterior);
  }

 private:
  Temp_Dir carpeta_;
};

}  // namespace test
