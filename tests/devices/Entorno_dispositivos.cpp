// The language file and datums of the program folder, loaded once for the
// device tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "Datums.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace {

class Entorno_Dispositivos : public ::testing::Environment {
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
  test::Temp_Dir carpeta_;
};

const auto* const entorno = ::testing::AddGlobalTestEnvironment(new Entorno_Dispositivos);

}  // namespace
