#pragma once
// Integer points and rectangles of the drawing code (device pixels, window and
// page layout, hit boxes, viewports), laid out as the Windows POINT and RECT
// records, and the conversions between an integer rectangle and a four-corner
// outline of plane points. y grows downwards, as on the screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Angulos.h"
#include "Rectangulo2d.h"
#include "Vectores.h"

namespace rect_ig_detalle {
// double -> int toward zero, as the C conversion does, but saturated: a value
// outside the int range (or NaN, which gives 0) would otherwise be undefined.
inline int32_t Trunca(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v != v) return 0;
  return static_cast<int32_t>(v);
}
}  // namespace rect_ig_detalle

struct TPointIG {
  int32_t x = 0, y = 0;

  TPointIG() = default;
  constexpr TPointIG(int32_t ax, int32_t ay) : x(ax), y(ay) {}

  TPointIG& operator+=(const TPointIG& p) {
    x += p.x;
    y += p.y;
    return *this;
  }
  // Each component times s, truncated toward zero.
  TPointIG& operator*=(double s) {
    x = rect_ig_detalle::Trunca(x * s);
    y = rect_ig_detalle::Trunca(y * s);
    return *this;
  }
  friend TPointIG operator+(const TPointIG& a, const TPointIG& b) { return {a.x + b.x, a.y + b.y}; }
  friend TPointIG operator-(const TPointIG& a, const TPointIG& b) { return {a.x - b.x, a.y - b.y}; }
  friend TPointIG operator*(TPointIG p, double s) { return p *= s; }
  friend bool operator==(const TPointIG& a, const TPointIG& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const TPointIG& a, const TPointIG& b) { return !(a == b); }

  double Modulo() const { return std::sqrt(double(x) * x + double(y) * y); }

  // x, y of v truncated toward zero.
  TPointIG& Asigna_vector2D(const vector2D& v) {
    x = rect_ig_detalle::Trunca(v.x);
    y = rect_ig_detalle::Trunca(v.y);
    return *this;
  }
};

inline vector2D vector2D::Desde_Punto(const TPointIG& p) { return {double(p.x), double(p.y)}; }

// Squared distances, as doubles.
inline double Distancia2_Puntos(const TPointIG& a, const TPointIG& b) {
  // The differences in 64 bits: far-apart points must not overflow.
  double dx = double(int64_t(a.x) - b.x), dy = double(int64_t(a.y) - b.y);
  return dx * dx + dy * dy;
}
inline double Distancia2_Grados(const vector2D& a, const vector2D& b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
// Two points given as pairs of floats (x, y).
inline double Distancia2_Float(const float a[2], const float b[2]) {
  double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1];
  return dx * dx + dy * dy;
}

struct TRectIG {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  TRectIG() = default;
  constexpr TRectIG(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  // The rectangle with p and q as opposite corners, sides ordered.
  TRectIG(const TPointIG& p, const TPointIG& q)
      : left(std::min(p.x, q.x)), top(std::min(p.y, q.y)), right(std::max(p.x, q.x)), bottom(std::max(p.y, q.y)) {}
  // From an origin (top-left) and a size.
  static TRectIG Origen_Tamanyo(const TPointIG& origen, const TPointIG& tamanyo) {
    return {origen.x, origen.y, origen.x + tamanyo.x, origen.y + tamanyo.y};
  }
  // From a plane rectangle (y growing upwards): each side + 0.5, truncated.
  static TRectIG Desde_Rectangulo2D(const TRectangulo2D& r) {
    using rect_ig_detalle::Trunca;
    return {Trunca(r.xIzq + 0.5), Trunca(r.yInf + 0.5), Trunca(r.xDer + 0.5), Trunca(r.ySup + 0.5)};
  }

  int32_t Ancho() const { return right - left; }
  int32_t Alto() const { return bottom - top; }

  TRectIG& Copia(const TRectIG& o) { return *this = o; }
  // Into any record with left, top, right and bottom fields.
  template <class R>
  void Copia_A(R& r) const {
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
  }

  TPointIG Esquina_Sup_Izq() const { return {left, top}; }
  TPointIG Esquina_Sup_Der() const { return {right, top}; }
  TPointIG Esquina_Inf_Der() const { return {right, bottom}; }
  TPointIG Esquina_Inf_Izq() const { return {left, bottom}; }
  // Halves toward zero.
  TPointIG Centro() const {
    return {int32_t((int64_t(left) + right) / 2), int32_t((int64_t(top) + bottom) / 2)};
  }

  // Negative values shrink.
  void Agranda(int32_t dx, int32_t dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  void Desplaza(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void Desplaza(const TPointIG& d) { Desplaza(d.x, d.y); }
  void Normaliza() {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
  }
  void Anyade_Punto(const TPointIG& p) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  void Une(const TRectIG& o) {
    Anyade_Punto(o.Esquina_Sup_Izq());
    Anyade_Punto(o.Esquina_Inf_Der());
  }

  // The common part into out; touching rectangles meet in a line. When the
  // x ranges do not meet, returns false with out's top and bottom unwritten.
  bool Interseccion(const TRectIG& o, TRectIG& out) const {
    out.left = std::max(left, o.left);
    out.right = std::min(right, o.right);
    if (out.right < out.left) return false;
    out.top = std::max(top, o.top);
    out.bottom = std::min(bottom, o.bottom);
    return out.bottom >= out.top;
  }
  // Overlap test (touching counts); o may be unordered.
  bool Interseca(const TRectIG& o) const {
    if (o.left < left && o.right < left) return false;
    if (o.left > right && o.right > right) return false;
    return (o.top >= top || o.bottom >= top) && (o.top <= bottom || o.bottom <= bottom);
  }
  // Inside or on the border, for ordered or unordered sides.
  bool Contiene(const TPointIG& p) const {
    return (double(left) - p.x) * (double(right) - p.x) <= 0 && (double(top) - p.y) * (double(bottom) - p.y) <= 0;
  }
  bool Contiene_Rect(const TRectIG& o) const {
    return left <= o.left && right >= o.right && top <= o.top && bottom >= o.bottom;
  }

  // Height / width; 10000 for a rectangle without width.
  double Proporcion() const { return Ancho() == 0 ? 10000.0 : double(Alto()) / Ancho(); }

  // Enlarges this rectangle symmetrically (never shrinks it) until its height
  // to width ratio is the model's. Nothing changes when no finite enlargement
  // reaches it (a model without height).
  void Ajusta_Proporcion(const TRectIG& modelo) {
    using rect_ig_detalle::Trunca;
    double a = modelo.Proporcion(), b = Proporcion();
    if (a < b && Alto() > 0) {
      double c = (Alto() / a - Ancho()) / 2;
      if (!std::isfinite(c)) return;
      left = Trunca(left - c);
      right = Trunca(right + c);
    } else if (a > b) {
      double c = (a * Ancho() - Alto()) / 2;
      if (!std::isfinite(c)) return;
      top = Trunca(top - c);
      bottom = Trunca(bottom + c);
    }
  }

  // Cuts at x = trunc(width * f + left): izq gets left..x, der x..right.
  void Divide_Horizontal(TRectIG& izq, TRectIG& der, double f) const {
    int32_t x = rect_ig_detalle::Trunca(Ancho() * f + left);
    izq = *this;
    der = *this;
    izq.right = x;
    der.left = x;
  }

  // Flips the rows within a height h: top becomes h - bottom, bottom h - top.
  void Invierte_Vertical(int32_t h) {
    int32_t t = top;
    top = h - bottom;
    bottom = h - t;
  }

  // The largest square centred in the rectangle.
  TRectIG Cuadrado_Centrado() const {
    TPointIG c = Centro();
    int32_t h = std::min(Ancho(), Alto()) / 2;
    return {c.x - h, c.y - h, c.x + h, c.y + h};
  }
};

inline TRectIG TRectangulo2D::A_TRect() const {
  using rect_ig_detalle::Trunca;
  return {Trunca(Redondea(xIzq)), Trunca(Redondea(ySup)), Trunca(Redondea(xDer)), Trunca(Redondea(yInf))};
}

static_assert(sizeof(TPointIG) == 8 && std::is_standard_layout_v<TPointIG>, "layout of POINT");
static_assert(sizeof(TRectIG) == 16 && std::is_standard_layout_v<TRectIG>, "layout of RECT");

// A four-corner outline: top-left, top-right, bottom-right, bottom-left.
inline void Rect4_Desde_RectIG(vector2D esquinas[4], const TRectIG& r) {
  esquinas[0] = vector2D(r.left, r.top);
  esquinas[1] = vector2D(r.right, r.top);
  esquinas[2] = vector2D(r.right, r.bottom);
  esquinas[3] = vector2D(r.left, r.bottom);
}

// The integer rectangle around the outline, each coordinate rounded first
// (Redondea: halves go to the floor).
inline void RectIG_Desde_Rect4(const vector2D esquinas[4], TRectIG& out) {
  using rect_ig_detalle::Trunca;
  for (int i = 0; i < 4; ++i) {
    TPointIG p(Trunca(Redondea(esquinas[i].x)), Trunca(Redondea(esquinas[i].y)));
    if (i == 0)
      out = TRectIG(p.x, p.y, p.x, p.y);
    else
      out.Anyade_Punto(p);
  }
}

// The plane box of the outline (y growing upwards: ySup the largest y).
inline void Limites_Rect4(const vector2D esquinas[4], TRectangulo2D& out) {
  out = TRectangulo2D{esquinas[0].x, esquinas[0].x, esquinas[0].y, esquinas[0].y};
  for (int i = 1; i < 4; ++i) out.Incluye_Punto(esquinas[i].x, esquinas[i].y);
}

// Overlap of two plane boxes; touching counts.
inline bool Interseca_Rectangulo2D(const TRectangulo2D& a, const TRectangulo2D& b) {
  if (b.xIzq < a.xIzq && b.xDer < a.xIzq) return false;
  if (b.xIzq > a.xDer && b.xDer > a.xDer) return false;
  if (b.yInf < a.yInf && b.ySup < a.yInf) return false;
  if (b.yInf > a.ySup && b.ySup > a.ySup) return false;
  return true;
}
