// The network builder: which polylines become roads, the tolerance, joints,
// intersections, one-way roads, speed classes, turn masks, cells, and a
// joint of more road ends than the file's links.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

#include "Crea_red.h"
#include "Mapa_prueba.h"
#include "Monitor_proc.h"

namespace {

using mapa_prueba::Mapa;
using mapa_prueba::Nodo_En;

TEST(CreaRed, La_Tolerancia_En_Metros_Se_Vuelve_Grados) {
  Mapa m;
  m.Capa(1, 1, 50);
  m.Segmento(2.0, 41.0, 2.001, 41.0, 1);
  TRedMapa red;
  ASSERT_TRUE(m.Crea(red, 10.0));
  EXPECT_DOUBLE_EQ(red.Tolerancia(), 0.00009);
  EXPECT_DOUBLE_EQ(red.Tolerancia2(), 0.00009 * 0.00009);
  // Fresh networks route at the factor they will be saved with.
  EXPECT_EQ(red.Factor_Velocidad(), 2.7777777777777777);
  EXPECT_EQ(red.Num_Nodos(), 2);
  float x, y;
  ASSERT_TRUE(red.Coordenadas_Nodo(1, x, y));
  EXPECT_NEAR(x, 2.001, 1e-6);
}

TEST(CreaRed, Clase_De_Velocidad_De_La_Capa) {
  const struct {
    double ms;
    int clase;
  } casos[] = {{14.0, 5},         {200 / 3.6, 15}, {5 / 3.6, 0}, {-1.0, 15},
               {27.7777777, 9},   {0.0, 0},        {std::numeric_limits<double>::quiet_NaN(), 15},
               {41.6666667, 15}};
  for (const auto& c : casos) EXPECT_EQ(crea_red::Clase_Velocidad(c.ms), c.clase) << c.ms;

  // Class 0 is written as 1; the kind takes the layer value's low 3 bits.
  Mapa m;
  m.Capa(1, 2 + 8, 5);
  m.Capa(2, 3, 50.4);
  m.Segmento(2.0, 41.0, 2.001, 41.0, 1);
  m.Segmento(2.0, 41.1, 2.001, 41.1, 2);
  TRedMapa red;
  ASSERT_TRUE(m.Crea(red));
  const TNodoRed* lenta = red.Nodo(Nodo_En(red, 2.0, 41.0, 1e-5));
  const TNodoRed* rapida = red.Nodo(Nodo_En(red, 2.0, 41.1, 1e-5));
  ASSERT_TRUE(lenta && rapida);
  EXPECT_EQ(lenta->Clase_Velocidad(0), 1);
  EXPECT_EQ(lenta->Tipo(0), 2);
  EXPECT_EQ(rapida->Clase_Velocidad(0), 5);
  EXPECT_EQ(rapida->Tipo(0), 3);
  EXPECT_FALSE(lenta->Compacto());
  EXPECT_EQ(lenta->Id_Carretera(0), 0);
  EXPECT_EQ(rapida->Id_Carretera(0), 1);
  EXPECT_NEAR(rapida->Longitud(0), 83.8, 0.3);
}

TEST(CreaRed, Polilineas_Que_No_Son_Carreteras) {
  // A step of latitude whose length the polyline measures as 2.0 m (the
  // great-circle formula is coarse at this size).
  double paso = 2.0 / (6371000.0 * M_PI / 180.0);
  for (int i = 0; i < 1000; ++i) {
    TPolilineaCoords p(nullptr);
    p.Anyade_Punto(TPuntoCoord(2.0, 41.0));
    p.Anyade_Punto(TPuntoCoord(2.0, 41.0 + paso));
    p.Calcula_Longitud();
    if (p.Longitud <= 2.0f) break;
    paso *= 0.99999;
  }
  const struct {
    const char* caso;
    std::initializer_list<std::pair<double, double>> puntos;
    int8_t tipo;
    int rutable;
  } casos[] = {
      {"2.0 m", {{2.0, 41.0}, {2.0, 41.0 + paso}}, 4, 1},
      {"one point", {{2.0, 41.0}}, 4, 1},
      {"polygon", {{2.0, 41.0}, {2.01, 41.0}, {2.01, 41.01}, {2.0, 41.0}}, 3, 1},
      {"layer not routable", {{2.0, 41.0}, {2.01, 41.0}}, 4, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Mapa m;
    m.Capa(1, c.rutable, 50);
    const int i = m.Linea(c.puntos, 1, false, c.tipo);
    TRedMapa red;
    DString error = "before";
    EXPECT_FALSE(m.Crea(red, 1.0, false, &error));
    EXPECT_STREQ(error.Texto(), "You should activate 'usable for routing' in some layers");
    EXPECT_EQ(red.Num_Nodos(), 0);
    if (std::string(c.caso) == "2.0 m") {
      EXPECT_LE(m.cjto.Polilinea(i).Longitud, 2.0f);
      EXPECT_GT(m.cjto.Polilinea(i).Longitud, 1.99f);
    }
  }
  // Just above 2 m is a road; a polyline of a layer the set lacks is not.
  Mapa m;
  m.Capa(1, 1, 50);
  m.Linea({{2.0, 41.0}, {2.0, 41.0 + paso * 1.05}}, 1);
  m.Linea({{3.0, 41.0}, {3.1, 41.0}}, 7);
  TRedMapa red;
  ASSERT_TRUE(m.Crea(red));
  EXPECT_EQ(red.Num_Nodos(), 2);
}

TEST(CreaRed, Extremos_Cercanos_Se_Unen_Y_Los_Cruces_Solo_Con_Intersecciones) {
  Mapa m;
  m.Capa(1, 1, 50);
  // Two roads meeting end to end 0.5 m apart (tolerance 1 m), and two
  // crossing in their middles at a shared vertex.
  m.Segmento(2.0, 41.0, 2.001, 41.0, 1);
  m.Segmento(2.001, 41.0 + 0.5 * 9e-6, 2.002, 41.0, 1);
  m.Linea({{2.1, 41.0}, {2.101, 41.0}, {2.102, 41.0}}, 1);
  m.Linea({{2.101, 40.999}, {2.101, 41.0}, {2.101, 41.001}}, 1);
  TRedMapa sin;
  ASSERT_TRUE(m.Crea(sin, 1.0, false));
  EXPECT_EQ(sin.Num_Nodos(), 3 + 4);
  const int32_t junta = Nodo_En(sin, 2.001, 41.0 + 0.25 * 9e-6, 1e-5);
  ASSERT_GE(junta, 0);
  EXPECT_EQ(sin.Nodo(junta)->Num_Enlaces(), 2);
  EXPECT_EQ(Nodo_En(sin, 2.101, 41.0, 1e-5), -1);

  TRedMapa con;
  ASSERT_TRUE(m.Crea(con, 1.0, true));
  EXPECT_EQ(con.Num_Nodos(), 3 + 5);
  const int32_t cruce = Nodo_En(con, 2.101, 41.0, 1e-5);
  ASSERT_GE(cruce, 0);
  const TNodoRed* n = con.Nodo(cruce);
  ASSERT_EQ(n->Num_Enlaces(), 4);
  // The pieces keep their polyline's road id and their own lengths.
  int ids[4];
  for (int k = 0; k < 4; ++k) {
    ids[k] = n->Id_Carretera(k);
    EXPECT_GT(n->Longitud(k), 80.0f);
    EXPECT_LT(n->Longitud(k), 120.0f);
  }
  std::sort(ids, ids + 4);
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 3);
  EXPECT_EQ(ids[3], 3);
}

TEST(CreaRed, Lineas_Largas_Cortadas_En_Todos_Sus_Cruces) {
  // 12 rows and 12 columns of one polyline each, crossing at shared vertices:
  // cut into 2 x 12 x 11 pieces meeting at 144 nodes.
  Mapa m;
  m.Capa(1, 1, 50);
  for (int i = 0; i < 12; ++i) {
    auto* fila = new TPolilineaCoords(nullptr);
    auto* columna = new TPolilineaCoords(nullptr);
    for (int k = 0; k < 12; ++k) {
      fila->Anyade_Punto(TPuntoCoord(2.0 + 0.001 * k, 41.0 + 0.001 * i));
      columna->Anyade_Punto(TPuntoCoord(2.0 + 0.001 * i, 41.0 + 0.001 * k));
    }
    for (auto* p : {fila, columna}) {
      p->Tipo_Polilinea = 4;
      p->Num_Capa = 1;
      p->Calcula_Limites();
      m.cjto.Anyade_Polilinea(p);
    }
  }
  TRedMapa red;
  ASSERT_TRUE(m.Crea(red, 1.0, true));
  ASSERT_EQ(red.Num_Nodos(), 144);
  int enlaces = 0;
  for (int32_t i = 0; i < 144; ++i) enlaces += red.Nodo(i)->Num_Enlaces();
  EXPECT_EQ(enlaces, 2 * 2 * 12 * 11);
  const TNodoRed* centro = red.Nodo(Nodo_En(red, 2.005, 41.005));
  ASSERT_NE(centro, nullptr);
  EXPECT_EQ(centro->Num_Enlaces(), 4);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(centro->Longitud(k), 95, 20);
}

TEST(CreaRed, Las_Posiciones_De_Los_Nodos_Se_Redondean_En_Su_Celda) {
  // One cell from longitude 2.0 to float(2.502): a step is 0.502 / 16381
  // degrees. Its maximum divided by the step gives 16380.999999999998 in
  // doubles, and a node 1.70 steps from the minimum lies between quanta 2 and
  // 3. Truncating would put both a whole step west of where they are (the
  // eastern end on 16381, no longer on the box's edge); rounding keeps every
  // node within half a step and gives back the box's corners exactly.
  Mapa m;
  m.Capa(1, 1, 50);
  m.Segmento(2.0, 41.0, 2.502, 41.0, 1);
  m.Segmento(2.0000522, 41.001, 2.0000522, 41.002, 1);
  TRedMapa red;
  ASSERT_TRUE(m.Crea(red));
  ASSERT_EQ(red.Num_Celdas(), 1);
  TCeldaNodos c;
  ASSERT_TRUE(red.Celda(0, c));
  EXPECT_EQ(c.Min_X, 2.0f);
  EXPECT_EQ(c.Max_X, 2.502f);
  const double paso = (double(2.502f) - 2.0) / 16381;
  const struct {
    double x, y;
    int qx, qy;
  } casos[] = {{2.0, 41.0, 1, 1},
               {2.502, 41.0, 16382, 1},
               {2.0000522, 41.001, 3, -1},
               {2.0000522, 41.002, 3, 16382}};
  for (const auto& k : casos) {
    SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
    const int32_t i = Nodo_En(red, k.x, k.y, 1e-4);
    ASSERT_GE(i, 0);
    EXPECT_EQ(red.Nodo(i)->Qx(), k.qx);
    if (k.qy > 0) {
      EXPECT_EQ(red.Nodo(i)->Qy(), k.qy);
    }
    float x, y;
    ASSERT_TRUE(red.Coordenadas_Nodo(i, x, y));
    EXPECT_EQ(x, float(2.0 + (k.qx - 1) * paso));
    EXPECT_LE(std::fabs(x - float(k.x)), paso / 2);
  }
}

TEST(CreaRed, Un_Sentido_Sale_Solo_Del_Primer_Punto) {
  Mapa m;
  m.Capa(1, 1, 50);
  m.Segmento(2.0, 41.0, 2.001, 41.0, 1, true);
  TRedMapa red;
  ASSERT_TRUE(m.Crea(red));
  const TNodoRed* a = red.Nodo(Nodo_En(red, 2.0, 41.0));
  const TNodoRed* b = red.Nodo(Nodo_En(red, 2.001, 41.0));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Clase_Velocidad(0), 5);
  EXPECT_EQ(b->Clase_Velocidad(0), 0);
  EXPECT_EQ(b->Tipo(0), 1);
}

TEST(CreaRed, Siete_Enlaces_Por_Nodo_Y_Mascaras_De_Giro) {
  for (int carreteras : {1, 2, 9, 300}) {
    SCOPED_TRACE(carreteras);
    Mapa m;
    m.Capa(1, 1, 50);
    // A star: every road leaves the centre; more than 255 road ends meet
    // there in the last case.
    for (int i = 0; i < carreteras; ++i) {
      const double a = 2 * M_PI * i / carreteras;
      m.Segmento(2.0, 41.0, 2.0 + 0.01 * std::cos(a), 41.0 + 0.01 * std::sin(a), 1);
    }
    TRedMapa red;
    ASSERT_TRUE(m.Crea(red, 1.0));
    ASSERT_EQ(red.Num_Nodos(), carreteras + 1);
    const int32_t centro = Nodo_En(red, 2.0, 41.0, 1e-5);
    ASSERT_GE(centro, 0);
    const TNodoRed* c = red.Nodo(centro);
    EXPECT_EQ(c->Num_Enlaces(), std::min(carreteras, 7));
    for (int k = 0; k < c->Num_Enlaces(); ++k) EXPECT_EQ(c->Giros(k), carreteras >= 2 ? 0 : 0xFFFF);
    // Every outer end still links back to the centre.
    for (int32_t i = 0; i < red.Num_Nodos(); ++i) {
      if (i == centro) continue;
      const TNodoRed* n = red.Nodo(i);
      ASSERT_EQ(n->Num_Enlaces(), 1) << i;
      EXPECT_EQ(n->Objetivo(0, i), centro);
      EXPECT_EQ(n->Giros(0), 0xFFFF);
    }
  }
}

TEST(CreaRed, Mas_De_5000_Nodos_Se_Parten_En_Celdas) {
  for (int nodos : {5000, 5001}) {
    SCOPED_TRACE(nodos);
    Mapa m;
    m.Capa(1, 1, 50);
    // 2,500 separate roads give 5,000 nodes; one more road sharing an end
    // gives 5,001.
    for (int i = 0; i < 2500; ++i) {
      const double x = 2.0 + 0.002 * (i % 50), y = 41.0 + 0.002 * (i / 50);
      m.Segmento(x, y, x + 0.001, y, 1);
    }
    if (nodos == 5001) m.Segmento(2.001, 41.0, 2.001, 40.999, 1);
    TRedMapa red;
    ASSERT_TRUE(m.Crea(red));
    ASSERT_EQ(red.Num_Nodos(), nodos);
    if (nodos == 5000) {
      EXPECT_EQ(red.Num_Celdas(), 1);
      continue;
    }
    ASSERT_GT(red.Num_Celdas(), 5);
    int32_t siguiente = 0;
    for (int i = 0; i < red.Num_Celdas(); ++i) {
      TCeldaNodos c;
      ASSERT_TRUE(red.Celda(i, c));
      EXPECT_EQ(c.Primero, siguiente);
      EXPECT_LE(c.Num_Nodos(), 1000);
      EXPECT_GT(c.Num_Nodos(), 0);
      siguiente = c.Ultimo + 1;
      // Every node lies in its cell's box.
      for (int32_t n = c.Primero; n <= c.Ultimo; ++n) {
        float x, y;
        ASSERT_TRUE(red.Coordenadas_Nodo(n, x, y));
        EXPECT_GE(x, c.Min_X - 1e-5);
        EXPECT_LE(x, c.Max_X + 1e-5);
        EXPECT_GE(y, c.Min_Y - 1e-5);
        EXPECT_LE(y, c.Max_Y + 1e-5);
      }
    }
    EXPECT_EQ(siguiente, nodos);
  }
}

TEST(CreaRed, El_Monitor_Sigue_Los_Pasos_Y_Cancela_Las_Intersecciones) {
  Mapa m;
  m.Capa(1, 1, 50);
  m.Linea({{2.1, 41.0}, {2.101, 41.0}, {2.102, 41.0}}, 1);
  TRedMapa red;
  TRedCreator creador;
  TMonitorProc monitor;
  DString error;
  ASSERT_TRUE(creador.Crea_Red(m.cjto, red, &monitor, error, -1, 1.0, true));
  EXPECT_EQ(monitor.Texto_Propio(), "Step 9: Saving the joints. (2)");
  EXPECT_EQ(monitor.Posicion.load(), 2);
  const std::atomic<bool> parar{true};
  TMonitorProcEvent parado(&parar);
  error = "kept";
  EXPECT_FALSE(creador.Crea_Red(m.cjto, red, &parado, error, -1, 1.0, true));
  EXPECT_STREQ(error.Texto(), "kept");
  EXPECT_EQ(red.Num_Nodos(), 0);
  // Without the intersection search nothing polls the monitor.
  EXPECT_TRUE(creador.Crea_Red(m.cjto, red, &parado, error, -1, 1.0, false));
  EXPECT_EQ(red.Num_Nodos(), 2);
}

TEST(CreaRed, Nivel_Y_Area) {
  Mapa m;
  m.Capa(1, 1, 50);
  m.Segmento(2.0, 41.0, 2.001, 41.0, 1);
  m.Segmento(3.0, 41.0, 3.001, 41.0, 1);
  m.cjto.Polilinea(1).Subtipo = 1;
  TRedCreator creador;
  DString error;
  TRedMapa red;
  ASSERT_TRUE(creador.Crea_Red(m.cjto, red, nullptr, error, 1, 1.0, false));
  EXPECT_EQ(red.Num_Nodos(), 2);
  EXPECT_GE(Nodo_En(red, 3.0, 41.0, 1e-5), 0);
  creador.Area = TRectCoord(TPuntoCoord(1.9, 40.9), TPuntoCoord(2.5, 41.1));
  creador.Desplazamiento_Fuente = 100;
  ASSERT_TRUE(creador.Crea_Red(m.cjto, red, nullptr, error, -1, 1.0, false));
  ASSERT_EQ(red.Num_Nodos(), 2);
  EXPECT_GE(Nodo_En(red, 2.0, 41.0, 1e-5), 0);
  EXPECT_EQ(red.Nodo(0)->Id_Carretera(0), 100);
}

}  // namespace
