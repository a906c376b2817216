/*
 * Supplies min/max helpers and a plain throw, and detects a tracer by reading the kernel's status
 * text once, keeping the answer that decides whether Rompe_Depurador raises SIGTRAP.
 */
#include "Errores_qor.h"

#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

int32_t Minimo_Entero(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Maximo_Entero(int32_t a, int32_t b) { return a > b ? a : b; }
uint32_t Minimo_Sin_Signo(uint32_t a, uint32_t b) { return a < b ? a : b; }
uint32_t Maximo_Sin_Signo(uint32_t a, uint32_t b) { return a > b ? a : b; }
// With a NaN on either side both comparisons are false, so Minimo_Real gives its first argument
// and Maximo_Real its second.
double Minimo_Real(double a, double b) { return a >= b ? b : a; }
double Maximo_Real(double a, double b) { return a > b ? a : b; }

void Lanza_Error(const char* texto) {
  // Catchers print the message: never hand them a null one.
  throw texto ? texto : "";
}

namespace {

std::once_flag g_preguntado;
bool g_depurador = false;
int g_consultas = 0;

}  // namespace

namespace errores_qor {

bool Tracer_En_Status(std::string_view status) {
  constexpr std::string_view kClave = "TracerPid:";
  size_t pos = 0;
  while (pos < status.size()) {
    size_t fin = status.find('\n', pos);
    if (fin == std::string_view::npos) fin = status.size();
    std::string_view linea = status.substr(pos, fin - pos);
    if (linea.substr(0, kClave.size()) == kClave) {
      linea.remove_prefix(kClave.size());
      while (!linea.empty() && (linea.front() == ' ' || linea.front() == '\t')) linea.remove_prefix(1);
      long pid = 0;
      for (char c : linea) {
        if (c < '0' || c > '9') break;
        pid = pid * 10 + (c - '0');
        // Stopping just past 2^40 keeps the next multiplication by ten inside a 64-bit long; the
        // result only depends on the number not being zero.
        if (pid > 1L << 40) break;
      }
      return pid != 0;
    }
    pos = fin + 1;
  }
  return false;
}

int Consultas_Depurador() { return g_consultas; }

}  // namespace errores_qor

bool Hay_Depurador() {
  // Threads that call at the same time wait here for one reading; a file that cannot be opened
  // leaves the answer false.
  std::call_once(g_preguntado, [] {
    ++g_consultas;
    std::ifstream f("/proc/self/status");
    if (!f) return;
    std::stringstream s;
    s << f.rdbuf();
    g_depurador = errores_qor::Tracer_En_Status(s.str());
  });
  return g_depurador;
}

void Rompe_Depurador() {
  if (Hay_Depurador()) std::raise(SIGTRAP);
}
