#include "Indice_mapas.h"

#include "Idc_senderix.h"
#include "Polilineas.h"

TEntradaIndiceMapas::TEntradaIndiceMapas(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_OTRO, padre) {}

TEntradaIndiceMapas::~TEntradaIndiceMapas() = default;

void TEntradaIndiceMapas::Pinta_Marco(IDC_Senderix& dc) {
  TPointIG p[5];
  if (Contorno) {
    const int n = Contorno->Num_Puntos();
    if (n < 2) return;
    TPointIG* q = dc.Buffer_Puntos(n + 1);
    for (int i = 0; i < n; ++i)
      if (!dc.Coord_a_Pixel(Contorno->Punto(i), q[i])) return;
    q[n] = q[0];
    dc.Pinta_Polilinea(q, n + 1);
    return;
  }
  if (!Hay_Esquinas) return;
  for (int i = 0; i < 4; ++i)
    if (!dc.Coord_a_Pixel(Esquinas[i], p[i])) return;
  p[4] = p[0];
  dc.Pinta_Polilinea(p, 5);
}

void TEntradaIndiceMapas::Cambia_Datum(int de, int a) {
  for (TPuntoCoord& c : Esquinas) c.Cambia_Datum(de, a);
  if (Contorno) Contorno->Cambia_Datum(de, a);
}

bool TEntradaIndiceMapas::Anyade_Limites(TRectCoord& rect) {
  if (!Hay_Esquinas) return false;
  for (const TPuntoCoord& c : Esquinas) rect.Anyade_Punto(c);
  return true;
}

// ---------------------------------------------------------------------------
TIndiceMapas::TIndiceMapas() = default;

TIndiceMapas::~TIndiceMapas() = default;

int TIndiceMapas::Busca_Fichero(const char* nombre) const {
  for (int i = Mapas.Primer_Indice(); i < Mapas.Primer_Indice() + Mapas.Num_Elems(); ++i)
    if (Mapas.Existe(i) && Mapas.Elem_Const(i).Fichero.Igual(nombre)) return i;
  return -1;
}

bool TIndiceMapas::Anyade_Fichero(const char* nombre) {
  const TStringNomFitx f(nombre ? nombre : "");
  if (f.Es_Vacio() || !f.Existe() || Busca_Fichero(nombre) >= 0) return false;
  auto* e = new TEntradaIndiceMapas(nullptr);
  e->Fichero.Asigna(nombre);
  Mapas.Inserta(e);
  return true;
}

TEntradaIndiceMapas& TIndiceMapas::Anyade_Entrada(const char* nombre, const TPuntoCoord esquinas[4]) {
  auto* e = new TEntradaIndiceMapas(nullptr);
  e->Fichero.Asigna(nombre);
  for (int i = 0; i < 4; ++i) e->Esquinas[i] = esquinas[i];
  e->Hay_Esquinas = true;
  Mapas.Inserta(e);
  return *e;
}

bool TIndiceMapas::Contiene_Elemento(const TElementoGPS* elem) const {
  for (const TEntradaIndiceMapas* e : Mapas)
    if (e && e == elem) return true;
  return false;
}

void TIndiceMapas::Cambia_Datum(int de, int a) {
  for (TEntradaIndiceMapas* e : Mapas)
    if (e) e->Cambia_Datum(de, a);
}
