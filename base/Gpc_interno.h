#pragma once
// Inner workings of the scan-beam clipper, shared by the polygon output
// (Gpc.cpp) and the triangle-strip output (Tiras_triangulos.cpp). Not a public
// interface.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Gpc.h"

namespace gpc {

enum { CLIP = 0, SUBJ = 1 };
enum { ABOVE = 0, BELOW = 1 };
enum { LEFT = 0, RIGHT = 1 };
enum { UNBUNDLED = 0, BUNDLE_HEAD = 1, BUNDLE_TAIL = 2 };
enum { NH = 0, BH = 1, TH = 2 };  // horizontal state: none, bottom, top

constexpr double kEpsilon = 2.220446049250313e-16;
inline bool EQ(double a, double b) { return std::fabs(a - b) <= kEpsilon; }

struct PolygonNode;

// Every beam visits all active edges: what a visit reads comes first, packed
// into as few cache lines as it takes.
struct EdgeNode {
  EdgeNode* prev;
  EdgeNode* next;
  double xb;
  double xt;
  double dx;
  ClipVertex top;
  signed char type;          // CLIP or SUBJ
  signed char bundle[2][2];  // [ABOVE/BELOW][CLIP/SUBJ]
  signed char bside[2];      // [CLIP/SUBJ]
  signed char bstate[2];     // [ABOVE/BELOW]
  PolygonNode* outp[2];
  long haz;  // the beam that last handed the edge over (deferred hand-over)
  EdgeNode* succ;
  ClipVertex bot;
  EdgeNode* pred;
  EdgeNode* next_bound;
};

struct LmtNode {
  double y;
  EdgeNode* first_bound;
  LmtNode* next;
};

struct ItNode {
  EdgeNode* ie[2];
  ClipVertex point;  // y measured from the bottom of the beam
  long seq;          // order of discovery, for equal heights
};

struct StNode {
  EdgeNode* edge;
  double xb;
  double xt;
  double dx;
  long prev;  // index of the previous node, -1 for none
};

struct VertexNode {
  double x;
  double y;
  VertexNode* next;
};

// An output contour, or a triangle strip under construction (active then
// counts its vertices and v[] are the heads of its left and right lists).
struct PolygonNode {
  int active;
  int hole;
  VertexNode* v[2];
  PolygonNode* next;
  PolygonNode* proxy;
  VertexNode* cola[2];  // tails of the strip lists
};

struct ContourBox {
  double xmin, ymin, xmax, ymax;
};

// Every block of one call comes from here and goes when the call ends, also
// when an allocation fails half way.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();
  void* Reserva(size_t bytes, const char* item);
  template <class T>
  T* Nuevo(const char* item) {
    T* p = static_cast<T*>(Reserva(sizeof(T), item));
    std::memset(static_cast<void*>(p), 0, sizeof(T));
    return p;
  }
  template <class T>
  T* Tabla(size_t n, const char* item) {
    if (n == 0) return nullptr;
    if (n > SIZE_MAX / sizeof(T)) Fallo(item);
    T* p = static_cast<T*>(Reserva(n * sizeof(T), item));
    std::memset(static_cast<void*>(p), 0, n * sizeof(T));
    return p;
  }
  [[noreturn]] static void Fallo(const char* item);

 private:
  struct Bloque {
    Bloque* sig;
    size_t tam;
    size_t usado;
  };
  static constexpr size_t kCabecera = (sizeof(Bloque) + alignof(std::max_align_t) - 1) /
                                      alignof(std::max_align_t) * alignof(std::max_align_t);
  Bloque* actual_ = nullptr;   // block being filled
  Bloque* grandes_ = nullptr;  // full blocks and blocks of single large requests
};

// Growable array whose storage comes from the allocation step; reused from
// beam to beam.
template <class T>
class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { std::free(datos_); }
  void Vacia() { n_ = 0; }
  size_t Num() const { return n_; }
  T& operator[](size_t i) { return datos_[i]; }
  T* Datos() { return datos_; }
  void Anade(const T& x, const char* item) {
    if (n_ == cap_) Crece(item);
    datos_[n_++] = x;
  }

 private:
  void Crece(const char* item) {
    size_t nueva = cap_ ? cap_ * 2 : 64;
    if (nueva > SIZE_MAX / sizeof(T)) Arena::Fallo(item);
    T* d = static_cast<T*>(Gpc_Asigna(nueva * sizeof(T), item));
    if (n_) std::memcpy(static_cast<void*>(d), datos_, n_ * sizeof(T));
    std::free(datos_);
    datos_ = d;
    cap_ = nueva;
  }
  T* datos_ = nullptr;
  size_t n_ = 0;
  size_t cap_ = 0;
};

// What the sweep works on: the local minima table, the scanbeam table and the
// edges, built from both inputs (steps 1 to 7 of a clip).
struct Preparacion {
  Arena arena;
  LmtNode* lmt = nullptr;
  double* sbt = nullptr;
  long sbt_n = 0;
  double escala = 1.0;  // output coordinates are multiplied by this
};

// Builds the tables. False when the result is empty without a sweep. `result`
// is freed with Free_Polygon when it is one of the inputs (after they have
// been read); pass null when the result is of another kind.
bool Prepara(int op, ClipPolygon* subject, ClipPolygon* clip, ClipPolygon* result,
             Preparacion& pr);

// Inserts an edge into the active edge table: ascending xb, then dx, after
// equal keys. The search starts after `desde` (null: at the head), which must
// hold a key no greater than the edge's. `clave(e, x, dx)` gives the key of an
// edge already in the table.
template <class Clave>
void Anade_Arista_Aet(EdgeNode*& aet, EdgeNode* edge, EdgeNode* desde, Clave clave) {
  EdgeNode* prev = desde;
  EdgeNode* e = desde ? desde->next : aet;
  for (; e; prev = e, e = e->next) {
    double x, dx;
    clave(e, x, dx);
    if (edge->xb < x || (edge->xb == x && edge->dx < dx)) break;
  }
  edge->prev = prev;
  edge->next = e;
  if (e) e->prev = edge;
  if (prev)
    prev->next = edge;
  else
    aet = edge;
}

// The quadrant rules of a boundary and of an intersection.
struct Cuadrantes {
  bool contributing;
  int clase;  // tr + 2 tl + 4 br + 8 bl
};
// Walked for every active edge of every beam: inline.
inline Cuadrantes Reglas_Frontera(int op, const int exists[2], const int parity[2],
                                  const int horiz[2], const EdgeNode* e) {
  const bool ec = exists[CLIP], es = exists[SUBJ];
  const int pc = parity[CLIP], ps = parity[SUBJ];
  const int hc = horiz[CLIP] != NH, hs = horiz[SUBJ] != NH;
  const int bac = e->bundle[ABOVE][CLIP], bas = e->bundle[ABOVE][SUBJ];
  const int bbc = e->bundle[BELOW][CLIP], bbs = e->bundle[BELOW][SUBJ];
  bool contributing = false;
  int br = 0, bl = 0, tr = 0, tl = 0;
  switch (op) {
    case CLIP_DIFFERENCE:
    case CLIP_INTERSECTION:
      contributing = (ec && (ps || hs)) || (es && (pc || hc)) || (ec && es && pc == ps);
      br = pc && ps;
      bl = (pc ^ bac) && (ps ^ bas);
      tr = (pc ^ hc) && (ps ^ hs);
      tl = (pc ^ hc ^ bbc) && (ps ^ hs ^ bbs);
      break;
    case CLIP_XOR:
      contributing = ec || es;
      br = pc ^ ps;
      bl = pc ^ bac ^ ps ^ bas;
      tr = pc ^ hc ^ ps ^ hs;
      tl = pc ^ hc ^ bbc ^ ps ^ hs ^ bbs;
      break;
    case CLIP_UNION:
      contributing = (ec && (!ps || hs)) || (es && (!pc || hc)) || (ec && es && pc == ps);
      br = pc || ps;
      bl = (pc ^ bac) || (ps ^ bas);
      tr = (pc ^ hc) || (ps ^ hs);
      tl = (pc ^ hc ^ bbc) || (ps ^ hs ^ bbs);
      break;
  }
  return {contributing, tr + (tl << 1) + (br << 2) + (bl << 3)};
}
int Reglas_Interseccion(int op, const EdgeNode* e0, const EdgeNode* e1);

// Successor of a horizontal state (column (exists - 1) x 2 + parity).
inline int Siguiente_Horizontal(int estado, int exists, int parity) {
  static const int tabla[3][6] = {
      {BH, TH, TH, BH, NH, NH}, {NH, NH, NH, NH, TH, TH}, {NH, NH, NH, NH, BH, BH}};
  return tabla[estado][((exists - 1) << 1) + parity];
}

// True when the bundle headed by e1 follows the bundle headed by e0 directly.
inline bool Adyacentes(const EdgeNode* e0, const EdgeNode* e1) {
  const EdgeNode* h = e0->next;
  while (h && h->bstate[ABOVE] == BUNDLE_TAIL) h = h->next;
  return h == e1;
}

// The intersection table of the beam [yb, yb + dy]: the AET's edges are given
// in order to Anade_Arista_St (st and it empty and st_head -1 at the start),
// then Ordena_Intersecciones puts the crossings in the order they are handled.
// Most edges cross nothing in their beam: they are appended here, and only
// an edge that ends left of the newest node walks back through the table.
void Anade_Arista_St_Cruces(EdgeNode* edge, double dy, Buffer<StNode>& st, long& st_head,
                            Buffer<ItNode>& it);
inline void Anade_Arista_St(EdgeNode* edge, double dy, Buffer<StNode>& st, long& st_head,
                            Buffer<ItNode>& it) {
  if (!(edge->bstate[ABOVE] == BUNDLE_HEAD || edge->bundle[ABOVE][CLIP] ||
        edge->bundle[ABOVE][SUBJ]))
    return;
  if (st_head >= 0 && edge->xt < st[static_cast<size_t>(st_head)].xt) {
    Anade_Arista_St_Cruces(edge, dy, st, st_head, it);
    return;
  }
  st.Anade(StNode{edge, edge->xb, edge->xt, edge->dx, st_head}, "ST insertion");
  st_head = static_cast<long>(st.Num()) - 1;
}
void Ordena_Intersecciones(Buffer<ItNode>& it);

// Moves e1's bundle in front of e0's bundle (they must be adjacent).
void Intercambia_Aet(EdgeNode*& aet, EdgeNode* e0, EdgeNode* e1);

// The sweep. Salida receives:
//   Inicio_Frontera()                    before each beam boundary walk
//   Frontera(e, clase, x, y)             for each contributing edge of the walk
//   Interseccion(e0, e1, clase, x, y)    for each contributing crossing
// An edge that ends at height y hands its state over to its successor, which
// takes its place in the AET; one that goes on carries its above-state below.
// Answers the edge now in e's place.
inline EdgeNode* Traspasa_Arista(EdgeNode* e, double y, EdgeNode*& aet) {
  EdgeNode* s = e->succ;
  EdgeNode* r = e;
  if (e->top.y == y && s) {
    s->outp[BELOW] = e->outp[ABOVE];
    s->bstate[BELOW] = e->bstate[ABOVE];
    s->bundle[BELOW][CLIP] = e->bundle[ABOVE][CLIP];
    s->bundle[BELOW][SUBJ] = e->bundle[ABOVE][SUBJ];
    EdgeNode* prev = e->prev;
    EdgeNode* next = e->next;
    if (prev)
      prev->next = s;
    else
      aet = s;
    if (next) next->prev = s;
    s->prev = prev;
    s->next = next;
    r = s;
  } else {
    e->outp[BELOW] = e->outp[ABOVE];
    e->bstate[BELOW] = e->bstate[ABOVE];
    e->bundle[BELOW][CLIP] = e->bundle[ABOVE][CLIP];
    e->bundle[BELOW][SUBJ] = e->bundle[ABOVE][SUBJ];
    e->xb = e->xt;
  }
  e->outp[ABOVE] = nullptr;
  return r;
}

template <class Salida>
void Barrido(int op, Preparacion& pr, Salida& out) {
  EdgeNode* aet = nullptr;
  LmtNode* local_min = pr.lmt;
  Buffer<StNode> st;
  Buffer<ItNode> it;
  int parity[2] = {LEFT, LEFT};
  if (op == CLIP_DIFFERENCE) parity[CLIP] = RIGHT;

  // An output that does not look at an edge's neighbours while the boundary is
  // walked lets the hand-over at the top of a beam wait for the next beam's
  // first pass over the AET, and lets the edges' removal and crossing search
  // join that pass: one pass per beam in place of three.
  constexpr bool diferido = requires { Salida::kTraspasoDiferido; };

  for (long sb = 0; sb < pr.sbt_n;) {
    const long haz = sb;
    const double yb = pr.sbt[sb++];
    double yt = 0.0, dy = 0.0;
    const bool beam = sb < pr.sbt_n;
    if (beam) {
      yt = pr.sbt[sb];
      dy = yt - yb;
    }

    // Edges of the previous beam whose hand-over waits (bottom y = yb).
    auto Pendiente = [haz](const EdgeNode* e) { return diferido && e->haz != haz; };
    // The edge that takes e's place, with what the hand-over leaves in it.
    auto Traspasa = [&](EdgeNode* e) __attribute__((always_inline)) -> EdgeNode* {
      EdgeNode* r = Traspasa_Arista(e, yb, aet);
      r->haz = haz;
      e->haz = haz;
      return r;
    };
    // Bounds starting at this height enter the AET. They come sorted by the
    // AET's own key, so each one's place is at or after the previous one's.
    if (local_min && local_min->y == yb) {
      // A waiting edge is keyed as the hand-over will leave it.
      auto Clave = [&](const EdgeNode* e, double& x, double& dx) {
        if (Pendiente(e)) {
          x = e->xt;
          dx = (e->top.y == yb && e->succ) ? e->succ->dx : e->dx;
        } else {
          x = e->xb;
          dx = e->dx;
        }
      };
      EdgeNode* desde = nullptr;
      for (EdgeNode* e = local_min->first_bound; e; e = e->next_bound) {
        e->haz = haz;
        Anade_Arista_Aet(aet, e, desde, Clave);
        desde = e;
      }
      local_min = local_min->next;
    }

    // One pass over the AET finds the bundles of coincident edges (two edges of
    // one polygon cancel) and walks the boundary y = yb. The walk stays behind
    // the last bundle candidate, the only edge the bundling may still change:
    // passes over the AET are what a beam costs.
    int horiz[2] = {NH, NH};
    out.Inicio_Frontera();
    auto Camina = [&](EdgeNode* e) __attribute__((always_inline)) {
      int exists[2] = {e->bundle[ABOVE][CLIP] + (e->bundle[BELOW][CLIP] << 1),
                       e->bundle[ABOVE][SUBJ] + (e->bundle[BELOW][SUBJ] << 1)};
      if (!exists[CLIP] && !exists[SUBJ]) return;
      e->bside[CLIP] = parity[CLIP];
      e->bside[SUBJ] = parity[SUBJ];
      const Cuadrantes q = Reglas_Frontera(op, exists, parity, horiz, e);
      parity[CLIP] ^= e->bundle[ABOVE][CLIP];
      parity[SUBJ] ^= e->bundle[ABOVE][SUBJ];
      if (exists[CLIP]) horiz[CLIP] = Siguiente_Horizontal(horiz[CLIP], exists[CLIP], parity[CLIP]);
      if (exists[SUBJ]) horiz[SUBJ] = Siguiente_Horizontal(horiz[SUBJ], exists[SUBJ], parity[SUBJ]);
      if (q.contributing) out.Frontera(e, q.clase, e->xb, yb);
    };
    auto Inicia_Haz = [yb](EdgeNode* e) {
      e->bundle[ABOVE][e->type] = (e->top.y != yb);
      e->bundle[ABOVE][!e->type] = 0;
      e->bstate[ABOVE] = UNBUNDLED;
    };
    // Edges ending here leave the AET; the others get their x at the top of
    // the beam and go into the sorted edge table, which finds the crossings.
    // With a deferred hand-over this follows each edge's walk in the same pass.
    it.Vacia();
    st.Vacia();
    long st_head = -1;
    auto Fin_Arista = [&](EdgeNode* e) __attribute__((always_inline)) {
      if (e->top.y == yb) {
        EdgeNode* prev = e->prev;
        EdgeNode* next = e->next;
        if (prev)
          prev->next = next;
        else
          aet = next;
        if (next) next->prev = prev;
        if (e->bstate[BELOW] == BUNDLE_HEAD && prev && prev->bstate[BELOW] == BUNDLE_TAIL) {
          prev->outp[BELOW] = e->outp[BELOW];
          prev->bstate[BELOW] = UNBUNDLED;
          if (prev->prev && prev->prev->bstate[BELOW] == BUNDLE_TAIL)
            prev->bstate[BELOW] = BUNDLE_HEAD;
        }
      } else if (beam) {
        if (e->top.y == yt) {
          e->xt = e->top.x;
        } else if (std::isfinite(e->dx)) {
          e->xt = e->bot.x + e->dx * (yt - e->bot.y);
        } else {
          // Nearly horizontal edge: the slope overflowed, interpolate instead.
          e->xt = e->bot.x + (e->top.x - e->bot.x) * ((yt - e->bot.y) / (e->top.y - e->bot.y));
        }
        Anade_Arista_St(e, dy, st, st_head, it);
      }
    };
    auto Procesa = [&](EdgeNode* e) __attribute__((always_inline)) {
      Camina(e);
      if constexpr (diferido) Fin_Arista(e);
    };
    if (aet) {
      if (Pendiente(aet)) Traspasa(aet);
      Inicia_Haz(aet);
      EdgeNode* e0 = aet;
      EdgeNode* sin_caminar = aet;  // first edge not walked yet
      for (EdgeNode* e1 = aet->next; e1; e1 = e1->next) {
        if (Pendiente(e1)) e1 = Traspasa(e1);
        Inicia_Haz(e1);
        if (e1->bundle[ABOVE][e1->type]) {
          if (EQ(e0->xb, e1->xb) && EQ(e0->dx, e1->dx) && e0->top.y != yb) {
            e1->bundle[ABOVE][e1->type] ^= e0->bundle[ABOVE][e1->type];
            e1->bundle[ABOVE][!e1->type] = e0->bundle[ABOVE][!e1->type];
            e1->bstate[ABOVE] = BUNDLE_HEAD;
            e0->bundle[ABOVE][CLIP] = 0;
            e0->bundle[ABOVE][SUBJ] = 0;
            e0->bstate[ABOVE] = BUNDLE_TAIL;
          }
          e0 = e1;
          for (; sin_caminar != e0; sin_caminar = sin_caminar->next) Procesa(sin_caminar);
        }
      }
      for (; sin_caminar; sin_caminar = sin_caminar->next) Procesa(sin_caminar);
    }

    if (!diferido)
      for (EdgeNode* e = aet; e; e = e->next) Fin_Arista(e);

    if (!beam) continue;

    // Crossings inside the beam, lowest first.
    Ordena_Intersecciones(it);
    const size_t n_it = it.Num();
    for (size_t k = 0; k < n_it; ++k) {
      if (!Adyacentes(it[k].ie[0], it[k].ie[1])) {
        // Rounding put two crossings out of order: take the next one that
        // joins neighbours (one always exists while the table is consistent).
        size_t j = k + 1;
        while (j < n_it && !Adyacentes(it[j].ie[0], it[j].ie[1])) ++j;
        if (j == n_it) break;
        std::swap(it[k], it[j]);
      }
      EdgeNode* e0 = it[k].ie[0];
      EdgeNode* e1 = it[k].ie[1];
      if ((e0->bundle[ABOVE][CLIP] || e0->bundle[ABOVE][SUBJ]) &&
          (e1->bundle[ABOVE][CLIP] || e1->bundle[ABOVE][SUBJ])) {
        const int clase = Reglas_Interseccion(op, e0, e1);
        out.Interseccion(e0, e1, clase, it[k].point.x, it[k].point.y + yb);
      }
      for (int t = CLIP; t <= SUBJ; ++t) {
        if (e0->bundle[ABOVE][t]) e1->bside[t] = !e1->bside[t];
        if (e1->bundle[ABOVE][t]) e0->bside[t] = !e0->bside[t];
      }
      Intercambia_Aet(aet, e0, e1);
    }

    // Edges that end at the top of the beam hand over to their successors.
    if (diferido) continue;
    EdgeNode* next = nullptr;
    for (EdgeNode* e = aet; e; e = next) {
      next = e->next;
      Traspasa_Arista(e, yt, aet);
    }
  }
}

}  // namespace gpc
