#include "Prot_caps_garmin.h"

#include <string>

#include "Plat_folders.h"

namespace {
const bool registrado = Registra_Clase_QOR("TProtCaps", []() -> TObjetoQOR* { return new TProtCaps; });
}  // namespace

void TProtCaps::Inicializa() {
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
    throw;
  } catch (const char* t) {
    Prots.Vacia();
    throw DString(t);
  } catch (...) {
    Prots.Vacia();
    throw DString("Error leyendo protocol.dat");
  }
  if (!ok) {
    // The error box has shown what was wrong; a half-read table must not pass
    // for the whole one.
    Prots.Vacia();
    throw DString("Error leyendo protocol.dat");
  }
}

TListaProtsGarmin& Lista_Prots_Garmin() {
  static TListaProtsGarmin lista;
  return lista;
}
