/*
 * Lays a grid over the bounding box of a chain of points and lists, for each cell, the segments
 * whose own boxes touch it. Construye fills the grid; the two searches turn their query into cells
 * through Celda, gather the lists of those cells, then sort them and drop the repeats left by
 * segments that span several cells. The lists lie end to end in segmentos_, and inicio_ tells
 * where each one begins.
 */
#include "Indice_segmentos.h"

#include <algorithm>
#include <cmath>

namespace {
int Limita(long long v, int n) { return int(std::clamp<long long>(v, 0, n - 1)); }
}  // namespace

void TIndiceSegmentos::Celda(const vector2D& p, int& cx, int& cy) const {
  // Clamping puts a point on the far edge, which would compute as cell celdas_x_, in the last
  // column, and points outside the grid in a border cell.
  cx = Limita((long long)std::floor((p.x - x0_) / ancho_), celdas_x_);
  cy = Limita((long long)std::floor((p.y - y0_) / alto_), celdas_y_);
}

void TIndiceSegmentos::Construye(const std::vector<vector2D>& p) {
  inicio_.clear();
  segmentos_.clear();
  celdas_x_ = celdas_y_ = 0;
  const size_t n = p.size();
  if (n < 2) return;
  double x1 = p[0].x, y1 = p[0].y;
  x0_ = x1;
  y0_ = y1;
  for (const vector2D& v : p) {
    x0_ = std::min(x0_, v.x);
    y0_ = std::min(y0_, v.y);
    x1 = std::max(x1, v.x);
    y1 = std::max(y1, v.y);
  }
  // celdas_x_ is still 0 here, so an extent that is not finite leaves the index empty.
  if (!std::isfinite(x0_) || !std::isfinite(y0_) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // About one segment per cell, in cells as square as the extent allows.
  const double w = x1 - x0_, h = y1 - y0_;
  const double celdas = std::clamp(double(n), 1.0, 4.0e6);
  // For 100 points over 200 by 50 the side is sqrt(10000 / 100) = 10, which gives 20 by 5 cells. A
  // chain with no area takes its side from its length, and one whose points coincide takes 1.
  double lado = std::sqrt(std::max(w * h, 0.0) / celdas);
  if (!(lado > 0)) lado = std::max(w, h) / celdas;
  if (!(lado > 0)) lado = 1;
  celdas_x_ = int(std::clamp(std::ceil(w / lado), 1.0, 4096.0));
  celdas_y_ = int(std::clamp(std::ceil(h / lado), 1.0, 4096.0));
  ancho_ = w > 0 ? w / celdas_x_ : 1;
  alto_ = h > 0 ? h / celdas_y_ : 1;

  const size_t total = size_t(celdas_x_) * size_t(celdas_y_);
  // A counting sort: cell c is counted at c + 1, so the running sum turns counts 2, 0, 3 into
  // starts 0, 2, 2, 5. The second pass advances cuenta as write positions, which is why inicio_
  // takes its copy before it.
  std::vector<uint32_t> cuenta(total + 1, 0);
  auto recorre = [&](auto&& f) {
    for (size_t i = 1; i < n; ++i) {
      int ax, ay, bx, by;
      Celda(p[i - 1], ax, ay);
      Celda(p[i], bx, by);
      for (int cy = std::min(ay, by); cy <= std::max(ay, by); ++cy)
        for (int cx = std::min(ax, bx); cx <= std::max(ax, bx); ++cx) f(size_t(cy) * celdas_x_ + cx, int(i));
    }
  };
  recorre([&](size_t c, int) { ++cuenta[c + 1]; });
  for (size_t c = 0; c < total; ++c) cuenta[c + 1] += cuenta[c];
  inicio_ = cuenta;
  segmentos_.resize(inicio_[total]);
  recorre([&](size_t c, int i) { segmentos_[cuenta[c]++] = i; });
}

void TIndiceSegmentos::Anyade_Celda(int cx, int cy, std::vector<int>& out) const {
  const size_t c = size_t(cy) * celdas_x_ + cx;
  out.insert(out.end(), segmentos_.begin() + inicio_[c], segmentos_.begin() + inicio_[c + 1]);
}

bool TIndiceSegmentos::Segmentos_Cerca(const vector2D& q, double r, std::vector<int>& out) const {
  // Written this way, the test turns away a NaN radius as well as a negative one.
  if (Vacio() || !(r >= 0)) return false;
  const double x1 = x0_ + ancho_ * celdas_x_, y1 = y0_ + alto_ * celdas_y_;
  out.clear();
  // Without this, Celda would clamp a distant square to the border cells and return their
  // segments.
  if (q.x + r < x0_ || q.x - r > x1 || q.y + r < y0_ || q.y - r > y1) return true;
  int ax, ay, bx, by;
  Celda(vector2D(q.x - r, q.y - r), ax, ay);
  Celda(vector2D(q.x + r, q.y + r), bx, by);
  // Gives up above a quarter of the cells: in a grid of 20 by 5, 25 cells are searched and 26 are
  // not.
  if (double(bx - ax + 1) * double(by - ay + 1) * 4 > double(celdas_x_) * celdas_y_) return false;
  for (int cy = ay; cy <= by; ++cy)
    for (int cx = ax; cx <= bx; ++cx) Anyade_Celda(cx, cy, out);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

void TIndiceSegmentos::Segmentos_En_Recta(const vector2D& a, const vector2D& b, std::vector<int>& out) const {
  out.clear();
  if (Vacio()) return;
  // Column by column, the rows the line passes between the column's sides
  // (a cell wider each way, so that rounding never loses a segment).
  int ax, ay, bx, by;
  Celda(a, ax, ay);
  Celda(b, bx, by);
  const int c0 = std::min(ax, bx), c1 = std::max(ax, bx);
  const double dx = b.x - a.x, dy = b.y - a.y;
  for (int cx = c0; cx <= c1; ++cx) {
    double ya, yb;
    // A vertical line has no slope to divide by, so its whole height is taken.
    if (std::fabs(dx) < 1e-300) {
      ya = a.y;
      yb = b.y;
    } else {
      // The column's sides are cut to the ends of a-b, so the line is not extended beyond them.
      const double xl = std::max(x0_ + ancho_ * cx, std::min(a.x, b.x));
      const double xr = std::min(x0_ + ancho_ * (cx + 1), std::max(a.x, b.x));
      ya = a.y + (xl - a.x) / dx * dy;
      yb = a.y + (xr - a.x) / dx * dy;
    }
    int r0, r1, basura;
    Celda(vector2D(x0_, std::min(ya, yb)), basura, r0);
    Celda(vector2D(x0_, std::max(ya, yb)), basura, r1);
    for (int cy = std::max(r0 - 1, 0); cy <= std::min(r1 + 1, celdas_y_ - 1); ++cy)
      for (int k = std::max(cx - 1, 0); k <= std::min(cx + 1, celdas_x_ - 1); ++k) Anyade_Celda(k, cy, out);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}
