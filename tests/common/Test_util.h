#pragma once
// Helpers shared by the tests.
#include <functional>
#include <ostream>
#include <string>

#if __has_include(<QString>)
#include <QString>
// Prints QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os);
#endif

namespace test {

// The body of the test mains: gives the process a fresh program folder, reads
// GoogleTest's arguments and returns what ejecuta (which runs the tests) returns.
int Main(int argc, char** argv, const std::function<int(int&, char**)>& ejecuta);

// A fresh folder under the system's temporary folder, removed with its contents
// when the object goes.
class Temp_Dir {
 public:
  Temp_Dir();
  ~Temp_Dir();
  Temp_Dir(const Temp_Dir&) = delete;
  Temp_Dir& operator=(const Temp_Dir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whole file as bytes ("" when missing), and writing bytes to a file.
std::string Read_File(const std::string& path);
void Write_File(const std::string& path, const std::string& bytes);

// The path of a file in tests/fixtures.
std::string Fixture(const std::string& name);

}  // namespace test
