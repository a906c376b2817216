/*
 * Picks the path of the registry file from the environment at each call and hands reads and writes
 * to the INI functions, creating the folder before a write.
 */
#include "Plat_registro.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Plat_ini.h"

namespace plat {

std::string Registry_File() {
  std::string dir;
  // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    dir = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    dir = std::string(h) + "/.config";
  else
    dir = "/tmp";
  return dir + "/senderix/registry.ini";
}

std::optional<std::string> Registry_Read(std::string_view key, std::string_view value) {
  return Ini_Read(Registry_File(), key, value);
}

bool Registry_Write(std::string_view key, std::string_view value, std::string_view text) {
  const std::string f = Registry_File();
  std::error_code e;
  std::filesystem::create_directories(std::filesystem::path(f).parent_path(), e);
  return Ini_Write(f, key, value, text);
}

}  // namespace plat
