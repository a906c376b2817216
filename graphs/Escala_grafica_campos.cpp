/*
 * Draws a value axis with round tick steps. Pinta calls Prepara first, which turns the base-unit
 * range into user units and fills the fields that Posicion reads, so Posicion needs an earlier
 * Prepara. Paso_Escala then picks the tick distance.
 */
#include "Escala_grafica_campos.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

#include "Campos.h"
#include "Dstring.h"
#include "Idc_graficas.h"
#include "Objetos_idc.h"
#include "Unidades.h"

double Paso_Escala(double x) {
  const double y = 2.0 * x;
  const double l = std::log10(y);
  double e = std::trunc(l);
  // Truncation rounds towards zero, so negative logarithms need one less: x = 0.3 gives 0.6,
  // exponent -1 and the step 0.5.
  if (l < 0) e -= 1.0;
  const double b = std::pow(10.0, e);
  const double c = y / b;
  if (c > 5) return b * 5;
  if (c > 2) return b * 2;
  return b;
}

bool TEscalaGraficaCampo::Prepara() {
  if (Orientacion == 0) {
    Punto_Inicio = TPointIG{Rect.left, Rect.bottom};
    Punto_Fin = TPointIG{Rect.left, Rect.top};
  } else if (Orientacion == 1) {
    Punto_Inicio = TPointIG{Rect.left, Rect.bottom};
    Punto_Fin = TPointIG{Rect.right, Rect.bottom};
  } else {
    return false;
  }
  Longitud = std::fabs(double(Punto_Fin.x) - Punto_Inicio.x) + std::fabs(double(Punto_Fin.y) - Punto_Inicio.y);
  const int k = Tipo_Magnitud_Campo(Campo);
  Min_Usuario = Unidades.A_Unidad_Usuario(Minimo, k);
  Max_Usuario = Unidades.A_Unidad_Usuario(Maximo, k);
  // Stretches a one-sided range to zero: 20 to 80 becomes 0 to 80.
  if (Min_Usuario > 0 && Max_Usuario > 0) Min_Usuario = 0;
  if (Min_Usuario < 0 && Max_Usuario < 0) Max_Usuario = 0;
  Rango_Usuario = Max_Usuario - Min_Usuario;
  return true;
}

double TEscalaGraficaCampo::Posicion(double valor) const {
  if (Rango_Usuario == 0) return Rect.bottom;
  return Rect.bottom - (valor - Min_Usuario) * Longitud / Rango_Usuario;
}

void TEscalaGraficaCampo::Pinta(IDC& dc) {
  if (!Prepara()) return;
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  dc.Pinta_Linea(Punto_Inicio.x, Punto_Inicio.y, Punto_Fin.x, Punto_Fin.y);
  if (Longitud < 10) return;
  // Aims at one tick every 15 pixels, with at least two intervals.
  const int n = std::max(2, int(Longitud * (1.0 / 15.0)));
  if (std::fabs(Rango_Usuario) < 0.001) return;
  const double bruto = Rango_Usuario / n;
  double paso = Paso_Escala(bruto);
  const int d = Decimales_Campo(Campo);
  // A step finer than the field's decimals would repeat labels; one decimal allows no less than
  // 0.1.
  paso = std::max(paso, std::pow(10.0, -d));
  dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
  DString texto;
  // Index-driven so that rounding in the sum cannot add or lose a tick.
  const double primero = std::trunc(Min_Usuario / paso) * paso;
  for (int64_t i = 0;; ++i) {
    const double v = primero + double(i) * paso;
    // The small slack keeps a last tick that rounding puts just above the maximum.
    if (v > Max_Usuario + paso * 1e-9) break;
    const int y = int(std::trunc(Posicion(v)));
    dc.Pinta_Linea(Rect.left, y, Rect.left - 5, y);
    if (bruto > 0.8 || d < 1)
      texto.Formatea("%d", int(std::trunc(v)));
    else
      texto.Formatea("%.*f", d, v);
    const TPointIG t = dc.Tamanyo_Texto(texto.Texto());
    Escribe_Texto_Grafica(dc, Rect.left - t.x - 10, y - 5, texto.Texto());
  }
}
