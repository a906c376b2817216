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
  const int n = t.Num_Puntos();
  // Contiguous storage is read as a plain array, without a lookup for each point; the count is
  // tested because Punto(0) needs a first point. Otherwise the missing points are skipped one by
  // one.
  if (t.Puntos.Es_Contiguo() && n > 0) {
    const TPuntVol* bloque = &t.Punto(0);
    for (int i = 0; i < n; ++i) f(bloque[i], i);
  } else {
    for (int i = 0; i < n; ++i)
      if (t.Existe_Punto(i)) f(t.Punto(i), i);
  }
}

}  // namespace

// The first of equal distances wins: by track, then by point.
struct TRejillaPantalla::TMejor {
  // A negative d means that nothing has been found yet, so the first candidate is always taken.
  int64_t d = -1;
  int track = -1, punto = -1;
  void Prueba(int64_t dist, int k, int i) {
    // Cells are visited in rings, not in track order, so ties must be settled here: point 3 of
    // track 1 replaces point 7 of track 2 at the same distance.
    if (d < 0 || dist < d || (dist == d && (k < track || (k == track && i < punto)))) {
      d = dist;
      track = k;
      punto = i;
    }
  }
};

void TRejillaPantalla::TCeldas::Vacia() {
  columnas = filas = 0;
  x1 = x0;
  y1 = y0;
  // The single offset stands for zero cells, so the running sums and the copies in Construye also
  // work on an empty grid.
  inicio.assign(1, 0);
  entradas.clear();
}

void TRejillaPantalla::TCeldas::Prepara(int64_t x_min, int64_t y_min, int64_t x_max, int64_t y_max,
                                        int64_t lado_minimo) {
  x0 = x_min;
  y0 = y_min;
  // The side becomes the first power of two that is not below the minimum: 16 gives a shift of 4,
  // 17 a shift of 5 and cells of 32.
  desplazamiento = 0;
  while (Lado() < lado_minimo) ++desplazamiento;
  // The + 1 keeps the far edge inside: from 0 to 100 with cells of 16 there are 6 + 1 = 7 columns,
  // and x1 is 112.
  columnas = int(((x_max - x_min) >> desplazamiento) + 1);
  filas = int(((y_max - y_min) >> desplazamiento) + 1);
  x1 = x0 + int64_t(columnas) * Lado();
  y1 = y0 + int64_t(filas) * Lado();
  inicio.assign(size_t(columnas) * size_t(filas) + 1, 0);
  entradas.clear();
}

void TRejillaPantalla::TCeldas::Busca(int64_t px, int64_t py, TMejor& mejor) const {
  if (entradas.empty()) return;
  // The nearest cell to the pixel and the way from the pixel to it.
  const int64_t lado = Lado();
  const int64_t qx = std::clamp<int64_t>(px, x0, x1 - 1);
  const int64_t qy = std::clamp<int64_t>(py, y0, y1 - 1);
  // A pixel 10 to the left of the grid has a detour of 10, which every point inside costs at
  // least. An earlier find at exactly that distance does not stop the search, since a point here
  // could still win the tie.
  const int64_t desvio = std::abs(px - qx) + std::abs(py - qy);
  const int cx = int((qx - x0) >> desplazamiento), cy = int((qy - y0) >> desplazamiento);
  // Nothing here can be as near as what was found already.
  if (mejor.d >= 0 && mejor.d < desvio) return;
  // The ring that reaches the farthest side of the grid: at column 2 of 10 it takes 7 rings to
  // that side. If nothing stops the search sooner, all cells are visited.
  const int max_anillo = std::max(std::max(cx, columnas - 1 - cx), std::max(cy, filas - 1 - cy));
  // With cells of 16 and the pixel inside the grid, a find at 16 or less ends the search after
  // ring 1, as unseen points are at least 17 away.
  for (int r = 0; r <= max_anillo; ++r) {
    for (int f = cy - r; f <= cy + r; ++f) {
      if (f < 0 || f >= filas) continue;
      const bool borde = f == cy - r || f == cy + r;
      // The top and bottom rows of the ring are walked whole, the rows between only at their two
      // end columns: for r = 2 the middle row visits cx - 2 and cx + 2.
      for (int c = cx - r; c <= cx + r; c += borde ? 1 : 2 * r) {
        if (c >= 0 && c < columnas) {
          const size_t celda = size_t(f) * columnas + c;
          for (uint32_t j = inicio[celda]; j < inicio[celda + 1]; ++j) {
            const TEntrada& e = entradas[j];
            mejor.Prueba(std::abs(px - e.x) + std::abs(py - e.y), e.track, e.punto);
          }
        }
        if (r == 0) break;
      }
    }
    // Every cell not yet seen lies more than r cells away: at least
    // r * side + 1 pixels beyond the offset.
    if (mejor.d >= 0 && mejor.d <= desvio + int64_t(r) * lado) break;
  }
}

void TRejillaPantalla::Firma(VectorP<TVolGPS>& vuelos, std::vector<TFirma>& firma) const {
  firma.clear();
  const int primero = vuelos.Primer_Indice();
  for (int k = primero; k < primero + vuelos.Num_Elems(); ++k) {
    if (!vuelos.Existe(k)) {
      // A gap in the list keeps its place in the signature, so entries are compared index by
      // index.
      firma.push_back({nullptr, 0, -1});
      continue;
    }
    TVolGPS& t = vuelos.Elem(k);
    // The id tells apart a new track that was given the address of a deleted one, and the -1 makes
    // hiding or showing a track change the signature.
    firma.push_back({&t, t.Id_Elemento(), t.Es_Visible() ? t.Num_Puntos() : -1});
  }
}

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
    // The matching signature has shown that this track still exists at its index; the point itself
    // has to be checked.
    TVolGPS& t = vuelos.Elem(m.track);
    if (!t.Existe_Punto(m.punto)) return false;
    const TPosicionesPunto& p = std::as_const(t).Posiciones_Punto(m.punto);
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
  // One walk over the points themselves (large records): their positions
  // gathered into a compact list that the passes below read.
  todas_.clear();
  const int primero = vuelos.Primer_Indice(), fin = primero + vuelos.Num_Elems();
  size_t total = 0;
  for (int k = primero; k < fin; ++k)
    if (vuelos.Existe(k) && vuelos.Elem(k).Es_Visible()) total += size_t(vuelos.Elem(k).Num_Puntos());
  // An upper bound, since missing points are counted too; it spares the list from growing while it
  // is filled.
  todas_.reserve(total);
  for (int k = primero; k < fin; ++k) {
    if (!vuelos.Existe(k) || !vuelos.Elem(k).Es_Visible()) continue;
    TVolGPS& t = vuelos.Elem(k);
    TThreadBlockElem bloqueo(&t, false);
    const TVolGPS& tc = t;
    Recorre_Puntos(t, [&](const TPuntVol&, int i) {
      const TPosicionesPunto& p = tc.Posiciones_Punto(i);
      todas_.push_back({p.Pos_Pantalla[0], p.Pos_Pantalla[1], k, i});
    });
    const int n = t.Num_Puntos();
    for (int m = 0; m < Muestras_Track && n > 0; ++m) {
      // Samples are spread from the first point to the last: 31 points give 0, 2, 4 up to 30.
      // Short tracks repeat some points, and the 64-bit product cannot overflow.
      const int i = int(int64_t(n - 1) * m / std::max(1, Muestras_Track - 1));
      if (!t.Existe_Punto(i)) continue;
      const TPosicionesPunto& p = tc.Posiciones_Punto(i);
      muestras_.push_back({p.Pos_Pantalla[0], p.Pos_Pantalla[1], k, i});
    }
  }
  // Prepara needs the lower bound first, so a view with swapped sides is put in order here.
  const int64_t izquierda = std::min(vista.left, vista.right), derecha = std::max(vista.left, vista.right);
  const int64_t arriba = std::min(vista.top, vista.bottom), abajo = std::max(vista.top, vista.bottom);
  dentro_.Prepara(izquierda - Margen, arriba - Margen, derecha + Margen, abajo + Margen, Lado_Celda);
  // Counts per cell inside, bounds of what lies outside.
  int64_t fx0 = 0, fy0 = 0, fx1 = -1, fy1 = -1;
  size_t n_fuera = 0;
  for (const TEntrada& e : todas_) {
    if (dentro_.Contiene(e.x, e.y)) {
      // Counted one place further on, so that the running sum below turns counts into starting
      // offsets.
      ++dentro_.inicio[dentro_.Celda(e.x, e.y) + 1];
    } else if (n_fuera++ == 0) {
      fx0 = fx1 = e.x;
      fy0 = fy1 = e.y;
    } else {
      fx0 = std::min<int64_t>(fx0, e.x);
      fx1 = std::max<int64_t>(fx1, e.x);
      fy0 = std::min<int64_t>(fy0, e.y);
      fy1 = std::max<int64_t>(fy1, e.y);
    }
  }
  if (n_fuera > 0) {
    const int64_t extension = std::max(fx1 - fx0, fy1 - fy0) + 1;
    // Rounded up so that 128 cells are enough: a span of 1000 gives an extension of 1001, a
    // minimum side of 8 and 126 columns.
    fuera_.Prepara(fx0, fy0, fx1, fy1, (extension + Max_Celdas_Fuera - 1) / Max_Celdas_Fuera);
    for (const TEntrada& e : todas_)
      if (!dentro_.Contiene(e.x, e.y)) ++fuera_.inicio[fuera_.Celda(e.x, e.y) + 1];
  } else {
    fuera_.Vacia();
  }
  for (TCeldas* g : {&dentro_, &fuera_}) {
    const size_t celdas = g->inicio.size() - 1;
    // Counts of 3, 0 and 2 are held as 0, 3, 0, 2 and become 0, 3, 3, 5: cell c owns the entries
    // from inicio[c] up to inicio[c + 1], and the last offset is the total.
    for (size_t c = 0; c < celdas; ++c) g->inicio[c + 1] += g->inicio[c];
    g->entradas.resize(g->inicio[celdas]);
  }
  // The points into their cells, in track and point order within each.
  std::vector<uint32_t> lleno_dentro(dentro_.inicio.begin(), dentro_.inicio.end() - 1);
  // These copies serve as write positions that advance with each point, while inicio must keep the
  // starts for the search.
  std::vector<uint32_t> lleno_fuera(fuera_.inicio.begin(), fuera_.inicio.end() - 1);
  for (const TEntrada& e : todas_) {
    if (dentro_.Contiene(e.x, e.y))
      dentro_.entradas[lleno_dentro[dentro_.Celda(e.x, e.y)]++] = e;
    else
      fuera_.entradas[lleno_fuera[fuera_.Celda(e.x, e.y)]++] = e;
  }
}

bool TRejillaPantalla::Busca(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion,
                             const TPointIG& pixel, int64_t& distancia, int& track, int& punto) {
  if (!Vigente(vuelos, vista, generacion)) Construye(vuelos, vista, generacion);
  TMejor mejor;
  // The view's grid goes first: a near find there lets the outer search return at once.
  dentro_.Busca(pixel.x, pixel.y, mejor);
  fuera_.Busca(pixel.x, pixel.y, mejor);
  // With no point found, all three results are written as -1.
  distancia = mejor.d;
  track = mejor.track;
  punto = mejor.punto;
  return mejor.d >= 0;
}
