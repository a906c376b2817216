// Polylines against the plane and the screen: 3D copies, feet of nearest
// points, pixel hits, kilometre points, level texts, vertex edits and the
// attribute row of a shapefile.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Campos_util.h"
#include "Cjto_polilineas.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Polilinea3d.h"
#include "Polilineas.h"
#include "Polilineas_util.h"

namespace {

void Llena_Plano(TPolilineaCoords& p, std::initializer_list<std::pair<double, double>> pts, float alt = 0) {
  for (auto& q : pts) p.Anyade_Punto(TPuntoCoord(q.first, q.second, alt));
  p.Calcula_Limites();
}

TEST(PolilineaPlano, ThreeDCopyClosesRingsAndThinsBySpacing) {
  Proy_Test proy(true);
  TPolilineaCoords p(nullptr);
  p.Tipo_Polilinea = POLIL_LINEA_CERRADA;
  // 0.001 degrees = 100 plane units; vertex 2 lies 1 unit from vertex 1.
  Llena_Plano(p, {{0, 0}, {0.001, 0}, {0.00101, 0}, {0.001, 0.001}}, 7);
  TPolilinea3D todos, ralos;
  p.A_Polilinea3D(todos, &proy, -1);
  ASSERT_EQ(todos.Num_Puntos(), 5);
  EXPECT_EQ(todos.Tipo, POLIL_LINEA_CERRADA);
  EXPECT_DOUBLE_EQ(todos.Puntos.Elem(4).x, 0);
  EXPECT_DOUBLE_EQ(todos.Puntos.Elem(1).x, 100);
  EXPECT_DOUBLE_EQ(todos.Puntos.Elem(3).z, 7);
  p.A_Polilinea3D(ralos, &proy, 5);
  EXPECT_EQ(ralos.Num_Puntos(), 4);  // vertex 2 dropped

  // Back from the plane: same vertices, altitudes from z.
  TPolilineaCoords q(nullptr);
  EXPECT_TRUE(q.Puntos_De_Plano(todos, &proy));
  ASSERT_EQ(q.Num_Puntos(), 5);
  EXPECT_NEAR(q.Punto(3).Latitud, 0.001, 1e-12);
  EXPECT_FLOAT_EQ(q.Punto(3).Altitud, 7);

  // The foot on the nearest segment; none without vertices.
  int s = -1;
  TPuntoCoord pie;
  ASSERT_TRUE(p.Proyecta_Punto(TPuntoCoord(0.0005, -0.0002), s, &proy, &pie));
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(pie.Longitud, 0.0005, 1e-12);
  EXPECT_NEAR(pie.Latitud, 0, 1e-12);
  TPolilineaCoords vacia(nullptr);
  EXPECT_FALSE(vacia.Proyecta_Punto(TPuntoCoord(0, 0), s, &proy, &pie));
}

// A viewer context over a projection of 100 000 plane units per degree.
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
};

TEST(PolilineaPlano, PixelHitsOnVerticesAndOnTheLine) {
  Contexto dc;
  TPolilineaCoords p(nullptr);
  Llena_Plano(p, {{0.002, 0.002}, {0.008, 0.002}, {0.008, 0.008}});
  TPointIG v0, v1;
  ASSERT_TRUE(dc.Coord_a_Pixel(p.Punto(0), v0));
  ASSERT_TRUE(dc.Coord_a_Pixel(p.Punto(1), v1));
  const double pixels = std::hypot(v1.x - v0.x, v1.y - v0.y);
  ASSERT_GT(pixels, 100);
  dc.Escala_Informada = pixels / 600.0;  // 600 plane units between them

  int a = 5, b = 5, s = 5;
  // Near vertex 1 (inside the bounds).
  ASSERT_TRUE(p.Busca_Vertice_Pixel(TPointIG(v1.x - 3, v1.y - 4), a, b, dc, s));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  int indice = -5;
  EXPECT_TRUE(p.Busca_Vertice_Pantalla(TPointIG(v1.x - 3, v1.y - 4), dc, indice));
  EXPECT_EQ(indice, 1);
  // On the middle of the second segment, 2 pixels off: a line hit.
  TPointIG m;
  ASSERT_TRUE(dc.Coord_a_Pixel(TPuntoCoord(0.008, 0.005), m));
  ASSERT_TRUE(p.Busca_Vertice_Pixel(TPointIG(m.x - 2, m.y), a, b, dc, s));
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(s, 1);
  // 30 pixels off the line: nothing; outside the bounds: nothing.
  EXPECT_FALSE(p.Busca_Vertice_Pixel(TPointIG(m.x - 30, m.y), a, b, dc, s));
  EXPECT_FALSE(p.Busca_Vertice_Pixel(TPointIG(v0.x - 20, v0.y), a, b, dc, s));
}

TEST(PolilineaPlano, VisibleInTheViewByProjectionAndScaleLimit) {
  Contexto dc;
  TCjtoPolilineasCoords s(nullptr);
  TPolilineaCoords* p = new TPolilineaCoords(nullptr);
  Llena_Plano(*p, {{0.002, 0.002}, {0.008, 0.002}});
  s.Anyade_Polilinea(p);
  EXPECT_TRUE(s.Polilinea_Visible(dc, *p, 100));
  p->Crea_Atributos();
  p->Atributos->Max_Metros_Pixel = 5;
  EXPECT_TRUE(s.Polilinea_Visible(dc, *p, 5));
  EXPECT_FALSE(s.Polilinea_Visible(dc, *p, 6));
  TPolilineaCoords* lejos = new TPolilineaCoords(nullptr);
  Llena_Plano(*lejos, {{1500, 0.002}});  // beyond what the view's projection takes
  s.Anyade_Polilinea(lejos);
  EXPECT_FALSE(s.Polilinea_Visible(dc, *lejos, 1));
}

TEST(PolilineaPlano, KilometrePoints) {
  TPolilineaCoords p(nullptr);
  p.Tipo_Polilinea = POLIL_PK;
  Llena_Plano(p, {{0, 0}, {0.01, 0}, {0.02, 0}, {0.03, 0}});
  DString titulo, texto;
  EXPECT_FALSE(p.Texto_PK(1, titulo, texto));  // no kilometre values yet
  EXPECT_FALSE(p.Asigna_PK(1, "2"));
  p.Activa_PK(AUX_PK);
  ASSERT_TRUE(p.Asigna_PK(1, "12,75"));  // decimal comma
  EXPECT_FLOAT_EQ(p.Punto(1).Valor_Punto, 12.75f);
  ASSERT_TRUE(p.Texto_PK(1, titulo, texto));
  EXPECT_EQ(titulo, "Pk");
  EXPECT_EQ(texto, "12.8");  // a new string's one decimal

  p.Calcula_Distancias(nullptr);
  double km = -1, d = -1;
  EXPECT_EQ(p.Info_PK(3, km, d), 1);
  EXPECT_DOUBLE_EQ(km, 12);
  EXPECT_NEAR(d, p.Distancia_Entre(1, 3), 1e-9);
  EXPECT_GT(d, 2000);
  // Before any mark: kilometre 0, distance from the start.
  EXPECT_EQ(p.Info_PK(0, km, d), 1);
  EXPECT_DOUBLE_EQ(km, 0);
  EXPECT_DOUBLE_EQ(d, 0);
  // Other kinds leave the outputs alone.
  p.Tipo_Polilinea = POLIL_RIO;
  km = d = -7;
  p.Info_PK(3, km, d);
  EXPECT_EQ(km, -7);
}

TEST(PolilineaPlano, VertexEditsAndAltitudes) {
  TPolilineaCoords p(nullptr), o(nullptr);
  Llena_Plano(p, {{5, 5}, {6, 6}});
  Llena_Plano(o, {{1, 1}, {2, 2}, {3, 3}});
  p.Inserta_Puntos(o);
  ASSERT_EQ(p.Num_Puntos(), 5);
  EXPECT_EQ(p.Punto(0).Longitud, 1);
  EXPECT_EQ(p.Punto(2).Longitud, 3);
  EXPECT_EQ(p.Punto(3).Longitud, 5);
  EXPECT_FLOAT_EQ(p.Limites.Min_X, 1);

  // 1000 m east in the vertex's own zone, 50 m up.
  TPolilineaCoords q(nullptr);
  Llena_Plano(q, {{2.1, 41.5}}, 100);
  const TPuntoCoord antes = q.Punto(0);
  ASSERT_TRUE(q.Desplaza_UTM(vector3D(1000, 0, 50)));
  EXPECT_NEAR(antes.Distancia(q.Punto(0), 1), 1000, 5);  // grid metres, not ground
  EXPECT_NEAR(q.Punto(0).Latitud, antes.Latitud, 0.0005);
  EXPECT_GT(q.Punto(0).Longitud, antes.Longitud);
  EXPECT_FLOAT_EQ(q.Punto(0).Altitud, 150);

  q.Asigna_Altitudes(-5, 30);  // no attributes, altitude not above -1: nothing
  EXPECT_FLOAT_EQ(q.Punto(0).Altitud, 150);
  q.Crea_Atributos();
  q.Asigna_Altitudes(20, 30);
  EXPECT_FLOAT_EQ(q.Punto(0).Altitud, 20);
  EXPECT_FLOAT_EQ(q.Atributos->Altitud_Inferior, 20);
  EXPECT_FLOAT_EQ(q.Atributos->Altitud_Superior, 30);
}

class PolilineaTextos : public campos_test::Entorno {
 protected:
  void SetUp() override {
    campos_test::Entorno::SetUp();
    Carga_Idioma();
  }
};

TEST_F(PolilineaTextos, LevelInTheUsersUnitAndKindNames) {
  TPolilineaCoords p(nullptr);
  p.Tipo_Polilinea = POLIL_NIVEL;
  p.Fichero = "Hill";
  Llena_Plano(p, {{1, 1}, {1.1, 1}}, 1000.9f);
  DString t;
  p.Texto_Info(t, 0);
  EXPECT_EQ(t, "Hill  1000 m");
  DString n = "Level ";
  ASSERT_TRUE(p.Texto_Nivel(n));
  EXPECT_EQ(n, "Level 1000 m");
  Usa("[Units]\nUnidad_Alturas=4\n");  // feet
  p.Fichero = "";
  p.Texto_Info(t, 0);
  EXPECT_EQ(t, "3283 ft");
  p.Tipo_Polilinea = POLIL_RIO;  // no level of its own, no attributes: level 0
  EXPECT_FALSE(p.Texto_Nivel(n));
  p.Texto_Info(t, 0);
  EXPECT_EQ(t, "0 ft");

  EXPECT_STREQ(TPolilineaCoords::Nombre_Tipo(POLIL_AREA), "Area");
  EXPECT_STREQ(TPolilineaCoords::Nombre_Tipo(POLIL_PK), "Line with kilometre points");
  EXPECT_STREQ(Idioma_Comunicaciones.Texto(8), "Transfer cancelled by the user");
}

// A table row that records what it was told.
struct Fila_Plano : TRegistroAtributos {
  int registro = 0;
  double area = -1;
  int copiada_de = -1;
  void Copia_Valores(const TRegistroAtributos& o) override { copiada_de = o.Registro(); }
  void Asigna_Area(double a) override { area = a; }
  int Registro() const override { return registro; }
  void Pon_Registro(int r) override { registro = r; }
};

TEST(PolilineaPlano, TableRowGetsValuesAndTheAreaInTheLastProjection) {
  Proy_Test proy(true);
  TPolilineaCoords p(nullptr), q(nullptr);
  p.Datos_DBF = std::make_unique<Fila_Plano>();
  auto* fila = static_cast<Fila_Plano*>(p.Datos_DBF.get());
  Llena_Plano(p, {{0, 0}, {0.001, 0}, {0.001, 0.001}, {0, 0.001}, {0, 0}});
  ASSERT_TRUE(p.Proyecta(&proy));
  // The vertices change after the projection object is gone.
  p.Punto(1).Longitud = 0.002;
  p.Punto(2).Longitud = 0.002;
  p.Marca_Modificado();
  EXPECT_NEAR(fila->area, 200.0 * 100.0, 1e-6);

  q.Datos_DBF = std::make_unique<Fila_Plano>();
  static_cast<Fila_Plano*>(p.Datos_DBF.get())->registro = 9;
  q.Copia(p);
  EXPECT_EQ(static_cast<Fila_Plano*>(q.Datos_DBF.get())->copiada_de, 9);
  TPolilineaCoords sin(nullptr);
  sin.Copia(p);  // a polyline without a row gets none
  EXPECT_EQ(sin.Datos_DBF, nullptr);
}

}  // namespace
