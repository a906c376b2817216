/*
 * Filters warnings and hands those that pass to the one installed receiver. The receiver, the
 * clock, both code lists and the previous warning share one state, which the public functions
 * touch only under its mutex. Envia_Aviso copies the receiver under the lock and calls it after
 * release, so a receiver may call back into these functions without deadlock.
 */
#include "Avisos.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Errores_qor.h"

namespace {

struct Estado {
  std::mutex mutex;
  TReceptorAvisos receptor;
  avisos::TReloj reloj;
  std::vector<int> ignorados;
  std::vector<int> rompe;
  int ultimo_codigo = -1;
  std::chrono::steady_clock::time_point ultima_hora;
};

Estado& Avisos() {
  static Estado e;
  return e;
}

bool Contiene(const std::vector<int>& v, int c) { return std::find(v.begin(), v.end(), c) != v.end(); }

}  // namespace

TReceptorAvisos Pon_Receptor_Avisos(TReceptorAvisos receptor) {
  Estado& e = Avisos();
  std::lock_guard<std::mutex> l(e.mutex);
  std::swap(receptor, e.receptor);
  return receptor;
}

void Envia_Aviso(int codigo, const char* texto, int tipo) {
  Estado& e = Avisos();
  TReceptorAvisos receptor;
  bool rompe = false;
  {
    std::lock_guard<std::mutex> l(e.mutex);
    if (!e.receptor) return;
    const auto ahora = e.reloj ? e.reloj() : std::chrono::steady_clock::now();
    if (tipo == 3 || tipo == 4) {
      tipo -= 3;
      // A dropped repeat does not renew the time: with one code sent as kind 4 at 0, 6 and 11
      // seconds, only the one at 6 is dropped.
      if (codigo == e.ultimo_codigo &&
          ahora - e.ultima_hora < std::chrono::seconds(avisos::kSegundos_Repeticion))
        return;
    }
    e.ultimo_codigo = codigo;
    e.ultima_hora = ahora;
    rompe = Contiene(e.rompe, codigo);
    // A break mark outweighs ignoring: a code in both lists is still delivered.
    if (!rompe && Contiene(e.ignorados, codigo)) return;
    receptor = e.receptor;
  }
  if (rompe) Rompe_Depurador();
  receptor(codigo, texto ? texto : "", tipo);
}

void Ignora_Aviso(int codigo) {
  Estado& e = Avisos();
  std::lock_guard<std::mutex> l(e.mutex);
  if (!Contiene(e.ignorados, codigo)) e.ignorados.push_back(codigo);
}

void Cambia_Rompe_Aviso(int codigo) {
  Estado& e = Avisos();
  std::lock_guard<std::mutex> l(e.mutex);
  auto it = std::find(e.rompe.rbegin(), e.rompe.rend(), codigo);
  // erase needs a forward iterator, and base() points one past the reverse one, hence the step
  // with next.
  if (it != e.rompe.rend())
    e.rompe.erase(std::next(it).base());
  else
    e.rompe.push_back(codigo);
}

bool Aviso_Ignorado(int codigo) {
  Estado& e = Avisos();
  std::lock_guard<std::mutex> l(e.mutex);
  return Contiene(e.ignorados, codigo);
}

bool Aviso_Rompe(int codigo) {
  Estado& e = Avisos();
  std::lock_guard<std::mutex> l(e.mutex);
  return Contiene(e.rompe, codigo);
}

namespace avisos {

void Reinicia_Repeticiones() {
  Estado& e = Avisos();
  std::lock_guard<std::mutex> l(e.mutex);
  e.ultimo_codigo = -1;
  e.ultima_hora = {};
}

void Vacia_Listas() {
  Estado& e = Avisos();
  std::lock_guard<std::mutex> l(e.mutex);
  e.ignorados.clear();
  e.rompe.clear();
}

void Pon_Reloj(TReloj reloj) {
  Estado& e = Avisos();
  std::lock_guard<std::mutex> l(e.mutex);
  e.reloj = std::move(reloj);
}

}  // namespace avisos
