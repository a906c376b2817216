// Exact output of the clipper: contours, their order, their vertex order and
// every coordinate's bits, for inputs with many crossings, coincident edges and
// self-crossing rings. The figures were recorded from the clipper as it stood
// before its sweep was made faster; a change of the sweep that moves a single
// vertex or contour shows here. Inputs are built with arithmetic only (no
// library trigonometry), so they are the same on every IEEE platform.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "Gpc.h"
#include "Gpc_util.h"
#include "Tiras_triangulos.h"

using gpct::Anillo;
using gpct::Poli;

namespace {

struct Huella {
  int32_t contornos;
  long vertices;
  uint64_t hash;
};

void Mezcla(uint64_t& h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    h ^= b[i];
    h *= 1099511628211ull;
  }
}

Huella Huella_De(const ClipPolygon& p, bool con_huecos) {
  Huella r{p.num_contours, 0, 14695981039346656037ull};
  Mezcla(r.hash, &p.num_contours, sizeof p.num_contours);
  for (int32_t c = 0; c < p.num_contours; ++c) {
    const ClipContour& k = p.contour[c];
    const int32_t hueco = (con_huecos && p.hole) ? p.hole[c] : 0;
    Mezcla(r.hash, &k.num_vertices, sizeof k.num_vertices);
    Mezcla(r.hash, &hueco, sizeof hueco);
    Mezcla(r.hash, k.vertex, static_cast<size_t>(k.num_vertices) * sizeof(ClipVertex));
    r.vertices += k.num_vertices;
  }
  return r;
}

double Unidad(std::mt19937& g) { return static_cast<double>(g()) / 4294967296.0; }

// A ring of n vertices around (cx, cy), radii drawn from [rmin, rmax), its
// directions from the rational parametrisation of the circle.
Anillo Erizo(std::mt19937& g, int n, double cx, double cy, double rmin, double rmax) {
  Anillo a;
  for (int i = 0; i < n; ++i) {
    const double t = -8.0 + 16.0 * i / n;
    const double d = 1 + t * t;
    const double r = rmin + (rmax - rmin) * Unidad(g);
    a.emplace_back(cx + r * (1 - t * t) / d, cy + r * 2 * t / d);
  }
  return a;
}

// A ring through random points of a small integer grid: shared and collinear
// edges, crossings at vertices, horizontal edges.
Anillo Rejilla(std::mt19937& g, int n) {
  Anillo a;
  for (int i = 0; i < n; ++i) a.emplace_back(g() % 7, g() % 7);
  return a;
}

// A ring through random points: it crosses itself many times.
Anillo Enredado(std::mt19937& g, int n) {
  Anillo a;
  for (int i = 0; i < n; ++i) a.emplace_back(Unidad(g) * 10, Unidad(g) * 10);
  return a;
}

struct Par {
  const char* nombre;
  std::vector<Anillo> s, c;
};

std::vector<Par> Pares() {
  std::mt19937 g(2024);
  std::vector<Par> p;
  p.push_back({"spiky", {Erizo(g, 400, 0, 0, 0.5, 1)}, {Erizo(g, 400, 0.4, 0.3, 0.5, 1)}});
  p.push_back({"smooth", {Erizo(g, 400, 0, 0, 0.99, 1)}, {Erizo(g, 400, 0.4, 0.3, 0.99, 1)}});
  p.push_back({"grid", {Rejilla(g, 12), Rejilla(g, 9)}, {Rejilla(g, 10), Rejilla(g, 5)}});
  p.push_back({"tangled", {Enredado(g, 60)}, {Enredado(g, 60), Enredado(g, 7)}});
  return p;
}

TEST(GpcSalida, ResultsKeepTheirExactContoursAndVertexOrder) {
  struct Caso {
    int par;
    int op;
    Huella h;
  };
  const Caso casos[] = {
      {0, 0, {88, 927, 0x7216f0112cf4e170ull}},
      {0, 1, {57, 603, 0xea62de017afda494ull}},
      {0, 2, {36, 1376, 0xcff8cc0bb7291b3aull}},
      {0, 3, {57, 773, 0x15594cdb4a087bbfull}},
      {1, 0, {1, 667, 0xd1c45b18849b2845ull}},
      {1, 1, {1, 359, 0x7f496f77e95f7331ull}},
      {1, 2, {2, 804, 0xebfa4078395a5838ull}},
      {1, 3, {1, 445, 0xf7ba7f318a78c0d4ull}},
      {2, 0, {9, 91, 0xc31503d876d40dc4ull}},
      {2, 1, {11, 57, 0x95b1797221787fe4ull}},
      {2, 2, {10, 150, 0x3fbdd8a297bf186aull}},
      {2, 3, {10, 95, 0xa2e5cd57cc986db6ull}},
      {3, 0, {308, 2314, 0x70f5200bdae7efb2ull}},
      {3, 1, {315, 2252, 0x598bb89eb34c7d82ull}},
      {3, 2, {233, 4721, 0x44ee08317577cb7ull}},
      {3, 3, {295, 2469, 0x9104c69ecd52e6beull}},
  };
  const std::vector<Par> pares = Pares();
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(pares[k.par].nombre) + " op " + std::to_string(k.op));
    Poli s(pares[k.par].s), c(pares[k.par].c), r;
    Clip_Polygons(k.op, &s.p, &c.p, &r.p);
    const Huella h = Huella_De(r.p, true);
    EXPECT_EQ(h.contornos, k.h.contornos);
    EXPECT_EQ(h.vertices, k.h.vertices);
    EXPECT_EQ(h.hash, k.h.hash) << "{" << k.par << ", " << k.op << ", {" << h.contornos << ", "
                                << h.vertices << ", 0x" << std::hex << h.hash << "ull}},";
  }
}

TEST(GpcSalida, TriangleStripsKeepTheirExactVertices) {
  // The strips come from the same sweep.
  struct Caso {
    int par;
    int op;
    Huella h;
  };
  const Caso casos[] = {
      {0, 0, {474, 2257, 0xf4afa67e269addacull}},
      {0, 1, {287, 1437, 0xdc4df42ac72af4b2ull}},
      {0, 2, {914, 3651, 0x740863b5cae72b2bull}},
      {0, 3, {513, 2508, 0x668ce3d677ed72c5ull}},
      {3, 0, {1130, 4608, 0x2eeb4d35738b9full}},
      {3, 1, {1100, 4449, 0x12dfa043afb1052eull}},
      {3, 2, {3528, 11865, 0xeb53ef9d5f74edcull}},
      {3, 3, {1844, 7932, 0x2d7d738e71b04b68ull}},
  };
  const std::vector<Par> pares = Pares();
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(pares[k.par].nombre) + " op " + std::to_string(k.op));
    Poli s(pares[k.par].s), c(pares[k.par].c);
    ClipTristrip t{0, nullptr};
    Clip_Tristrips(k.op, &s.p, &c.p, &t);
    const ClipPolygon vista{t.num_strips, nullptr, t.strip};
    const Huella h = Huella_De(vista, false);
    Free_Tristrip(&t);
    EXPECT_EQ(h.contornos, k.h.contornos);
    EXPECT_EQ(h.vertices, k.h.vertices);
    EXPECT_EQ(h.hash, k.h.hash) << "{" << k.par << ", " << k.op << ", {" << h.contornos << ", "
                                << h.vertices << ", 0x" << std::hex << h.hash << "ull}},";
  }
}

}  // namespace
