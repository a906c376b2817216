#include "Plat_datafile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "Plat_folders.h"

namespace plat {

std::string Find_Data_File(const std::string& folder, const std::string& name) {
  std::string full = name;
  std::replace(full.begin(), full.end(), '\\', '/');
  if (!folder.empty() && (full.empty() || full[0] != '/')) full = folder + "/" + full;
  struct stat st;
  if (::stat(full.c_str(), &st) == 0) return full;

  size_t slash = full.rfind('/');
  std::string dir = slash == std::string::npos ? "." : full.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return "";
  // Sorted so that the choice among several case variants does not depend on
  // the order the file system lists them.
  std::vector<std::string> matches;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, base.c_str()) == 0) matches.emplace_back(e->d_name);
  }
  ::closedir(d);
  if (matches.empty()) return "";
  std::sort(matches.begin(), matches.end());
  return (dir == "/" ? "" : dir) + "/" + matches.front();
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
