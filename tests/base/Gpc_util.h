/*
 * Turns lists of points into ClipPolygon records and measures such records. Poli copies the rings
 * into C-allocated arrays that its destructor hands to Free_Polygon, while the measuring functions
 * take a plain ClipPolygon and change nothing. Area relies on the hole flags, Dentro on edge
 * crossings alone, and Distancia_Borde treats the edges of holes and outer rings alike.
 */
#pragma once
// Helpers for the polygon clipper tests: building ClipPolygon records from
// point lists, reading them back, areas and even-odd point tests.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "Gpc.h"

namespace gpct {

using Anillo = std::vector<std::pair<double, double>>;

// An owning ClipPolygon.
struct Poli {
  ClipPolygon p{0, nullptr, nullptr};
  Poli() = default;
  explicit Poli(const std::vector<Anillo>& anillos, const std::vector<int>& huecos = {}) {
    p.num_contours = static_cast<int32_t>(anillos.size());
    if (anillos.empty()) return;
    p.contour = static_cast<ClipContour*>(std::calloc(anillos.size(), sizeof(ClipContour)));
    // Without huecos the hole pointer stays null, which Hueco and Area read as no holes.
    if (!huecos.empty()) p.hole = static_cast<int32_t*>(std::calloc(anillos.size(), sizeof(int32_t)));
    for (size_t c = 0; c < anillos.size(); ++c) {
      p.contour[c].num_vertices = static_cast<int32_t>(anillos[c].size());
      // One vertex more than needed keeps the size above zero, since malloc(0) may return null for
      // an empty ring.
      p.contour[c].vertex =
          static_cast<ClipVertex*>(std::malloc((anillos[c].size() + 1) * sizeof(ClipVertex)));
      for (size_t i = 0; i < anillos[c].size(); ++i)
        p.contour[c].vertex[i] = {anillos[c][i].first, anillos[c][i].second};
      // A non-empty huecos needs an entry for each ring.
      if (p.hole) p.hole[c] = huecos[c];
    }
  }
  ~Poli() { Free_Polygon(&p); }
  // A copy would share the arrays, and both destructors would free them.
  Poli(const Poli&) = delete;
  Poli& operator=(const Poli&) = delete;

  std::vector<Anillo> Anillos() const {
    std::vector<Anillo> r;
    for (int32_t c = 0; c < p.num_contours; ++c) {
      Anillo a;
      for (int32_t i = 0; i < p.contour[c].num_vertices; ++i)
        a.emplace_back(p.contour[c].vertex[i].x, p.contour[c].vertex[i].y);
      r.push_back(a);
    }
    return r;
  }
  bool Hueco(int c) const { return p.hole && p.hole[c]; }
};

// Signed shoelace sum: Rect(0, 0, 2, 3) gives 6, the same corners in reverse order give -6.
inline double Area_Anillo(const ClipContour& k) {
  double a = 0;
  for (int32_t i = 0; i < k.num_vertices; ++i) {
    const ClipVertex& u = k.vertex[i];
    const ClipVertex& v = k.vertex[(i + 1) % k.num_vertices];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

// Area of a clipper result: external contours minus holes.
inline double Area(const ClipPolygon& p) {
  double a = 0;
  for (int32_t c = 0; c < p.num_contours; ++c) {
    // Dropping the sign leaves the hole flag alone to decide whether a ring adds or subtracts.
    const double s = std::fabs(Area_Anillo(p.contour[c]));
    a += (p.hole && p.hole[c]) ? -s : s;
  }
  return a;
}

// Even-odd inside test over all contours.
inline bool Dentro(const ClipPolygon& p, double x, double y) {
  bool in = false;
  for (int32_t c = 0; c < p.num_contours; ++c) {
    const ClipContour& k = p.contour[c];
    for (int32_t i = 0, j = k.num_vertices - 1; i < k.num_vertices; j = i++) {
      const ClipVertex& a = k.vertex[i];
      const ClipVertex& b = k.vertex[j];
      // A vertex level with y counts as not above it, so two edges meeting there are not both
      // counted by mistake, and a horizontal edge drops out before the division by b.y - a.y.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
  }
  return in;
}

// Distance from a point to the nearest edge of a polygon.
inline double Distancia_Borde(const ClipPolygon& p, double x, double y) {
  // Stays the result when the polygon has no edges.
  double d = 1e300;
  for (int32_t c = 0; c < p.num_contours; ++c) {
    const ClipContour& k = p.contour[c];
    for (int32_t i = 0, j = k.num_vertices - 1; i < k.num_vertices; j = i++) {
      const ClipVertex& a = k.vertex[i];
      const ClipVertex& b = k.vertex[j];
      const double ex = b.x - a.x, ey = b.y - a.y;
      const double l2 = ex * ex + ey * ey;
      double t = l2 > 0 ? ((x - a.x) * ex + (y - a.y) * ey) / l2 : 0;
      // Keeps the foot of the perpendicular on the edge: from (0, 0) to (4, 0), the point (7, 4)
      // has t = 1.75, cut to 1, and lies 5 away.
      t = std::fmax(0, std::fmin(1, t));
      d = std::fmin(d, std::hypot(a.x + t * ex - x, a.y + t * ey - y));
    }
  }
  return d;
}

// A simple star-shaped ring of n vertices around (cx, cy).
inline Anillo Estrella(std::mt19937& g, int n, double cx, double cy, double rmin, double rmax) {
  std::uniform_real_distribution<double> r(rmin, rmax);
  Anillo a;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    const double rr = r(g);
    a.emplace_back(cx + rr * std::cos(t), cy + rr * std::sin(t));
  }
  return a;
}

inline Anillo Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace gpct
