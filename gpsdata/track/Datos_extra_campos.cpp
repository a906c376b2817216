/*
 * Holds extra field values as a list of records, each with an id, a number and a text. Reading and
 * assigning both find their record through the linear search in Busca_Campo, and assigning reuses
 * a record that already has the id, so repeated assignments do not add duplicates.
 */
#include "Datos_extra_campos.h"

#include "Campos.h"

TDatosExtraCampos::TDatosExtraCampos(TElementoGPS* padre) : TElementoGPS(-1, padre), Valores(2, 10, true) {}

void TDatosExtraCampos::Copia(const TDatosExtraCampos& otro) {
  if (&otro == this) return;
  Valores.Vacia();
  for (int i = 0; i < otro.Valores.Num_Elems(); ++i) {
    if (!otro.Valores.Existe(i)) continue;
    const TDatoRegDEC& o = otro.Valores.Elem_Const(i);
    // New records are made so that the two lists share none.
    TDatoRegDEC* d = new TDatoRegDEC;
    d->Id = o.Id;
    d->Valor = o.Valor;
    d->Texto = o.Texto;
    Valores.Inserta(d);
  }
}

int TDatosExtraCampos::Busca_Campo(int id) const {
  for (int i = 0; i < Valores.Num_Elems(); ++i)
    if (Valores.Existe(i) && Valores.Elem_Const(i).Id == id) return i;
  return -1;
}

void TDatosExtraCampos::Retorna_Lista_Campos(TCampos& campos) {
  for (int i = 0; i < Valores.Num_Elems(); ++i)
    if (Valores.Existe(i)) campos.Anyade_Campo(Valores.Elem(i).Id);
}

bool TDatosExtraCampos::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base,
                                                 bool anade_unidad) {
  const int i = Busca_Campo(id);
  if (i < 0) return false;
  const TDatoRegDEC& d = Valores.Elem(i);
  valor.Texto = d.Texto;
  valor.valor = d.Valor;
  // The stored text and number go in first, because the formatting works on the same valor it
  // receives.
  Formatea_Valor_Campo(id, valor, mantiene_base, anade_unidad);
  return true;
}

void TDatosExtraCampos::Asigna_Val_Campo_Texto(int id, const char* texto, double valor) {
  int i = Busca_Campo(id);
  if (i < 0) {
    TDatoRegDEC* d = new TDatoRegDEC;
    d->Id = id;
    i = Valores.Inserta(d);
  }
  TDatoRegDEC& d = Valores.Elem(i);
  d.Texto = texto ? texto : "";
  d.Valor = valor;
}
