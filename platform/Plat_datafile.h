#pragma once
// Program data files are looked up by name, case-insensitively when the exact
// name is missing ("IDIOMA.DEF" finds "idioma.def").
#include <cstdio>
#include <string>

namespace plat {

// The path of `name` inside `folder` (or of `name` alone when it holds a folder
// part or `folder` is empty): the exact name when it exists, else the first entry
// of that folder whose name matches ignoring ASCII case, else "" .
std::string Find_Data_File(const std::string& folder, const std::string& name);

// Same, inside the program folder.
std::string Find_Program_File(const std::string& name);

// fopen of the found file; nullptr when there is none.
std::FILE* Open_Data_File(const std::string& folder, const std::string& name, const char* mode);

}  // namespace plat
