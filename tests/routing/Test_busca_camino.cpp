// Joining points to a network and the route search: references, the pseudo
// network, the pools and their limits, searches by length and by time,
// one-way roads, turn masks, corridors, the ellipse, cancelling, the direct
// routes, and a network searched fresh and after a save and reload.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Alternativas_ruta.h"
#include "Baliza.h"
#include "Busca_camino.h"
#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Fichero_qor.h"
#include "Mapa_prueba.h"
#include "Monitor_proc.h"
#include "Posicion_red.h"
#include "Ruta.h"

namespace {

using mapa_prueba::Mapa;
using mapa_prueba::Nodo_En;
using mapa_prueba::TRedRecta;

constexpr double Metro_Lat = 1.0 / 111194.93;  // degrees of latitude per metre

// A configuration of its own (search mode and road kinds) for each test.
class Rutas : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    anterior_ = config;
    config = cfg_.get();
    Modo(0);
  }
  void TearDown() override {
    config = anterior_;
    camino::Pon_Limites(camino::TLimites());
  }
  // 1 shortest time, 0 shortest distance.
  void Modo(int m) { config->Algorithm_Shortest_Route.Set_Valor(m); }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

// Roads between neighbouring points of a grid of columns x rows `paso`
// degrees apart from (2 E, 41 N); `capa(c, f, horizontal)` picks the layer of
// each piece (-1: no road).
template <class F>
void Rejilla(Mapa& m, int columnas, int filas, double paso, F capa) {
  for (int f = 0; f < filas; ++f)
    for (int c = 0; c < columnas; ++c) {
      const double x = 2.0 + c * paso, y = 41.0 + f * paso;
      if (c + 1 < columnas && capa(c, f, true) >= 0) m.Segmento(x, y, x + paso, y, capa(c, f, true));
      if (f + 1 < filas && capa(c, f, false) >= 0) m.Segmento(x, y, x, y + paso, capa(c, f, false));
    }
}

// The network nodes of the route's path.
std::vector<int32_t> Camino(const TRuta& r) {
  std::vector<int32_t> v;
  if (r.Datos_OnRoad)
    for (int i = 0; i < r.Datos_OnRoad->Puntos.Num_Elems(); ++i) v.push_back(r.Datos_OnRoad->Puntos.Elem_Const(i).Nodo);
  return v;
}

struct Busqueda {
  TRuta ruta{nullptr};
  double coste = -1;
  DString texto;
  bool Corta(TRedMapa& red, int32_t a, int32_t b, TPolilineaCoordsCajas* corredor = nullptr,
             TMonitorProc* monitor = nullptr, double factor = 1.02) {
    return red.Busca_Camino_Corto(a, b, ruta, coste, monitor, corredor, texto, factor);
  }
};

// ------------------------------------------------------------------ pools

TEST(PoolsCamino, Limites_Exactos_De_Candidatos_Nodos_Y_Libres) {
  TArbolCandidatos arbol;
  TCandidato c;
  for (int i = 0; i < 10000; ++i) {
    c.Clave = float(i % 7);
    arbol.Inserta(c);
  }
  EXPECT_THROW(arbol.Inserta(c), TXErrorLimitesCaminoCorto);
  // A freed slot is taken again.
  const int h = arbol.Extrae_Menor();
  arbol.Libera(h);
  EXPECT_NO_THROW(arbol.Inserta(c));

  TListaNodosA nodos;
  for (int i = 0; i < 39000; ++i) nodos.Nuevo();
  EXPECT_EQ(nodos.Num_Bloques(), 39);
  EXPECT_THROW(nodos.Nuevo(), TXErrorLimitesCaminoCorto);
  for (int i = 0; i < 20000; ++i) nodos.Libera(i);
  EXPECT_EQ(nodos.Vivos(), 19000);
  EXPECT_THROW(nodos.Libera(20000), TXErrorLimitesCaminoCorto);
  // Free numbers are handed out before new ones.
  EXPECT_EQ(nodos.Nuevo(), 19999);
  nodos.Vacia();
  EXPECT_EQ(nodos.Num_Bloques(), 1);
  EXPECT_EQ(nodos.Nuevo(), 0);
}

TEST(PoolsCamino, Claves_Iguales_Salen_En_Orden_De_Entrada) {
  TArbolCandidatos arbol;
  const float claves[] = {5, 3, 5, 1, 3, 5, 1};
  for (int i = 0; i < 7; ++i) {
    TCandidato c;
    c.Clave = claves[i];
    c.Nodo = i;
    arbol.Inserta(c);
  }
  std::vector<int32_t> orden;
  for (int h; (h = arbol.Extrae_Menor()) >= 0;) {
    orden.push_back(arbol[h].Nodo);
    arbol.Libera(h);
  }
  EXPECT_EQ(orden, (std::vector<int32_t>{3, 6, 1, 4, 0, 2, 5}));
  EXPECT_EQ(arbol.Abiertos(), 0);
}

// Mixed inserts and extractions against a plain model: smallest key first,
// equal keys (-0 and +0 among them) in the order they went in.
TEST(PoolsCamino, Los_Candidatos_Salen_Como_En_Una_Lista_Ordenada) {
  TArbolCandidatos arbol;
  std::vector<std::pair<float, int32_t>> modelo;  // key, insertion number
  uint32_t semilla = 12345;
  auto azar = [&] { return (semilla = semilla * 1103515245u + 12345u) >> 16; };
  int32_t n = 0;
  for (int ronda = 0; ronda < 3000; ++ronda) {
    for (int k = int(azar() % 4); k > 0; --k) {
      TCandidato c;
      const uint32_t v = azar() % 40;
      c.Clave = v == 0 ? -0.0f : v == 1 ? -2.5f : float(v % 13) * 0.5f + (ronda / 100);
      c.Nodo = n;
      arbol.Inserta(c);
      modelo.emplace_back(c.Clave, n++);
    }
    for (int k = int(azar() % 4); k > 0 && !modelo.empty(); --k) {
      auto menor = modelo.begin();
      for (auto i = modelo.begin(); i != modelo.end(); ++i)
        if (i->first < menor->first) menor = i;  // the first of equal keys stays
      const int h = arbol.Extrae_Menor();
      ASSERT_GE(h, 0);
      ASSERT_EQ(arbol[h].Nodo, menor->second) << "round " << ronda;
      arbol.Libera(h);
      modelo.erase(menor);
    }
  }
  EXPECT_EQ(arbol.Abiertos(), int(modelo.size()));
}

// The search's distances give the bits of the point distances they replace.
TEST(PoolsCamino, Las_Distancias_Rapidas_Son_Las_Del_Punto) {
  const TPuntoCoord puntos[] = {{2.0, 41.0},      {-3.7, 40.4},    {179.9, -89.5}, {-179.99, 89.9},
                                {0.0, 0.0},       {2.0000001, 41}, {120.5, -33.3}, {195.0, 10.0},
                                {10.0, 95.0},     {-0.0, -0.0},    {33.25, 60.125}};
  for (const TPuntoCoord& a : puntos) {
    camino::TDistanciaDesde d;
    d.Pon(a);
    for (const TPuntoCoord& b : puntos) {
      const double m4 = a.Distancia(b, 4), m5 = a.Distancia(b, 5);
      EXPECT_EQ(d.Metodo4(b.Longitud, b.Latitud), m4) << a.Longitud << " " << b.Longitud;
      EXPECT_EQ(d.Metodo5(b.Longitud, b.Latitud), m5) << a.Longitud << " " << b.Longitud;
    }
  }
}

TEST(PoolsCamino, Tipos_De_Carretera_Permitidos) {
  const struct {
    int clase, tipo, parametros;
    bool permitido;
  } casos[] = {
      {5, 0, 0, true},  {5, 1, 0, true},   {5, 3, 0, true},   {5, 2, 0, false}, {5, 2, 2, true},
      {5, 4, 2, false}, {5, 4, 4, true},   {5, 5, 4, false},  {5, 5, 8, true},  {5, 6, 8, false},
      {5, 6, 1, true},  {5, 7, 15, false}, {5, 7, 16, true},  {0, 0, 15, false}, {0, 0, 32, true},
      {0, 2, 32, false}, {0, 2, 34, true},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Tipo_Carretera_Permitido(c.clase, c.tipo, c.parametros), c.permitido)
        << c.clase << " " << c.tipo << " " << c.parametros;
}

TEST(PoolsCamino, La_Elipse_Empieza_Pasados_200000_Metros) {
  EXPECT_FALSE(TArbolCamino2::Es_Larga(200000.0));
  EXPECT_TRUE(TArbolCamino2::Es_Larga(200001.0));
  EXPECT_DOUBLE_EQ(TArbolCamino2::Cota_Elipse(200001.0, 1.02), 200001.0 * 1.02 + 10000);
  EXPECT_DOUBLE_EQ(TArbolCamino2::Cota_Elipse(100000.0, 2.0), 210000.0);
}

// ------------------------------------------------------------------ joining

// Four nodes: N0 (2.000, 41.000) - N1 (2.010, 41.000) - N2 (2.010, 41.010),
// and N0 - N3 (2.000, 41.010).
struct Cuatro {
  Mapa m;
  TRedRecta red;
  int32_t n0, n1, n2, n3;
  Cuatro() {
    m.Capa(1, 1, 50);
    m.Segmento(2.0, 41.0, 2.01, 41.0, 1);
    m.Segmento(2.01, 41.0, 2.01, 41.01, 1);
    m.Segmento(2.0, 41.0, 2.0, 41.01, 1);
    EXPECT_TRUE(m.Crea(red));
    n0 = Nodo_En(red, 2.0, 41.0);
    n1 = Nodo_En(red, 2.01, 41.0);
    n2 = Nodo_En(red, 2.01, 41.01);
    n3 = Nodo_En(red, 2.0, 41.01);
  }
};

TEST_F(Rutas, Un_Punto_Se_Une_Al_Nodo_O_Al_Enlace_Mas_Cercano) {
  Cuatro c;
  ASSERT_EQ(c.red.Num_Nodos(), 4);
  const double r2 = 0.005 * 0.005;
  TPosicionRed ref;
  int32_t nodo = -1;
  // Exactly at a node: a node reference.
  ASSERT_TRUE(c.red.Busca_Referencia(TPuntoCoord(2.01, 41.0), r2, false, nodo, ref));
  EXPECT_EQ(nodo, c.n1);
  EXPECT_FALSE(ref.En_Enlace());
  // Beside the first road: its link, the foot of the perpendicular.
  nodo = -1;
  ASSERT_TRUE(c.red.Busca_Referencia(TPuntoCoord(2.004, 41.0003), r2, false, nodo, ref));
  EXPECT_EQ(nodo, -1);
  ASSERT_TRUE(ref.En_Enlace());
  EXPECT_EQ(ref.Id_Carretera, 0);
  EXPECT_TRUE((ref.Nodo_A == c.n0 && ref.Nodo_B == c.n1) || (ref.Nodo_A == c.n1 && ref.Nodo_B == c.n0));
  EXPECT_NEAR(ref.Punto.Longitud, 2.004, 1e-6);
  EXPECT_NEAR(ref.Punto.Latitud, 41.0, 1e-6);
  // Node only: the nearest node within the radius.
  nodo = -1;
  ASSERT_TRUE(c.red.Busca_Referencia(TPuntoCoord(2.004, 41.0003), r2, true, nodo, ref));
  EXPECT_EQ(nodo, c.n0);
  // A hint within a thousandth of the radius wins at once.
  nodo = c.n2;
  ASSERT_TRUE(c.red.Busca_Referencia(TPuntoCoord(2.01, 41.01 + 1e-5), r2, false, nodo, ref));
  EXPECT_EQ(nodo, c.n2);
  // Too far from everything.
  nodo = -1;
  EXPECT_FALSE(c.red.Busca_Referencia(TPuntoCoord(2.03, 41.03), r2, false, nodo, ref));
  // A start at a node makes no pseudo start.
  int32_t inicio = c.n1, destino = c.n2;
  TPosicionRed nada;
  c.red.Pseudo().Prepara(inicio, nada, -1, destino, nada, c.red);
  EXPECT_EQ(inicio, c.n1);
  EXPECT_EQ(c.red.Pseudo().Nodo(red::Pseudo_Origen), nullptr);
  EXPECT_FALSE(c.red.Pseudo().Activa());
}

TEST_F(Rutas, La_Pseudo_Red_Une_Inicio_Y_Destino_Con_Rumbo) {
  Cuatro c;
  const double r2 = 0.005 * 0.005;
  TPosicionRed ri, rd;
  int32_t ni = -1, nd = -1;
  ASSERT_TRUE(c.red.Busca_Referencia(TPuntoCoord(2.004, 41.0001), r2, false, ni, ri));
  ASSERT_TRUE(c.red.Busca_Referencia(TPuntoCoord(2.0101, 41.006), r2, false, nd, rd));
  ASSERT_EQ(rd.Id_Carretera, 1);
  const struct {
    double rumbo;
    bool hacia_n0, hacia_n1;
  } casos[] = {{-1.0, true, true}, {M_PI / 2, false, true}, {-M_PI / 2 + 2 * M_PI, true, false}, {0.0, true, true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.rumbo);
    int32_t inicio = ni, destino = nd;
    TPseudoRed& p = c.red.Pseudo();
    p.Prepara(inicio, ri, caso.rumbo, destino, rd, c.red);
    EXPECT_EQ(inicio, -510);
    EXPECT_EQ(destino, -511);
    const TNodoRed* s = c.red.Nodo(-510);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Num_Enlaces(), 2);
    const int a0 = s->Enlace_A(c.n0, -510), a1 = s->Enlace_A(c.n1, -510);
    ASSERT_GE(a0, 0);
    ASSERT_GE(a1, 0);
    EXPECT_EQ(s->Clase_Velocidad(a0) > 0, caso.hacia_n0);
    EXPECT_EQ(s->Clase_Velocidad(a1) > 0, caso.hacia_n1);
    EXPECT_NEAR(s->Longitud(a0) + s->Longitud(a1), 0.01 * 111194.93 * std::cos(41.0 * M_PI / 180), 2.0);
    EXPECT_EQ(s->Restriccion(a0), 0);
    float x, y;
    ASSERT_TRUE(c.red.Coordenadas_Nodo(-510, x, y));
    EXPECT_NEAR(x, 2.004, 1e-6);
    EXPECT_NEAR(y, 41.0, 1e-6);
    // N1 is an end of both links: its destination copy carries both edits.
    const TNodoRed* n1 = c.red.Nodo(c.n1);
    EXPECT_EQ(n1->Enlace_A(c.n0, c.n1), -1);
    EXPECT_GE(n1->Enlace_A(-510, c.n1), 0);
    EXPECT_GE(n1->Enlace_A(-511, c.n1), 0);
    EXPECT_EQ(n1->Enlace_A(c.n2, c.n1), -1);
    const TNodoRed* n2 = c.red.Nodo(c.n2);
    EXPECT_GE(n2->Enlace_A(-511, c.n2), 0);
    EXPECT_EQ(c.red.Nodo(-511)->Num_Enlaces(), 0);
    // N3 is no anchor: its own record.
    EXPECT_GE(c.red.Nodo(c.n3)->Enlace_A(c.n0, c.n3), 0);
    p.Reinicia();
    EXPECT_EQ(c.red.Nodo(-510), nullptr);
    EXPECT_GE(c.red.Nodo(c.n1)->Enlace_A(c.n0, c.n1), 0);
  }
}

// ------------------------------------------------------------------ searches

TEST_F(Rutas, Por_Distancia_Y_Por_Tiempo_En_Una_Rejilla) {
  // 6 x 6 nodes 0.001 degrees apart; the top row (row 5) is a fast road,
  // one piece above the row searched.
  Mapa m;
  m.Capa(1, 1, 20);
  m.Capa(2, 1, 125);
  Rejilla(m, 6, 6, 0.001, [](int, int f, bool horizontal) { return horizontal && f == 5 ? 2 : 1; });
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  const int32_t a = Nodo_En(red, 2.0, 41.004), b = Nodo_En(red, 2.005, 41.004);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  Busqueda d;
  ASSERT_TRUE(d.Corta(red, a, b)) << d.texto.Texto();
  // By length: straight along row 1, five pieces.
  const std::vector<int32_t> recto = Camino(d.ruta);
  ASSERT_EQ(recto.size(), 6u);
  for (size_t i = 0; i < recto.size(); ++i) {
    float x, y;
    red.Coordenadas_Nodo(recto[i], x, y);
    EXPECT_NEAR(y, 41.004, 3e-6);
  }
  const double pieza = 0.001 * 111194.93 * std::cos(41.004 * M_PI / 180);
  EXPECT_NEAR(d.coste, 5 * pieza, 0.5);
  EXPECT_EQ(d.ruta.Datos_OnRoad->Puntos.Elem_Const(5).Longitud, 0.0f);
  EXPECT_NEAR(d.ruta.Datos_OnRoad->Puntos.Elem_Const(0).Longitud, pieza, 0.2);

  // By time: up to the fast row (class 12) and back down beats class 2.
  Modo(1);
  Busqueda t;
  ASSERT_TRUE(t.Corta(red, a, b)) << t.texto.Texto();
  const std::vector<int32_t> rapido = Camino(t.ruta);
  ASSERT_EQ(rapido.size(), 1u + 1 + 5 + 1);
  int en_fila_rapida = 0;
  for (int32_t n : rapido) {
    float x, y;
    red.Coordenadas_Nodo(n, x, y);
    en_fila_rapida += std::fabs(y - 41.005) < 3e-6;
  }
  EXPECT_EQ(en_fila_rapida, 6);
  // Class 2 counts as 2, class 12 as 12.
  EXPECT_NEAR(t.coste, 2 * 111194.93 * 0.001 / 2 + 5 * pieza / 12, 1.0);
  EXPECT_FALSE(red.Pseudo().Activa());
}

TEST_F(Rutas, Un_Sentido_Obliga_A_Rodear) {
  // A ring of four roads; the direct one from A to B is one-way from B.
  Mapa m;
  m.Capa(1, 1, 50);
  m.Segmento(2.001, 41.0, 2.0, 41.0, 1, true);  // B -> A only
  m.Segmento(2.0, 41.0, 2.0, 41.001, 1);
  m.Segmento(2.0, 41.001, 2.001, 41.001, 1);
  m.Segmento(2.001, 41.001, 2.001, 41.0, 1);
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  const int32_t a = Nodo_En(red, 2.0, 41.0), b = Nodo_En(red, 2.001, 41.0);
  Busqueda ida, vuelta;
  ASSERT_TRUE(ida.Corta(red, a, b));
  EXPECT_EQ(Camino(ida.ruta).size(), 4u);
  ASSERT_TRUE(vuelta.Corta(red, b, a));
  EXPECT_EQ(Camino(vuelta.ruta), (std::vector<int32_t>{b, a}));
}

// Hand-made records: 0 - 1 - 2 straight, and 1 - 3 - 2 around; the turn mask
// of link 1 -> 2 decides whether one arriving from 0 may go straight on.
void Red_Con_Giro(TRedMapa& red, uint16_t giros) {
  struct E {
    int32_t t;
    float l;
    uint16_t g;
  };
  const std::vector<std::vector<E>> nodos = {
      {{1, 100, 0xFFFF}},
      {{0, 100, 0xFFFF}, {2, 100, giros}, {3, 150, 0xFFFF}},
      {{1, 100, 0xFFFF}, {3, 150, 0xFFFF}},
      {{1, 150, 0xFFFF}, {2, 150, 0xFFFF}}};
  const int q[4][2] = {{1, 1}, {8192, 1}, {16382, 1}, {8192, 16382}};
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < nodos.size(); ++i) {
    const uint32_t c = red::Cabecera(q[i][0], q[i][1], int(nodos[i].size()), false);
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&c), reinterpret_cast<const uint8_t*>(&c) + 4);
    for (const E& e : nodos[i]) {
      uint8_t b[16];
      red::Enlace_Completo(b, e.t, 7, e.l, 5, 1, e.g, 0, false);
      bytes.insert(bytes.end(), b, b + 16);
    }
  }
  std::unique_ptr<uint8_t[]> registros(new uint8_t[bytes.size()]);
  std::memcpy(registros.get(), bytes.data(), bytes.size());
  std::vector<TCeldaNodos> celdas(1);
  celdas[0].Min_X = 2.0f, celdas[0].Min_Y = 41.0f, celdas[0].Max_X = 2.002f, celdas[0].Max_Y = 41.001f;
  celdas[0].Primero = 0, celdas[0].Ultimo = 3, celdas[0].Tamano_Crudo = int32_t(bytes.size());
  red.Asigna(std::move(registros), int32_t(bytes.size()), 4, std::move(celdas), 9e-6, 8.1e-11, 0);
}

TEST_F(Rutas, Mascara_De_Giro) {
  const struct {
    uint16_t giros;
    std::vector<int32_t> camino;
  } casos[] = {
      {0, {0, 1, 2}},          // restricts nothing
      {0xFFFF, {0, 1, 2}},     // every turn allowed
      {0xFFFC, {0, 1, 3, 2}},  // code 0 from incoming link 0
      {0xFFF3, {0, 1, 2}},     // code 0 only from incoming link 1
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.giros);
    TRedMapa red;
    Red_Con_Giro(red, c.giros);
    Busqueda b;
    ASSERT_TRUE(b.Corta(red, 0, 2));
    EXPECT_EQ(Camino(b.ruta), c.camino);
  }
}

TEST_F(Rutas, Un_Corredor_Que_Excluye_El_Mejor_Camino) {
  // 10 x 10 nodes 0.01 degrees apart, all at 50 km/h.
  Mapa m;
  m.Capa(1, 1, 50);
  Rejilla(m, 10, 10, 0.01, [](int, int, bool) { return 1; });
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  const double t = 1e-5;
  const int32_t a = Nodo_En(red, 2.0, 41.0, t), b = Nodo_En(red, 2.09, 41.0, t);
  Busqueda libre;
  ASSERT_TRUE(libre.Corta(red, a, b));
  EXPECT_EQ(Camino(libre.ruta).size(), 10u);

  // A coarse route up to row 5, across and down.
  TPolilineaCoordsCajas corredor(0.001);
  for (int f = 0; f <= 5; ++f) corredor.Anyade_Punto(TPuntoCoord(2.0, 41.0 + 0.01 * f));
  for (int c = 1; c <= 9; ++c) corredor.Anyade_Punto(TPuntoCoord(2.0 + 0.01 * c, 41.05));
  for (int f = 4; f >= 0; --f) corredor.Anyade_Punto(TPuntoCoord(2.09, 41.0 + 0.01 * f));
  corredor.Calcula_Cajas(0.001);
  EXPECT_EQ(corredor.Num_Cajas(), corredor.Num_Puntos() - 1);
  // Box i covers segment (i, i + 1) grown by the margin and its own length.
  EXPECT_EQ(corredor.Busca_Caja(TPuntoCoord(2.045, 41.05), -1), 8);
  EXPECT_EQ(corredor.Busca_Caja(TPuntoCoord(2.045, 41.05), 10), 10);
  // The search goes forward from just before the hint.
  EXPECT_EQ(corredor.Busca_Caja(TPuntoCoord(2.045, 41.05), 12), -1);
  EXPECT_EQ(corredor.Busca_Caja(TPuntoCoord(2.045, 41.05), 9), 9);
  EXPECT_EQ(corredor.Busca_Caja(TPuntoCoord(2.045, 41.02), 3), -1);
  Busqueda dentro;
  ASSERT_TRUE(dentro.Corta(red, a, b, &corredor)) << dentro.texto.Texto();
  const std::vector<int32_t> camino = Camino(dentro.ruta);
  // Up to row 4 (inside the top boxes), across and down: 17 pieces.
  EXPECT_EQ(camino.size(), 18u);
  int arriba = 0;
  for (int32_t n : camino) {
    float x, y;
    red.Coordenadas_Nodo(n, x, y);
    arriba += std::fabs(y - 41.04) < 1e-5;
  }
  EXPECT_EQ(arriba, 10);
  EXPECT_GT(dentro.coste, libre.coste * 1.9);
  // Slow roads are refused inside the corridor away from its ends.
  Mapa lento;
  lento.Capa(1, 1, 30);
  Rejilla(lento, 10, 10, 0.01, [](int, int, bool) { return 1; });
  TRedRecta red_lenta;
  ASSERT_TRUE(lento.Crea(red_lenta));
  Busqueda nada;
  EXPECT_FALSE(nada.Corta(red_lenta, Nodo_En(red_lenta, 2.0, 41.0, t), Nodo_En(red_lenta, 2.09, 41.0, t), &corredor));
  EXPECT_STREQ(nada.texto.Texto(), "Error, could not calculate this short route.");
}

TEST_F(Rutas, La_Elipse_Poda_Los_Rodeos_Largos) {
  // Start and end on the equator joined only through a node 1 degree north:
  // at 189 km the detour is found at factor 1.02, at 211 km it lies outside
  // the ellipse until the factor is 2.
  for (double ancho : {1.7, 1.9}) {
    SCOPED_TRACE(ancho);
    Mapa m;
    m.Capa(1, 1, 90);
    m.Segmento(0.0, 0.0, ancho / 2, 1.0, 1);
    m.Segmento(ancho / 2, 1.0, ancho, 0.0, 1);
    m.Segmento(0.0, 0.0, 0.0, -0.01, 1);
    TRedRecta red;
    ASSERT_TRUE(m.Crea(red));
    const int32_t a = Nodo_En(red, 0.0, 0.0, 1e-3), b = Nodo_En(red, ancho, 0.0, 1e-3);
    Busqueda uno, dos;
    EXPECT_EQ(uno.Corta(red, a, b, nullptr, nullptr, 1.02), ancho < 1.8);
    EXPECT_TRUE(dos.Corta(red, a, b, nullptr, nullptr, 2.0));
  }
}

// Cancels from another thread as the search starts; counts the polls.
class Monitor_Cancela : public TMonitorProc {
 public:
  std::atomic<int> consultas{0};
  void Inicia(int32_t n) override {
    TMonitorProc::Inicia(n);
    std::thread([this] { Cancela(); }).join();
  }
  void Refresca() override { ++consultas; }
};

TEST_F(Rutas, Cancelar_Surte_Efecto_En_El_Paso_100) {
  Mapa m;
  m.Capa(1, 1, 50);
  Rejilla(m, 30, 30, 0.001, [](int, int, bool) { return 1; });
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  const int32_t a = Nodo_En(red, 2.0, 41.0), b = Nodo_En(red, 2.029, 41.029);
  Monitor_Cancela monitor;
  Busqueda x;
  x.texto = "before";
  EXPECT_FALSE(x.Corta(red, a, b, nullptr, &monitor));
  EXPECT_EQ(monitor.consultas.load(), 1);
  EXPECT_STREQ(x.texto.Texto(), "before");
  EXPECT_NE(monitor.Texto_Propio().find("Km "), std::string::npos);
  // Without cancelling the same search ends at the far corner.
  TMonitorProc sigue;
  Busqueda y;
  ASSERT_TRUE(y.Corta(red, a, b, nullptr, &sigue));
  EXPECT_EQ(Camino(y.ruta).size(), 59u);
  EXPECT_EQ(sigue.Total.load(), int32_t(TPuntoCoord(2.0, 41.0).Distancia(TPuntoCoord(2.029, 41.029), 2)));
}

// Pools that start far too small grow: the route is the one the full-size
// pools find, never "Undef exception TRedMapa::Calcula_Camino".
TEST_F(Rutas, Pools_Llenos_Crecen_Y_Dan_La_Misma_Ruta) {
  Mapa m;
  m.Capa(1, 1, 50);
  Rejilla(m, 70, 70, 0.001, [](int, int, bool) { return 1; });
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red, 1.0));
  auto ruta_con = [&](const camino::TLimites& limites, std::vector<TPuntoCoord>& puntos) {
    camino::Pon_Limites(limites);
    TRuta ruta(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Inicio_Copia = TPuntoCoord(2.0001, 41.0003);
    q.Destino_Copia = TPuntoCoord(2.0685, 41.0687);
    EXPECT_TRUE(red.Calcula_Ruta(q, 0.001 * 0.001, nullptr, 2)) << q.Texto.Texto();
    EXPECT_FALSE(red.Pseudo().Activa());
    puntos.clear();
    for (int i = 0; i < ruta.Num_Balizas(); ++i) puntos.push_back(ruta.Baliza(i).Coord);
    return std::string(q.Texto.Texto());
  };
  std::vector<TPuntoCoord> esperada;
  ruta_con(camino::TLimites(), esperada);
  ASSERT_GT(esperada.size(), 100u);
  const struct {
    camino::TLimites limites;
  } casos[] = {{{20, 39, 20000}}, {{10000, 1, 20000}}, {{10000, 39, 3}}, {{1, 1, 1}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.limites.candidatos * 1000 + c.limites.bloques + c.limites.libres);
    std::vector<TPuntoCoord> puntos;
    EXPECT_EQ(ruta_con(c.limites, puntos), "");
    ASSERT_EQ(puntos.size(), esperada.size());
    for (size_t i = 0; i < puntos.size(); ++i) {
      EXPECT_EQ(puntos[i].Longitud, esperada[i].Longitud);
      EXPECT_EQ(puntos[i].Latitud, esperada[i].Latitud);
    }
  }
}

TEST_F(Rutas, Rutas_Directas_Y_Por_Un_Solo_Enlace) {
  Mapa m;
  m.Capa(1, 1, 50);
  m.Segmento(2.0, 41.0, 2.01, 41.0, 1);
  m.Segmento(2.01, 41.0, 2.02, 41.0, 1);
  TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  const double r2 = 0.002 * 0.002;
  const double metro_lon = Metro_Lat / std::cos(41.0 * M_PI / 180);
  {
    // 10 m apart, each 30 m from the road: "Start"-"End" without the road.
    TRuta ruta(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Inicio_Copia = TPuntoCoord(2.005, 41.0 + 30 * Metro_Lat);
    q.Destino_Copia = TPuntoCoord(2.005 + 10 * metro_lon, 41.0 + 30 * Metro_Lat);
    q.Ruta_Hecha = true;
    ASSERT_TRUE(red.Calcula_Ruta(q, r2, nullptr, 0));
    ASSERT_EQ(ruta.Num_Balizas(), 2);
    EXPECT_EQ(ruta.Baliza(0).Nombre_Baliza, DString("Start"));
    EXPECT_EQ(ruta.Baliza(1).Nombre_Baliza, DString("End"));
    EXPECT_EQ(ruta.Baliza(0).Coord.Longitud, q.Inicio_Copia.Longitud);
    EXPECT_EQ(ruta.Baliza(1).Coord.Longitud, q.Destino_Copia.Longitud);
    EXPECT_FLOAT_EQ(ruta.Baliza(0).Radio, 0.001f);
    EXPECT_FALSE(q.Ruta_Hecha);
    EXPECT_EQ(ruta.Datos_OnRoad, nullptr);
  }
  {
    // Both on the first link: one leg along it, no search.
    TRuta ruta(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Inicio_Copia = TPuntoCoord(2.002, 41.0001);
    q.Destino_Copia = TPuntoCoord(2.008, 41.0001);
    ASSERT_TRUE(red.Calcula_Ruta(q, r2, nullptr, 0));
    ASSERT_EQ(ruta.Num_Balizas(), 2);
    EXPECT_EQ(ruta.Baliza(0).Nombre_Baliza, DString("Start"));
    EXPECT_NEAR(ruta.Baliza(0).Coord.Longitud, 2.002, 1e-9);
    EXPECT_NEAR(ruta.Baliza(0).Coord.Latitud, 41.0, 1e-9);
    ASSERT_NE(ruta.Baliza(0).Tramo, nullptr);
    EXPECT_EQ(ruta.Ancho, 5);
    EXPECT_NEAR(q.Inicio_Carretera.Longitud, 2.002, 1e-9);
  }
  {
    // On two links: through the node between them.
    TRuta ruta(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Inicio_Copia = TPuntoCoord(2.002, 41.0001);
    q.Destino_Copia = TPuntoCoord(2.018, 41.0001);
    ASSERT_TRUE(red.Calcula_Ruta(q, r2, nullptr, 0)) << q.Texto.Texto();
    // The node between them announces nothing: its waypoint goes, and the
    // two links become one leg through it.
    const std::vector<int32_t> c = Camino(ruta);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], -510);
    EXPECT_EQ(c[1], -511);
    EXPECT_NEAR(ruta.Datos_OnRoad->Puntos.Elem_Const(0).Longitud,
                0.016 * 111194.93 * std::cos(41.0 * M_PI / 180), 1.0);
    EXPECT_TRUE(q.Ruta_Hecha);
    ASSERT_EQ(ruta.Num_Balizas(), 2);
    EXPECT_EQ(ruta.Baliza(1).Nombre_Baliza, DString("End"));
    const TPolilineaCoords* tramo = ruta.Baliza(0).Tramo;
    ASSERT_NE(tramo, nullptr);
    ASSERT_EQ(tramo->Num_Puntos(), 3);
    EXPECT_NEAR(tramo->Punto(1).Longitud, 2.01, 1e-6);
    EXPECT_NEAR(tramo->Punto(2).Longitud, 2.018, 1e-6);
    EXPECT_FALSE(red.Pseudo().Activa());
  }
  {
    // Both beyond the same dead end: reduced to one node, a route at it.
    TRuta ruta(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Inicio_Copia = TPuntoCoord(2.02 + 50 * metro_lon, 41.0);
    q.Destino_Copia = TPuntoCoord(2.02, 41.0 + 50 * Metro_Lat);
    ASSERT_TRUE(red.Calcula_Ruta(q, r2, nullptr, 0)) << q.Texto.Texto();
    ASSERT_EQ(ruta.Num_Balizas(), 2);
    EXPECT_EQ(ruta.Baliza(0).Nombre_Baliza, DString("Start"));
    EXPECT_EQ(ruta.Baliza(1).Nombre_Baliza, DString("End"));
    EXPECT_NEAR(ruta.Baliza(0).Coord.Longitud, 2.02, 1e-6);
    EXPECT_NEAR(ruta.Baliza(1).Coord.Longitud, 2.02, 1e-6);
  }
  {
    TRuta ruta(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Inicio_Copia = TPuntoCoord(2.002, 41.0001);
    q.Destino_Copia = TPuntoCoord(2.5, 41.5);
    EXPECT_FALSE(red.Calcula_Ruta(q, r2, nullptr, 0));
    EXPECT_STREQ(q.Texto.Texto(), "Not found any reference at dest.!");
    q.Destino_Copia = TPuntoCoord(2.002, 41.0001);
    q.Inicio_Copia = TPuntoCoord(2.5, 41.5);
    EXPECT_FALSE(red.Calcula_Ruta(q, r2, nullptr, 0));
    EXPECT_STREQ(q.Texto.Texto(), "Not found any reference at start!");
  }
}

TEST_F(Rutas, La_Ruta_De_Una_Red_Nueva_Es_La_De_La_Red_Grabada_Y_Releida) {
  Modo(1);
  Mapa m;
  m.Capa(1, 1, 40);
  m.Capa(2, 1, 90);
  m.Capa(3, 2, 120);
  config->Params_Shortest_Route.Set_Valor(15);
  // 80 x 80 nodes: more than 5,000, so in cells read on demand after saving.
  Rejilla(m, 80, 80, 0.002, [](int c, int f, bool h) { return (h ? f : c) % 10 == 0 ? 3 : (h ? f : c) % 3 ? 1 : 2; });
  TRedRecta nueva;
  ASSERT_TRUE(m.Crea(nueva, 1.0, false));
  ASSERT_EQ(nueva.Num_Nodos(), 6400);
  ASSERT_GT(nueva.Num_Celdas(), 6);
  test::Temp_Dir carpeta;
  const std::string fichero = carpeta.File("red.bin");
  {
    TFicheroQOR g(fichero.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    DString error;
    ASSERT_TRUE(nueva.Graba(g, 7, error)) << error.Texto();
  }
  TFicheroQOR g(fichero.c_str(), MODO_LEER | MODO_BINARIO);
  TRedRecta releida;
  DString error;
  ASSERT_TRUE(releida.Lee(g, true, 0, nullptr, error)) << error.Texto();
  ASSERT_FALSE(releida.Cargada_Entera());
  const double pares[][4] = {{2.0031, 41.0049, 2.1502, 41.1411}, {2.1411, 41.0207, 2.0213, 41.1509},
                             {2.0801, 41.0801, 2.0993, 41.0112}};
  for (const auto& p : pares) {
    SCOPED_TRACE(p[0]);
    TRuta r1(nullptr), r2(nullptr);
    TDadesCamiCurt q1, q2;
    q1.Ruta = &r1;
    q2.Ruta = &r2;
    q1.Inicio_Copia = q2.Inicio_Copia = TPuntoCoord(p[0], p[1]);
    q1.Destino_Copia = q2.Destino_Copia = TPuntoCoord(p[2], p[3]);
    ASSERT_TRUE(nueva.Calcula_Ruta(q1, 0.002 * 0.002, nullptr, 0)) << q1.Texto.Texto();
    ASSERT_TRUE(releida.Calcula_Ruta(q2, 0.002 * 0.002, nullptr, 0)) << q2.Texto.Texto();
    const std::vector<int32_t> c1 = Camino(r1), c2 = Camino(r2);
    ASSERT_GT(c1.size(), 20u);
    EXPECT_EQ(c1, c2);
    ASSERT_EQ(r1.Num_Balizas(), r2.Num_Balizas());
    for (int i = 0; i < r1.Num_Balizas(); ++i) {
      EXPECT_EQ(r1.Baliza(i).Coord.Longitud, r2.Baliza(i).Coord.Longitud);
      EXPECT_EQ(r1.Baliza(i).Coord.Latitud, r2.Baliza(i).Coord.Latitud);
      EXPECT_EQ(r1.Datos_OnRoad->Puntos.Elem_Const(i).Longitud, r2.Datos_OnRoad->Puntos.Elem_Const(i).Longitud);
    }
  }
}

// ------------------------------------------------------------ alternatives

// Named roads whose geometry fails towards one node.
class TRedNombrada : public TRedRecta {
 public:
  int32_t Sin_Geometria = -2;
  TPuntoCoord Punto_Sin_Geometria;
  bool Geometria_Enlace(int32_t* id, float posicion, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                        TPolilineaCoords& salida) override {
    if (Sin_Geometria >= -1 && hasta.Longitud == Punto_Sin_Geometria.Longitud &&
        hasta.Latitud == Punto_Sin_Geometria.Latitud)
      return false;
    TRedRecta::Geometria_Enlace(id, posicion, desde, hasta, salida);
    salida.Fichero = "Ronda";
    return true;
  }
};

// A junction at (2.01, 41): roads west and east at 50 km/h, north at 100 km/h,
// south at 1 km/h (the builder's slowest class, 10 km/h).
void Cruce(Mapa& m) {
  m.Capa(1, 1, 50);
  m.Capa(2, 1, 100);
  m.Capa(3, 1, 1);
  m.Segmento(2.0, 41.0, 2.01, 41.0, 1);
  m.Segmento(2.01, 41.0, 2.02, 41.0, 1);
  m.Segmento(2.01, 41.0, 2.01, 41.01, 2);
  m.Segmento(2.01, 41.0, 2.01, 40.99, 3);
}

const TAlternativaRuta* Hacia(TAlternativasRuta& l, int32_t nodo) {
  for (int i = 0; i < l.Num_Alternativas(); ++i)
    if (l.Alternativa(i).Nodo_Extremo == nodo) return &l.Alternativa(i);
  return nullptr;
}

TEST_F(Rutas, Las_Carreteras_Que_Salen_De_Un_Nodo_Son_Las_Alternativas) {
  Mapa m;
  Cruce(m);
  TRedNombrada red;
  ASSERT_TRUE(m.Crea(red));
  const int32_t c = Nodo_En(red, 2.01, 41.0), oeste = Nodo_En(red, 2.0, 41.0), este = Nodo_En(red, 2.02, 41.0),
                norte = Nodo_En(red, 2.01, 41.01), sur = Nodo_En(red, 2.01, 40.99);
  ASSERT_GE(sur, 0);
  TAlternativasRuta l;
  red.Alternativas_Nodo(c, l);
  EXPECT_EQ(l.Carreteras_En_Punto, 4);
  EXPECT_NEAR(l.Centro.Longitud, 2.01, 1e-6);
  ASSERT_EQ(l.Num_Alternativas(), 4);
  const TNodoRed* n = red.Nodo(c);
  struct Caso {
    int32_t nodo;
    const char* resto;
    double velocidad;
  } casos[] = {{oeste, ": (0.8) Ronda  (50.0Km/h)", 5 * 2.7777777777777777},
               {este, ": (0.8) Ronda  (50.0Km/h)", 5 * 2.7777777777777777},
               {norte, ": (1.1) Ronda  (100.0Km/h)", 10 * 2.7777777777777777},
               {sur, ": (1.1) Ronda  (10.0Km/h)", 2.7777777777777777}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.resto);
    const TAlternativaRuta* a = Hacia(l, k.nodo);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Nombre, DString(std::to_string(n->Enlace_A(k.nodo, c) + 1) + k.resto));
    EXPECT_FLOAT_EQ(a->Velocidad, float(k.velocidad));
    TPuntoCoord fin;
    ASSERT_TRUE(red.Punto_Nodo(k.nodo, fin));
    EXPECT_EQ(a->Extremo.Longitud, fin.Longitud);
    ASSERT_EQ(a->Carretera.Num_Puntos(), 2);
    EXPECT_EQ(a->Carretera.Punto(0).Longitud, l.Centro.Longitud);
    EXPECT_EQ(a->Carretera.Punto(1).Latitud, fin.Latitud);
    EXPECT_EQ(a->Giro[0] + a->Giro[1], 0);
  }
  // A road without geometry is left out; a node out of range empties the list.
  red.Sin_Geometria = este;
  red.Punto_Nodo(este, red.Punto_Sin_Geometria);
  red.Alternativas_Nodo(c, l);
  EXPECT_EQ(l.Num_Alternativas(), 3);
  EXPECT_EQ(Hacia(l, este), nullptr);
  l.Seleccionada = 1;
  red.Alternativas_Nodo(red.Num_Nodos(), l);
  EXPECT_EQ(l.Num_Alternativas(), 0);
  EXPECT_EQ(l.Seleccionada, -1);
  EXPECT_EQ(l.Carreteras_En_Punto, 4);  // untouched
}

TEST_F(Rutas, Un_Punto_En_Un_Enlace_Ofrece_Sus_Dos_Sentidos) {
  Mapa m;
  Cruce(m);
  TRedNombrada red;
  ASSERT_TRUE(m.Crea(red));
  TPosicionRed ref;
  int32_t nodo = -1;
  ASSERT_TRUE(red.Busca_Referencia(TPuntoCoord(2.005, 41.0001), 0.002 * 0.002, false, nodo, ref));
  ASSERT_TRUE(ref.En_Enlace());
  TAlternativasRuta l;
  red.Alternativas_Referencia(ref, l);
  EXPECT_EQ(l.Carreteras_En_Punto, 2);
  EXPECT_NEAR(l.Centro.Longitud, 2.005, 1e-9);
  ASSERT_EQ(l.Num_Alternativas(), 2);
  for (int j = 0; j < 2; ++j) {
    const TAlternativaRuta& a = l.Alternativa(j);
    EXPECT_EQ(a.Nodo_Extremo, j == 0 ? ref.Nodo_A : ref.Nodo_B);
    EXPECT_EQ(a.Nombre, DString(std::to_string(j + 1) + ": (0.4) Ronda"));
    ASSERT_EQ(a.Carretera.Num_Puntos(), 3);  // the point itself, then the road
    EXPECT_EQ(a.Carretera.Punto(0).Longitud, ref.Punto.Longitud);
    EXPECT_NEAR(a.Carretera.Longitud, 0.005 * 111194.93 * std::cos(41.0 * M_PI / 180), 2.0);
    EXPECT_LT(a.Carretera.Limites.Min_X, a.Carretera.Limites.Max_X);  // box recomputed
  }
  red.Sin_Geometria = ref.Nodo_B;
  red.Punto_Nodo(ref.Nodo_B, red.Punto_Sin_Geometria);
  red.Alternativas_Referencia(ref, l);
  ASSERT_EQ(l.Num_Alternativas(), 1);
  EXPECT_EQ(l.Alternativa(0).Nodo_Extremo, ref.Nodo_A);
}

TEST_F(Rutas, Una_Ruta_Calculada_Ofrece_Las_Carreteras_Del_Destino) {
  Mapa m;
  Cruce(m);
  TRedNombrada red;
  ASSERT_TRUE(m.Crea(red));
  const int32_t c = Nodo_En(red, 2.01, 41.0);
  const double r2 = 0.002 * 0.002;
  {
    // Destination at the junction: its roads.
    TRuta ruta(nullptr);
    TAlternativasRuta l;
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Alternativas = &l;
    q.Inicio_Copia = TPuntoCoord(2.0, 41.0);
    ASSERT_TRUE(red.Punto_Nodo(c, q.Destino_Copia));
    ASSERT_TRUE(red.Calcula_Ruta(q, r2, nullptr, 0)) << q.Texto.Texto();
    EXPECT_EQ(l.Carreteras_En_Punto, 4);
    EXPECT_EQ(l.Num_Alternativas(), 4);
    EXPECT_NE(Hacia(l, Nodo_En(red, 2.01, 41.01)), nullptr);
    EXPECT_NEAR(l.Centro.Longitud, 2.01, 1e-6);
  }
  {
    // Destination on the east road: both ways along it.
    TRuta ruta(nullptr);
    TAlternativasRuta l;
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Alternativas = &l;
    q.Inicio_Copia = TPuntoCoord(2.0, 41.0);
    q.Destino_Copia = TPuntoCoord(2.015, 41.0001);
    ASSERT_TRUE(red.Calcula_Ruta(q, r2, nullptr, 0)) << q.Texto.Texto();
    EXPECT_EQ(l.Carreteras_En_Punto, 2);
    ASSERT_EQ(l.Num_Alternativas(), 2);
    EXPECT_EQ(l.Alternativa(0).Nodo_Extremo + l.Alternativa(1).Nodo_Extremo, c + Nodo_En(red, 2.02, 41.0));
  }
  {
    // Without a list nothing is asked; a failed route leaves the list alone.
    TRuta ruta(nullptr);
    TAlternativasRuta l;
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Inicio_Copia = TPuntoCoord(2.0, 41.0);
    q.Destino_Copia = TPuntoCoord(2.5, 41.5);
    q.Alternativas = &l;
    EXPECT_FALSE(red.Calcula_Ruta(q, r2, nullptr, 0));
    EXPECT_EQ(l.Carreteras_En_Punto, 0);
  }
}

TEST_F(Rutas, Las_Alternativas_De_Una_Red_En_Otro_Datum_Llegan_En_El_Del_Usuario) {
  Mapa m;
  Cruce(m);
  TRedNombrada red;
  ASSERT_TRUE(m.Crea(red));
  const int32_t c = Nodo_En(red, 2.01, 41.0), norte = Nodo_En(red, 2.01, 41.01);
  const int ed50 = test::Indice("European 1950");
  ASSERT_GT(ed50, 0);
  ASSERT_EQ(Indice_Datum_Configurado(), 0);
  red.Cambia_Datum(0, ed50);
  TPuntoCoord en_ed50;
  ASSERT_TRUE(red.Punto_Nodo(c, en_ed50));
  ASSERT_GT(std::fabs(en_ed50.Longitud - 2.01), 5e-4);
  TAlternativasRuta l;
  red.Alternativas_Nodo(c, l);
  EXPECT_NEAR(l.Centro.Longitud, 2.01, 2e-6);
  EXPECT_NEAR(l.Centro.Latitud, 41.0, 2e-6);
  const TAlternativaRuta* a = Hacia(l, norte);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->Extremo.Latitud, 41.01, 2e-6);
  EXPECT_NEAR(a->Carretera.Punto(1).Latitud, 41.01, 2e-6);
}

}  // namespace
