#include "Poligono2d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>


TPoligono2D::TPoligono2D() : Puntos(1000, 1000) {}

TPoligono2D::TPoligono2D(const vector2D& a, const vector2D& b, const vector2D& c, const vector2D& d)
    : Puntos(5, 100) {
  Puntos.Inserta(a);
  Puntos.Inserta(b);
  Puntos.Inserta(c);
  Puntos.Inserta(d);
}

TPoligono2D::TPoligono2D(const VectorI<vector2D>& puntos) : TPoligono2D() { Copia(puntos); }

void TPoligono2D::Copia(const VectorI<vector2D>& puntos) {
  if (&puntos == &Puntos) return;
  Puntos.Vacia();
  for (const vector2D* p : puntos)
    if (p) Puntos.Inserta(*p);
}

namespace {

// The ring's points in order, empty slots left out.
std::vector<const vector2D*> Puntos_De(const TPoligono2D& anillo) {
  std::vector<const vector2D*> v;
  v.reserve(static_cast<size_t>(anillo.Puntos.Num_Elems()));
  for (const vector2D* p : anillo.Puntos)
    if (p) v.push_back(p);
  return v;
}

}  // namespace

bool Lado_Interior(const vector2D& p, int eje, double valor, int lado) {
  const double c = eje == 0 ? p.x : p.y;
  return (c > valor) != (lado < 0);
}

bool Corte_Eje(const vector2D& a, const vector2D& b, int eje, double valor, vector2D& out) {
  if (eje == 1) {
    const double d = b.y - a.y;
    if (std::fabs(d) < 1e-6) return false;
    out = vector2D(a.x + (b.x - a.x) * (valor - a.y) / d, valor);
  } else {
    const double d = b.x - a.x;
    if (std::fabs(d) < 1e-6) return false;
    out = vector2D(valor, a.y + (b.y - a.y) * (valor - a.x) / d);
  }
  return true;
}

void Recorta_Semiplano(int eje, double valor, const TPoligono2D& anillo, int lado,
                       VectorP<TPoligono2D>& lista) {
  const std::vector<const vector2D*> puntos = Puntos_De(anillo);
  if (puntos.size() < 2) return;
  auto salida = std::make_unique<TPoligono2D>();
  const vector2D* prev = puntos.back();
  bool prev_in = Lado_Interior(*prev, eje, valor, lado);
  vector2D corte;
  for (const vector2D* cur : puntos) {
    const bool cur_in = Lado_Interior(*cur, eje, valor, lado);
    if (cur_in) {
      if (!prev_in && Corte_Eje(*cur, *prev, eje, valor, corte)) salida->Puntos.Inserta(corte);
      salida->Puntos.Inserta(*cur);
    } else if (prev_in && Corte_Eje(*cur, *prev, eje, valor, corte)) {
      salida->Puntos.Inserta(corte);
    }
    prev = cur;
    prev_in = cur_in;
  }
  if (salida->Puntos.Num_Elems() > 0) {
    lista.Inserta(salida.get());
    salida.release();
  }
}

void Recorta_Semiplano_Lista(int eje, double valor, VectorP<TPoligono2D>& lista, int lado) {
  VectorP<TPoligono2D> nueva(100, 100, true);
  for (const TPoligono2D* p : lista)
    if (p) Recorta_Semiplano(eje, valor, *p, lado, nueva);
  lista.Intercambia(nueva);
  // `nueva` now holds the old rings and deletes them if the list owned them.
}

bool Recorta_Rectangulo(const TPoligono2D& anillo, const TRectangulo2D& r,
                        VectorP<TPoligono2D>& lista) {
  // The copy made here must be owned by the list whatever the list was.
  auto copia = std::make_unique<TPoligono2D>();
  copia->Copia(anillo.Puntos);
  lista.Vacia();
  VectorP<TPoligono2D> propia(100, 100, true);
  lista.Intercambia(propia);
  lista.Inserta(copia.get());
  copia.release();
  Recorta_Semiplano_Lista(1, r.yInf, lista, +1);
  Recorta_Semiplano_Lista(1, r.ySup, lista, -1);
  Recorta_Semiplano_Lista(0, r.xIzq, lista, +1);
  Recorta_Semiplano_Lista(0, r.xDer, lista, -1);
  return lista.Num_Elems() > 0;
}

void Bisectriz_Vertice(const TPoligono2D& anillo, int k, vector2D& d) {
  const std::vector<const vector2D*> puntos = Puntos_De(anillo);
  const int n = static_cast<int>(puntos.size());
  if (n == 0 || k < 0 || k >= n) {
    d = vector2D(0, 0);
    return;
  }
  const vector2D& prev = *puntos[static_cast<size_t>(k == 0 ? n - 1 : k - 1)];
  const vector2D& next = *puntos[static_cast<size_t>(k == n - 1 ? 0 : k + 1)];
  const vector2D& cur = *puntos[static_cast<size_t>(k)];
  vector2D u = cur.Resta(prev);
  vector2D v = cur.Resta(next);
  u.Normaliza();
  v.Normaliza();
  d = u.Suma(v);
  // Rounding may put the cross product of two unit vectors just outside [-1, 1].
  const double s = std::clamp(u.Producto_Vectorial(v), -1.0, 1.0);
  if (s < 0.99999999999 && std::asin(s) < 0.0001) d = u.Perpendicular();
  d.Normaliza();
}

void Bisectriz_Exterior(const TPoligono2D& anillo, int k, vector2D& d) {
  Bisectriz_Vertice(anillo, k, d);
  const std::vector<const vector2D*> puntos = Puntos_De(anillo);
  if (k < 0 || k >= static_cast<int>(puntos.size())) return;
  const vector2D prueba = puntos[static_cast<size_t>(k)]->Suma(d.Multiplica(0.0001));
  if (Punto_Interior(anillo, prueba)) d = d.Opuesto();
}

bool Punto_Interior(const TPoligono2D& anillo, const vector2D& p) {
  const std::vector<const vector2D*> puntos = Puntos_De(anillo);
  const size_t n = puntos.size();
  if (n < 3) return false;
  // Crossings of a ray towards +x, each edge taken as half-open in y, so a ray
  // through a vertex counts it once (a segment towards a fixed far point would
  // miss crossings that pass exactly through a vertex, as through a square's
  // corner from its centre).
  bool dentro = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const vector2D& a = *puntos[i];
    const vector2D& b = *puntos[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
      dentro = !dentro;
  }
  return dentro;
}
