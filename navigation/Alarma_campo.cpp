/*
 * Keeps the limits and sound of one field as a line of text in the configuration, and tests or
 * narrows values with them. Lee must be called first, because it sets the id under which Graba
 * writes. Both do nothing without a configuration.
 */
#include "Alarma_campo.h"

#include "Config_gps.h"
#include "Vectorq.h"

namespace {

DString Clave(int id) {
  DString c;
  c.Anade_Entero(id);
  return c;
}

}  // namespace

TAlarmaCampo::TAlarmaCampo(const char* seccion) : Seccion(seccion) {}

void TAlarmaCampo::Lee(int id_campo) {
  Id_Campo = id_campo;
  if (!config) return;
  // Read raw: a field without an alarm leaves no key behind.
  DString guardado;
  if (!config->Lee_Valor(guardado, Seccion.Texto(), Clave(id_campo).Texto())) return;
  const DString valor = TstringConfig::Forma_Leida(guardado.Texto());
  if (valor.Es_Vacia()) return;
  Vector<DString> items;
  valor.Trocea(",", items, -1, true);
  const int n = items.Num_Elems();
  // Fewer than five items change nothing, and item 0 is not looked at. With five or six the limits
  // are taken and the sound is switched off.
  if (n < 5) return;
  Superior_Activo = items.Elem(1).Entero() != 0;
  Limite_Superior = items.Elem(2).A_Real();
  Inferior_Activo = items.Elem(3).Entero() != 0;
  Limite_Inferior = items.Elem(4).A_Real();
  if (n < 7) {
    Sonido_Activo = false;
    return;
  }
  Sonido_Activo = items.Elem(5).Entero() != 0;
  // The file name is the last item: a name that holds commas was split with
  // it and is joined again.
  DString fichero = items.Elem(6);
  // A name "a,b.wav" arrives as items 6 and 7 and is put together with its comma.
  for (int i = 7; i < n; ++i) fichero.Anade_Caracter(',').Anade(items.Elem(i));
  Fichero_Sonido.Asigna(fichero.Texto());
}

DString TAlarmaCampo::Texto_Guardado() const {
  DString s;
  // The order must match the items Lee reads, and the file name stays last because its commas are
  // not escaped.
  s.Formatea("1,%d,%.8f,%d,%.8f,%d,", Superior_Activo ? 1 : 0, Limite_Superior, Inferior_Activo ? 1 : 0,
             Limite_Inferior, Sonido_Activo ? 1 : 0);
  s.Anade_Texto(Fichero_Sonido.Cadena.Texto());
  return s;
}

void TAlarmaCampo::Graba() {
  if (!config) return;
  config->Graba_Valor(Seccion.Texto(), Clave(Id_Campo).Texto(),
                      TstringConfig::Forma_Guardada(Texto_Guardado().Texto()).Texto());
}

bool TAlarmaCampo::Salta(double valor) const {
  return (Superior_Activo && valor > Limite_Superior) || (Inferior_Activo && !(valor >= Limite_Inferior));
}

void TAlarmaCampo::Acota(double& minimo, double& maximo) const {
  // With limits 0 and 100 both on, a range of -5 to 120 becomes 0 to 100; a minimum that is not a
  // number becomes the lower limit.
  if (Superior_Activo && maximo > Limite_Superior) maximo = Limite_Superior;
  if (Inferior_Activo && !(minimo >= Limite_Inferior)) minimo = Limite_Inferior;
}
