#pragma once
// Opening a file with the desktop's default application (the shell's "open"
// verb). The program's default starts xdg-open, detached; tests install a
// handler that records what was asked. Callable from any thread.
#include <functional>
#include <string>

namespace plat {

// Gives back whether the open was handed over.
using Shell_Open_Handler = std::function<bool(const std::string& path)>;

// Installs a handler (an empty one restores the default); returns the previous one.
Shell_Open_Handler Set_Shell_Open_Handler(Shell_Open_Handler h);

bool Shell_Open(const std::string& path);

}  // namespace plat
