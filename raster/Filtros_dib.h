#pragma once
// Image filters: the elevation filter, which colours 16-bit height tiles
// with the hypsometric colour scale, shades them and draws contour lines
// (with the neighbouring tiles, so that lines meet across tile edges), and
// the transparent-colour filter.
#include <cstdint>

#include "Color_ig.h"
#include "Dib_ig.h"

// The settings the elevation filter reads from [DEM] at each application.
struct TAjustesFiltroDem {
  int16_t salto = 0;        // Salto_Color_Todo_DEM, truncated
  bool sombreado = true;    // Sombreado_Todo_DEM
  bool curvas = false;      // Pintar_Curvas_Nivel_DEM and a step above 5
  static TAjustesFiltroDem Lee();
};

class TFiltroDibDem : public TFiltroDib {
 public:
  TFiltroDibDem(bool orden_nativo, int32_t divisor_sombra, int32_t sin_datos)
      : Orden_Nativo(orden_nativo), Divisor_Sombra(divisor_sombra), Sin_Datos(sin_datos) {}

  bool Necesita_Vecinos() const override;
  bool Aplica(const TDibIG& origen, TDibIG& destino, const VectorP<TDibIG>* vecinos) override;
  int Bits_Resultado() const override { return 24; }

  // With the given settings in place of the configuration's.
  bool Aplica_Con(const TAjustesFiltroDem& ajustes, const TDibIG& origen, TDibIG& destino,
                  const VectorP<TDibIG>* vecinos) const;
  // A height quantised by the colour step s.
  int Cuantiza(int h, int s) const;

  bool Orden_Nativo;       // false: heights are big-endian and swapped before use
  int32_t Divisor_Sombra;  // 500 as the elevation layer makes it
  int32_t Sin_Datos;       // the DEM's height for missing samples
};

class TFiltroDibColorTransp : public TFiltroDib {
 public:
  TFiltroDibColorTransp(TColorIG color, uint8_t tolerancia) : Color(color), Tolerancia(tolerancia) {}
  bool Aplica(const TDibIG& origen, TDibIG& destino, const VectorP<TDibIG>*) override {
    if (!destino.Copia(origen)) return false;
    destino.Pon_Color_Transparente(Color, Tolerancia);
    return true;
  }
  int Bits_Resultado() const override { return 32; }

  TColorIG Color;
  uint8_t Tolerancia;
};
