#include "Plat_datafile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <time.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "Plat_folders.h"

namespace plat {

namespace {

// A folder's entries by their lower-case name (the first in byte order of
// those that differ only in case), kept while the folder's time of change
// stays the same: drawing a list of waypoints looks up one symbol per
// waypoint, and a folder of many files would otherwise be read for each.
struct TListado {
  timespec cambio{};
  std::unordered_map<std::string, std::string> nombres;
};

std::string Minusculas(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

bool Mismo_Momento(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

std::mutex g_mutex_listados;
std::unordered_map<std::string, TListado> g_listados;
constexpr size_t kMax_Listados = 64;

// The entry of `dir` whose name equals `base` ignoring ASCII case, or "".
std::string Busca_Sin_Mayusculas(const std::string& dir, const std::string& base) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  const std::string clave = Minusculas(base);
  timespec ahora{};
  ::clock_gettime(CLOCK_REALTIME, &ahora);
  std::lock_guard<std::mutex> lock(g_mutex_listados);
  auto it = g_listados.find(dir);
  if (it != g_listados.end() && Mismo_Momento(it->second.cambio, st.st_mtim)) {
    auto n = it->second.nombres.find(clave);
    return n == it->second.nombres.end() ? std::string() : n->second;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return "";
  TListado l;
  l.cambio = st.st_mtim;
  while (dirent* e = ::readdir(d)) {
    std::string nombre = e->d_name;
    auto [n, nuevo] = l.nombres.try_emplace(Minusculas(nombre), nombre);
    // Sorted, so that the choice among several case variants does not depend
    // on the order the file system lists them.
    if (!nuevo && nombre < n->second) n->second = std::move(nombre);
  }
  ::closedir(d);
  std::string hallado;
  if (auto n = l.nombres.find(clave); n != l.nombres.end()) hallado = n->second;
  // A folder changed within the last two seconds may change again under the
  // same time stamp (the file system's clock is coarse): it is read again
  // next time rather than kept.
  if (ahora.tv_sec - st.st_mtim.tv_sec >= 2) {
    if (g_listados.size() >= kMax_Listados) g_listados.clear();
    g_listados[dir] = std::move(l);
  } else if (it != g_listados.end()) {
    g_listados.erase(it);
  }
  return hallado;
}

}  // namespace

std::string Find_Data_File(const std::string& folder, const std::string& name) {
  std::string full = name;
  std::replace(full.begin(), full.end(), '\\', '/');
  if (!folder.empty() && (full.empty() || full[0] != '/')) full = folder + "/" + full;
  struct stat st;
  if (::stat(full.c_str(), &st) == 0) return full;

  size_t slash = full.rfind('/');
  std::string dir = slash == std::string::npos ? "." : full.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
  const std::string hallado = Busca_Sin_Mayusculas(dir, base);
  if (hallado.empty()) return "";
  return (dir == "/" ? "" : dir) + "/" + hallado;
}

std::string Find_Program_File(const std::string& name) {
  return Find_Data_File(Program_Folder(), name);
}

std::FILE* Open_Data_File(const std::string& folder, const std::string& name, const char* mode) {
  std::string path = Find_Data_File(folder, name);
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), mode);
}

}  // namespace plat
