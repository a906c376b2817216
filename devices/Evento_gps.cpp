/*
 * Posts notices to a window's message queue and unpacks them on the receiving side. Plain numbers
 * travel in the message parameters, while texts, objects and coalesced parameters travel as typed
 * payloads, each with its own reader. The coalesced kind shares one cell per notice number between
 * sender and queued message.
 */
#include "Evento_gps.h"

#include <atomic>
#include <map>
#include <mutex>

#include "Ventanas.h"

namespace {

using TTexto = plat::Value_Payload<std::string>;
using TObjeto = plat::Value_Payload<std::shared_ptr<void>>;

}  // namespace

// The latest parameters of one notice number, shared with the queued notice.
struct TParametrosAviso {
  std::atomic<int64_t> valor{0};  // wparam in the high half, lparam in the low
  // Both values go in one atomic word, so a reader never mixes two notices. The unsigned cast
  // keeps a negative l out of the high half: 1 and -1 give 0x00000001FFFFFFFF.
  static int64_t Junta(int w, int l) { return int64_t(uint64_t(uint32_t(w)) << 32 | uint32_t(l)); }
};
using TCargaParametros = plat::Value_Payload<std::shared_ptr<TParametrosAviso>>;

struct TEventoGPSVentana::TUltimos {
  std::mutex mutex;
  std::map<int, std::shared_ptr<TParametrosAviso>> por_numero;
};

void Parametros_Mensaje(const plat::Message& m, int& wparam, int& lparam) {
  if (const auto* c = m.Payload_As<TCargaParametros>()) {
    const int64_t v = c->value->valor.load();
    wparam = int(int32_t(uint64_t(v) >> 32));
    lparam = int(int32_t(uint32_t(uint64_t(v))));
    return;
  }
  wparam = int(int64_t(m.wparam));
  lparam = int(m.lparam);
}

// The type is erased, so the receiver must cast to the type that this notice number is known to
// carry. The result shares ownership and may outlive the message.
std::shared_ptr<void> Objeto_Mensaje(const plat::Message& m) {
  const auto* o = m.Payload_As<TObjeto>();
  return o ? o->value : nullptr;
}

// Points into the message's payload: copy the text if it is needed after the message is gone.
const std::string* Texto_Mensaje(const plat::Message& m) {
  const auto* t = m.Payload_As<TTexto>();
  return t ? &t->value : nullptr;
}

void TEventoGPSVentana::Notifica(int mensaje, int wparam, int lparam) {
  plat::Post_Message(Destino(), uint32_t(mensaje), uint64_t(int64_t(wparam)), lparam);
}

bool TEventoGPSVentana::Notifica_Sin_Repetir(int mensaje, int wparam, int lparam) {
  std::shared_ptr<TParametrosAviso> p;
  {
    std::lock_guard<std::mutex> l(ultimos_->mutex);
    auto& celda = ultimos_->por_numero[mensaje];
    if (!celda) celda = std::make_shared<TParametrosAviso>();
    p = celda;
  }
  // Stored before the check below: a notice still queued then shows these values. Checking first
  // could lose them if the window took that notice in between.
  p->valor.store(TParametrosAviso::Junta(wparam, lparam));
  const plat::Handle h = Destino();
  if (plat::Message_Pending(h, uint32_t(mensaje))) return true;
  return plat::Post_Message(h, uint32_t(mensaje), uint64_t(int64_t(wparam)), lparam,
                            std::make_unique<TCargaParametros>(p));
}

void TEventoGPSVentana::Notifica_Texto(int mensaje, const char* texto) {
  plat::Post_Message(Destino(), uint32_t(mensaje), 0, 0, std::make_unique<TTexto>(texto ? texto : ""));
}

void TEventoGPSVentana::Notifica_Texto_Num(int mensaje, int numero, const char* texto) {
  plat::Post_Message(Destino(), uint32_t(mensaje), uint64_t(int64_t(numero)), 0,
                     std::make_unique<TTexto>(texto ? texto : ""));
}

void TEventoGPSVentana::Notifica_Objeto(int mensaje, std::shared_ptr<void> objeto) {
  plat::Post_Message(Destino(), uint32_t(mensaje), 0, 0, std::make_unique<TObjeto>(std::move(objeto)));
}

TEventoGPSVentana::TEventoGPSVentana(plat::Handle destino)
    : destino_(destino), ultimos_(std::make_shared<TUltimos>()) {}

// Asked anew for each notice, so the window's current handle is used and the one set with
// Pon_Destino is ignored.
plat::Handle TEventoGPSWin::Destino() const { return ventana_ ? ventana_->Control() : 0; }
