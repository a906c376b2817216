#pragma once
// The satellite picture of a receiver: the fix status with the PDOP, signal
// bars for the first twelve satellites and a sky plot that places every
// satellite by azimuth and elevation over an optional background picture
// (symbols/internal/satelites.bmp). It reads the standard "$GPGSV" and
// "$GPGSA" sentences and the program's own "$QORSIRFGSV" sentence, which the
// binary protocols build from their satellite records. Malformed sentences
// give fewer satellites, never an error.
#include <cstdint>

#include "Dib_ig.h"
#include "Rect_ig.h"
#include "Vectorq.h"

class IDC;

struct TInfoSatelite {
  int32_t Numero = 0;
  double Elevacion = 0.0;  // degrees
  double Azimut = 0.0;     // degrees
  double Senyal = 0.0;     // percent of the bar height
  bool Usado = false;      // used in the fix
};

// The image part holds the sky background picture.
class TMapaSatelites : public TDibIG {
 public:
  TMapaSatelites() = default;

  // Replaces the satellites with those of the text (one or more sentences).
  void Lee_Sentencias(const char* texto, bool fix, bool datos);
  // Draws the whole view into the rectangle's size (its origin is taken as 0, 0).
  void Pinta(IDC& dc, const TRectIG& rect);
  void Pinta_Estado(IDC& dc, const TRectIG& area);
  void Pinta_Barras(IDC& dc, const TRectIG& area);
  void Pinta_Cielo(IDC& dc, const TRectIG& area);

  // The three areas of Pinta for a rectangle of that size.
  static void Areas(int ancho, int alto, TRectIG& estado, TRectIG& barras, TRectIG& cielo);
  // Where the sky plot of that area puts a satellite (its label is centred
  // 3 pixels right of and below the point), with the plot's centre and radius.
  static TPointIG Punto_Cielo(const TRectIG& area, double elevacion, double azimut, TPointIG* centro = nullptr,
                              int* radio = nullptr);
  // The status text as Pinta_Estado writes it.
  DString Texto_Estado() const;

  VectorP<TInfoSatelite> Satelites{12, 12, true};
  bool Fallo_Imagen = false;
  bool Datos = false;
  bool Fix = false;
  bool Fix_3D = false;
  double PDOP = 0.0, HDOP = 0.0, VDOP = 0.0;

 private:
  void Anyade(int numero, double elevacion, double azimut, double senyal, bool usado);
};
