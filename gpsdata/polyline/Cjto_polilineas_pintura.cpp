// How a set draws the polyline being edited on top of the map.
#include "Cjto_polilineas.h"
#include "Idc_senderix.h"

namespace {
// Shared by all sets and held as a plain pointer that is not freed here, so the layers must
// outlive any painting that uses them.
TCapasPolilineas* capas_globales = nullptr;
}  // namespace

void polilineas::Pon_Capas_Globales(TCapasPolilineas* capas) { capas_globales = capas; }

TCapasPolilineas* polilineas::Capas_Globales() { return capas_globales; }

// Only 23 passes through as the mode; any other value, 0 included, paints with mode 1.
void TCjtoPolilineasCoords::Pinta(IDC_Senderix& dc, int flags, int) { Pinta_Edicion(dc, flags == 23 ? 23 : 1); }

void TCjtoPolilineasCoords::Pinta_Edicion(IDCcoord& vista, int modo) {
  vista.Set_Fuente("Arial", 12);
  vista.Set_Color_Texto(TColorIG::Negro());
  vista.Set_Color_Fondo(TColorIG::Blanco());
  vista.Set_Pluma(TColorIG::Negro(), 1);
  TPolilineaCoords* p = Editada();
  if (p == nullptr) return;
  // A global layer wins over the set's own layer of the same number; if neither exists, Pinta_Ex
  // gets null attributes.
  TCapaPolilineas* capa = capas_globales ? capas_globales->Busca_Capa(p->Num_Capa) : nullptr;
  if (capa == nullptr) capa = Capas.Busca_Capa(p->Num_Capa);
  p->Pinta_Ex(vista, modo, Vertice_Desde, Vertice_Hasta, capa ? &capa->Atributos : nullptr, true);
}
