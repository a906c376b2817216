#include "Vectorq.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Whether a debugger is attached (asked once per process): a traced process shows its
// tracer in /proc/self/status.
bool Depurador_Presente() {
  static const bool presente = [] {
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
      if (linea.rfind("TracerPid:", 0) == 0) return std::atol(linea.c_str() + 10) != 0;
    return false;
  }();
  return presente;
}

}  // namespace

void Lanza_Error_Vector(int32_t codigo) {
  // A developer with a debugger attached stops where the misuse happens.
  if (Depurador_Presente()) std::raise(SIGTRAP);
  throw TXErrorVectoresDG(codigo);
}
