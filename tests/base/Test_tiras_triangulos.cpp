/*
 * Checks the clipper's triangle strips and the text form of its polygons. Strip results go into
 * Tiras, which frees them, and are compared vertex by vertex or by total area with what
 * Clip_Polygons gives for the same operation. The text tests send polygons through Write_Polygon
 * and Read_Polygon over in-memory streams, so they need no temporary files. Another test makes
 * allocations fail at successive points until a clip succeeds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Gpc_util.h"
#include "Tiras_triangulos.h"

using gpct::Anillo;
using gpct::Poli;
using gpct::Rect;

namespace {

struct Tiras {
  // Starts empty so the destructor has defined values to free even when a clip throws before
  // filling it.
  ClipTristrip t{0, nullptr};
  ~Tiras() { Free_Tristrip(&t); }
  std::vector<Anillo> Lista() const {
    std::vector<Anillo> r;
    for (int s = 0; s < t.num_strips; ++s) {
      Anillo a;
      for (int i = 0; i < t.strip[s].num_vertices; ++i)
        a.emplace_back(t.strip[s].vertex[i].x, t.strip[s].vertex[i].y);
      r.push_back(a);
    }
    return r;
  }
  // Sum of the triangles' areas: equal to the region's area only when the
  // triangles neither overlap nor leave gaps.
  double Area() const {
    double a = 0;
    for (int s = 0; s < t.num_strips; ++s) {
      const ClipContour& k = t.strip[s];
      // Each three consecutive vertices form a triangle, so n vertices give n - 2; with fewer than
      // three the loop does not run.
      for (int i = 0; i + 2 < k.num_vertices; ++i) {
        const ClipVertex &p = k.vertex[i], &q = k.vertex[i + 1], &r = k.vertex[i + 2];
        // Winding alternates along a strip, hence fabs. For (0,0) (1,0) (0,1) (1,1) the cross
        // products are 1 and -1: signed they cancel, while their absolute halves add up to 1.
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
      }
    }
    return a;
  }
};

TEST(Tristrips, SquareIsOneStripOfTwoTriangles) {
  Poli s({Rect(0, 0, 1, 1)});
  Tiras r;
  Polygon_To_Tristrips(&s.p, &r.t);
  EXPECT_EQ(r.Lista(), (std::vector<Anillo>{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}));
}

TEST(Tristrips, SquareMinusSquareGivesFourStripsInOrder) {
  Poli s({Rect(0, 0, 4, 4)}), c({Rect(1, 1, 2, 2)});
  Tiras r;
  Clip_Tristrips(CLIP_DIFFERENCE, &s.p, &c.p, &r.t);
  // The hole splits the square into bands from low to high y, with areas 4, then 1 and 2 beside
  // the hole, then 8: 15 in total, or 16 - 1.
  EXPECT_EQ(r.Lista(), (std::vector<Anillo>{{{0, 0}, {4, 0}, {0, 1}, {4, 1}},
                                           {{0, 1}, {1, 1}, {0, 2}, {1, 2}},
                                           {{2, 1}, {4, 1}, {2, 2}, {4, 2}},
                                           {{0, 2}, {4, 2}, {0, 4}, {4, 4}}}));
  EXPECT_DOUBLE_EQ(r.Area(), 15.0);
}

TEST(Tristrips, EmptyResultHasNoStrips) {
  Poli a({Rect(0, 0, 1, 1)}), b({Rect(5, 5, 6, 6)});
  Tiras r;
  r.t.num_strips = 3;  // garbage is overwritten
  Clip_Tristrips(CLIP_INTERSECTION, &a.p, &b.p, &r.t);
  EXPECT_EQ(r.t.num_strips, 0);
  EXPECT_EQ(r.t.strip, nullptr);
}

TEST(Tristrips, RandomPairsTileTheirRegionExactly) {
  // The fixed seed repeats the same pairs on each run of a build, so the pair number in a failure
  // message finds the case again.
  std::mt19937 g(2024);
  std::uniform_int_distribution<int> nv(3, 40), coord(0, 8);
  std::uniform_real_distribution<double> centro(-1, 1);
  for (int t = 0; t < 400; ++t) {
    std::vector<Anillo> sa, sb;
    if (t % 2) {
      sa = {gpct::Estrella(g, nv(g), centro(g), centro(g), 0.2, 2)};
      sb = {gpct::Estrella(g, nv(g), centro(g), centro(g), 0.2, 2),
            gpct::Estrella(g, nv(g), centro(g), centro(g), 0.1, 0.5)};
    } else {
      // Even rounds draw 3 to 11 points on the integer grid 0..8, where repeated points, collinear
      // edges and self-crossings are likely.
      for (auto* pol : {&sa, &sb}) {
        Anillo a;
        const int n = 3 + t % 9;
        for (int k = 0; k < n; ++k) a.emplace_back(coord(g), coord(g));
        pol->push_back(a);
      }
    }
    Poli a(sa), b(sb);
    for (int op : {CLIP_DIFFERENCE, CLIP_INTERSECTION, CLIP_XOR, CLIP_UNION}) {
      Poli r;
      Clip_Polygons(op, &a.p, &b.p, &r.p);
      Tiras tr;
      Clip_Tristrips(op, &a.p, &b.p, &tr.t);
      const double esperado = gpct::Area(r.p);
      // The tolerance grows with the area but stays at 1e-9 for an empty result, where a purely
      // relative one would be zero.
      ASSERT_NEAR(tr.Area(), esperado, 1e-9 * (1 + esperado)) << "pair " << t << " op " << op;
    }
  }
}

TEST(Tristrips, AllocationFailureThrows) {
  std::mt19937 g(1);
  for (long n = 0; n < 40; ++n) {
    Poli a({gpct::Estrella(g, 30, 0, 0, 0.5, 1)}), b({gpct::Estrella(g, 30, 0.3, 0, 0.5, 1)});
    Tiras r;
    testing::internal::CaptureStderr();
    // Set only after the polygons are built and the capture has begun, so that the failure falls
    // inside the clip. Each round moves it later.
    gpc_prueba::Falla_Tras(n);
    bool lanzo = false;
    try {
      Clip_Tristrips(CLIP_UNION, &a.p, &b.p, &r.t);
    } catch (const std::bad_alloc&) {
      lanzo = true;
    }
    // Turned off before the captured text is fetched, since that allocates too.
    gpc_prueba::Falla_Tras(-1);
    const std::string err = testing::internal::GetCapturedStderr();
    if (!lanzo) {
      EXPECT_GT(r.t.num_strips, 0);
      return;
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(err.rfind("gpc malloc failure: ", 0), 0u) << err;
  }
  FAIL() << "the clip never got enough memory";
}

// ---------------------------------------------------------------- text form

std::string Escribe(const ClipPolygon& p, bool huecos) {
  char* buf = nullptr;
  size_t n = 0;
  FILE* f = open_memstream(&buf, &n);
  EXPECT_TRUE(Write_Polygon(f, huecos, &p));
  // The buffer and its size are final only after the close, so the string is built afterwards. The
  // buffer comes from malloc and is the caller's to free.
  std::fclose(f);
  std::string s(buf, n);
  std::free(buf);
  return s;
}

bool Lee(const std::string& texto, bool huecos, Poli& p) {
  // Some C libraries refuse a zero-length fmemopen, so empty text becomes one blank, which number
  // parsing skips.
  std::string copia = texto.empty() ? std::string(" ") : texto;
  FILE* f = fmemopen(copia.data(), copia.size(), "r");
  const bool ok = Read_Polygon(f, huecos, &p.p);
  std::fclose(f);
  return ok;
}

TEST(PolygonText, WritesTheExactForm) {
  Poli p({{{0.5, 2}, {-1.25, 3}, {1.0 / 3, -0.0}}}, {1});
  // Contour count, then vertex count, hole flag and vertices. Positive numbers get a blank in the
  // sign column, and -0.0 keeps its minus.
  EXPECT_EQ(Escribe(p.p, true),
            "1\n3\n1\n"
            " 0.500000000000000  2.000000000000000\n"
            "-1.250000000000000  3.000000000000000\n"
            " 0.333333333333333 -0.000000000000000\n");
  EXPECT_EQ(Escribe(p.p, false),
            "1\n3\n"
            " 0.500000000000000  2.000000000000000\n"
            "-1.250000000000000  3.000000000000000\n"
            " 0.333333333333333 -0.000000000000000\n");
}

TEST(PolygonText, RoundTripWithHoleFlags) {
  Poli a({Rect(0, 0, 4, 4)}), b({Rect(1, 1, 2, 2), Rect(3.5, 3.5, 5.123456789012345, 6)}), r;
  // One square lies inside and becomes a hole, the other bites off a corner, so both flag values
  // make the trip.
  Clip_Polygons(CLIP_DIFFERENCE, &a.p, &b.p, &r.p);
  const std::string texto = Escribe(r.p, true);
  Poli leido;
  ASSERT_TRUE(Lee(texto, true, leido));
  ASSERT_EQ(leido.p.num_contours, r.p.num_contours);
  for (int c = 0; c < r.p.num_contours; ++c) EXPECT_EQ(leido.Hueco(c), r.Hueco(c));
  const auto esperado = r.Anillos(), obtenido = leido.Anillos();
  for (size_t c = 0; c < esperado.size(); ++c) {
    ASSERT_EQ(obtenido[c].size(), esperado[c].size());
    for (size_t i = 0; i < esperado[c].size(); ++i) {
      // Rounding to 15 decimals moves a value by at most 5e-16; the factor 8 leaves room for
      // binary rounding.
      EXPECT_NEAR(obtenido[c][i].first, esperado[c][i].first, 5e-16 * 8);
      EXPECT_NEAR(obtenido[c][i].second, esperado[c][i].second, 5e-16 * 8);
    }
  }
  EXPECT_EQ(Escribe(leido.p, true), texto);
}

TEST(PolygonText, ReadingWithoutFlagsTakesFlagsForCounts) {
  // Written with flags, read without them: the flag is taken for the first
  // coordinate and every vertex after it shifts.
  Poli p({Rect(0, 0, 1, 1)}, {0});
  Poli leido;
  // The result is not checked because the read can succeed: four vertices take 8 of the 9 numbers
  // present, starting with the flag.
  Lee(Escribe(p.p, true), false, leido);
  EXPECT_NE(leido.Anillos(), p.Anillos());
  // Without flags on both sides it reads back.
  Poli otra;
  ASSERT_TRUE(Lee(Escribe(p.p, false), false, otra));
  EXPECT_EQ(otra.Anillos(), p.Anillos());
  EXPECT_FALSE(otra.Hueco(0));
}

TEST(PolygonText, DamagedTextFails) {
  const char* casos[] = {
      "",                              // nothing
      "2\n4\n0 0\n1 0\n1 1\n0 1\n",    // second contour missing
      "1\n4\n0 0\n1 0\n1 1\n0\n",      // ends inside a vertex
      "1\nx\n",                        // not a number
      "1\n3\n0 0\n1 zero\n1 1\n",      // not a number in a vertex
      "-1\n",                          // negative contour count
      "1\n-3\n",                       // negative vertex count
      "1\n99999999999\n0 0\n",         // count out of range
      "2000000000\n3\n0 0\n1 0\n1 1\n", // huge count, text ends early
  };
  for (const char* texto : casos) {
    Poli p;
    // A failed read must leave the polygon empty, even when a whole contour was read before the
    // damage, as in the second case.
    EXPECT_FALSE(Lee(texto, false, p)) << texto;
    EXPECT_EQ(p.p.num_contours, 0) << texto;
    EXPECT_EQ(p.p.contour, nullptr) << texto;
  }
  Poli vacio;
  EXPECT_TRUE(Lee("0\n", true, vacio));
  EXPECT_EQ(vacio.p.num_contours, 0);
}

TEST(PolygonText, AddContour) {
  Poli p;
  ClipVertex v[3] = {{0, 0}, {1, 0}, {0, 1}};
  // k only points at the local array v, so the polygon needs its own vertices.
  ClipContour k{3, v};
  Add_Contour(&p.p, &k, 1);
  ASSERT_EQ(p.p.num_contours, 1);
  ASSERT_NE(p.p.hole, nullptr);
  EXPECT_EQ(p.p.hole[0], 1);
  EXPECT_EQ(p.Anillos(), (std::vector<Anillo>{{{0, 0}, {1, 0}, {0, 1}}}));
  v[0].x = 9;  // a copy was taken
  EXPECT_EQ(p.p.contour[0].vertex[0].x, 0);

  // A polygon built without hole flags gets them, 0 for its earlier contours.
  Poli q({Rect(0, 0, 1, 1), Rect(2, 2, 3, 3)});
  ASSERT_EQ(q.p.hole, nullptr);
  // Kept to show that growing the contour list leaves existing vertex arrays where they are.
  ClipVertex* antes = q.p.contour[1].vertex;
  Add_Contour(&q.p, &k, 1);
  ASSERT_EQ(q.p.num_contours, 3);
  EXPECT_EQ(q.p.hole[0], 0);
  EXPECT_EQ(q.p.hole[1], 0);
  EXPECT_EQ(q.p.hole[2], 1);
  EXPECT_EQ(q.p.contour[1].vertex, antes);  // moved, not copied
}

}  // namespace
