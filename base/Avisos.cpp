#include "Avisos.h"

#include <chrono>
#include <map>
#include <mutex>

namespace {

std::mutex mutex_avisos;
TReceptorAvisos receptor_avisos;
// When each code of kinds 3 and 4 was last passed on.
std::map<int, std::chrono::steady_clock::time_point> ultimos;

}  // namespace

TReceptorAvisos Pon_Receptor_Avisos(TReceptorAvisos receptor) {
  std::lock_guard<std::mutex> l(mutex_avisos);
  std::swap(receptor, receptor_avisos);
  return receptor;
}

void Envia_Aviso(int codigo, const char* texto, int tipo) {
  TReceptorAvisos receptor;
  {
    std::lock_guard<std::mutex> l(mutex_avisos);
    if (tipo == 3 || tipo == 4) {
      const auto ahora = std::chrono::steady_clock::now();
      auto it = ultimos.find(codigo);
      if (it != ultimos.end() && ahora - it->second < std::chrono::seconds(10)) return;
      ultimos[codigo] = ahora;
      tipo -= 3;
    }
    receptor = receptor_avisos;
  }
  if (receptor) receptor(codigo, texto ? texto : "", tipo);
}

namespace avisos {
void Reinicia_Repeticiones() {
  std::lock_guard<std::mutex> l(mutex_avisos);
  ultimos.clear();
}
}  // namespace avisos
