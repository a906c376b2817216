#include <gtest/gtest.h>

#include <string>

#include "Campos_util.h"
#include "Datums.h"
#include "Geometria.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Proy_utm.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Datums_util.h"

namespace {

class Seguimiento : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    test::Carga_Datums();
  }
  // `este` and `norte` metres from a point of zone 31 north.
  static TPuntoCoord En_Metros(double este, double norte) {
    TPuntoCoord c;
    c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T')));
    return c;
  }
  // Waypoints at these grid offsets (1 km legs).
  static void Llena(TRuta& r, std::initializer_list<std::pair<double, double>> puntos) {
    for (auto [e, n] : puntos) {
      auto* b = new TBaliza(&r);
      b->Coord = En_Metros(e, n);
      r.Inserta_Baliza(b, -1, false);
    }
  }
  static TPolilineaCoords* Tramo(const TPuntoCoord& a, const TPuntoCoord& b) {
    auto* p = new TPolilineaCoords(nullptr);
    for (int i = 0; i < 3; ++i) {
      const double t = i / 2.0;
      p->Anyade_Punto(TPuntoCoord(a.Longitud + t * (b.Longitud - a.Longitud),
                                  a.Latitud + t * (b.Latitud - a.Latitud)));
    }
    return p;
  }
};

// W0 north to W1, right turn east to W2, left turn north to W3, right turn
// east to W4, left turn north to W5; every waypoint with radius 0 (the
// configured default, 400 m).
TEST_F(Seguimiento, StraightLegsTableOfFixes) {
  struct Caso {
    const char* ini;
    double p;             // before the fix
    double este, norte;   // the fix
    double p_esperado;
    double tolerancia;
    bool resultado;
  };
  const Caso casos[] = {
      // not started while outside waypoint 0's cylinder; started inside it
      {"", -1, 0, -500, -1, 0, false},
      {"", -1, 0, -300, 0.0001, 1e-9, true},
      {"[Rutas]\nRadio_Default_Balizas_Ruta=0.005\n", -1, 0, -300, 0.0001, 1e-9, true},
      {"[Rutas]\nRadio_Default_Balizas_Ruta=0.005\n", -1, 0, -500, -1, 0, false},
      // 600 m before the end of a 1000 m leg
      {"", 0.3, 0, 400, 0.4001, 1e-5, false},
      // rule 0: entering the cylinder passes
      {"[Rutas]\nAlgoritmo_Rutas=0\n", 0.5, 0, 650, 1.001, 1e-9, true},
      // rule 1: inside the cylinder but before the passing line
      {"", 0.5, 0, 650, 0.6501, 1e-3, false},
      // rule 1: across the line (the turn's bisector) inside the cylinder
      {"", 0.5, 250, 1250, 1.0001, 1e-9, true},
      // rule 1: across the line but outside the cylinder
      {"", 0.5, 600, 1300, 0.33, 5e-3, false},
      // rule 1: within 20 m, on the incoming side
      {"", 0.5, 0, 985, 1.0001, 1e-9, true},
      // rule 1: cutting the corner of a left turn at W2 crosses its line
      {"", 1.5, 970, 1100, 2.0001, 1e-9, true},
      // rule 2: 30 m before W5 while heading for W2 makes W5 the target
      {"[Rutas]\nAlgoritmo_Rutas=2\n", 1.5, 2000, 2970, 4.9701, 1e-3, false},
      {"", 1.5, 2000, 2970, 1.0001, 1e-9, false},
      // an unknown rule never passes, and the leg never runs into the next
      {"[Rutas]\nAlgoritmo_Rutas=7\n", 0.5, 0, 999.95, 0.9999, 1e-9, false},
      // the last waypoint reached: nothing changes
      {"", 5.001, 2000, 2500, 5.001, 0, false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(k.ini) + " p=" + std::to_string(k.p) + " fix " + std::to_string(k.este) + "," +
                 std::to_string(k.norte));
    Usa(k.ini);
    TRuta r(nullptr);
    Llena(r, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 3000}});
    double p = k.p, s = 123;
    bool z = true;
    TPuntoCoord punto;
    TProyeccionUTM proy(31, true);
    EXPECT_EQ(r.Posicion_En_Ruta(p, s, En_Metros(k.este, k.norte), z, punto, &proy), k.resultado);
    EXPECT_NEAR(p, k.p_esperado, k.tolerancia);
    EXPECT_FALSE(z);
    const int i = int(p);
    if (p < 0) {
      EXPECT_EQ(s, -1);
    } else if (k.p != 5.001) {
      // s follows the same share of the leg as p
      EXPECT_NEAR(s, r.Distancia_Hasta(i) + (p - i - 0.0001) * r.Distancia_Tramo(i, i + 1), 1.0);
    }
  }
}

TEST_F(Seguimiento, PassingLineIsTheBisectorOfEitherTurn) {
  TRuta r(nullptr);
  TRecta2D linea;
  Llena(r, {{0, 0}});
  EXPECT_FALSE(r.Linea_Paso(0, linea));
  Llena(r, {{0, 1000}, {1000, 1000}, {1000, 2000}});
  const struct {
    int n;
    double x, y;  // expected direction, up to scale
  } casos[] = {{0, -1, 0}, {1, -1, 1}, {2, 1, -1}, {3, 1, 0}};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.n);
    ASSERT_TRUE(r.Linea_Paso(k.n, linea));
    TPuntoUTM u;
    ASSERT_TRUE(r.Elem(k.n).Coord.A_UTM(u));
    EXPECT_NEAR(linea.origen.Distancia(u), 0, 1e-6);
    EXPECT_NEAR(linea.direccion.Producto_Vectorial(vector2D(k.x, k.y)), 0, 1e-2 * linea.direccion.Modulo());
    EXPECT_GT(linea.direccion.Producto_Escalar(vector2D(k.x, k.y)), 0);
  }
}

TEST_F(Seguimiento, LegPolylinesSnapTheFix) {
  TRuta r(nullptr);
  Llena(r, {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 2000}});
  for (int j = 0; j < 3; ++j) r.Asigna_Tramo(Tramo(r.Elem(j).Coord, r.Elem(j + 1).Coord), j);
  TProyeccionUTM proy(31, true);
  TPuntoCoord punto;
  bool z = false;
  double p = -1, s = -1;

  // far from every leg: nothing moves
  EXPECT_FALSE(r.Posicion_En_Ruta(p, s, En_Metros(5000, 5000), z, punto, &proy));
  EXPECT_FALSE(z);
  EXPECT_EQ(p, -1);

  // 5 m off leg 1, starting from nothing
  EXPECT_TRUE(r.Posicion_En_Ruta(p, s, En_Metros(500, 1005), z, punto, &proy));
  EXPECT_TRUE(z);
  EXPECT_EQ(p, 1.5);
  EXPECT_NEAR(s, r.Distancia_Hasta(1) + punto.Distancia(r.Elem(1).Coord, 1), 2.0);
  EXPECT_NEAR(punto.Distancia(En_Metros(500, 1000), 1), 0, 0.5);

  // further along the same leg: no change of leg
  EXPECT_FALSE(r.Posicion_En_Ruta(p, s, En_Metros(800, 995), z, punto, &proy));
  EXPECT_EQ(p, 1.5);
  EXPECT_NEAR(s, r.Distancia_Hasta(1) + punto.Distancia(r.Elem(1).Coord, 1), 2.0);
  EXPECT_NEAR(punto.Distancia(En_Metros(800, 1000), 1), 0, 0.5);

  // on to leg 2
  EXPECT_TRUE(r.Posicion_En_Ruta(p, s, En_Metros(1003, 1600), z, punto, &proy));
  EXPECT_EQ(p, 2.5);
}

}  // namespace
