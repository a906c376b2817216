#include "Programa_prueba.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Cjtos_comandas.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace prueba {

void Copia_Datos(const std::string& carpeta) {
  std::filesystem::copy(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data", carpeta,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

namespace {

// The command sets as a start reads them: written sets (.sxp) go, so that
// each is read from its shipped default, with the command line's folder
// cleared.
void Comandas_Como_Enviadas(const std::string& carpeta) {
  std::vector<std::filesystem::path> escritos;
  for (const auto& f : std::filesystem::recursive_directory_iterator(carpeta))
    if (f.is_regular_file() && f.path().extension() == ".sxp") escritos.push_back(f.path());
  for (const auto& f : escritos) std::filesystem::remove(f);
  Pon_Carpeta_Botones("");
  Carga_Cjtos_Comandas_Inicio();
}

// A configuration of its own over a new gps.ini. The earlier ones stay alive
// to the end (a thread or hook of an earlier suite may still hold one), held
// by a list that is never destroyed.
void Configuracion_Nueva(const std::string& carpeta) {
  static auto* anteriores = new std::vector<TConfig*>;
  if (config) anteriores->push_back(config);
  std::filesystem::remove(std::filesystem::path(carpeta) / "gps.ini");
  TConfig::Crea();
  // The viewer's settings are references into the configuration.
  if (config_visor) TConfigVisor::Crea(config);
}

}  // namespace

const std::string& Prepara_Programa() {
  static test::Temp_Dir carpeta;
  static test::Temp_Dir runtime;
  static const bool hecho = [] {
    ::chmod(runtime.Path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    return true;
  }();
  (void)hecho;
  plat::Set_Program_Folder(carpeta.Path());
  Copia_Datos(carpeta.Path());
  // Never rewritten: once loaded, the plug-in is mapped from this very file.
  std::filesystem::copy_file(TEST_PLUGIN_PUNTOS, carpeta.File("VetraPlugIn_Puntos.so"),
                             std::filesystem::copy_options::skip_existing);
  Configuracion_Nueva(carpeta.Path());
  Comandas_Como_Enviadas(carpeta.Path());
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
