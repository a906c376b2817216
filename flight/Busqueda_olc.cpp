#include "Busqueda_olc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

#include "Monitor_proc.h"
#include "Optimizacion_olc.h"
#include "Punt_grados.h"

namespace olc {
namespace {

constexpr double kRad = 3.141592653589793 * (1.0 / 180.0);
constexpr double kRadioTierra = 6371000.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Each bound is widened by this much per leg, so that rounding never lets a
// computed distance break the triangle inequality the bounds rest on.
constexpr double kHolgura = 0.001;
constexpr double kHolguraC = kHolgura / kRadioTierra;
// The ellipsoid lengths of the quadrilateral's legs against the sphere's:
// well inside these factors anywhere on the earth.
constexpr double kElipsoideMax = 1.01, kElipsoideMin = 0.99;
constexpr double kPi = 3.141592653589793;
// The ellipsoid's initial bearing of a leg against the sphere's from the same
// coordinates: within 0.0034 radians (legs of 50 m to 1,500 km up to 80
// degrees of latitude), well inside this many; shorter legs and the polar
// caps tell nothing about their turns here.
constexpr double kErrorRumbo = 0.02;
constexpr double kTramoRumbo = 50.0;
// Legs of a convex quadrilateral against its diagonals: at most 2 on the
// sphere; 1 % more for a course convex on the ellipsoid whose turns the
// sphere sees a little otherwise.
constexpr double kConvexo = 2.02;
constexpr double kLatitudRumbo = 80.0 * kRad;
// An FAI triangle's longest leg against the other two, 0.44 / 0.56 (every
// leg at least 28 %), a little over for rounding.
constexpr double kLadoFai = 11.0 / 14.0 * (1 + 1e-9);

bool Cancelado(TMonitorProc* m) { return m && m->Cancelado(); }

void Texto(TMonitorProc* m, const char* texto) {
  if (m) m->Pon_Texto(texto);
}

// Unit vectors of the fixes. The chord form keeps the great-circle distance
// exact to the millimetre on short legs too, where the cosine form loses
// decimetres; the bounds need the triangle inequality on computed values.
class TGeometria {
 public:
  explicit TGeometria(const TVolCoordsSinCos& t) : t_(t) {
    const int n = t.N();
    x_.resize(size_t(n));
    y_.resize(size_t(n));
    z_.resize(size_t(n));
    ex_.resize(size_t(n));
    ey_.resize(size_t(n));
    nz_.resize(size_t(n));
    double lon_min = kInf, lon_max = -kInf;
    for (int i = 0; i < n; ++i) {
      lon_min = std::min(lon_min, t.P(i).Grados.x);
      lon_max = std::max(lon_max, t.P(i).Grados.x);
      const double f = t.P(i).Grados.y * kRad, l = t.P(i).Grados.x * kRad;
      x_[size_t(i)] = std::cos(f) * std::cos(l);
      y_[size_t(i)] = std::cos(f) * std::sin(l);
      z_[size_t(i)] = std::sin(f);
      // East (-sin l, cos l, 0) and north (-sin f cos l, -sin f sin l, cos f).
      ex_[size_t(i)] = -std::sin(l);
      ey_[size_t(i)] = std::cos(l);
      nz_[size_t(i)] = std::cos(f);
    }
    // The ellipsoid's bearing takes the longitudes' plain difference: a leg
    // across the antimeridian points the other way there.
    rumbos_ = lon_max - lon_min < 180;
  }
  // Whether the sphere's bearings may stand for the ellipsoid's.
  bool Rumbos() const { return rumbos_; }
  int N() const { return int(x_.size()); }
  // The initial bearing on the sphere from a towards b, clockwise from north.
  double Rumbo(int a, int b) const {
    const size_t i = size_t(a), j = size_t(b);
    const double este = x_[j] * ex_[i] + y_[j] * ey_[i];
    // The north vector's horizontal part is -sin f times the east vector
    // turned back a quarter: (-sin f cos l, -sin f sin l).
    const double norte = -z_[i] * (x_[j] * ey_[i] - y_[j] * ex_[i]) + z_[j] * nz_[i];
    return std::atan2(este, norte);
  }
  // The latitude of a fix, in radians.
  double Latitud(int a) const { return std::asin(std::clamp(z_[size_t(a)], -1.0, 1.0)); }
  // The chord between two fixes through the unit sphere.
  double C(int a, int b) const {
    const double dx = x_[size_t(a)] - x_[size_t(b)], dy = y_[size_t(a)] - y_[size_t(b)],
                 dz = z_[size_t(a)] - z_[size_t(b)];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  double D(int a, int b) const {
    const double dx = x_[size_t(a)] - x_[size_t(b)], dy = y_[size_t(a)] - y_[size_t(b)],
                 dz = z_[size_t(a)] - z_[size_t(b)];
    const double h = 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
    return 2 * kRadioTierra * std::asin(h < 1 ? h : 1);
  }
  const TVolCoordsSinCos& Tabla() const { return t_; }

 private:
  const TVolCoordsSinCos& t_;
  std::vector<double> x_, y_, z_, ex_, ey_, nz_;
  bool rumbos_ = false;
};

// Whether four legs whose bearings lie within w[q] of b[q] can make the four
// turns of a quadrilateral that turns one way (`Sentido_Giro`): each turn,
// the difference of two bearings brought into -pi..pi, of one sign. Their sum
// is a whole number of turns, since the differences of a closed course add
// up to nothing: 2 pi (or 4 pi, every turn a half turn) one way, -2 pi (or 0,
// every turn none) the other.
bool Giros_Posibles(const double* b, const double* w) {
  constexpr double kTol = 1e-9;
  for (int signo : {1, -1}) {
    double suma_lo = 0, suma_hi = 0;
    bool posible = true;
    for (int q = 0; q < 4 && posible; ++q) {
      double c = b[q] - b[(q + 1) % 4];
      c = std::remainder(c, 2 * kPi);
      const double h = w[q] + w[(q + 1) % 4];
      // The turns of this sign reachable from c - h .. c + h.
      const double t_lo = signo > 0 ? 0 : -kPi, t_hi = signo > 0 ? kPi : 0;
      double lo = kInf, hi = -kInf;
      if (h >= kPi) {
        lo = t_lo;
        hi = t_hi;
      } else {
        for (int k = -1; k <= 1; ++k) {
          const double a = std::max(c - h + 2 * kPi * k, t_lo), z = std::min(c + h + 2 * kPi * k, t_hi);
          if (a <= z + kTol) {
            lo = std::min(lo, a);
            hi = std::max(hi, z);
          }
        }
      }
      if (lo > hi) posible = false;
      suma_lo += lo;
      suma_hi += hi;
    }
    if (!posible) continue;
    for (double vueltas : {0.0, 2 * kPi, 4 * kPi})
      if (suma_lo - kTol <= signo * vueltas && signo * vueltas <= suma_hi + kTol) return true;
  }
  return false;
}

// Windows of fixes halved down to single fixes. A window's centre is its
// middle fix and its radius the distance of its farthest fix from it, so
// every fix of it lies within the radius of the centre.
struct TNodo {
  int lo, hi, centro, hijo;  // hijo: first of two children, -1 on a single fix
  double radio;
  bool Hoja() const { return hijo < 0; }
  int Ancho() const { return hi - lo + 1; }
};

class TArbol {
 public:
  explicit TArbol(const TGeometria& g) {
    const int n = g.N();
    nodos.reserve(size_t(2 * n));
    nodos.push_back({0, n - 1, 0, -1, 0});
    // Breadth first: children always come after their parent.
    for (size_t k = 0; k < nodos.size(); ++k) {
      const int lo = nodos[k].lo, hi = nodos[k].hi, c = lo + (hi - lo) / 2;
      nodos[k].centro = c;
      double r = 0;
      for (int i = lo; i <= hi; ++i) r = std::max(r, g.D(c, i));
      nodos[k].radio = r;
      if (lo < hi) {
        nodos[k].hijo = int(nodos.size());
        nodos.push_back({lo, c, 0, -1, 0});
        nodos.push_back({c + 1, hi, 0, -1, 0});
      }
    }
  }
  std::vector<TNodo> nodos;
};

// ---------------------------------------------------------------------------
// The gap: the closest start at or before a fix and finish at or after another

class TGaps {
 public:
  TGaps(const TGeometria& g, const TArbol& a) : g_(g), a_(a.nodos) {
    // A window's radius as a chord of the unit sphere: an arc is never
    // shorter than its chord.
    radio_c_.resize(a_.size());
    for (size_t k = 0; k < a_.size(); ++k) radio_c_[k] = a_[k].radio / kRadioTierra;
    // A table over blocks of fixes bounds the gap from below where the
    // search still works on wide windows.
    const int n = g.N();
    bloque_ = std::max(1, (n + kBloques - 1) / kBloques);
    m_ = (n + bloque_ - 1) / bloque_;
    // A block is one group of fixes around its middle one, or two when a
    // jump between two of its fixes makes most of its radius.
    struct Grupo {
      int centro;
      double radio;
    };
    auto grupo = [&](int lo, int hi) {
      Grupo r{lo + (hi - lo) / 2, 0};
      for (int i = lo; i <= hi; ++i) r.radio = std::max(r.radio, g.D(r.centro, i));
      return r;
    };
    std::vector<Grupo> grupos(size_t(2 * m_));
    std::vector<int> num(size_t(m_), 1);
    for (int b = 0; b < m_; ++b) {
      const int lo = b * bloque_, hi = std::min(n - 1, lo + bloque_ - 1);
      Grupo& uno = grupos[size_t(2 * b)];
      uno = grupo(lo, hi);
      int j = -1;
      double salto = 0;
      for (int i = lo; i < hi; ++i)
        if (const double d = g.D(i, i + 1); d > salto) {
          salto = d;
          j = i;
        }
      if (j >= 0 && 2 * salto >= uno.radio) {
        const Grupo dos = grupo(j + 1, hi);
        uno = grupo(lo, j);
        grupos[size_t(2 * b + 1)] = dos;
        num[size_t(b)] = 2;
      }
    }
    auto cota = [&](int x, int y) {
      double v = kInf;
      for (int p = 0; p < num[size_t(x)]; ++p)
        for (int q = 0; q < num[size_t(y)]; ++q) {
          const Grupo& a = grupos[size_t(2 * x + p)];
          const Grupo& b = grupos[size_t(2 * y + q)];
          v = std::min(v, g.D(a.centro, b.centro) - a.radio - b.radio - kHolgura);
        }
      return std::max(0.0, v);
    };
    tabla_.assign(size_t(m_) * size_t(m_), 0);
    // tabla[x][y] = least lower bound over blocks X <= x and Y >= y (x <= y).
    for (int x = 0; x < m_; ++x)
      for (int y = m_ - 1; y >= x; --y) {
        double v = 0;
        if (x != y) v = cota(x, y);
        if (x > 0) v = std::min(v, T(x - 1, y));
        if (y < m_ - 1) v = std::min(v, T(x, y + 1));
        T(x, y) = v;
      }
  }

  int Bloque() const { return bloque_; }

  // A lower bound of the gap for a start at or before a and a finish at or
  // after c (a < c), from the block table.
  double Cota(int a, int c) const { return T(a / bloque_, c / bloque_); }

  // The least distance between a fix at or before a and one at or after c,
  // with its two fixes, when it is at most `tope`; otherwise some bound of
  // it above `tope` (s and f then say nothing). A course asks only whether
  // its gap lets it close and beat the best: pairs of windows whose bound
  // passes that limit are never opened.
  double Exacto(int a, int c, double tope, int& s, int& f) {
    const uint64_t clave = uint64_t(uint32_t(a)) << 32 | uint32_t(c);
    auto it = memo_.find(clave);
    if (it != memo_.end()) {
      const Hallado& h = it->second;
      if (h.exacto || h.d > tope) {
        s = h.s;
        f = h.f;
        return h.d;
      }
    }
    double mejor = g_.D(a, c);
    s = a;
    f = c;
    // The gap only shrinks as the start may come earlier or the finish later:
    // a recent answer for a start at or after a and a finish at or before c
    // bounds this one from below, and one whose pair also fits here is this
    // one. A recent pair that fits gives the search its first candidate.
    double suelo = 0;
    for (int q = 0; q < nrecientes_; ++q) {
      const Reciente& r = recientes_[size_t(q)];
      if (r.a >= a && r.c <= c) {
        if ((r.exacto && r.s <= a && r.f >= c) || r.d > tope) {
          s = r.s;
          f = r.f;
          return r.d;
        }
        suelo = std::max(suelo, r.d);
      }
      if (r.exacto && r.s <= a && r.f >= c && r.d < mejor) {
        mejor = r.d;
        s = r.s;
        f = r.f;
      }
    }
    // The search compares chords through the earth, which grow with the
    // distance and keep the triangle inequality: an arc sine only for each
    // nearer pair found, none for the bounds.
    double mejor_c = g_.C(s, f), apartado_c = kInf;
    const double tope_c =
        tope >= kPi * kRadioTierra ? kInf : 2 * std::sin(tope / (2 * kRadioTierra)) * (1 + 1e-12) + 1e-15;
    pila_.clear();
    if (mejor > suelo) pila_.push_back({0, 0, 0});
    while (!pila_.empty()) {
      const Par p = pila_.back();
      pila_.pop_back();
      if (p.cota >= mejor_c) continue;
      if (mejor <= suelo) break;
      if (p.cota > tope_c) {
        apartado_c = std::min(apartado_c, p.cota);
        continue;
      }
      const TNodo& x = a_[size_t(p.x)];
      const TNodo& y = a_[size_t(p.y)];
      if (x.Hoja() && y.Hoja()) {
        const double d = g_.C(x.lo, y.lo);
        if (d < mejor_c) {
          mejor_c = d;
          s = x.lo;
          f = y.lo;
          mejor = g_.D(s, f);
        }
        continue;
      }
      // Split the wider of the two (a single fix cannot be split).
      const bool parte_x = !x.Hoja() && (y.Hoja() || x.radio >= y.radio);
      Par h[2];
      int nh = 0;
      for (int q = 0; q < 2; ++q) {
        const int cx = parte_x ? x.hijo + q : p.x, cy = parte_x ? p.y : y.hijo + q;
        const TNodo& nx = a_[size_t(cx)];
        const TNodo& ny = a_[size_t(cy)];
        if (nx.lo > a || ny.hi < c) continue;
        const double cota =
            std::max(0.0, g_.C(nx.centro, ny.centro) - radio_c_[size_t(cx)] - radio_c_[size_t(cy)] - kHolguraC);
        if (cota < mejor_c) h[nh++] = {cx, cy, cota};
      }
      // The nearer pair is searched first.
      if (nh == 2 && h[0].cota < h[1].cota) std::swap(h[0], h[1]);
      for (int q = 0; q < nh; ++q) pila_.push_back(h[q]);
    }
    // Every pair left aside lies beyond the limit, as a chord and so as an
    // arc: when the nearest found is within it, it is the nearest of all.
    const bool exacto = mejor <= tope;
    const double apartado = apartado_c == kInf ? kInf : 2 * kRadioTierra * std::asin(std::min(1.0, apartado_c / 2));
    const double d =
        exacto ? mejor : std::max(suelo, std::min(mejor, std::max(apartado, std::nextafter(tope, kInf))));
    memo_[clave] = {d, s, f, exacto};
    recientes_[size_t(proximo_)] = {a, c, d, s, f, exacto};
    proximo_ = (proximo_ + 1) % kRecientes;
    nrecientes_ = std::min(nrecientes_ + 1, kRecientes);
    return d;
  }

 private:
  static constexpr int kBloques = 512;
  static constexpr int kRecientes = 16;
  struct Par {
    int x, y;
    double cota;
  };
  struct Hallado {
    double d;
    int s, f;
    bool exacto;  // else d is only a bound above the limit it was asked for
  };
  double& T(int x, int y) { return tabla_[size_t(x) * size_t(m_) + size_t(y)]; }
  double T(int x, int y) const { return tabla_[size_t(x) * size_t(m_) + size_t(y)]; }
  const TGeometria& g_;
  const std::vector<TNodo>& a_;
  int bloque_ = 1, m_ = 1;
  std::vector<double> tabla_;
  std::vector<Par> pila_;
  std::vector<double> radio_c_;
  std::unordered_map<uint64_t, Hallado> memo_;
  struct Reciente {
    int a, c;
    double d;
    int s, f;
    bool exacto;
  };
  std::array<Reciente, kRecientes> recientes_{};
  int nrecientes_ = 0, proximo_ = 0;
};

// ---------------------------------------------------------------------------
// Closed courses: branch and bound over boxes of windows, one per turnpoint

class TBuscaCerrado {
 public:
  TBuscaCerrado(const TGeometria& g, const TArbol& a, TGaps& gaps, int k, bool fai, bool con_gap, double limite,
                TMonitorProc* m)
      : g_(g), n_(a.nodos), gaps_(gaps), k_(k), fai_(fai), con_gap_(con_gap), limite_(limite), monitor_(m) {}

  // False when cancelled; `hallado` tells whether any course qualified.
  bool Busca() {
    Caja raiz;
    for (int q = 0; q < k_; ++q) raiz.v[q] = 0;
    raiz.cota = Cota(raiz);
    if (raiz.cota > -kInf) cola_.push(raiz);
    int64_t vueltas = 0;
    while (!cola_.empty()) {
      const Caja c = cola_.top();
      if (hallado && c.cota <= mejor_.Valor) break;
      cola_.pop();
      if ((++vueltas & 255) == 0) {
        if (Cancelado(monitor_)) return false;
        if (monitor_ && hallado && c.cota > 0) monitor_->Posicion = int32_t(1000 * std::max(0.0, mejor_.Valor) / c.cota);
      }
      int ancho = 0;
      for (int q = 0; q < k_; ++q) ancho = std::max(ancho, n_[size_t(c.v[q])].Ancho());
      // Narrow boxes are searched depth first at once: that finds good
      // courses early and keeps the queue of wide boxes short.
      if (ancho <= kProfundo) {
        if (!Profundiza(c)) return false;
        continue;
      }
      int lo[4], hi[4];
      if (!Rangos(c, lo, hi)) continue;
      // A course through the centres keeps the best found close to the
      // optimum from the start, which prunes most boxes early.
      Centros(c, lo, hi);
      Caja h[2];
      const int nh = Parte(c, h);
      for (int q = 0; q < nh; ++q) cola_.push(h[q]);
    }
    return true;
  }

  bool hallado = false;
  const TCursoCerrado& Mejor() const { return mejor_; }

 private:
  static constexpr int kProfundo = 512;
  struct Caja {
    double cota = 0;
    int v[4] = {0, 0, 0, 0};
    bool operator<(const Caja& o) const { return cota < o.cota; }
  };

  // The two halves of the box's widest window that can still beat the best.
  int Parte(const Caja& c, Caja* h) {
    int q_max = -1;
    double r_max = -1;
    for (int q = 0; q < k_; ++q) {
      const TNodo& w = n_[size_t(c.v[q])];
      if (!w.Hoja() && w.radio > r_max) {
        r_max = w.radio;
        q_max = q;
      }
    }
    if (q_max < 0) return 0;
    int nh = 0;
    for (int i = 0; i < 2; ++i) {
      Caja hija = c;
      hija.v[q_max] = n_[size_t(c.v[q_max])].hijo + i;
      hija.cota = Cota(hija);
      if (hija.cota > -kInf && (!hallado || hija.cota > mejor_.Valor)) h[nh++] = hija;
    }
    return nh;
  }

  // Every course of a box, depth first; false when cancelled.
  bool Profundiza(const Caja& raiz) {
    pila_.clear();
    pila_.push_back(raiz);
    int64_t vueltas = 0;
    while (!pila_.empty()) {
      const Caja c = pila_.back();
      pila_.pop_back();
      if (hallado && c.cota <= mejor_.Valor) continue;
      if ((++vueltas & 4095) == 0 && Cancelado(monitor_)) return false;
      int lo[4], hi[4];
      if (!Rangos(c, lo, hi)) continue;
      int64_t combinaciones = 1;
      for (int q = 0; q < k_; ++q) combinaciones *= hi[q] - lo[q] + 1;
      if (combinaciones <= 64) {
        Enumera(lo, hi);
        continue;
      }
      Caja h[2];
      const int nh = Parte(c, h);
      // The more promising half on top.
      if (nh == 2 && h[0].cota > h[1].cota) std::swap(h[0], h[1]);
      for (int q = 0; q < nh; ++q) pila_.push_back(h[q]);
    }
    return true;
  }

  // The index ranges the turnpoints can take in a box, in strictly
  // increasing track order; false when the box holds no such course.
  bool Rangos(const Caja& c, int* lo, int* hi) const {
    for (int q = 0; q < k_; ++q) {
      lo[q] = n_[size_t(c.v[q])].lo;
      hi[q] = n_[size_t(c.v[q])].hi;
    }
    for (int q = 1; q < k_; ++q) lo[q] = std::max(lo[q], lo[q - 1] + 1);
    for (int q = k_ - 2; q >= 0; --q) hi[q] = std::min(hi[q], hi[q + 1] - 1);
    for (int q = 0; q < k_; ++q)
      if (lo[q] > hi[q]) return false;
    return true;
  }

  // The most any course of the box can score; -inf when none qualifies.
  double Cota(const Caja& c) {
    int lo[4], hi[4];
    if (!Rangos(c, lo, hi)) return -kInf;
    double u[4], l[4], dc[4];
    const int tramos = k_ == 2 ? 1 : k_;
    for (int q = 0; q < tramos; ++q) {
      const TNodo& a = n_[size_t(c.v[q])];
      const TNodo& b = n_[size_t(c.v[(q + 1) % k_])];
      const double d = dc[q] = g_.D(a.centro, b.centro);
      u[q] = d + a.radio + b.radio + kHolgura;
      l[q] = std::max(0.0, d - a.radio - b.radio - kHolgura);
    }
    double p_max = 0, p_min = 0, u_min = kInf;
    for (int q = 0; q < tramos; ++q) {
      p_max += u[q];
      p_min += l[q];
      u_min = std::min(u_min, u[q]);
    }
    if (k_ == 2) {
      p_max *= 2;
      p_min *= 2;
    }
    if (fai_ && k_ == 3) {
      // Every leg at least 28 % of the perimeter: no leg can be shorter than
      // that share of the least perimeter, and the shortest caps the rest.
      if (u_min < 0.28 * p_min) return -kInf;
      p_max = std::min(p_max, u_min / 0.28);
      // Nor can a leg be longer than 44 %, 11/14 of the other two: windows
      // in a line (out and back along a ridge) hold no FAI triangle however
      // wide their legs' bounds.
      for (int q = 0; q < 3; ++q)
        if (l[q] > kLadoFai * (u[(q + 1) % 3] + u[(q + 2) % 3])) return -kInf;
    }
    if (k_ == 4 && u_min * kElipsoideMax < 0.15 * p_min * kElipsoideMin) return -kInf;
    // A convex quadrilateral's legs are at most twice its diagonals (each leg
    // is shorter than the way through where the diagonals cross): crossed
    // courses, whose diagonals are short, get a bound of their own.
    if (k_ == 4) {
      double diagonales = 0;
      for (int q = 0; q < 2; ++q) {
        const TNodo& a = n_[size_t(c.v[q])];
        const TNodo& z = n_[size_t(c.v[q + 2])];
        diagonales += g_.D(a.centro, z.centro) + a.radio + z.radio + kHolgura;
      }
      p_max = std::min(p_max, kConvexo * diagonales);
    }
    // Windows whose legs cannot turn one way (the crossed and folded courses
    // that the legs' bound alone would let through) hold no quadrilateral.
    if (k_ == 4) {
      double b[4], w[4];
      for (int q = 0; q < 4; ++q) {
        const TNodo& a = n_[size_t(c.v[q])];
        const TNodo& z = n_[size_t(c.v[(q + 1) % 4])];
        b[q] = g_.Rumbo(a.centro, z.centro);
        w[q] = Holgura_Rumbo(a.centro, a.radio, z.radio, dc[q]);
      }
      if (!Giros_Posibles(b, w)) return -kInf;
    }
    if (!con_gap_) return p_max;
    const TNodo& w0 = n_[size_t(c.v[0])];
    const TNodo& wk = n_[size_t(c.v[k_ - 1])];
    // The block table first: the exact gap costs a search of its own.
    double gap = gaps_.Cota(hi[0], lo[k_ - 1]);
    if (gap > limite_ * p_max || (hallado && p_max - gap <= mejor_.Valor)) return -kInf;
    if (w0.Ancho() <= gaps_.Bloque() && wk.Ancho() <= gaps_.Bloque()) {
      int s, f;
      // A gap over this would leave every course open or not above the best.
      const double tope = std::min(limite_ * p_max, hallado ? p_max - mejor_.Valor : kInf);
      gap = gaps_.Exacto(hi[0], lo[k_ - 1], tope, s, f);
      if (gap > tope) return -kInf;
    }
    return p_max - gap;
  }

  // How far the bearing of any leg from a fix within ra of a towards one
  // within rb of a fix d away may lie from the sphere's bearing between the
  // two (kPi: anywhere). The far end's shift turns the leg by at most
  // asin(r / d), r = ra + rb; the start's shift turns its meridian by at
  // most ra tan(latitude) over the earth's radius; each widened by 2 % for
  // the sphere's curvature over the window, and the ellipsoid's own error.
  double Holgura_Rumbo(int a, double ra, double rb, double d) const {
    const double r = ra + rb;
    if (!g_.Rumbos() || d < kTramoRumbo + r || r >= 0.9 * d) return kPi;
    const double lat = std::fabs(g_.Latitud(a)) + ra / kRadioTierra;
    if (lat > kLatitudRumbo) return kPi;
    return std::min(kPi, 1.02 * (std::asin(r / d) + ra / kRadioTierra * std::tan(lat)) + kErrorRumbo);
  }

  // Tries the course through the windows' centres (when in track order).
  void Centros(const Caja& c, const int* lo, const int* hi) {
    int t[4];
    for (int q = 0; q < k_; ++q) t[q] = std::clamp(n_[size_t(c.v[q])].centro, lo[q], hi[q]);
    for (int q = 1; q < k_; ++q)
      if (t[q] <= t[q - 1]) return;
    Evalua(t);
  }

  // Every course of a small box.
  void Enumera(const int* lo, const int* hi) {
    int t[4];
    Enumera(0, lo, hi, t);
  }
  void Enumera(int q, const int* lo, const int* hi, int* t) {
    if (q == k_) {
      Evalua(t);
      return;
    }
    for (int i = q == 0 ? lo[0] : std::max(lo[q], t[q - 1] + 1); i <= hi[q]; ++i) {
      t[q] = i;
      Enumera(q + 1, lo, hi, t);
    }
  }

  // Scores one course exactly: legs on the search's sphere, the FAI and
  // closing rules also on the claim's own distance so that a course taken
  // here is never refused by the claim.
  void Evalua(const int* t) {
    const TVolCoordsSinCos& tabla = g_.Tabla();
    double p = 0;
    if (k_ == 2) {
      p = 2 * g_.D(t[0], t[1]);
    } else {
      double leg[4];
      for (int q = 0; q < k_; ++q) {
        leg[q] = g_.D(t[q], t[(q + 1) % k_]);
        p += leg[q];
      }
      if (fai_ && k_ == 3) {
        for (int q = 0; q < 3; ++q)
          if (0.28 * p > leg[q]) return;
        // The claim's distances cost most: only for a course that could be
        // the best.
        if (hallado && p <= mejor_.Valor) return;
        double pm = 0, lm[3];
        for (int q = 0; q < 3; ++q) pm += lm[q] = Distancia_Circulo(tabla.P(t[q]), tabla.P(t[(q + 1) % 3]));
        for (int q = 0; q < 3; ++q)
          if (0.28 * pm > lm[q]) return;
      }
      // A leg that is short of 15 % on the sphere by more than the two
      // models differ is short on the ellipsoid too.
      if (k_ == 4) {
        for (int q = 0; q < 4; ++q)
          if (leg[q] * kElipsoideMax < 0.15 * p * kElipsoideMin) return;
        if (p > kConvexo * (g_.D(t[0], t[2]) + g_.D(t[1], t[3])) + kHolgura) return;
      }
    }
    if (hallado && p <= mejor_.Valor) return;
    double gap = 0, valor = p;
    int s = t[0], f = t[k_ - 1];
    if (con_gap_) {
      const double cota = gaps_.Cota(t[0], t[k_ - 1]);
      if (cota > limite_ * p || (hallado && p - cota <= mejor_.Valor)) return;
      const double tope = std::min(limite_ * p, hallado ? p - 1e-6 * t[0] / g_.N() - mejor_.Valor : kInf);
      gap = gaps_.Exacto(t[0], t[k_ - 1], tope, s, f);
      if (gap > tope) return;
      valor = p - gap;
      if (hallado && valor <= mejor_.Valor) return;
      if (gap > limite_ * p) return;
      if (limite_ < kInf) {
        const double gm = Distancia_Circulo(tabla.P(s), tabla.P(f));
        double pm = 0;
        if (k_ == 2)
          pm = 2 * Distancia_Circulo(tabla.P(t[0]), tabla.P(t[1]));
        else
          for (int q = 0; q < k_; ++q) pm += Distancia_Circulo(tabla.P(t[q]), tabla.P(t[(q + 1) % k_]));
        if (gm > limite_ * pm) return;
      }
    }
    // Courses of the same score (repeated positions) go to the earliest
    // first turnpoint, as a plain loop over the fixes would have it: a
    // micrometre is far below any difference of distances that counts.
    valor -= 1e-6 * t[0] / g_.N();
    if (hallado && valor <= mejor_.Valor) return;
    // The quadrilateral's turns and legs on the ellipsoid cost most: they are
    // checked last, only for a course that would be the best.
    if (k_ == 4 && !Cuadrilatero_Valido(t)) return;
    hallado = true;
    for (int q = 0; q < 4; ++q) mejor_.Puntos[q] = q < k_ ? t[q] : -1;
    mejor_.Inicio = s;
    mejor_.Fin = f;
    mejor_.Perimetro = p;
    mejor_.Gap = gap;
    mejor_.Valor = valor;
  }

  // Convex and turning one way, every leg at least 15 % (ellipsoid legs).
  bool Cuadrilatero_Valido(const int* t) const {
    // Turns of both signs on the sphere, each farther from nought and from a
    // half turn than the two models' bearings differ, are turns of both signs
    // on the ellipsoid: no need to solve it.
    double b[4], w[4];
    for (int q = 0; q < 4; ++q) {
      const int a = t[q], z = t[(q + 1) % 4];
      b[q] = g_.Rumbo(a, z);
      w[q] = !g_.Rumbos() || g_.D(a, z) < kTramoRumbo || std::fabs(g_.Latitud(a)) > kLatitudRumbo ? kPi : kErrorRumbo;
    }
    if (!Giros_Posibles(b, w)) return false;
    const TVolCoordsSinCos& tabla = g_.Tabla();
    double d[4], r[4];
    for (int q = 0; q < 4; ++q)
      if (!tabla.P(t[q]).Grados.Distancia_Rumbo(tabla.P(t[(q + 1) % 4]).Grados, d[q], r[q])) return false;
    const int s = Sentido_Giro(r[0], r[1]);
    for (int q = 1; q < 4; ++q)
      if (Sentido_Giro(r[q], r[(q + 1) % 4]) != s) return false;
    const double total = d[0] + d[1] + d[2] + d[3];
    for (double x : d)
      if (x < 0.15 * total) return false;
    return true;
  }

  const TGeometria& g_;
  const std::vector<TNodo>& n_;
  TGaps& gaps_;
  const int k_;
  const bool fai_, con_gap_;
  const double limite_;
  TMonitorProc* monitor_;
  std::priority_queue<Caja> cola_;
  std::vector<Caja> pila_;
  TCursoCerrado mejor_;
};

}  // namespace

bool Busca_Curso_Cerrado(const TVolCoordsSinCos& tabla, int k, bool fai, bool con_gap, double limite,
                         TMonitorProc* monitor, TCursoCerrado& curso) {
  if (k < 2 || k > 4 || tabla.N() < k) return false;
  if (monitor) {
    monitor->Total = 1000;
    monitor->Posicion = 0;
  }
  // First the windows and their bounds, then the search among them.
  Texto(monitor, "First step...");
  const TGeometria g(tabla);
  const TArbol a(g);
  TGaps gaps(g, a);
  if (Cancelado(monitor)) return false;
  Texto(monitor, "Second step...");
  TBuscaCerrado b(g, a, gaps, k, fai, con_gap, con_gap ? limite : kInf, monitor);
  if (!b.Busca()) return false;
  if (!b.hallado && con_gap && limite < kInf) {
    // No course closes within the limit: the best open one still tells the
    // pilot what the flight holds (the claim marks it as not closed).
    TBuscaCerrado abierta(g, a, gaps, k, fai, true, kInf, monitor);
    if (!abierta.Busca()) return false;
    if (!abierta.hallado) return false;
    curso = abierta.Mejor();
    return true;
  }
  if (!b.hallado) return false;
  curso = b.Mejor();
  return true;
}

// ---------------------------------------------------------------------------
// Free flight: the longest chain, one leg more at each stage
//
// best[m][j], the longest chain of m legs ending at fix j, is the most of
// best[m-1][i] + d(i, j) over the fixes i at least 2 before j. Over a window
// X of fixes ending at fix e, best[m-1][i] + d(i, j) <= U(X) + d(e, j) with
// U(X) >= best[m-1][i] + d(i, e) for its fixes; U of a window follows from
// its halves by the triangle inequality. The bound is exact on a straight
// stretch, so a window is opened only where a fix of it can still beat the
// best chain found for j.

bool Busca_Libre(const TVolCoordsSinCos& tabla, int puntos, TMonitorProc* monitor, int* c) {
  const int n = tabla.N();
  const int legs = puntos - 1;
  if (legs < 1 || legs > 10 || n < 2 * legs + 1) return false;
  if (monitor) {
    monitor->Total = legs * n;
    monitor->Posicion = 0;
  }
  Texto(monitor, "Free Flight first step...");
  const TGeometria g(tabla);
  const TArbol arbol(g);
  const std::vector<TNodo>& nodos = arbol.nodos;
  std::vector<double> previo(size_t(n), 0.0), actual(size_t(n), -kInf), u(nodos.size());
  std::vector<std::vector<int>> desde(size_t(legs), std::vector<int>(size_t(n), -1));
  std::vector<int> pila;
  for (int m = 1; m <= legs; ++m) {
    if (m == 2) Texto(monitor, "Free Flight second step...");
    for (size_t x = nodos.size(); x-- > 0;) {
      const TNodo& w = nodos[x];
      if (w.Hoja())
        u[x] = previo[size_t(w.lo)];
      else {
        const TNodo& izq = nodos[size_t(w.hijo)];
        u[x] = std::max(u[size_t(w.hijo)] + g.D(izq.hi, w.hi) + kHolgura, u[size_t(w.hijo + 1)]);
      }
    }
    std::vector<int>& de = desde[size_t(m - 1)];
    int anterior = -1;
    for (int j = 0; j < n; ++j) {
      if ((j & 255) == 0) {
        if (Cancelado(monitor)) return false;
        if (monitor) monitor->Posicion = (m - 1) * n + j;
      }
      actual[size_t(j)] = -kInf;
      const int tope = j - 2;
      if (tope < 0) continue;
      // The fix that served j - 1 usually serves j: it starts the bound.
      double mejor = -kInf;
      int arg = -1;
      for (int i : {anterior, tope}) {
        if (i < 0 || i > tope || previo[size_t(i)] == -kInf) continue;
        const double v = previo[size_t(i)] + g.D(i, j);
        if (v > mejor) {
          mejor = v;
          arg = i;
        }
      }
      pila.clear();
      pila.push_back(0);
      while (!pila.empty()) {
        const int x = pila.back();
        pila.pop_back();
        const TNodo& w = nodos[size_t(x)];
        if (w.lo > tope || u[size_t(x)] == -kInf) continue;
        if (w.Hoja()) {
          const double v = previo[size_t(w.lo)] + g.D(w.lo, j);
          if (v > mejor || (v == mejor && w.lo < arg)) {
            mejor = v;
            arg = w.lo;
          }
          continue;
        }
        if (u[size_t(x)] + g.D(w.hi, j) <= mejor) continue;
        // The window nearer j in time goes on top: it usually holds the best.
        pila.push_back(w.hijo);
        pila.push_back(w.hijo + 1);
      }
      actual[size_t(j)] = mejor;
      de[size_t(j)] = arg;
      anterior = arg;
    }
    std::swap(previo, actual);
  }
  int fin = -1;
  double mejor = -kInf;
  for (int j = 0; j < n; ++j)
    if (previo[size_t(j)] > mejor) {
      mejor = previo[size_t(j)];
      fin = j;
    }
  if (fin < 0 || mejor == -kInf) return false;
  c[legs] = fin;
  for (int m = legs; m >= 1; --m) c[m - 1] = desde[size_t(m - 1)][size_t(c[m])];
  for (int q = 0; q < legs; ++q)
    if (c[q] < 0 || c[q + 1] - c[q] < 2) return false;
  return true;
}

}  // namespace olc
