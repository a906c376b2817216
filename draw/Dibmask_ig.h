#pragma once
// A small picture with a transparency mask (symbols, icons, the compass,
// moving-map icons): two bitmap images, the picture and a 1-bit mask whose set
// bits (white) are transparent; the picture is black there, so that drawing
// the mask with AND and then the picture with OR leaves the background
// showing through. A rotated copy of both is kept for the last angle.
//
// Picture files are read by the image formats, which live above this layer:
// they install their readers here at start-up (Pon_Lectores_Imagen); without
// them Lee answers false with a text saying so.
#include <cstdint>
#include <memory>

#include "Dib_ig.h"
#include "Dstring.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"

// The picture-file readers of the image formats.
struct TLectoresImagen {
  // A BMP (or MBM) file into the image, with the reader's error text.
  bool (*lee_bmp)(TDibIG& imagen, const char* fichero, DString& error) = nullptr;
  // The first image of an icon file: its colour image and 1-bit mask.
  bool (*lee_icono)(const char* fichero, TDibIG& imagen, TDibIG& mascara, DString& error) = nullptr;
  // Writes the image as a BMP file.
  bool (*graba_bmp)(const TDibIG& imagen, const char* fichero) = nullptr;
};
// Installed once at start-up, before any picture is read; null removes them.
void Pon_Lectores_Imagen(const TLectoresImagen* lectores);
const TLectoresImagen* Lectores_Imagen();

class TDibIGyMask {
 public:
  TDibIGyMask();
  ~TDibIGyMask();
  TDibIGyMask(const TDibIGyMask&) = delete;
  TDibIGyMask& operator=(const TDibIGyMask&) = delete;

  // By extension, ignoring case: "ico" takes the icon's own transparency;
  // "bmp" and "mbm" take as transparent the colour of the top-right pixel
  // (Hace_Mascara). False (picture empty) when the file cannot be read.
  bool Lee(const char* fichero, DString& error);
  bool Lee_Icono(const char* fichero, DString& error);
  // The transparent colour is the last pixel of the last memory row (the
  // top-right corner of a bottom-up picture); the mask is made from it and
  // the picture is black there.
  void Hace_Mascara();
  // Rotates counter-clockwise (radians) into a kept copy, rebuilt only when
  // the angle changes by 0.02 or more; near 0 the picture is drawn unrotated
  // (and the next angle away from 0 rotates again).
  bool Rota(double angulo);
  void Libera();
  // A 24-bit BMP of the picture with the background colour where it is
  // transparent (the unrotated picture).
  bool Graba_BMP_Con_Fondo(const char* fichero, TColorIG fondo) const;

  bool Esta_Vacia() const { return imagen_.Vacio(); }
  // Of the rotated copy when there is one.
  int Ancho() const { return girada_ ? girada_->imagen_.Ancho() : imagen_.Ancho(); }
  int Alto_Con_Signo() const { return girada_ ? girada_->imagen_.Alto_Con_Signo() : imagen_.Alto_Con_Signo(); }
  int Alto() const { return girada_ ? girada_->imagen_.Alto() : imagen_.Alto(); }
  int Ancho_Original() const { return imagen_.Ancho(); }
  double Angulo() const { return angulo_; }
  TColorIG Color_Transparente() const { return transparente_; }
  const TStringNomFitx& Nombre() const { return nombre_; }

  TDibIG& Imagen() { return imagen_; }
  TDibIG& Mascara() { return mascara_; }
  // What is drawn: the rotated copy's images when there is one.
  const TDibIG& Imagen_Pintar() const { return girada_ ? girada_->imagen_ : imagen_; }
  const TDibIG& Mascara_Pintar() const { return girada_ ? girada_->mascara_ : mascara_; }
  // Draws the source rectangle of the picture into the destination (stretched
  // with the context's stretch mode) through the mask.
  bool Pinta(IDC& dc, const TRectIG& destino, const TRectIG& origen) const;
  // At its own size with its top-left corner at the point.
  bool Pinta_En(IDC& dc, const TPointIG& p) const;

  // Makes the picture from 32-bit pixels (top row first; 0x00RRGGBB) and a
  // transparent colour (Windows order). For callers that draw their symbols.
  void Asigna_Pixeles(int ancho, int alto, const uint32_t* pixeles, TColorIG transparente);

 private:
  double angulo_ = 0;
  TColorIG transparente_;
  TStringNomFitx nombre_;
  TDibIG imagen_, mascara_;
  std::unique_ptr<TDibIGyMask> girada_;
};
