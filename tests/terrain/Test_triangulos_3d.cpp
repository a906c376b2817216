// The predicates of the landscape triangulation: sides of edges, how two
// edges meet, triangle sides, altitude, normal and area; and the stop of a
// regeneration, pressed while the work pumps its events.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "Plat_messages.h"
#include "Stopper_relieve.h"
#include "Triangulos_3d.h"

namespace {

TPuntTr P(double x, double y, int indice = -1, double z = 0) { return TPuntTr(vector3D(x, y, z), indice); }

TEST(Arista, HowTwoEdgesMeet) {
  struct Caso {
    const char* nombre;
    TPuntTr a0, a1, b0, b1;
    int codigo;
  };
  const Caso casos[] = {
      {"crossing inside both", P(0, 0), P(10, 10), P(0, 10), P(10, 0), 1},
      {"sharing an end", P(0, 0), P(10, 0), P(10, 0), P(10, 10), 2},
      {"an end on the other's inside", P(0, 0), P(10, 0), P(5, 0), P(5, 10), 2},
      {"crossing beyond this edge", P(0, 0), P(4, 0), P(5, -5), P(5, 5), 0},
      {"crossing beyond the other", P(0, 0), P(10, 0), P(5, 1), P(5, 5), 0},
      {"parallel apart", P(0, 0), P(10, 0), P(0, 1), P(10, 1), 3},
      {"collinear with a gap", P(0, 0), P(10, 0), P(12, 0), P(20, 0), 4},
      {"collinear sharing one end", P(0, 0), P(10, 0), P(10, 0), P(20, 0), 5},
      {"collinear overlapping", P(0, 0), P(10, 0), P(5, 0), P(20, 0), 5},
      {"degenerate", P(3, 3), P(3, 3), P(0, 0), P(10, 10), 7},
      {"degenerate other", P(0, 0), P(10, 10), P(3, 3), P(3, 3), 7},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TArista a(k.a0, k.a1), b(k.b0, k.b1);
    vector2D x(-1, -1);
    EXPECT_EQ(a.Interseccion(b, &x), k.codigo);
    if (k.codigo == 1) {
      EXPECT_DOUBLE_EQ(x.x, 5);
      EXPECT_DOUBLE_EQ(x.y, 5);
    }
  }
}

TEST(Arista, SidesDistancesAndOutlineSides) {
  TArista e(P(0, 0, 3), P(1, 0, 4));
  // Strictly right: a cross product below -1e-9.
  EXPECT_FALSE(e.Punto_A_La_Derecha(vector3D(0.5, -1e-9, 0)));
  EXPECT_TRUE(e.Punto_A_La_Derecha(vector3D(0.5, -2e-9, 0)));
  EXPECT_FALSE(e.Punto_A_La_Derecha(vector3D(0.5, 1, 0)));
  EXPECT_EQ(e.Distancia_Suma(vector3D(5, 0, 0)), -1);  // on the line
  EXPECT_EQ(e.Distancia_Suma(vector3D(0.5, 1, 0)), -1);  // left
  EXPECT_DOUBLE_EQ(e.Distancia_Suma(vector3D(0, -1, 99)), 1 + std::sqrt(2.0));
  EXPECT_TRUE(e.Es_Lado_Contorno());
  EXPECT_TRUE(TArista(P(0, 0, 4), P(1, 0, 3)).Es_Lado_Contorno());
  EXPECT_FALSE(TArista(P(0, 0, 9), P(1, 0, 0)).Es_Lado_Contorno());  // last outline vertex to vertex 0
  EXPECT_EQ(e.Compara(TArista(P(5, 5, 3), P(6, 6, 4))), 1);  // indices decide, not coordinates
  EXPECT_EQ(e.Compara(e.Invertida()), -1);
  EXPECT_EQ(e.Compara(TArista(P(0, 0, 3), P(1, 0, 5))), 0);
  // Orienta with false leaves the point on the left.
  TArista o(P(0, 0, 0), P(10, 0, 1));
  o.Orienta(P(5, -5, 2), false);
  EXPECT_EQ(o.P0.Indice, 1);
  EXPECT_FALSE(o.Punto_A_La_Derecha(vector3D(5, -5, 0)));
  // A point on the line: Posicion_Punto at the ends, inside and outside.
  TArista r(P(0, 0), P(10, 0));
  EXPECT_EQ(r.Posicion_Punto(vector2D(0, 0)), 2);
  EXPECT_EQ(r.Posicion_Punto(vector2D(5, 0)), 1);
  EXPECT_EQ(r.Posicion_Punto(vector2D(12, 0)), 0);
  vector2D x(7, 7);
  EXPECT_FALSE(Resuelve_Sistema_2x2(1, 2, 3, 2, 4, 6, x));
  EXPECT_EQ(x.x, 7);
  EXPECT_TRUE(Resuelve_Sistema_2x2(1, 1, 3, 1, -1, 1, x));
  EXPECT_DOUBLE_EQ(x.x, 2);
  EXPECT_DOUBLE_EQ(x.y, 1);
}

TEST(Triangulo3D, SidesWithoutAnEdge) {
  TTriangulo3D t;
  t.p0 = P(0, 0, 0);
  t.p1 = P(10, 0, 1);
  t.p2 = P(0, 10, 2);
  TArista l[3];
  t.Lados(l[0], l[1], l[2], 7);
  for (const TArista& s : l) {
    EXPECT_EQ(s.Triangulo, 7);
    // The triangle lies on the left of every side.
    EXPECT_FALSE(s.Punto_A_La_Derecha(vector3D(2, 2, 0)));
  }
  struct Caso {
    TArista arista;
    int resultado, s1, s2;  // sides given as out1 and out2
  };
  const Caso casos[] = {
      {l[0].Invertida(), 2, 2, 1},
      {l[1].Invertida(), 2, 0, 2},
      {l[2], 2, 0, 1},
      {TArista(P(0, 0, 5), P(0, 0, 6)), 3, 0, 1},
  };
  for (const Caso& k : casos) {
    TArista a, b, c;
    EXPECT_EQ(t.Lados_Sin(k.arista, a, b, c, 7), k.resultado);
    EXPECT_EQ(a.Compara(l[k.s1]), 1);
    EXPECT_EQ(b.Compara(l[k.s2]), 1);
    if (k.resultado == 3) EXPECT_EQ(c.Compara(l[2]), 1);
  }
}

TEST(Triangulo3D, AltitudeNormalAreaAndCrossings) {
  TTriangulo3D t(vector3D(0, 0, 100), vector3D(10, 0, 110), vector3D(0, 10, 130));
  EXPECT_EQ(t.p0.Indice, -1);
  EXPECT_DOUBLE_EQ(t.Altura_Punto(vector3D(10, 0, -50)), 110);  // at a vertex
  EXPECT_NEAR(t.Altura_Punto(vector3D(5, 5, 0)), 120, 1e-9);
  EXPECT_NEAR(t.Altura_Punto(vector3D(2, 1, 0)), 100 + 2 + 3, 1e-9);
  TTriangulo3D recta(vector3D(0, 0, 7), vector3D(5, 5, 8), vector3D(10, 10, 9));
  EXPECT_DOUBLE_EQ(recta.Altura_Punto(vector3D(3, 3, 0)), 7);  // collinear in plan: p0's
  vector3D n1, n2;
  TTriangulo3D inverso(vector3D(0, 0, 100), vector3D(0, 10, 130), vector3D(10, 0, 110));
  EXPECT_TRUE(t.Normal(n1));
  EXPECT_TRUE(inverso.Normal(n2));
  EXPECT_GT(n1.z, 0);
  EXPECT_NEAR(n1.x, n2.x, 1e-12);
  EXPECT_NEAR(n1.y, n2.y, 1e-12);
  EXPECT_NEAR(n1.Modulo(), 1, 1e-12);
  EXPECT_NEAR(n1.x, -1 / std::sqrt(1 + 1 + 9) * 1, 1e-9);  // the plane z = 100 + x + 3y
  TTriangulo3D doble(vector3D(1, 1, 0), vector3D(1, 1, 0), vector3D(5, 0, 0));
  vector3D n3(9, 9, 9);
  EXPECT_FALSE(doble.Normal(n3));
  EXPECT_EQ(n3.z, 1);
  EXPECT_EQ(n3.x, 0);
  EXPECT_DOUBLE_EQ(t.Area(), 50);
  EXPECT_DOUBLE_EQ(inverso.Area(), 50);
  EXPECT_EQ(t.Normales[1].z, 1);
  // Crossing strictly inside: a star crosses, a neighbour sharing a side does not.
  TTriangulo3D estrella(vector3D(0, 8, 0), vector3D(8, 8, 0), vector3D(4, -2, 0));
  TTriangulo3D vecino(vector3D(10, 0, 0), vector3D(0, 10, 0), vector3D(10, 10, 0));
  TTriangulo3D lejos(vector3D(50, 50, 0), vector3D(60, 50, 0), vector3D(50, 60, 0));
  EXPECT_TRUE(t.Se_Cruza_Con(estrella));
  EXPECT_FALSE(t.Se_Cruza_Con(vecino));
  EXPECT_FALSE(t.Se_Cruza_Con(lejos));
}

TEST(StopperRelieve, AbortEndsTheWorkAtItsNextCheck) {
  TStopperRelieve s;
  EXPECT_NO_THROW(s.Comprueba());
  // Abort pressed while the work runs: the press is an event on the main
  // thread, handled inside a check, which then throws.
  std::thread pulsador([&s] { plat::Call_On_Main_Thread([&s] { s.Para(); }); });
  int checks = 0;
  const char* texto = nullptr;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!texto && std::chrono::steady_clock::now() < limite) {
    try {
      ++checks;
      s.Comprueba();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } catch (const char* t) {
      texto = t;
    }
  }
  pulsador.join();
  ASSERT_NE(texto, nullptr);
  EXPECT_STREQ(texto, "Regeneracion abortada tras pulsar ESC");
  // Every later check throws until the next regeneration clears the flag.
  EXPECT_THROW(s.Comprueba(), const char*);
  EXPECT_THROW(s.Comprueba(), const char*);
  s.Reinicia();
  EXPECT_NO_THROW(s.Comprueba());
}

}  // namespace
