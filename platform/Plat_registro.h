#pragma once
// The registry values the program shares with other programs (the port
// interface's "Path_EXE"): a small key/value file of its own, registry.ini in
// the user's config folder ($XDG_CONFIG_HOME/senderix/, else
// ~/.config/senderix/), one INI section per registry key.
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The file's full name.
std::string Registry_File();
std::optional<std::string> Registry_Read(std::string_view key, std::string_view value);
// Creates the folder when missing; false when the value could not be written.
bool Registry_Write(std::string_view key, std::string_view value, std::string_view text);

}  // namespace plat
