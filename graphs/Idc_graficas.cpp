/*
 * Turns world coordinates into pixels and back with the linear transform, and sends texts to the
 * canvas after noting them in Registro when there is one.
 */
#include "Idc_graficas.h"

#include <cmath>

namespace {

int32_t Trunca_Pixel(double v) {
  // The negated test also catches NaN, for which every comparison is false; casting NaN or an
  // out-of-range double to int32_t is undefined.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

bool IDCgraficas::Vector2D_a_Pixel(const vector2D& v, TPointIG& out) const {
  out.x = Trunca_Pixel(v.x * Escala_X);
  out.y = Trunca_Pixel(v.y * Escala_Y + Desplaz_Y);
  return true;
}

bool IDCgraficas::Vector2D_a_Dispositivo(const vector2D& v, vector2D& out) const {
  out.x = v.x * Escala_X;
  out.y = v.y * Escala_Y + Desplaz_Y;
  return true;
}

bool IDCgraficas::Pixel_a_Vector2D(const TPointIG& p, vector2D& out) const {
  // A zero scale has no inverse, so the coordinate becomes 0 rather than infinity or NaN.
  out.x = Escala_X != 0.0 ? p.x / Escala_X : 0.0;
  out.y = Escala_Y != 0.0 ? (p.y - Desplaz_Y) / Escala_Y : 0.0;
  return true;
}

void IDCgraficas::Escribe(int x, int y, const char* texto) {
  if (!texto) return;
  if (Registro) Registro->push_back({x, y, texto, alineacion_});
  Escribe_Texto(x, y, texto);
}

void Escribe_Texto_Grafica(IDC& dc, int x, int y, const char* texto) {
  if (auto* g = dynamic_cast<IDCgraficas*>(&dc))
    g->Escribe(x, y, texto);
  else
    dc.Escribe_Texto(x, y, texto);
}
