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
  std::vector<TPuntoCoord> copia;  // thinned points, while roads may be cut
  std::vector<int32_t> cortes;     // ascending, duplicates kept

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

void Marca_Corte(Carretera& c, int32_t i) {
  if (i <= 0 || i >= int32_t(c.copia.size()) - 1) return;
  c.cortes.insert(std::upper_bound(c.cortes.begin(), c.cortes.end(), i), i);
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

// A joint: road ends merged within the tolerance. The roads of merged joints
// are chained from the first (`siguiente`), in the order they were absorbed.
// Points in square cells a little wider than the tolerance: the points within
// the tolerance of one lie in the 3 x 3 cells around it. A sweep over the
// latitude order alone compares every pair of points on one latitude, which a
// grid of roads makes quadratic.
class TCeldasCercania {
 public:
  // Cells of at least 1e-7 degrees keep every cell number of a longitude or
  // latitude within 32 bits.
  explicit TCeldasCercania(double tolerancia) : lado_(std::max(tolerancia * 1.000001, 1e-7)) {}
  void Reserva(size_t n) { puntos_.reserve(n); }
  void Anyade(double x, double y, int32_t i) { puntos_.push_back({Clave(Celda(y), Celda(x)), i}); }
  void Prepara() { std::sort(puntos_.begin(), puntos_.end()); }
  // The points after `desde` in the cells around (x, y), in ascending order.
  void Cerca(double x, double y, int32_t desde, std::vector<int32_t>& salida) const {
    salida.clear();
    const int64_t fila = Celda(y), columna = Celda(x);
    for (int64_t f = fila - 1; f <= fila + 1; ++f) {
      const uint64_t hasta = Clave(f, columna + 1);
      auto i = std::lower_bound(puntos_.begin(), puntos_.end(), Entrada{Clave(f, columna - 1), INT32_MIN});
      for (; i != puntos_.end() && i->clave <= hasta; ++i)
        if (i->indice > desde) salida.push_back(i->indice);
    }
    std::sort(salida.begin(), salida.end());
  }

 private:
  struct Entrada {
    uint64_t clave;
    int32_t indice;
    bool operator<(const Entrada& o) const { return clave != o.clave ? clave < o.clave : indice < o.indice; }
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
};

struct Junta {
  float x = 0, y = 0;
  double sx = 0, sy = 0;
  int32_t carretera = -1;
  int32_t siguiente = -1, ultima = -1;  // chain of joints whose roads it holds
  int32_t num = 1;                      // road ends; wider than the file's 7 links
  uint8_t unida = 0;
};

struct Celda {
  float min_x, min_y, max_x, max_y;
  int32_t primero, ultimo;
  uint8_t por_latitud;
};

}  // namespace

int crea_red::Clase_Velocidad(double v) {
  double c = v / 2.7777777777777777;
  if (!(c >= 0) || c > 15) c = 15;
  return int(c);
}

bool TRedCreator::Crea_Red(TCjtoPolilineasCoords& mapa, TRedMapa& red, TMonitorProc* monitor_proc, DString& error,
                           int nivel, double tolerancia, bool intersecciones) {
  const double td = tolerancia * crea_red::Grados_Metro;
  const double td2 = td * td;
  red.Vacia();
  Monitor monitor{monitor_proc};

  // Step 1: roads from the routable open polylines.
  std::vector<Carretera> carreteras;
  const int num_polilineas = mapa.Num_Polilineas();
  carreteras.reserve(size_t(num_polilineas) * (intersecciones ? 2 : 1));
  monitor.Paso(num_polilineas, "Step 1. copying vectors (" + std::to_string(num_polilineas) + ")");
  for (int i = 0; i < num_polilineas; ++i) {
    monitor.Avanza();
    TPolilineaCoords& p = mapa.Polilinea(i);
    if (Area.Valido && !Area.Interseca_Caja(p.Limites)) continue;
    TCapaPolilineas* capa = mapa.Capas.Busca_Capa(p.Num_Capa);
    if (nivel != -1 && p.Subtipo != nivel) continue;  // the detail level byte
    if (!capa) continue;
    p.Calcula_Longitud();
    if (!(p.Longitud > 2.0) || p.Num_Puntos() < 2 || p.Tipo_Polilinea != 4 || !capa->Rutable) continue;
    Carretera c;
    c.tipo = capa->Rutable;
    c.clase = uint8_t(crea_red::Clase_Velocidad(capa->Velocidad));
    c.fuente = i + Desplazamiento_Fuente;
    c.un_sentido = p.Con_Flecha;  // a line drawn with arrows is one-way
    c.longitud = p.Longitud;
    Extremos(c, p.Punto(0), p.Punto(p.Num_Puntos() - 1));
    if (intersecciones) {
      c.copia.reserve(size_t(p.Num_Puntos()));
      for (int k = 0; k < p.Num_Puntos(); ++k) c.copia.push_back(p.Punto(k));
      Simplifica(c.copia, td2);
    }
    carreteras.push_back(std::move(c));
  }
  if (carreteras.empty()) {
    error = crea_red::Error_Sin_Capas;
    return false;
  }

  // Steps 2-4: cuts where roads come within the tolerance of each other.
  if (intersecciones) {
    const int num = int(carreteras.size());
    monitor.Paso(num, "Step 2. Intersections: Making a tree of points (" + std::to_string(num) + ")");
    struct Punto {
      double x, y;
      int32_t carretera, indice;
    };
    std::vector<Punto> puntos;
    size_t total = 0;
    for (const auto& c : carreteras) total += c.copia.size();
    puntos.reserve(total);
    for (int r = 0; r < num; ++r) {
      if (monitor.Cancelado()) return false;
      monitor.Avanza();
      const auto& copia = carreteras[size_t(r)].copia;
      for (size_t k = 0; k < copia.size(); ++k)
        puntos.push_back({copia[k].Longitud, copia[k].Latitud, r, int32_t(k)});
    }
    std::sort(puntos.begin(), puntos.end(), [](const Punto& a, const Punto& b) { return a.y < b.y; });
    const size_t n = puntos.size();
    monitor.Paso(int32_t(n), "Step 3. Intersections: Marking vectors to cut.");
    if (td > 0) {
      TCeldasCercania celdas(td);
      celdas.Reserva(n);
      for (size_t l = 0; l < n; ++l) celdas.Anyade(puntos[l].x, puntos[l].y, int32_t(l));
      celdas.Prepara();
      std::vector<int32_t> cerca;
      for (size_t l = 0; l < n; ++l) {
        if (monitor.Cancelado()) return false;
        monitor.Avanza();
        const Punto& p = puntos[l];
        celdas.Cerca(p.x, p.y, int32_t(l), cerca);
        for (int32_t m : cerca) {
          const Punto& q = puntos[size_t(m)];
          if (q.carretera != p.carretera && Dist2(p.x, p.y, q.x, q.y) < td2) {
            Marca_Corte(carreteras[size_t(p.carretera)], p.indice);
            Marca_Corte(carreteras[size_t(q.carretera)], q.indice);
          }
        }
      }
    }
    puntos.clear();
    puntos.shrink_to_fit();
    monitor.Paso(num, "Step 4. Intersections: Cutting the vectors");
    // The pieces go after every road that existed before this step, in order;
    // every cut makes one (a repeated cut a piece of a single point).
    size_t num_piezas = 0;
    for (const auto& c : carreteras) num_piezas += c.cortes.size();
    carreteras.reserve(carreteras.size() + num_piezas);
    for (int r = 0; r < num; ++r) {
      monitor.Avanza();
      Carretera& c = carreteras[size_t(r)];
      if (!c.cortes.empty()) {
        for (auto k = c.cortes.rbegin(); k != c.cortes.rend(); ++k) {
          const size_t corte = size_t(*k);
          if (corte >= c.copia.size()) continue;
          Carretera t;
          t.fuente = c.fuente;
          t.tipo = c.tipo;
          t.clase = c.clase;
          t.un_sentido = c.un_sentido;
          t.longitud = float(Longitud(c.copia.data() + corte, c.copia.size() - corte));
          Extremos(t, c.copia[corte], c.copia.back());
          c.copia.resize(corte + 1);
          carreteras.push_back(std::move(t));
        }
        std::vector<int32_t>().swap(c.cortes);
        c.longitud = float(Longitud(c.copia.data(), c.copia.size()));
        Extremos(c, c.copia.front(), c.copia.back());
      }
      std::vector<TPuntoCoord>().swap(c.copia);
    }
  }

  // Step 5: two joints per road, sorted by latitude (equal ones in order).
  const int32_t num_carreteras = int32_t(carreteras.size());
  monitor.Paso(num_carreteras,
               "Step 5. Making a three with all the joints (" + std::to_string(num_carreteras) + ")");
  // Sorted as keys of latitude bits over the joint's number: the order of a
  // stable sort by latitude without moving whole joints.
  std::vector<uint64_t> orden(size_t(num_carreteras) * 2);
  for (int32_t r = 0; r < num_carreteras; ++r) {
    monitor.Avanza();
    const Carretera& c = carreteras[size_t(r)];
    orden[2 * size_t(r)] = Clave_Latitud(c.yi, uint32_t(2 * r));
    orden[2 * size_t(r) + 1] = Clave_Latitud(c.yf, uint32_t(2 * r + 1));
  }
  std::sort(orden.begin(), orden.end());
  std::vector<Junta> juntas(orden.size());
  for (size_t j = 0; j < orden.size(); ++j) {
    const uint32_t e = uint32_t(orden[j]);
    const Carretera& c = carreteras[e / 2];
    Junta& a = juntas[j];
    a.x = (e & 1) ? c.xf : c.xi;
    a.y = (e & 1) ? c.yf : c.yi;
    a.carretera = int32_t(e / 2);
  }
  std::vector<uint64_t>().swap(orden);

  // Step 6: joining near points.
  const int32_t n = int32_t(juntas.size());
  monitor.Paso(n, "Step 6. Joining near points");
  TCeldasCercania celdas_juntas(td);
  if (td > 0) {
    celdas_juntas.Reserva(size_t(n));
    for (int32_t j = 0; j < n; ++j) celdas_juntas.Anyade(juntas[size_t(j)].x, juntas[size_t(j)].y, j);
    celdas_juntas.Prepara();
  }
  std::vector<int32_t> cerca;
  for (int32_t j = 0; j + 1 < n && td > 0; ++j) {
    monitor.Avanza();
    Junta& a = juntas[size_t(j)];
    if (a.unida) continue;
    // Later joints within the tolerance, merged in their latitude order.
    celdas_juntas.Cerca(a.x, a.y, j, cerca);
    for (int32_t l : cerca) {
      Junta& b = juntas[size_t(l)];
      if (b.unida || !(Dist2(a.x, a.y, b.x, b.y) < td2)) continue;
      if (a.num == 1) a.sx = a.x, a.sy = a.y;
      if (b.num == 1) b.sx = b.x, b.sy = b.y;
      (a.ultima >= 0 ? juntas[size_t(a.ultima)] : a).siguiente = l;
      a.ultima = b.ultima >= 0 ? b.ultima : l;
      a.num += b.num;
      a.sx += b.sx;
      a.sy += b.sy;
      b.unida = 1;
    }
  }

  // Step 7: the merged joints go; the others take the mean of their ends.
  monitor.Paso(n, "Step 7. Deleting repeated joints");
  std::vector<int32_t> nodos;  // surviving joints in order
  nodos.reserve(size_t(n));
  for (int32_t j = 0; j < n; ++j) {
    monitor.Avanza();
    if (juntas[size_t(j)].unida) continue;
    Junta& a = juntas[size_t(j)];
    if (a.num > 1) {
      a.x = float(a.sx / a.num);
      a.y = float(a.sy / a.num);
    }
    nodos.push_back(j);
  }
  const int32_t num_nodos = int32_t(nodos.size());

  // Node cells: one, or pieces of at most 1,000 nodes above 5,000.
  auto coord = [&](int32_t i, bool latitud) {
    const Junta& a = juntas[size_t(nodos[size_t(i)])];
    return latitud ? a.y : a.x;
  };
  std::vector<Celda> celdas;
  {
    Celda c{1000, coord(0, true), -1000, coord(num_nodos - 1, true), 0, num_nodos - 1, 1};
    for (int32_t i = 0; i < num_nodos; ++i) {
      c.min_x = std::min(c.min_x, coord(i, false));
      c.max_x = std::max(c.max_x, coord(i, false));
    }
    celdas.push_back(c);
  }
  if (num_nodos > crea_red::Max_Nodos_Sin_Celdas) {
    bool primera = true;
    for (bool otra = true; otra;) {
      otra = false;
      for (size_t k = 0; k < celdas.size(); ++k) {
        Celda& c = celdas[k];
        const int32_t np = c.ultimo - c.primero + 1;
        if (np <= crea_red::Max_Nodos_Celda) continue;
        if (monitor_proc) monitor_proc->Pon_Texto_Detalle(("recortando np=" + std::to_string(np)).c_str());
        const bool latitud = primera || (c.max_y - c.min_y) > (c.max_x - c.min_x);
        primera = false;
        if (uint8_t(latitud) != c.por_latitud) {
          std::stable_sort(nodos.begin() + c.primero, nodos.begin() + c.ultimo + 1, [&](int32_t a, int32_t b) {
            return latitud ? juntas[size_t(a)].y < juntas[size_t(b)].y : juntas[size_t(a)].x < juntas[size_t(b)].x;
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
      if (monitor_proc) monitor_proc->Pon_Texto_Detalle("");
    }
  }

  // Step 8: node numbers to the roads.
  monitor.Paso(num_nodos, "Step 8. Creating the unions between joints. (" + std::to_string(num_nodos) + ")");
  for (int32_t i = 0; i < num_nodos; ++i) {
    monitor.Avanza();
    const Junta& a = juntas[size_t(nodos[size_t(i)])];
    for (int32_t j = nodos[size_t(i)]; j >= 0; j = juntas[size_t(j)].siguiente) {
      Carretera& c = carreteras[size_t(juntas[size_t(j)].carretera)];
      const bool al_inicio = Dist2(c.xi, c.yi, a.x, a.y) < Dist2(c.xf, c.yf, a.x, a.y);
      c.Asigna_Nodo(i, al_inicio);
    }
  }
  for (int32_t r = num_carreteras - 1; r >= 0; --r)
    if (carreteras[size_t(r)].inicio < 0 && carreteras[size_t(r)].fin < 0) {
      error = crea_red::Error_Nodos;
      return false;
    }

  // Step 9: the node records, full links only, at most 7 per node.
  auto enlaces_de = [&](int32_t i, int32_t* salida) {
    int k = 0;
    for (int32_t j = nodos[size_t(i)]; j >= 0 && k < red::Max_Enlaces; j = juntas[size_t(j)].siguiente) {
      const int32_t r = juntas[size_t(j)].carretera;
      if (carreteras[size_t(r)].Otro_Extremo(i) >= 0) salida[k++] = r;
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
      const int64_t b = 4 + int64_t(enlaces_de(i, tmp)) * red::Bytes_Enlace_Completo;
      tamano_celda[k] += b;
      total += b;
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
  monitor.Paso(num_nodos, "Step 9: Saving the joints. (" + std::to_string(num_nodos) + ")");
  size_t k = 0;
  int64_t pos = 0;
  for (int32_t i = 0; i < num_nodos; ++i) {
    monitor.Avanza();
    while (i > celdas[k].ultimo) ++k;
    const Celda& c = celdas[k];
    const Junta& a = juntas[size_t(nodos[size_t(i)])];
    int32_t rs[red::Max_Enlaces];
    const int num = enlaces_de(i, rs);
    uint8_t* p = registros.get() + pos;
    const uint32_t cabecera = red::Cabecera(TCeldaNodos::Cuantiza(a.x, c.min_x, c.max_x),
                                            TCeldaNodos::Cuantiza(a.y, c.min_y, c.max_y), num, false);
    std::memcpy(p, &cabecera, 4);
    const uint16_t giros = (Marca_Giros && num >= 2) ? 0 : 0xFFFF;
    for (int e = 0; e < num; ++e) {
      const Carretera& r = carreteras[size_t(rs[e])];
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
  red.Asigna(std::move(registros), int32_t(total), num_nodos, std::move(salida), td, td2,
             Indice_Datum_Configurado());
  if (red.Num_Nodos() != num_nodos) {
    error = "Routing network: the node records do not index";
    return false;
  }
  return true;
}
