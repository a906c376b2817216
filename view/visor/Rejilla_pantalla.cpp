// The grid of the tracks' screen positions (see Rejilla_pantalla.h).
#include "Rejilla_pantalla.h"

#include <algorithm>
#include <cstdlib>

#include "Elemento_gps.h"
#include "Vol_gps.h"

namespace {

// Calls f(point, index) for every stored point of the track, as the plain
// scan of the viewer walks them.
template <class F>
void Recorre_Puntos(TVolGPS& t, F&& f) {
  // The contiguous branch takes the address of point 0 once and indexes from it, so it needs n >
  // 0. An empty track falls to the other branch, whose loop then runs zero times.
  const int n = t.Num_Puntos();
  if (t.Puntos.Es_Contiguo() && n > 0) {
    const TPuntVol* bloque = &t.Punto(0);
    for (int i = 0; i < n; ++i) f(bloque[i], i);
  } else {
    // Storage with gaps is tested index by index, and f still receives the real point index, not a
    // running count.
    for (int i = 0; i < n; ++i)
      if (t.Existe_Punto(i)) f(t.Punto(i), i);
  }
}

// The first of equal distances wins: by track, then by point.
struct TMejor {
  // A negative d means that nothing has been measured yet, so the first candidate is taken
  // whatever its distance.
  int64_t d = -1;
  int track = -1, punto = -1;
  void Prueba(int64_t dist, int k, int i) {
    // The tie rule is spelled out because the grid visits points by cell, not in track order. With
    // distance 5 held by track 2, point 7, a later distance 5 from track 1, point 90 still
    // replaces it.
    if (d < 0 || dist < d || (dist == d && (k < track || (k == track && i < punto)))) {
      d = dist;
      track = k;
      punto = i;
    }
  }
};

}  // namespace

// Writes one entry per list slot, empty ones included, so a position in the signature matches a
// position in the list. A hidden track gets -1 points, which makes showing or hiding it change the
// signature even when its points stay the same.
void TRejillaPantalla::Firma(VectorP<TVolGPS>& vuelos, std::vector<TFirma>& firma) const {
  firma.clear();
  const int primero = vuelos.Primer_Indice();
  for (int k = primero; k < primero + vuelos.Num_Elems(); ++k) {
    if (!vuelos.Existe(k)) {
      firma.push_back({nullptr, 0, -1});
      continue;
    }
    TVolGPS& t = vuelos.Elem(k);
    firma.push_back({&t, t.Id_Elemento(), t.Es_Visible() ? t.Num_Puntos() : -1});
  }
}

// The tests run from cheapest to dearest. The samples come last because they look up tracks by
// stored index, which relies on the signature having just matched.
bool TRejillaPantalla::Vigente(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion) {
  if (generacion != generacion_ || vista.left != vista_.left || vista.top != vista_.top ||
      vista.right != vista_.right || vista.bottom != vista_.bottom)
    return false;
  std::vector<TFirma> ahora;
  Firma(vuelos, ahora);
  if (ahora.size() != firma_.size()) return false;
  for (size_t i = 0; i < ahora.size(); ++i)
    if (ahora[i].track != firma_[i].track || ahora[i].id != firma_[i].id || ahora[i].puntos != firma_[i].puntos)
      return false;
  // Someone may have moved points without a paint (a live track, a reset).
  for (const TEntrada& m : muestras_) {
    TVolGPS& t = vuelos.Elem(m.track);
    if (!t.Existe_Punto(m.punto)) return false;
    const TPuntVol& p = t.Punto(m.punto);
    if (p.Pos_Pantalla[0] != m.x || p.Pos_Pantalla[1] != m.y) return false;
  }
  return true;
}

void TRejillaPantalla::Construye(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion) {
  ++construcciones_;
  generacion_ = generacion;
  vista_ = vista;
  Firma(vuelos, firma_);
  muestras_.clear();
  // The minimum of both edges, with the absolute sizes below, also copes with a rectangle whose
  // edges are swapped.
  x0_ = std::min(vista.left, vista.right) - Margen;
  y0_ = std::min(vista.top, vista.bottom) - Margen;
  // The +1 covers the remainder of the division: a view 800 wide gives 928 / 16 + 1 = 59 columns,
  // or 944 pixels.
  columnas_ = (std::abs(vista.right - vista.left) + 2 * Margen) / Lado_Celda + 1;
  filas_ = (std::abs(vista.bottom - vista.top) + 2 * Margen) / Lado_Celda + 1;
  const size_t celdas = size_t(columnas_) * size_t(filas_);
  // First step of a counting sort. Counts go one place to the right, so that the running sum
  // leaves each cell's start in its own place: counts 2, 0, 3 are stored as 0, 2, 0, 3 and become
  // 0, 2, 2, 5, and cell 2 owns entries 2 to 4.
  inicio_.assign(celdas + 1, 0);
  entradas_.clear();
  auto celda = [&](const TPuntVol& p) -> int64_t {
    const int64_t cx = (int64_t(p.Pos_Pantalla[0]) - x0_), cy = (int64_t(p.Pos_Pantalla[1]) - y0_);
    // Negative offsets are rejected before dividing, since integer division rounds towards zero
    // and -5 / 16 would land in column 0.
    if (cx < 0 || cy < 0) return -1;
    const int64_t c = cx / Lado_Celda, f = cy / Lado_Celda;
    if (c >= columnas_ || f >= filas_) return -1;
    return f * columnas_ + c;
  };
  const int primero = vuelos.Primer_Indice(), fin = primero + vuelos.Num_Elems();
  for (int k = primero; k < fin; ++k) {
    if (!vuelos.Existe(k) || !vuelos.Elem(k).Es_Visible()) continue;
    TVolGPS& t = vuelos.Elem(k);
    TThreadBlockElem bloqueo(&t, false);
    Recorre_Puntos(t, [&](const TPuntVol& p, int) {
      const int64_t c = celda(p);
      if (c >= 0) ++inicio_[size_t(c) + 1];
    });
    const int n = t.Num_Puntos();
    for (int m = 0; m < Muestras_Track && n > 0; ++m) {
      // Spreads the samples evenly from first to last point: with 100 points, m = 1 gives 99 / 15
      // = 6 and m = 15 gives 99. Short tracks just repeat some indexes.
      const int i = int(int64_t(n - 1) * m / std::max(1, Muestras_Track - 1));
      if (!t.Existe_Punto(i)) continue;
      const TPuntVol& p = t.Punto(i);
      muestras_.push_back({p.Pos_Pantalla[0], p.Pos_Pantalla[1], k, i});
    }
  }
  for (size_t c = 0; c < celdas; ++c) inicio_[c + 1] += inicio_[c];
  entradas_.resize(inicio_[celdas]);
  // The next free slot of each cell. It is a copy because inicio_ must keep the starts for the
  // search.
  std::vector<uint32_t> lleno(inicio_.begin(), inicio_.end() - 1);
  for (int k = primero; k < fin; ++k) {
    if (!vuelos.Existe(k) || !vuelos.Elem(k).Es_Visible()) continue;
    TVolGPS& t = vuelos.Elem(k);
    TThreadBlockElem bloqueo(&t, false);
    // This pass must accept the same points as the counting pass, as each cell has only the room
    // counted for it.
    Recorre_Puntos(t, [&](const TPuntVol& p, int i) {
      const int64_t c = celda(p);
      if (c >= 0) entradas_[lleno[size_t(c)]++] = {p.Pos_Pantalla[0], p.Pos_Pantalla[1], k, i};
    });
  }
}

// Searches the grid in growing square rings round the pixel, then the points outside the grid if
// they can still win or tie. With no point found, the three outputs are -1 and the result is
// false.
bool TRejillaPantalla::Busca(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion,
                             const TPointIG& pixel, int64_t& distancia, int& track, int& punto) {
  if (!Vigente(vuelos, vista, generacion)) Construye(vuelos, vista, generacion);
  TMejor mejor;
  const int64_t px = pixel.x, py = pixel.y;
  auto mide = [&](const TEntrada& e) { mejor.Prueba(std::abs(px - e.x) + std::abs(py - e.y), e.track, e.punto); };
  const int64_t ancho = int64_t(columnas_) * Lado_Celda, alto = int64_t(filas_) * Lado_Celda;
  const bool dentro = px >= x0_ && py >= y0_ && px < x0_ + ancho && py < y0_ + alto;
  if (dentro) {
    const int cx = int((px - x0_) / Lado_Celda), cy = int((py - y0_) / Lado_Celda);
    const int max_anillo = std::max(std::max(cx, columnas_ - 1 - cx), std::max(cy, filas_ - 1 - cy));
    for (int r = 0; r <= max_anillo; ++r) {
      for (int f = cy - r; f <= cy + r; ++f) {
        if (f < 0 || f >= filas_) continue;
        const bool borde = f == cy - r || f == cy + r;
        // The top and bottom rows of a ring are walked whole; the rows between jump 2 * r columns,
        // touching only its left and right cells.
        for (int c = cx - r; c <= cx + r; c += borde ? 1 : 2 * r) {
          if (c >= 0 && c < columnas_) {
            const size_t celda = size_t(f) * columnas_ + c;
            for (uint32_t j = inicio_[celda]; j < inicio_[celda + 1]; ++j) mide(entradas_[j]);
          }
          if (r == 0) break;
        }
      }
      // Every cell not yet seen lies more than r cells away: at least r * side + 1 pixels.
      if (mejor.d >= 0 && mejor.d <= int64_t(r) * Lado_Celda) break;
    }
  } else {
    for (const TEntrada& e : entradas_) mide(e);
  }
  // The points outside the grid, when one of them could be as near.
  int64_t cota = 0;
  // Distance to the nearest pixel outside the grid. It stays 0 when the mouse itself is outside,
  // which forces the scan below.
  if (dentro)
    cota = std::min(std::min(px - x0_ + 1, x0_ + ancho - px), std::min(py - y0_ + 1, y0_ + alto - py));
  // Equality also scans, since an outside point at the same distance may belong to an earlier
  // track.
  if (mejor.d < 0 || mejor.d >= cota) {
    const int primero = vuelos.Primer_Indice(), fin = primero + vuelos.Num_Elems();
    for (int k = primero; k < fin; ++k) {
      if (!vuelos.Existe(k) || !vuelos.Elem(k).Es_Visible()) continue;
      TVolGPS& t = vuelos.Elem(k);
      TThreadBlockElem bloqueo(&t, false);
      Recorre_Puntos(t, [&](const TPuntVol& p, int i) {
        const int64_t x = p.Pos_Pantalla[0], y = p.Pos_Pantalla[1];
        // Points inside these bounds are in the grid and were dealt with above.
        if (x >= x0_ && y >= y0_ && x < x0_ + ancho && y < y0_ + alto) return;
        mejor.Prueba(std::abs(px - x) + std::abs(py - y), k, i);
      });
    }
  }
  distancia = mejor.d;
  track = mejor.track;
  punto = mejor.punto;
  return mejor.d >= 0;
}
