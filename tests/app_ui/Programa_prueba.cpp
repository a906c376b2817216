#include "Programa_prueba.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "Config_gps.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace prueba {

void Copia_Datos(const std::string& carpeta) {
  std::filesystem::copy(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data", carpeta,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

const std::string& Prepara_Programa() {
  static test::Temp_Dir carpeta;
  static test::Temp_Dir runtime;
  static const bool hecho = [] {
    Copia_Datos(carpeta.Path());
    std::filesystem::copy_file(TEST_PLUGIN_PUNTOS, carpeta.File("VetraPlugIn_Puntos.so"),
                               std::filesystem::copy_options::overwrite_existing);
    ::chmod(runtime.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    plat::Set_Program_Folder(carpeta.Path());
    if (!config) TConfig::Crea();
    return true;
  }();
  (void)hecho;
  return carpeta.Path();
}

std::shared_ptr<Cajas> Cajas::Instala() {
  auto c = std::make_shared<Cajas>();
  c->previo_ = plat::Set_Dialog_Handler(c);
  return c;
}

void Cajas::Quita() { plat::Set_Dialog_Handler(previo_); }

int Cajas::Message_Box(const std::string& text, const std::string& caption, unsigned flags) {
  Vistas.push_back({text, caption, flags});
  if (Al_Mostrar) Al_Mostrar(Vistas.back());
  if (Respuestas.empty()) return plat::Default_Answer(flags);
  const int r = Respuestas.front();
  Respuestas.pop_front();
  return r;
}

bool Cajas::File_Dialog(const plat::File_Dialog_Request& request, plat::File_Dialog_Result& result) {
  Dialogos.push_back(request);
  if (Ficheros.empty()) return false;
  result.files = Ficheros.front();
  Ficheros.pop_front();
  return !result.files.empty();
}

bool Cajas::Input_Query(const std::string& caption, const std::string& prompt, std::string& value) {
  Preguntas.push_back(prompt);
  if (Textos.empty()) return false;
  value = Textos.front();
  Textos.pop_front();
  return true;
}

}  // namespace prueba
