/*
 * Decides which folder holds the program's settings and data and which holds its sockets, and
 * fills the first with the files shipped beside the executable. Both choices live in one
 * mutex-guarded Folder_State; the program folder is settled at the first request or by
 * Set_Program_Folder. Provide_Shipped_Data passes the executable's folder and the program folder
 * to Copy_Shipped_Data, which goes through a list and records its copies, so that it can renew
 * them later without overwriting files changed since.
 */
#include "Plat_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {
// Constructed on first use: the log and other objects ask for the folder from
// wherever they are created, possibly before this file's globals would exist.
struct Folder_State {
  std::mutex mutex;
  std::string folder;
  bool known = false;
  std::string runtime;
};

Folder_State& Folders() {
  static Folder_State state;
  return state;
}

// Stops at one character, so that the root "/" stays as it is.
std::string Strip_Trailing_Separator(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}
}  // namespace

// The link names the running binary whatever the current directory is; that directory serves only
// when the link cannot be read.
std::string Executable_Folder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
}

// The environment is read at most once, and an empty SENDERIX_HOME counts as unset. The reference
// is to the shared string, so a later Set_Program_Folder changes what its holders see.
const std::string& Program_Folder() {
  Folder_State& st = Folders();
  std::lock_guard<std::mutex> lock(st.mutex);
  if (!st.known) {
    const char* home = std::getenv("SENDERIX_HOME");
    st.folder = Strip_Trailing_Separator(home && *home ? std::string(home) : Executable_Folder());
    st.known = true;
  }
  return st.folder;
}

void Set_Program_Folder(const std::string& folder) {
  Folder_State& st = Folders();
  std::lock_guard<std::mutex> lock(st.mutex);
  st.folder = Strip_Trailing_Separator(folder);
  st.known = true;
}

bool Prepare_Program_Folder(std::string& error) {
  const std::string folder = Program_Folder();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      error = "Cannot create the program folder " + folder + ": " + ec.message();
      return false;
    }
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "The program folder " + folder +
            " cannot be written; the program keeps its settings and log there. "
            "Set SENDERIX_HOME to a folder you can write.";
    return false;
  }
  return true;
}

namespace {

namespace fs = std::filesystem;

// Size and modification time stand for a file's content; a difference in either makes it another
// version.
struct Version_Fichero {
  std::uintmax_t tamano = 0;
  long long momento = 0;
  bool operator==(const Version_Fichero&) const = default;
};

bool Version_De(const fs::path& p, Version_Fichero& v) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  v.tamano = fs::file_size(p, ec);
  if (ec) return false;
  const auto t = fs::last_write_time(p, ec);
  if (ec) return false;
  v.momento = static_cast<long long>(t.time_since_epoch().count());
  return true;
}

struct Copia_Registrada {
  Version_Fichero copia, origen;
};

// Lines "size time size time path": the copy's, then its source's.
std::map<std::string, Copia_Registrada> Lee_Registro(const fs::path& p) {
  std::map<std::string, Copia_Registrada> r;
  std::ifstream f(p);
  std::string linea;
  while (std::getline(f, linea)) {
    std::istringstream l(linea);
    Copia_Registrada c;
    // A line that does not begin with four numbers is skipped; its file then counts as not copied
    // by the program and is left alone if present.
    if (!(l >> c.copia.tamano >> c.copia.momento >> c.origen.tamano >> c.origen.momento)) continue;
    std::string nombre;
    // Drops the one separating blank, so that getline takes the rest as the path, with any blanks
    // in it.
    l.get();
    std::getline(l, nombre);
    if (!nombre.empty()) r[nombre] = c;
  }
  return r;
}

bool Graba_Registro(const fs::path& p, const std::map<std::string, Copia_Registrada>& r) {
  const fs::path tmp = p.string() + ".part";
  {
    std::ofstream f(tmp, std::ios::trunc);
    for (const auto& [nombre, c] : r)
      f << c.copia.tamano << ' ' << c.copia.momento << ' ' << c.origen.tamano << ' ' << c.origen.momento << ' '
        << nombre << '\n';
    // Flushing before the rename brings out a write error, such as a full disk, while the old
    // record still stands.
    if (!f.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

// A copy under a temporary name first: a copy cut short (a full disk) never
// stands under the file's name.
bool Copia_Fichero(const fs::path& origen, const fs::path& destino, std::string& motivo) {
  std::error_code ec;
  fs::create_directories(destino.parent_path(), ec);
  const fs::path tmp = destino.string() + ".part";
  if (!fs::copy_file(origen, tmp, fs::copy_options::overwrite_existing, ec) || ec) {
    motivo = ec ? ec.message() : "not copied";
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, destino, ec);
  if (ec) {
    motivo = ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

// One file's failure does not stop the rest: the reasons gather in fallos and are joined into
// error at the end.
bool Copy_Shipped_Data(const std::string& from, const std::string& to, std::string& error) {
  error.clear();
  const fs::path origen(from), destino(to);
  std::ifstream lista(origen / Shipped_List);
  if (!lista) {
    error = "The list of the program's own files, " + std::string(Shipped_List) + ", is not in " + from +
            ": the program folder " + to + " may lack the language file, the datums or the symbols.";
    return false;
  }
  std::error_code ec;
  const bool misma = fs::equivalent(origen, destino, ec);
  const fs::path ruta_registro = destino / Shipped_Record;
  auto registro = Lee_Registro(ruta_registro);
  bool cambiado = false;
  std::vector<std::string> fallos;
  std::string linea;
  while (std::getline(lista, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    // Only paths inside the folders: a list is data, not a licence to write anywhere.
    const fs::path rel(linea);
    // This refuses any line that contains "..", even a plain name such as "a..b".
    if (linea.empty() || rel.is_absolute() || linea.find("..") != std::string::npos) continue;
    Version_Fichero v_origen, v_destino;
    const bool hay_origen = Version_De(origen / rel, v_origen);
    const bool hay_destino = Version_De(destino / rel, v_destino);
    // With nothing to copy from, it is a failure only when the destination lacks the file too.
    if (!hay_origen) {
      if (!hay_destino)
        fallos.push_back(misma ? linea + " was not found in " + to
                               : linea + " was found neither in " + to + " nor in " + from);
      continue;
    }
    auto r = registro.find(linea);
    // A copy that still matches its record is untouched since it was made. Say the record gives
    // the copy size 100 and the file now has 120: it was changed and stays, even if the source is
    // new. If the copy matches and only the source differs from its record, the copy is replaced.
    const bool copia_intacta = r != registro.end() && hay_destino && r->second.copia == v_destino;
    const bool nueva_version = copia_intacta && !(r->second.origen == v_origen);
    if (hay_destino && !nueva_version) continue;
    std::string motivo;
    if (!Copia_Fichero(origen / rel, destino / rel, motivo)) {
      fallos.push_back(linea + " could not be copied from " + from + " to " + to + ": " + motivo);
      continue;
    }
    Copia_Registrada c;
    // Read after copying, since the copy has a modification time of its own, not the source's.
    Version_De(destino / rel, c.copia);
    c.origen = v_origen;
    registro[linea] = c;
    cambiado = true;
  }
  if (cambiado && !Graba_Registro(ruta_registro, registro))
    fallos.push_back(std::string(Shipped_Record) + " could not be written in " + to);
  if (fallos.empty()) return true;
  error = "The program folder lacks some of the program's own files:";
  for (const std::string& f : fallos) error += "\n" + f;
  return false;
}

bool Provide_Shipped_Data(std::string& error) {
  error.clear();
  const std::string exe = Executable_Folder();
  const std::string programa = Program_Folder();
  // The executable's own folder is checked only for what its list names: a
  // build without the list is not told about.
  std::error_code ec;
  if (fs::equivalent(exe, programa, ec) && !fs::exists(fs::path(exe) / Shipped_List, ec)) return true;
  return Copy_Shipped_Data(exe, programa, error);
}

std::string Runtime_Folder() {
  Folder_State& estado = Folders();
  std::lock_guard<std::mutex> lock(estado.mutex);
  if (!estado.runtime.empty()) return estado.runtime;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  // Not stored in runtime, so the variable is looked at again on the next call.
  if (xdg && *xdg && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return Strip_Trailing_Separator(xdg);
  // A folder of that name that another user made (or a link) is not ours:
  // sockets go to a fresh private folder then.
  std::string f = "/tmp/senderix-" + std::to_string(::getuid());
  ::mkdir(f.c_str(), 0700);
  // lstat does not follow a link, so a link fails the directory test. The mode must grant group
  // and others nothing: 0700 & 077 is 0, while 0755 & 077 is 055 and is refused.
  if (::lstat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077)) {
    std::string plantilla = f + "-XXXXXX";
    if (::mkdtemp(plantilla.data())) f = plantilla;
  }
  // Kept, because mkdtemp would pick a different name on each call.
  estado.runtime = f;
  return f;
}

void Set_Runtime_Folder(const std::string& folder) {
  Folder_State& estado = Folders();
  std::lock_guard<std::mutex> lock(estado.mutex);
  // Once set, this wins over XDG_RUNTIME_DIR; an empty folder brings back the search.
  estado.runtime = Strip_Trailing_Separator(folder);
}

}  // namespace plat
