#include "Plat_folders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace plat {
namespace {
std::mutex g_folder_mutex;
std::string g_folder;
bool g_known = false;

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
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  if (!g_known) {
    const char* home = std::getenv("SENDERIX_HOME");
    g_folder = Strip_Trailing_Separator(home && *home ? std::string(home) : Executable_Folder());
    g_known = true;
  }
  return g_folder;
}

void Set_Program_Folder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folder_mutex);
  g_folder = Strip_Trailing_Separator(folder);
  g_known = true;
}

}  // namespace plat
