#pragma once
// Route search over a routing network: the request record, the fixed pools of
// the uniform-cost search (open candidates and search nodes), the corridor of
// boxes along a coarse route and the search state itself.
//
// The pools start at 10,000 open candidates, 39 blocks of 1,000 search nodes
// and 20,000 free node numbers. A pool on its own raises
// TXErrorLimitesCaminoCorto at those sizes; the search's pools grow past them
// up to what the network can ever need (a step settles a link, each link at
// most once), so a route that exists is never refused for memory or steps.
// Dead branches are freed as the search goes, so only the ancestors of the
// open candidates stay alive.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Dstring.h"
#include "Polilineas.h"
#include "Punt_coords.h"
#include "Rect_coord.h"

class TMonitorProc;
class TRedMapa;
class TRuta;
class TRutaOnRoad;

// An on-road route request (filled by the viewer, answered by a map).
struct TDadesCamiCurt {
  TPuntoCoord Inicio;
  double Rumbo = -1.0;  // radians; negative: not known
  double Radio_Inicio = -1.0;
  TPuntoCoord Destino;
  double Radio_Destino = -1.0;
  double Umbral_Carretera = 40.0;  // metres
  TPuntoCoord Inicio_Copia, Destino_Copia;  // the points actually routed
  TMonitorProc* Monitor = nullptr;
  TPuntoCoord Inicio_Carretera, Destino_Carretera;  // where the route joins the network
  TRuta* Ruta = nullptr;
  class TAlternativasRuta* Alternativas = nullptr;
  DString Texto;
  bool Inicio_Fuera_Anyadido = false;
  bool Ruta_Hecha = false;
  bool Destino_Fuera_Anyadido = false;
};

// A pool or the candidate tree is full.
class TXErrorLimitesCaminoCorto {};

namespace camino {
inline constexpr int Max_Candidatos = 10000;
inline constexpr int Nodos_Bloque = 1000;
inline constexpr int Max_Bloques = 39;
inline constexpr int Max_Libres = 20000;
inline constexpr int Max_Pasos = 1000000;
inline constexpr double Distancia_Larga = 200000;  // metres
inline constexpr double Margen_Elipse = 10000;     // metres
inline constexpr double Factor_Primero = 1.02;
inline constexpr double Factor_Segundo = 2.0;
inline constexpr const char* Error_Excepcion = "Undef exception TRedMapa::Calcula_Camino";
inline constexpr const char* Error_Camino = "Error, could not calculate this short route.";
inline constexpr const char* Error_Destino = "Not found any reference at dest.!";
inline constexpr const char* Error_Inicio = "Not found any reference at start!";

// The pools' starting sizes; only tests make them smaller.
struct TLimites {
  int candidatos = Max_Candidatos;
  int bloques = Max_Bloques;
  int libres = Max_Libres;
};
// What a search over a network of that many nodes can ever need: steps (each
// settles one link, at most 8 per node record, the pseudo nodes' included),
// search nodes (one per step at most) and open candidates (at most 8 per
// step). Past these the network is broken.
struct TTechos {
  int64_t pasos, nodos, candidatos;
};
TTechos Techos(int64_t nodos_red);
void Pon_Limites(const TLimites& l);
TLimites Limites();
// Called on the searching thread after every step with the steps made so
// far, outside the network's lock; only tests set it (empty: none).
void Pon_Sonda_Pasos(std::function<void(int64_t pasos)> sonda);

// The two cheap distances of the inner loop (TPuntoCoord::Distancia methods 4
// and 5, the same bits) from a fixed point whose cosine is worked out once.
class TDistanciaDesde {
 public:
  void Pon(const TPuntoCoord& p);
  double Metodo4(double x, double y) const;
  double Metodo5(double x, double y) const;

 private:
  double x_ = 0, y_ = 0, coseno_ = 1;
  bool valido_ = false;
};
}  // namespace camino

// Road kinds the user allows ([Rutas] Params_Shortest_Route bits).
bool Tipo_Carretera_Permitido(int clase_velocidad, int tipo, int parametros);
bool Tipo_Carretera_Permitido(int clase_velocidad, int tipo);

struct TNodoA {
  int32_t Padre = -1;  // record number, -1 for the start
  int32_t Nodo = -1;   // network node; -1 marks a free record
  float Coste = 0;
  int32_t Id_Carretera = -1;
  float Longitud = 0;
  int16_t Caja = -1;
  uint8_t Hijos = 0;      // expanded children still alive
  uint8_t Pendientes = 0;  // open candidates whose parent it is
};

class TListaNodosA {
 public:
  TListaNodosA();
  // Keeps one block; nothing handed out, no free numbers.
  void Vacia();
  int32_t Nuevo();
  void Libera(int32_t i);
  TNodoA& operator[](int32_t i) { return bloques_[size_t(i / camino::Nodos_Bloque)][size_t(i % camino::Nodos_Bloque)]; }
  int32_t Entregados() const { return entregados_; }
  int32_t Num_Libres() const { return int32_t(libres_.size()); }
  int Num_Bloques() const { return int(bloques_.size()); }
  int32_t Vivos() const { return entregados_ - Num_Libres(); }
  // Lets the pool grow to `nodos` records instead of raising at its size.
  void Pon_Techo(int64_t nodos);

 private:
  std::vector<std::unique_ptr<TNodoA[]>> bloques_;
  int32_t entregados_ = 0;
  std::vector<int32_t> libres_;
  camino::TLimites limites_;
};

struct TCandidato {
  int32_t Padre = -1;
  int32_t Nodo = -1;
  int32_t Id_Carretera = -1;
  float Clave = 0;
  float Longitud = 0;
  int16_t Caja = -1;
  uint8_t Enlace = 0;
};

// Open candidates by key; among equal keys the first inserted comes out first.
class TArbolCandidatos {
 public:
  TArbolCandidatos();
  int Inserta(const TCandidato& c);
  // The slot of the smallest, -1 when empty. The slot stays taken until freed.
  int Extrae_Menor();
  void Libera(int hueco);
  TCandidato& operator[](int hueco) { return huecos_[size_t(hueco)]; }
  int Abiertos() const { return int(monton_.size()); }
  int Sin_Usar() const { return sin_usar_; }
  // Lets the tree grow to `candidatos` slots instead of raising at its size.
  void Pon_Techo(int64_t candidatos);

 private:
  // Key bits above the insertion number: one comparison orders both.
  struct Entrada {
    uint64_t clave;
    int32_t hueco;
  };
  std::vector<TCandidato> huecos_;
  std::vector<Entrada> monton_;
  std::vector<int32_t> libres_;
  int sin_usar_ = 0;
  uint32_t orden_ = 0;
  camino::TLimites limites_;
};

// A coarse route as one polyline with a box around each of its segments.
class TPolilineaCoordsCajas : public TPolilineaCoords {
 public:
  TPolilineaCoordsCajas(TRuta& ruta, double margen);
  explicit TPolilineaCoordsCajas(double margen);  // points added by the caller, then Calcula_Cajas
  void Calcula_Cajas(double margen);
  // The box holding the point (borders excluded), trying the hint first and
  // then up to 100 boxes from just before it; -1 none.
  int Busca_Caja(const TPuntoCoord& p, int pista) const;
  int Num_Cajas() const { return int(cajas_.size()); }
  const TRectCoordf& Caja(int i) const { return cajas_[size_t(i)]; }

 private:
  std::vector<TRectCoordf> cajas_;
};

class TArbolCamino2 {
 public:
  explicit TArbolCamino2(TRedMapa& red);
  // Above 200,000 m the ellipse bounds the search.
  static bool Es_Larga(double recta) { return recta > camino::Distancia_Larga; }
  static double Cota_Elipse(double recta, double factor) { return recta * factor + camino::Margen_Elipse; }
  void Inicia(int32_t inicio, int32_t destino, TPolilineaCoordsCajas* corredor, double factor);
  // The node settled by this step, -1 when no candidate is left. The
  // network's lock is taken once, to read the node it settles, and only on a
  // network read on demand.
  int32_t Paso();
  // Candidates for the links of search node n; `acerca`: n's position first
  // brings the closest approach to the destination up to date.
  int Expande(int32_t n, bool acerca = false);
  // The path into the on-road route: each point a node and the length of the
  // link to the next (empty when the destination was not reached).
  void Camino(int32_t destino, TRutaOnRoad& ruta, double& coste);

  TArbolCandidatos Candidatos;
  TListaNodosA Nodos;
  int32_t Inicio = -1, Destino = -1;
  TPuntoCoord Punto_Inicio, Punto_Destino;
  double Distancia_Recta = 0;
  double Cota = 0;
  bool Larga = false;
  bool Poda_Cercana = false;
  TPolilineaCoordsCajas* Corredor = nullptr;
  TRectCoordf Caja_Inicio, Caja_Destino;
  double Mas_Cerca = 0;
  double Radio_Poda = 0;
  bool Por_Tiempo = true;
  int Parametros = 15;
  // Targets left out by the ellipse, the near-target radius or the corridor:
  // a search that ran dry with none left out proves there is no route.
  int64_t Podados = 0;

 private:
  void Libera_Rama(int32_t m);
  TRedMapa& red_;
  int pista_marcas_ = -1;  // the cell of the last mark looked at
  bool entera_ = false;    // the network is held whole, no cell cache
  camino::TDistanciaDesde desde_inicio_, desde_destino_;
  double factor_velocidad_ = 2.0;
};
