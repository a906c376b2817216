// The lines of a landscape before triangulation: closed lines split in two,
// crossings inserted as fixed vertices, close vertices thinned, and the
// faults (a self-crossing line, a crossing off its line) stopping the run
// with the language file's texts at their positions.
#include <gtest/gtest.h>

#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Polilineas_3d.h"

namespace {

TPolilinea3Drel* Linea(std::initializer_list<vector3D> puntos) {
  auto* l = new TPolilinea3Drel;
  for (const vector3D& p : puntos) l->Anyade_Punto(p);
  return l;
}

TEST(Polilineas3D, ClosedRingsSplitInTwoHalvesThatJoin) {
  // A ring of 9 points, vertex 8 repeating vertex 0.
  TCjtoPolilineas3D cjto;
  auto* anillo = new TPolilinea3Drel;
  for (int i = 0; i < 8; ++i) anillo->Anyade_Punto(vector3D(100 * i, 1000 * (i % 2), i * i));
  anillo->Anyade_Punto(anillo->Punto(0));
  anillo->Tipo = 6;
  anillo->Limite = true;
  cjto.Anyade(anillo);
  cjto.Anyade(Linea({{0, 0, 0}, {50, 50, 0}}));  // open: left alone
  cjto.Parte_Cerradas(nullptr);
  ASSERT_EQ(cjto.Num(), 3);
  TPolilinea3Drel& a = cjto.Polilinea(0);
  TPolilinea3Drel& b = cjto.Polilinea(2);
  // a, the middle of vertices 0 and 7, at 24.5; b, of vertices 3 and 4, at 12.5.
  ASSERT_EQ(a.Num_Puntos(), 6);
  ASSERT_EQ(b.Num_Puntos(), 6);
  EXPECT_EQ(a.Punto(0).x, 350);
  EXPECT_EQ(a.Punto(0).y, 500);
  EXPECT_EQ(a.Punto(0).z, 24.5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.Punto(i + 1).x, 100 * i);
  EXPECT_EQ(a.Punto(5).z, 12.5);
  EXPECT_EQ(b.Punto(0).z, 12.5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Punto(i + 1).x, 100 * (i + 4));
  EXPECT_EQ(b.Punto(5).z, 24.5);
  EXPECT_EQ(b.Tipo, 6);
  EXPECT_TRUE(b.Limite);
  EXPECT_EQ(cjto.Polilinea(1).Num_Puntos(), 2);
}

TEST(Polilineas3D, CrossingsBecomeFixedVerticesThatThinningKeeps) {
  test::Carga_Idioma();
  TPolilinea3Drel l;
  for (double x : {0.0, 3.0, 20.0, 40.0, 43.0, 100.0}) l.Anyade_Punto(vector3D(x, 0, -1));
  l.Pendientes.Inserta(new vector3D(20.05, 0, 150));  // within 0.1 of a vertex: fixes it
  l.Pendientes.Inserta(new vector3D(70, 1, 160));     // mid-segment: a new fixed vertex
  l.Pendientes.Inserta(new vector3D(30, 0, 170));
  l.Inserta_Intersecciones(nullptr, 2.1);
  EXPECT_EQ(l.Pendientes.Num_Elems(), 0);
  // 0, 3, 20 fixed, 30 fixed, 40, 43, 70 fixed, 100.
  ASSERT_EQ(l.Num_Puntos(), 8);
  EXPECT_TRUE(l.Fijo(2));
  EXPECT_EQ(l.Punto(2).x, 20);
  EXPECT_EQ(l.Punto(2).z, 150);
  EXPECT_EQ(l.Punto(3).x, 30);
  EXPECT_EQ(l.Punto(3).z, 170);
  EXPECT_TRUE(l.Fijo(3));
  EXPECT_EQ(l.Punto(6).x, 70);
  EXPECT_TRUE(l.Fijo(6));
  EXPECT_FALSE(l.Fijo(0));
  EXPECT_FALSE(l.Fijo(4));
  // Spacing 5: 0 and 3 merge into their midpoint, so do 40 and 43.
  EXPECT_TRUE(l.Simplifica(5));
  ASSERT_EQ(l.Num_Puntos(), 6);
  const double x[6] = {1.5, 20, 30, 41.5, 70, 100};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(l.Punto(i).x, x[i]);
  EXPECT_EQ(l.Punto(3).z, -1);
  // A fixed vertex 3 from an unfixed one stays, the other goes.
  l.Anyade_Punto(vector3D(33, 0, -1), 3);
  l.Fijos.insert(l.Fijos.begin() + 3, false);
  EXPECT_TRUE(l.Simplifica(5));
  EXPECT_EQ(l.Punto(2).x, 30);
  EXPECT_EQ(l.Punto(3).x, 41.5);
  EXPECT_FALSE(l.Simplifica(5));
  // Two fixed vertices closer than the spacing both stay.
  TPolilinea3Drel f;
  f.Anyade_Punto(vector3D(0, 0, 0));
  f.Anyade_Punto(vector3D(2, 0, 0));
  f.Ajusta_Marcas();
  f.Fijos[0] = f.Fijos[1] = true;
  EXPECT_FALSE(f.Simplifica(5));
  EXPECT_EQ(f.Num_Puntos(), 2);
  // A crossing on no segment of its line stops the run there.
  l.Pendientes.Inserta(new vector3D(50, 30, 0));
  try {
    l.Inserta_Intersecciones(nullptr, 2.1);
    ADD_FAILURE() << "no error";
  } catch (const TErrorTriang& e) {
    EXPECT_STREQ(e.Texto.Texto(), Idioma_Relieves.Texto(61));
    EXPECT_STREQ(e.Texto.Texto(), "A crossing does not lie on its line");
    EXPECT_EQ(e.Posicion.y, 30);
  }
}

TEST(Polilineas3D, ASelfCrossingLineStopsTheRunAtTheCrossing) {
  test::Carga_Idioma();
  TCjtoPolilineas3D cjto;
  cjto.Anyade(Linea({{0, 0, 0}, {100, 0, 0}}));
  cjto.Anyade(Linea({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}));
  try {
    cjto.Comprueba_Autocruces();
    ADD_FAILURE() << "no error";
  } catch (const TErrorTriang& e) {
    EXPECT_STREQ(e.Texto.Texto(), "The line crosses itself");
    EXPECT_DOUBLE_EQ(e.Posicion.x, 5);
    EXPECT_DOUBLE_EQ(e.Posicion.y, 5);
  }
}

}  // namespace
