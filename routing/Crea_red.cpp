// Building a routing network from a polyline set's routable layers.
#include "Crea_red.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Datums.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Red_mapa.h"

namespace {

// A road: one polyline (or a piece of it after cutting) between two joints.
struct Carretera {
  int32_t fuente = -1;
  float longitud = 0;
  int32_t inicio = -1, fin = -1;  // nodes
  uint8_t un_sentido = 0;
  uint8_t tipo = 0;
  uint8_t clase = 0;
  uint8_t marca = 0;
  float xi = 0, yi = 0, xf = 0, yf = 0;

  int32_t Otro_Extremo(int32_t nodo) const { return inicio == nodo ? fin : inicio; }
  // One-way roads leave only from their start node.
  bool Puede_Salir(int32_t nodo) const { return !un_sentido || inicio == nodo; }
  void Asigna_Nodo(int32_t nodo, bool al_inicio) {
    if (inicio >= 0)
      fin = nodo;
    else if (fin >= 0)
      inicio = nodo;
    else if (al_inicio)
      inicio = nodo;
    else
      fin = nodo;
  }
};

double Longitud(const TPuntoCoord* p, size_t n) {
  double s = 0;
  for (size_t i = 1; i < n; ++i) s += p[i - 1].Distancia(p[i], 1);
  return s;
}

void Extremos(Carretera& c, const TPuntoCoord& a, const TPuntoCoord& b) {
  c.xi = float(a.Longitud), c.yi = float(a.Latitud);
  c.xf = float(b.Longitud), c.yf = float(b.Latitud);
}

double Dist2(double ax, double ay, double bx, double by) {
  const double dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

void Simplifica(std::vector<TPuntoCoord>& p, double td2) {
  if (p.size() < 2) return;
  TPuntoCoord ref = p[0];
  size_t i = 1;
  while (i < p.size()) {
    const TPuntoCoord q = p[i];
    if (Dist2(q.Longitud, q.Latitud, ref.Longitud, ref.Latitud) >= td2 || p.size() < 3) {
      ref = q;
      ++i;
    } else if (i == p.size() - 1 && i != 1) {
      p.erase(p.begin() + long(i) - 1);  // the last point stays
    } else {
      p.erase(p.begin() + long(i));
    }
  }
}

// A float's bits in an order that sorts as the floats do (-0 as +0), above
// a 32-bit number.
uint64_t Clave_Latitud(float y, uint32_t numero) {
  uint32_t b;
  const float f = y + 0.0f;
  std::memcpy(&b, &f, 4);
  b = (b & 0x80000000u) ? ~b : (b | 0x80000000u);
  return (uint64_t(b) << 32) | numero;
}

// While roads may be cut: a road's thinned points and the indexes of its
// points where it is to be cut. Kept apart from the roads, which are many
// more once cut and need neither.
struct Trazado {
  std::vector<TPuntoCoord> copia;
  std::vector<int32_t> cortes;  // ascending, duplicates kept
  // The length of each segment of the copy, while thinning left it whole:
  // measured once for the polyline, not again for each piece.
  std::vector<double> tramos;
};

// A piece's length from its segments, added in the order Longitud adds them.
double Longitud_Tramos(const std::vector<double>& tramos, size_t desde, size_t hasta) {
  double s = 0;
  for (size_t i = desde; i < hasta; ++i) s += tramos[i];
  return s;
}

void Marca_Corte(Trazado& t, int32_t i) {
  if (i <= 0 || i >= int32_t(t.copia.size()) - 1) return;
  t.cortes.insert(std::upper_bound(t.cortes.begin(), t.cortes.end(), i), i);
}

struct Monitor {
  TMonitorProc* m;
  void Paso(int32_t total, const std::string& texto) {
    if (!m) return;
    m->Inicia(total);
    m->Pon_Texto(texto.c_str());
  }
  void Avanza() {
    if (m) m->Avanza(1);
  }
  bool Cancelado() { return m && m->Cancelado(); }
};

// Points in square cells a little wider than the tolerance: the points within
// the tolerance of one lie in the 3 x 3 cells around it. A sweep over the
// latitude order alone compares every pair of points on one latitude, which a
// grid of roads makes quadratic.
class TCeldasCercania {
 public:
  // Cells of at least 1e-7 degrees keep every cell number of a longitude or
  // latitude within 32 bits.
  explicit TCeldasCercania(double tolerancia) : lado_(std::max(tolerancia * 1.000001, 1e-7)) {}
  // The points 0..n-1, `xy(i, x, y)` giving each one's position.
  template <class F>
  void Prepara(int32_t n, F xy) {
    puntos_.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      double x, y;
      xy(i, x, y);
      puntos_[size_t(i)] = {Clave(Celda(y), Celda(x)), i};
    }
    // Points given in latitude order come in rows already: each row is
    // sorted alone, which is much less work than sorting them all.
    bool por_filas = true;
    for (size_t i = 1; i < puntos_.size() && por_filas; ++i)
      por_filas = puntos_[i - 1].clave >> 32 <= puntos_[i].clave >> 32;
    if (por_filas) {
      for (size_t i = 0; i < puntos_.size();) {
        size_t fin = i + 1;
        while (fin < puntos_.size() && puntos_[fin].clave >> 32 == puntos_[i].clave >> 32) ++fin;
        std::sort(puntos_.begin() + long(i), puntos_.begin() + long(fin));
        i = fin;
      }
    } else {
      std::sort(puntos_.begin(), puntos_.end());
    }
    // The runs of the 3 x 3 cells around each occupied cell, found by three
    // cursors that only move forward: the cells come in key order, and so do
    // the rows above and below them.
    celda_de_.resize(size_t(n));
    vecinos_.clear();
    size_t cursor[3][2] = {};
    for (size_t e = 0; e < puntos_.size();) {
      const uint64_t clave = puntos_[e].clave;
      const int64_t fila = int64_t(clave >> 32) - (int64_t(1) << 31);
      const int64_t columna = int64_t(clave & 0xFFFFFFFFu) - (int64_t(1) << 31);
      Vecinos v;
      for (int d = 0; d < 3; ++d) {
        const uint64_t desde = Clave(fila + d - 1, columna - 1), hasta = Clave(fila + d - 1, columna + 1);
        size_t& lo = cursor[d][0];
        size_t& hi = cursor[d][1];
        while (lo < puntos_.size() && puntos_[lo].clave < desde) ++lo;
        if (hi < lo) hi = lo;
        while (hi < puntos_.size() && puntos_[hi].clave <= hasta) ++hi;
        v.rango[d][0] = uint32_t(lo);
        v.rango[d][1] = uint32_t(hi);
      }
      const uint32_t k = uint32_t(vecinos_.size());
      vecinos_.push_back(v);
      for (; e < puntos_.size() && puntos_[e].clave == clave; ++e) celda_de_[size_t(puntos_[e].indice)] = k;
    }
  }
  // The points after `desde` in the cells around point i's, in ascending order.
  void Cerca(int32_t i, int32_t desde, std::vector<int32_t>& salida) const {
    salida.clear();
    const Vecinos& v = vecinos_[celda_de_[size_t(i)]];
    for (const auto& r : v.rango)
      for (uint32_t e = r[0]; e < r[1]; ++e)
        if (puntos_[e].indice > desde) salida.push_back(puntos_[e].indice);
    if (salida.size() > 1) std::sort(salida.begin(), salida.end());
  }

 private:
  struct Entrada {
    uint64_t clave;
    int32_t indice;
    bool operator<(const Entrada& o) const { return clave != o.clave ? clave < o.clave : indice < o.indice; }
  };
  struct Vecinos {
    uint32_t rango[3][2];  // entries of the rows below, at and above
  };
  int64_t Celda(double v) const {
    const double c = std::floor(v / lado_);
    return std::fabs(c) < 2e9 ? int64_t(c) : 0;
  }
  // Row-major, so the three cells of a row are one run of keys.
  static uint64_t Clave(int64_t fila, int64_t columna) {
    return (uint64_t(fila + (int64_t(1) << 31)) << 32) | uint64_t(columna + (int64_t(1) << 31));
  }
  double lado_;
  std::vector<Entrada> puntos_;
  std::vector<uint32_t> celda_de_;  // each point's occupied cell
  std::vector<Vecinos> vecinos_;
};

// A joint: road ends merged within the tolerance. The roads of merged joints
// are chained from the first (`siguiente`), in the order they were absorbed.
struct Junta {
  float x = 0, y = 0;
  int32_t carretera = -1;
  int32_t siguiente = -1;  // chain of joints whose roads it holds
  int32_t num = 1;         // road ends, wider than the file's 7 links; 0 once merged
  bool Unida() const { return num == 0; }
};

struct Celda {
  float min_x, min_y, max_x, max_y;
  int32_t primero, ultimo;
  uint8_t por_latitud;
};

// What the steps of one build share.
struct TConstruccion {
  TCjtoPolilineasCoords& mapa;
  TMonitorProc* monitor_proc;
  Monitor monitor;
  double td, td2;
  std::vector<Carretera> carreteras;
  std::vector<Trazado> trazados;  // of the roads before cutting
  std::vector<Junta> juntas;
  std::vector<int32_t> nodos;  // surviving joints in order
  std::vector<Celda> celdas;
};

// Step 1: roads from the routable open polylines.
void Copia_Vectores(TConstruccion& b, const TRectCoord& area, int32_t desplazamiento, int nivel,
                    bool intersecciones) {
  TCjtoPolilineasCoords& mapa = b.mapa;
  const int num_polilineas = mapa.Num_Polilineas();
  b.carreteras.reserve(size_t(num_polilineas));
  if (intersecciones) b.trazados.reserve(size_t(num_polilineas));
  b.monitor.Paso(num_polilineas, "Step 1. copying vectors (" + std::to_string(num_polilineas) + ")");
  for (int i = 0; i < num_polilineas; ++i) {
    b.monitor.Avanza();
    TPolilineaCoords& p = mapa.Polilinea(i);
    if (area.Valido && !area.Interseca_Caja(p.Limites)) continue;
    TCapaPolilineas* capa = mapa.Capas.Busca_Capa(p.Num_Capa);
    if (nivel != -1 && p.Subtipo != nivel) continue;  // the detail level byte
    if (!capa) continue;
    // The polyline's own length, as Calcula_Longitud measures it, keeping
    // the segments for the pieces of a road that is cut.
    std::vector<double> tramos(size_t(std::max(p.Num_Puntos() - 1, 0)));
    double suma = 0;
    for (int k = 1; k < p.Num_Puntos(); ++k) suma += tramos[size_t(k - 1)] = p.Punto(k - 1).Distancia(p.Punto(k), 1);
    p.Longitud = float(suma);
    if (!(p.Longitud > 2.0) || p.Num_Puntos() < 2 || p.Tipo_Polilinea != 4 || !capa->Rutable) continue;
    Carretera c;
    c.tipo = capa->Rutable;
    c.clase = uint8_t(crea_red::Clase_Velocidad(capa->Velocidad));
    c.fuente = i + desplazamiento;
    c.un_sentido = p.Con_Flecha;  // a line drawn with arrows is one-way
    c.longitud = p.Longitud;
    Extremos(c, p.Punto(0), p.Punto(p.Num_Puntos() - 1));
    if (intersecciones) {
      Trazado t;
      t.copia.reserve(size_t(p.Num_Puntos()));
      for (int k = 0; k < p.Num_Puntos(); ++k) t.copia.push_back(p.Punto(k));
      Simplifica(t.copia, b.td2);
      if (t.copia.size() == size_t(p.Num_Puntos())) t.tramos = std::move(tramos);
      b.trazados.push_back(std::move(t));
    }
    b.carreteras.push_back(c);
  }
}

// A point of a road's thinned copy, for the intersection search.
struct Punto {
  double x, y;
  int32_t carretera, indice;
};

// Step 2: every point of every road's copy, sorted by latitude.
bool Crea_Arbol_Puntos(TConstruccion& b, std::vector<Punto>& puntos) {
  const int num = int(b.carreteras.size());
  b.monitor.Paso(num, "Step 2. Intersections: Making a tree of points (" + std::to_string(num) + ")");
  size_t total = 0;
  for (const auto& t : b.trazados) total += t.copia.size();
  puntos.reserve(total);
  for (int r = 0; r < num; ++r) {
    if (b.monitor.Cancelado()) return false;
    b.monitor.Avanza();
    const auto& copia = b.trazados[size_t(r)].copia;
    for (size_t k = 0; k < copia.size(); ++k) puntos.push_back({copia[k].Longitud, copia[k].Latitud, r, int32_t(k)});
  }
  std::sort(puntos.begin(), puntos.end(), [](const Punto& p, const Punto& q) { return p.y < q.y; });
  return true;
}

// Step 3: cuts where points of two roads lie within the tolerance.
bool Marca_Vectores_A_Cortar(TConstruccion& b, const std::vector<Punto>& puntos) {
  const size_t n = puntos.size();
  b.monitor.Paso(int32_t(n), "Step 3. Intersections: Marking vectors to cut.");
  if (!(b.td > 0)) return true;
  TCeldasCercania celdas(b.td);
  celdas.Prepara(int32_t(n), [&](int32_t l, double& x, double& y) {
    x = puntos[size_t(l)].x;
    y = puntos[size_t(l)].y;
  });
  std::vector<int32_t> cerca;
  for (size_t l = 0; l < n; ++l) {
    if (b.monitor.Cancelado()) return false;
    b.monitor.Avanza();
    const Punto& p = puntos[l];
    celdas.Cerca(int32_t(l), int32_t(l), cerca);
    for (int32_t m : cerca) {
      const Punto& q = puntos[size_t(m)];
      if (q.carretera != p.carretera && Dist2(p.x, p.y, q.x, q.y) < b.td2) {
        Marca_Corte(b.trazados[size_t(p.carretera)], p.indice);
        Marca_Corte(b.trazados[size_t(q.carretera)], q.indice);
      }
    }
  }
  return true;
}

// Step 4: each road cut at its marks; the copies go.
void Corta_Vectores(TConstruccion& b) {
  const int num = int(b.carreteras.size());
  b.monitor.Paso(num, "Step 4. Intersections: Cutting the vectors");
  // The pieces go after every road that existed before this step, in order;
  // every cut makes one (a repeated cut a piece of a single point).
  size_t num_piezas = 0;
  for (const auto& t : b.trazados) num_piezas += t.cortes.size();
  b.carreteras.reserve(b.carreteras.size() + num_piezas);
  for (int r = 0; r < num; ++r) {
    b.monitor.Avanza();
    Trazado& t = b.trazados[size_t(r)];
    if (!t.cortes.empty()) {
      Carretera& c = b.carreteras[size_t(r)];
      for (auto k = t.cortes.rbegin(); k != t.cortes.rend(); ++k) {
        const size_t corte = size_t(*k);
        if (corte >= t.copia.size()) continue;
        Carretera pieza;
        pieza.fuente = c.fuente;
        pieza.tipo = c.tipo;
        pieza.clase = c.clase;
        pieza.un_sentido = c.un_sentido;
        pieza.longitud = float(t.tramos.empty() ? Longitud(t.copia.data() + corte, t.copia.size() - corte)
                                                : Longitud_Tramos(t.tramos, corte, t.copia.size() - 1));
        Extremos(pieza, t.copia[corte], t.copia.back());
        t.copia.resize(corte + 1);
        b.carreteras.push_back(pieza);
      }
      c.longitud = float(t.tramos.empty() ? Longitud(t.copia.data(), t.copia.size())
                                          : Longitud_Tramos(t.tramos, 0, t.copia.size() - 1));
      Extremos(c, t.copia.front(), t.copia.back());
    }
    std::vector<TPuntoCoord>().swap(t.copia);
    std::vector<int32_t>().swap(t.cortes);
    std::vector<double>().swap(t.tramos);
  }
  std::vector<Trazado>().swap(b.trazados);
}

// Steps 2-4: cuts where roads come within the tolerance of each other; false
// when cancelled.
bool Busca_Intersecciones(TConstruccion& b) {
  std::vector<Punto> puntos;
  if (!Crea_Arbol_Puntos(b, puntos) || !Marca_Vectores_A_Cortar(b, puntos)) return false;
  std::vector<Punto>().swap(puntos);
  Corta_Vectores(b);
  return true;
}

// Step 5: two joints per road, sorted by latitude (equal ones in order).
void Crea_Juntas(TConstruccion& b) {
  const int32_t num_carreteras = int32_t(b.carreteras.size());
  b.monitor.Paso(num_carreteras,
                 "Step 5. Making a three with all the joints (" + std::to_string(num_carreteras) + ")");
  // Sorted as keys of latitude bits over the joint's number: the order of a
  // stable sort by latitude without moving whole joints.
  std::vector<uint64_t> orden(size_t(num_carreteras) * 2);
  for (int32_t r = 0; r < num_carreteras; ++r) {
    b.monitor.Avanza();
    const Carretera& c = b.carreteras[size_t(r)];
    orden[2 * size_t(r)] = Clave_Latitud(c.yi, uint32_t(2 * r));
    orden[2 * size_t(r) + 1] = Clave_Latitud(c.yf, uint32_t(2 * r + 1));
  }
  std::sort(orden.begin(), orden.end());
  b.juntas.assign(orden.size(), Junta{});
  for (size_t j = 0; j < orden.size(); ++j) {
    const uint32_t e = uint32_t(orden[j]);
    const Carretera& c = b.carreteras[e / 2];
    Junta& a = b.juntas[j];
    a.x = (e & 1) ? c.xf : c.xi;
    a.y = (e & 1) ? c.yf : c.yi;
    a.carretera = int32_t(e / 2);
  }
}

// Step 6: joints within the tolerance merge into the first in latitude order.
void Une_Puntos_Cercanos(TConstruccion& b) {
  std::vector<Junta>& juntas = b.juntas;
  const int32_t n = int32_t(juntas.size());
  b.monitor.Paso(n, "Step 6. Joining near points");
  if (!(b.td > 0)) return;
  TCeldasCercania celdas(b.td);
  celdas.Prepara(n, [&](int32_t j, double& x, double& y) {
    x = juntas[size_t(j)].x;
    y = juntas[size_t(j)].y;
  });
  std::vector<int32_t> cerca;
  for (int32_t j = 0; j + 1 < n; ++j) {
    b.monitor.Avanza();
    Junta& a = juntas[size_t(j)];
    if (a.Unida()) continue;
    // Later joints within the tolerance, merged in their latitude order. A
    // later joint has absorbed none yet: it holds its own road alone.
    celdas.Cerca(j, j, cerca);
    int32_t ultima = j;
    for (int32_t l : cerca) {
      Junta& o = juntas[size_t(l)];
      if (o.Unida() || !(Dist2(a.x, a.y, o.x, o.y) < b.td2)) continue;
      juntas[size_t(ultima)].siguiente = l;
      ultima = l;
      a.num += o.num;
      o.num = 0;
    }
  }
}

// Step 7: the merged joints go; the others take the mean of their ends.
void Borra_Juntas_Repetidas(TConstruccion& b) {
  const int32_t n = int32_t(b.juntas.size());
  b.monitor.Paso(n, "Step 7. Deleting repeated joints");
  b.nodos.reserve(size_t(n));
  for (int32_t j = 0; j < n; ++j) {
    b.monitor.Avanza();
    Junta& a = b.juntas[size_t(j)];
    if (a.Unida()) continue;
    if (a.num > 1) {
      // The sums in the order the ends were absorbed.
      double sx = a.x, sy = a.y;
      for (int32_t k = a.siguiente; k >= 0; k = b.juntas[size_t(k)].siguiente) {
        sx += b.juntas[size_t(k)].x;
        sy += b.juntas[size_t(k)].y;
      }
      a.x = float(sx / a.num);
      a.y = float(sy / a.num);
    }
    b.nodos.push_back(j);
  }
}

// Node cells: one, or pieces of at most 1,000 nodes above 5,000.
void Crea_Celdas_Nodos(TConstruccion& b) {
  const int32_t num_nodos = int32_t(b.nodos.size());
  auto coord = [&](int32_t i, bool latitud) {
    const Junta& a = b.juntas[size_t(b.nodos[size_t(i)])];
    return latitud ? a.y : a.x;
  };
  std::vector<Celda>& celdas = b.celdas;
  {
    Celda c{1000, coord(0, true), -1000, coord(num_nodos - 1, true), 0, num_nodos - 1, 1};
    for (int32_t i = 0; i < num_nodos; ++i) {
      c.min_x = std::min(c.min_x, coord(i, false));
      c.max_x = std::max(c.max_x, coord(i, false));
    }
    celdas.push_back(c);
  }
  if (num_nodos <= crea_red::Max_Nodos_Sin_Celdas) return;
  bool primera = true;
  for (bool otra = true; otra;) {
    otra = false;
    for (size_t k = 0; k < celdas.size(); ++k) {
      Celda& c = celdas[k];
      const int32_t np = c.ultimo - c.primero + 1;
      if (np <= crea_red::Max_Nodos_Celda) continue;
      if (b.monitor_proc) b.monitor_proc->Pon_Texto_Detalle(("recortando np=" + std::to_string(np)).c_str());
      const bool latitud = primera || (c.max_y - c.min_y) > (c.max_x - c.min_x);
      primera = false;
      if (uint8_t(latitud) != c.por_latitud) {
        std::stable_sort(b.nodos.begin() + c.primero, b.nodos.begin() + c.ultimo + 1, [&](int32_t p, int32_t q) {
          const Junta &jp = b.juntas[size_t(p)], &jq = b.juntas[size_t(q)];
          return latitud ? jp.y < jq.y : jp.x < jq.x;
        });
        c.por_latitud = uint8_t(latitud);
      }
      const int32_t mitad = (c.primero + c.ultimo) / 2;
      const float corte = float((double(coord(mitad - 1, latitud)) + coord(mitad, latitud)) / 2);
      Celda nueva = c;
      nueva.primero = mitad;
      c.ultimo = mitad - 1;
      if (latitud) {
        c.max_y = corte;
        nueva.min_y = corte;
      } else {
        c.max_x = corte;
        nueva.min_x = corte;
      }
      celdas.insert(celdas.begin() + long(k) + 1, nueva);
      ++k;  // the new cell waits for the next pass
      otra = true;
    }
    if (b.monitor_proc) b.monitor_proc->Pon_Texto_Detalle("");
  }
}

// Step 8: node numbers to the roads; false when a road is left without any.
bool Crea_Uniones_Entre_Juntas(TConstruccion& b, DString& error) {
  const int32_t num_nodos = int32_t(b.nodos.size());
  b.monitor.Paso(num_nodos, "Step 8. Creating the unions between joints. (" + std::to_string(num_nodos) + ")");
  for (int32_t i = 0; i < num_nodos; ++i) {
    b.monitor.Avanza();
    const Junta& a = b.juntas[size_t(b.nodos[size_t(i)])];
    for (int32_t j = b.nodos[size_t(i)]; j >= 0; j = b.juntas[size_t(j)].siguiente) {
      Carretera& c = b.carreteras[size_t(b.juntas[size_t(j)].carretera)];
      const bool al_inicio = Dist2(c.xi, c.yi, a.x, a.y) < Dist2(c.xf, c.yf, a.x, a.y);
      c.Asigna_Nodo(i, al_inicio);
    }
  }
  for (auto r = b.carreteras.rbegin(); r != b.carreteras.rend(); ++r)
    if (r->inicio < 0 && r->fin < 0) {
      error = crea_red::Error_Nodos;
      return false;
    }
  return true;
}

// Step 9: the node records, full links only, at most 7 per node.
bool Graba_Nodos_Red(TConstruccion& b, TRedMapa& red, bool marca_giros, DString& error) {
  const int32_t num_nodos = int32_t(b.nodos.size());
  const std::vector<Celda>& celdas = b.celdas;
  auto enlaces_de = [&](int32_t i, int32_t* salida) {
    int k = 0;
    for (int32_t j = b.nodos[size_t(i)]; j >= 0 && k < red::Max_Enlaces; j = b.juntas[size_t(j)].siguiente) {
      const int32_t r = b.juntas[size_t(j)].carretera;
      if (b.carreteras[size_t(r)].Otro_Extremo(i) >= 0) salida[k++] = r;
    }
    return k;
  };
  std::vector<int64_t> tamano_celda(celdas.size(), 0);
  int64_t total = 0;
  {
    size_t k = 0;
    int32_t tmp[red::Max_Enlaces];
    for (int32_t i = 0; i < num_nodos; ++i) {
      while (i > celdas[k].ultimo) ++k;
      const int64_t n = 4 + int64_t(enlaces_de(i, tmp)) * red::Bytes_Enlace_Completo;
      tamano_celda[k] += n;
      total += n;
    }
  }
  if (total > INT32_MAX) {
    error = "Routing network: too many nodes";
    return false;
  }
  std::unique_ptr<uint8_t[]> registros(new (std::nothrow) uint8_t[size_t(std::max<int64_t>(total, 1))]);
  if (!registros) {
    error = "Routing network: not enough memory";
    return false;
  }
  b.monitor.Paso(num_nodos, "Step 9: Saving the joints. (" + std::to_string(num_nodos) + ")");
  size_t k = 0;
  int64_t pos = 0;
  for (int32_t i = 0; i < num_nodos; ++i) {
    b.monitor.Avanza();
    while (i > celdas[k].ultimo) ++k;
    const Celda& c = celdas[k];
    const Junta& a = b.juntas[size_t(b.nodos[size_t(i)])];
    int32_t rs[red::Max_Enlaces];
    const int num = enlaces_de(i, rs);
    uint8_t* p = registros.get() + pos;
    const uint32_t cabecera = red::Cabecera(TCeldaNodos::Cuantiza(a.x, c.min_x, c.max_x),
                                            TCeldaNodos::Cuantiza(a.y, c.min_y, c.max_y), num, false);
    std::memcpy(p, &cabecera, 4);
    const uint16_t giros = (marca_giros && num >= 2) ? 0 : 0xFFFF;
    for (int e = 0; e < num; ++e) {
      const Carretera& r = b.carreteras[size_t(rs[e])];
      const int clase = r.Puede_Salir(i) ? std::max<int>(r.clase, 1) : 0;
      red::Enlace_Completo(p + 4 + 16 * e, r.Otro_Extremo(i), r.fuente, r.longitud, clase, r.tipo & 7, giros, 0,
                           r.marca != 0);
    }
    pos += 4 + int64_t(num) * red::Bytes_Enlace_Completo;
  }
  std::vector<TCeldaNodos> salida(celdas.size());
  for (size_t i = 0; i < celdas.size(); ++i) {
    TCeldaNodos& s = salida[i];
    s.Min_X = celdas[i].min_x, s.Min_Y = celdas[i].min_y, s.Max_X = celdas[i].max_x, s.Max_Y = celdas[i].max_y;
    s.Primero = celdas[i].primero;
    s.Ultimo = celdas[i].ultimo;
    s.Tamano_Crudo = int32_t(tamano_celda[i]);
    s.Ordenada = celdas[i].por_latitud;
  }
  red.Asigna(std::move(registros), int32_t(total), num_nodos, std::move(salida), b.td, b.td2,
             Indice_Datum_Configurado());
  if (red.Num_Nodos() != num_nodos) {
    error = "Routing network: the node records do not index";
    return false;
  }
  return true;
}

}  // namespace

int crea_red::Clase_Velocidad(double v) {
  double c = v / 2.7777777777777777;
  if (!(c >= 0) || c > 15) c = 15;
  return int(c);
}

bool TRedCreator::Crea_Red(TCjtoPolilineasCoords& mapa, TRedMapa& red, TMonitorProc* monitor_proc, DString& error,
                           int nivel, double tolerancia, bool intersecciones) {
  const double td = tolerancia * crea_red::Grados_Metro;
  red.Vacia();
  TConstruccion b{mapa, monitor_proc, Monitor{monitor_proc}, td, td * td, {}, {}, {}, {}, {}};
  Copia_Vectores(b, Area, Desplazamiento_Fuente, nivel, intersecciones);
  if (b.carreteras.empty()) {
    error = crea_red::Error_Sin_Capas;
    return false;
  }
  if (intersecciones && !Busca_Intersecciones(b)) return false;
  Crea_Juntas(b);
  Une_Puntos_Cercanos(b);
  Borra_Juntas_Repetidas(b);
  Crea_Celdas_Nodos(b);
  return Crea_Uniones_Entre_Juntas(b, error) && Graba_Nodos_Red(b, red, Marca_Giros != 0, error);
}
