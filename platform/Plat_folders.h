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

// The build puts the program's own files (language file, datums, symbols ...)
// beside the executable and lists them, relative to it, in this file.
inline constexpr const char* Shipped_List = "shipped.lst";
// What a program folder holds of them: each copy's size and time, and those of
// the file it was copied from, so that a copy the user changed is kept.
inline constexpr const char* Shipped_Record = "shipped_copies.lst";

// Gives `to` the files listed in `from`/shipped.lst that it lacks, and a new
// copy of each that `from` now holds in another version where `to` still has
// the copy made earlier, untouched. Files the user changed or added stay. False
// with a sentence for the user in `error` naming each file that could not be
// provided and the folders looked in; what could be copied is copied.
bool Copy_Shipped_Data(const std::string& from, const std::string& to, std::string& error);

// Copy_Shipped_Data from the executable's folder into the program folder
// (SENDERIX_HOME names another folder); when they are one, only says which
// listed files are missing.
bool Provide_Shipped_Data(std::string& error);

// The user's runtime folder for local sockets: XDG_RUNTIME_DIR when set, else
// /tmp/senderix-<uid>, created with mode 0700. Without a separator at the end.
std::string Runtime_Folder();
// Overrides it (tests use a fresh temporary folder).
void Set_Runtime_Folder(const std::string& folder);

}  // namespace plat
