// The harnesses without libFuzzer (the GCC test build): each input, a file or
// every file of a folder, is given to the harness once, in name order, as
// libFuzzer's -runs=0 does, under the build's sanitizers. With no input at all
// the harness still runs once, on an empty one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n);

namespace {

// A block of exactly the input's size, so that a read past its end is caught.
int Corre(const std::vector<char>& bytes) {
  std::unique_ptr<uint8_t[]> copia(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), copia.get());
  return LLVMFuzzerTestOneInput(copia.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> entradas;
  for (int i = 1; i < argc; ++i) {
    const fs::path p(argv[i]);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      for (const auto& e : fs::directory_iterator(p, ec))
        if (e.is_regular_file()) entradas.push_back(e.path());
      // A folder that cannot be listed must not pass as one without inputs.
      if (ec) {
        std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
        return 2;
      }
    } else if (fs::is_regular_file(p, ec)) {
      entradas.push_back(p);
    } else {
      std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
      return 2;
    }
  }
  std::sort(entradas.begin(), entradas.end());
  if (entradas.empty()) return Corre({});
  for (const auto& p : entradas) {
    std::ifstream f(p, std::ios::binary);
    std::vector<char> bytes;
    bool leido = f.is_open();
    try {
      if (leido) bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      leido = false;
    }
    // Not opened, or a read that failed: never given to the harness as an empty input.
    if (!leido || f.bad()) {
      std::fprintf(stderr, "%s: cannot be read\n", p.c_str());
      return 2;
    }
    // Named before it runs: a sanitizer's report then follows its input's name.
    std::fprintf(stderr, "Running: %s\n", p.c_str());
    Corre(bytes);
  }
  std::fprintf(stderr, "Executed %zu inputs\n", entradas.size());
  return 0;
}
