/*
 * Draws a round gauge into a rectangle: two passes of ticks, the rim, a needle and the value as
 * text. A scale check comes first, and nothing is drawn if it fails. Ticks and needle share one
 * mapping from value to angle and one from angle to pixel, so they stay aligned.
 */
#include "Reloj_display_analogico.h"

#include <algorithm>
#include <cmath>

#include "Objetos_idc.h"

// Linear in v and not clamped, so a value beyond the range turns the needle past the end ticks.
// With range 0 to 10, first angle 3, second angle 0 and factor -1, v = 5 gives (5 - 10) x 3 x -1 /
// 10 = 1.5.
double TRelojAnalogico::Angulo(double v) const {
  const double ancho = Maximo - Minimo;
  if (ancho == 0) return Angulo_2;
  return Angulo_2 + (v - Maximo) * (Angulo_1 - Angulo_2) * Factor / ancho;
}

TPointIG TRelojAnalogico::Punto(const TPointIG& c, double a, double r) {
  // The sine is subtracted because pixel rows grow downwards.
  return TPointIG{int(c.x + r * std::cos(a)), int(c.y - r * std::sin(a))};
}

bool TRelojAnalogico::Escala_Valida() const {
  if (!std::isfinite(Minimo) || !std::isfinite(Maximo) || Maximo == Minimo) return false;
  // Written as negated comparisons so that a NaN step is rejected too.
  if (!(Paso_Etiquetas > 0) || !(Paso_Marcas > 0)) return false;
  // A step too small for the range would never end in useful time.
  const double ancho = std::fabs(Maximo - Minimo);
  return ancho / Paso_Etiquetas <= Max_Marcas && ancho / Paso_Marcas <= Max_Marcas;
}

void TRelojAnalogico::Dibuja(IDC& dc, const TRectIG& rect, double valor) const {
  if (!Escala_Valida()) return;
  const int lado = std::min(rect.Ancho(), rect.Alto());
  const int R = lado / 2;
  const TPointIG c = rect.Centro();
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Set_Modo_Fondo(TRANSPARENT);
  {
    dc.Set_Fuente(Fuente_Etiquetas.Texto(), Alto_Fuente_Etiquetas);
    for (double v = Minimo; v <= Maximo; v += Paso_Etiquetas) {
      const double a = Angulo(v);
      dc.Pinta_Segmento(Punto(c, a, R), Punto(c, a, R - 20));
      DString t;
      t.Pon_Decimales(Decimales_Etiquetas);
      t.Anade_Real(v);
      const TPointIG tam = dc.Tamanyo_Texto(t.Texto());
      const TPointIG p = Punto(c, a, R - 20);
      // The far edges add the full size to the near ones, so an odd size loses no pixel: a width
      // of 15 spans p.x - 7 to p.x + 8.
      TRectIG r(p.x - tam.x / 2, p.y - tam.y / 2, p.x - tam.x / 2 + tam.x, p.y - tam.y / 2 + tam.y);
      dc.Escribe_Texto_Rect(t.Texto(), r, DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
    }
  }
  {
    for (double v = Minimo; v <= Maximo; v += Paso_Marcas) {
      const double a = Angulo(v);
      dc.Pinta_Segmento(Punto(c, a, R), Punto(c, a, R - 6));
    }
  }
  dc.Set_Pluma(TColorIG::Negro(), 2);
  dc.Pinta_Circunferencia(c, R);
  TColorIG aguja = TColorIG::Negro();
  if (Aguja_Coloreada) aguja = valor >= 0 ? TColorIG::Azul() : TColorIG::Rojo();
  dc.Set_Pluma(aguja, 3);
  dc.Set_Brocha(aguja);
  const double a = Angulo(valor);
  // The needle starts at a quarter of the radius, and the digits are written after it so they stay
  // on top.
  dc.Pinta_Flecha(Punto(c, a, R / 4), Punto(c, a, R), 15, true, false, 0, 0.25);
  dc.Set_Pluma(TColorIG::Negro(), 2);
  dc.Set_Brocha(TColorIG::Blanco());
  dc.Set_Fuente("Arial", 28, FW_BOLD);
  dc.Set_Color_Texto(TColorIG::Negro());
  DString t;
  t.Formatea("%.1f", valor);
  const TPointIG tam = dc.Tamanyo_Texto(t.Texto());
  TRectIG r(c.x - tam.x / 2, c.y - tam.y / 2, c.x - tam.x / 2 + tam.x, c.y - tam.y / 2 + tam.y);
  dc.Escribe_Texto_Rect(t.Texto(), r, DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
}
