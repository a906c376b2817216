/*
 * Limits failure reports by code: Avisa_Grafica looks up the code's entry in g_codigos, sends the
 * text when none went out within the last second, and otherwise only raises the entry's count.
 * That count is appended to the next text sent and then reset. One mutex guards both the map and
 * the replaceable clock.
 */
#include "Avisos_graficas.h"

#include <map>
#include <mutex>

#include "Avisos.h"

int Paso_Traza = 0;

namespace {

struct TEstadoCodigo {
  std::chrono::steady_clock::time_point Ultimo;
  bool Enviado = false;
  int Retenidos = 0;
};

std::mutex g_mutex;
std::map<int, TEstadoCodigo> g_codigos;
avisos_graficas::TReloj g_reloj;

std::chrono::steady_clock::time_point Ahora() { return g_reloj ? g_reloj() : std::chrono::steady_clock::now(); }

}  // namespace

std::string Texto_Excepcion_Grafica(const char* operacion, int paso) {
  return std::string("Senderix Undefined Exception (...) in ") + operacion + "  trace: " + std::to_string(paso);
}

bool Avisa_Grafica(int codigo, const std::string& texto) {
  std::string linea = texto;
  {
    std::lock_guard<std::mutex> l(g_mutex);
    TEstadoCodigo& e = g_codigos[codigo];
    const auto ahora = Ahora();
    if (e.Enviado && ahora - e.Ultimo < std::chrono::seconds(1)) {
      ++e.Retenidos;
      return false;
    }
    if (e.Retenidos > 0) linea += "  (" + std::to_string(e.Retenidos) + " more held back in the last second)";
    e.Enviado = true;
    e.Ultimo = ahora;
    e.Retenidos = 0;
  }
  // Sent after the lock is released, so a slow log does not hold up other threads' reports.
  Envia_Aviso(codigo, linea.c_str(), 1);
  return true;
}

namespace avisos_graficas {
void Pon_Reloj(TReloj reloj) {
  std::lock_guard<std::mutex> l(g_mutex);
  g_reloj = std::move(reloj);
}
void Reinicia() {
  std::lock_guard<std::mutex> l(g_mutex);
  g_codigos.clear();
}
}  // namespace avisos_graficas
