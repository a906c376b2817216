#include "Reductor_puntos_tracks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "Datums.h"
#include "Polilineas.h"
#include "Punt_utm.h"
#include "Vol_gps.h"

// ---------------------------------------------------------------- source

int TOrigenPuntos::Num_Puntos() const {
  if (Track) return Track->Num_Puntos();
  return Polilinea ? Polilinea->Num_Puntos() : 0;
}

const TPuntoCoord& TOrigenPuntos::Coord(int i) const {
  if (Track) return Track->Punto(i).Coord;
  return Polilinea->Punto(i);
}

// A track's points are changed under its writer lock: drawing and the
// proximity table read them from other threads.
void TOrigenPuntos::Borra_Punto(int i) {
  if (Track) {
    TThreadBlockElem bloqueo(Track, true);
    Track->Puntos.Borra_Elem(i);
  } else if (Polilinea) {
    Polilinea->Puntos.Borra_Elem(i);
  }
}

namespace {

// Deleting one by one would move the whole tail for every point; this keeps
// the listed records in one sweep. A block stays a block (only the kept
// records are copied); in pointer mode the kept records keep their addresses.
template <class T>
void Conserva(VectorQ<T>& v, const std::vector<int32_t>& conservar) {
  const int32_t n = v.Num_Elems();
  if (int64_t(conservar.size()) >= n) return;
  if (v.Es_Contiguo()) {
    VectorQ<T> nuevo(0, 0, true);
    if (!conservar.empty()) nuevo.Reserva(int32_t(conservar.size()), true);
    for (int32_t i : conservar) nuevo.Nuevo_Elem() = v.Elem(i);
    v.Intercambia(nuevo);
    return;
  }
  int32_t j = 0;
  for (int32_t i : conservar) {
    if (i != j) v.Intercambia_Elems(j, i);
    ++j;
  }
  while (v.Num_Elems() > j) v.Borra_Elem(v.Num_Elems() - 1);
}

}  // namespace

void TOrigenPuntos::Conserva_Puntos(const std::vector<int32_t>& conservar) {
  if (Track) {
    TThreadBlockElem bloqueo(Track, true);
    Conserva(Track->Puntos, conservar);
  } else if (Polilinea) {
    Conserva(Polilinea->Puntos, conservar);
  }
}

void TOrigenPuntos::Marca_Modificado() {
  if (Track)
    Track->Marca_Modificado();
  else if (Polilinea)
    Polilinea->Marca_Modificado();
}

// ---------------------------------------------------------------- metrics

namespace reductor_puntos {

double Rumbo_Vector(const vector2D& v) {
  if (std::fabs(v.x) > 0.1 || std::fabs(v.y) > 0.1) return std::atan2(v.y, v.x);
  return 0;
}

void Metricas(double rumbo_a, double long_a, double rumbo_b, double long_b, double& angulo, double& longitud) {
  constexpr double pi = std::numbers::pi;
  double d = rumbo_a - rumbo_b;
  while (d > pi) d -= 2 * pi;
  while (d < -pi) d += 2 * pi;
  angulo = std::fabs(d);
  longitud = (long_a + long_b) * 0.5;
}

bool Es_Repetido(const TPuntoCoord& a, const TPuntoCoord& b) {
  if (!b.Es_Valida()) return true;
  // A fix after a gap in reception is a position of its own.
  if (!a.Es_Valida()) return false;
  double d;
  try {
    // On the ellipsoid: the spherical formula reads 0 below about 0.3 m and
    // could not tell 0.2 m from nothing.
    d = a.Distancia(b, 3);
  } catch (...) {
    return false;
  }
  return d >= 0 && d < Distancia_Repetido;
}

uint64_t Clave_Orden(double x) {
  if (std::isnan(x)) return 0;
  if (x == 0) x = 0;
  const uint64_t b = std::bit_cast<uint64_t>(x);
  return (b >> 63) ? ~b : (b | (uint64_t(1) << 63));
}

void TOrdenSeleccion::Ordena(const Claves& claves, plat::Vector_Grande<int32_t>& orden) {
  const int32_t m = int32_t(claves.size());
  orden.resize(size_t(m));
  for (int32_t i = 0; i < m; ++i) orden[size_t(i)] = i;
  std::sort(orden.begin(), orden.end(), [&claves](int32_t a, int32_t b) {
    return claves[size_t(a)] != claves[size_t(b)] ? claves[size_t(a)] > claves[size_t(b)] : a < b;
  });
  bool empates = false;
  for (int32_t p = 1; p < m && !empates; ++p)
    empates = claves[size_t(orden[size_t(p)])] == claves[size_t(orden[size_t(p - 1)])];
  if (!empates) return;

  // Equal keys: the sort takes each group of equal keys, when its turn comes,
  // in the order of the positions its members then hold, and every swap sends
  // the record it displaces to the chosen record's old position. Replaying the
  // swaps group by group gives the same arrangement in linear time.
  pos_.resize(size_t(m));
  en_.resize(size_t(m));
  for (int32_t i = 0; i < m; ++i) pos_[size_t(i)] = en_[size_t(i)] = i;
  int32_t p = 0;
  while (p < m) {
    const uint64_t k = claves[size_t(orden[size_t(p)])];
    int32_t q = p + 1;
    while (q < m && claves[size_t(orden[size_t(q)])] == k) ++q;
    if (q - p > 1)
      std::sort(orden.begin() + p, orden.begin() + q,
                [this](int32_t x, int32_t y) { return pos_[size_t(x)] < pos_[size_t(y)]; });
    for (int32_t s = p; s < q; ++s) {
      const int32_t e = orden[size_t(s)];
      const int32_t de = pos_[size_t(e)];
      if (de != s) {
        const int32_t x = en_[size_t(s)];
        en_[size_t(de)] = x;
        pos_[size_t(x)] = de;
        en_[size_t(s)] = e;
        pos_[size_t(e)] = s;
      }
    }
    p = q;
  }
}

namespace {
constexpr int Bits_Cubo = 11;
constexpr int32_t Num_Cubos = 1 << Bits_Cubo;
// Below this the whole order costs less than the buckets.
constexpr int32_t Minimo_Cubos = 4096;
}  // namespace

void TOrdenSeleccion::Prepara(const Claves& claves) {
  claves_ = &claves;
  m_ = int32_t(claves.size());
  dados_ = 0;
  completo_ = false;
  if (m_ < Minimo_Cubos) {
    Ordena(claves, orden_);
    completo_ = true;
    return;
  }
  // The walk seldom goes far (a pass marks a quarter of the points at most),
  // so the keys are only dealt into buckets of their leading bits here, and
  // each bucket is sorted when the walk reaches it.
  uint64_t lo = claves[0], hi = claves[0];
  for (uint64_t c : claves) {
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  base_ = lo;
  desplaza_ = std::max(0, int(std::bit_width(hi - lo)) - Bits_Cubo);
  inicio_.assign(size_t(Num_Cubos) + 1, 0u);
  for (uint64_t c : claves) ++inicio_[size_t((c - lo) >> desplaza_) + 1];
  for (int32_t d = 0; d < Num_Cubos; ++d) inicio_[size_t(d) + 1] += inicio_[size_t(d)];
  cubos_.resize(size_t(m_));
  std::vector<uint32_t> escribe(inicio_.begin(), inicio_.end() - 1);
  for (int32_t i = 0; i < m_; ++i) cubos_[escribe[size_t((claves[size_t(i)] - lo) >> desplaza_)]++] = i;
  cubo_ = -1;
  cursor_ = fin_ = 0;
}

bool TOrdenSeleccion::Siguiente_Cubo() {
  const Claves& k = *claves_;
  while (++cubo_ < Num_Cubos) {
    const int32_t ini = int32_t(inicio_[size_t(cubo_)]), fin = int32_t(inicio_[size_t(cubo_) + 1]);
    if (ini == fin) continue;
    std::sort(cubos_.begin() + ini, cubos_.begin() + fin,
              [&k](int32_t a, int32_t b) { return k[size_t(a)] < k[size_t(b)]; });
    for (int32_t i = ini + 1; i < fin; ++i)
      if (k[size_t(cubos_[size_t(i)])] == k[size_t(cubos_[size_t(i) - 1])]) {
        // Equal keys: where they end depends on the whole sort. The walk so
        // far had none, so it is the same in the whole order.
        Ordena(k, orden_);
        completo_ = true;
        return true;
      }
    cursor_ = ini;
    fin_ = fin;
    return true;
  }
  return false;
}

bool TOrdenSeleccion::Siguiente(int32_t& indice) {
  while (!completo_ && cursor_ == fin_)
    if (!Siguiente_Cubo()) return false;
  if (completo_) {
    if (dados_ >= m_) return false;
    indice = orden_[size_t(m_ - 1 - dados_++)];
    return true;
  }
  indice = cubos_[size_t(cursor_++)];
  ++dados_;
  return true;
}

void Orden_Seleccion(const std::vector<double>& claves, std::vector<int32_t>& orden) {
  TOrdenSeleccion::Claves k(claves.size());
  for (size_t i = 0; i < claves.size(); ++i) k[i] = Clave_Orden(claves[i]);
  plat::Vector_Grande<int32_t> o;
  TOrdenSeleccion().Ordena(k, o);
  orden.assign(o.begin(), o.end());
}

}  // namespace reductor_puntos

using namespace reductor_puntos;

static vector2D Vector_Seguro(const TPuntoCoord& a, const TPuntoCoord& b) {
  vector2D v(0, 0);
  try {
    if (!a.Vector_Metros(b, v)) v = vector2D(0, 0);
  } catch (...) {
    v = vector2D(0, 0);
  }
  return v;
}

TPuntReduce::TPuntReduce(const TOrigenPuntos& origen, int indice) : Indice(indice) {
  const vector2D a = Vector_Seguro(origen.Coord(indice - 1), origen.Coord(indice));
  const vector2D b = Vector_Seguro(origen.Coord(indice), origen.Coord(indice + 1));
  Metricas(Rumbo_Vector(a), a.Modulo(), Rumbo_Vector(b), b.Modulo(), Angulo, Longitud);
}

bool TPuntReduce::Se_Puede_Marcar() const {
  return !(Anterior && Anterior->Marcado) && !(Siguiente && Siguiente->Marcado);
}

// ---------------------------------------------------------------- reducer

namespace {

// The working state of the shape passes. Points are converted to UTM once;
// every pass works on the list of surviving points (with their UTM positions)
// and the headings and lengths of the segments between them, and only the
// segments that a deletion joins are worked out again. The source itself is
// touched once, at the end. Memory is kept lean: on a million points fresh
// pages cost more than the arithmetic.
class TPasadas {
 public:
  TPasadas(const TOrigenPuntos& origen, plat::Vector_Grande<int32_t>&& vivos) : act_(std::move(vivos)) {
    const size_t n = act_.size();
    x_.resize(n);
    y_.resize(n);
    zona_.assign(n, TZonaUTM());
    for (size_t r = 0; r < n; ++r) {
      const TPuntoCoord& c = origen.Coord(act_[r]);
      if (!c.Es_Valida_Grados()) continue;
      TPuntoUTM u;
      try {
        if (!c.A_UTM(u)) continue;
      } catch (...) {
        continue;
      }
      x_[r] = u.x;
      y_[r] = u.y;
      zona_[r] = u.Zona;
    }
    rumbo_.resize(n > 0 ? n - 1 : 0);
    long_.resize(rumbo_.size());
    for (size_t j = 0; j + 1 < n; ++j) Segmento(j, j, j + 1);
  }

  int32_t Num() const { return int32_t(act_.size()); }
  const plat::Vector_Grande<int32_t>& Activos() const { return act_; }

  // One pass: by angle (true) or by length.
  void Pasada(bool por_angulo, int32_t objetivo) {
    const int32_t n = Num();
    const int32_t k = std::min(n / 4, n - objetivo);
    if (k <= 0 || n < 3) return;
    const size_t m = size_t(n) - 2;
    claves_.resize(m);
    for (size_t c = 0; c < m; ++c) {
      double angulo, longitud;
      Metricas(rumbo_[c], long_[c], rumbo_[c + 1], long_[c + 1], angulo, longitud);
      claves_[c] = Clave_Orden(por_angulo ? angulo : longitud);
    }
    orden_.Prepara(claves_);
    marcado_.assign(m, 0);
    int32_t marcados = 0, c;
    while (marcados < k && orden_.Siguiente(c)) {
      if ((c > 0 && marcado_[size_t(c) - 1]) || (size_t(c) + 1 < m && marcado_[size_t(c) + 1])) continue;
      marcado_[size_t(c)] = 1;
      ++marcados;
    }
    // Candidate c is point c + 1; the ends are never candidates and no two
    // neighbours are marked, so a deleted point's neighbours both stay.
    size_t j = 1;
    for (size_t q = 1; q < size_t(n); ++q) {
      if (q < size_t(n) - 1 && marcado_[q - 1]) continue;
      const bool contiguo = !(q >= 2 && marcado_[q - 2]);
      act_[j] = act_[q];
      x_[j] = x_[q];
      y_[j] = y_[q];
      zona_[j] = zona_[q];
      if (contiguo) {
        rumbo_[j - 1] = rumbo_[q - 1];
        long_[j - 1] = long_[q - 1];
      } else {
        Segmento(j - 1, j - 1, j);
      }
      ++j;
    }
    act_.resize(j);
    x_.resize(j);
    y_.resize(j);
    zona_.resize(j);
    rumbo_.resize(j - 1);
    long_.resize(j - 1);
  }

 private:
  // Segment s runs from list position a to b: the plane vector in a's zone.
  void Segmento(size_t s, size_t a, size_t b) {
    vector2D v(0, 0);
    if (zona_[a].Numero != 0 && zona_[b].Numero != 0) {
      if (zona_[a].Iguales(zona_[b])) {
        v = vector2D(x_[b] - x_[a], y_[b] - y_[a]);
      } else {
        try {
          if (!TPuntoUTM(x_[a], y_[a], zona_[a]).Vector(TPuntoUTM(x_[b], y_[b], zona_[b]), v)) v = vector2D(0, 0);
        } catch (...) {
          v = vector2D(0, 0);
        }
      }
    }
    rumbo_[s] = Rumbo_Vector(v);
    long_[s] = v.Modulo();
  }

  plat::Vector_Grande<int32_t> act_;  // source indices of the surviving points
  plat::Vector_Grande<double> x_, y_;
  plat::Vector_Grande<TZonaUTM> zona_;  // zone 0: no position
  plat::Vector_Grande<double> rumbo_, long_;
  TOrdenSeleccion::Claves claves_;
  plat::Vector_Grande<uint8_t> marcado_;
  TOrdenSeleccion orden_;
};

// Es_Repetido, but a pair whose latitudes alone are clearly more than the
// limit apart skips the ellipsoid formula: no meridian arc is shorter than
// at the equator, a(1 - e2) per radian.
class TRepetidos {
 public:
  TRepetidos() {
    try {
      const TDatum& d = Lista_Datums.Datum(0);
      if (d.a > 0 && d.e2 >= 0 && d.e2 < 1) radio_min_ = d.a * (1 - d.e2);
    } catch (...) {
      radio_min_ = 0;
    }
  }
  bool operator()(const TPuntoCoord& a, const TPuntoCoord& b) const {
    if (radio_min_ > 0 && a.Es_Valida() && b.Es_Valida()) {
      const double dphi = std::fabs(b.Latitud - a.Latitud) * (std::numbers::pi / 180);
      if (dphi < 0.1 && radio_min_ * dphi >= Distancia_Repetido * 1.25) return false;
    }
    return Es_Repetido(a, b);
  }

 private:
  double radio_min_ = 0;
};

}  // namespace

bool TReductorPuntosTrack::Reduce(int objetivo) {
  if (!origen_) return false;
  const int32_t n0 = origen_->Num_Puntos();
  plat::Vector_Grande<int32_t> vivos;
  vivos.reserve(size_t(n0));
  if (n0 > 0) vivos.push_back(0);
  const TRepetidos repetido;
  for (int32_t i = 1; i < n0; ++i)
    if (!repetido(origen_->Coord(i - 1), origen_->Coord(i))) vivos.push_back(i);

  auto aplica = [&](const plat::Vector_Grande<int32_t>& quedan) {
    if (int64_t(quedan.size()) >= n0) return;
    origen_->Conserva_Puntos(std::vector<int32_t>(quedan.begin(), quedan.end()));
    origen_->Marca_Modificado();
  };

  const int32_t m0 = int32_t(vivos.size());
  if (m0 < objetivo || m0 < 3 || objetivo < 3) {
    aplica(vivos);
    return false;
  }
  TPasadas pasadas(*origen_, std::move(vivos));
  int32_t n;
  do {
    pasadas.Pasada(true, objetivo);
    pasadas.Pasada(false, objetivo);
    n = pasadas.Num();
  } while (n < m0 && n > objetivo);
  aplica(pasadas.Activos());
  return true;
}
