// Contours cut from a network of lines: a grid of three by three lines gives
// its four cells (the loop around the whole network and the cells found
// again are dropped) and each is then triangulated; a closed line touching
// nothing else is an isolated contour; a worn crossing starts no walk.
#include <gtest/gtest.h>

#include "Contornos.h"
#include "Entorno_datos.h"
#include "Intersecciones.h"
#include "Triangulacion.h"

namespace {

TPolilinea3Drel* Linea(std::initializer_list<vector3D> puntos) {
  auto* l = new TPolilinea3Drel;
  l->Tipo = 1;
  for (const vector3D& p : puntos) l->Anyade_Punto(p);
  return l;
}

// Three horizontal and three vertical lines 100 apart, sticking out 50.
// (Inside tests count crossings from the coordinate origin, and miss a ray
// through a vertex: the grid lies where rays to its crossings meet none.)
void Rejilla(TCjtoPolilineas3D& lineas) {
  for (double y : {1100.0, 1200.0, 1300.0}) lineas.Anyade(Linea({{2050, y, 10}, {2350, y, 10}}));
  for (double x : {2100.0, 2200.0, 2300.0}) lineas.Anyade(Linea({{x, 1050, 10}, {x, 1350, 10}}));
}

TEST(CalculaContornos, AGridGivesItsFourCellsWhichAreThenTriangulated) {
  TCjtoPolilineas3D lineas;
  Rejilla(lineas);
  TCjtoIntersecciones cruces(&lineas);
  Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
  ASSERT_EQ(cruces.Num(), 9);
  TCjtoContornos contornos;
  Calcula_Contornos(lineas, cruces, contornos, nullptr, false);
  ASSERT_EQ(contornos.Num(), 4);
  TCjtoTriangulos3D triangulos;
  for (int i = 0; i < contornos.Num(); ++i) {
    SCOPED_TRACE(i);
    TContorno& c = contornos.Contorno(i);
    EXPECT_DOUBLE_EQ(c.Area, 10000);
    EXPECT_EQ(c.Polilineas.Num_Elems(), 4);
    EXPECT_EQ(c.Intersecciones.Num_Elems(), 4);
    // Counter-clockwise, closed, its corners flagged as crossings.
    EXPECT_GT(Area_Poligono(c.Linea_Contorno()), 0);
    EXPECT_EQ(c.Linea_Contorno().Num_Puntos(), 5);
    for (size_t k = 0; k < c.Cruces.size(); ++k) EXPECT_TRUE(c.Cruces[k]);
    triangulos.Triangula_Contorno(c, nullptr);
  }
  EXPECT_EQ(triangulos.Num(), 8);
  // Every crossing belongs to the cells around it.
  EXPECT_EQ(cruces.Interseccion(4).Usos, 4);  // the centre (2200, 1200)
  // A corner: its cell and the loop around the network, counted before the
  // loop was removed.
  EXPECT_EQ(cruces.Interseccion(0).Usos, 2);
  contornos.Comprueba_Aislados();
  EXPECT_TRUE(contornos.Errores.empty());
  EXPECT_NO_THROW(contornos.Comprueba_Cruces());
}

TEST(CalculaContornos, AClosedLineTouchingNothingIsIsolated) {
  test::Carga_Idioma();
  TCjtoPolilineas3D lineas;
  auto* anillo = Linea({{0, 0, 10}, {100, 0, 10}, {100, 100, 10}, {0, 100, 10}, {0, 0, 10}});
  lineas.Anyade(anillo);
  lineas.Parte_Cerradas(nullptr);
  ASSERT_EQ(lineas.Num(), 2);
  TCjtoIntersecciones cruces(&lineas);
  Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
  ASSERT_EQ(cruces.Num(), 2);  // where the halves join
  lineas.Inserta_Intersecciones(nullptr, 2.1);
  TCjtoContornos contornos;
  Calcula_Contornos(lineas, cruces, contornos, nullptr, false);
  ASSERT_EQ(contornos.Num(), 1);
  EXPECT_DOUBLE_EQ(contornos.Contorno(0).Area, 10000);
  contornos.Comprueba_Aislados();
  ASSERT_EQ(contornos.Errores.size(), 1u);
  EXPECT_STREQ(contornos.Error.Texto(), "A closed line touches no other line");
  // With 5 uses the crossings start no walk.
  for (int i = 0; i < cruces.Num(); ++i) {
    cruces.Interseccion(i).Usos = 5;
    for (bool& d : cruces.Interseccion(i).Dir_Usada) d = false;
  }
  TCjtoContornos otra;
  Calcula_Contornos(lineas, cruces, otra, nullptr, false);
  EXPECT_EQ(otra.Num(), 0);
}

}  // namespace
