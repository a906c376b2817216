/*
 * Tests Clip_Polygons, which combines a subject and a clip polygon by union, difference,
 * intersection or exclusive-or. Poli turns lists of rings into the polygon struct the clipper
 * takes, and Res runs one operation as it is constructed, so a test builds its inputs, makes a Res
 * and examines the result. Small shapes are compared vertex by vertex or by areas worked out by
 * hand, while the random tests pass their pairs to Comprueba_Par, which checks the four results
 * against each other and against sampled points. The last tests run clips in several threads and
 * make allocations fail.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "Gpc.h"
#include "Gpc_util.h"

using gpct::Anillo;
using gpct::Poli;
using gpct::Rect;

namespace {

// Both squares have area 4 and share the unit square from (1,1) to (2,2), so the areas to expect
// are 1 for the intersection, 3 for the difference, 7 for the union and 6 for the exclusive-or.
const Anillo kA = Rect(0, 0, 2, 2);
const Anillo kB = Rect(1, 1, 3, 3);

// The result of one operation, as an owning polygon.
struct Res {
  Poli r;
  Res(int op, Poli& s, Poli& c) { Clip_Polygons(op, &s.p, &c.p, &r.p); }
};

TEST(Gpc, UnionAndDifferenceWithEmptyClipGiveTheSquare) {
  for (int op : {CLIP_UNION, CLIP_DIFFERENCE}) {
    Poli s({Rect(0, 0, 1, 1)}), c;
    Res res(op, s, c);
    ASSERT_EQ(res.r.p.num_contours, 1) << op;
    // Order counts here: a ring that starts at another corner or runs the other way round fails,
    // even if it is the same shape.
    EXPECT_EQ(res.r.Anillos()[0], (Anillo{{1, 0}, {0, 0}, {0, 1}, {1, 1}})) << op;
    EXPECT_FALSE(res.r.Hueco(0));
  }
}

TEST(Gpc, OperationsOnTwoOverlappingSquares) {
  struct Caso {
    int op;
    std::vector<Anillo> esperado;
  };
  const Caso casos[] = {
      {CLIP_INTERSECTION, {{{2, 1}, {1, 1}, {1, 2}, {2, 2}}}},
      {CLIP_DIFFERENCE, {{{1, 1}, {2, 1}, {2, 0}, {0, 0}, {0, 2}, {1, 2}}}},
      {CLIP_UNION, {{{3, 1}, {2, 1}, {2, 0}, {0, 0}, {0, 2}, {1, 2}, {1, 3}, {3, 3}}}},
  };
  for (const Caso& k : casos) {
    Poli a({kA}), b({kB});
    Res res(k.op, a, b);
    EXPECT_EQ(res.r.Anillos(), k.esperado) << k.op;
    for (int c = 0; c < res.r.p.num_contours; ++c) EXPECT_FALSE(res.r.Hueco(c));
  }
  Poli a({kA}), b({kB});
  Res x(CLIP_XOR, a, b);
  // The exclusive-or is two L shapes of area 3 that touch at (2,1) and (1,2). They must come out
  // as two outer contours, not as one outline with a hole.
  ASSERT_EQ(x.r.p.num_contours, 2);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(x.r.p.contour[c].num_vertices, 6);
    EXPECT_FALSE(x.r.Hueco(c));
  }
  EXPECT_DOUBLE_EQ(gpct::Area(x.r.p), 6.0);
}

TEST(Gpc, SquareMinusInnerSquareGivesHoleThenOuterContour) {
  Poli s({Rect(0, 0, 4, 4)}), c({Rect(1, 1, 2, 2)});
  Res res(CLIP_DIFFERENCE, s, c);
  ASSERT_EQ(res.r.p.num_contours, 2);
  // The hole comes before the contour around it and runs the opposite way round. Area has to
  // subtract it: 16 - 1 = 15.
  EXPECT_TRUE(res.r.Hueco(0));
  EXPECT_EQ(res.r.Anillos()[0], (Anillo{{2, 2}, {1, 2}, {1, 1}, {2, 1}}));
  EXPECT_FALSE(res.r.Hueco(1));
  EXPECT_EQ(res.r.Anillos()[1], (Anillo{{4, 0}, {0, 0}, {0, 4}, {4, 4}}));
  EXPECT_DOUBLE_EQ(gpct::Area(res.r.p), 15.0);
}

TEST(Gpc, EmptyInputsGiveEmptyResults) {
  struct Caso {
    int op;
    bool s_vacio, c_vacio;
  };
  const Caso casos[] = {{CLIP_UNION, true, true},         {CLIP_XOR, true, true},
                        {CLIP_DIFFERENCE, true, false},   {CLIP_INTERSECTION, true, false},
                        {CLIP_INTERSECTION, false, true}};
  for (const Caso& k : casos) {
    Poli s(k.s_vacio ? std::vector<Anillo>{} : std::vector<Anillo>{kA});
    Poli c(k.c_vacio ? std::vector<Anillo>{} : std::vector<Anillo>{kB});
    Poli r({kA});  // an owned previous content must not be read
    Free_Polygon(&r.p);
    // The old arrays are already freed, so the call must treat r as output only; believing the
    // count of 7 would walk contours that are gone.
    r.p.num_contours = 7;  // garbage is overwritten
    Clip_Polygons(k.op, &s.p, &c.p, &r.p);
    EXPECT_EQ(r.p.num_contours, 0);
    EXPECT_EQ(r.p.hole, nullptr);
    EXPECT_EQ(r.p.contour, nullptr);
  }
  // Union or exclusive-or with an empty subject give the clip.
  for (int op : {CLIP_UNION, CLIP_XOR}) {
    Poli s, c({kB});
    Res res(op, s, c);
    EXPECT_DOUBLE_EQ(gpct::Area(res.r.p), 4.0);
  }
}

TEST(Gpc, FarContoursAreLeftOutAndInputsComeBackUnchanged) {
  // Only the near squares meet. The subject's far square must survive a difference, and the clip's
  // far square must take nothing away.
  Poli s({kA, Rect(100, 100, 101, 101)}), c({Rect(1, 1, 3, 3), Rect(-50, -50, -49, -49)});
  const auto s_antes = s.Anillos();
  const auto c_antes = c.Anillos();
  {
    Res res(CLIP_INTERSECTION, s, c);
    EXPECT_DOUBLE_EQ(gpct::Area(res.r.p), 1.0);
  }
  {
    Res res(CLIP_DIFFERENCE, s, c);
    EXPECT_DOUBLE_EQ(gpct::Area(res.r.p), 4.0);  // 3 + the far unit square
  }
  EXPECT_EQ(s.Anillos(), s_antes);
  EXPECT_EQ(c.Anillos(), c_antes);
  // The counts are read straight from the structs, so a contour whose vertex count came back zero
  // or negative is caught.
  for (int k = 0; k < 2; ++k) {
    EXPECT_GT(s.p.contour[k].num_vertices, 0);
    EXPECT_GT(c.p.contour[k].num_vertices, 0);
  }
}

TEST(Gpc, FlatVertexChangesNothing) {
  Poli con({{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}}), sin({kA}), c({kB});
  for (int op : {CLIP_DIFFERENCE, CLIP_INTERSECTION, CLIP_XOR, CLIP_UNION}) {
    Res r1(op, con, c), r2(op, sin, c);
    EXPECT_EQ(r1.r.Anillos(), r2.r.Anillos()) << op;
  }
}

TEST(Gpc, SquareGivenTwiceCoversNothing) {
  Poli s({kA, kA}), c({kB}), vacio;
  for (int op : {CLIP_DIFFERENCE, CLIP_INTERSECTION, CLIP_XOR, CLIP_UNION}) {
    Res solo(op, s, vacio);
    EXPECT_EQ(solo.r.p.num_contours, 0) << op;
    Res con_clip(op, s, c);
    // Under the even-odd rule a point inside both copies counts as outside, so the subject covers
    // nothing: union and exclusive-or leave the clip's area of 4, the other two leave nothing.
    const double esperado = (op == CLIP_UNION || op == CLIP_XOR) ? 4.0 : 0.0;
    EXPECT_DOUBLE_EQ(gpct::Area(con_clip.r.p), esperado) << op;
  }
}

TEST(Gpc, UnionWithItselfGivesThePolygon) {
  Poli a({{{0, 0}, {4, 0}, {4, 3}, {2, 1}, {0, 3}}});
  // Subject and clip are the same object, so every edge coincides with its twin. The area is the 4
  // by 3 box less the notch, 12 - 4 = 8.
  Res res(CLIP_UNION, a, a);
  ASSERT_EQ(res.r.p.num_contours, 1);
  EXPECT_DOUBLE_EQ(gpct::Area(res.r.p), 8.0);
  EXPECT_EQ(res.r.p.contour[0].num_vertices, 5);
}

TEST(Gpc, ResultMayBeEitherInput) {
  {
    Poli a({kA}), b({kB});
    // The result pointer is the subject's own, so the subject's contours must not be replaced
    // while the clipper still needs them.
    Clip_Polygons(CLIP_INTERSECTION, &a.p, &b.p, &a.p);
    EXPECT_EQ(a.Anillos(), (std::vector<Anillo>{{{2, 1}, {1, 1}, {1, 2}, {2, 2}}}));
    EXPECT_EQ(b.Anillos(), (std::vector<Anillo>{kB}));
  }
  {
    Poli a({kA}), b({kB});
    Clip_Polygons(CLIP_UNION, &a.p, &b.p, &b.p);
    EXPECT_DOUBLE_EQ(gpct::Area(b.p), 7.0);
    ASSERT_NE(b.p.hole, nullptr);
  }
  {
    Poli a({kA}), b;
    Clip_Polygons(CLIP_INTERSECTION, &a.p, &b.p, &a.p);  // empty result without a sweep
    EXPECT_EQ(a.p.num_contours, 0);
  }
}

TEST(Gpc, DegenerateContoursGiveNoOutput) {
  const std::vector<Anillo> casos = {
      {{0, 0}, {1, 1}},                  // two points
      {{0, 0}, {1, 1}, {2, 2}},          // collinear
      {{0, 0}, {2, 0}, {1, 0}},          // flat
      {{3, 3}, {3, 3}, {3, 3}, {3, 3}},  // one point repeated
      {{0, 0}, {2, 2}, {0, 0}, {2, 2}},  // back and forth
  };
  for (const Anillo& a : casos) {
    for (int op : {CLIP_UNION, CLIP_XOR, CLIP_DIFFERENCE}) {
      Poli s({a}), c;
      Res res(op, s, c);
      EXPECT_EQ(res.r.p.num_contours, 0);
    }
    // Against a real square the degenerate ring changes nothing.
    Poli s({kA}), c({a});
    Res res(CLIP_UNION, s, c);
    EXPECT_DOUBLE_EQ(gpct::Area(res.r.p), 4.0);
  }
}

TEST(Gpc, RepeatedPointsAndCollinearEdgesKeepTheArea) {
  // This is kA with some points doubled and the middle of each side added. Of those, (2,1) and
  // (1,2) are also where kB's edges cross it, so crossings fall on existing vertices.
  Poli s({{{0, 0}, {0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 2}, {0, 1}}});
  Poli c({kB});
  Res i(CLIP_INTERSECTION, s, c), u(CLIP_UNION, s, c);
  EXPECT_DOUBLE_EQ(gpct::Area(i.r.p), 1.0);
  EXPECT_DOUBLE_EQ(gpct::Area(u.r.p), 7.0);
}

TEST(Gpc, SelfCrossingRingFollowsEvenOdd) {
  // A bow tie: two triangles of area 1 each meeting at (1,1).
  Poli s({{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}), vacio, c({Rect(0, 0, 1, 2)});
  Res u(CLIP_UNION, s, vacio);
  EXPECT_NEAR(gpct::Area(u.r.p), 2.0, 1e-12);
  Res i(CLIP_INTERSECTION, s, c);
  EXPECT_NEAR(gpct::Area(i.r.p), 1.0, 1e-12);
  // A pentagram: the inner pentagon is covered twice and so left out.
  Anillo estrella;
  for (int k = 0; k < 5; ++k) {
    // Each step turns 144 degrees, so successive points skip a corner of the regular pentagon and
    // the edges cross.
    const double t = M_PI / 2 + k * 4 * M_PI / 5;
    estrella.emplace_back(std::cos(t), std::sin(t));
  }
  Poli p({estrella});
  Res e(CLIP_UNION, p, vacio);
  const double ri = std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);  // inner pentagon
  // Five tips, each half base times height. With ri about 0.382 the base is 0.449 and the height
  // 0.691, which gives about 5 * 0.155 = 0.776.
  const double puntas = 5 * 0.5 * (2 * ri * std::sin(M_PI / 5)) * (1 - ri * std::cos(M_PI / 5));
  EXPECT_NEAR(gpct::Area(e.r.p), puntas, 1e-12);
  for (int k = 0; k < e.r.p.num_contours; ++k) EXPECT_FALSE(e.r.Hueco(k));
}

TEST(Gpc, HugeTinyAndNonFiniteCoordinates) {
  // Products of two coordinates underflow to zero at 1e-300 and overflow at 1e300. The largest
  // scale is a quarter of DBL_MAX because 3 * escala must stay finite.
  for (double escala : {1e-300, 1e-5, 1e100, 1e300, 1e307, DBL_MAX / 4}) {
    Poli a({{{0, 0}, {2 * escala, 0}, {2 * escala, 2 * escala}, {0, 2 * escala}}});
    Poli b({{{escala, escala}, {3 * escala, escala}, {3 * escala, 3 * escala}, {escala, 3 * escala}}});
    Res i(CLIP_INTERSECTION, a, b);
    ASSERT_EQ(i.r.p.num_contours, 1) << escala;
    for (int k = 0; k < 4; ++k) {
      const ClipVertex v = i.r.p.contour[0].vertex[k];
      EXPECT_TRUE(v.x == escala || v.x == 2 * escala) << escala;
      EXPECT_TRUE(v.y == escala || v.y == 2 * escala) << escala;
    }
  }
  // A sliver whose slope overflows and a ring spanning the whole double range.
  Poli sliver({{{-DBL_MAX, 0}, {DBL_MAX, 1e-300}, {DBL_MAX, 1}, {-DBL_MAX, 1}}});
  Poli ancho({{{-DBL_MAX, -DBL_MAX}, {DBL_MAX, -DBL_MAX}, {0, DBL_MAX}}});
  for (int op : {CLIP_DIFFERENCE, CLIP_INTERSECTION, CLIP_XOR, CLIP_UNION}) {
    Res r(op, sliver, ancho);
    // Only finiteness is checked here, not the shape. DBL_MAX - (-DBL_MAX) is already infinite, so
    // a width computed directly could put an infinity or a NaN into a vertex.
    for (int c = 0; c < r.r.p.num_contours; ++c)
      for (int k = 0; k < r.r.p.contour[c].num_vertices; ++k) {
        EXPECT_TRUE(std::isfinite(r.r.p.contour[c].vertex[k].x));
        EXPECT_TRUE(std::isfinite(r.r.p.contour[c].vertex[k].y));
      }
  }
  // Rings with a coordinate that is not a number take no part.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Poli malo({{{0, 0}, {nan, 0}, {1, 1}}, {{0, 0}, {inf, 0}, {1, 1}}, kA}), vacio;
  Res r(CLIP_UNION, malo, vacio);
  EXPECT_DOUBLE_EQ(gpct::Area(r.r.p), 4.0);
}

TEST(Gpc, UnknownOperationIsRejected) {
  Poli a({kA}), b({kB}), r;
  EXPECT_THROW(Clip_Polygons(7, &a.p, &b.p, &r.p), std::invalid_argument);
  EXPECT_EQ(a.Anillos(), (std::vector<Anillo>{kA}));
}

// Checks one pair: the four results against inclusion-exclusion, and sampled
// points against the even-odd membership of the inputs.
void Comprueba_Par(Poli& a, Poli& b, std::mt19937& g, double tol_rel, const std::string& que) {
  Poli vacio;
  // A union with nothing reduces each input to the region it covers under the even-odd rule, so A
  // and B are right for rings that overlap or cross themselves.
  Res ra(CLIP_UNION, a, vacio), rb(CLIP_UNION, b, vacio);
  Res d(CLIP_DIFFERENCE, a, b), i(CLIP_INTERSECTION, a, b), x(CLIP_XOR, a, b),
      u(CLIP_UNION, a, b);
  const double A = gpct::Area(ra.r.p), B = gpct::Area(rb.r.p);
  const double D = gpct::Area(d.r.p), I = gpct::Area(i.r.p), X = gpct::Area(x.r.p),
               U = gpct::Area(u.r.p);
  // The fixed 1e-12 keeps the tolerance above zero when neither input covers any area. For kA and
  // kB the checks read U = 4 + 4 - 1 = 7, D = 4 - 1 = 3 and X = 7 - 1 = 6.
  const double tol = tol_rel * (A + B) + 1e-12;
  ASSERT_NEAR(U, A + B - I, tol) << que;
  ASSERT_NEAR(D, A - I, tol) << que;
  ASSERT_NEAR(X, U - I, tol) << que;
  ASSERT_GE(I, -tol) << que;

  // Sample points away from every edge.
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (Poli* p : {&a, &b})
    for (int c = 0; c < p->p.num_contours; ++c)
      for (int k = 0; k < p->p.contour[c].num_vertices; ++k) {
        xmin = std::min(xmin, p->p.contour[c].vertex[k].x);
        xmax = std::max(xmax, p->p.contour[c].vertex[k].x);
        ymin = std::min(ymin, p->p.contour[c].vertex[k].y);
        ymax = std::max(ymax, p->p.contour[c].vertex[k].y);
      }
  std::uniform_real_distribution<double> ux(xmin, xmax), uy(ymin, ymax);
  // On a box 6 wide the margin is 6e-7. Closer to an edge than that, rounding could decide the
  // side, so the point is skipped and fewer than 60 may be tested.
  const double margen = 1e-7 * std::max(xmax - xmin, ymax - ymin);
  for (int n = 0; n < 60; ++n) {
    const double px = ux(g), py = uy(g);
    if (gpct::Distancia_Borde(a.p, px, py) < margen || gpct::Distancia_Borde(b.p, px, py) < margen)
      continue;
    const bool ina = gpct::Dentro(a.p, px, py), inb = gpct::Dentro(b.p, px, py);
    bool cerca = false;
    // Crossing points are rounded, so a result's edges can lie slightly off the input edges;
    // points near them are skipped too.
    for (Res* r : {&d, &i, &x, &u}) cerca |= gpct::Distancia_Borde(r->r.p, px, py) < margen;
    if (cerca) continue;
    ASSERT_EQ(gpct::Dentro(d.r.p, px, py), ina && !inb) << que << " at " << px << "," << py;
    ASSERT_EQ(gpct::Dentro(i.r.p, px, py), ina && inb) << que << " at " << px << "," << py;
    ASSERT_EQ(gpct::Dentro(x.r.p, px, py), ina != inb) << que << " at " << px << "," << py;
    ASSERT_EQ(gpct::Dentro(u.r.p, px, py), ina || inb) << que << " at " << px << "," << py;
  }
}

TEST(GpcRandom, StarPolygonPairsObeyInclusionExclusion) {
  // Comprueba_Par draws its sample points from this same generator, so changing the number of
  // samples, or one pair, changes the pairs that follow.
  std::mt19937 g(12345);
  std::uniform_int_distribution<int> nv(3, 60);
  std::uniform_real_distribution<double> centro(-1, 1);
  for (int t = 0; t < 300; ++t) {
    std::vector<Anillo> sa = {gpct::Estrella(g, nv(g), centro(g), centro(g), 0.2, 2)};
    std::vector<Anillo> sb = {gpct::Estrella(g, nv(g), centro(g), centro(g), 0.2, 2)};
    if (t % 3 == 0) sa.push_back(gpct::Estrella(g, nv(g), centro(g), centro(g), 0.1, 0.6));
    Poli a(sa), b(sb);
    Comprueba_Par(a, b, g, 1e-9, "star pair " + std::to_string(t));
  }
}

TEST(GpcRandom, SelfCrossingGridPolygonsObeyInclusionExclusion) {
  // Small integer grids make coincident vertices, shared and collinear edges,
  // crossings at vertices and several edges crossing at one point.
  std::mt19937 g(777);
  std::uniform_int_distribution<int> nv(3, 12), coord(0, 6), ncont(1, 3);
  for (int t = 0; t < 1500; ++t) {
    std::vector<Anillo> s[2];
    for (auto& pol : s) {
      const int nc = ncont(g);
      for (int c = 0; c < nc; ++c) {
        Anillo a;
        const int n = nv(g);
        for (int k = 0; k < n; ++k) a.emplace_back(coord(g), coord(g));
        pol.push_back(a);
      }
    }
    Poli a(s[0]), b(s[1]);
    Comprueba_Par(a, b, g, 1e-9, "grid pair " + std::to_string(t));
  }
}

TEST(GpcRandom, LargeNoisyRings) {
  std::mt19937 g(99);
  for (int t = 0; t < 4; ++t) {
    Poli a({gpct::Estrella(g, 2000, 0, 0, 0.9, 1.0)}), b({gpct::Estrella(g, 2000, 0.5, 0.3, 0.5, 1.0)});
    Comprueba_Par(a, b, g, 1e-9, "large " + std::to_string(t));
  }
}

TEST(GpcRandom, TangledRingsOfRandomPoints) {
  // Rings through random points cross themselves hundreds of times.
  std::mt19937 g(31);
  std::uniform_real_distribution<double> u(0, 1);
  for (int t = 0; t < 6; ++t) {
    Anillo ra, rb;
    for (int k = 0; k < 60; ++k) ra.emplace_back(u(g), u(g));
    for (int k = 0; k < 60; ++k) rb.emplace_back(u(g), u(g));
    Poli a({ra}), b({rb});
    Comprueba_Par(a, b, g, 1e-9, "tangled " + std::to_string(t));
  }
}

TEST(GpcThreads, ConcurrentClipsGiveTheSameResults) {
  std::mt19937 g(8);
  std::vector<Anillo> sa, sb;
  for (int k = 0; k < 8; ++k) {
    sa.push_back(gpct::Estrella(g, 300, 0, 0, 0.5, 1));
    sb.push_back(gpct::Estrella(g, 300, 0.3, 0.1, 0.5, 1));
  }
  std::vector<double> solo(8), hilos(8);
  for (int k = 0; k < 8; ++k) {
    Poli a({sa[k]}), b({sb[k]});
    Res r(k % 4, a, b);
    solo[k] = gpct::Area(r.r.p);
  }
  std::vector<std::thread> th;
  // Each thread builds its own polygons from sa and sb, which are only read by now, and writes its
  // own element of hilos, so no lock is needed.
  for (int k = 0; k < 8; ++k)
    th.emplace_back([&, k] {
      Poli a({sa[k]}), b({sb[k]});
      Res r(k % 4, a, b);
      hilos[k] = gpct::Area(r.r.p);
    });
  for (auto& t : th) t.join();
  EXPECT_EQ(hilos, solo);
}

TEST(GpcMemory, EveryAllocationFailureThrowsAndLeaksNothing) {
  std::mt19937 g(5);
  long fallos = 0;
  // The failure comes later on each pass, until a clip completes without one. The inputs are
  // rebuilt every time because a also receives the result.
  for (long n = 0;; ++n) {
    Poli a({gpct::Estrella(g, 40, 0, 0, 0.5, 1), kB}), b({gpct::Estrella(g, 40, 0.5, 0, 0.5, 1)});
    testing::internal::CaptureStderr();
    // Armed after the inputs are built and turned off before the checks, so that only the clip
    // runs with it.
    gpc_prueba::Falla_Tras(n);
    bool lanzo = false;
    try {
      Clip_Polygons(CLIP_XOR, &a.p, &b.p, &a.p);
    } catch (const std::bad_alloc&) {
      lanzo = true;
    }
    gpc_prueba::Falla_Tras(-1);
    const std::string err = testing::internal::GetCapturedStderr();
    // The first pass without an exception ends the loop; it must print nothing and give a real
    // result.
    if (!lanzo) {
      EXPECT_EQ(err, "");
      EXPECT_GT(a.p.num_contours, 0);
      break;
    }
    ++fallos;
    EXPECT_EQ(err.rfind("gpc malloc failure: ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    // The subject, also the result, is either untouched or empty: never half built.
    EXPECT_TRUE(a.p.num_contours == 0 || a.p.num_contours == 2) << n;
    ASSERT_LT(n, 10000);
  }
  // Without this the test could pass with no failure ever injected, since the first pass would
  // simply succeed.
  EXPECT_GT(fallos, 3);
}

TEST(GpcMemory, ZeroBytesGiveNull) { EXPECT_EQ(Gpc_Asigna(0, "x"), nullptr); }

}  // namespace
