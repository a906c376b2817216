/*
 * Shared support for the fuzz targets: it prepares the program's global state in a private folder
 * and feeds input bytes to the file readers. Inicia must run before the other functions that write
 * files, since they all use the folder it sets. Readers that need a path get one from Escribe,
 * which stores the bytes there.
 */
#include "Fuzz_util.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Config_gps.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"

namespace fuzz {
namespace {

// Also tells whether Inicia has run: it is empty until then, which makes later calls return at
// once.
std::string carpeta;

std::string Lee(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// No dialog may wait for a person while fuzzing.
struct Sin_Dialogos : plat::Dialog_Handler {
  int Message_Box(const std::string&, const std::string&, unsigned flags) override {
    return plat::Default_Answer(flags);
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

}  // namespace

const std::string& Carpeta() { return carpeta; }

void Inicia() {
  if (!carpeta.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  // The process id keeps fuzzers running side by side out of each other's files.
  carpeta = std::string(tmp && *tmp ? tmp : "/tmp") + "/senderix_fuzz_" + std::to_string(::getpid());
  std::filesystem::create_directories(carpeta);
  // The data files must be in the folder before it becomes the program folder and the datum and
  // language lists are loaded.
  for (const char* f : {"datumsb.dat", "idioma.def"})
    Escribe(f, Lee(std::string(SENDERIX_SOURCE_DIR) + "/data/" + f));
  plat::Set_Program_Folder(carpeta);
  plat::Set_Dialog_Handler(std::make_shared<Sin_Dialogos>());
  // Static because config keeps a bare pointer to it after Inicia returns.
  static std::unique_ptr<TConfig> cfg = std::make_unique<TConfig>((carpeta + "/gps.ini").c_str());
  config = cfg.get();
  // The folders as the program resolves them at start: a relative name (a
  // track's attachment, a symbol) is then looked for there, not in the whole
  // working folder's tree.
  cfg->Resuelve_Carpetas();
  // Temporary files (a KMZ's document, a save in progress) stay in the folder.
  cfg->Temporal.Set_Valor(carpeta.c_str());
  DString error;
  Lista_Datums.Lee_Ficheros(error);
  Idioma_Def_GPS.Pon_Idioma(0, error);
  Registra_Formatos_GPS();
  // The folder goes with the process.
  std::atexit([] {
    std::error_code e;
    std::filesystem::remove_all(carpeta, e);
  });
}

std::string Escribe(std::string_view nombre, std::string_view datos) {
  const std::string f = carpeta + "/" + std::string(nombre);
  std::FILE* out = std::fopen(f.c_str(), "wb");
  if (out) {
    if (!datos.empty()) std::fwrite(datos.data(), 1, datos.size(), out);
    std::fclose(out);
  }
  return f;
}

std::string Escribe(std::string_view nombre, const uint8_t* datos, size_t n) {
  return Escribe(nombre, std::string_view(reinterpret_cast<const char*>(datos), n));
}

// Splits one input into two at the first separator line: "A\n----\nB" gives "A" and "B", the 6
// being the separator's length. Without a separator b is empty. Both views point into datos and
// are valid only as long as it is.
void Parte(const uint8_t* datos, size_t n, std::string_view& a, std::string_view& b) {
  const std::string_view todo(reinterpret_cast<const char*>(datos), n);
  const size_t p = todo.find("\n----\n");
  if (p == std::string_view::npos) {
    a = todo;
    b = {};
    return;
  }
  a = todo.substr(0, p);
  b = todo.substr(p + 6);
}

}  // namespace fuzz

#include "Balizas.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace fuzz {

// Gives the same file to the map, waypoint and route classes whatever its extension, first with
// solo_limites 0 and then with 1. The inner blocks destroy each object before the next one opens
// the file. Results are ignored, since a rejected input is a normal outcome.
void Abre_Como_Todo(const char* ext, const uint8_t* datos, size_t n) {
  const std::string f = Escribe(std::string("entrada.") + ext, datos, n);
  DString error;
  for (int solo_limites : {0, 1}) {
    {
      TVolGPS v(nullptr);
      v.Abre_Ex(f.c_str(), error, nullptr, solo_limites);
    }
    {
      TBalizas l(nullptr);
      l.Abre_Ex(f.c_str(), error, nullptr, solo_limites);
    }
    {
      TRuta r(nullptr);
      r.Abre_Ex(f.c_str(), error, nullptr, solo_limites);
    }
  }
}

}  // namespace fuzz
