// The map downloader reached from the main window: the visible area and the
// view's resolution go to it, and the map it gives back is indexed and opened.
#include <string>

#include "Dstring.h"
#include "Rect_coord.h"
#include "Unit_form_descargador_2005.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"

bool TAForm_DorodEDE::Descarga_Mapa_Zona(const char* texto) {
  TRectCoord zona;
  if (!visor_->Get_Zona_Visible(zona)) return false;
  double metros_pixel = visor_->Contexto.Escala();
  if (metros_pixel > 0.00001) metros_pixel = 1.0 / metros_pixel;
  DString fichero;
  bool ok;
  if (OnDescargaMapa) {
    ok = OnDescargaMapa(zona, metros_pixel, texto ? texto : "", fichero);
  } else {
    TForm_Descargador_2005 form(this);
    ok = form.Ejecuta(zona, metros_pixel, fichero, visor_.get(), texto ? texto : "");
  }
  if (!ok || fichero.Es_Vacia()) return false;
  Abre_Fichero_Indice(fichero.Texto());
  return true;
}

bool TAForm_DorodEDE::Descarga_Mapa_Script(const char* texto) {
  TRectCoord zona;
  visor_->Get_Zona_Visible(zona);
  DString fichero;
  bool ok;
  {
    // Only a holder: the window is never shown.
    TForm_Descargador_2005 form(this);
    ok = form.Descarga_Maplist(fichero, visor_.get(), texto ? texto : "", zona);
  }
  if (!ok || fichero.Es_Vacia()) return false;
  Abre_Fichero_Indice(fichero.Texto());
  return true;
}
