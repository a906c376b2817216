// Long routes: searches that outgrow the starting pools, a million steps, the
// ellipse or the corridor still find the cheapest route, checked against a
// plain Dijkstra over the generator's own description of the roads. Grids are
// written straight as version-6 records (no builder): a 800 x 800 grid of
// 640,000 nodes built once per run, and small grids whose pools a test hook
// shrinks to a few records.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Alternativas_ruta.h"
#include "Busca_camino.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Fichero_qor.h"
#include "Mapa_prueba.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Posicion_red.h"
#include "Red_mapa.h"
#include "Ruta.h"
#include "Thread_qor.h"
#include "Vista_cien_km.h"

namespace {
namespace rutas_largas {

constexpr double Infinito = std::numeric_limits<double>::infinity();

struct Arista {
  int32_t destino = 0;
  float longitud = 0;
  int clase = 0;  // 0: closed this way
};

struct Grafo {
  std::vector<std::vector<Arista>> salidas;  // in record order
  int32_t Num() const { return int32_t(salidas.size()); }
};

double Coste(const Arista& a, bool por_tiempo) {
  if (!por_tiempo) return a.longitud;
  int s = a.clase;
  if (s < 5) s -= 1;
  if (s < 2) s = 2;
  return double(a.longitud) / s;
}

double Dijkstra(const Grafo& g, int32_t a, int32_t b, bool por_tiempo) {
  std::vector<double> coste(size_t(g.Num()), Infinito);
  using Abierto = std::pair<double, int32_t>;
  std::priority_queue<Abierto, std::vector<Abierto>, std::greater<Abierto>> abiertos;
  coste[size_t(a)] = 0;
  abiertos.push({0, a});
  while (!abiertos.empty()) {
    const auto [c, n] = abiertos.top();
    abiertos.pop();
    if (c > coste[size_t(n)]) continue;
    if (n == b) return c;
    for (const Arista& e : g.salidas[size_t(n)]) {
      if (e.clase == 0) continue;
      const double nc = c + Coste(e, por_tiempo);
      if (nc < coste[size_t(e.destino)]) {
        coste[size_t(e.destino)] = nc;
        abiertos.push({nc, e.destino});
      }
    }
  }
  return Infinito;
}

// The cost of the path of nodes over the graph's links; infinity when it
// takes a link the graph does not have or that is closed that way.
double Coste_Camino(const Grafo& g, const std::vector<int32_t>& camino, bool por_tiempo) {
  double total = 0;
  for (size_t i = 0; i + 1 < camino.size(); ++i) {
    const int32_t n = camino[i];
    if (n < 0 || n >= g.Num()) return Infinito;
    double mejor = Infinito;
    for (const Arista& e : g.salidas[size_t(n)])
      if (e.destino == camino[i + 1] && e.clase > 0) mejor = std::min(mejor, Coste(e, por_tiempo));
    total += mejor;
  }
  return total;
}

// A grid of columns x rows junctions (row by row from 2 E, 41 N), links to
// the east, north, west and south neighbours where `hay(c, f, horizontal)`
// gives a road from (c, f) to its east or north neighbour; lengths 1-1.3
// times the distance, speed classes 3-15, 10 % of roads one-way. Cells are
// bands of `filas_celda` rows.
struct Rejilla {
  int columnas = 0, filas = 0;
  double paso_x = 0, paso_y = 0;
  Grafo g;
  int32_t Nodo(int c, int f) const { return f * columnas + c; }
  TPuntoCoord Punto(int c, int f) const { return TPuntoCoord(2.0 + c * paso_x, 41.0 + f * paso_y); }
};

Rejilla Crea_Rejilla(TRedMapa& red, int columnas, int filas, double paso_x, double paso_y, uint32_t semilla,
                     const std::function<bool(int, int, bool)>& hay, int filas_celda) {
  Rejilla r;
  r.columnas = columnas;
  r.filas = filas;
  r.paso_x = paso_x;
  r.paso_y = paso_y;
  const int32_t n = columnas * filas;
  r.g.salidas.resize(size_t(n));
  std::mt19937 azar(semilla);
  auto u = [&] { return std::uniform_real_distribution<double>(0, 1)(azar); };
  struct Via {
    bool existe = false;
    float longitud = 0;
    int ida = 0, vuelta = 0;
  };
  std::vector<Via> este(static_cast<size_t>(n)), norte(static_cast<size_t>(n));
  for (int f = 0; f < filas; ++f)
    for (int c = 0; c < columnas; ++c)
      for (bool horizontal : {true, false}) {
        if (horizontal ? c + 1 >= columnas : f + 1 >= filas) continue;
        Via v;
        v.existe = hay(c, f, horizontal);
        const TPuntoCoord a = r.Punto(c, f), b = horizontal ? r.Punto(c + 1, f) : r.Punto(c, f + 1);
        v.longitud = float(a.Distancia(b, 1) * (1.0 + 0.3 * u()));
        v.ida = v.vuelta = 3 + int(u() * 13);
        if (u() < 0.1) (u() < 0.5 ? v.ida : v.vuelta) = 0;
        (horizontal ? este : norte)[size_t(r.Nodo(c, f))] = v;
      }
  for (int f = 0; f < filas; ++f)
    for (int c = 0; c < columnas; ++c) {
      auto& s = r.g.salidas[size_t(r.Nodo(c, f))];
      auto anade = [&](int32_t j, const Via& v, bool directo) {
        if (v.existe) s.push_back({j, v.longitud, directo ? v.ida : v.vuelta});
      };
      if (c + 1 < columnas) anade(r.Nodo(c + 1, f), este[size_t(r.Nodo(c, f))], true);
      if (f + 1 < filas) anade(r.Nodo(c, f + 1), norte[size_t(r.Nodo(c, f))], true);
      if (c > 0) anade(r.Nodo(c - 1, f), este[size_t(r.Nodo(c - 1, f))], false);
      if (f > 0) anade(r.Nodo(c, f - 1), norte[size_t(r.Nodo(c, f - 1))], false);
    }
  // Version-6 records with full links, cell by cell.
  std::vector<uint8_t> bytes;
  std::vector<TCeldaNodos> celdas;
  for (int f0 = 0; f0 < filas; f0 += filas_celda) {
    const int f1 = std::min(f0 + filas_celda, filas) - 1;
    TCeldaNodos celda;
    const TPuntoCoord a = r.Punto(0, f0), b = r.Punto(columnas - 1, f1);
    celda.Min_X = float(a.Longitud);
    celda.Min_Y = float(a.Latitud);
    celda.Max_X = float(b.Longitud);
    celda.Max_Y = float(b.Latitud);
    celda.Primero = r.Nodo(0, f0);
    celda.Ultimo = r.Nodo(columnas - 1, f1);
    const size_t inicio = bytes.size();
    for (int32_t i = celda.Primero; i <= celda.Ultimo; ++i) {
      const TPuntoCoord p = r.Punto(i % columnas, i / columnas);
      const auto& s = r.g.salidas[size_t(i)];
      const uint32_t cab = red::Cabecera(TCeldaNodos::Cuantiza(p.Longitud, celda.Min_X, celda.Max_X),
                                         TCeldaNodos::Cuantiza(p.Latitud, celda.Min_Y, celda.Max_Y), int(s.size()),
                                         false);
      uint8_t b4[4];
      std::memcpy(b4, &cab, 4);
      bytes.insert(bytes.end(), b4, b4 + 4);
      for (const Arista& e : s) {
        uint8_t b16[16];
        red::Enlace_Completo(b16, e.destino, i, e.longitud, e.clase, 0, 0, 0, false);
        bytes.insert(bytes.end(), b16, b16 + 16);
      }
    }
    celda.Tamano_Crudo = int32_t(bytes.size() - inicio);
    celdas.push_back(std::move(celda));
  }
  auto registros = std::make_unique<uint8_t[]>(bytes.size());
  std::memcpy(registros.get(), bytes.data(), bytes.size());
  red.Asigna(std::move(registros), int32_t(bytes.size()), n, std::move(celdas), red::Tolerancia_Defecto,
             red::Tolerancia2_Defecto, 0);
  return r;
}

std::vector<int32_t> Nodos_Camino(const TRuta& r) {
  std::vector<int32_t> v;
  if (r.Datos_OnRoad)
    for (int i = 0; i < r.Datos_OnRoad->Puntos.Num_Elems(); ++i) v.push_back(r.Datos_OnRoad->Puntos.Elem_Const(i).Nodo);
  return v;
}

class RutasLargas : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    anterior_ = config;
    config = cfg_.get();
  }
  void TearDown() override {
    config = anterior_;
    camino::Pon_Limites(camino::TLimites());
  }
  void Por_Tiempo(bool t) { config->Algorithm_Shortest_Route.Set_Valor(t ? 1 : 0); }

  // The route between two nodes as the map entry searches it (first try,
  // widened try, whole network), compared with the reference.
  void Compara(TRedMapa& red, const Rejilla& r, int32_t a, int32_t b, bool por_tiempo,
               TPolilineaCoordsCajas* corredor = nullptr) {
    const double esperado = Dijkstra(r.g, a, b, por_tiempo);
    TRuta ruta(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    const bool ok = red.Busca_Camino(q, a, TPosicionRed(), b, TPosicionRed(), corredor, 2);
    EXPECT_EQ(ok, esperado < Infinito) << q.Texto.Texto();
    if (!ok) {
      EXPECT_STREQ(q.Texto.Texto(), camino::Error_Camino);
      return;
    }
    if (esperado == Infinito) return;
    const std::vector<int32_t> camino = Nodos_Camino(ruta);
    ASSERT_GE(camino.size(), 2u);
    EXPECT_EQ(camino.front(), a);
    EXPECT_EQ(camino.back(), b);
    EXPECT_NEAR(Coste_Camino(r.g, camino, por_tiempo), esperado, esperado * 1e-5 + 1e-3);
    ++comparadas_;
  }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  int comparadas_ = 0;
};

// Pairs of nodes at least `km` apart in a straight line, drawn from a seed.
std::vector<std::pair<int32_t, int32_t>> Pares_Lejanos(const Rejilla& r, int n, double km, uint32_t semilla) {
  std::mt19937 azar(semilla);
  std::vector<std::pair<int32_t, int32_t>> v;
  for (int intentos = 0; int(v.size()) < n && intentos < 100000; ++intentos) {
    const int c1 = int(azar() % unsigned(r.columnas)), f1 = int(azar() % unsigned(r.filas));
    const int c2 = int(azar() % unsigned(r.columnas)), f2 = int(azar() % unsigned(r.filas));
    if (r.Punto(c1, f1).Distancia(r.Punto(c2, f2), 2) >= km * 1000) v.emplace_back(r.Nodo(c1, f1), r.Nodo(c2, f2));
  }
  return v;
}

// Pools shrunk to a handful of records: every search outgrows them at once,
// grows and still ends on the reference's cost. A square grid of 60 x 60
// junctions 1.5-1.7 km apart, and a long
// strip split lengthways by a wall open only at
// its far end, where a route across the wall is more than twice its straight
// distance: beyond the ellipse of both tries, and beyond a corridor drawn
// straight from start to destination.
TEST_F(RutasLargas, Pools_Pequenos_Elipse_Y_Corredor_Superados_Como_Dijkstra) {
  const camino::TLimites diminutos[] = {{4, 1, 2}, {30, 1, 5}, {10000, 39, 20000}};
  for (const auto& limites : diminutos) {
    SCOPED_TRACE(limites.candidatos);
    camino::Pon_Limites(limites);
    {
      // The square, a road missing here and there.
      TRedMapa red(1);
      const Rejilla r = Crea_Rejilla(red, 60, 60, 0.02, 0.015, 5,
                                     [](int c, int f, bool h) { return (c * 5 + f * 3 + h) % 17 != 0; }, 7);
      ASSERT_EQ(red.Num_Nodos(), 3600);
      auto pares = Pares_Lejanos(r, 20, 80, 17);
      pares.emplace_back(r.Nodo(0, 0), r.Nodo(59, 59));
      pares.emplace_back(r.Nodo(0, 59), r.Nodo(59, 0));
      for (bool tiempo : {false, true}) {
        Por_Tiempo(tiempo);
        for (const auto& [a, b] : pares) {
          SCOPED_TRACE(std::to_string(a) + " -> " + std::to_string(b) + (tiempo ? " by time" : " by length"));
          Compara(red, r, a, b, tiempo);
        }
      }
    }
    {
      // The strip: 12 columns x 400 rows 1.1 km apart, a wall between
      // columns 5 and 6 from row 0 to row 389.
      TRedMapa red(1);
      const Rejilla r = Crea_Rejilla(red, 12, 400, 0.013, 0.01, 9,
                                     [](int c, int f, bool h) { return !h || c != 5 || f >= 390; }, 25);
      const int32_t a = r.Nodo(0, 0), b = r.Nodo(11, 200);
      ASSERT_GT(r.Punto(0, 0).Distancia(r.Punto(11, 200), 2), 200000.0);
      for (bool tiempo : {false, true}) {
        Por_Tiempo(tiempo);
        SCOPED_TRACE(tiempo ? "by time" : "by length");
        Compara(red, r, a, b, tiempo);
        Compara(red, r, r.Nodo(2, 150), r.Nodo(9, 10), tiempo);
        // A corridor straight across the wall.
        TPolilineaCoordsCajas corredor(0.001);
        const TPuntoCoord pa = r.Punto(0, 0), pb = r.Punto(11, 200);
        for (int k = 0; k <= 200; ++k)
          corredor.Anyade_Punto(TPuntoCoord(pa.Longitud + (pb.Longitud - pa.Longitud) * k / 200,
                                            pa.Latitud + (pb.Latitud - pa.Latitud) * k / 200));
        corredor.Calcula_Cajas(0.001);
        Compara(red, r, a, b, tiempo, &corredor);
      }
    }
  }
  // Some random pairs have no route (one-way roads).
  EXPECT_GE(comparadas_, 3 * (2 * 18 + 2 * 3));
}

// Counts the searches a route takes.
class Monitor_Cuenta : public TMonitorProc {
 public:
  int busquedas = 0;
  void Inicia(int32_t n) override {
    TMonitorProc::Inicia(n);
    ++busquedas;
  }
};

// No route: column 3 of the grid is cut off from the rest. The text is
// "could not calculate", never "Undef exception". A search that left nothing
// out has proved it alone; one that the ellipse bounded is followed by the
// widened one and the whole network.
TEST_F(RutasLargas, Sin_Camino_Dice_Que_No_Lo_Hay) {
  camino::Pon_Limites({4, 1, 2});
  TRedMapa red(1);
  const Rejilla r =
      Crea_Rejilla(red, 60, 60, 0.08, 0.06, 3, [](int c, int, bool h) { return !h || (c != 2 && c != 3); }, 10);
  Por_Tiempo(true);
  const struct {
    int c1, f1, c2, f2, busquedas;
  } casos[] = {{3, 0, 20, 10, 1}, {59, 59, 3, 40, 3}};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.busquedas);
    const int32_t a = r.Nodo(k.c1, k.f1), b = r.Nodo(k.c2, k.f2);
    ASSERT_EQ(Dijkstra(r.g, a, b, true), Infinito);
    Monitor_Cuenta monitor;
    TRuta ruta(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &ruta;
    q.Monitor = &monitor;
    EXPECT_FALSE(red.Busca_Camino(q, a, TPosicionRed(), b, TPosicionRed(), nullptr, 2));
    EXPECT_STREQ(q.Texto.Texto(), "Error, could not calculate this short route.");
    EXPECT_EQ(monitor.busquedas, k.busquedas);
  }
}

// At its first progress report (the search's own thread, 100 steps in) a
// long search lets another thread snap a point beside the start and read the
// start's nodes: the other thread is not held up by the search (the guard
// below only turns a hang into a failure) and sees the network as it is,
// never the search's pseudo start, which the search's own thread sees.
class Monitor_Sonda : public TMonitorProc {
 public:
  std::function<void()> sonda;
  void Refresca() override {
    if (sonda) std::exchange(sonda, nullptr)();
  }
};

TEST_F(RutasLargas, Un_Ajuste_A_La_Red_No_Espera_A_Una_Busqueda_Larga) {
  mapa_prueba::TRedRecta red(1);
  const Rejilla r = Crea_Rejilla(red, 150, 150, 0.001, 0.001, 4, [](int, int, bool) { return true; }, 10);
  Por_Tiempo(false);
  // The start on the link from (10, 10) east, the destination far away.
  const TPuntoCoord inicio(2.0 + 0.0104, 41.0 + 0.01 + 0.00002), destino(2.0 + 0.1404, 41.0 + 0.14 + 0.00002);
  const int32_t a = r.Nodo(10, 10), b = r.Nodo(11, 10);
  bool probada = false;
  std::thread otra;
  Monitor_Sonda monitor;
  monitor.sonda = [&] {
    probada = true;
    EXPECT_NE(red.Nodo(red::Pseudo_Origen), nullptr);
    std::promise<void> hecho;
    std::future<void> listo = hecho.get_future();
    otra = std::thread([&, hecho = std::move(hecho)]() mutable {
      int32_t nodo = -1;
      TPosicionRed ref;
      const bool ajustado = red.Busca_Referencia(inicio, 0.001 * 0.001, false, nodo, ref);
      EXPECT_TRUE(ajustado);
      EXPECT_EQ(nodo, -1);
      EXPECT_EQ(std::min(ref.Nodo_A, ref.Nodo_B), a);
      EXPECT_EQ(std::max(ref.Nodo_A, ref.Nodo_B), b);
      float x, y;
      EXPECT_EQ(red.Nodo(red::Pseudo_Origen), nullptr);
      EXPECT_FALSE(red.Coordenadas_Nodo(red::Pseudo_Origen, x, y));
      const TNodoRed* n = red.Nodo(a);
      EXPECT_TRUE(n && n->Enlace_A(b, a) >= 0 && n->Enlace_A(red::Pseudo_Origen, a) < 0);
      hecho.set_value();
    });
    EXPECT_EQ(listo.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the snap waited for the search";
  };
  TRuta ruta(nullptr);
  TDadesCamiCurt q;
  q.Ruta = &ruta;
  q.Monitor = &monitor;
  q.Inicio_Copia = inicio;
  q.Destino_Copia = destino;
  EXPECT_TRUE(red.Calcula_Ruta(q, 0.001 * 0.001, nullptr, 2)) << q.Texto.Texto();
  if (otra.joinable()) otra.join();
  EXPECT_TRUE(probada);
  EXPECT_FALSE(red.Pseudo().Activa());
}

// Two threads searching one network at once: each search has the marks to
// itself, so every route still ends on the reference's cost.
TEST_F(RutasLargas, Dos_Hilos_Buscan_En_La_Misma_Red) {
  TRedMapa red(1);
  const Rejilla r = Crea_Rejilla(red, 60, 60, 0.02, 0.015, 8, [](int, int, bool) { return true; }, 7);
  Por_Tiempo(true);
  const auto pares = Pares_Lejanos(r, 16, 60, 5);
  std::vector<double> esperado, obtenido(pares.size(), -1);
  for (const auto& [a, b] : pares) esperado.push_back(Dijkstra(r.g, a, b, true));
  auto busca = [&](size_t desde) {
    for (size_t i = desde; i < pares.size(); i += 2) {
      TRuta ruta(nullptr);
      TDadesCamiCurt q;
      q.Ruta = &ruta;
      if (red.Busca_Camino(q, pares[i].first, TPosicionRed(), pares[i].second, TPosicionRed(), nullptr, 2))
        obtenido[i] = Coste_Camino(r.g, Nodos_Camino(ruta), true);
    }
  };
  std::thread otro(busca, 1);
  busca(0);
  otro.join();
  for (size_t i = 0; i < pares.size(); ++i) {
    if (esperado[i] == Infinito) continue;
    EXPECT_NEAR(obtenido[i], esperado[i], esperado[i] * 1e-5 + 1e-3) << i;
  }
}

// A search stopped between two steps, at steps 150 and 4,321 (neither a
// progress report), on the search's own thread: another thread draws the
// network, snaps a point to it with the roads that leave it, and reads every
// node, which on a network read on demand turns the whole cell cache over
// under the search. None of it waits for the search (the guard only turns a
// hang into a failure), all of it answers what it answered before the search,
// and the search still ends on the reference's cost with its cells dropped
// under it. A second search started meanwhile waits for the first one: no
// step of the two interleaves, and it ends on its reference's cost too.
TEST_F(RutasLargas, Un_Dibujo_Y_Un_Ajuste_No_Esperan_A_Una_Busqueda_Parada_Entre_Dos_Pasos) {
  struct Caso {
    const char* nombre;
    bool bajo_demanda;
  };
  for (const Caso& caso : {Caso{"whole", false}, Caso{"on demand", true}}) {
    SCOPED_TRACE(caso.nombre);
    // 120 x 120 junctions 0.001 degrees apart in 40 cells of three rows.
    mapa_prueba::TRedRecta entera(1);
    const Rejilla r = Crea_Rejilla(entera, 120, 120, 0.001, 0.001, 17, [](int, int, bool) { return true; }, 3);
    mapa_prueba::TRedRecta demanda(1);
    TFicheroQOR fichero;
    TCriticalSectionQOR cerrojo_fichero;
    if (caso.bajo_demanda) {
      const std::string ruta = carpeta_.File("red.bin");
      {
        TFicheroQOR g;
        ASSERT_TRUE(g.Abre(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO));
        DString error;
        ASSERT_TRUE(entera.Graba(g, 1, error)) << error.Texto();
      }
      ASSERT_TRUE(fichero.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO));
      DString error;
      ASSERT_TRUE(demanda.Lee(fichero, true, 0, &cerrojo_fichero, error)) << error.Texto();
      ASSERT_FALSE(demanda.Cargada_Entera());
      ASSERT_EQ(demanda.Num_Celdas(), 40);
    }
    TRedMapa& red = caso.bajo_demanda ? static_cast<TRedMapa&>(demanda) : entera;
    Por_Tiempo(false);

    // What the other thread must see: the picture, the snap and its roads,
    // every node's position and link count, all taken before the search.
    auto dibujo = [&] {
      vista_prueba::VistaMapa v;
      red.Pinta(v);
      const TDatosDib d = v.imagen.Datos_Dib();
      return std::vector<uint8_t>(d.bits, d.bits + size_t(d.Bytes_Fila()) * 400);
    };
    struct Ajuste {
      bool hecho = false;
      int32_t nodo = -1, a = -1, b = -1;
      int alternativas = -1;
      bool operator==(const Ajuste&) const = default;
    };
    const TPuntoCoord junto(2.0 + 0.0604, 41.0 + 0.03 + 0.00002);  // beside the link (60, 30) - (61, 30)
    auto ajusta = [&] {
      Ajuste j;
      TPosicionRed ref;
      std::lock_guard<std::recursive_mutex> l(red.Cerrojo());
      j.hecho = red.Busca_Referencia(junto, 0.001 * 0.001, false, j.nodo, ref);
      j.a = std::min(ref.Nodo_A, ref.Nodo_B);
      j.b = std::max(ref.Nodo_A, ref.Nodo_B);
      TAlternativasRuta lista;
      red.Alternativas_Referencia(ref, lista);
      j.alternativas = lista.Num_Alternativas();
      return j;
    };
    auto nodos = [&] {
      std::vector<float> v;
      for (int32_t i = 0; i < r.g.Num(); ++i) {
        float x = -1, y = -1;
        const bool con_punto = red.Coordenadas_Nodo(i, x, y);
        std::lock_guard<std::recursive_mutex> l(red.Cerrojo());
        const TNodoRed* n = red.Nodo(i);
        v.insert(v.end(), {con_punto ? x : -1.0f, y, n ? float(n->Num_Enlaces()) : -1.0f});
      }
      return v;
    };
    const std::vector<uint8_t> dibujo_antes = dibujo();
    const Ajuste ajuste_antes = ajusta();
    ASSERT_TRUE(ajuste_antes.hecho);
    ASSERT_EQ(ajuste_antes.nodo, -1);
    ASSERT_EQ(ajuste_antes.a, r.Nodo(60, 30));
    ASSERT_EQ(ajuste_antes.b, r.Nodo(61, 30));
    ASSERT_EQ(ajuste_antes.alternativas, 2);
    const std::vector<float> nodos_antes = nodos();

    const int32_t a1 = r.Nodo(0, 0), b1 = r.Nodo(119, 119), a2 = r.Nodo(119, 0), b2 = r.Nodo(0, 119);
    const double esperado1 = Dijkstra(r.g, a1, b1, false), esperado2 = Dijkstra(r.g, a2, b2, false);
    ASSERT_LT(esperado1, Infinito);
    ASSERT_LT(esperado2, Infinito);
    double coste1 = -1, coste2 = -1;
    auto busca = [&](int32_t a, int32_t b, double& coste) {
      TRuta ruta(nullptr);
      TDadesCamiCurt q;
      q.Ruta = &ruta;
      if (red.Busca_Camino(q, a, TPosicionRed(), b, TPosicionRed(), nullptr, 2))
        coste = Coste_Camino(r.g, Nodos_Camino(ruta), false);
    };

    const std::thread::id primera = std::this_thread::get_id();
    std::mutex m;
    std::vector<bool> pasos_primera;  // per step of either search: made by the first one
    std::vector<int64_t> paradas;
    std::thread segunda;
    camino::Pon_Sonda_Pasos([&](int64_t pasos) {
      const bool mia = std::this_thread::get_id() == primera;
      {
        std::lock_guard<std::mutex> l(m);
        pasos_primera.push_back(mia);
      }
      if (!mia || (pasos != 150 && pasos != 4321)) return;
      paradas.push_back(pasos);
      std::promise<void> hecho;
      std::future<void> listo = hecho.get_future();
      std::thread otra([&, hecho = std::move(hecho)]() mutable {
        EXPECT_EQ(dibujo(), dibujo_antes);
        EXPECT_EQ(ajusta(), ajuste_antes);
        EXPECT_EQ(nodos(), nodos_antes);
        if (caso.bajo_demanda) EXPECT_EQ(red.Celdas_Cargadas(), red::Max_Celdas_Cargadas);
        hecho.set_value();
      });
      EXPECT_EQ(listo.wait_for(std::chrono::seconds(60)), std::future_status::ready)
          << "the other thread waited for the search stopped at step " << pasos;
      otra.join();
      if (!segunda.joinable()) segunda = std::thread([&] { busca(a2, b2, coste2); });
    });
    busca(a1, b1, coste1);
    if (segunda.joinable()) segunda.join();
    camino::Pon_Sonda_Pasos(nullptr);

    EXPECT_EQ(paradas, (std::vector<int64_t>{150, 4321}));
    EXPECT_NEAR(coste1, esperado1, esperado1 * 1e-5 + 1e-3);
    EXPECT_NEAR(coste2, esperado2, esperado2 * 1e-5 + 1e-3);
    const auto de_la_primera = std::count(pasos_primera.begin(), pasos_primera.end(), true);
    EXPECT_GT(de_la_primera, 4321);
    EXPECT_GT(int64_t(pasos_primera.size()) - de_la_primera, 100);
    EXPECT_TRUE(std::is_partitioned(pasos_primera.begin(), pasos_primera.end(), [](bool b) { return b; }))
        << "the two searches interleaved";
  }
}

// The 640,000-node grid (about 270 x 200 km) built once per run: a search
// corner to corner by length settles more than a million links and far more
// than 39,000 search nodes stay alive at once; 20 random pairs beyond 150 km.
class RutasLargas800 : public RutasLargas {
 protected:
  static void SetUpTestSuite() {
    red_ = new TRedMapa(1);
    rejilla_ = new Rejilla(Crea_Rejilla(*red_, 800, 800, 0.004, 0.003, 21,
                                        [](int c, int f, bool h) { return (c * 7 + f * 13 + h) % 23 != 0; }, 20));
  }
  static void TearDownTestSuite() {
    delete rejilla_;
    delete red_;
    rejilla_ = nullptr;
    red_ = nullptr;
  }
  static TRedMapa* red_;
  static Rejilla* rejilla_;
};
TRedMapa* RutasLargas800::red_ = nullptr;
Rejilla* RutasLargas800::rejilla_ = nullptr;

TEST_F(RutasLargas800, De_Esquina_A_Esquina_Y_Pares_Lejanos_Como_Dijkstra) {
  ASSERT_EQ(red_->Num_Nodos(), 640000);
  const Rejilla& r = *rejilla_;
  Por_Tiempo(false);
  Compara(*red_, r, r.Nodo(0, 0), r.Nodo(799, 799), false);
  Por_Tiempo(true);
  Compara(*red_, r, r.Nodo(799, 0), r.Nodo(0, 799), true);
  const auto pares = Pares_Lejanos(r, 20, 150, 33);
  ASSERT_EQ(pares.size(), 20u);
  for (size_t i = 0; i < pares.size(); ++i) {
    const bool tiempo = i % 2 == 0;
    Por_Tiempo(tiempo);
    SCOPED_TRACE(std::to_string(pares[i].first) + " -> " + std::to_string(pares[i].second));
    Compara(*red_, r, pares[i].first, pares[i].second, tiempo);
  }
  EXPECT_GE(comparadas_, 20);
}

}  // namespace rutas_largas
}  // namespace
