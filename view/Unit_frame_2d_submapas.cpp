// The map frame's sub-map and sub-DEM commands of the multi-selection menu:
// the marked rectangle goes to the document's sub-map and sub-DEM
// operations, then the menu closes as the others do.
#include "Unit_frame_2d.h"

void TFrame_2D::PopupSelectCrearSubMapaClick() {
  if (visor_ && visor_->Zona_Marcada.Valido) {
    // A new empty map for the cut, freed afterwards.
    TMapa destino(nullptr);
    visor_->Crea_Submapa(nullptr, destino, visor_->Zona_Marcada, false);
  }
  WMMenuSeleccionCerrado();
}

void TFrame_2D::PopupSelectCreaSubMapaPDAClick() {
  if (visor_ && visor_->Zona_Marcada.Valido) visor_->Crea_Submapa_PDA(visor_->Zona_Marcada);
  WMMenuSeleccionCerrado();
}

void TFrame_2D::PopupSelectCreaSubDEMClick() {
  if (visor_ && visor_->Zona_Marcada.Valido) visor_->Crea_SubDEM(visor_->Zona_Marcada);
  WMMenuSeleccionCerrado();
}

void TFrame_2D::PopupSelectCreaSubDEM_PDAClick() {
  if (visor_ && visor_->Zona_Marcada.Valido) visor_->Crea_SubDEM_PDA(visor_->Zona_Marcada);
  WMMenuSeleccionCerrado();
}
