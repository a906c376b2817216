/*
 * Wraps the clipper's polygon record: memory comes from Gpc_Asigna and is given back through
 * Free_Polygon and std::free. A wrapper is filled by Reserva followed by Pon_Vertice, combined
 * through Opera, and read back by contour and vertex index. Each wrapper owns one heap record;
 * Reserva and Opera replace its contents, while Intercambia trades the records themselves.
 */
#include "Poligonos_clip.h"

#include <cstdlib>
#include <utility>

#include "Poligono2d.h"

Tgpc_polygon::Tgpc_polygon()
    : pol_(static_cast<ClipPolygon*>(Gpc_Asigna(sizeof(ClipPolygon), "polygon creation"))) {
  *pol_ = ClipPolygon{0, nullptr, nullptr};
}

Tgpc_polygon::~Tgpc_polygon() {
  Free_Polygon(pol_);
  std::free(pol_);
}

bool Tgpc_polygon::Opera(int codigo, Tgpc_polygon& a, Tgpc_polygon& b, Tgpc_polygon& resultado) {
  // The clipper overwrites a result that is not one of its inputs: free what
  // it held first, so that reusing a wrapper as result leaks nothing.
  if (&resultado != &a && &resultado != &b) Free_Polygon(resultado.pol_);
  Clip_Polygons(codigo, a.pol_, b.pol_, resultado.pol_);
  return true;
}

// Only the pointers change hands, so a pointer taken earlier with Registro follows the polygon
// into the other wrapper.
void Tgpc_polygon::Intercambia(Tgpc_polygon& otro) noexcept { std::swap(pol_, otro.pol_); }

void Tgpc_polygon::Reserva(int n, const int* cuentas) {
  Free_Polygon(pol_);
  if (n <= 0) return;
  ClipPolygon nuevo{0, nullptr, nullptr};
  try {
    nuevo.contour = static_cast<ClipContour*>(
        Gpc_Asigna(static_cast<size_t>(n) * sizeof(ClipContour), "contour creation"));
    for (int i = 0; i < n; ++i) {
      const int nv = cuentas[i] > 0 ? cuentas[i] : 0;
      nuevo.contour[i] = ClipContour{0, nullptr};
      // Raised once the entry is valid but before its vertices are allocated: if that throws at i
      // = 2, the handler frees a polygon of 3 contours, the last with a null vertex list.
      nuevo.num_contours = i + 1;
      if (nv > 0) {
        nuevo.contour[i].vertex = static_cast<ClipVertex*>(
            Gpc_Asigna(static_cast<size_t>(nv) * sizeof(ClipVertex), "vertex creation"));
        for (int j = 0; j < nv; ++j) nuevo.contour[i].vertex[j] = ClipVertex{0.0, 0.0};
      }
      nuevo.contour[i].num_vertices = nv;
    }
  } catch (...) {
    Free_Polygon(&nuevo);
    throw;
  }
  *pol_ = nuevo;
}

void Tgpc_polygon::Pon_Vertice(int i, int j, const vector2D& p) {
  pol_->contour[i].vertex[j] = ClipVertex{p.x, p.y};
}

int Tgpc_polygon::Num_Contornos() const { return pol_ ? pol_->num_contours : 0; }

int Tgpc_polygon::Num_Vertices(int i) const { return pol_ ? pol_->contour[i].num_vertices : 0; }

bool Tgpc_polygon::Es_Agujero(int i) const { return pol_ && pol_->hole && pol_->hole[i] != 0; }

void Tgpc_polygon::Vertice(int i, int j, vector2D& out) const {
  const ClipVertex& v = pol_->contour[i].vertex[j];
  out = vector2D(v.x, v.y);
}

void Tgpc_polygon::Desplaza(double distancia) {
  for (int32_t c = 0; c < pol_->num_contours; ++c) {
    ClipContour& k = pol_->contour[c];
    // The unchanged contour, to take every bisector from while it is rewritten.
    TPoligono2D copia;
    for (int32_t i = 0; i < k.num_vertices; ++i) copia.Puntos.Inserta(vector2D(k.vertex[i].x, k.vertex[i].y));
    vector2D d;
    for (int32_t i = 0; i < k.num_vertices; ++i) {
      Bisectriz_Exterior(copia, i, d);
      d.Normaliza();
      const vector2D& p = copia.Puntos.Elem(i);
      // The distance is measured along the bisector, not across the edges: with distancia 1 the
      // corner (10, 10) of an upright square goes to about (10.71, 10.71), so its edges move out
      // by 0.71.
      k.vertex[i] = ClipVertex{p.x + d.x * distancia, p.y + d.y * distancia};
    }
  }
}

void Tgpc_polygon::Desde_Rectangulo(const TRectangulo2D& r) {
  int cuatro = 4;
  Reserva(1, &cuatro);
  Pon_Vertice(0, 0, vector2D(r.xIzq, r.yInf));
  Pon_Vertice(0, 1, vector2D(r.xDer, r.yInf));
  Pon_Vertice(0, 2, vector2D(r.xDer, r.ySup));
  Pon_Vertice(0, 3, vector2D(r.xIzq, r.ySup));
}

void Tgpc_polygon::Rectangulo(TRectangulo2D& r) const {
  bool primero = true;
  for (int32_t c = 0; c < pol_->num_contours; ++c) {
    const ClipContour& k = pol_->contour[c];
    for (int32_t i = 0; i < k.num_vertices; ++i) {
      const ClipVertex& v = k.vertex[i];
      // The flag spans the contours, so the first vertex found seeds the box even when earlier
      // contours are empty.
      if (primero) {
        r.xIzq = r.xDer = v.x;
        r.ySup = r.yInf = v.y;
        primero = false;
      } else {
        r.Incluye_Punto(v.x, v.y);
      }
    }
  }
}
