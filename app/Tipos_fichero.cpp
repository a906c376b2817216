/*
 * Each registration writes an XML package for one type and then rewrites the desktop entry that
 * lists all types, so the entry itself is the record of what was registered before. The list is
 * read back, the new type is added and the file is replaced as a whole. Only after both files are
 * in place are the two database tools run, one after the other, because they build their databases
 * from these files.
 */
#include "Tipos_fichero.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Plat_folders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string Minusculas(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
  // have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Mayusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Escapa_Xml(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

// Written whole or not at all: a half-written package would break the desktop's
// database for every type.
bool Graba_Fichero(const fs::path& destino, const std::string& texto) {
  std::error_code ec;
  fs::create_directories(destino.parent_path(), ec);
  if (ec) return false;
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // replaces the old file in one step.
  const fs::path temporal = destino.string() + ".tmp";
  {
    std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << texto;
    // Flushed before the test so that a full disk shows up here, while the old file is still
    // untouched.
    f.flush();
    if (!f) {
      f.close();
      fs::remove(temporal, ec);
      return false;
    }
  }
  fs::rename(temporal, destino, ec);
  if (ec) {
    fs::remove(temporal, ec);
    return false;
  }
  return true;
}

// The types listed in the MimeType line of a desktop entry.
std::set<std::string> Tipos_De_Entrada(const fs::path& entrada) {
  std::set<std::string> tipos;
  // A missing file simply yields no lines, so the first registration starts from an empty set.
  std::ifstream f(entrada);
  std::string linea;
  while (std::getline(f, linea)) {
    if (linea.rfind("MimeType=", 0) != 0) continue;
    // "MimeType=" has 9 characters. "MimeType=a;b;" gives a and b, and empty pieces are skipped.
    std::stringstream ss(linea.substr(9));
    std::string t;
    while (std::getline(ss, t, ';'))
      if (!t.empty()) tipos.insert(t);
  }
  return tipos;
}

std::string Comando_Programa() {
  const std::string ruta = plat::Executable_Folder() + "/senderix";
  // Desktop entries quote with double quotes and escape these four inside.
  std::string q = "\"";
  for (char c : ruta) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    q += c;
  }
  // The field code %f, which the desktop replaces with the file to open, has to stand outside the
  // quotes.
  return q + "\" %f";
}

// Runs a tool of the desktop with one folder argument, its output discarded;
// a missing tool leaves the files for the desktop's next refresh.
void Ejecuta_Herramienta(const char* programa, const std::string& carpeta) {
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(programa), const_cast<char*>(carpeta.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, programa, &acciones, nullptr, argv, environ) == 0) {
    int estado = 0;
    // Waiting collects the child, so no zombie is left, and lets the first tool finish before the
    // second starts. The exit status is not judged.
    waitpid(pid, &estado, 0);
  }
  posix_spawn_file_actions_destroy(&acciones);
}

void Actualiza_Bases(const fs::path& datos) {
  Ejecuta_Herramienta("update-mime-database", (datos / "mime").string());
  Ejecuta_Herramienta("update-desktop-database", (datos / "applications").string());
}

}  // namespace

const std::vector<TTipoFichero>& Tipos_Fichero_Senderix() {
  // Each Id_Tipo has to be unique, because the package's file name is derived from it: .TRK and
  // .IGC share icon 4 but need separate ids, or one package would overwrite the other.
  static const std::vector<TTipoFichero> tipos = {
      {".IMP", "Senderix.map.1", "Senderix Map", 0},
      {".3DR", "Senderix.relieve.1", "Senderix Landscape", 1},
      {".HDR", "Senderix.dem.1", "Senderix DEM", 1},
      {".WPT", "Senderix.waypoint.1", "Senderix Waypoint", 2},
      {".RTE", "Senderix.route.1", "Senderix Route", 3},
      {".TRK", "Senderix.track.1", "Senderix Track", 4},
      {".IGC", "Senderix.track.2", "Senderix IGC Track", 4},
      {".MGA", "Senderix.task.1", "Senderix Task", 5},
      {".CJT", "Senderix.profile.1", "Senderix Profile", 6},
  };
  return tipos;
}

std::string Carpeta_Datos_Escritorio() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored, as the XDG base directory specification asks.
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

std::string Tipo_Mime(const char* id_tipo) {
  std::string t = Minusculas(id_tipo ? id_tipo : "");
  for (char& c : t)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  return "application/x-" + t;
}

bool Registra_Tipo_Fichero(const char* extension, const char* id_tipo, const char*, int,
                           const char* descripcion) {
  if (!extension || !id_tipo || !*id_tipo) return false;
  std::string ext = extension;
  // ".TRK" and "TRK" are treated alike; "." alone leaves nothing and is refused.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext.empty()) return false;
  const fs::path datos = Carpeta_Datos_Escritorio();
  const std::string mime = Tipo_Mime(id_tipo);

  std::string paquete =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + mime + "\">\n"
      "    <comment>" + Escapa_Xml(descripcion ? descripcion : "") + "</comment>\n"
      "    <glob pattern=\"*." + Escapa_Xml(Minusculas(ext)) + "\"/>\n";
  // "TRK" gets the patterns *.trk and *.TRK; an extension without letters would get the same
  // pattern twice, so the second is left out.
  if (Mayusculas(ext) != Minusculas(ext))
    paquete += "    <glob pattern=\"*." + Escapa_Xml(Mayusculas(ext)) + "\"/>\n";
  paquete += "  </mime-type>\n</mime-info>\n";
  // "application/x-" has 14 characters, so "application/x-senderix-track-1" becomes
  // senderix-track-1.xml.
  const fs::path fichero_paquete = datos / "mime" / "packages" / (mime.substr(14) + ".xml");
  if (!Graba_Fichero(fichero_paquete, paquete)) return false;

  const fs::path entrada = datos / "applications" / "senderix.desktop";
  // Reading the old list before rewriting keeps the types registered earlier; the set drops
  // duplicates, so registering a type again leaves the list unchanged.
  std::set<std::string> tipos = Tipos_De_Entrada(entrada);
  tipos.insert(mime);
  std::string lista;
  for (const auto& t : tipos) lista += t + ";";
  const std::string texto =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Senderix\n"
      "Comment=GPS maps, navigation and flight analysis\n"
      "Exec=" + Comando_Programa() + "\n"
      "Terminal=false\n"
      "Categories=Education;Geography;\n"
      "MimeType=" + lista + "\n";
  if (!Graba_Fichero(entrada, texto)) return false;
  Actualiza_Bases(datos);
  return true;
}

bool Registra_Tipos_Senderix() {
  // ok stands last in the && below, so the remaining types are still registered after one has
  // failed.
  bool ok = true;
  for (const TTipoFichero& t : Tipos_Fichero_Senderix())
    ok = Registra_Tipo_Fichero(t.Extension, t.Id_Tipo, "", t.Indice_Icono, t.Descripcion) && ok;
  return ok;
}
