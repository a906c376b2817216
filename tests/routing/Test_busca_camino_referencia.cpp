// The route search against a plain Dijkstra written here over the same graph:
// random road grids with one-way roads, closed links, refused road kinds and
// turn masks, searched by length and by time between random pairs of nodes
// and between free points beside the roads. The reference knows nothing of
// the network's records, pools or marks: it reads the generator's own
// description of the roads. Also the cancel flag, looked at every 100 steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Busca_camino.h"
#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Crea_red.h"
#include "Datums_util.h"
#include "Fichero_qor.h"
#include "Mapa_prueba.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Posicion_red.h"
#include "Red_mapa.h"
#include "Ruta.h"

namespace {
namespace ref_dijkstra {

constexpr double Infinito = std::numeric_limits<double>::infinity();

// One directed link as the generator wrote it.
struct Arista {
  int32_t destino = 0;
  float longitud = 0;
  int clase = 0;
  int tipo = 0;
  uint16_t giros = 0xFFFF;
  int restriccion = 0;
};

struct Grafo {
  std::vector<std::vector<Arista>> salidas;  // in record order
  int32_t Num() const { return int32_t(salidas.size()); }
};

// What the configuration [Rutas] Params_Shortest_Route = 15 lets through:
// speed class 0 and unpaved roads (kind 7) are refused, every other kind is
// allowed.
bool Transitable(const Arista& a) { return a.clase > 0 && a.tipo != 7 && a.restriccion == 0; }

double Coste(const Arista& a, bool por_tiempo) {
  if (!por_tiempo) return a.longitud;
  int s = a.clase;
  if (s < 5) s -= 1;
  if (s < 2) s = 2;
  return double(a.longitud) / s;
}

// Index, in n's own list, of the link that leads back to `previo`; -1 none.
int Entrada(const Grafo& g, int32_t n, int32_t previo) {
  if (previo < 0) return -1;
  const auto& s = g.salidas[size_t(n)];
  for (size_t k = 0; k < s.size(); ++k)
    if (s[k].destino == previo) return int(k);
  return -1;
}

// May one who came into n from `previo` leave by link k? Never straight
// back; a turn code 0 for the incoming link forbids the turn unless the
// whole mask is 0 (no turn information).
bool Puede_Girar(const Grafo& g, int32_t n, int32_t previo, int k, bool con_giros) {
  const Arista& a = g.salidas[size_t(n)][size_t(k)];
  if (previo >= 0 && a.destino == previo) return false;
  if (!Transitable(a)) return false;
  if (!con_giros || a.giros == 0) return true;
  const int e = Entrada(g, n, previo);
  return e < 0 || e > 7 || ((a.giros >> (2 * e)) & 3) != 0;
}

// Cheapest cost from a to b. With turns, over states (node, link it was
// entered by, as the index of the link back in the node's own list), so that
// a node may be passed again by another road; without, over nodes.
double Dijkstra(const Grafo& g, int32_t a, int32_t b, bool por_tiempo, bool con_giros) {
  if (a == b) return 0;
  constexpr int Por_Nodo = 9;  // no link back, or links 0..7
  auto estado = [&](int32_t nodo, int32_t previo) {
    return con_giros ? size_t(nodo) * Por_Nodo + size_t(Entrada(g, nodo, previo) + 1) : size_t(nodo);
  };
  std::vector<double> coste(size_t(g.Num()) * (con_giros ? Por_Nodo : 1), Infinito);
  struct Abierto {
    double coste;
    int32_t nodo, previo;
    bool operator>(const Abierto& o) const { return coste > o.coste; }
  };
  std::priority_queue<Abierto, std::vector<Abierto>, std::greater<Abierto>> abiertos;
  auto pon = [&](int32_t nodo, int32_t previo, double c) {
    double& actual = coste[estado(nodo, previo)];
    if (c < actual) {
      actual = c;
      abiertos.push({c, nodo, previo});
    }
  };
  pon(a, -1, 0);
  while (!abiertos.empty()) {
    const Abierto x = abiertos.top();
    abiertos.pop();
    if (x.coste > coste[estado(x.nodo, x.previo)]) continue;
    if (x.nodo == b) return x.coste;
    const auto& s = g.salidas[size_t(x.nodo)];
    for (size_t k = 0; k < s.size(); ++k)
      if (Puede_Girar(g, x.nodo, x.previo, int(k), con_giros))
        pon(s[k].destino, x.nodo, x.coste + Coste(s[k], por_tiempo));
  }
  return Infinito;
}

// The cost of a path of nodes, or infinity when it takes a link the graph
// does not allow (a missing one, a closed one, a forbidden turn).
double Coste_Camino(const Grafo& g, const std::vector<int32_t>& camino, bool por_tiempo, bool con_giros) {
  double total = 0;
  for (size_t i = 0; i + 1 < camino.size(); ++i) {
    const int32_t n = camino[i], previo = i > 0 ? camino[i - 1] : -1;
    if (n < 0 || n >= g.Num()) return Infinito;
    const int k = Entrada(g, n, camino[i + 1]);
    if (k < 0 || !Puede_Girar(g, n, previo, k, con_giros)) return Infinito;
    total += Coste(g.salidas[size_t(n)][size_t(k)], por_tiempo);
  }
  return total;
}

// ------------------------------------------------------------------ hand-made networks

// A grid of columns x rows nodes 0.001 degrees apart, numbered row by row,
// each linked to its neighbours east, north, west and south (in that order,
// those present). Lengths, speeds, one-way roads, closed links, road kinds
// and turn masks come from the seed.
Grafo Rejilla_Azar(int columnas, int filas, uint32_t semilla, bool con_giros) {
  std::mt19937 azar(semilla);
  auto u = [&] { return std::uniform_real_distribution<double>(0, 1)(azar); };
  const int32_t n = columnas * filas;
  Grafo g;
  g.salidas.resize(size_t(n));
  // Roads between neighbours: (from, to) with both directions' attributes.
  struct Via {
    bool existe;
    float longitud;
    Arista ida, vuelta;
  };
  auto via = [&](double base) {
    Via v;
    v.existe = u() < 0.9;
    v.longitud = float(base * (1.0 + 0.6 * u()));
    const int clase = 1 + int(u() * 15);
    const int tipo = u() < 0.05 ? 7 : u() < 0.05 ? 2 : u() < 0.5 ? 1 : 0;
    v.ida.clase = v.vuelta.clase = clase;
    v.ida.tipo = v.vuelta.tipo = tipo;
    if (u() < 0.15) (u() < 0.5 ? v.ida : v.vuelta).clase = 0;  // one-way
    if (u() < 0.03) (u() < 0.5 ? v.ida : v.vuelta).restriccion = 1 + int(u() * 15);
    return v;
  };
  std::vector<Via> este(static_cast<size_t>(n)), norte(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    este[size_t(i)] = via(84.0);
    norte[size_t(i)] = via(111.0);
  }
  auto mascara = [&] {
    if (!con_giros) return uint16_t(0xFFFF);
    if (u() < 0.3) return uint16_t(0);
    uint16_t m = 0xFFFF;
    for (int e = 0; e < 4; ++e) {
      const int codigo = u() < 0.25 ? 0 : 1 + int(u() * 3);
      m = uint16_t((m & ~(3u << (2 * e))) | (unsigned(codigo) << (2 * e)));
    }
    return m;
  };
  for (int f = 0; f < filas; ++f)
    for (int c = 0; c < columnas; ++c) {
      const int32_t i = f * columnas + c;
      auto anade = [&](int32_t j, const Via& v, bool directo) {
        if (!v.existe) return;
        Arista a = directo ? v.ida : v.vuelta;
        a.destino = j;
        a.longitud = v.longitud;
        a.giros = mascara();
        g.salidas[size_t(i)].push_back(a);
      };
      if (c + 1 < columnas) anade(i + 1, este[size_t(i)], true);
      if (f + 1 < filas) anade(i + columnas, norte[size_t(i)], true);
      if (c > 0) anade(i - 1, este[size_t(i - 1)], false);
      if (f > 0) anade(i - columnas, norte[size_t(i - columnas)], false);
    }
  return g;
}

// The grid as a network of version-6 records in cells of `filas_celda` rows.
void Escribe_Red(const Grafo& g, int columnas, int filas_celda, TRedMapa& red) {
  const int32_t n = g.Num();
  std::vector<uint8_t> bytes;
  std::vector<TCeldaNodos> celdas;
  for (int32_t primero = 0; primero < n; primero += columnas * filas_celda) {
    TCeldaNodos c;
    c.Primero = primero;
    c.Ultimo = std::min(n, primero + columnas * filas_celda) - 1;
    c.Min_X = 2.0f;
    c.Max_X = float(2.0 + 0.001 * (columnas - 1));
    c.Min_Y = float(41.0 + 0.001 * (primero / columnas));
    c.Max_Y = float(41.0 + 0.001 * (c.Ultimo / columnas));
    const size_t inicio = bytes.size();
    for (int32_t i = c.Primero; i <= c.Ultimo; ++i) {
      const auto& s = g.salidas[size_t(i)];
      const uint32_t cab =
          red::Cabecera(TCeldaNodos::Cuantiza(2.0 + 0.001 * (i % columnas), c.Min_X, c.Max_X),
                        TCeldaNodos::Cuantiza(41.0 + 0.001 * (i / columnas), c.Min_Y, c.Max_Y), int(s.size()), false);
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&cab);
      bytes.insert(bytes.end(), p, p + 4);
      for (const Arista& a : s) {
        uint8_t e[16];
        red::Enlace_Completo(e, a.destino, 100 + i, a.longitud, a.clase, a.tipo, a.giros, a.restriccion, false);
        bytes.insert(bytes.end(), e, e + 16);
      }
    }
    c.Tamano_Crudo = int32_t(bytes.size() - inicio);
    celdas.push_back(std::move(c));
  }
  std::unique_ptr<uint8_t[]> registros(new uint8_t[bytes.size()]);
  std::memcpy(registros.get(), bytes.data(), bytes.size());
  red.Asigna(std::move(registros), int32_t(bytes.size()), n, std::move(celdas), 9e-6, 8.1e-11, 0);
}

std::vector<int32_t> Nodos_Camino(const TRuta& r) {
  std::vector<int32_t> v;
  if (r.Datos_OnRoad)
    for (int i = 0; i < r.Datos_OnRoad->Puntos.Num_Elems(); ++i) v.push_back(r.Datos_OnRoad->Puntos.Elem_Const(i).Nodo);
  return v;
}

class BuscaCaminoReferencia : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    anterior_ = config;
    config = cfg_.get();
    config->Params_Shortest_Route.Set_Valor(15);
  }
  void TearDown() override { config = anterior_; }
  void Por_Tiempo(bool t) { config->Algorithm_Shortest_Route.Set_Valor(t ? 1 : 0); }

  // Searches `pares` random pairs on the network and checks each answer
  // against the reference: found exactly when reachable, at the reference's
  // cost (float keys: within a few millionths), along a path the graph allows
  // whose own cost is that cost. Returns how many pairs were reachable.
  int Compara(TRedMapa& red, const Grafo& g, bool con_giros, uint32_t semilla, int pares) {
    std::mt19937 azar(semilla);
    std::uniform_int_distribution<int32_t> nodo(0, g.Num() - 1);
    std::vector<std::pair<int32_t, int32_t>> lista;
    for (int p = 0; p < pares; ++p) {
      const int32_t a = nodo(azar), b = nodo(azar);
      if (a != b) lista.emplace_back(a, b);
    }
    int alcanzables = 0;
    giros_cuentan_ = 0;
    for (bool tiempo : {false, true}) {
      Por_Tiempo(tiempo);
      for (const auto& [a, b] : lista) {
        SCOPED_TRACE(std::to_string(a) + " -> " + std::to_string(b) + (tiempo ? " by time" : " by length"));
        const double esperado = Dijkstra(g, a, b, tiempo, con_giros);
        if (con_giros && Dijkstra(g, a, b, tiempo, false) != esperado) ++giros_cuentan_;
        TRuta ruta(nullptr);
        double coste = -1;
        DString texto;
        const bool ok = red.Busca_Camino_Corto(a, b, ruta, coste, nullptr, nullptr, texto, 1.02);
        EXPECT_EQ(ok, esperado < Infinito) << texto.Texto();
        if (!ok || esperado == Infinito) continue;
        ++alcanzables;
        EXPECT_NEAR(coste, esperado, esperado * 1e-5 + 1e-6);
        const std::vector<int32_t> camino = Nodos_Camino(ruta);
        EXPECT_GE(camino.size(), 2u);
        if (camino.size() < 2) continue;
        EXPECT_EQ(camino.front(), a);
        EXPECT_EQ(camino.back(), b);
        EXPECT_NEAR(Coste_Camino(g, camino, tiempo, con_giros), esperado, esperado * 1e-5 + 1e-6);
      }
    }
    return alcanzables;
  }

  // Searches whose answer the turn masks changed in the last comparison.
  int giros_cuentan_ = 0;
  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

// Each link settles once: turn masks are obeyed exactly, even when the best
// path passes a junction twice.
TEST_F(BuscaCaminoReferencia, Rejillas_Con_Giros_Como_Dijkstra_Por_Estados) {
  for (uint32_t semilla : {11u, 29u, 47u}) {
    SCOPED_TRACE(semilla);
    const Grafo g = Rejilla_Azar(24, 24, semilla, true);
    TRedMapa red(1);
    Escribe_Red(g, 24, 6, red);
    ASSERT_EQ(red.Num_Nodos(), 24 * 24);
    ASSERT_EQ(red.Num_Celdas(), 4);
    EXPECT_GT(Compara(red, g, true, semilla + 1, 40), 40);
    // The masks matter: without them some of these routes would be cheaper
    // or found where they are not.
    EXPECT_GT(giros_cuentan_, 5);
  }
}

// The same network saved and read back in cells loaded on demand.
TEST_F(BuscaCaminoReferencia, Rejilla_Releida_Por_Celdas_Como_Dijkstra) {
  const Grafo g = Rejilla_Azar(30, 30, 5, true);
  TRedMapa nueva(1);
  Escribe_Red(g, 30, 3, nueva);
  ASSERT_EQ(nueva.Num_Celdas(), 10);
  const std::string fichero = carpeta_.File("red.bin");
  {
    TFicheroQOR f(fichero.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    DString error;
    ASSERT_TRUE(nueva.Graba(f, 1, error)) << error.Texto();
  }
  TFicheroQOR f(fichero.c_str(), MODO_LEER | MODO_BINARIO);
  TRedMapa releida(1);
  DString error;
  ASSERT_TRUE(releida.Lee(f, true, 0, nullptr, error)) << error.Texto();
  ASSERT_FALSE(releida.Cargada_Entera());
  EXPECT_GT(Compara(releida, g, true, 77, 40), 40);
}

// The main-road network settles nodes, not links: without turn restrictions
// that is the plain Dijkstra over nodes.
TEST_F(BuscaCaminoReferencia, Red_Principal_Sin_Giros_Como_Dijkstra_Por_Nodos) {
  for (uint32_t semilla : {3u, 8u}) {
    SCOPED_TRACE(semilla);
    const Grafo g = Rejilla_Azar(20, 20, semilla, false);
    TRedMapa red(0);
    Escribe_Red(g, 20, 20, red);
    EXPECT_GT(Compara(red, g, false, semilla * 3, 40), 40);
  }
}

// ------------------------------------------------------------------ built networks

// Roads of a map on a grid 0.002 degrees apart: rows and columns in pieces of
// one to three steps, some missing, some one-way either way, in three layers
// of 35, 65 and 115 km/h. The builder cuts them where they cross; the
// reference joins every grid point to its neighbours along the same pieces.
constexpr int Lado_Mapa = 20;
constexpr double Paso_Mapa = 0.002;

TPuntoCoord Punto_Rejilla(int i) {
  return TPuntoCoord(2.0 + Paso_Mapa * (i % Lado_Mapa), 41.0 + Paso_Mapa * (i / Lado_Mapa));
}

void Mapa_Rejilla(uint32_t semilla, TCjtoPolilineasCoords& cjto, Grafo& g) {
  const double kmh[3] = {35, 65, 115};
  std::mt19937 azar(semilla);
  auto u = [&] { return std::uniform_real_distribution<double>(0, 1)(azar); };
  for (int c = 0; c < 3; ++c) {
    TCapaPolilineas* capa = cjto.Capas.Anyade_Capa(c + 1, true, 0, nullptr, nullptr, 1.0);
    capa->Rutable = 1;
    capa->Velocidad = float(kmh[c] / 3.6);
  }
  constexpr int Lado = Lado_Mapa;
  g.salidas.assign(Lado * Lado, {});
  for (int horizontal = 0; horizontal < 2; ++horizontal)
    for (int linea = 0; linea < Lado; ++linea)
      for (int desde = 0; desde + 1 < Lado;) {
        const int hasta = std::min(Lado - 1, desde + 1 + int(u() * 3));
        const bool existe = u() < 0.92;
        const int capa = int(u() * 3);
        const int sentido = u() < 0.15 ? (u() < 0.5 ? 1 : -1) : 0;  // 1 forward only, -1 backward only
        std::vector<int> nodos;
        for (int k = desde; k <= hasta; ++k) nodos.push_back(horizontal ? linea * Lado + k : k * Lado + linea);
        if (sentido < 0) std::reverse(nodos.begin(), nodos.end());
        desde = hasta;
        if (!existe) continue;
        auto* p = new TPolilineaCoords(nullptr);
        for (int i : nodos) p->Anyade_Punto(Punto_Rejilla(i));
        p->Num_Capa = capa + 1;
        p->Tipo_Polilinea = 4;
        p->Con_Flecha = sentido != 0;
        p->Calcula_Limites();
        cjto.Anyade_Polilinea(p);
        for (size_t k = 0; k + 1 < nodos.size(); ++k) {
          const float l = float(Punto_Rejilla(nodos[k]).Distancia(Punto_Rejilla(nodos[k + 1]), 1));
          Arista a;
          a.longitud = l;
          a.clase = int(kmh[capa] / 10);
          a.destino = nodos[k + 1];
          g.salidas[size_t(nodos[k])].push_back(a);
          a.destino = nodos[k];
          if (sentido != 0) a.clase = 0;
          g.salidas[size_t(nodos[k + 1])].push_back(a);
        }
      }
}

// The grid point of each network node (-1 where a road passes uncut).
void Nodos_Rejilla(TRedMapa& red, std::vector<int32_t>& nodo_de, std::vector<int>& punto_de) {
  nodo_de.assign(Lado_Mapa * Lado_Mapa, -1);
  punto_de.assign(size_t(red.Num_Nodos()), -1);
  for (int32_t i = 0; i < red.Num_Nodos(); ++i) {
    float x, y;
    ASSERT_TRUE(red.Coordenadas_Nodo(i, x, y));
    const int c = int(std::lround((x - 2.0) / Paso_Mapa)), f = int(std::lround((y - 41.0) / Paso_Mapa));
    ASSERT_TRUE(c >= 0 && c < Lado_Mapa && f >= 0 && f < Lado_Mapa);
    const int k = f * Lado_Mapa + c;
    ASSERT_NEAR(x, Punto_Rejilla(k).Longitud, 1e-5);
    ASSERT_NEAR(y, Punto_Rejilla(k).Latitud, 1e-5);
    ASSERT_EQ(nodo_de[size_t(k)], -1) << "two nodes at one grid point";
    nodo_de[size_t(k)] = i;
    punto_de[size_t(i)] = k;
  }
}

TEST_F(BuscaCaminoReferencia, Red_Construida_De_Un_Mapa_Como_Dijkstra) {
  for (uint32_t semilla : {1u, 2u}) {
    SCOPED_TRACE(semilla);
    TCjtoPolilineasCoords cjto(nullptr);
    Grafo g;
    Mapa_Rejilla(semilla, cjto, g);
    TRedMapa red(1);
    TRedCreator creador;
    DString error;
    ASSERT_TRUE(creador.Crea_Red(cjto, red, nullptr, error, -1, 1.0, true)) << error.Texto();
    std::vector<int32_t> nodo_de;
    std::vector<int> punto_de;
    Nodos_Rejilla(red, nodo_de, punto_de);
    if (HasFatalFailure()) return;
    std::vector<int> puntos;
    for (int i = 0; i < Lado_Mapa * Lado_Mapa; ++i)
      if (nodo_de[size_t(i)] >= 0) puntos.push_back(i);
    ASSERT_GT(puntos.size(), size_t(Lado_Mapa * Lado_Mapa / 2));
    std::mt19937 azar(semilla + 100);
    int alcanzables = 0;
    for (bool tiempo : {false, true}) {
      Por_Tiempo(tiempo);
      for (int p = 0; p < 30; ++p) {
        const int a = puntos[size_t(azar() % puntos.size())], b = puntos[size_t(azar() % puntos.size())];
        if (a == b) continue;
        SCOPED_TRACE(std::to_string(a) + " -> " + std::to_string(b) + (tiempo ? " by time" : " by length"));
        const double esperado = Dijkstra(g, a, b, tiempo, false);
        TRuta ruta(nullptr);
        double coste = -1;
        DString texto;
        const bool ok = red.Busca_Camino_Corto(nodo_de[size_t(a)], nodo_de[size_t(b)], ruta, coste, nullptr, nullptr,
                                               texto, 1.02);
        EXPECT_EQ(ok, esperado < Infinito) << texto.Texto();
        if (!ok || esperado == Infinito) continue;
        ++alcanzables;
        EXPECT_NEAR(coste, esperado, esperado * 1e-5 + 1e-3);
      }
    }
    EXPECT_GT(alcanzables, 30);
  }
}

// Grid units of a position.
void En_Rejilla(const TPuntoCoord& p, double& gx, double& gy) {
  gx = (p.Longitud - 2.0) / Paso_Mapa;
  gy = (p.Latitud - 41.0) / Paso_Mapa;
}

// The cost of going from p to q straight along one row or column of the
// grid, over the reference's links of each step it crosses (partly crossed
// steps count their part); infinity when a step has no link that way.
double Coste_Recta(const Grafo& g, const TPuntoCoord& p, const TPuntoCoord& q, bool por_tiempo) {
  double px, py, qx, qy;
  En_Rejilla(p, px, py);
  En_Rejilla(q, qx, qy);
  const bool fila = std::fabs(py - qy) < 1e-3;
  if (!fila && std::fabs(px - qx) > 1e-3) return Infinito;
  const double a = fila ? px : py, b = fila ? qx : qy, fijo = fila ? py : px;
  const int linea = int(std::lround(fijo));
  if (std::fabs(fijo - linea) > 1e-3) return Infinito;
  const int paso = b > a ? 1 : -1;
  double total = 0;
  // Breakpoints: a, the whole grid values strictly between, b.
  std::vector<double> cortes{a};
  for (int k = paso > 0 ? int(std::floor(a + 1e-6)) + 1 : int(std::ceil(a - 1e-6)) - 1;
       paso > 0 ? k < b - 1e-6 : k > b + 1e-6; k += paso)
    cortes.push_back(k);
  cortes.push_back(b);
  auto punto = [&](double t) {
    return fila ? TPuntoCoord(2.0 + Paso_Mapa * t, 41.0 + Paso_Mapa * linea)
                : TPuntoCoord(2.0 + Paso_Mapa * linea, 41.0 + Paso_Mapa * t);
  };
  for (size_t i = 0; i + 1 < cortes.size(); ++i) {
    // The grid step holding this piece, walked the same way.
    const double medio = (cortes[i] + cortes[i + 1]) / 2;
    const int u = paso > 0 ? int(std::floor(medio)) : int(std::ceil(medio)), v = u + paso;
    const int nu = fila ? linea * Lado_Mapa + u : u * Lado_Mapa + linea;
    const int nv = fila ? linea * Lado_Mapa + v : v * Lado_Mapa + linea;
    if (u < 0 || u >= Lado_Mapa || v < 0 || v >= Lado_Mapa) return Infinito;
    const int k = Entrada(g, nu, nv);
    if (k < 0 || !Transitable(g.salidas[size_t(nu)][size_t(k)])) return Infinito;
    Arista parte = g.salidas[size_t(nu)][size_t(k)];
    parte.longitud = float(punto(cortes[i]).Distancia(punto(cortes[i + 1]), 1));
    total += Coste(parte, por_tiempo);
  }
  return total;
}

// Free points beside roads, joined to the network as pseudo nodes on their
// links (one-way roads let the start leave and the destination be reached
// only their way), routed with Calcula_Ruta: the route found is the
// reference's cheapest between the two points on the roads.
TEST_F(BuscaCaminoReferencia, Puntos_Libres_Junto_A_Las_Carreteras_Como_Dijkstra) {
  TCjtoPolilineasCoords cjto(nullptr);
  Grafo g;
  Mapa_Rejilla(7, cjto, g);
  mapa_prueba::TRedRecta red(1);
  TRedCreator creador;
  DString error;
  ASSERT_TRUE(creador.Crea_Red(cjto, red, nullptr, error, -1, 1.0, true)) << error.Texto();
  std::vector<int32_t> nodo_de;
  std::vector<int> punto_de;
  Nodos_Rejilla(red, nodo_de, punto_de);
  if (HasFatalFailure()) return;
  const int32_t n = g.Num();
  // Grid steps with a road (either way): u < v.
  std::vector<std::pair<int, int>> tramos;
  for (int u = 0; u < n; ++u)
    for (const Arista& a : g.salidas[size_t(u)])
      if (a.destino > u) tramos.emplace_back(u, a.destino);
  std::mt19937 azar(99);
  auto u01 = [&] { return std::uniform_real_distribution<double>(0, 1)(azar); };
  // A point a fraction along a step and 5-15 m to one side of it; `en` the
  // foot on the road.
  auto libre = [&](const std::pair<int, int>& t, TPuntoCoord& en) {
    const TPuntoCoord a = Punto_Rejilla(t.first), b = Punto_Rejilla(t.second);
    const double f = 0.2 + 0.6 * u01(), lado = (u01() < 0.5 ? -1 : 1) * (5 + 10 * u01()) * 9e-6;
    en = TPuntoCoord(a.Longitud + f * (b.Longitud - a.Longitud), a.Latitud + f * (b.Latitud - a.Latitud));
    const bool fila = a.Latitud == b.Latitud;
    return TPuntoCoord(en.Longitud + (fila ? 0 : lado), en.Latitud + (fila ? lado : 0));
  };
  int comparadas = 0;
  for (bool tiempo : {false, true}) {
    Por_Tiempo(tiempo);
    for (int p = 0; p < 25; ++p) {
      const auto ti = tramos[size_t(azar() % tramos.size())], td = tramos[size_t(azar() % tramos.size())];
      TPuntoCoord si, sd;
      const TPuntoCoord inicio = libre(ti, si), destino = libre(td, sd);
      if (inicio.Distancia(destino, 1) < 4 * Paso_Mapa * 111000) continue;
      SCOPED_TRACE(std::to_string(ti.first) + "-" + std::to_string(ti.second) + " to " + std::to_string(td.first) +
                   "-" + std::to_string(td.second) + (tiempo ? " by time" : " by length"));
      // The reference: the grid with the two points splitting their steps.
      Grafo r = g;
      r.salidas.resize(size_t(n) + 2);
      const int32_t S = n, D = n + 1;
      for (int e : {ti.first, ti.second}) {
        const int otro = e == ti.first ? ti.second : ti.first;
        const int k = Entrada(g, otro, e);  // travel towards e goes the way otro -> e
        Arista a = g.salidas[size_t(otro)][size_t(k)];
        a.destino = e;
        a.longitud = float(si.Distancia(Punto_Rejilla(e), 1));
        r.salidas[size_t(S)].push_back(a);
      }
      for (int e : {td.first, td.second}) {
        const int otro = e == td.first ? td.second : td.first;
        const int k = Entrada(g, e, otro);
        Arista a = g.salidas[size_t(e)][size_t(k)];
        a.destino = D;
        a.longitud = float(Punto_Rejilla(e).Distancia(sd, 1));
        r.salidas[size_t(e)].push_back(a);
      }
      const double esperado = Dijkstra(r, S, D, tiempo, false);
      TRuta ruta(nullptr);
      TDadesCamiCurt q;
      q.Ruta = &ruta;
      q.Inicio_Copia = inicio;
      q.Destino_Copia = destino;
      // Mode 2 keeps every node of the path (no manoeuvres merge them).
      const bool ok = red.Calcula_Ruta(q, 0.001 * 0.001, nullptr, 2);
      EXPECT_EQ(ok, esperado < Infinito) << q.Texto.Texto();
      EXPECT_FALSE(red.Pseudo().Activa());
      if (!ok || esperado == Infinito) continue;
      // Node positions are quantised in their cell (steps of 2.3e-6 degrees).
      EXPECT_NEAR(q.Inicio_Carretera.Longitud, si.Longitud, 5e-6);
      EXPECT_NEAR(q.Inicio_Carretera.Latitud, si.Latitud, 5e-6);
      EXPECT_NEAR(q.Destino_Carretera.Longitud, sd.Longitud, 5e-6);
      EXPECT_NEAR(q.Destino_Carretera.Latitud, sd.Latitud, 5e-6);
      // The path walked along the grid at the reference's costs.
      const std::vector<int32_t> camino = Nodos_Camino(ruta);
      ASSERT_GE(camino.size(), 2u);
      EXPECT_EQ(camino.front(), red::Pseudo_Origen);
      EXPECT_EQ(camino.back(), red::Pseudo_Destino);
      auto posicion = [&](int32_t nodo) {
        if (nodo == red::Pseudo_Origen) return si;
        if (nodo == red::Pseudo_Destino) return sd;
        return nodo >= 0 && nodo < red.Num_Nodos() ? Punto_Rejilla(punto_de[size_t(nodo)]) : TPuntoCoord(0, 0);
      };
      double total = 0;
      for (size_t i = 0; i + 1 < camino.size(); ++i)
        total += Coste_Recta(g, posicion(camino[i]), posicion(camino[i + 1]), tiempo);
      // Within a metre: the pseudo links are measured from quantised nodes,
      // which can tip a tie between paths of equal length.
      EXPECT_NEAR(total, esperado, esperado * 1e-5 + 1.0);
      ++comparadas;
    }
  }
  EXPECT_GT(comparadas, 20);
}

// ------------------------------------------------------------------ cancelling

// Cancelled before the first step: a search that settles its destination at
// step 99 never looks at the flag; one that needs 100 steps is stopped there.
class Monitor_Cancelado : public TMonitorProc {
 public:
  void Inicia(int32_t n) override {
    TMonitorProc::Inicia(n);
    Cancela();
  }
};

TEST_F(BuscaCaminoReferencia, La_Cancelacion_Se_Mira_Cada_100_Pasos) {
  const struct {
    int enlaces;
    bool encontrada;
  } casos[] = {{99, true}, {100, false}, {150, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.enlaces);
    // A chain of roads: step k settles the k-th node along it.
    mapa_prueba::Mapa m;
    m.Capa(1, 1, 50);
    for (int i = 0; i < caso.enlaces; ++i) m.Segmento(2.0 + 0.001 * i, 41.0, 2.0 + 0.001 * (i + 1), 41.0, 1);
    TRedMapa red;
    ASSERT_TRUE(m.Crea(red));
    const int32_t a = mapa_prueba::Nodo_En(red, 2.0, 41.0, 1e-5);
    const int32_t b = mapa_prueba::Nodo_En(red, 2.0 + 0.001 * caso.enlaces, 41.0, 1e-5);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Monitor_Cancelado monitor;
    TRuta ruta(nullptr);
    double coste = -1;
    DString texto("before");
    EXPECT_EQ(red.Busca_Camino_Corto(a, b, ruta, coste, &monitor, nullptr, texto, 1.02), caso.encontrada);
    EXPECT_EQ(Nodos_Camino(ruta).size(), caso.encontrada ? size_t(caso.enlaces + 1) : 0u);
    // Cancelling leaves the text as it was.
    EXPECT_STREQ(texto.Texto(), "before");
  }
}

}  // namespace ref_dijkstra
}  // namespace
