#pragma once
// The analogue dial: a round scale with labelled major ticks and minor
// ticks, a needle at the value and the value in large digits in the middle,
// drawn through a drawing context. Angles are radians counter-clockwise from
// the right; the angle of a value v is
//   second angle + (v - maximum) x (first angle - second angle) x factor / (maximum - minimum),
// so with factor -1 the minimum lies at the first angle.
#include <cstdint>

#include "Dstring.h"
#include "Rect_ig.h"

class IDC;

class TRelojAnalogico {
 public:
  TRelojAnalogico() : Fuente_Etiquetas("Arial") {}

  // Draws the dial for the value into the rectangle; nothing for a scale
  // that cannot be drawn (a step of 0 or less, a range of no width, more
  // than Max_Marcas ticks).
  void Dibuja(IDC& dc, const TRectIG& rect, double valor) const;
  bool Escala_Valida() const;
  static constexpr double Max_Marcas = 10000;
  double Angulo(double valor) const;
  // The point at an angle and radius around a centre, truncated.
  static TPointIG Punto(const TPointIG& centro, double angulo, double radio);

  double Minimo = 0.0, Maximo = 1.0;
  double Paso_Etiquetas = 1.0, Paso_Marcas = 1.0;
  double Angulo_1 = 0.0;  // the angle setting
  double Angulo_2 = 0.0;  // the angle of the maximum
  double Factor = 1.0;
  // Blue needle for values of 0 or more and red below, else black.
  uint8_t Aguja_Coloreada = 0;
  uint8_t Decimales_Etiquetas = 1;
  DString Fuente_Etiquetas;
  int32_t Alto_Fuente_Etiquetas = 10;
};
