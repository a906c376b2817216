/*
 * Holds which protocols and record types each Garmin product uses, from two sources: the table in
 * protocol.dat, or the entries a device reports, passed one at a time to Actualiza. Busca_Producto
 * loads the shared table when it is empty and copies the product's entry over the defaults.
 */
#include "Prot_caps_garmin.h"

#include <mutex>
#include <string>

#include "Error_prot.h"
#include "Plat_folders.h"

namespace {
const bool registrado = Registra_Clase_QOR("TProtCaps", []() -> TObjetoQOR* { return new TProtCaps; });
}  // namespace

void TProtCaps::Inicializa() {
  // The constructor relies on this for every field, as none has an initialiser. A new field has to
  // be added here and in Copia_Capacidades.
  Id_Producto = -1;
  D1XX = 100;
  D20X = 201;
  D21X = -1;
  D30X = 300;
  D31X = -1;
  D50X = -1;
  D60X = 600;
  D70X = -1;
  D80X = -1;
  L0XX = 1;
  A0XX = -1;
  A1XX = -1;
  A2XX = 200;
  A3XX = -1;
  A5XX = -1;
  A6XX = -1;
  A7XX = -1;
  A8XX = -1;
  A9XX = -1;
  Vueltas = false;
  Cursos = false;
}

// The properties point straight at the fields, so they must not outlive the object. Fields not
// bound here, such as A3XX, D80X and the two flags, keep their constructor values when an entry is
// read.
void TProtCaps::Lista_Propiedades(TVecProps& props, int flags) {
  props.Inserta(new TPropT<int32_t>("id", &Id_Producto));
  props.Inserta(new TPropT<int32_t>("D1XX", &D1XX));
  props.Inserta(new TPropT<int32_t>("D20X", &D20X));
  props.Inserta(new TPropT<int32_t>("D21X", &D21X));
  props.Inserta(new TPropT<int32_t>("D30X", &D30X));
  props.Inserta(new TPropT<int32_t>("D31X", &D31X));
  props.Inserta(new TPropT<int32_t>("L0XX", &L0XX));
  props.Inserta(new TPropT<int32_t>("A2XX", &A2XX));
  props.Inserta(new TPropT<int32_t>("A5XX", &A5XX));
  props.Inserta(new TPropT<int32_t>("D50X", &D50X));
  props.Inserta(new TPropT<int32_t>("D60X", &D60X));
}

void TListaProtsGarmin::Lista_Propiedades(TVecProps& props, int flags) {
  (void)registrado;
  props.Inserta(new TPropVectorP<TProtCaps>("prots", &Prots, false, false));
}

void TListaProtsGarmin::Lee_Fichero() {
  const std::string nombre = plat::Program_Folder() + "/protocol.dat";
  bool ok = false;
  try {
    ok = Lee_Fichero(nombre.c_str());
  } catch (const DString& t) {
    Prots.Vacia();
    // An exception thrown inside a handler is not caught by the handlers beside it, so this text
    // is not replaced by the generic one below.
    Lanza_ErrorPr(false, t.Texto(), "");
  } catch (const char* t) {
    Prots.Vacia();
    Lanza_ErrorPr(false, t, "");
  } catch (...) {
    Prots.Vacia();
    Lanza_ErrorPr(false, "Error leyendo protocol.dat", "");
  }
  if (!ok) {
    // The error box has shown what was wrong; a half-read table must not pass
    // for the whole one.
    Prots.Vacia();
    Lanza_ErrorPr(false, "Error leyendo protocol.dat", "");
  }
}

void TListaProtsGarmin::Busca_Producto(int id, TProtCaps& caps) {
  static std::mutex llenado;
  {
    std::lock_guard<std::mutex> l(llenado);
    // Test and load share the lock so that two threads do not both fill the table. If loading
    // throws, caps is still untouched. The search below runs unlocked and needs Prots to stay
    // unchanged once filled.
    if (Prots.Num_Elems() == 0) Lee_Fichero();
  }
  caps.Inicializa();
  caps.Id_Producto = id;
  for (int i = 0; i < Prots.Num_Elems(); ++i)
    if (Prots.Elem(i).Id_Producto == id) caps.Copia_Capacidades(Prots.Elem(i));
}

void TProtCaps::Copia_Capacidades(const TProtCaps& o) {
  const int32_t id = Id_Producto;
  D1XX = o.D1XX, D20X = o.D20X, D21X = o.D21X, D30X = o.D30X, D31X = o.D31X;
  D50X = o.D50X, D60X = o.D60X, D70X = o.D70X, D80X = o.D80X, L0XX = o.L0XX;
  A0XX = o.A0XX, A1XX = o.A1XX, A2XX = o.A2XX, A3XX = o.A3XX, A5XX = o.A5XX;
  A6XX = o.A6XX, A7XX = o.A7XX, A8XX = o.A8XX, A9XX = o.A9XX;
  Vueltas = o.Vueltas, Cursos = o.Cursos;
  Id_Producto = id;
}

void TProtCaps::Actualiza(char tag, int numero) {
  if (tag == 'A') {
    int32_t* const grupos[10] = {&A0XX, &A1XX, &A2XX, &A3XX, nullptr, &A5XX, &A6XX, &A7XX, &A8XX, &A9XX};
    // The hundreds choose the field: 301 goes to A3XX, and a 4xx number is ignored. 1006 gives
    // group 10, outside the array, and only sets Cursos, whereas 906 is stored in A9XX and also
    // sets Vueltas.
    const int g = numero / 100;
    if (g >= 0 && g < 10 && grupos[g]) *grupos[g] = numero;
    if (numero == 1006) Cursos = true;
    if (numero == 906) Vueltas = true;
  } else if (tag == 'D') {
    // Grouped by tens, so 304 goes to D30X and 310 to D31X; 108 and 110 match no case and reach
    // D1XX through the default.
    switch (numero / 10) {
      case 20: D20X = numero; break;
      case 21: D21X = numero; break;
      case 30: D30X = numero; break;
      case 31: D31X = numero; break;
      case 50: D50X = numero; break;
      case 60: D60X = numero; break;
      case 70: D70X = numero; break;
      case 80:
        // Negative means not yet set. Call Inicializa before feeding a second device's array, or
        // the old number stays.
        if (D80X < 0) D80X = numero;
        break;
      default:
        if (numero / 100 == 1) D1XX = numero;
    }
  } else if (tag == 'L') {
    L0XX = numero;
  }
}

TListaProtsGarmin& Lista_Prots_Garmin() {
  static TListaProtsGarmin lista;
  return lista;
}
