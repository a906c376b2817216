#include "Tiras_triangulos.h"

#include <climits>
#include <cstdlib>
#include <new>

#include "Gpc_interno.h"

namespace gpc {
namespace {

enum { LED = 10, ILI = 11, IMX = 14 };

// Strips under construction reuse PolygonNode: active counts the vertices,
// v[] are the heads of the left and right lists, cola[] their tails.
class Salida_Tiras {
 public:
  explicit Salida_Tiras(Arena& arena) : arena_(arena) {}

  PolygonNode* Lista() const { return lista_; }

  void Inicio_Frontera() {
    cf_ = nullptr;
    cft_ = 0;
  }

  void Frontera(EdgeNode* e, int clase, double x, double y) {
    switch (clase) {
      case 8:  // external minimum
        Nueva_Tira(e, x, y);
        cf_ = e;
        break;
      case 4:  // external right intermediate
        e->outp[ABOVE] = cf_ ? cf_->outp[ABOVE] : nullptr;
        if (cf_ && x != cf_->xb) Vertice(e, ABOVE, RIGHT, x, y);
        cf_ = nullptr;
        break;
      case 2:  // external left intermediate
        Vertice(e, BELOW, LEFT, x, y);
        e->outp[ABOVE] = nullptr;
        cf_ = e;
        break;
      case 1:  // external maximum
        // The apex is already in the strip only when the carried edge belongs
        // to this strip: another strip may start at the same x.
        if (!cf_ || x != cf_->xb || cf_->outp[BELOW] != e->outp[BELOW])
          Vertice(e, BELOW, RIGHT, x, y);
        e->outp[ABOVE] = nullptr;
        cf_ = nullptr;
        break;
      case 7:  // internal minimum
        Reabre_Izquierda(y);
        e->outp[ABOVE] = cf_ ? cf_->outp[ABOVE] : nullptr;
        Vertice(e, ABOVE, RIGHT, x, y);
        break;
      case 11:  // internal left intermediate
        Nueva_Tira(e, x, y);
        cf_ = e;
        cft_ = ILI;
        break;
      case 13:  // internal right intermediate
        Reabre_Izquierda(y);
        Vertice(e, BELOW, RIGHT, x, y);
        e->outp[ABOVE] = nullptr;
        break;
      case 14:  // internal maximum
        Vertice(e, BELOW, LEFT, x, y);
        e->outp[ABOVE] = nullptr;
        cft_ = IMX;
        break;
      case 6:  // internal maximum and minimum
        Vertice(e, BELOW, LEFT, x, y);
        e->outp[ABOVE] = cf_ ? cf_->outp[ABOVE] : nullptr;
        if (cf_ && x != cf_->xb) Vertice(cf_, ABOVE, RIGHT, x, y);
        cf_ = e;
        break;
      case 9:  // external maximum and minimum
        Vertice(e, BELOW, RIGHT, x, y);
        e->outp[ABOVE] = nullptr;
        Nueva_Tira(e, x, y);
        cf_ = e;
        break;
      case 10:  // left edge
        if (e->bot.y == y) Vertice(e, BELOW, LEFT, x, y);
        e->outp[ABOVE] = e->outp[BELOW];
        cf_ = e;
        cft_ = LED;
        break;
      case 5:  // right edge
        e->outp[ABOVE] = cf_ ? cf_->outp[ABOVE] : nullptr;
        if (cft_ == LED && cf_) {
          if (cf_->bot.y == y) {
            Vertice(e, BELOW, RIGHT, x, y);
          } else if (e->bot.y == y) {
            Vertice(cf_, BELOW, LEFT, cf_->xb, y);
            Vertice(e, BELOW, RIGHT, x, y);
          }
        } else {
          Vertice(e, BELOW, RIGHT, x, y);
          Vertice(e, ABOVE, RIGHT, x, y);
        }
        cf_ = nullptr;
        break;
      default:
        break;
    }
  }

  void Interseccion(EdgeNode* e0, EdgeNode* e1, int clase, double ix, double iy) {
    PolygonNode* p = e0->outp[ABOVE];
    PolygonNode* q = e1->outp[ABOVE];
    double px = 0, nx = 0;
    EdgeNode* P = nullptr;
    EdgeNode* N = nullptr;
    switch (clase) {
      case 8:  // external minimum
        Nueva_Tira(e1, ix, iy);
        e0->outp[ABOVE] = e1->outp[ABOVE];
        break;
      case 4:  // external right intermediate
        if (p) {
          P = Anterior(e0, iy, px);
          Intermedio(P, px, e0, ix, iy, e0, e1);
        }
        break;
      case 2:  // external left intermediate
        if (q) {
          N = Siguiente(e1, iy, nx);
          Intermedio(e1, ix, N, nx, iy, e1, e0);
        }
        break;
      case 1:  // external maximum
        if (p && q) {
          Vertice(e0, ABOVE, LEFT, ix, iy);
          e0->outp[ABOVE] = e1->outp[ABOVE] = nullptr;
        }
        break;
      case 7:  // internal minimum
        P = Anterior(e0, iy, px);
        Vertice(P, ABOVE, LEFT, px, iy);
        N = Siguiente(e1, iy, nx);
        Vertice(N, ABOVE, RIGHT, nx, iy);
        Nueva_Tira(P, px, iy);
        Minimo_Interno(e0, e1, P, N, ix, iy, nx);
        break;
      case 11:  // internal left intermediate
        if (p) {
          N = Siguiente(e1, iy, nx);
          Intermedio(e0, ix, N, nx, iy, e0, e1);
        }
        break;
      case 13:  // internal right intermediate
        if (q) {
          P = Anterior(e0, iy, px);
          Intermedio(P, px, e1, ix, iy, e1, e0);
        }
        break;
      case 14:  // internal maximum
        if (p && q) {
          Vertice(e0, ABOVE, RIGHT, ix, iy);
          Vertice(e1, ABOVE, LEFT, ix, iy);
          e0->outp[ABOVE] = e1->outp[ABOVE] = nullptr;
          P = Anterior(e0, iy, px);
          Vertice(P, ABOVE, LEFT, px, iy);
          Nueva_Tira(P, px, iy);
          N = Siguiente(e1, iy, nx);
          Vertice(N, ABOVE, RIGHT, nx, iy);
          if (N) N->outp[ABOVE] = P ? P->outp[ABOVE] : nullptr;
          Vertice(N, ABOVE, RIGHT, nx, iy);
        }
        break;
      case 6:  // internal maximum and minimum
        if (p && q) {
          Vertice(e0, ABOVE, RIGHT, ix, iy);
          Vertice(e1, ABOVE, LEFT, ix, iy);
          P = Anterior(e0, iy, px);
          Vertice(P, ABOVE, LEFT, px, iy);
          Nueva_Tira(P, px, iy);
          N = Siguiente(e1, iy, nx);
          Vertice(N, ABOVE, RIGHT, nx, iy);
          Minimo_Interno(e0, e1, P, N, ix, iy, nx);
        }
        break;
      case 9:  // external maximum and minimum
        if (p && q) {
          Vertice(e0, ABOVE, LEFT, ix, iy);
          Nueva_Tira(e1, ix, iy);
          e0->outp[ABOVE] = e1->outp[ABOVE];
        }
        break;
      default:
        break;
    }
  }

 private:
  // An intermediate crossing: the strip of `de` gets its left vertex on `izq`
  // and its right one on `der`, then goes on along `a`. A strip keeps its left
  // and right vertices in two lists, so the two sides may be added in any order.
  void Intermedio(EdgeNode* izq, double x_izq, EdgeNode* der, double x_der, double y, EdgeNode* de,
                  EdgeNode* a) {
    Vertice(izq, ABOVE, LEFT, x_izq, y);
    Vertice(der, ABOVE, RIGHT, x_der, y);
    a->outp[ABOVE] = de->outp[ABOVE];
    de->outp[ABOVE] = nullptr;
  }

  // The end of an internal minimum once P (the edge before e0 that builds a
  // strip) has a new strip: e1 joins P's, e0 starts one that N (after e1) shares.
  void Minimo_Interno(EdgeNode* e0, EdgeNode* e1, EdgeNode* P, EdgeNode* N, double ix, double iy, double nx) {
    e1->outp[ABOVE] = P ? P->outp[ABOVE] : nullptr;
    Vertice(e1, ABOVE, RIGHT, ix, iy);
    Nueva_Tira(e0, ix, iy);
    if (N) N->outp[ABOVE] = e0->outp[ABOVE];
    Vertice(N, ABOVE, RIGHT, nx, iy);
  }

  // After a left edge, an internal minimum or right intermediate starts a new
  // strip on that left edge.
  void Reabre_Izquierda(double y) {
    if (cft_ != LED || !cf_) return;
    if (cf_->bot.y != y) Vertice(cf_, BELOW, LEFT, cf_->xb, y);
    Nueva_Tira(cf_, cf_->xb, y);
  }

  static double X_En(const EdgeNode* e, double y) {
    if (std::isfinite(e->dx)) return e->bot.x + e->dx * (y - e->bot.y);
    return e->bot.x + (e->top.x - e->bot.x) * ((y - e->bot.y) / (e->top.y - e->bot.y));
  }

  // The nearest edge before / after e that is building a strip, and its x at y.
  static EdgeNode* Anterior(EdgeNode* e, double y, double& x) {
    EdgeNode* d = e->prev;
    while (d && !d->outp[ABOVE]) d = d->prev;
    if (d) x = X_En(d, y);
    return d;
  }
  static EdgeNode* Siguiente(EdgeNode* e, double y, double& x) {
    EdgeNode* d = e->next;
    while (d && !d->outp[ABOVE]) d = d->next;
    if (d) x = X_En(d, y);
    return d;
  }

  void Anade_Vertice_Tira(PolygonNode* t, int lado, double x, double y) {
    VertexNode* v = arena_.Nuevo<VertexNode>("tristrip vertex creation");
    v->x = x;
    v->y = y;
    if (t->cola[lado])
      t->cola[lado]->next = v;
    else
      t->v[lado] = v;
    t->cola[lado] = v;
    ++t->active;
  }

  void Vertice(EdgeNode* e, int s, int lado, double x, double y) {
    if (e && e->outp[s]) Anade_Vertice_Tira(e->outp[s], lado, x, y);
  }

  void Nueva_Tira(EdgeNode* e, double x, double y) {
    if (!e) return;
    PolygonNode* t = arena_.Nuevo<PolygonNode>("tristrip node creation");
    Anade_Vertice_Tira(t, LEFT, x, y);
    *cola_ = t;
    cola_ = &t->next;
    e->outp[ABOVE] = t;
  }

  Arena& arena_;
  PolygonNode* lista_ = nullptr;  // in order of creation
  PolygonNode** cola_ = &lista_;
  EdgeNode* cf_ = nullptr;
  int cft_ = 0;
};

void Cuenta_Tiras(PolygonNode* lista, double escala, ClipTristrip* r) {
  int32_t n = 0;
  for (PolygonNode* t = lista; t; t = t->next)
    if (t->active > 2) ++n;
  ClipTristrip res{0, nullptr};
  if (n > 0) {
    try {
      res.strip = static_cast<ClipContour*>(
          Gpc_Asigna(static_cast<size_t>(n) * sizeof(ClipContour), "tristrip list creation"));
      int32_t s = 0;
      for (PolygonNode* t = lista; t; t = t->next) {
        if (t->active <= 2) continue;
        ClipContour& k = res.strip[s];
        k.num_vertices = 0;
        k.vertex = static_cast<ClipVertex*>(
            Gpc_Asigna(static_cast<size_t>(t->active) * sizeof(ClipVertex), "tristrip creation"));
        k.num_vertices = t->active;
        res.num_strips = ++s;
        // Left 1, right 1, left 2, right 2 ...; the longer side continues alone.
        VertexNode* lv = t->v[LEFT];
        VertexNode* rv = t->v[RIGHT];
        int32_t i = 0;
        while (lv || rv) {
          if (lv) {
            k.vertex[i++] = {lv->x * escala, lv->y * escala};
            lv = lv->next;
          }
          if (rv) {
            k.vertex[i++] = {rv->x * escala, rv->y * escala};
            rv = rv->next;
          }
        }
      }
    } catch (...) {
      Free_Tristrip(&res);
      throw;
    }
  }
  *r = res;
}

}  // namespace
}  // namespace gpc

void Clip_Tristrips(int32_t op, ClipPolygon* subject, ClipPolygon* clip, ClipTristrip* result) {
  using namespace gpc;
  Preparacion pr;
  if (!Prepara(op, subject, clip, nullptr, pr)) {
    *result = ClipTristrip{0, nullptr};
    return;
  }
  Salida_Tiras out(pr.arena);
  Barrido(op, pr, out);
  Cuenta_Tiras(out.Lista(), pr.escala, result);
}

void Polygon_To_Tristrips(ClipPolygon* polygon, ClipTristrip* result) {
  ClipPolygon vacio{0, nullptr, nullptr};
  Clip_Tristrips(CLIP_DIFFERENCE, polygon, &vacio, result);
}

void Free_Tristrip(ClipTristrip* t) {
  if (!t) return;
  if (t->strip) {
    for (int32_t s = 0; s < t->num_strips; ++s) std::free(t->strip[s].vertex);
  }
  std::free(t->strip);
  t->num_strips = 0;
  t->strip = nullptr;
}

// ---------------------------------------------------------------- text form

namespace {

// A count: a whole number from 0 to INT32_MAX.
bool Lee_Cuenta(FILE* f, int32_t& n) {
  long long v = 0;
  if (std::fscanf(f, "%lld", &v) != 1 || v < 0 || v > INT32_MAX) return false;
  n = static_cast<int32_t>(v);
  return true;
}

// Grows a malloc'd array so that it holds at least `n` elements.
template <class T>
void Asegura(T*& a, size_t& cap, size_t n, const char* item) {
  if (n <= cap) return;
  size_t nueva = cap ? cap : 16;
  while (nueva < n) nueva *= 2;
  T* d = static_cast<T*>(Gpc_Asigna(nueva * sizeof(T), item));
  for (size_t i = 0; i < cap; ++i) d[i] = a[i];
  std::free(a);
  a = d;
  cap = nueva;
}

}  // namespace

bool Read_Polygon(FILE* f, bool hole_flags, ClipPolygon* p) {
  ClipPolygon res{0, nullptr, nullptr};
  bool ok = false;
  try {
    int32_t nc = 0;
    if (Lee_Cuenta(f, nc)) {
      // Arrays grow as contours are read, so a damaged count fails at the end
      // of the text instead of asking for a huge block first.
      size_t cap_c = 0, cap_h = 0;
      ok = true;
      for (int32_t c = 0; c < nc && ok; ++c) {
        Asegura(res.contour, cap_c, static_cast<size_t>(c) + 1, "contour creation");
        Asegura(res.hole, cap_h, static_cast<size_t>(c) + 1, "hole flag array creation");
        ClipContour& k = res.contour[c];
        k.num_vertices = 0;
        k.vertex = nullptr;
        res.hole[c] = 0;
        res.num_contours = c + 1;
        int32_t nv = 0;
        int hueco = 0;
        ok = Lee_Cuenta(f, nv) && (!hole_flags || std::fscanf(f, "%d", &hueco) == 1);
        res.hole[c] = hueco;
        size_t cap_v = 0;
        for (int32_t i = 0; i < nv && ok; ++i) {
          Asegura(k.vertex, cap_v, static_cast<size_t>(i) + 1, "vertex creation");
          ok = std::fscanf(f, "%lf %lf", &k.vertex[i].x, &k.vertex[i].y) == 2;
          if (ok) k.num_vertices = i + 1;
        }
      }
    }
  } catch (...) {
    Free_Polygon(&res);
    *p = res;
    throw;
  }
  if (!ok) Free_Polygon(&res);
  if (ok && res.num_contours == 0) {
    std::free(res.hole);
    std::free(res.contour);
    res.hole = nullptr;
    res.contour = nullptr;
  }
  *p = res;
  return ok;
}

bool Write_Polygon(FILE* f, bool hole_flags, const ClipPolygon* p) {
  const int32_t nc = (p && p->contour) ? p->num_contours : 0;
  std::fprintf(f, "%d\n", std::max<int32_t>(nc, 0));
  for (int32_t c = 0; c < nc; ++c) {
    const ClipContour& k = p->contour[c];
    const int32_t nv = k.vertex ? std::max<int32_t>(k.num_vertices, 0) : 0;
    std::fprintf(f, "%d\n", nv);
    if (hole_flags) std::fprintf(f, "%d\n", p->hole ? p->hole[c] : 0);
    for (int32_t i = 0; i < nv; ++i)
      std::fprintf(f, "% .*lf % .*lf\n", 15, k.vertex[i].x, 15, k.vertex[i].y);
  }
  return std::ferror(f) == 0;
}

void Add_Contour(ClipPolygon* p, const ClipContour* contour, int32_t hole) {
  const int32_t n = p->contour ? std::max<int32_t>(p->num_contours, 0) : 0;
  if (n == INT32_MAX) gpc::Arena::Fallo("contour addition");
  const size_t m = static_cast<size_t>(n) + 1;
  const int32_t nv = (contour->vertex && contour->num_vertices > 0) ? contour->num_vertices : 0;
  // Every block is obtained before anything changes, so a failure leaves the
  // polygon as it was.
  int32_t* huecos = static_cast<int32_t*>(Gpc_Asigna(m * sizeof(int32_t), "contour hole addition"));
  ClipContour* contornos = nullptr;
  ClipVertex* vertices = nullptr;
  try {
    contornos = static_cast<ClipContour*>(Gpc_Asigna(m * sizeof(ClipContour), "contour addition"));
    vertices = static_cast<ClipVertex*>(
        Gpc_Asigna(static_cast<size_t>(nv) * sizeof(ClipVertex), "contour addition"));
  } catch (...) {
    std::free(huecos);
    std::free(contornos);
    throw;
  }
  for (int32_t c = 0; c < n; ++c) {
    huecos[c] = p->hole ? p->hole[c] : 0;
    contornos[c] = p->contour[c];  // the vertex arrays move over
  }
  for (int32_t i = 0; i < nv; ++i) vertices[i] = contour->vertex[i];
  huecos[n] = hole;
  contornos[n].num_vertices = nv;
  contornos[n].vertex = vertices;
  std::free(p->hole);
  std::free(p->contour);
  p->hole = huecos;
  p->contour = contornos;
  p->num_contours = n + 1;
}
