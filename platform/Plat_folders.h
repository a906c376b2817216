#pragma once
// The program folder: where gps.ini, the language file and the data folders live.
#include <string>

namespace plat {

// The folder named by SENDERIX_HOME when set, else the folder of the executable.
// Always ends without a separator. Computed on first use; see Set_Program_Folder.
const std::string& Program_Folder();

// Overrides the program folder (tests point it at a fresh temporary folder).
void Set_Program_Folder(const std::string& folder);

// Creates the program folder when it is missing and checks that the program can
// write there (gps.ini and the log live in it). False with a sentence for the
// user in `error` otherwise.
bool Prepare_Program_Folder(std::string& error);

// The folder of the running executable, from /proc/self/exe.
std::string Executable_Folder();

}  // namespace plat
