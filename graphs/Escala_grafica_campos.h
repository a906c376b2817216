#pragma once
// The value axis of the bar graphs: values of one data field, in the user's
// unit of its quantity, mapped onto the left edge of a pixel rectangle, with
// ticks and numeric labels on a 1-2-5 pattern. The axis always reaches zero.
#include "Rect_ig.h"

class IDC;

// The tick step for a raw step x: 2x rounded up onto 1, 2 or 5 times a power
// of ten (0.3 gives 0.5, 3 gives 5, 40 gives 50, 7 gives 10).
double Paso_Escala(double x);

struct TEscalaGraficaCampo {
  TRectIG Rect{0, 0, 0, 0};
  int Campo = 0;
  // The range in base units.
  double Minimo = 0;
  double Maximo = 0;
  // 0 vertical (bottom-left to top-left), 1 horizontal (bottom-left to
  // bottom-right); any other value is refused.
  int Orientacion = 0;

  // Filled by Prepara.
  double Min_Usuario = 0;
  double Max_Usuario = 0;
  double Longitud = 0;
  double Rango_Usuario = 0;
  TPointIG Punto_Inicio{0, 0};
  TPointIG Punto_Fin{0, 0};

  // False for an orientation other than 0 and 1.
  bool Prepara();
  // Pixel y of a value in the user's unit, measured up from the rectangle's
  // bottom.
  double Posicion(double valor) const;
  // The axis line, and ticks and labels when it is at least 10 pixels long
  // and spans at least 0.001 user units.
  void Pinta(IDC& dc);
};
