#include "Curvas_nivel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "Cjto_polilineas.h"
#include "Dibujo_vectorial.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"

namespace {

// Chain ends match within this distance in the plane.
constexpr double Tolerancia_Extremo = 1e-8;
// Ends are indexed in square cells this wide; a point nearer than the
// tolerance to a cell side is looked up in the neighbour cells too.
constexpr double Celda = 1e-6;
constexpr double Por_Celda = 1 / Celda;

// The points of all chains live in one pool; each point knows its (at most
// two) neighbours without an order, so a chain is a path that can be walked
// from either end: growing it, joining two chains and reversing one are all
// constant-time link changes, with no copying of points.
struct TNodo {
  vector3D p;
  int32_t vecino[2] = {-1, -1};
};

// The pool grows by blocks, so that its points are never moved or copied.
class TPoolNodos {
 public:
  static constexpr int kBits = 16;
  size_t size() const { return n_; }
  TNodo& operator[](size_t i) { return bloques_[i >> kBits][i & kMascara]; }
  const TNodo& operator[](size_t i) const { return bloques_[i >> kBits][i & kMascara]; }
  void push_back(const TNodo& x) {
    if ((n_ >> kBits) >= bloques_.size()) bloques_.emplace_back(new TNodo[size_t(1) << kBits]);
    (*this)[n_++] = x;
  }
  void clear() {
    bloques_.clear();
    n_ = 0;
  }

 private:
  static constexpr size_t kMascara = (size_t(1) << kBits) - 1;
  std::vector<std::unique_ptr<TNodo[]>> bloques_;
  size_t n_ = 0;
};

struct TCadena {
  int64_t orden = 0;                  // creation order
  int32_t primero = -1, ultimo = -1;  // end nodes
  int32_t num = 0;
  int k = 0;         // level index
  int fila = 0;      // the last cell row that added to it
  bool viva = true;  // merged chains leave the drawing
  double valor = -1;
  int32_t Extremo_(int fin) const { return fin == 0 ? primero : ultimo; }
};

struct Clave {
  int64_t x, y;
  int32_t k;
  bool operator==(const Clave& o) const { return x == o.x && y == o.y && k == o.k; }
};
uint64_t Hash(const Clave& c) {
  uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
  h ^= uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
  h ^= uint64_t(uint32_t(c.k)) * 0x165667B19E3779F9ull;
  return h ^ (h >> 29);
}

// An end of a chain: the chain's slot and which end (0 first, 1 last).
struct Extremo {
  int cadena;
  int fin;
  bool operator==(const Extremo& o) const { return cadena == o.cadena && fin == o.fin; }
};

// Chain ends by cell: open addressing with linear probing, so that moving an
// end (the commonest step) allocates nothing.
class TTablaExtremos {
 public:
  TTablaExtremos() : tabla_(1024) {}
  void Pon(const Clave& c, Extremo e) {
    if ((n_ + 1) * 2 > tabla_.size()) Agranda();
    size_t i = Hash(c) & (tabla_.size() - 1);
    while (tabla_[i].usada) i = (i + 1) & (tabla_.size() - 1);
    tabla_[i] = {c, e, true};
    ++n_;
  }
  void Quita(const Clave& c, Extremo e) {
    const size_t m = tabla_.size() - 1;
    size_t i = Hash(c) & m;
    while (tabla_[i].usada && !(tabla_[i].c == c && tabla_[i].e == e)) i = (i + 1) & m;
    if (!tabla_[i].usada) return;
    // Backward shift: later entries of the run move into the hole when
    // their home slot allows it.
    size_t j = i;
    for (;;) {
      j = (j + 1) & m;
      if (!tabla_[j].usada) break;
      const size_t k = Hash(tabla_[j].c) & m;
      const bool mueve = i <= j ? (k <= i || k > j) : (k <= i && k > j);
      if (mueve) {
        tabla_[i] = tabla_[j];
        i = j;
      }
    }
    tabla_[i].usada = false;
    --n_;
  }
  template <class F>
  void Para_Cada(const Clave& c, F&& f) const {
    const size_t m = tabla_.size() - 1;
    for (size_t i = Hash(c) & m; tabla_[i].usada; i = (i + 1) & m)
      if (tabla_[i].c == c) f(tabla_[i].e);
  }

 private:
  struct Entrada {
    Clave c;
    Extremo e;
    bool usada = false;
  };
  void Agranda() {
    std::vector<Entrada> vieja(tabla_.size() * 2);
    vieja.swap(tabla_);
    n_ = 0;
    for (const Entrada& x : vieja)
      if (x.usada) Pon(x.c, x.e);
  }
  std::vector<Entrada> tabla_;
  size_t n_ = 0;
};

// The chains being traced, in slots used again once a chain is merged or
// handed out, and an index of their two ends, so that a lookup costs a few
// hash probes instead of a scan of every chain while it answers the same
// chain: the first in creation order, first end before last.
class TCadenas {
 public:
  std::vector<TCadena> cadenas;
  TPoolNodos nodos;
  // The cell row being cut.
  int fila = 0;
  // Chains not yet handed out, in creation order (merged ones until the next sweep).
  std::vector<int> activas;

  const vector3D& Punto(int32_t nodo) const { return nodos[size_t(nodo)].p; }

  bool Busca(const vector3D& x, int k, Extremo& out) const {
    const double fx = x.x * Por_Celda, fy = x.y * Por_Celda;
    const int64_t cx = int64_t(std::floor(fx)), cy = int64_t(std::floor(fy));
    const double tol = Tolerancia_Extremo * Por_Celda;
    const int x0 = (fx - double(cx)) < tol ? -1 : 0, x1 = (double(cx) + 1 - fx) < tol ? 1 : 0;
    const int y0 = (fy - double(cy)) < tol ? -1 : 0, y1 = (double(cy) + 1 - fy) < tol ? 1 : 0;
    bool hay = false;
    for (int dx = x0; dx <= x1; ++dx)
      for (int dy = y0; dy <= y1; ++dy)
        extremos_.Para_Cada(Clave{cx + dx, cy + dy, k}, [&](const Extremo& e) {
          const TCadena& c = cadenas[size_t(e.cadena)];
          if (hay) {
            // The first chain in creation order, its first end first.
            const int64_t o = cadenas[size_t(out.cadena)].orden;
            if (c.orden > o || (c.orden == o && e.fin > out.fin)) return;
          }
          if (c.num < 2) return;
          const vector3D& p = Punto(c.Extremo_(e.fin));
          if (std::fabs(Punto(c.primero).z - x.z) < 1e-6 && std::fabs(p.x - x.x) < Tolerancia_Extremo &&
              std::fabs(p.y - x.y) < Tolerancia_Extremo) {
            out = e;
            hay = true;
          }
        });
    return hay;
  }

  void Nueva(const vector3D& a, const vector3D& b, int k, double valor) {
    const int32_t na = Nodo(a), nb = Nodo(b);
    Enlaza(na, nb);
    TCadena c;
    c.primero = na;
    c.ultimo = nb;
    c.num = 2;
    c.k = k;
    c.fila = fila;
    c.valor = valor;
    c.orden = creadas_++;
    int i;
    if (!huecos_.empty()) {
      i = huecos_.back();
      huecos_.pop_back();
      cadenas[size_t(i)] = c;
    } else {
      cadenas.push_back(c);
      i = int(cadenas.size()) - 1;
    }
    activas.push_back(i);
    extremos_.Pon(Clave_De(a, k), {i, 0});
    extremos_.Pon(Clave_De(b, k), {i, 1});
  }

  // Adds a point at an end of a chain, moving that end in the index.
  void Anyade(int i, int fin, const vector3D& p) {
    const int32_t n = Nodo(p);
    TCadena& c = cadenas[size_t(i)];
    const int32_t e = c.Extremo_(fin);
    extremos_.Quita(Clave_De(Punto(e), c.k), {i, fin});
    Enlaza(e, n);
    (fin == 0 ? c.primero : c.ultimo) = n;
    ++c.num;
    c.fila = fila;
    extremos_.Pon(Clave_De(p, c.k), {i, fin});
  }

  // Joins chain l into chain m as the tracing rules say: l's points (reversed
  // first when asked), one by one, at m's matched end; that is, m's end is
  // linked to l's first point (its last when reversed) and l's other end
  // becomes m's end.
  void Une(int m, int fin_m, int l, bool invierte_l) {
    TCadena& cl = cadenas[size_t(l)];
    extremos_.Quita(Clave_De(Punto(cl.primero), cl.k), {l, 0});
    extremos_.Quita(Clave_De(Punto(cl.ultimo), cl.k), {l, 1});
    const int32_t cerca = invierte_l ? cl.ultimo : cl.primero;
    const int32_t lejos = invierte_l ? cl.primero : cl.ultimo;
    const int32_t num_l = cl.num;
    cl.viva = false;
    cl.num = 0;
    TCadena& cm = cadenas[size_t(m)];
    const int32_t e = cm.Extremo_(fin_m);
    extremos_.Quita(Clave_De(Punto(e), cm.k), {m, fin_m});
    Enlaza(e, cerca);
    (fin_m == 0 ? cm.primero : cm.ultimo) = lejos;
    cm.num += num_l;
    cm.fila = fila;
    extremos_.Pon(Clave_De(Punto(lejos), cm.k), {m, fin_m});
  }

  void Cierra(int m) {
    const TCadena& c = cadenas[size_t(m)];
    if (c.num > 2) Anyade(m, 1, vector3D(Punto(c.primero)));
  }

  // The points of a chain from its first end; its nodes are free again
  // afterwards and its ends leave the index.
  void Saca(TCadena& c, std::vector<vector3D>& out) {
    extremos_.Quita(Clave_De(Punto(c.primero), c.k), {int(&c - cadenas.data()), 0});
    extremos_.Quita(Clave_De(Punto(c.ultimo), c.k), {int(&c - cadenas.data()), 1});
    out.clear();
    out.reserve(size_t(c.num));
    int32_t previo = -1, actual = c.primero;
    for (int32_t i = 0; i < c.num && actual >= 0; ++i) {
      const TNodo& n = nodos[size_t(actual)];
      out.push_back(n.p);
      const int32_t siguiente = n.vecino[0] != previo ? n.vecino[0] : n.vecino[1];
      libres_.push_back(actual);
      previo = actual;
      actual = siguiente;
    }
    c.viva = false;
    c.num = 0;
  }

  // The slot of a chain merged or handed out, taken out of the active list:
  // free for a new chain. Slots are reused only here, so that the active
  // list never names a slot twice.
  void Libera_Hueco(int i) { huecos_.push_back(i); }

  // Nodes in use now.
  size_t Nodos_En_Uso() const { return nodos.size() - libres_.size(); }

 private:
  static Clave Clave_De(const vector3D& p, int k) {
    return Clave{int64_t(std::floor(p.x * Por_Celda)), int64_t(std::floor(p.y * Por_Celda)), k};
  }
  // Nodes of the chains already handed out are used again, so the pool
  // holds the lines being traced, not every line of the grid.
  int32_t Nodo(const vector3D& p) {
    if (!libres_.empty()) {
      const int32_t i = libres_.back();
      libres_.pop_back();
      nodos[size_t(i)] = TNodo{p, {-1, -1}};
      return i;
    }
    nodos.push_back(TNodo{p, {-1, -1}});
    return int32_t(nodos.size()) - 1;
  }
  // Links two nodes; each takes the other in its first free slot.
  void Enlaza(int32_t a, int32_t b) {
    TNodo& na = nodos[size_t(a)];
    (na.vecino[0] < 0 ? na.vecino[0] : na.vecino[1]) = b;
    TNodo& nb = nodos[size_t(b)];
    (nb.vecino[0] < 0 ? nb.vecino[0] : nb.vecino[1]) = a;
  }
  TTablaExtremos extremos_;
  std::vector<int32_t> libres_;
  std::vector<int> huecos_;
  int64_t creadas_ = 0;
};

// Master contours (every 500 units of the exact level) are drawn wider.
bool Es_Maestra(double nivel) {
  const double q = nivel / 500.0;
  return std::fabs(q - std::round(q)) < 1e-9;
}

// The crossing of a cell edge with level L, when there is one.
bool Corte(const vector3D& p, const vector3D& q, double L, vector3D& x) {
  const vector3D d(q.x - p.x, q.y - p.y, q.z - p.z);
  if (std::fabs(d.z) < 0.001) return false;
  const double dp = p.z - L, dq = q.z - L;
  if (dp * dq > 0) return false;
  const double t = std::fabs(dp / d.z);
  x = vector3D(p.x + d.x * t, p.y + d.y * t, p.z + d.z * t);
  return true;
}

}  // namespace

int Genera_Curvas_Nivel(const TRejillaElevaciones& dem, TCjtoPolilineasCoords& destino, double intervalo,
                        DString& error, TMonitorProc* monitor) {
  if (!(intervalo > 0)) {
    error = Idioma_Relieves.Texto(140);
    return 0;
  }
  const int filas = dem.Filas(), columnas = dem.Columnas();
  TCadenas cadenas;
  long long segmentos = 0;

  // Lines go into the set as soon as they are whole, so that a large grid
  // never holds every line twice over (as chains and as polylines). A failed
  // or cancelled tracing takes them out again and leaves the set as it was.
  const int antes = destino.Num_Polilineas();
  TProyeccion proyeccion_antes;
  proyeccion_antes.Copia(&destino.Proyeccion);
  destino.Proyeccion.Copia(&dem.Proyeccion());
  destino.Proyeccion.Asigna_Metrico(0);
  auto deshace = [&] {
    while (destino.Num_Polilineas() > antes) destino.Borra_Polilinea(destino.Num_Polilineas() - 1);
    destino.Proyeccion.Copia(&proyeccion_antes);
    destino.Recalcula_Limites();
  };
  TPolilinea9 linea;
  auto entrega = [&](TCadena& c) {
    linea.Valor = c.valor;
    cadenas.Saca(c, linea.Puntos);
    TPolilineaCoords* p = Polilinea_De_Dibujo(destino, linea, -1, -1);
    p->Num_Capa = CAPA_CURVAS_NIVEL;
    destino.Anyade_Polilinea(p);
  };
  // A chain that no cell of the row just cut has added to can grow no more:
  // its ends lie on edges of cells already cut. Those go out in creation order.
  auto entrega_acabadas = [&](bool todas) {
    size_t quedan = 0;
    for (const int i : cadenas.activas) {
      TCadena& c = cadenas.cadenas[size_t(i)];
      if (c.viva && (todas || c.fila < cadenas.fila)) entrega(c);
      if (c.viva)
        cadenas.activas[quedan++] = i;
      else
        cadenas.Libera_Hueco(i);
    }
    cadenas.activas.resize(quedan);
  };

  // Each segment is chained as soon as its cell is cut, in the order a list
  // of them all would give.
  bool demasiados = false;
  auto encadena = [&](int k, const vector3D& a, const vector3D& b) {
    ++segmentos;
    // Point numbers are 32-bit: an interval so small that the lines would
    // hold more points than that is refused rather than wrapped.
    if (cadenas.Nodos_En_Uso() > size_t(INT32_MAX) - 4) {
      demasiados = true;
      return;
    }
    // No contour at level 0.
    if (k == 0) return;
    Extremo em{}, el{};
    const bool hay_m = cadenas.Busca(a, k, em);
    const bool hay_l = cadenas.Busca(b, k, el);
    if (hay_m && hay_l && em.cadena == el.cadena) {
      cadenas.Cierra(em.cadena);
    } else if (!hay_m && !hay_l) {
      cadenas.Nueva(a, b, k, Es_Maestra(k * intervalo) ? 3.0 : -1.0);
    } else if (hay_m && !hay_l) {
      cadenas.Anyade(em.cadena, em.fin, b);
    } else if (!hay_m && hay_l) {
      cadenas.Anyade(el.cadena, el.fin, a);
    } else {
      cadenas.Une(em.cadena, em.fin, el.cadena, el.fin == 1);
    }
  };

  try {
    if (monitor) {
      monitor->Pon_Texto("First Step");
      monitor->Inicia(filas);
      monitor->Posicion = 0;
    }
    std::vector<vector3D> fila_ant(size_t(std::max(columnas, 0))), fila_act(size_t(std::max(columnas, 0)));
    std::vector<char> ok_ant(size_t(std::max(columnas, 0))), ok_act(size_t(std::max(columnas, 0)));
    for (int c = 0; c < columnas; ++c) ok_ant[size_t(c)] = dem.Punto_Nodo(c, 0, fila_ant[size_t(c)]);
    for (int r = 1; r < filas; ++r) {
      cadenas.fila = r;
      for (int c = 0; c < columnas; ++c) ok_act[size_t(c)] = dem.Punto_Nodo(c, r, fila_act[size_t(c)]);
      for (int c = 1; c < columnas; ++c) {
        if (!ok_ant[size_t(c - 1)] || !ok_act[size_t(c - 1)] || !ok_ant[size_t(c)] || !ok_act[size_t(c)]) continue;
        vector3D P[4] = {fila_ant[size_t(c - 1)], fila_act[size_t(c - 1)], fila_ant[size_t(c)], fila_act[size_t(c)]};
        double mn = P[0].z, mx = P[0].z;
        for (const vector3D& p : P) {
          mn = std::min(mn, p.z);
          mx = std::max(mx, p.z);
        }
        if (mn < 0) mn -= intervalo;
        if (mn < -19999) mn = -19999;
        if (mx < mn) mx = mn;
        const long long lo = (long long)(mn / intervalo), hi = (long long)(mx / intervalo);
        if (lo == hi) continue;
        for (vector3D& p : P) p.z += 0.001;  // no corner exactly on a level
        const vector3D* aristas[4][2] = {{&P[0], &P[1]}, {&P[1], &P[3]}, {&P[3], &P[2]}, {&P[2], &P[0]}};
        for (long long k = lo + 1; k <= hi; ++k) {
          const double L = double(k) * intervalo;
          vector3D x[4];
          int n = 0;
          for (auto& e : aristas)
            if (Corte(*e[0], *e[1], L, x[n])) ++n;
          if (n == 2) {
            encadena(int(k), x[0], x[1]);
          } else if (n == 4) {
            encadena(int(k), x[0], x[1]);
            encadena(int(k), x[2], x[3]);
          }
        }
      }
      fila_ant.swap(fila_act);
      ok_ant.swap(ok_act);
      if (demasiados) {
        error = "Too many contour points for this interval";
        deshace();
        return 0;
      }
      entrega_acabadas(false);
      if (monitor) {
        monitor->Avanza(1);
        if (monitor->Cancelado()) {
          deshace();
          return 0;
        }
      }
    }
    if (monitor) {
      monitor->Pon_Texto("Second Step");
      monitor->Inicia(int32_t(std::min<long long>(segmentos, INT32_MAX)));
      monitor->Posicion = monitor->Total.load();
    }
    entrega_acabadas(true);
  } catch (const std::bad_alloc&) {
    deshace();
    throw;
  } catch (...) {
    deshace();
    error = dibujo_vectorial::Error_Lectura;
    return 0;
  }
  destino.Recalcula_Limites();
  // The set's layers as a drawing without layers leaves them.
  if (destino.Capas.Num_Capas() == 0) {
    const uint32_t negro = 0x000000, blanco = 0xFFFFFF;
    destino.Capas.Anyade_Capa_Nombre("0", true, 0, &negro, &blanco, 1.0, -1);
  }
  if (destino.Capas.Busca_Capa(CAPA_CURVAS_NIVEL) == nullptr)
    destino.Capas.Anyade_Capa(CAPA_CURVAS_NIVEL, true, 0, nullptr, nullptr, 1.0);
  return 1;
}
