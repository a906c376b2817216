/*
 * Cuts geometry down to a box in doubles, with no state kept between calls. The segment is clipped
 * by narrowing one parameter interval side by side, the polygon by feeding the output of one
 * half-plane pass into the next.
 */
#include "Recorte_ig.h"

bool Recorta_Segmento_Caja(vector2D& a, vector2D& b, const TCajaRecorte& caja) {
  double t0 = 0.0, t1 = 1.0;
  double dx = b.x - a.x, dy = b.y - a.y;
  // Liang-Barsky: each side limits the parameter range of the inside part.
  auto limita = [&](double p, double q) {
    // A zero p means the segment runs parallel to this side, so q alone decides and the division
    // is avoided.
    if (p == 0.0) return q >= 0.0;
    double r = q / p;
    if (p < 0.0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
    return true;
  };
  if (!limita(-dx, a.x - caja.x0) || !limita(dx, caja.x1 - a.x) || !limita(-dy, a.y - caja.y0) ||
      !limita(dy, caja.y1 - a.y))
    return false;
  // Both new ends are measured from the original start, and an end that was not cut keeps its
  // exact coordinates.
  vector2D ini = a;
  if (t1 < 1.0) b = vector2D(ini.x + t1 * dx, ini.y + t1 * dy);
  if (t0 > 0.0) a = vector2D(ini.x + t0 * dx, ini.y + t0 * dy);
  return true;
}

namespace {

// One Sutherland-Hodgman pass against the half-plane where coordinate `eje`
// (0 x, 1 y) is >= limite (mayor) or <= limite.
void Pasada(const std::vector<vector2D>& ent, std::vector<vector2D>& sal, int eje, double limite, bool mayor) {
  sal.clear();
  size_t n = ent.size();
  if (n == 0) return;
  auto coord = [eje](const vector2D& p) { return eje == 0 ? p.x : p.y; };
  auto dentro = [&](const vector2D& p) { return mayor ? coord(p) >= limite : coord(p) <= limite; };
  auto corte = [&](const vector2D& p, const vector2D& q) {
    // Called only for points on opposite sides of the limit, so the divisor is not zero.
    double t = (limite - coord(p)) / (coord(q) - coord(p));
    vector2D r(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
    if (eje == 0)
      r.x = limite;
    else
      r.y = limite;
    return r;
  };
  // Starting from the last vertex makes the closing edge count too.
  vector2D prev = ent[n - 1];
  bool prev_dentro = dentro(prev);
  for (size_t i = 0; i < n; ++i) {
    const vector2D& cur = ent[i];
    bool cur_dentro = dentro(cur);
    if (cur_dentro) {
      if (!prev_dentro) sal.push_back(corte(prev, cur));
      sal.push_back(cur);
    } else if (prev_dentro) {
      sal.push_back(corte(prev, cur));
    }
    prev = cur;
    prev_dentro = cur_dentro;
  }
}

}  // namespace

std::vector<vector2D> Recorta_Poligono_Caja(const vector2D* puntos, int n, const TCajaRecorte& caja) {
  std::vector<vector2D> a(puntos, puntos + (n > 0 ? n : 0)), b;
  Pasada(a, b, 0, caja.x0, true);
  Pasada(b, a, 0, caja.x1, false);
  Pasada(a, b, 1, caja.y0, true);
  Pasada(b, a, 1, caja.y1, false);
  // After four passes the result is back in a.
  if (a.size() < 3) a.clear();
  return a;
}
