// Reshaping polylines: vertex inserts, moves and deletions, freehand strokes
// on lines and areas, polygon rings, arcs, the helix and the starter triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Idc_senderix.h"
#include "Poligonos_clip.h"
#include "Polilineas.h"
#include "Polilineas_util.h"

namespace {

class Forma : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    test::Carga_Datums();
  }
};

void Llena(TPolilineaCoords& p, std::initializer_list<std::pair<double, double>> pts) {
  for (auto& q : pts) p.Anyade_Punto(TPuntoCoord(q.first, q.second, 0));
  p.Calcula_Limites();
}

std::vector<std::pair<double, double>> Vertices(const TPolilineaCoords& p) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; i < p.Num_Puntos(); ++i) v.emplace_back(p.Punto(i).Longitud, p.Punto(i).Latitud);
  return v;
}

// A view of 400 x 400 pixels over 0..0.01 degrees (40 000 pixels per degree).
class Contexto : public IDC_Senderix {
 public:
  Contexto() {
    Pon_Rect(TRectIG(0, 0, 400, 400));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new Proy_Test(true));
    Set_Proyeccion(p);
    Zoom_Rect_Coord(TRectCoord(TPuntoCoord(0, 0), TPuntoCoord(0.01, 0.01)), false);
    Calcula_Transformacion();
  }
  vector3D Px(double lon, double lat, double z = 0) {
    TPointIG q;
    EXPECT_TRUE(Coord_a_Pixel(TPuntoCoord(lon, lat), q));
    return vector3D(q.x + 0.5, q.y + 0.5, z);
  }
  TPointIG Pixel(double lon, double lat) {
    TPointIG q;
    EXPECT_TRUE(Coord_a_Pixel(TPuntoCoord(lon, lat), q));
    return q;
  }
};

TEST_F(Forma, InsertingVertices) {
  Proy_Test plano(true);
  TProyeccion proy;
  proy.Asigna_Proyeccion(new Proy_Test(true));
  DString error = "x";

  // An area started from nothing closes its ring at the second insert: A B A.
  TPolilineaCoords area(nullptr);
  area.Tipo_Polilinea = POLIL_AREA;
  int i = 7;
  ASSERT_TRUE(area.Inserta_Punto(TPuntoCoord(1, 1), i, &proy, error));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(error.Es_Vacia());
  ASSERT_TRUE(area.Inserta_Punto(TPuntoCoord(2, 1), i, &proy, error));
  EXPECT_EQ(i, 1);
  EXPECT_EQ(Vertices(area), (std::vector<std::pair<double, double>>{{1, 1}, {2, 1}, {1, 1}}));
  EXPECT_EQ(area.Puntos_Proy.size(), 3u);  // projected again

  // A point symbol takes no second vertex.
  TPolilineaCoords punto(nullptr);
  punto.Tipo_Polilinea = POLIL_PUNTO;
  Llena(punto, {{1, 1}});
  i = 0;
  EXPECT_FALSE(punto.Inserta_Punto(TPuntoCoord(2, 2), i, &proy, error));
  EXPECT_EQ(punto.Num_Puntos(), 1);

  // Index -2 finds the nearest segment; the vertex goes after its start.
  TPolilineaCoords linea(nullptr);
  linea.Tipo_Polilinea = POLIL_PK;
  Llena(linea, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  linea.Activa_PK(AUX_PK);
  linea.Punto(1).Valor_Punto = 4;
  i = -2;
  ASSERT_TRUE(linea.Inserta_Punto(TPuntoCoord(2.5, 0.1), i, &proy, error));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(Vertices(linea),
            (std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {2, 0}, {2.5, 0.1}, {3, 0}}));
  EXPECT_FLOAT_EQ(linea.Punto(3).Valor_Punto, -1.0f);  // a new vertex has no kilometre value
  EXPECT_FLOAT_EQ(linea.Punto(1).Valor_Punto, 4.0f);
  // Far beyond the last vertex: after it.
  i = -2;
  ASSERT_TRUE(linea.Inserta_Punto(TPuntoCoord(9, 0), i, &proy, error));
  EXPECT_EQ(i, 5);
  EXPECT_DOUBLE_EQ(linea.Punto(5).Longitud, 9);

  // No place past the last vertex, and none below -1.
  const auto antes = Vertices(linea);
  for (int malo : {linea.Num_Puntos(), linea.Num_Puntos() + 5, -3}) {
    i = malo;
    EXPECT_FALSE(linea.Inserta_Punto(TPuntoCoord(5, 5), i, &proy, error)) << malo;
    EXPECT_EQ(Vertices(linea), antes) << malo;
  }
}

TEST_F(Forma, MovingAndDeletingVertices) {
  Proy_Test plano(true);
  TPolilineaCoords p(nullptr);
  Llena(p, {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {5, 5}, {6, 5}, {6, 6}, {5, 5}});
  p.Calcula_Partes();
  ASSERT_TRUE(p.Partes);
  ASSERT_EQ(*p.Partes, (std::vector<int>{4, 4}));
  p.Activa_PK(AUX_PK);
  p.Punto(2).Valor_Punto = 7.5f;

  ASSERT_TRUE(p.Mueve_a(TPuntoCoord(1.5, 1.5, 30), 2, &plano));
  EXPECT_DOUBLE_EQ(p.Punto(2).Longitud, 1.5);
  EXPECT_FLOAT_EQ(p.Punto(2).Altitud, 30);
  EXPECT_FLOAT_EQ(p.Punto(2).Valor_Punto, 7.5f);
  EXPECT_EQ(p.Puntos_Proy.size(), 8u);
  EXPECT_DOUBLE_EQ(p.Puntos_Proy[2].x, 150000);
  EXPECT_FALSE(p.Mueve_a(TPuntoCoord(1, 1), 8, &plano));

  // Ring boundaries stay; inner vertices go and their ring shrinks.
  struct Caso {
    int vertice;
    bool borra;
  };
  for (const Caso& c : {Caso{0, false}, Caso{3, false}, Caso{4, false}, Caso{7, false}, Caso{8, false},
                        Caso{-1, false}}) {
    EXPECT_EQ(p.Borra_Vertice(c.vertice), c.borra) << c.vertice;
  }
  EXPECT_EQ(p.Num_Puntos(), 8);
  ASSERT_TRUE(p.Borra_Vertice(5));
  EXPECT_EQ(p.Num_Puntos(), 7);
  ASSERT_TRUE(p.Partes);
  EXPECT_EQ(*p.Partes, (std::vector<int>{4, 3}));
  EXPECT_DOUBLE_EQ(p.Punto(5).Longitud, 6);
  EXPECT_DOUBLE_EQ(p.Punto(5).Latitud, 6);
  // The first ring's closing vertex is still a boundary.
  EXPECT_FALSE(p.Borra_Vertice(3));
}

TEST_F(Forma, StrokeOnALineReplacesTheStretchBetweenItsEnds) {
  Contexto dc;
  TPolilineaCoords p(nullptr);
  for (int k = 0; k < 8; ++k) p.Anyade_Punto(TPuntoCoord(0.001 * (k + 1), 0.002 + 0.0001 * k));
  p.Calcula_Limites();
  // Drawn from vertex 5 back to vertex 2 along y = 0.004, with one point
  // too close to its predecessor to count.
  std::vector<vector3D> trazo{dc.Px(0.0055, 0.004, 100), dc.Px(0.00455, 0.004, 101), dc.Px(0.0045, 0.004, 102),
                              dc.Px(0.0035, 0.004, 103)};
  p.Edita_Trazo(trazo, dc, 5, dc.Pixel(0.003, 0.0022), 0);
  ASSERT_EQ(p.Num_Puntos(), 6 + 3);
  // Vertices 0..2, then the stroke in reverse order, then former 5..7.
  EXPECT_NEAR(p.Punto(2).Longitud, 0.003, 1e-12);
  EXPECT_NEAR(p.Punto(3).Longitud, 0.0035, 5e-5);
  EXPECT_NEAR(p.Punto(3).Latitud, 0.004, 5e-5);
  EXPECT_FLOAT_EQ(p.Punto(3).Altitud, 103);
  EXPECT_FLOAT_EQ(p.Punto(4).Altitud, 102);  // 101 was within 10 pixels of it
  EXPECT_FLOAT_EQ(p.Punto(5).Altitud, 100);
  EXPECT_NEAR(p.Punto(6).Longitud, 0.006, 1e-12);
  EXPECT_NEAR(p.Punto(8).Longitud, 0.008, 1e-12);
  EXPECT_EQ(p.Puntos_Proy.size(), 9u);

  // Ending on the starting vertex, starting at no vertex of a line, or
  // from nowhere on a line that has vertices: nothing.
  const auto antes = Vertices(p);
  p.Edita_Trazo({dc.Px(0.001, 0.001)}, dc, 6, dc.Pixel(0.006, 0.0025), 0);
  p.Edita_Trazo({dc.Px(0.001, 0.001)}, dc, 9, dc.Pixel(0.006, 0.0025), 0);
  p.Edita_Trazo({dc.Px(0.001, 0.001)}, dc, -1, dc.Pixel(0.006, 0.0025), 0);
  EXPECT_EQ(Vertices(p), antes);

  // From vertex 0 into empty space: the stroke goes in front, reversed.
  TPolilineaCoords q(nullptr);
  Llena(q, {{0.005, 0.005}, {0.006, 0.005}});
  q.Edita_Trazo({dc.Px(0.004, 0.005, 1), dc.Px(0.003, 0.005, 2)}, dc, 0, dc.Pixel(0.003, 0.005), 0);
  ASSERT_EQ(q.Num_Puntos(), 4);
  EXPECT_FLOAT_EQ(q.Punto(0).Altitud, 2);
  EXPECT_FLOAT_EQ(q.Punto(1).Altitud, 1);
  EXPECT_NEAR(q.Punto(2).Longitud, 0.005, 1e-12);

  // A straight east-west line: its end vertex lies on the edge of its bounds
  // and is still found, so the stroke replaces the stretch up to it.
  TPolilineaCoords recta(nullptr);
  Llena(recta, {{0.001, 0.005}, {0.002, 0.005}, {0.003, 0.005}, {0.004, 0.005}});
  recta.Edita_Trazo({dc.Px(0.002, 0.006, 5), dc.Px(0.003, 0.006, 6)}, dc, 0, dc.Pixel(0.004, 0.005), 0);
  ASSERT_EQ(recta.Num_Puntos(), 4);
  EXPECT_FLOAT_EQ(recta.Punto(1).Altitud, 5);
  EXPECT_FLOAT_EQ(recta.Punto(2).Altitud, 6);
  EXPECT_NEAR(recta.Punto(3).Longitud, 0.004, 1e-12);

  // A new line drawn from nothing takes the whole stroke.
  TPolilineaCoords nueva(nullptr);
  nueva.Edita_Trazo({dc.Px(0.001, 0.001), dc.Px(0.002, 0.001)}, dc, -1, dc.Pixel(0.002, 0.001), 0);
  EXPECT_EQ(nueva.Num_Puntos(), 2);
}

TEST_F(Forma, StrokeOnAnAreaCombinesThePolygons) {
  Contexto dc;
  const Proy_Test* proy = static_cast<const Proy_Test*>(dc.Get_Proyeccion()->Proyeccion());
  auto cuadro = [&](double x0, double y0, double x1, double y1) {
    return std::vector<vector3D>{dc.Px(x0, y0), dc.Px(x1, y0), dc.Px(x1, y1), dc.Px(x0, y1)};
  };
  struct Caso {
    int operacion;
    double area;  // square plane units (1 degree = 100 000 units)
  };
  // The area and the stroke are squares of 200 x 200 plane units that
  // overlap by 100 x 100.
  for (const Caso& c : {Caso{0, 70000}, Caso{1, 30000}, Caso{2, 10000}, Caso{7, 70000}}) {
    TPolilineaCoords a(nullptr);
    a.Tipo_Polilinea = POLIL_AREA;
    Llena(a, {{0.002, 0.002}, {0.004, 0.002}, {0.004, 0.004}, {0.002, 0.004}, {0.002, 0.002}});
    a.Edita_Trazo(cuadro(0.003, 0.003, 0.005, 0.005), dc, 0, TPointIG(0, 0), c.operacion);
    EXPECT_NEAR(std::fabs(a.Area(proy)), c.area, 1500) << c.operacion;  // pixel rounding of the stroke
    EXPECT_EQ(a.Punto(0).Longitud, a.Punto(a.Num_Puntos() - 1).Longitud) << c.operacion;
    EXPECT_FALSE(a.Partes) << c.operacion;
  }
}

TEST_F(Forma, PolygonRingsBothWays) {
  Proy_Test plano(true);
  TPolilineaCoords a(nullptr);
  a.Tipo_Polilinea = POLIL_AREA;
  Llena(a, {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {5, 5}, {6, 5}, {6, 6}, {5, 5}});
  a.Calcula_Partes();
  Tgpc_polygon pol;
  ASSERT_TRUE(a.A_Poligono_GPC(pol, &plano));
  ASSERT_EQ(pol.Num_Contornos(), 2);
  EXPECT_EQ(pol.Num_Vertices(0), 4);
  vector2D v;
  pol.Vertice(1, 1, v);
  EXPECT_DOUBLE_EQ(v.x, 600000);
  EXPECT_DOUBLE_EQ(v.y, 500000);

  // Open rings come back closed; one ring means no part list.
  Tgpc_polygon dos;
  const int cuentas[2] = {3, 4};
  dos.Reserva(2, cuentas);
  const vector2D r0[3] = {{0, 0}, {100000, 0}, {0, 100000}};
  const vector2D r1[4] = {{300000, 0}, {400000, 0}, {400000, 100000}, {300000, 0}};
  for (int j = 0; j < 3; ++j) dos.Pon_Vertice(0, j, r0[j]);
  for (int j = 0; j < 4; ++j) dos.Pon_Vertice(1, j, r1[j]);
  a.De_Poligono_GPC(dos, &plano);
  ASSERT_EQ(a.Num_Puntos(), 8);
  ASSERT_TRUE(a.Partes);
  EXPECT_EQ(*a.Partes, (std::vector<int>{4, 4}));
  EXPECT_DOUBLE_EQ(a.Punto(3).Longitud, 0);
  EXPECT_DOUBLE_EQ(a.Punto(3).Latitud, 0);
  EXPECT_DOUBLE_EQ(a.Punto(4).Longitud, 3);

  Tgpc_polygon uno;
  const int tres = 3;
  uno.Reserva(1, &tres);
  for (int j = 0; j < 3; ++j) uno.Pon_Vertice(0, j, r0[j]);
  a.De_Poligono_GPC(uno, &plano);
  EXPECT_EQ(a.Num_Puntos(), 4);
  EXPECT_FALSE(a.Partes);
  // No ring: nothing changes.
  Tgpc_polygon vacio;
  a.De_Poligono_GPC(vacio, &plano);
  EXPECT_EQ(a.Num_Puntos(), 4);
}

TEST_F(Forma, ArcsInNineDegreeSteps) {
  // On a central meridian, where grid north is true north.
  const TPuntoCoord centro(3.0, 41.0);
  struct Caso {
    bool horario;
    double inicio, fin;
    std::vector<double> rumbos;  // degrees of the points added
  };
  std::vector<double> circulo;
  for (int k = 0; k <= 40; ++k) circulo.push_back(std::fmod(90.0 + 9.0 * k, 360.0));
  const Caso casos[] = {
      {true, 350, 10, {350, 359, 8, 10}},
      {false, 10, 350, {10, 1, 352, 350}},
      {true, 0, 20, {0, 9, 18, 20}},
      {false, 20, 0, {20, 11, 2, 0}},
      {true, 90, 90, circulo},
  };
  for (const Caso& c : casos) {
    TPolilineaCoords p(nullptr);
    p.Anade_Arco(centro, c.horario, 1000, c.inicio, c.fin);
    ASSERT_EQ(p.Num_Puntos(), int(c.rumbos.size())) << c.inicio << " " << c.fin;
    for (int k = 0; k < p.Num_Puntos(); ++k) {
      double r = centro.Calcula_Rumbo(p.Punto(k)) * 57.29577951308232;
      if (r < 0) r += 360;
      double esperado = c.rumbos[size_t(k)];
      double diferencia = std::fabs(r - esperado);
      diferencia = std::min(diferencia, 360 - diferencia);
      EXPECT_LT(diferencia, 0.05) << "point " << k << " of " << c.inicio << " " << c.fin;
      EXPECT_NEAR(centro.Distancia(p.Punto(k), 1), 1000, 5);
    }
  }
  // Through a start and an end point: the radius of the start.
  TPuntoCoord desde, hasta;
  centro.Desplaza(desde, 0, 500);
  centro.Desplaza(hasta, M_PI / 2, 800);
  TPolilineaCoords p(nullptr);
  p.Anade_Arco_Tres_Puntos(centro, true, desde, hasta);
  ASSERT_EQ(p.Num_Puntos(), 11);  // 0, 9 .. 81, 90
  EXPECT_NEAR(centro.Distancia(p.Punto(10), 1), 500, 3);
  EXPECT_NEAR(p.Punto(0).Latitud, desde.Latitud, 2e-5);
}

TEST_F(Forma, HelixReplacesTheVerticesBetweenItsEnds) {
  Proy_Test plano(true);
  TPolilineaCoords p(nullptr);
  Llena(p, {{0, 0}, {0.001, 0}, {0.0015, 0.0005}, {0.002, 0}, {0.003, 0}});
  p.Punto(1).Altitud = 100;
  p.Punto(3).Altitud = 180;
  p.Crea_Tornillo(10, 10, 8, 3, 1, &plano);  // ends given either way round
  ASSERT_EQ(p.Num_Puntos(), 4 + 80);
  EXPECT_DOUBLE_EQ(p.Punto(1).Longitud, 0.001);
  EXPECT_DOUBLE_EQ(p.Punto(82).Longitud, 0.002);
  // The first helix point lies one radius east of the first end; the ninth
  // starts the second turn one step (100 units / 80) further along.
  EXPECT_NEAR(p.Punto(2).Longitud * 100000, 100 + 10, 1e-6);
  EXPECT_NEAR(p.Punto(2).Latitud * 100000, 0, 1e-6);
  EXPECT_NEAR(p.Punto(4).Longitud * 100000, 100 + 10 * std::cos(M_PI / 2) + 2 * 1.25, 1e-6);
  EXPECT_NEAR(p.Punto(4).Latitud * 100000, 10, 1e-6);
  EXPECT_NEAR(p.Punto(10).Longitud * 100000, 110 + 8 * 1.25, 1e-6);
  EXPECT_FLOAT_EQ(p.Punto(10).Altitud, 108);
  EXPECT_EQ(p.Puntos_Proy.size(), 84u);

  // Too few points per turn or in all: nothing.
  for (auto [t, k] : {std::pair{1, 1}, std::pair{5, 1}, std::pair{0, 8}}) {
    p.Crea_Tornillo(t, 10, k, 0, 1, &plano);
    EXPECT_EQ(p.Num_Puntos(), 84) << t << " " << k;
  }
}

TEST_F(Forma, StarterTriangle) {
  TPolilineaCoords p(nullptr);
  p.Tipo_Polilinea = POLIL_AREA;
  const TPuntoCoord c(-3.0, 40.4, 650);
  p.Crea_Triangulo(c);
  ASSERT_EQ(p.Num_Puntos(), 4);
  EXPECT_EQ(p.Punto(0).Longitud, p.Punto(3).Longitud);
  EXPECT_NEAR(c.Distancia(p.Punto(1), 1), 1000, 5);
  EXPECT_NEAR(std::remainder(c.Calcula_Rumbo(p.Punto(1)), 2 * M_PI), 0, 0.01);
  EXPECT_NEAR(c.Distancia(p.Punto(2), 1), 1000, 5);
  EXPECT_NEAR(c.Calcula_Rumbo(p.Punto(2)), M_PI / 2, 0.01);
  EXPECT_FALSE(p.Partes);
  EXPECT_TRUE(p.Limites.Es_Valida());
}

}  // namespace
