// Searches of long polylines go through a grid of their segments: they must
// answer exactly what a scan of every segment answers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometria.h"
#include "Indice_segmentos.h"
#include "Polilineas.h"
#include "Polilineas_util.h"

namespace {

// A closed wavy ring of n vertices around (0.5, 0.5) and its radius at an angle.
double Radio(double a) { return 0.4 + 0.02 * std::sin(37 * a); }
void Anillo(TPolilineaCoords& p, int n) {
  p.Tipo_Polilinea = POLIL_AREA;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    p.Anyade_Punto(TPuntoCoord(0.5 + Radio(a) * std::cos(a), 0.5 + Radio(a) * std::sin(a)));
  }
  p.Anyade_Punto(p.Punto(0));
  p.Calcula_Limites();
}

TEST(IndicePolilinea, InsideTestMatchesTheShape) {
  Proy_Test proy(true);
  TPolilineaCoords p(nullptr);
  Anillo(p, 20000);
  std::mt19937 g(7);
  std::uniform_real_distribution<double> u(-0.1, 1.1);
  int dentro = 0;
  for (int k = 0; k < 3000; ++k) {
    const double x = u(g), y = u(g);
    const double a = std::atan2(y - 0.5, x - 0.5), r = std::hypot(x - 0.5, y - 0.5);
    if (std::fabs(r - Radio(a)) < 2e-3) continue;  // too near the outline for the ring's chords
    const bool esperado = r < Radio(a);
    dentro += esperado;
    ASSERT_EQ(p.Contiene(TPuntoCoord(x, y), &proy), esperado) << x << " " << y;
  }
  EXPECT_GT(dentro, 500);
}

TEST(IndicePolilinea, NearestSearchesMatchAFullScan) {
  Proy_Test proy(true);
  TPolilineaCoords p(nullptr);
  Anillo(p, 5000);
  ASSERT_TRUE(p.Proyecta(&proy));
  const std::vector<vector2D>& P = p.Puntos_Proy;
  std::mt19937 g(11);
  std::uniform_real_distribution<double> u(0, 100000);
  for (int k = 0; k < 400; ++k) {
    const vector2D q(u(g), u(g));
    const double tol = k % 3 == 0 ? 50 : (k % 3 == 1 ? 2000 : 1e7);
    // Vertices: the first nearest within the tolerance.
    int esperado_v = -1;
    double mejor = tol * tol;
    for (size_t i = 0; i < P.size(); ++i) {
      const double d2 = (P[i].x - q.x) * (P[i].x - q.x) + (P[i].y - q.y) * (P[i].y - q.y);
      if (d2 < mejor) {
        mejor = d2;
        esperado_v = int(i);
      }
    }
    int a = -9, b = -9, s = -9;
    EXPECT_EQ(p.Busca_Punto_Cercano_XY(q, a, b, s, tol * tol, nullptr, nullptr, &proy, BUSCA_VERTICES),
              esperado_v >= 0);
    EXPECT_EQ(b, esperado_v);
    // Segments: the first nearest within the tolerance.
    int esperado_s = -1;
    double r = tol;
    for (size_t i = 1; i < P.size(); ++i) {
      const double d = Distancia_Punto_Segmento(q, P[i - 1], P[i], nullptr);
      if (d < r && d > -0.0001) {
        r = d;
        esperado_s = int(i) - 1;
      }
    }
    EXPECT_EQ(p.Busca_Punto_Cercano_XY(q, a, b, s, tol * tol, nullptr, nullptr, &proy, BUSCA_SEGMENTOS),
              esperado_s >= 0);
    EXPECT_EQ(s, esperado_s) << k;
  }
}

TEST(IndicePolilinea, RebuiltWhenTheVerticesAreProjectedAgain) {
  Proy_Test proy(true);
  TPolilineaCoords p(nullptr);
  Anillo(p, 2000);
  int a, b, s;
  const vector2D q(90000, 50000);  // on the ring's east side
  ASSERT_TRUE(p.Busca_Punto_Cercano_XY(q, a, b, s, 1e6, nullptr, nullptr, &proy, BUSCA_SEGMENTOS));
  ASSERT_TRUE(p.Contiene(TPuntoCoord(0.75, 0.5), &proy));
  for (int i = 0; i < p.Num_Puntos(); ++i) p.Punto(i).Longitud -= 0.3;  // the ring moves west
  p.Marca_Modificado();
  EXPECT_FALSE(p.Busca_Punto_Cercano_XY(q, a, b, s, 1e6, nullptr, nullptr, &proy, BUSCA_SEGMENTOS));
  EXPECT_FALSE(p.Contiene(TPuntoCoord(0.75, 0.5), &proy));
  EXPECT_TRUE(p.Contiene(TPuntoCoord(0.2, 0.5), &proy));
}

TEST(IndiceSegmentos, DegenerateChains) {
  TIndiceSegmentos i;
  std::vector<int> out;
  i.Construye({});
  EXPECT_TRUE(i.Vacio());
  // All points on one vertical line, and repeated points.
  i.Construye({vector2D(1, 0), vector2D(1, 5), vector2D(1, 5), vector2D(1, 9)});
  ASSERT_FALSE(i.Vacio());
  i.Segmentos_En_Recta(vector2D(0, 6), vector2D(3, 6), out);
  EXPECT_NE(std::find(out.begin(), out.end(), 3), out.end());
  ASSERT_TRUE(i.Segmentos_Cerca(vector2D(1, 20), 1, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
