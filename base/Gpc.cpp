/*
 * Computes the difference, intersection, exclusive or, or union of two polygons with a sweep over
 * ascending heights. Clip_Polygons first calls Prepara, which picks the contours that take part,
 * scales them and builds edges, local minima and the list of heights. Barrido then works through
 * those tables with a Salida_Poligono, which grows and joins chains of vertices, and
 * Cuenta_Contornos copies the finished chains into malloc arrays. The working nodes live in the
 * Arena inside Preparacion and vanish with it, so the result has to be copied out before that. The
 * result may be one of the inputs, because Prepara frees it only after reading both.
 */
#include "Gpc.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "Gpc_interno.h"

namespace {
// Countdown for forced allocation failures, one per thread. Negative means off. After
// Falla_Tras(2) two allocations go through (2, 1, 0), the third fails, and so do later ones until
// the value is set again.
thread_local long falla_tras = -1;
}  // namespace

namespace gpc_prueba {
void Falla_Tras(long n) { falla_tras = n; }
}  // namespace gpc_prueba

// Gives null only for a request of 0 bytes; a failure leaves through the exception in
// Arena::Fallo, so callers do not test the pointer. The memory must be released with std::free.
void* Gpc_Asigna(size_t bytes, const char* item) {
  if (bytes == 0) return nullptr;
  void* p = nullptr;
  if (falla_tras != 0) p = std::malloc(bytes);
  if (falla_tras > 0) --falla_tras;
  if (!p) gpc::Arena::Fallo(item);
  return p;
}

// Frees the arrays but not the ClipPolygon itself, and resets its fields, so calling it again on
// the same polygon does nothing.
void Free_Polygon(ClipPolygon* p) {
  if (!p) return;
  if (p->contour) {
    for (int32_t c = 0; c < p->num_contours; ++c) std::free(p->contour[c].vertex);
  }
  std::free(p->hole);
  std::free(p->contour);
  p->num_contours = 0;
  p->hole = nullptr;
  p->contour = nullptr;
}

namespace gpc {

// ---------------------------------------------------------------- memory

void Arena::Fallo(const char* item) {
  std::fprintf(stderr, "gpc malloc failure: %s\n", item);
  throw std::bad_alloc();
}

// The blocks are released without running destructors, so objects placed in the arena must not own
// anything outside it.
Arena::~Arena() {
  for (Bloque* lista : {actual_, grandes_}) {
    while (lista) {
      Bloque* sig = lista->sig;
      std::free(lista);
      lista = sig;
    }
  }
}

void* Arena::Reserva(size_t bytes, const char* item) {
  constexpr size_t kAlin = alignof(std::max_align_t);
  constexpr size_t kTamBloque = 64 * 1024;
  // Has to come before the rounding, which could otherwise wrap around to a small size. Where
  // kAlin is 16, a request of 20 bytes becomes 32.
  if (bytes > SIZE_MAX - kCabecera - kAlin) Fallo(item);
  bytes = (bytes + kAlin - 1) / kAlin * kAlin;
  if (!actual_ || actual_->tam - actual_->usado < bytes) {
    if (bytes > kTamBloque / 4) {
      // A large table gets a block of its own.
      auto* b = static_cast<Bloque*>(Gpc_Asigna(kCabecera + bytes, item));
      b->tam = bytes;
      b->usado = bytes;
      b->sig = grandes_;
      grandes_ = b;
      return reinterpret_cast<unsigned char*>(b) + kCabecera;
    }
    auto* b = static_cast<Bloque*>(Gpc_Asigna(kCabecera + kTamBloque, item));
    b->tam = kTamBloque;
    b->usado = 0;
    // The full block moves to grandes_ so that the destructor still finds it; its unused tail is
    // given up. This happens after the new block was obtained, so a failed allocation leaves both
    // lists intact.
    if (actual_) {
      actual_->sig = grandes_;
      grandes_ = actual_;
    }
    b->sig = nullptr;
    actual_ = b;
  }
  void* p = reinterpret_cast<unsigned char*>(actual_) + kCabecera + actual_->usado;
  actual_->usado += bytes;
  return p;
}

// ---------------------------------------------------------------- tables

namespace {

bool Contorno_Finito(const ClipContour& c) {
  for (int32_t i = 0; i < c.num_vertices; ++i)
    if (!std::isfinite(c.vertex[i].x) || !std::isfinite(c.vertex[i].y)) return false;
  return true;
}

// Whether each contour takes part: it has vertices, all finite.
char* Contornos_Validos(Arena& arena, const ClipPolygon* p) {
  char* v = arena.Tabla<char>(static_cast<size_t>(p->num_contours), "overlap table creation");
  for (int32_t c = 0; c < p->num_contours; ++c) {
    const ClipContour& k = p->contour[c];
    v[c] = k.num_vertices > 0 && k.vertex && Contorno_Finito(k);
  }
  return v;
}

ContourBox* Cajas_Contornos(Arena& arena, const ClipPolygon* p) {
  ContourBox* box = arena.Tabla<ContourBox>(static_cast<size_t>(p->num_contours),
                                            "Bounding box creation");
  for (int32_t c = 0; c < p->num_contours; ++c) {
    ContourBox& b = box[c];
    // A contour without vertices keeps this inverted box, which Solapan rejects against ordinary
    // boxes. The table still has an entry for it, so box and contour indices stay equal.
    b.xmin = b.ymin = DBL_MAX;
    b.xmax = b.ymax = -DBL_MAX;
    const ClipContour& k = p->contour[c];
    if (!k.vertex) continue;
    for (int32_t i = 0; i < k.num_vertices; ++i) {
      const ClipVertex& v = k.vertex[i];
      b.xmin = std::min(b.xmin, v.x);
      b.xmax = std::max(b.xmax, v.x);
      b.ymin = std::min(b.ymin, v.y);
      b.ymax = std::max(b.ymax, v.y);
    }
  }
  return box;
}

bool Solapan(const ContourBox& s, const ContourBox& c) {
  return !(s.xmax < c.xmin || s.xmin > c.xmax || s.ymax < c.ymin || s.ymin > c.ymax);
}

// Contours of one polygon whose box meets no box of the other cannot change a
// difference or an intersection: they are left out before any edge is built.
void Prueba_Minimax(Arena& arena, const ClipPolygon* s, const ClipPolygon* c, int op,
                    char* s_valido, char* c_valido) {
  const ContourBox* s_box = Cajas_Contornos(arena, s);
  const ContourBox* c_box = Cajas_Contornos(arena, c);
  for (int32_t j = 0; j < c->num_contours; ++j) {
    bool solapa = false;
    for (int32_t i = 0; i < s->num_contours && !solapa; ++i) solapa = Solapan(s_box[i], c_box[j]);
    if (!solapa) c_valido[j] = 0;
  }
  // Only an intersection may drop subject contours: in a difference, a subject contour that no
  // clip contour reaches belongs to the result unchanged.
  if (op == CLIP_INTERSECTION) {
    for (int32_t i = 0; i < s->num_contours; ++i) {
      bool solapa = false;
      for (int32_t j = 0; j < c->num_contours && !solapa; ++j) solapa = Solapan(s_box[i], c_box[j]);
      if (!solapa) s_valido[i] = 0;
    }
  }
}

// False for a vertex with both neighbours at its own height, that is, inside a horizontal run.
// Horizontal edges are never stored, so such a vertex would add nothing; the ends of the run are
// kept.
inline bool Vertice_Util(const ClipContour& k, int32_t i) {
  const int32_t n = k.num_vertices;
  const double y = k.vertex[i].y;
  return k.vertex[(i + n - 1) % n].y != y || k.vertex[(i + 1) % n].y != y;
}

long Cuenta_Vertices_Utiles(const ClipContour& k) {
  long n = 0;
  for (int32_t i = 0; i < k.num_vertices; ++i) n += Vertice_Util(k, i);
  return n;
}

// One bound with its sorting keys, taken from its lowest edge. seq is the order of creation and
// breaks ties, since std::sort does not keep equal elements in order.
struct Cota {
  double y;
  double x;
  double dx;
  long seq;
  EdgeNode* edge;
};

struct Tablas {
  Cota* cotas;
  long n_cotas;
  double* ys;
  long n_ys;
};

// Appends one polygon's bounds and heights to t. A bound is a run of edges climbing from a local
// minimum to a local maximum, stored side by side in tabla and linked by succ and pred. Each
// non-horizontal edge of the ring falls into exactly one bound, so tabla needs no more entries
// than there are useful vertices.
void Construye_Lmt(Arena& arena, const ClipPolygon* p, const char* valido, int type, int op,
                   double escala, Tablas& t) {
  long total = 0;
  for (int32_t c = 0; c < p->num_contours; ++c)
    if (valido[c]) total += Cuenta_Vertices_Utiles(p->contour[c]);
  EdgeNode* tabla = arena.Tabla<EdgeNode>(static_cast<size_t>(total), "edge table creation");
  int32_t max_m = 0;
  for (int32_t c = 0; c < p->num_contours; ++c)
    if (valido[c]) max_m = std::max(max_m, p->contour[c].num_vertices);
  ClipVertex* v = arena.Tabla<ClipVertex>(static_cast<size_t>(max_m), "edge table creation");

  long libre = 0;  // next free entry of the edge table
  for (int32_t c = 0; c < p->num_contours; ++c) {
    if (!valido[c]) continue;
    const ClipContour& k = p->contour[c];
    long m = 0;  // the ring of useful vertices, in v
    for (int32_t i = 0; i < k.num_vertices; ++i) {
      if (!Vertice_Util(k, i)) continue;
      v[m].x = k.vertex[i].x * escala;
      v[m].y = k.vertex[i].y * escala;
      t.ys[t.n_ys++] = v[m].y;
      ++m;
    }
    // Wraps at both ends: with m = 4, V(-1) is v[3] and V(4) is v[0]. For a contour left with m =
    // 0 the loops below do not run, so the remainder by zero is never taken.
    auto V = [&](long i) -> const ClipVertex& { return v[((i % m) + m) % m]; };

    auto Nueva_Cota = [&](long i, long n_edges, int sentido) {
      EdgeNode* e = tabla + libre;
      for (long j = 0; j < n_edges; ++j) {
        EdgeNode& a = e[j];
        a.bot = V(i + sentido * j);
        a.top = V(i + sentido * (j + 1));
        a.xb = a.bot.x;
        // The run climbs strictly, so the divisor is positive; dx is the change in x per unit of
        // height.
        a.dx = (a.top.x - a.bot.x) / (a.top.y - a.bot.y);
        a.type = type;
        a.outp[ABOVE] = a.outp[BELOW] = nullptr;
        a.next = a.prev = nullptr;
        a.succ = (j + 1 < n_edges) ? &e[j + 1] : nullptr;
        a.pred = (j > 0) ? &e[j - 1] : nullptr;
        a.next_bound = nullptr;
        // Swapping the clip polygon's sides makes a difference an intersection with the outside of
        // the clip, which is why Reglas_Interseccion uses the same formulas for both.
        a.bside[CLIP] = (op == CLIP_DIFFERENCE) ? RIGHT : LEFT;
        a.bside[SUBJ] = LEFT;
        a.bundle[ABOVE][CLIP] = a.bundle[ABOVE][SUBJ] = 0;
        a.bundle[BELOW][CLIP] = a.bundle[BELOW][SUBJ] = 0;
        a.bstate[ABOVE] = a.bstate[BELOW] = UNBUNDLED;
      }
      libre += n_edges;
      t.cotas[t.n_cotas] = Cota{V(i).y, e->bot.x, e->dx, t.n_cotas, e};
      ++t.n_cotas;
    };

    // Forward bounds.
    for (long i = 0; i < m; ++i) {
      // The >= on one side and > on the other give a flat bottom exactly one forward and one
      // reverse bound. In the square (0,0), (4,0), (4,3), (0,3) the forward bound starts at (4,0)
      // and climbs to (4,3), and the reverse one starts at (0,0) and climbs to (0,3).
      if (V(i - 1).y >= V(i).y && V(i + 1).y > V(i).y) {
        long n = 1;
        while (V(i + n + 1).y > V(i + n).y) ++n;
        Nueva_Cota(i, n, +1);
      }
    }
    // Reverse bounds.
    for (long i = 0; i < m; ++i) {
      if (V(i - 1).y > V(i).y && V(i + 1).y >= V(i).y) {
        long n = 1;
        while (V(i - n - 1).y > V(i - n).y) ++n;
        Nueva_Cota(i, n, -1);
      }
    }
  }
}

double Max_Abs(const ClipPolygon* p, const char* valido) {
  double m = 0.0;
  for (int32_t c = 0; c < p->num_contours; ++c) {
    if (!valido[c]) continue;
    const ClipContour& k = p->contour[c];
    for (int32_t i = 0; i < k.num_vertices; ++i)
      m = std::max({m, std::fabs(k.vertex[i].x), std::fabs(k.vertex[i].y)});
  }
  return m;
}

}  // namespace

// Returns false when there is nothing to sweep; the caller then stores an empty polygon. An
// unknown operation throws before anything is freed or built.
bool Prepara(int op, ClipPolygon* s, ClipPolygon* c, ClipPolygon* result, Preparacion& pr) {
  if (op < CLIP_DIFFERENCE || op > CLIP_UNION)
    throw std::invalid_argument("unknown polygon clipping operation");
  const int32_t ns = std::max<int32_t>(s->num_contours, 0);
  const int32_t nc = std::max<int32_t>(c->num_contours, 0);
  if ((ns == 0 && nc == 0) ||
      (ns == 0 && (op == CLIP_INTERSECTION || op == CLIP_DIFFERENCE)) ||
      (nc == 0 && op == CLIP_INTERSECTION)) {
    if (result == s || result == c) Free_Polygon(result);
    return false;
  }
  // Working copies of the headers: negative counts and null contour tables are turned into 0 here
  // without changing the caller's polygons.
  ClipPolygon sv{ns, s->hole, s->contour}, cv{nc, c->hole, c->contour};
  if (!sv.contour) sv.num_contours = 0;
  if (!cv.contour) cv.num_contours = 0;

  Arena& arena = pr.arena;
  char* s_valido = Contornos_Validos(arena, &sv);
  char* c_valido = Contornos_Validos(arena, &cv);
  if ((op == CLIP_DIFFERENCE || op == CLIP_INTERSECTION) && sv.num_contours > 0 &&
      cv.num_contours > 0)
    Prueba_Minimax(arena, &sv, &cv, op, s_valido, c_valido);

  // Coordinates near the top of the double range would overflow in the edge
  // arithmetic, and very small ones would all be equal to the absolute epsilon:
  // such inputs are scaled by a power of two (exactly) and back.
  const double max_abs = std::max(Max_Abs(&sv, s_valido), Max_Abs(&cv, c_valido));
  // Brings the largest coordinate into [2^999, 2^1000) or [0.5, 1). With a maximum of 2^1010,
  // pr.escala is 2^11 and that value becomes 2^999; with 2^-30 it is 2^-29 and the value becomes
  // 0.5. Cuenta_Contornos multiplies by pr.escala to undo it.
  if (max_abs > std::ldexp(1.0, 1000))
    pr.escala = std::ldexp(1.0, std::ilogb(max_abs) - 999);
  else if (max_abs > 0 && max_abs < std::ldexp(1.0, -20))
    pr.escala = std::ldexp(1.0, std::ilogb(max_abs) + 1);
  const double escala = 1.0 / pr.escala;

  // Enough room for both shared tables: every useful vertex gives one height, and there cannot be
  // more bounds than edges.
  long total = 0;
  for (int32_t i = 0; i < sv.num_contours; ++i)
    if (s_valido[i]) total += Cuenta_Vertices_Utiles(sv.contour[i]);
  for (int32_t i = 0; i < cv.num_contours; ++i)
    if (c_valido[i]) total += Cuenta_Vertices_Utiles(cv.contour[i]);

  Tablas t{};
  t.cotas = arena.Tabla<Cota>(static_cast<size_t>(total), "LMT insertion");
  t.ys = arena.Tabla<double>(static_cast<size_t>(total), "sbt creation");
  if (sv.num_contours > 0) Construye_Lmt(arena, &sv, s_valido, SUBJ, op, escala, t);
  if (cv.num_contours > 0) Construye_Lmt(arena, &cv, c_valido, CLIP, op, escala, t);

  // The inputs have been read: a result that is one of them can go now.
  if (result == s || result == c) Free_Polygon(result);
  // From here on sv and cv may point to freed arrays, so only the tables in the arena may be read.
  // No bounds means that the contours taking part were flat or that there were none.
  if (t.n_cotas == 0) return false;

  // Local minima table: ascending y; each minimum's bounds by ascending bot.x,
  // then dx, then order of creation.
  std::sort(t.cotas, t.cotas + t.n_cotas, [](const Cota& a, const Cota& b) {
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
    if (a.dx != b.dx) return a.dx < b.dx;
    return a.seq < b.seq;
  });
  LmtNode** cola = &pr.lmt;
  for (long i = 0; i < t.n_cotas;) {
    LmtNode* nodo = arena.Nuevo<LmtNode>("LMT insertion");
    nodo->y = t.cotas[i].y;
    EdgeNode** cota = &nodo->first_bound;
    // Minima are grouped by exact equality of height; the sort above has put equal ones together
    // and in the order in which next_bound chains them.
    for (; i < t.n_cotas && t.cotas[i].y == nodo->y; ++i) {
      *cota = t.cotas[i].edge;
      cota = &(*cota)->next_bound;
    }
    *cola = nodo;
    cola = &nodo->next;
  }

  // Scanbeam table: the distinct heights, ascending.
  std::sort(t.ys, t.ys + t.n_ys);
  pr.sbt = t.ys;
  pr.sbt_n = std::unique(t.ys, t.ys + t.n_ys) - t.ys;
  return true;
}

// Works out which of the four quadrants around a crossing lie in the result and packs them as tr +
// 2*tl + 4*br + 8*bl. in[k] tells whether tr is inside polygon k, and each ^ with a bundle flag
// steps across an edge, so those flags must be 0 or 1. With e0 from the clip, e1 from the subject
// and ic = is = 1, an intersection gives 1, while a union gives 1 + 2 + 4 = 7.
int Reglas_Interseccion(int op, const EdgeNode* e0, const EdgeNode* e1) {
  int in[2];
  for (int k = CLIP; k <= SUBJ; ++k)
    in[k] = (e0->bundle[ABOVE][k] && !e0->bside[k]) || (e1->bundle[ABOVE][k] && e1->bside[k]) ||
            (!e0->bundle[ABOVE][k] && !e1->bundle[ABOVE][k] && e0->bside[k] && e1->bside[k]);
  const int a0c = e0->bundle[ABOVE][CLIP], a0s = e0->bundle[ABOVE][SUBJ];
  const int a1c = e1->bundle[ABOVE][CLIP], a1s = e1->bundle[ABOVE][SUBJ];
  const int ic = in[CLIP], is = in[SUBJ];
  int tr = 0, tl = 0, br = 0, bl = 0;
  switch (op) {
    case CLIP_DIFFERENCE:
    case CLIP_INTERSECTION:
      tr = ic && is;
      tl = (ic ^ a1c) && (is ^ a1s);
      br = (ic ^ a0c) && (is ^ a0s);
      bl = (ic ^ a1c ^ a0c) && (is ^ a1s ^ a0s);
      break;
    case CLIP_XOR:
      tr = ic ^ is;
      tl = ic ^ a1c ^ is ^ a1s;
      br = ic ^ a0c ^ is ^ a0s;
      bl = ic ^ a1c ^ a0c ^ is ^ a1s ^ a0s;
      break;
    case CLIP_UNION:
      tr = ic || is;
      tl = (ic ^ a1c) || (is ^ a1s);
      br = (ic ^ a0c) || (is ^ a0s);
      bl = (ic ^ a1c ^ a0c) || (is ^ a1s ^ a0s);
      break;
  }
  return tr + (tl << 1) + (br << 2) + (bl << 3);
}

void Anade_Arista_St_Cruces(EdgeNode* edge, double dy, Buffer<StNode>& st, long& head,
                            Buffer<ItNode>& it) {
  // Walk back from the newest node past every edge that the new one crosses
  // inside the beam.
  long despues = -1;  // node whose prev is the slot being considered (-1: head)
  long n = head;
  while (n >= 0) {
    // N refers into st, so st may grow only after the loop. The nodes are linked by index, which
    // stays right even if the elements move.
    const StNode& N = st[static_cast<size_t>(n)];
    const double den = (N.xt - N.xb) - (edge->xt - edge->xb);
    if (edge->xt >= N.xt || edge->dx == N.dx || std::fabs(den) <= kEpsilon) break;
    // r is the fraction of the beam's height at which both edges have the same x. For N going from
    // 0 to 10 and the new edge from 6 to 4, den = 12, r = 0.5, x = 5 and y = dy / 2.
    double r = (edge->xb - N.xb) / den;
    if (!(r >= 0.0)) r = 0.0;  // rounding (or NaN) must not leave the beam
    if (r > 1.0) r = 1.0;
    ItNode nodo;
    nodo.ie[0] = N.edge;
    nodo.ie[1] = edge;
    nodo.point.x = N.xb + r * (N.xt - N.xb);
    nodo.point.y = r * dy;
    nodo.seq = static_cast<long>(it.Num());
    it.Anade(nodo, "IT insertion");
    despues = n;
    n = N.prev;
  }
  StNode nuevo{edge, edge->xb, edge->xt, edge->dx, n};
  st.Anade(nuevo, "ST insertion");
  const long idx = static_cast<long>(st.Num()) - 1;
  if (despues < 0)
    head = idx;
  else
    st[static_cast<size_t>(despues)].prev = idx;
}

void Ordena_Intersecciones(Buffer<ItNode>& it) {
  // Lowest crossing first; seq keeps those at the same height in the order they were found.
  std::sort(it.Datos(), it.Datos() + it.Num(), [](const ItNode& a, const ItNode& b) {
    if (a.point.y != b.point.y) return a.point.y < b.point.y;
    return a.seq < b.seq;
  });
}

// Moves everything after e0 up to and including e1 in front of e0 and its bundle. If e0 heads a
// bundle, the tails before it travel with it: A, T, e0, e1, B becomes A, e1, T, e0, B. e0 must
// come before e1 in the list.
void Intercambia_Aet(EdgeNode*& aet, EdgeNode* e0, EdgeNode* e1) {
  EdgeNode* prev = e0->prev;
  EdgeNode* next = e1->next;
  if (next) next->prev = e0;
  if (e0->bstate[ABOVE] == BUNDLE_HEAD) {
    while (prev && prev->bstate[ABOVE] == BUNDLE_TAIL) prev = prev->prev;
  }
  if (!prev) {
    aet->prev = e1;
    e1->next = aet;
    aet = e0->next;
  } else {
    prev->next->prev = e1;
    e1->next = prev->next;
    prev->next = e0->next;
  }
  e0->next->prev = prev;
  e1->next->prev = e1;
  // Must stay last, because the lines above still reach the nodes that followed e0 through
  // e0->next.
  e0->next = next;
}

// ---------------------------------------------------------------- polygon output

namespace {

// Builds the output contours as chains of vertices running from v[LEFT] to v[RIGHT]; points are
// added at either end and two chains are joined by relinking, without copying. An edge refers to
// the contour it bounds through outp: BELOW is the one that arrives at the current height, ABOVE
// the one that goes on from it.
class Salida_Poligono {
 public:
  explicit Salida_Poligono(Arena& arena) : arena_(arena) {}

  // Frontera and Interseccion touch only the edges they are given.
  static constexpr bool kTraspasoDiferido = true;

  PolygonNode* Lista() const { return lista_; }

  void Inicio_Frontera() {
    // The Anade_Si_Nuevo methods compare only x, so px_ must be cleared before moving to another
    // height, or a new vertex with the same x would be dropped.
    px_ = -DBL_MAX;
    cf_ = nullptr;
  }

  void Frontera(EdgeNode* e, int clase, double x, double y) {
    switch (clase) {
      case 1:  // external maximum
        Anade_Si_Nuevo_Izquierda(cf_, x, y);
        Une_Derecha(cf_, e->outp[BELOW]);
        cf_ = nullptr;
        break;
      case 2:  // external left intermediate
        Anade_Izquierda(e->outp[BELOW], x, y);
        px_ = x;
        cf_ = e->outp[BELOW];
        break;
      case 4:  // external right intermediate
        Anade_Si_Nuevo_Derecha(cf_, x, y);
        e->outp[ABOVE] = cf_;
        cf_ = nullptr;
        break;
      case 5:  // right edge
        // A vertex is added only where the edge itself begins; an edge that merely passes through
        // this height would get a needless point on a straight line.
        if (e->bot.y == y) Anade_Derecha(e->outp[BELOW], x, y);
        e->outp[ABOVE] = e->outp[BELOW];
        px_ = x;
        break;
      case 6:  // internal maximum and minimum
        Anade_Si_Nuevo_Derecha(cf_, x, y);
        // The old contour is joined before Anade_Minimo_Local starts the new one at the same
        // point, and cf_ then carries the new one to the next call.
        Une_Izquierda(cf_, e->outp[BELOW]);
        e->outp[BELOW] = nullptr;
        Anade_Minimo_Local(e, x, y);
        cf_ = e->outp[ABOVE];
        break;
      case 7:  // internal minimum
      case 8:  // external minimum
        Anade_Minimo_Local(e, x, y);
        px_ = x;
        cf_ = e->outp[ABOVE];
        break;
      case 9:  // external maximum and minimum
        Anade_Si_Nuevo_Izquierda(cf_, x, y);
        Une_Derecha(cf_, e->outp[BELOW]);
        e->outp[BELOW] = nullptr;
        Anade_Minimo_Local(e, x, y);
        cf_ = e->outp[ABOVE];
        break;
      case 10:  // left edge
        if (e->bot.y == y) Anade_Izquierda(e->outp[BELOW], x, y);
        e->outp[ABOVE] = e->outp[BELOW];
        px_ = x;
        break;
      case 11:  // internal left intermediate
        Anade_Si_Nuevo_Izquierda(cf_, x, y);
        e->outp[ABOVE] = cf_;
        cf_ = nullptr;
        break;
      case 13:  // internal right intermediate
        Anade_Derecha(e->outp[BELOW], x, y);
        px_ = x;
        cf_ = e->outp[BELOW];
        e->outp[BELOW] = nullptr;
        break;
      case 14:  // internal maximum
        Anade_Si_Nuevo_Derecha(cf_, x, y);
        Une_Izquierda(cf_, e->outp[BELOW]);
        cf_ = nullptr;
        e->outp[BELOW] = nullptr;
        break;
      default:
        break;
    }
  }

  void Interseccion(EdgeNode* e0, EdgeNode* e1, int clase, double ix, double iy) {
    // Read before the switch, because Anade_Minimo_Local overwrites e0->outp[ABOVE]. The classes
    // are numbered as in Frontera; in 2, 4, 11 and 13 the contour of one edge passes to the other,
    // as the edges change places at the crossing.
    PolygonNode* p = e0->outp[ABOVE];
    PolygonNode* q = e1->outp[ABOVE];
    switch (clase) {
      case 1:
        if (p && q) {
          Anade_Izquierda(p, ix, iy);
          Une_Derecha(p, q);
          e0->outp[ABOVE] = e1->outp[ABOVE] = nullptr;
        }
        break;
      case 2:
        if (q) {
          Anade_Izquierda(q, ix, iy);
          e0->outp[ABOVE] = q;
          e1->outp[ABOVE] = nullptr;
        }
        break;
      case 4:
        if (p) {
          Anade_Derecha(p, ix, iy);
          e1->outp[ABOVE] = p;
          e0->outp[ABOVE] = nullptr;
        }
        break;
      case 6:
        if (p && q) {
          Anade_Derecha(p, ix, iy);
          Une_Izquierda(p, q);
          Anade_Minimo_Local(e0, ix, iy);
          e1->outp[ABOVE] = e0->outp[ABOVE];
        }
        break;
      case 7:
      case 8:
        Anade_Minimo_Local(e0, ix, iy);
        e1->outp[ABOVE] = e0->outp[ABOVE];
        break;
      case 9:
        if (p && q) {
          Anade_Izquierda(p, ix, iy);
          Une_Derecha(p, q);
          Anade_Minimo_Local(e0, ix, iy);
          e1->outp[ABOVE] = e0->outp[ABOVE];
        }
        break;
      case 11:
        if (p) {
          Anade_Izquierda(p, ix, iy);
          e1->outp[ABOVE] = p;
          e0->outp[ABOVE] = nullptr;
        }
        break;
      case 13:
        if (q) {
          Anade_Derecha(q, ix, iy);
          e0->outp[ABOVE] = q;
          e1->outp[ABOVE] = nullptr;
        }
        break;
      case 14:
        if (p && q) {
          Anade_Derecha(p, ix, iy);
          Une_Izquierda(p, q);
          e0->outp[ABOVE] = e1->outp[ABOVE] = nullptr;
        }
        break;
      default:
        break;
    }
  }

  // The contour that now holds p's chain (with path halving: joins stay cheap
  // however many contours are open).
  static PolygonNode* Proxy(PolygonNode* p) {
    // A contour that is its own proxy still holds its chain; an absorbed one points towards its
    // absorber. With a -> b -> c, the first step points a straight at c. Edges may go on referring
    // to absorbed contours, so additions and joins start here.
    while (p->proxy != p) {
      p->proxy = p->proxy->proxy;
      p = p->proxy;
    }
    return p;
  }

 private:
  void Anade_Minimo_Local(EdgeNode* e, double x, double y) {
    PolygonNode* p = arena_.Nuevo<PolygonNode>("polygon node creation");
    VertexNode* v = arena_.Nuevo<VertexNode>("vertex node creation");
    v->x = x;
    v->y = y;
    p->active = 1;
    p->hole = 0;
    // A single vertex is both ends of the new chain. Later walks stop at a null next, which no
    // method here sets, so it has to come from the node's initial state.
    p->v[LEFT] = p->v[RIGHT] = v;
    p->proxy = p;
    p->next = lista_;
    lista_ = p;
    e->outp[ABOVE] = p;
  }

  void Anade_Izquierda(PolygonNode* p, double x, double y) {
    if (!p) return;  // only on inconsistent rounding: nothing to extend
    p = Proxy(p);
    VertexNode* v = arena_.Nuevo<VertexNode>("vertex node creation");
    v->x = x;
    v->y = y;
    v->next = p->v[LEFT];
    p->v[LEFT] = v;
  }

  void Anade_Derecha(PolygonNode* p, double x, double y) {
    if (!p) return;
    p = Proxy(p);
    VertexNode* v = arena_.Nuevo<VertexNode>("vertex node creation");
    v->x = x;
    v->y = y;
    p->v[RIGHT]->next = v;
    p->v[RIGHT] = v;
  }

  void Anade_Si_Nuevo_Izquierda(PolygonNode* p, double x, double y) {
    if (x != px_) {
      Anade_Izquierda(p, x, y);
      px_ = x;
    }
  }

  void Anade_Si_Nuevo_Derecha(PolygonNode* p, double x, double y) {
    if (x != px_) {
      Anade_Derecha(p, x, y);
      px_ = x;
    }
  }

  // p's chain goes in front of q's; q's contour becomes a hole.
  void Une_Izquierda(PolygonNode* p, PolygonNode* q) {
    if (!p || !q) return;
    PolygonNode* pp = Proxy(p);
    PolygonNode* qp = Proxy(q);
    // Set even when both are the same contour, which is how a ring closes: then only the flag
    // changes and the contour stays active. Otherwise p = A-B and q = C-D become A-B-C-D, held by
    // q's contour, and p's is retired.
    qp->hole = 1;
    if (pp != qp) {
      pp->v[RIGHT]->next = qp->v[LEFT];
      qp->v[LEFT] = pp->v[LEFT];
      pp->active = 0;
      pp->proxy = qp;
    }
  }

  // p's chain goes after q's; q's contour becomes external.
  void Une_Derecha(PolygonNode* p, PolygonNode* q) {
    if (!p || !q) return;
    PolygonNode* pp = Proxy(p);
    PolygonNode* qp = Proxy(q);
    qp->hole = 0;
    if (pp != qp) {
      // The mirror image of Une_Izquierda: p = A-B and q = C-D become C-D-A-B, again held by q's
      // contour.
      qp->v[RIGHT]->next = pp->v[LEFT];
      qp->v[RIGHT] = pp->v[RIGHT];
      pp->active = 0;
      pp->proxy = qp;
    }
  }

  Arena& arena_;
  PolygonNode* lista_ = nullptr;  // newest first
  // The contour left open by one Frontera call for the next one along the same height; null when
  // none is open.
  PolygonNode* cf_ = nullptr;
  double px_ = -DBL_MAX;
};

// Fills the result from the open contours (newest first). The result is
// written only when it is complete.
void Cuenta_Contornos(PolygonNode* lista, double escala, ClipPolygon* r) {
  int32_t n = 0;
  for (PolygonNode* p = lista; p; p = p->next) {
    if (!p->active) continue;
    long cuenta = 0;
    for (VertexNode* v = p->v[LEFT]; v; v = v->next) ++cuenta;
    if (cuenta < 3 || cuenta > INT32_MAX) {
      p->active = 0;
    } else {
      // active changes meaning here, from a flag to the number of vertices, which the second pass
      // uses as the array size. Chains of fewer than 3 vertices are left out.
      p->active = static_cast<int>(cuenta);
      ++n;
    }
  }
  ClipPolygon res{0, nullptr, nullptr};
  if (n > 0) {
    try {
      res.hole = static_cast<int32_t*>(
          Gpc_Asigna(static_cast<size_t>(n) * sizeof(int32_t), "hole flag table creation"));
      res.contour = static_cast<ClipContour*>(
          Gpc_Asigna(static_cast<size_t>(n) * sizeof(ClipContour), "contour creation"));
      int32_t c = 0;
      for (PolygonNode* p = lista; p; p = p->next) {
        if (!p->active) continue;
        ClipContour& k = res.contour[c];
        k.num_vertices = 0;
        k.vertex = static_cast<ClipVertex*>(
            Gpc_Asigna(static_cast<size_t>(p->active) * sizeof(ClipVertex), "vertex creation"));
        k.num_vertices = p->active;
        res.hole[c] = p->hole;
        // Counted only once k.vertex is set: if the allocation above throws, Free_Polygon sees
        // just the finished contours and does not touch an uninitialised pointer.
        res.num_contours = ++c;
        // Fills from the back, so the left end of the chain comes last: A, B, C is stored as C, B,
        // A.
        long i = p->active - 1;
        for (VertexNode* v = p->v[LEFT]; v; v = v->next, --i) {
          k.vertex[i].x = v->x * escala;
          k.vertex[i].y = v->y * escala;
        }
      }
    } catch (...) {
      Free_Polygon(&res);
      throw;
    }
  }
  *r = res;
}

}  // namespace
}  // namespace gpc

// The new arrays belong to the caller, who releases them with Free_Polygon. Old arrays in *result
// are freed only when it is one of the inputs; otherwise they are overwritten. If an allocation
// fails during the sweep or the copying, the exception passes through: a separate result is
// untouched, while one that is an input has already been emptied.
void Clip_Polygons(int32_t op, ClipPolygon* subject, ClipPolygon* clip, ClipPolygon* result) {
  using namespace gpc;
  Preparacion pr;
  if (!Prepara(op, subject, clip, result, pr)) {
    *result = ClipPolygon{0, nullptr, nullptr};
    return;
  }
  Salida_Poligono out(pr.arena);
  Barrido(op, pr, out);
  Cuenta_Contornos(out.Lista(), pr.escala, result);
}
