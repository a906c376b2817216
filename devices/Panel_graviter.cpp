/*
 * Keeps the process-wide list of instrument parameters and the two replaceable callbacks that fill
 * it for a model and let the user edit it. One mutex guards the callbacks but not the list, so
 * callers must not use the list from two threads at once.
 */
#include "Panel_graviter.h"

#include <mutex>

namespace {

std::mutex g_mutex;
TRellenaPanelGraviter g_rellena;
TEditaPanelGraviter g_edita;

}  // namespace

void TDatosPanelGraviter::Rellena(int modelo) {
  Vacia();
  TRellenaPanelGraviter f;
  {
    // The callback is copied under the lock and called after it is released: a filler that
    // installs another callback would otherwise block on this same non-recursive mutex.
    std::lock_guard<std::mutex> l(g_mutex);
    f = g_rellena;
  }
  if (f) f(*this, modelo);
}

void TDatosPanelGraviter::Anyade(const char* nombre, int indice, int minimo, int maximo, int fabrica,
                                 const char* unidad) {
  auto* p = new TParamDigifly;
  p->Nombre = nombre ? nombre : "";
  p->Indice = indice;
  p->Minimo = minimo;
  p->Maximo = maximo;
  p->Valor_Fabrica = fabrica;
  p->Unidad = unidad ? unidad : "";
  Inserta(p);
}

bool TDatosPanelGraviter::En_Rango(const TParamDigifly& p, int64_t valor) {
  // Equal limits mean no range, so signed and unsigned 16-bit readings both pass: with 0..0, -1
  // and 65535 fit but 65536 does not.
  if (p.Minimo == p.Maximo) return valor >= -32768 && valor <= 65535;
  return valor >= p.Minimo && valor <= p.Maximo;
}

int TDatosPanelGraviter::Primero_Fuera_De_Rango() const {
  for (int i = 0; i < Num_Parametros(); ++i) {
    const TParamDigifly& p = Elem_Const(Primer_Indice() + i);
    // The result counts from 0, as Parametro expects, whatever Primer_Indice is.
    if (!En_Rango(p, p.Valor)) return i;
  }
  return -1;
}

DString TDatosPanelGraviter::Texto_Fuera_De_Rango(const TParamDigifly& p, int64_t valor) {
  const bool propio = p.Minimo != p.Maximo;
  DString t;
  t.Formatea("Parameter out of range: \"%s\" = %lld (%d..%d)", p.Nombre.Texto(), static_cast<long long>(valor),
             propio ? int(p.Minimo) : -32768, propio ? int(p.Maximo) : 65535);
  return t;
}

TDatosPanelGraviter& Datos_Panel_Graviter() {
  static TDatosPanelGraviter datos;
  return datos;
}

void Pon_Rellena_Panel_Graviter(TRellenaPanelGraviter rellena) {
  std::lock_guard<std::mutex> l(g_mutex);
  g_rellena = std::move(rellena);
}

void Pon_Editor_Panel_Graviter(TEditaPanelGraviter edita) {
  std::lock_guard<std::mutex> l(g_mutex);
  g_edita = std::move(edita);
}

bool Edita_Panel_Graviter(TDatosPanelGraviter& datos) {
  TEditaPanelGraviter f;
  {
    std::lock_guard<std::mutex> l(g_mutex);
    f = g_edita;
  }
  return f ? f(datos) : false;
}
