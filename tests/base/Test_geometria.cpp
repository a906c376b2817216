#include <gtest/gtest.h>

#include "Geometria.h"

namespace {

TRecta2D Seg(double x1, double y1, double x2, double y2) {
  TRecta2D r;
  Crea_Recta_Dos_Puntos(r, {x1, y1}, {x2, y2});
  return r;
}

}  // namespace

TEST(Geometria, PosicionEnSegmento) {
  struct Caso {
    vector2D a, p, b;
    double tol;
    int esperado;
  } casos[] = {
      {{0, 0}, {5, 0}, {10, 0}, -1, 1},
      {{0, 0}, {11, 0}, {10, 0}, -1, 0},
      {{0, 0}, {0, 0}, {10, 0}, -1, 2},
      {{0, 0}, {10, 0}, {10, 0}, -1, 2},
      {{0, 0}, {5, 3}, {10, 0}, -1, 1},  // only the sign of the product counts
      {{0, 0}, {-1, 0}, {10, 0}, -1, 0},
      // Short segments near the origin (degrees) use tighter tolerances...
      {{2, 41}, {2.000002, 41}, {2.000004, 41}, -1, 1},
      // ...but not far from it: the product tolerance stays 1e-5.
      {{200, 41}, {200.000002, 41}, {200.000004, 41}, -1, 2},
      // The near test looks at A.x only.
      {{2, 400}, {2.000002, 400}, {2.000004, 400}, -1, 1},
      // A given tolerance widens the ends.
      {{0, 0}, {0.05, 0}, {10, 0}, 0.1, 2},
      {{0, 0}, {0.05, 0}, {10, 0}, -1, 1},
      // Within the product tolerance of an end: undecided.
      {{0, 0}, {10.0000001, 0}, {10, 0}, -1, 2},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Posicion_En_Segmento(c.a, c.p, c.b, c.tol), c.esperado) << c.p.x << "," << c.p.y;

  TRecta2D r = Seg(0, 0, 10, 0);
  EXPECT_EQ(Punto_En_Recta(r, {5, 0}, -1), 1);
  EXPECT_EQ(r.Punto_En_Recta({10, 0}), 2);
  EXPECT_EQ(r.Punto_En_Recta({12, 0}), 0);
  EXPECT_EQ(r.Fin().x, 10);
}

TEST(Geometria, InterseccionRectas) {
  struct Caso {
    TRecta2D r1, r2;
    double tol;
    int codigo;
    vector2D x;
  } casos[] = {
      {Seg(0, 0, 10, 0), Seg(5, -5, 5, 5), -1, 1, {5, 0}},
      {Seg(0, 0, 10, 0), Seg(15, -5, 15, 5), -1, 2, {15, 0}},
      {Seg(0, 0, 10, 0), Seg(10, 0, 10, 5), -1, 3, {10, 0}},
      {Seg(0, 0, 10, 0), Seg(5, 1, 5, 5), -1, 2, {5, 0}},  // outside the second only
      // Collinear with a common end: touching within the tolerance.
      {Seg(0, 0, 10, 0), Seg(10, 0, 20, 0), 0.001, 3, {10, 0}},
      {Seg(0, 0, 10, 0), Seg(-5, 0, 0, 0), 0.001, 3, {0, 0}},
      {Seg(0, 0, 10, 0), Seg(20, 0, 10.0005, 0), 0.001, 3, {10, 0}},
      // Parallel lines whose ends lie within tol touch, even apart.
      {Seg(0, 0, 10, 0), Seg(0, 1, 10, 1), 100.0, 3, {0, 0}},
  };
  for (const auto& c : casos) {
    vector2D x(-99, -99);
    EXPECT_EQ(Interseccion_Rectas(c.r1, c.r2, x, c.tol), c.codigo) << c.r2.origen.x << "," << c.r2.origen.y;
    EXPECT_NEAR(x.x, c.x.x, 1e-12);
    EXPECT_NEAR(x.y, c.x.y, 1e-12);
  }

  // No crossing: nothing written.
  struct Nada {
    TRecta2D r1, r2;
    double tol;
  } nada[] = {
      {Seg(0, 0, 10, 0), Seg(10, 0, 20, 0), -1.0},  // collinear, default tolerance
      {Seg(0, 0, 10, 0), Seg(2, 0, 8, 0), 0.001},   // overlapping, no common end
      {Seg(0, 0, 10, 0), Seg(0, 1, 10, 1), 0.5},    // parallel, ends apart
      {Seg(0, 0, 10, 0), Seg(3, 3, 3, 3), 1.0},     // zero-length line
      {Seg(4, 4, 4, 4), Seg(0, 0, 10, 0), 1.0},
  };
  for (const auto& c : nada) {
    vector2D x(-99, -99);
    EXPECT_EQ(Interseccion_Rectas(c.r1, c.r2, x, c.tol), 0) << c.r2.origen.x;
    EXPECT_EQ(x.x, -99);
  }
}

TEST(Geometria, DistanciaPuntoSegmento) {
  TRecta2D r = Seg(0, 0, 10, 0);
  vector2D pie(-1, -1);
  EXPECT_DOUBLE_EQ(Distancia_Punto_Recta({5, 3}, r, &pie), 3);
  EXPECT_NEAR(pie.x, 5, 1e-12);
  EXPECT_NEAR(pie.y, 0, 1e-12);
  EXPECT_EQ(Distancia_Punto_Segmento({12, 3}, {0, 0}, {10, 0}, &pie), -1);
  EXPECT_NEAR(pie.x, 12, 1e-12);  // the foot is written even outside
  pie = {-1, -1};
  EXPECT_EQ(Distancia_Punto_Segmento({5, 0}, {0, 0}, {10, 0}, &pie), 0);
  EXPECT_EQ(pie.x, -1);
  EXPECT_EQ(Distancia_Punto_Segmento({12, 0}, {0, 0}, {10, 0}, nullptr), -1);
  EXPECT_EQ(Distancia_Punto_Segmento({10, 0}, {0, 0}, {10, 0}, nullptr), 0);
  // Both ends count as on the segment.
  EXPECT_EQ(Distancia_Punto_Segmento({0, 0}, {0, 0}, {10, 0}, nullptr), 0);
  // A degenerate segment: the distance to its point.
  EXPECT_DOUBLE_EQ(Distancia_Punto_Segmento({3, 4}, {0, 0}, {0, 0}, &pie), 5);
  EXPECT_EQ(pie.x, -1);
  // Slanted segment.
  vector2D p2;
  EXPECT_NEAR(Distancia_Punto_Segmento_Pie({0, 2}, {-1, -1}, {3, 3}, p2), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(p2.x, 1, 1e-12);
  EXPECT_NEAR(p2.y, 1, 1e-12);
}

TEST(Geometria, ProyectaPuntoYLado) {
  TRecta2D r = Seg(0, 0, 10, 0);
  vector2D pie(-1, -1);
  // (-d.y, d.x) = (0, 10) points up: a point above the segment is projected...
  EXPECT_TRUE(Proyecta_Punto_Recta(r, {4, 3}, pie));
  EXPECT_NEAR(pie.x, 4, 1e-12);
  EXPECT_NEAR(pie.y, 0, 1e-12);
  // ...one below, too far, or beyond the ends is not.
  EXPECT_FALSE(Proyecta_Punto_Recta(r, {4, -3}, pie));
  EXPECT_FALSE(Proyecta_Punto_Recta(r, {4, 11}, pie));
  EXPECT_FALSE(Proyecta_Punto_Recta(r, {11, 3}, pie));
  EXPECT_EQ(pie.x, 11);  // cleared, then the crossing of the lines written

  EXPECT_TRUE(Punto_Lado_Recta(r, {5, 1}));
  EXPECT_FALSE(Punto_Lado_Recta(r, {5, -1}));
  EXPECT_FALSE(Punto_Lado_Recta(r, {5, 0}));
  EXPECT_TRUE(Cabe_En_Pantalla({32000, -32000}));
  EXPECT_FALSE(Cabe_En_Pantalla({32000.5, 0}));
}

TEST(Geometria, Intervalos) {
  TIntervalo out(-1, -1);
  ASSERT_TRUE(Interseca_Intervalos(TIntervalo(0, 5), TIntervalo(8, 5), out));
  EXPECT_EQ(out.bajo, 5);
  EXPECT_EQ(out.alto, 5);
  out = TIntervalo(-1, -1);
  EXPECT_FALSE(Interseca_Intervalos(TIntervalo(0, 5), TIntervalo(6, 8), out));
  EXPECT_FALSE(Interseca_Intervalos(TIntervalo(6, 8), TIntervalo(0, 5), out));
  EXPECT_EQ(out.bajo, -1);
  ASSERT_TRUE(Interseca_Intervalos(TIntervalo(3, 4), TIntervalo(0, 10), out));
  EXPECT_EQ(out.bajo, 3);
  EXPECT_EQ(out.alto, 4);
  ASSERT_TRUE(Interseca_Intervalos(TIntervalo(5, 10), TIntervalo(0, 5), out));
  EXPECT_EQ(out.bajo, 5);
  EXPECT_EQ(out.alto, 5);
}

TEST(Geometria, SolapeRectas) {
  TRecta2D out;
  ASSERT_TRUE(Solape_Rectas(Seg(0, 0, 10, 0), Seg(12, 0, 4, 0), out));
  EXPECT_EQ(out.origen.x, 4);
  EXPECT_EQ(out.Fin().x, 10);
  ASSERT_TRUE(Solape_Rectas(Seg(0, 0, 10, 0), Seg(-3, 0, 2, 0), out));
  EXPECT_EQ(out.origen.x, 0);
  EXPECT_EQ(out.Fin().x, 2);
  EXPECT_FALSE(Solape_Rectas(Seg(0, 0, 10, 0), Seg(11, 0, 14, 0), out));
  EXPECT_FALSE(Solape_Rectas(Seg(0, 0, 0, 0), Seg(0, 0, 0, 0), out));
}

TEST(Geometria, MapaLineal) {
  TTranformacionIntervals m(0, 10, 100, 200);
  EXPECT_EQ(Evalua_Recta(m, 0), 100);
  EXPECT_EQ(Evalua_Recta(m, 10), 200);
  EXPECT_EQ(Evalua_Recta(m, 2.5), 125);
  TTranformacionIntervals inv;
  Recta_Por_Puntos(inv, 10, 0, 0, 50);  // reversed
  EXPECT_EQ(Evalua_Recta(inv, 10), 0);
  EXPECT_EQ(Evalua_Recta(inv, 2), 40);
  Recta_Por_Puntos(inv, 3, 3, 0, 50);  // degenerate span
  EXPECT_EQ(inv.pendiente, 0);
  EXPECT_EQ(inv.desplazamiento, 0);
}

TEST(Geometria3D, PlanosYRectas) {
  vector3D out(-9, -9, -9);
  ASSERT_TRUE(Interseccion_Plano_Recta(TPlano3D({0, 0, 0}, {0, 0, 1}), {1, 1, 1}, {1, 1, 2}, out));
  EXPECT_NEAR(out.x, 1, 1e-12);
  EXPECT_NEAR(out.y, 1, 1e-12);
  EXPECT_NEAR(out.z, 0, 1e-12);
  // Slanted plane x + y + z = 3, line along x through (0, 0, 0).
  ASSERT_TRUE(Interseccion_Plano_Recta(TPlano3D({1, 1, 1}, {2, 2, 2}), {0, 0, 0}, {-1, 0, 0}, out));
  EXPECT_NEAR(out.x, 3, 1e-12);
  EXPECT_NEAR(out.y, 0, 1e-12);
  out = {-9, -9, -9};
  EXPECT_FALSE(Interseccion_Plano_Recta(TPlano3D({0, 0, 0}, {0, 0, 1}), {1, 1, 1}, {2, 1, 1}, out));
  EXPECT_FALSE(Interseccion_Plano_Recta(TPlano3D({0, 0, 0}, {0, 0, 1}), {1, 1, 1}, {1, 1, 1}, out));
  EXPECT_EQ(out.x, -9);

  vector3D n;
  double d;
  Plano_Normalizado(TPlano3D({0, 0, 5}, {0, 0, 3}), n, d);
  EXPECT_EQ(n.z, 1);
  EXPECT_EQ(d, -5);

  // The two planes of a line both contain it.
  TRecta3D r({1, 2, 3}, {1, -1, 2});
  vector3D na, nb;
  double da, db;
  Planos_De_Recta3D(r, na, da, nb, db);
  for (double t : {0.0, 1.0, -2.5}) {
    vector3D p = r.origen.Suma(r.direccion.Multiplica(t));
    EXPECT_NEAR(na.Producto_Escalar(p) + da, 0, 1e-12);
    EXPECT_NEAR(nb.Producto_Escalar(p) + db, 0, 1e-12);
  }
  EXPECT_NEAR(na.Modulo(), 1, 1e-15);
  EXPECT_NEAR(na.Producto_Escalar(nb), 0, 1e-15);

  EXPECT_NEAR(Distancia_Punto_Recta3D({0, 5, 3}, TRecta3D({0, 0, 0}, {2, 0, 0})), std::sqrt(34.0), 1e-12);
  EXPECT_EQ(Distancia_Punto_Recta3D({0, 5, 3}, TRecta3D({0, 0, 0}, {0, 0, 0})), -1);
}

TEST(Geometria3D, PerpendicularComun) {
  TRecta3D out;
  ASSERT_TRUE(Perpendicular_Comun(out, TRecta3D({0, 0, 0}, {1, 0, 0}), TRecta3D({0, 0, 1}, {0, 1, 0})));
  EXPECT_NEAR(out.origen.Distancia({0, 0, 0}), 0, 1e-15);
  EXPECT_NEAR(out.origen.Suma(out.direccion).Distancia({0, 0, 1}), 0, 1e-15);

  // Skew lines away from the origin: the connection is at right angles to both.
  TRecta3D a({1, 2, 3}, {1, 1, 0}), b({-4, 0, 7}, {0, 1, 2});
  ASSERT_TRUE(Perpendicular_Comun(out, a, b));
  EXPECT_NEAR(out.direccion.Producto_Escalar(a.direccion), 0, 1e-12);
  EXPECT_NEAR(out.direccion.Producto_Escalar(b.direccion), 0, 1e-12);

  EXPECT_FALSE(Perpendicular_Comun(out, TRecta3D({0, 0, 0}, {1, 0, 0}), TRecta3D({0, 1, 0}, {-2, 0, 0})));
}

TEST(Polilineas, AppendReverseClose) {
  TPoliLinea2D p;
  EXPECT_TRUE(p.Propietario());
  Cierra_Puntos(p);  // empty: nothing
  EXPECT_EQ(p.Num_Elems(), 0);
  EXPECT_EQ(Invierte_Puntos(p), 0);
  for (int i = 0; i < 5; ++i) Anyade_Punto(p, {double(i), double(-i)});
  EXPECT_EQ(Invierte_Puntos(p), 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p.Elem(i).x, 4 - i);
  Cierra_Puntos(p);
  ASSERT_EQ(p.Num_Elems(), 6);
  EXPECT_EQ(p.Elem(5).x, 4);
  EXPECT_NE(&p.Elem(5), &p.Elem(0));  // a copy

  Vector<vector2D> v;
  Anyade_Punto(v, {9, 9});
  v.Inserta(vector2D(7, 7), 3);  // leaves slots 1 and 2 empty
  Anyade_Puntos(v, p);
  ASSERT_EQ(v.Num_Elems(), 4 + 6);
  EXPECT_EQ(v.Elem(4).x, 4);
  EXPECT_EQ(v.Elem(9).x, 4);
  TPoliLinea2D q;
  Anyade_Puntos(q, v);  // empty slots skipped
  ASSERT_EQ(q.Num_Elems(), 8);
  EXPECT_EQ(q.Elem(1).x, 7);
  Anyade_Puntos(q, q);
  ASSERT_EQ(q.Num_Elems(), 16);
  EXPECT_EQ(q.Elem(9).x, 7);
}

TEST(Polilineas, CrossingsWithALine) {
  TPoliLinea2D cuadrado;
  for (vector2D p : {vector2D(0, 0), vector2D(10, 0), vector2D(10, 10), vector2D(0, 10)}) Anyade_Punto(cuadrado, p);
  Cierra_Puntos(cuadrado);

  vector2D a(-1, -1), b(-1, -1);
  TRecta2D horizontal = Seg(-5, 4, 15, 4);
  EXPECT_EQ(Cortes_Con_Recta(cuadrado, horizontal, a, b), 2);
  EXPECT_NEAR(a.x, 10, 1e-12);  // ring order: the right side comes first
  EXPECT_NEAR(a.y, 4, 1e-12);
  EXPECT_NEAR(b.x, 0, 1e-12);
  vector2D c(-1, -1);
  EXPECT_EQ(Corte_Con_Recta(cuadrado, horizontal, c), 1);
  EXPECT_NEAR(c.x, 10, 1e-12);

  // A line that ends inside the ring crosses once.
  a = b = vector2D(-1, -1);
  EXPECT_EQ(Cortes_Con_Recta(cuadrado, Seg(5, 5, 5, 20), a, b), 1);
  EXPECT_NEAR(a.y, 10, 1e-12);
  EXPECT_EQ(b.x, -1);
  // Through a corner: the crossings are at segment ends (code 3), not counted.
  EXPECT_EQ(Cortes_Con_Recta(cuadrado, Seg(-5, -5, 15, 15), a, b), 0);
  // Outside the ring: none, but out may hold an extension's crossing.
  c = vector2D(-1, -1);
  EXPECT_EQ(Corte_Con_Recta(cuadrado, Seg(20, -5, 20, 5), c), 0);
  EXPECT_NEAR(c.x, 20, 1e-12);
}
