#include "Plat_folders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {
std::mutex g_mutex;
std::string g_folder;
bool g_known = false;
std::string g_runtime;

std::string Strip_Trailing_Separator(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}
}  // namespace

std::string Executable_Folder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
}

const std::string& Program_Folder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_known) {
    const char* home = std::getenv("SENDERIX_HOME");
    g_folder = Strip_Trailing_Separator(home && *home ? std::string(home) : Executable_Folder());
    g_known = true;
  }
  return g_folder;
}

void Set_Program_Folder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folder = Strip_Trailing_Separator(folder);
  g_known = true;
}

std::string Runtime_Folder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_runtime.empty()) return g_runtime;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (xdg && *xdg && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return Strip_Trailing_Separator(xdg);
  // A folder of that name that another user made (or a link) is not ours:
  // sockets go to a fresh private folder then.
  std::string f = "/tmp/senderix-" + std::to_string(::getuid());
  ::mkdir(f.c_str(), 0700);
  if (::lstat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077)) {
    std::string plantilla = f + "-XXXXXX";
    if (::mkdtemp(plantilla.data())) f = plantilla;
  }
  g_runtime = f;
  return f;
}

void Set_Runtime_Folder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_runtime = Strip_Trailing_Separator(folder);
}

}  // namespace plat
