#pragma once
// Routing-network sections written field by field, independently of the
// network's own writer: versions '4', '5' and '6', the container of one or two
// networks, and a synthetic road grid (the input of the routing tests and
// benchmarks).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace red_prueba {

struct Enlace {
  int32_t objetivo = 0;
  int32_t id = -1;
  float longitud = 0;  // whole metres for compact links
  int clase = 0;
  int tipo = 0;
  uint16_t giros = 0xFFFF;
  int restriccion = 0;
  bool marca = false;
};

struct Nodo {
  float x = 0, y = 0;
  bool compacto = true;
  std::vector<Enlace> enlaces;  // more than 7 only for versions '4' and '5'
};

struct Caja {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

struct Red {
  int32_t num_nodos = 0;
  std::function<Nodo(int32_t)> nodo;                // node i
  std::vector<std::pair<int32_t, int32_t>> celdas;  // first, last node
  std::vector<Caja> cajas;                          // filled by Calcula_Cajas
  double tolerancia = 1e-5;
  int32_t metodo = 1;
  // The cell boxes from their nodes' positions.
  void Calcula_Cajas();
};

// A grid of columns x rows road junctions 0.0005 degrees apart from (2 E,
// 41 N), each linked to its four neighbours, split into `celdas` runs of
// consecutive nodes. Every fifth node has full links (road id, turn mask,
// restriction on some); the others compact links, unless a neighbour lies
// beyond a compact link's reach.
Red Rejilla(int columnas, int filas, int celdas);
// A network of explicit nodes, split into runs of the given sizes.
Red Explicita(std::vector<Nodo> nodos, const std::vector<int>& nodos_por_celda);

// The quantised coordinate the version-6 section stores (nearest step).
int Cuantiza(float v, float minimo, float maximo);
// The position a reader must give node i of a section of that version.
void Posicion_Esperada(const Red& r, char version, int32_t i, float& x, float& y);

// A section whose first byte will lie at absolute file position `base`.
std::string Seccion(const Red& r, char version, int64_t base);
// A container (magic, version, count, sections, and for version 2 a trailing
// block of `cola` bytes), starting at absolute position `base`.
std::string Contenedor(const Red& detallada, const Red* principal, char version, int32_t version_contenedor,
                       int32_t cola = 0, int64_t base = 0);

// Writes bytes to a file; false on failure.
bool Escribe_Fichero(const std::string& ruta, const std::string& bytes);

}  // namespace red_prueba
