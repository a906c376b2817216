/*
 * Keeps a picture and its transparency mask in step: both are filled together, turned together and
 * handed to the drawing context as a pair. Loading goes through a table of reader functions
 * installed from outside, and a picture whose mask cannot be made is released, so emptiness is
 * judged by the picture alone. Rotation leaves the loaded pair untouched and builds a second
 * object holding the turned pair, which drawing then prefers.
 */
#include "Dibmask_ig.h"

#include <cmath>
#include <cstring>

namespace {
const TLectoresImagen* lectores_imagen = nullptr;
}  // namespace

// Only the pointer is kept, so the table must outlive every later read or write of a picture.
void Pon_Lectores_Imagen(const TLectoresImagen* lectores) { lectores_imagen = lectores; }
const TLectoresImagen* Lectores_Imagen() { return lectores_imagen; }

TDibIGyMask::TDibIGyMask() = default;
TDibIGyMask::~TDibIGyMask() { Libera(); }

void TDibIGyMask::Libera() {
  girada_.reset();
  imagen_.Libera();
  mascara_.Libera();
  angulo_ = 0;
}

void TDibIGyMask::Asigna_Pixeles(int ancho, int alto, const uint32_t* pixeles, TColorIG transparente) {
  Libera();
  if (ancho <= 0 || alto <= 0 || !pixeles) return;
  // The negative height makes memory row 0 the top row, so the caller's rows are copied in their
  // own order.
  if (!imagen_.Crea(ancho, -alto, 32)) return;
  for (int y = 0; y < alto; ++y) {
    uint8_t* f = imagen_.Bits() + int64_t(y) * imagen_.Bytes_Fila();
    for (int x = 0; x < ancho; ++x) {
      const uint32_t c = pixeles[size_t(y) * size_t(ancho) + size_t(x)] & 0xFFFFFFu;
      std::memcpy(f + 4 * x, &c, 4);  // blue, green, red as the value's bytes
    }
  }
  // The top byte is cleared here as it was in the pixels, so that it plays no part in the colour
  // match.
  transparente_ = TColorIG(transparente.valor & 0xFFFFFFu);
  if (!mascara_.Crea_Mascara(imagen_, transparente_)) imagen_.Libera();
}

bool TDibIGyMask::Lee(const char* fichero, DString& error) {
  Libera();
  nombre_.Asigna(fichero ? fichero : "");
  const DString ext = nombre_.Extension();
  if (Compara_Sin_Mayusculas(ext.Texto(), "ico") == 0) return Lee_Icono(fichero, error);
  if (Compara_Sin_Mayusculas(ext.Texto(), "bmp") != 0 && Compara_Sin_Mayusculas(ext.Texto(), "mbm") != 0) {
    error.Asigna_Texto("Unknown picture format: ");
    error.Anade_Texto(nombre_.Texto());
    return false;
  }
  if (!lectores_imagen || !lectores_imagen->lee_bmp) {
    error.Asigna_Texto("No picture readers installed to read ");
    error.Anade_Texto(nombre_.Texto());
    return false;
  }
  if (!lectores_imagen->lee_bmp(imagen_, fichero, error) || imagen_.Vacio()) {
    imagen_.Libera();
    return false;
  }
  Hace_Mascara();
  if (mascara_.Vacio()) {
    imagen_.Libera();
    error.Asigna_Texto("Error reading ");
    error.Anade_Texto(nombre_.Texto());
    return false;
  }
  return true;
}

bool TDibIGyMask::Lee_Icono(const char* fichero, DString& error) {
  Libera();
  nombre_.Asigna(fichero ? fichero : "");
  if (!lectores_imagen || !lectores_imagen->lee_icono) {
    error.Asigna_Texto("No picture readers installed to read ");
    error.Anade_Texto(nombre_.Texto());
    return false;
  }
  if (!lectores_imagen->lee_icono(fichero, imagen_, mascara_, error) || imagen_.Vacio() || mascara_.Vacio()) {
    imagen_.Libera();
    mascara_.Libera();
    return false;
  }
  return true;
}

void TDibIGyMask::Hace_Mascara() {
  if (imagen_.Vacio()) return;
  // The colour must be read before the mask is made, because making the mask blackens the
  // transparent pixels.
  transparente_ = imagen_.Get_Pixel(imagen_.Ancho() - 1, imagen_.Alto() - 1);
  mascara_.Crea_Mascara(imagen_, transparente_);
}

bool TDibIGyMask::Rota(double angulo) {
  if (Esta_Vacia()) return false;
  // With a copy kept at 0.50, a request for 0.51 returns here and one for 0.53 builds a new copy.
  if (std::fabs(angulo - angulo_) < 0.02) return true;
  girada_.reset();
  if (std::fabs(angulo) < 0.02) {
    angulo_ = 0;  // so that the next angle away from 0 rotates again
    return true;
  }
  angulo_ = angulo;
  auto g = std::make_unique<TDibIGyMask>();
  // Each turn starts from the unrotated pair, so losses do not add up. Outside the turned picture
  // the image is black and the mask white, which leaves the background showing there.
  bool ok = g->imagen_.Rota(imagen_, angulo, TColorIG::Negro(), true, TColorIG::Negro(), nullptr);
  ok = g->mascara_.Rota(mascara_, angulo, TColorIG::Blanco(), true, TColorIG::Negro(), nullptr) && ok;
  if (!ok) return false;
  g->angulo_ = angulo;
  g->transparente_ = transparente_;
  girada_ = std::move(g);
  return true;
}

bool TDibIGyMask::Graba_BMP_Con_Fondo(const char* fichero, TColorIG fondo) const {
  if (Esta_Vacia() || !lectores_imagen || !lectores_imagen->graba_bmp) return false;
  TDibIG d;
  // The signed height keeps the row order, so one x, y names the same pixel in all three images.
  if (!d.Crea(imagen_.Ancho(), imagen_.Alto_Con_Signo(), 24)) return false;
  for (int y = 0; y < d.Alto(); ++y)
    for (int x = 0; x < d.Ancho(); ++x)
      d.Pon_Pixel(x, y, mascara_.Get_Indice(x, y) != 0 ? fondo : imagen_.Get_Pixel(x, y));
  return lectores_imagen->graba_bmp(d, fichero);
}

bool TDibIGyMask::Pinta(IDC& dc, const TRectIG& destino, const TRectIG& origen) const {
  if (Esta_Vacia()) return false;
  return dc.Pinta_Dib_Mascara(destino, origen, Imagen_Pintar().Datos_Dib(), Mascara_Pintar().Datos_Dib());
}

bool TDibIGyMask::Pinta_En(IDC& dc, const TPointIG& p) const {
  // With a rotated copy, these sizes are the copy's, so all of it is drawn.
  return Pinta(dc, TRectIG(p.x, p.y, p.x + Ancho(), p.y + Alto()), TRectIG(0, 0, Ancho(), Alto()));
}
