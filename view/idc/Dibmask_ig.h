#pragma once
// A small picture with a transparency mask (symbols, icons, the compass):
// the picture is black where it is transparent and the mask white there and
// black elsewhere, so that drawing the mask with AND and then the picture with
// OR leaves the background showing through. A rotated copy is kept for the
// last angle.
#include <cstdint>
#include <memory>
#include <vector>

#include "Dstring.h"
#include "Objetos_idc.h"

class TDibIGyMask {
 public:
  TDibIGyMask();
  ~TDibIGyMask();
  TDibIGyMask(const TDibIGyMask&) = delete;
  TDibIGyMask& operator=(const TDibIGyMask&) = delete;

  // By extension, ignoring case: ".ico" takes the icon's own transparency;
  // ".bmp" and ".mbm" take as transparent the colour of the top-right pixel.
  // False (picture empty) when the file cannot be read.
  bool Lee(const char* fichero, DString& error);
  // Rotates counter-clockwise (radians) into a kept copy, rebuilt only when
  // the angle changes by 0.02 or more; below 0.02 the picture is unrotated.
  bool Rota(double angulo);
  void Libera();

  bool Esta_Vacia() const { return ancho_ <= 0; }
  // Of the rotated copy when there is one.
  int Ancho() const { return girada_ ? girada_->ancho_ : ancho_; }
  int Alto() const { return girada_ ? girada_->alto_ : alto_; }
  int Ancho_Original() const { return ancho_; }
  double Angulo() const { return angulo_; }
  const DString& Nombre() const { return nombre_; }

  // The pixels as a top-down 32-bit bitmap (the rotated copy when there is
  // one); valid while the picture does not change.
  TDatosDib Imagen_Pintar() const;
  TDatosDib Mascara_Pintar() const;
  // Draws the source rectangle of the picture into the destination (stretched
  // with the context's stretch mode) through the mask.
  bool Pinta(IDC& dc, const TRectIG& destino, const TRectIG& origen) const;
  // At its own size with its top-left corner at the point.
  bool Pinta_En(IDC& dc, const TPointIG& p) const;

  // Makes the picture from 32-bit pixels (top row first; 0x00RRGGBB) and a
  // transparent colour (Windows order). For callers that draw their symbols.
  void Asigna_Pixeles(int ancho, int alto, const uint32_t* pixeles, TColorIG transparente);

 private:
  static TDatosDib Dib(const std::vector<uint32_t>& v, int ancho, int alto);

  int ancho_ = 0, alto_ = 0;
  std::vector<uint32_t> imagen_, mascara_;
  double angulo_ = 0;
  DString nombre_;
  std::unique_ptr<TDibIGyMask> girada_;
};
