#include "Test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Plat_folders.h"
#include "Plat_messages.h"

namespace test {

int Main(int argc, char** argv, const std::function<int(int&, char**)>& ejecuta) {
  // Nothing a test writes may land next to the test executable: the program
  // folder is a fresh folder of this process unless the caller chose one.
  Temp_Dir home;
  if (!std::getenv("SENDERIX_HOME")) plat::Set_Program_Folder(home.Path());
  plat::Set_Main_Thread();
  ::testing::InitGoogleTest(&argc, argv);
  return ejecuta(argc, argv);
}

Temp_Dir::Temp_Dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "senderix-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

Temp_Dir::~Temp_Dir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string Read_File(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void Write_File(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Fixture(const std::string& name) {
  return std::string(SENDERIX_FIXTURES) + "/" + name;
}

}  // namespace test
