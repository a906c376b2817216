/*
 * Keeps two pieces of process-wide state, each behind its own mutex: the offered layered-window
 * functions, which Carga copies into its object, and the list of program windows. A TWindowQOR is
 * listed from construction to destruction, so other code can find it by key and post to its
 * handle. The busy cursor guard uses neither.
 */
#include "Ventanas.h"

#include <mutex>

TWinExFunc WinExFunc;

namespace {

std::mutex g_funciones_mutex;
TWinExFunc::TSetLayeredWindowAttributes g_set = nullptr;
TWinExFunc::TUpdateLayeredWindow g_update = nullptr;
bool g_ofrecidas = false;

// The program window list. Windows come and go on the interface thread, but
// posting code on other threads looks entries up, so the list is locked.
std::mutex& Mutex_Lista() {
  static std::mutex m;
  return m;
}
VectorP<TWindowQOR>& Lista() {
  // The false makes the list non-owning: it must not delete windows that remove themselves while
  // being destroyed.
  static VectorP<TWindowQOR> lista(10, 10, false);
  return lista;
}

}  // namespace

void TWinExFunc::Ofrece_Funciones(TSetLayeredWindowAttributes set, TUpdateLayeredWindow update) {
  std::lock_guard<std::mutex> lock(g_funciones_mutex);
  g_set = set;
  g_update = update;
  g_ofrecidas = true;
}

bool TWinExFunc::Carga() {
  if (fallido_) return false;
  if (cargado_) return true;
  std::lock_guard<std::mutex> lock(g_funciones_mutex);
  if (!g_ofrecidas) {
    // Failure is latched: a call made before Ofrece_Funciones leaves this object returning false
    // even after a later offer.
    fallido_ = true;
    return false;
  }
  SetLayeredWindowAttributes = g_set;
  UpdateLayeredWindow = g_update;
  cargado_ = true;
  return true;
}

TWindowQOR::TWindowQOR(void* ventana, plat::Handle receptor) : clave_(ventana), control_(receptor) {
  std::lock_guard<std::mutex> lock(Mutex_Lista());
  Lista().Inserta(this);
}

TWindowQOR::~TWindowQOR() {
  std::lock_guard<std::mutex> lock(Mutex_Lista());
  auto& l = Lista();
  int32_t i = l.Busca(this);
  // Closes the gap without deleting, since this object is already being destroyed.
  if (i >= 0) l.Quita_Elem(i);
}

bool TWindowQOR::Envia(uint32_t mensaje, uint64_t wparam, int64_t lparam,
                       std::unique_ptr<plat::Payload> carga) const {
  return plat::Post_Message(Control(), mensaje, wparam, lparam, std::move(carga));
}

bool TWindowQOR::Envia_Si_No_Pendiente(uint32_t mensaje, uint64_t wparam, int64_t lparam) const {
  if (plat::Message_Pending(Control(), mensaje)) return true;
  return Envia(mensaje, wparam, lparam);
}

TWindowQOR* Busca_Ventana(const void* clave) {
  std::lock_guard<std::mutex> lock(Mutex_Lista());
  for (TWindowQOR* v : Lista())
    if (v && v->Clave() == clave) return v;
  return nullptr;
}

int Num_Ventanas_Programa() {
  std::lock_guard<std::mutex> lock(Mutex_Lista());
  return Lista().Num_Elems();
}

TRelojTierra::TRelojTierra(bool activa_ya) {
  if (activa_ya) Activa();
}

void TRelojTierra::Activa() {
  // A repeated call keeps the first guard, so calls do not nest and one Restaura ends them.
  if (!guarda_) guarda_.emplace();
}

void TRelojTierra::Restaura() { guarda_.reset(); }
