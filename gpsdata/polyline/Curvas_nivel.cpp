#include "Curvas_nivel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Cjto_polilineas.h"
#include "Dibujo_vectorial.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Proyeccion.h"
#include "Punt_coords.h"

namespace {

// Chain ends match within this distance in the plane.
constexpr double Tolerancia_Extremo = 1e-8;
// Ends are indexed in square cells this wide; a point nearer than the
// tolerance to a cell side is looked up in the neighbour cells too.
constexpr double Celda = 1e-6;
constexpr double Por_Celda = 1 / Celda;

// A chain keeps the plane's x, y of its points in a double-ended buffer of
// its own, `delante` holding those before the first one, last first: a line
// handed out frees its buffer at once, so that the finished lines are not
// held twice. Reversing a chain swaps the halves, and joining two chains
// copies the shorter one into the longer. Every point of a chain lies on its
// level.
struct TXY {
  double x, y;
};
struct TCadena {
  int64_t orden = 0;  // creation order
  std::vector<TXY> delante, detras;
  int64_t num = 0;  // points chained, those without a position included
  int k = 0;         // level index
  int fila = 0;      // the last cell row that added to it
  bool viva = true;  // merged chains leave the drawing
  double valor = -1;
  double nivel = 0;  // the altitude of every point
  size_t Guardados() const { return delante.size() + detras.size(); }
  void Invierte() {
    delante.swap(detras);
  }
  // An end (0 first, 1 last): what matching looks at. A chain holds at least
  // its first two points.
  const TXY& Extremo_(int fin) const {
    if (fin == 0) return delante.empty() ? detras.front() : delante.back();
    return detras.empty() ? delante.front() : detras.back();
  }
  void Libera() {
    std::vector<TXY>().swap(delante);
    std::vector<TXY>().swap(detras);
  }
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
// end (the commonest step) allocates nothing. An entry is 24 bytes: the
// chain and its end share one number, which is negative in a free slot.
class TTablaExtremos {
 public:
  TTablaExtremos() : tabla_(1024) {}
  void Pon(const Clave& c, Extremo e) {
    if ((n_ + 1) * 2 > tabla_.size()) Agranda();
    size_t i = Hash(c) & (tabla_.size() - 1);
    while (tabla_[i].Usada()) i = (i + 1) & (tabla_.size() - 1);
    tabla_[i] = Entrada::De(c, e);
    ++n_;
  }
  void Quita(const Clave& c, Extremo e) {
    const size_t m = tabla_.size() - 1;
    const int32_t extremo = Entrada::Numero(e);
    size_t i = Hash(c) & m;
    while (tabla_[i].Usada() && !(tabla_[i].Clave_() == c && tabla_[i].extremo == extremo)) i = (i + 1) & m;
    if (!tabla_[i].Usada()) return;
    // Backward shift: later entries of the run move into the hole when
    // their home slot allows it.
    size_t j = i;
    for (;;) {
      j = (j + 1) & m;
      if (!tabla_[j].Usada()) break;
      const size_t k = Hash(tabla_[j].Clave_()) & m;
      const bool mueve = i <= j ? (k <= i || k > j) : (k <= i && k > j);
      if (mueve) {
        tabla_[i] = tabla_[j];
        i = j;
      }
    }
    tabla_[i].extremo = -1;
    --n_;
  }
  template <class F>
  void Para_Cada(const Clave& c, F&& f) const {
    const size_t m = tabla_.size() - 1;
    for (size_t i = Hash(c) & m; tabla_[i].Usada(); i = (i + 1) & m)
      if (tabla_[i].Clave_() == c) f(tabla_[i].Extremo_());
  }

 private:
  struct Entrada {
    int64_t x = 0, y = 0;
    int32_t k = 0;
    int32_t extremo = -1;  // chain * 2 + end; -1 free
    static int32_t Numero(Extremo e) { return e.cadena * 2 + e.fin; }
    static Entrada De(const Clave& c, Extremo e) { return Entrada{c.x, c.y, c.k, Numero(e)}; }
    bool Usada() const { return extremo >= 0; }
    Clave Clave_() const { return Clave{x, y, k}; }
    Extremo Extremo_() const { return Extremo{extremo >> 1, extremo & 1}; }
  };
  static_assert(sizeof(Entrada) == 24, "a table entry is three words");
  void Agranda() {
    std::vector<Entrada> vieja(tabla_.size() * 2);
    vieja.swap(tabla_);
    n_ = 0;
    for (const Entrada& x : vieja)
      if (x.Usada()) Pon(x.Clave_(), x.Extremo_());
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
  // The cell row being cut.
  int fila = 0;
  // Chains not yet handed out, in creation order (merged ones until the next sweep).
  std::vector<int> activas;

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
          // The key holds the level: the chain lies on the point's.
          const TXY& p = c.Extremo_(e.fin);
          if (std::fabs(p.x - x.x) < Tolerancia_Extremo && std::fabs(p.y - x.y) < Tolerancia_Extremo) {
            out = e;
            hay = true;
          }
        });
    return hay;
  }

  void Nueva(const vector3D& a, const vector3D& b, int k, double valor) {
    TCadena c;
    Guarda(a, c.detras);
    Guarda(b, c.detras);
    c.num = 2;
    c.k = k;
    c.fila = fila;
    c.valor = valor;
    c.nivel = a.z;
    c.orden = creadas_++;
    int i;
    if (!huecos_.empty()) {
      i = huecos_.back();
      huecos_.pop_back();
      cadenas[size_t(i)] = std::move(c);
    } else {
      cadenas.push_back(std::move(c));
      i = int(cadenas.size()) - 1;
    }
    activas.push_back(i);
    extremos_.Pon(Clave_De(a.x, a.y, k), {i, 0});
    extremos_.Pon(Clave_De(b.x, b.y, k), {i, 1});
  }

  // Adds a point at an end of a chain, moving that end in the index.
  void Anyade(int i, int fin, const vector3D& p) {
    TCadena& c = cadenas[size_t(i)];
    extremos_.Quita(Clave_De(c.Extremo_(fin), c.k), {i, fin});
    Guarda(p, fin == 0 ? c.delante : c.detras);
    ++c.num;
    c.fila = fila;
    extremos_.Pon(Clave_De(p.x, p.y, c.k), {i, fin});
  }

  // Joins chain l into chain m as the tracing rules say: l's points (reversed
  // first when asked), one by one, at m's matched end; that is, m's end is
  // linked to l's first point (its last when reversed) and l's other end
  // becomes m's end.
  void Une(int m, int fin_m, int l, bool invierte_l) {
    TCadena& cl = cadenas[size_t(l)];
    extremos_.Quita(Clave_De(cl.Extremo_(0), cl.k), {l, 0});
    extremos_.Quita(Clave_De(cl.Extremo_(1), cl.k), {l, 1});
    TCadena& cm = cadenas[size_t(m)];
    extremos_.Quita(Clave_De(cm.Extremo_(fin_m), cm.k), {m, fin_m});
    // At m's last end the line is m then l as asked; at its first end, the
    // other way round of l, then m.
    if (invierte_l == (fin_m == 1)) cl.Invierte();
    if (fin_m == 1)
      Concatena(cm, cl, cm);
    else
      Concatena(cl, cm, cm);
    cm.num += cl.num;
    cm.fila = fila;
    cl.viva = false;
    cl.num = 0;
    cl.Libera();
    extremos_.Pon(Clave_De(cm.Extremo_(fin_m), cm.k), {m, fin_m});
  }

  void Cierra(int m) {
    const TCadena& c = cadenas[size_t(m)];
    if (c.num > 2) {
      const TXY p = c.Extremo_(0);
      Anyade(m, 1, vector3D(p.x, p.y, 0));
    }
  }

  // Each point of a chain, from its first end, to f (x, y); its ends leave
  // the index and its buffers are freed.
  template <class F>
  void Saca(TCadena& c, F&& f) {
    const int i = int(&c - cadenas.data());
    extremos_.Quita(Clave_De(c.Extremo_(0), c.k), {i, 0});
    extremos_.Quita(Clave_De(c.Extremo_(1), c.k), {i, 1});
    for (auto p = c.delante.rbegin(); p != c.delante.rend(); ++p) f(p->x, p->y);
    for (const TXY& p : c.detras) f(p.x, p.y);
    c.Libera();
    c.viva = false;
    c.num = 0;
  }

  // The slot of a chain merged or handed out, taken out of the active list:
  // free for a new chain. Slots are reused only here, so that the active
  // list never names a slot twice.
  void Libera_Hueco(int i) { huecos_.push_back(i); }

 private:
  static Clave Clave_De(double x, double y, int k) {
    return Clave{int64_t(std::floor(x * Por_Celda)), int64_t(std::floor(y * Por_Celda)), k};
  }
  static Clave Clave_De(const TXY& p, int k) { return Clave_De(p.x, p.y, k); }
  // The buffers of the chains being traced are most of the memory beyond the
  // finished lines: they grow by a quarter, not by doubling.
  static void Sitio(std::vector<TXY>& a, size_t mas) {
    const size_t n = a.size() + mas;
    if (n > a.capacity()) a.reserve(std::max(n, a.capacity() + a.capacity() / 4 + 4));
  }
  static void Guarda(const vector3D& p, std::vector<TXY>& a) {
    Sitio(a, 1);
    a.push_back(TXY{p.x, p.y});
  }
  // a's points then b's into r (which is a or b), copying the shorter.
  static void Concatena(TCadena& a, TCadena& b, TCadena& r) {
    if (a.Guardados() >= b.Guardados()) {
      Sitio(a.detras, b.Guardados());
      a.detras.insert(a.detras.end(), b.delante.rbegin(), b.delante.rend());
      a.detras.insert(a.detras.end(), b.detras.begin(), b.detras.end());
      if (&r != &a) {
        r.delante.swap(a.delante);
        r.detras.swap(a.detras);
      }
    } else {
      Sitio(b.delante, a.Guardados());
      b.delante.insert(b.delante.end(), a.detras.rbegin(), a.detras.rend());
      b.delante.insert(b.delante.end(), a.delante.begin(), a.delante.end());
      if (&r != &b) {
        r.delante.swap(b.delante);
        r.detras.swap(b.detras);
      }
    }
  }
  TTablaExtremos extremos_;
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

// One tracing of contours into a set. Lines go into the set as soon as they
// are whole, so that a large grid never holds every line twice over (as
// chains and as polylines). A failed or cancelled tracing takes them out again
// and leaves the set as it was.
class TTrazadoCurvas {
 public:
  TTrazadoCurvas(const TRejillaElevaciones& dem, TCjtoPolilineasCoords& destino, double intervalo)
      : dem_(dem), destino_(destino), intervalo_(intervalo), antes_(destino.Num_Polilineas()) {
    proyeccion_antes_.Copia(&destino.Proyeccion);
    destino.Proyeccion.Copia(&dem.Proyeccion());
    destino.Proyeccion.Asigna_Metrico(0);
  }

  void Deshace();
  // Cuts the cells of row r (between grid rows r - 1 and r).
  void Corta_Fila(int r, const std::vector<vector3D>& ant, const std::vector<char>& ok_ant,
                  const std::vector<vector3D>& act, const std::vector<char>& ok_act);
  // A chain that no cell of the row just cut has added to can grow no more:
  // its ends lie on edges of cells already cut. Those go out in creation order.
  void Entrega_Acabadas(bool todas);
  void Fija_Capas();
  bool Demasiados() const { return demasiados_; }
  long long Segmentos() const { return segmentos_; }

 private:
  void Entrega(TCadena& c);
  void Corta_Celda(vector3D (&P)[4]);
  void Encadena(int k, const vector3D& a, const vector3D& b);

  const TRejillaElevaciones& dem_;
  TCjtoPolilineasCoords& destino_;
  const double intervalo_;
  const int antes_;
  TProyeccion proyeccion_antes_;
  TCadenas cadenas_;
  TPolilinea9 linea_;
  long long segmentos_ = 0;
  bool demasiados_ = false;
};

void TTrazadoCurvas::Deshace() {
  while (destino_.Num_Polilineas() > antes_) destino_.Borra_Polilinea(destino_.Num_Polilineas() - 1);
  destino_.Proyeccion.Copia(&proyeccion_antes_);
  destino_.Recalcula_Limites();
}

// A chain's points go straight into its polyline's vertices, which take the
// style a drawing's line would give them (Polilinea_De_Dibujo).
void TTrazadoCurvas::Entrega(TCadena& c) {
  linea_.Valor = c.valor;
  std::unique_ptr<TPolilineaCoords> p(Polilinea_De_Dibujo(destino_, linea_, -1, -1));
  p->Num_Capa = CAPA_CURVAS_NIVEL;
  p->Puntos.Reserva(int32_t(c.Guardados()), true);
  const float altitud = (c.nivel > 100000 || c.nivel < -100000) ? 0.0f : float(c.nivel);
  cadenas_.Saca(c, [&](double x, double y) {
    // Only the plane's origin marks an empty point.
    if (std::fabs(x) <= 0.001 && std::fabs(y) <= 0.001) return;
    TPuntoCoord g;
    if (!destino_.Proyeccion.Proyeccion_a_Grados(vector3D(x, y, 0), g, -1)) return;
    g.Altitud = altitud;
    p->Anyade_Punto(g);
  });
  p->Calcula_Partes();
  p->Calcula_Limites();
  destino_.Anyade_Polilinea(p.release());
}

void TTrazadoCurvas::Entrega_Acabadas(bool todas) {
  size_t quedan = 0;
  for (const int i : cadenas_.activas) {
    TCadena& c = cadenas_.cadenas[size_t(i)];
    if (c.viva && (todas || c.fila < cadenas_.fila)) Entrega(c);
    if (c.viva)
      cadenas_.activas[quedan++] = i;
    else
      cadenas_.Libera_Hueco(i);
  }
  cadenas_.activas.resize(quedan);
}

// Each segment is chained as soon as its cell is cut, in the order a list of
// them all would give.
void TTrazadoCurvas::Encadena(int k, const vector3D& a, const vector3D& b) {
  ++segmentos_;
  if (demasiados_) return;
  // No contour at level 0.
  if (k == 0) return;
  Extremo em{}, el{};
  const bool hay_m = cadenas_.Busca(a, k, em);
  const bool hay_l = cadenas_.Busca(b, k, el);
  int crece = -1;
  if (hay_m && hay_l && em.cadena == el.cadena) {
    cadenas_.Cierra(em.cadena);
    crece = em.cadena;
  } else if (!hay_m && !hay_l) {
    cadenas_.Nueva(a, b, k, Es_Maestra(k * intervalo_) ? 3.0 : -1.0);
  } else if (hay_m && !hay_l) {
    cadenas_.Anyade(em.cadena, em.fin, b);
    crece = em.cadena;
  } else if (!hay_m && hay_l) {
    cadenas_.Anyade(el.cadena, el.fin, a);
    crece = el.cadena;
  } else {
    cadenas_.Une(em.cadena, em.fin, el.cadena, el.fin == 1);
    crece = em.cadena;
  }
  // A polyline counts its points in 32 bits: an interval so small that a line
  // would hold more than that is refused rather than wrapped.
  if (crece >= 0 && cadenas_.cadenas[size_t(crece)].num > int64_t(INT32_MAX) - 4) demasiados_ = true;
}

// The levels crossing one cell, its corners in the order of the grid rows:
// each level cuts two edges (or four, at a saddle).
void TTrazadoCurvas::Corta_Celda(vector3D (&P)[4]) {
  double mn = P[0].z, mx = P[0].z;
  for (const vector3D& p : P) {
    mn = std::min(mn, p.z);
    mx = std::max(mx, p.z);
  }
  if (mn < 0) mn -= intervalo_;
  if (mn < -19999) mn = -19999;
  if (mx < mn) mx = mn;
  const long long lo = (long long)(mn / intervalo_), hi = (long long)(mx / intervalo_);
  if (lo == hi) return;
  for (vector3D& p : P) p.z += 0.001;  // no corner exactly on a level
  const vector3D* aristas[4][2] = {{&P[0], &P[1]}, {&P[1], &P[3]}, {&P[3], &P[2]}, {&P[2], &P[0]}};
  for (long long k = lo + 1; k <= hi; ++k) {
    const double L = double(k) * intervalo_;
    vector3D x[4];
    int n = 0;
    for (auto& e : aristas)
      if (Corte(*e[0], *e[1], L, x[n])) ++n;
    if (n == 2) {
      Encadena(int(k), x[0], x[1]);
    } else if (n == 4) {
      Encadena(int(k), x[0], x[1]);
      Encadena(int(k), x[2], x[3]);
    }
  }
}

void TTrazadoCurvas::Corta_Fila(int r, const std::vector<vector3D>& ant, const std::vector<char>& ok_ant,
                                const std::vector<vector3D>& act, const std::vector<char>& ok_act) {
  cadenas_.fila = r;
  for (size_t c = 1; c < ant.size(); ++c) {
    if (!ok_ant[c - 1] || !ok_act[c - 1] || !ok_ant[c] || !ok_act[c]) continue;
    vector3D P[4] = {ant[c - 1], act[c - 1], ant[c], act[c]};
    Corta_Celda(P);
  }
}

// The set's layers as a drawing without layers leaves them.
void TTrazadoCurvas::Fija_Capas() {
  destino_.Recalcula_Limites();
  if (destino_.Capas.Num_Capas() == 0) {
    const uint32_t negro = 0x000000, blanco = 0xFFFFFF;
    destino_.Capas.Anyade_Capa_Nombre("0", true, 0, &negro, &blanco, 1.0, -1);
  }
  if (destino_.Capas.Busca_Capa(CAPA_CURVAS_NIVEL) == nullptr)
    destino_.Capas.Anyade_Capa(CAPA_CURVAS_NIVEL, true, 0, nullptr, nullptr, 1.0);
}

}  // namespace

int Genera_Curvas_Nivel(const TRejillaElevaciones& dem, TCjtoPolilineasCoords& destino, double intervalo,
                        DString& error, TMonitorProc* monitor) {
  if (!(intervalo > 0)) {
    error = Idioma_Relieves.Texto(141);
    return 0;
  }
  const int filas = dem.Filas(), columnas = dem.Columnas();
  TTrazadoCurvas trazado(dem, destino, intervalo);
  try {
    if (monitor) {
      monitor->Pon_Texto("First Step");
      monitor->Inicia(filas);
      monitor->Posicion = 0;
    }
    const size_t ancho = size_t(std::max(columnas, 0));
    std::vector<vector3D> fila_ant(ancho), fila_act(ancho);
    std::vector<char> ok_ant(ancho), ok_act(ancho);
    for (int c = 0; c < columnas; ++c) ok_ant[size_t(c)] = dem.Punto_Nodo(c, 0, fila_ant[size_t(c)]);
    for (int r = 1; r < filas; ++r) {
      for (int c = 0; c < columnas; ++c) ok_act[size_t(c)] = dem.Punto_Nodo(c, r, fila_act[size_t(c)]);
      trazado.Corta_Fila(r, fila_ant, ok_ant, fila_act, ok_act);
      fila_ant.swap(fila_act);
      ok_ant.swap(ok_act);
      if (trazado.Demasiados()) {
        error = "Too many contour points for this interval";
        trazado.Deshace();
        return 0;
      }
      trazado.Entrega_Acabadas(false);
      if (monitor) {
        monitor->Avanza(1);
        if (monitor->Cancelado()) {
          trazado.Deshace();
          return 0;
        }
      }
    }
    if (monitor) {
      monitor->Pon_Texto("Second Step");
      monitor->Inicia(int32_t(std::min<long long>(trazado.Segmentos(), INT32_MAX)));
      monitor->Posicion = monitor->Total.load();
    }
    trazado.Entrega_Acabadas(true);
  } catch (const std::bad_alloc&) {
    trazado.Deshace();
    throw;
  } catch (...) {
    trazado.Deshace();
    error = dibujo_vectorial::Error_Lectura;
    return 0;
  }
  trazado.Fija_Capas();
  return 1;
}
