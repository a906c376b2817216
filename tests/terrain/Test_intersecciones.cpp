// The crossings of a landscape's lines: which pairs are intersected and when
// a crossing counts again, the altitudes the crossings take, interpolation
// along a line, the minimum distance and the missing-altitude faults, the
// walk's navigation, and the indexed search against the plain scan.
#include <gtest/gtest.h>

#include <random>

#include "Entorno_datos.h"
#include "Intersecciones.h"

namespace {

TPolilinea3Drel* Linea(int tipo, std::initializer_list<vector3D> puntos) {
  auto* l = new TPolilinea3Drel;
  l->Tipo = tipo;
  for (const vector3D& p : puntos) l->Anyade_Punto(p);
  return l;
}

TEST(Intersecciones, PairsCrossingsAndTheirAltitudes) {
  struct Caso {
    const char* nombre;
    int tipo_a;
    double za;
    int tipo_b;
    double zb;
    int cruces;
    double z;
  };
  const Caso casos[] = {
      {"level lines 1.5 apart", 0, 100, 0, 101.5, 0, 0},
      {"level lines 0.8 apart", 0, 100, 0, 100.8, 1, 100.4},
      {"level line and a break line without altitude", 0, 100, 1, -1, 1, 100},
      {"two lines without altitude", 1, -1, 1, -1, 1, -2},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TCjtoPolilineas3D lineas;
    lineas.Anyade(Linea(k.tipo_a, {{0, 50, k.za}, {100, 50, k.za}}));
    lineas.Anyade(Linea(k.tipo_b, {{50, 0, k.zb}, {50, 100, k.zb}}));
    TCjtoIntersecciones cruces(&lineas);
    Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
    ASSERT_EQ(cruces.Num(), k.cruces);
    if (!k.cruces) continue;
    EXPECT_DOUBLE_EQ(cruces.Interseccion(0).Punto.z, k.z);
    EXPECT_EQ(lineas.Polilinea(0).Pendientes.Num_Elems(), 1);
    EXPECT_EQ(lineas.Polilinea(1).Pendientes.Num_Elems(), 1);
  }
  // A line stopping 1 short of another still meets it, at the extension.
  TCjtoPolilineas3D lineas;
  lineas.Anyade(Linea(1, {{0, 50, 5}, {100, 50, 5}}));
  lineas.Anyade(Linea(1, {{50, 0, 5}, {50, 49, 5}}));
  TCjtoIntersecciones cruces(&lineas);
  Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
  ASSERT_EQ(cruces.Num(), 1);
  EXPECT_DOUBLE_EQ(cruces.Interseccion(0).Punto.y, 50);
}

TEST(Intersecciones, ACrossingNearAnotherOfTheSamePairIsNotAddedAgain) {
  TCjtoPolilineas3D lineas;
  // Line 1 zigzags across line 0 twice 1.5 apart; line 2 crosses 1.5 from
  // the first crossing too.
  lineas.Anyade(Linea(1, {{0, 50, 5}, {100, 50, 5}}));
  lineas.Anyade(Linea(1, {{50, 0, 5}, {50, 100, 5}, {51.5, 100, 5}, {51.5, 0, 5}}));
  lineas.Anyade(Linea(1, {{48.5, 0, 5}, {48.5, 100, 5}}));
  TCjtoIntersecciones cruces(&lineas);
  Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
  ASSERT_EQ(cruces.Num(), 2);
  EXPECT_EQ(cruces.Interseccion(0).Linea2, 1);
  EXPECT_EQ(cruces.Interseccion(1).Linea2, 2);
  EXPECT_EQ(cruces.Busca_Cercana(vector3D(49.5, 50, 0)), 0);
  EXPECT_EQ(cruces.Busca_Cercana(vector3D(47, 50, 0)), 1);
  EXPECT_EQ(cruces.Busca_Cercana(vector3D(45, 40, 0)), -1);
  // 1.5 apart: closer than 7 stops the run at the first of the pair.
  test::Carga_Idioma();
  try {
    cruces.Comprueba_Distancia_Minima(7);
    ADD_FAILURE();
  } catch (const TErrorTriang& e) {
    EXPECT_STREQ(e.Texto.Texto(), "Two crossings of the lines are too close together");
    EXPECT_EQ(e.Posicion.x, 50);
  }
}

TEST(Intersecciones, AltitudePassesAndInterpolation) {
  test::Carga_Idioma();
  TCjtoPolilineas3D lineas;
  lineas.Anyade(Linea(2, {{0, 50, 300}, {100, 50, 200}}));   // river
  lineas.Anyade(Linea(2, {{50, 0, -1}, {50, 100, 260}}));    // river
  lineas.Anyade(Linea(1, {{20, 0, -1}, {20, 40, -1}, {20, 100, -1}}));  // break line
  lineas.Anyade(Linea(3, {{80, 0, -1}, {80, 100, -1}}));     // another kind
  TCjtoIntersecciones cruces(&lineas);
  Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
  ASSERT_EQ(cruces.Num(), 3);  // (50, 50) rivers, (20, 50) river/break, (80, 50) river/kind 3
  for (int i = 0; i < 3; ++i) cruces.Interseccion(i).Punto.z = -2;
  cruces.Alturas_Cruces_Rios();
  // 250 on the first river, none on the second (its vertex without altitude
  // is the segment's start, and the end search runs only at the ends): 250.
  EXPECT_DOUBLE_EQ(cruces.Interseccion(0).Punto.z, 250);
  cruces.Alturas_Cruces_Mixtos();
  EXPECT_DOUBLE_EQ(cruces.Interseccion(1).Punto.z, 280);
  EXPECT_DOUBLE_EQ(cruces.Interseccion(2).Punto.z, 220);
  cruces.Alturas_Cruces_Aristas();
  cruces.Comprueba_Alturas();
  // The break line's vertex at y 40 lies between its crossing (y 50, 280)
  // and nothing else: it takes 280; the ends too.
  lineas.Polilinea(2).Inserta_Intersecciones(nullptr, 2.1);
  cruces.Interpola_Alturas_Polilineas();
  EXPECT_DOUBLE_EQ(lineas.Polilinea(2).Punto(0).z, 280);
  // A vertex without altitude between a vertex at 100 and a crossing at 200.
  TCjtoPolilineas3D otras;
  otras.Anyade(Linea(1, {{0, 0, 100}, {30, 0, -1}, {100, 0, -1}}));
  otras.Anyade(Linea(0, {{60, -10, 200}, {60, 10, 200}}));
  TCjtoIntersecciones c2(&otras);
  Calcula_Intersecciones(otras, c2, nullptr, false, 1.1);
  ASSERT_EQ(c2.Num(), 1);
  EXPECT_DOUBLE_EQ(c2.Interseccion(0).Punto.z, 200);
  otras.Polilinea(0).Inserta_Intersecciones(nullptr, 2.1);
  c2.Interpola_Alturas_Polilineas();
  EXPECT_DOUBLE_EQ(otras.Polilinea(0).Punto(1).z, 100 + 100 * 30.0 / 60);
  EXPECT_DOUBLE_EQ(otras.Polilinea(0).Punto(3).z, 200);  // beyond the last entry
  // Missing altitude stops the run.
  c2.Interseccion(0).Punto.z = -2;
  try {
    c2.Comprueba_Alturas();
    ADD_FAILURE();
  } catch (const TErrorTriang& e) {
    EXPECT_STREQ(e.Texto.Texto(), "A crossing of the lines has no altitude");
    EXPECT_EQ(e.Posicion.x, 60);
  }
}

TEST(Intersecciones, InterpolationTable) {
  TTablaInterpolar t;
  EXPECT_EQ(t.Interpola(3), -1);
  t.Anyade(50, 200);
  t.Anyade(0, 100);
  EXPECT_DOUBLE_EQ(t.Interpola(25), 150);
  EXPECT_DOUBLE_EQ(t.Interpola(-5), 100);
  EXPECT_DOUBLE_EQ(t.Interpola(60), 200);
  TTablaInterpolar u;
  u.Anyade(10, 100);
  u.Anyade(10.05, 200);
  EXPECT_EQ(u.Interpola(10.02), -1);
}

TEST(Intersecciones, DirectionsAndTheNextCrossing) {
  TCjtoPolilineas3D lineas;
  lineas.Anyade(Linea(1, {{0, 50, 5}, {200, 50, 5}}));
  lineas.Anyade(Linea(1, {{50, 0, 5}, {50, 100, 5}}));
  lineas.Anyade(Linea(1, {{150, 0, 5}, {150, 100, 5}}));
  lineas.Anyade(Linea(1, {{100, 0, 5}, {100, 100, 5}}));
  TCjtoIntersecciones cruces(&lineas);
  Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
  ASSERT_EQ(cruces.Num(), 3);  // x 50, 150, 100 in the order of the pairs
  TInterseccion& x = cruces.Interseccion(0);
  EXPECT_EQ(x.Calcula_Dir4(1, 1), 3);
  EXPECT_EQ(x.Calcula_Dir4(0, -1), 0);
  EXPECT_EQ(x.Num_Linea_Dir(2), 1);
  EXPECT_EQ(x.Sentido_Linea_Dir(3), -1);
  const char* texto = nullptr;
  try {
    x.Calcula_Dir4(0, 0);
  } catch (const char* t) {
    texto = t;
  }
  EXPECT_STREQ(texto, "Error en TInterseccion::Calcula_Dir4");
  vector2D d;
  x.Direccion(1, d);
  EXPECT_DOUBLE_EQ(d.x, -1);
  x.Direccion(2, d);
  EXPECT_DOUBLE_EQ(d.y, 1);
  // Along line 0 from x 50: the nearest is x 100 (index 2), arrived at
  // against the line (direction 1 points back).
  int sig = -1, llegada = -1, linea = -1;
  ASSERT_TRUE(cruces.Siguiente(0, 0, 1, sig, llegada, linea));
  EXPECT_EQ(sig, 2);
  EXPECT_EQ(llegada, 1);
  EXPECT_EQ(linea, 0);
  EXPECT_FALSE(cruces.Siguiente(0, 1, 1, sig, llegada, linea));
  EXPECT_FALSE(cruces.Siguiente(0, 2, 1, sig, llegada, linea));  // nothing else on line 1
}

TEST(Intersecciones, IndexedSearchAgreesWithThePlainScan) {
  std::mt19937 azar(5);
  std::uniform_real_distribution<double> u(0, 1000), paso(-60, 60);
  for (int prueba = 0; prueba < 20; ++prueba) {
    SCOPED_TRACE(prueba);
    TCjtoPolilineas3D a, b;
    for (int l = 0; l < 12; ++l) {
      const int tipo = l % 3;
      const double z = tipo == 0 ? 100 + (l % 2) * 0.5 : -1;
      double x = u(azar), y = u(azar);
      auto* la = new TPolilinea3Drel;
      auto* lb = new TPolilinea3Drel;
      la->Tipo = lb->Tipo = tipo;
      for (int i = 0; i < 30; ++i) {
        la->Anyade_Punto(vector3D(x, y, z));
        lb->Anyade_Punto(vector3D(x, y, z));
        x += paso(azar), y += paso(azar);
      }
      a.Anyade(la);
      b.Anyade(lb);
    }
    TCjtoIntersecciones ca(&a), cb(&b);
    Calcula_Intersecciones(a, ca, nullptr, false, 1.1);
    Calcula_Intersecciones_Directo(b, cb, 1.1);
    ASSERT_EQ(ca.Num(), cb.Num());
    EXPECT_GT(ca.Num(), 0);
    for (int i = 0; i < ca.Num(); ++i) {
      EXPECT_EQ(ca.Interseccion(i).Punto.x, cb.Interseccion(i).Punto.x);
      EXPECT_EQ(ca.Interseccion(i).Punto.y, cb.Interseccion(i).Punto.y);
      EXPECT_EQ(ca.Interseccion(i).Punto.z, cb.Interseccion(i).Punto.z);
      EXPECT_EQ(ca.Interseccion(i).Linea1, cb.Interseccion(i).Linea1);
      EXPECT_EQ(ca.Interseccion(i).Linea2, cb.Interseccion(i).Linea2);
    }
  }
}

TEST(Intersecciones, TheNextCrossingByTheIndexAgreesWithThePlainScan) {
  std::mt19937 azar(9);
  std::uniform_real_distribution<double> u(0, 600), paso(-80, 80);
  for (int prueba = 0; prueba < 10; ++prueba) {
    SCOPED_TRACE(prueba);
    TCjtoPolilineas3D lineas;
    for (int l = 0; l < 10; ++l) {
      auto* p = new TPolilinea3Drel;
      p->Tipo = 1;
      double x = u(azar), y = u(azar);
      for (int i = 0; i < 25; ++i) {
        p->Anyade_Punto(vector3D(x, y, 5));
        x += paso(azar), y += paso(azar);
      }
      lineas.Anyade(p);
    }
    TCjtoIntersecciones cruces(&lineas);
    Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
    ASSERT_GT(cruces.Num(), 5);
    cruces.Indexa_Lineas();
    int encontrados = 0;
    for (int a = 0; a < cruces.Num(); ++a)
      for (int d = 0; d < 4; ++d) {
        int s1 = -1, l1 = -1, r1 = -1, s2 = -1, l2 = -1, r2 = -1;
        const bool b1 = cruces.Siguiente(a, d, 1, s1, r1, l1);
        const bool b2 = cruces.Siguiente_Directo(a, d, 1, s2, r2, l2);
        ASSERT_EQ(b1, b2) << a << " " << d;
        EXPECT_EQ(l1, l2);
        if (!b1) continue;
        ++encontrados;
        EXPECT_EQ(s1, s2) << a << " " << d;
        EXPECT_EQ(r1, r2) << a << " " << d;
      }
    EXPECT_GT(encontrados, cruces.Num());
  }
}

}  // namespace
