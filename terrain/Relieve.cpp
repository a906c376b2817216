#include "Relieve.h"

TRelieve::TRelieve(TElementoGPS* padre) : TMapa(padre) { Tipo = TIPO_ELEM_RELIEVE; }

TRelieve::~TRelieve() = default;

// ---------------------------------------------------------------------------
TRelieves::TRelieves() : TElementoGPS(TIPO_ELEM_RELIEVES, nullptr) {}

TRelieves::~TRelieves() = default;

int TRelieves::Anyade(TRelieve* relieve, int indice) {
  VectorP<TRelieve>& l = Activa();
  const int ya = l.Busca(relieve);
  if (ya >= 0) return ya;
  relieve->Asigna_Padre(this);
  return l.Inserta(relieve, indice);
}

void TRelieves::Quita(int indice) { Activa().Borra_Elem(indice); }

bool TRelieves::Hay_Visible() {
  for (TRelieve* r : Activa())
    if (r && r->Es_Visible()) return true;
  return false;
}

bool TRelieves::Todos_Con_Dem() {
  for (TRelieve* r : Activa())
    if (r && !r->Tiene_Dem()) return false;
  return true;
}

int64_t TRelieves::Memoria() {
  int64_t n = 0;
  for (TRelieve* r : Activa())
    if (r) n += r->Memoria_Relieve();
  return n;
}

int TRelieves::Relieve_En(const TPuntoCoord& c, bool incluye_ocultos) {
  VectorP<TRelieve>& l = Activa();
  for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Elems(); ++i)
    if (l.Existe(i) && (incluye_ocultos || l.Elem(i).Es_Visible()) && l.Elem(i).Contiene(c)) return i;
  return -1;
}

double TRelieves::Altura(const TPuntoCoord& c, double defecto) {
  const int i = Relieve_En(c, true);
  double h = 0;
  if (i >= 0 && Relieve(i).Altura(c, h)) return h;
  return defecto;
}

int TRelieves::Busca_Fichero(const char* nombre) const {
  const VectorP<TRelieve>& l = Listas[Lista_Activa];
  for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Elems(); ++i)
    if (l.Existe(i) && l.Elem_Const(i).Fichero.Igual(nombre)) return i;
  return -1;
}

void TRelieves::Vacia() {
  for (VectorP<TRelieve>& l : Listas) l.Vacia();
}

bool TRelieves::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  for (TRelieve* r : Activa())
    if (r && r->Anyade_Limites(rect)) hay = true;
  return hay;
}

void TRelieves::Cambia_Datum(int de, int a) {
  for (VectorP<TRelieve>& l : Listas)
    for (TRelieve* r : l)
      if (r) r->Cambia_Datum(de, a);
}

bool TRelieves::Contiene_Elemento(const TElementoGPS* elem) {
  for (TRelieve* r : Activa())
    if (r && r == elem) return true;
  return false;
}

void TRelieves::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TRelieve* r : Activa())
    if (r) lista.Inserta(r);
}
