// The map frame's DEM popup: the holes of the reliefs inside the selection box.
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"

void TFrame_2D::PopupSelectFixDemHolesClick() {
  if (visor_ && dc_) {
    TRectIG banda = dc_->Rect_Seleccion;
    banda.Normaliza();
    TRectCoord zona;
    if (dc_->Rect_a_RectCoord(banda, zona)) visor_->Rellena_Agujeros_Zona(zona);
  }
  WMMenuSeleccionCerrado();
}
