#include "Plat_folders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace plat {
namespace {
// Constructed on first use: the log and other objects ask for the folder from
// wherever they are created, possibly before this file's globals would exist.
struct Folder_State {
  std::mutex mutex;
  std::string folder;
  bool known = false;
};

Folder_State& State() {
  static Folder_State state;
  return state;
}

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
  Folder_State& st = State();
  std::lock_guard<std::mutex> lock(st.mutex);
  if (!st.known) {
    const char* home = std::getenv("SENDERIX_HOME");
    st.folder = Strip_Trailing_Separator(home && *home ? std::string(home) : Executable_Folder());
    st.known = true;
  }
  return st.folder;
}

void Set_Program_Folder(const std::string& folder) {
  Folder_State& st = State();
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

}  // namespace plat
