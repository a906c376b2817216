// The 3D polyline's queries: the segment that holds a point and its
// tolerance, distances along the line and pieces of it, direction, altitude
// interpolated across vertices without one, closing, crossings, inside test
// and the first self-crossing, the indexed search checked against the plain
// scan on random lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "Polilinea3d.h"

namespace {

void Linea(TPolilinea3D& l, std::initializer_list<vector3D> puntos) {
  l.Vacia();
  for (const vector3D& p : puntos) l.Anyade_Punto(p);
}

std::string Error_De(const std::function<void()>& f) {
  try {
    f();
  } catch (const char* t) {
    return t;
  }
  return "";
}

TEST(Polilinea3D, SegmentsDistancesAndPieces) {
  TPolilinea3D l;
  Linea(l, {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {101, 50, 0}});
  EXPECT_TRUE(l.Punto_En_Segmento(1, vector3D(50, 2, 0), -1));
  EXPECT_FALSE(l.Punto_En_Segmento(1, vector3D(50, 2.2, 0), -1));
  EXPECT_FALSE(l.Punto_En_Segmento(1, vector3D(-2.2, 0, 0), -1));  // behind the first vertex
  // A segment shorter than 2.1 holds every point within 2.1 of its first vertex.
  EXPECT_TRUE(l.Punto_En_Segmento(3, vector3D(98, 50, 0), -1));
  EXPECT_FALSE(l.Punto_En_Segmento(3, vector3D(97.8, 50, 0), -1));
  EXPECT_EQ(l.Indice_Segmento(vector3D(100, 0, 0)), 0);  // a shared vertex: the earlier segment
  EXPECT_EQ(l.Indice_Segmento(vector3D(100, 20, 0)), 1);
  EXPECT_EQ(l.Indice_Segmento(vector3D(50, 20, 0)), -1);
  EXPECT_EQ(l.Indice_Vertice(vector3D(100.05, 50, 0)), 2);
  EXPECT_DOUBLE_EQ(l.Distancia_Vertice(3), 151);
  EXPECT_DOUBLE_EQ(l.Distancia_Origen(vector3D(100, 20, 0)), 120);
  EXPECT_DOUBLE_EQ(l.Distancia_Entre(vector3D(100, 20, 0), vector3D(30, 0, 0)), 90);
  // Distances follow a change of the points.
  l.Anyade_Punto(vector3D(0, 0, 0), 0);
  EXPECT_TRUE(l.Obsoleta);
  EXPECT_DOUBLE_EQ(l.Distancia_Vertice(4), 151);
  EXPECT_EQ(Error_De([&] { l.Distancia_Origen(vector3D(50, 20, 0)); }), "Error en TPolilinea3D::Distancia_Origen");
  // Pieces in both directions.
  Linea(l, {{0, 0, 1}, {10, 0, 2}, {20, 0, 3}, {30, 0, 4}});
  TPolilinea3D t;
  l.Tramo(vector3D(5, 0, 9), vector3D(25, 0, 8), t);
  ASSERT_EQ(t.Num_Puntos(), 4);
  EXPECT_EQ(t.Punto(1).x, 10);
  EXPECT_EQ(t.Punto(2).x, 20);
  EXPECT_EQ(t.Punto(3).z, 8);
  l.Tramo(vector3D(25, 0, 9), vector3D(5, 0, 8), t);
  ASSERT_EQ(t.Num_Puntos(), 4);
  EXPECT_EQ(t.Punto(1).x, 20);
  EXPECT_EQ(t.Punto(2).x, 10);
  l.Tramo(vector3D(13, 0, 9), vector3D(15, 0, 8), t);
  EXPECT_EQ(t.Num_Puntos(), 2);
}

TEST(Polilinea3D, DirectionAndItsErrors) {
  TPolilinea3D l;
  Linea(l, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}});
  vector3D v;
  ASSERT_TRUE(l.Vector_Director(vector3D(5, 0, 0), 1, v));
  EXPECT_EQ(v.x, 1);
  l.Vector_Director(vector3D(5, 0, 0), -1, v);
  EXPECT_EQ(v.x, -1);
  l.Vector_Director(vector3D(10, 0, 0), 1, v);  // at a vertex: the next segment
  EXPECT_EQ(v.y, 1);
  l.Vector_Director(vector3D(10, 0, 0), -1, v);
  EXPECT_EQ(v.x, -1);
  struct Caso {
    vector3D q;
    int sentido;
    const char* texto;
  };
  const Caso casos[] = {
      {{0, 0, 0}, -1, "Error, TPolilinea3D::Vector_Director interseccion al principio"},
      {{10, 10, 0}, 1, "Error: Dos puntos seguidos en TPolilinea3D::Vector_Director interseccion al final"},
      {{50, 50, 0}, 1, "Error en TPolilinea3D::Vector_Director"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.texto);
    EXPECT_EQ(Error_De([&] { l.Vector_Director(k.q, k.sentido, v); }), k.texto);
  }
  Linea(l, {{0, 0, 0}, {10, 0, 0}});
  EXPECT_EQ(Error_De([&] { l.Vector_Director(vector3D(10, 0, 0), 1, v); }),
            "Error, TPolilinea3D::Vector_Director interseccion al final");
}

TEST(Polilinea3D, AltitudeAcrossVerticesWithoutOne) {
  struct Caso {
    const char* nombre;
    double z_medio;  // of the middle vertex, between 100 (x 0) and 200 (x 100)
    bool marcado, sin_altura;
    double esperada;
  };
  const Caso casos[] = {
      {"known", 150, false, false, 150 - 25},  // 100..150 over 50 m at x 25
      {"none, not accepted", -1, false, false, -1},
      {"none, accepted", -1, false, true, 125},
      {"none, accepted, marked", -1, true, true, 125},
      {"barrier, marked", -2, true, true, -1},
      {"barrier, plain", -2, false, true, 125},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TPolilinea3D l;
    Linea(l, {{0, 0, 100}, {50, 0, k.z_medio}, {100, 0, 200}});
    EXPECT_DOUBLE_EQ(l.Altura_Punto(vector3D(25, 0, 0), k.marcado, false, k.sin_altura), k.esperada);
  }
  TPolilinea3D l;
  Linea(l, {{0, 0, 100}, {100, 0, 200}});
  EXPECT_DOUBLE_EQ(l.Altura_Punto(vector3D(50, 0, 0), false, false, false), 150);
  // At an end without altitude: the first known one along the line.
  Linea(l, {{0, 0, -1}, {50, 0, -1}, {100, 0, 300}});
  EXPECT_DOUBLE_EQ(l.Altura_Punto(vector3D(0.5, 0, 0), false, true, true), 300);
  EXPECT_DOUBLE_EQ(l.Altura_Punto(vector3D(0.5, 0, 0), false, false, true), -1);
  EXPECT_TRUE(l.Tiene_Alturas_Desconocidas());
}

TEST(Polilinea3D, ClosingConsecutiveCrossingsAndInside) {
  TPolilinea3D l;
  Linea(l, {{0, 0, 0}, {3, 0, 0}});
  EXPECT_FALSE(l.Es_Cerrada());
  Linea(l, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {4.9, 0, 0}});
  EXPECT_TRUE(l.Es_Cerrada());
  l.Punto(3).x = 5;
  EXPECT_FALSE(l.Es_Cerrada());
  // A square away from the origin.
  Linea(l, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}, {10, 10, 0}});
  EXPECT_TRUE(l.Contiene(vector3D(15, 13, 0)));
  EXPECT_FALSE(l.Contiene(vector3D(30, 26, 0)));  // the same ray crosses two sides
  EXPECT_EQ(l.Num_Cruces(vector3D(0, 0, 0), vector3D(30, 26, 0)), 2);
  EXPECT_TRUE(l.Contiene_Punto(vector3D(21, 15, 0)));  // on a side within the tolerance
  EXPECT_TRUE(l.Cruza_Segmento(vector3D(15, 15, 0), vector3D(15, 30, 0)));
  EXPECT_FALSE(l.Cruza_Segmento(vector3D(15, 15, 0), vector3D(16, 16, 0)));
  EXPECT_TRUE(l.Son_Consecutivos(vector3D(20.5, 10, 0), vector3D(20, 20.5, 0)));
  EXPECT_TRUE(l.Son_Consecutivos(vector3D(10, 20, 0), vector3D(10, 10, 0)));  // across the closing vertex
  EXPECT_FALSE(l.Son_Consecutivos(vector3D(10, 10.5, 0), vector3D(20, 20, 0)));
  EXPECT_FALSE(l.Son_Consecutivos(vector3D(15, 15, 0), vector3D(20, 20, 0)));
  // A ring around the coordinate origin: counted from outside its box.
  TPolilinea3D anillo;
  Linea(anillo, {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}, {-10, -10, 0}});
  EXPECT_TRUE(anillo.Contiene(vector3D(0, 0, 0)));
  EXPECT_TRUE(anillo.Contiene(vector3D(3, -4, 0)));
  EXPECT_FALSE(anillo.Contiene(vector3D(30, 4, 0)));
  TRecta2D r;
  EXPECT_TRUE(l.Recta_Segmento(3, r));
  EXPECT_FALSE(l.Recta_Segmento(4, r));
  vector2D x;
  EXPECT_FALSE(l.Autocruce(x));
  // A figure eight crosses itself at its waist.
  Linea(l, {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}});
  ASSERT_TRUE(l.Autocruce(x));
  EXPECT_DOUBLE_EQ(x.x, 5);
  EXPECT_DOUBLE_EQ(x.y, 5);
}

TEST(Polilinea3D, IndexedSelfCrossingAgreesWithThePlainScan) {
  std::mt19937 azar(11);
  std::uniform_real_distribution<double> paso(-30, 30);
  int con_cruce = 0;
  for (int prueba = 0; prueba < 300; ++prueba) {
    SCOPED_TRACE(prueba);
    TPolilinea3D l;
    double x = 0, y = 0;
    const int n = 3 + prueba % 40;
    for (int i = 0; i < n; ++i) {
      l.Anyade_Punto(vector3D(x, y, 0));
      // Mostly eastwards, so that many lines do not cross themselves; some
      // vertices repeat and some segments run back along the line.
      x += prueba % 3 == 0 ? paso(azar) : std::fabs(paso(azar)) + 1;
      y += paso(azar);
      if (i % 7 == 3) x = std::round(x), y = std::round(y);
    }
    vector2D a(-1, -1), b(-1, -1);
    const bool ra = l.Autocruce(a), rb = l.Autocruce_Directo(b);
    ASSERT_EQ(ra, rb);
    if (!ra) continue;
    ++con_cruce;
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
  }
  EXPECT_GT(con_cruce, 50);
  EXPECT_LT(con_cruce, 290);
}

}  // namespace
