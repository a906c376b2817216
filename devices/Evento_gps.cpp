#include "Evento_gps.h"

#include "Ventanas.h"

namespace {

using TTexto = plat::Value_Payload<std::string>;
using TObjeto = plat::Value_Payload<std::shared_ptr<void>>;

}  // namespace

std::shared_ptr<void> Objeto_Mensaje(const plat::Message& m) {
  const auto* o = m.Payload_As<TObjeto>();
  return o ? o->value : nullptr;
}

const std::string* Texto_Mensaje(const plat::Message& m) {
  const auto* t = m.Payload_As<TTexto>();
  return t ? &t->value : nullptr;
}

void TEventoGPSVentana::Notifica(int mensaje, int wparam, int lparam) {
  plat::Post_Message(Destino(), uint32_t(mensaje), uint64_t(int64_t(wparam)), lparam);
}

bool TEventoGPSVentana::Notifica_Sin_Repetir(int mensaje, int wparam, int lparam) {
  const plat::Handle h = Destino();
  if (plat::Message_Pending(h, uint32_t(mensaje))) return true;
  return plat::Post_Message(h, uint32_t(mensaje), uint64_t(int64_t(wparam)), lparam);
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

plat::Handle TEventoGPSWin::Destino() const { return ventana_ ? ventana_->Control() : 0; }
