/*
 * Adapts the BMP and icon routines to the table of function pointers through which pictures with
 * masks are loaded and saved.
 */
#include "Lectores_imagen.h"

#include "Bmp_ig.h"
#include "Dibmask_ig.h"
#include "Icono_ig.h"

namespace {

bool Lee_Bmp(TDibIG& imagen, const char* fichero, DString& error) { return Lee_BMP(imagen, fichero, error); }

bool Lee_Icono(const char* fichero, TDibIG& imagen, TDibIG& mascara, DString& error) {
  TIconIG icono;
  if (!icono.Lee(fichero) || !icono.Extrae_Bitmaps()) {
    error.Asigna_Texto("Error loading ");
    error.Anade_Texto(fichero ? fichero : "");
    return false;
  }
  return icono.Copia_A(imagen, mascara);
}

bool Graba_Bmp(const TDibIG& imagen, const char* fichero) { return Graba_BMP(imagen, fichero); }

// Built once at namespace scope, so the address handed over at registration stays valid while the
// program runs.
const TLectoresImagen kLectores = [] {
  TLectoresImagen l;
  l.lee_bmp = Lee_Bmp;
  l.lee_icono = Lee_Icono;
  l.graba_bmp = Graba_Bmp;
  return l;
}();

}  // namespace

void Registra_Lectores_Imagen() { Pon_Lectores_Imagen(&kLectores); }
