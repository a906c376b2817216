// Hole filling: every cell below the threshold gets the inverse-distance mean
// of the nearest valid cells to its left and right and above and below it,
// each opposite pair counting only as a whole.
//
// The scan runs column by column, and a filled cell counts as valid for the
// cells after it. So the searches to the left and upwards meet cells already
// visited (their final values), and the searches to the right and downwards
// meet cells not visited yet (their original values): both ends are kept per
// row and per column and advanced as the scan goes, instead of walking each
// search cell by cell. The cells filled are those of the step-by-step scan.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Dem.h"
#include "Monitor_proc.h"

namespace {

// What one direction's search found: the elevation and its distance.
struct TVecino {
  double valor = -1;
  int k = 1;
};

}  // namespace

bool Tdem::Arregla_Agujeros(TMonitorProc* monitor, double umbral, DString& error, const TRectCoord* rect) {
  // Only samples in memory of a width this grid can store are fixed: a fill
  // that could not be written must not be reported as done.
  if (!Datos || (Bytes_Muestra != 2 && Bytes_Muestra != 4)) {
    error = "This dem cannot bee fixed.";
    return false;
  }
  const int N = Num_Columnas, F = Num_Filas;
  int c0 = 0, c1 = N, r0 = 0, r1 = F;
  if (rect && !Rango_Celdas(*rect, true, c0, c1, r0, r1)) return false;
  if (monitor) {
    monitor->Total = N;
    monitor->Posicion = 0;
    monitor->Pon_Texto(DString("Fixing DEM holes ").Anade(Fichero.Nombre()).Texto());
  }
  // Offsets make a read and a write of one (column, row) touch different
  // cells, so nothing read can be kept: every search walks.
  const bool directo = Offset_Grid_X == 0 && Offset_Grid_Y == 0 && Tam_Datos >= Tamano_Datos();
  auto lee = [&](int c, int r) -> double {
    if (!directo) return Altura_Celda(c, r, 1);
    const uint8_t* p = Datos + int64_t(r) * Bytes_Fila + int64_t(c) * Bytes_Muestra;
    if (Bytes_Muestra == 4) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    uint16_t v;
    std::memcpy(&v, p, 2);
    if (Orden_Intel == 0) v = static_cast<uint16_t>((v >> 8) | (v << 8));
    return static_cast<int16_t>(v);
  };
  auto escribe = [&](int c, int r, double v) {
    if (Bytes_Muestra == 2) {
      Asigna_Altura(c, r, v);
      return;
    }
    const int64_t o = int64_t(r) * Bytes_Fila + int64_t(c) * 4;
    if (o < 0 || o + 4 > Tam_Datos) return;
    const float f = static_cast<float>(v);
    std::memcpy(Datos + o, &f, 4);
  };
  auto valido = [&](double v) { return v > umbral; };
  // The walk of the steps, one cell at a time.
  auto camina = [&](int c, int r, int dc, int dr) {
    TVecino b;
    for (int k = 1;; ++k) {
      const int x = c + dc * k, y = r + dr * k;
      b.k = k;
      if (x < 0 || y < 0 || x >= N || y >= F) return b;
      b.valor = lee(x, y);
      if (valido(b.valor)) return b;
    }
  };

  // Per row: the nearest valid column to the left (visited) and to the right
  // (not visited); per column the same upwards and downwards. -1 and N mean none.
  std::vector<int> izq(directo ? size_t(F) : 0, -1), dcha(directo ? size_t(F) : 0, -1);
  std::vector<double> izq_valor(directo ? size_t(F) : 0, -1);
  if (directo)
    for (int r = r0; r < r1; ++r)
      for (int c = c0 - 1; c >= 0; --c)
        if (double v = lee(c, r); valido(v)) {
          izq[size_t(r)] = c;
          izq_valor[size_t(r)] = v;
          break;
        }

  for (int c = c0; c < c1; ++c) {
    if (monitor) {
      monitor->Posicion = c + 1;
      if (monitor->Cancelado()) return false;
    }
    int arriba = -1, abajo = -1;
    double arriba_valor = -1;
    if (directo)
      for (int r = r0 - 1; r >= 0; --r)
        if (double v = lee(c, r); valido(v)) {
          arriba = r;
          arriba_valor = v;
          break;
        }
    for (int r = r0; r < r1; ++r) {
      double v = lee(c, r);
      if (!(v < umbral)) {
        if (directo && valido(v)) {
          izq[size_t(r)] = c;
          izq_valor[size_t(r)] = v;
          arriba = r;
          arriba_valor = v;
        }
        continue;
      }
      TVecino L, R, U, D;
      if (!directo) {
        L = camina(c, r, -1, 0);
        R = camina(c, r, 1, 0);
        U = camina(c, r, 0, -1);
        D = camina(c, r, 0, 1);
      } else {
        // Left and up: the last valid cell visited, else the border cell as it is now.
        const int i = izq[size_t(r)];
        if (i >= 0) L = {izq_valor[size_t(r)], c - i};
        else if (c > 0) L = {lee(0, r), c + 1};
        if (arriba >= 0) U = {arriba_valor, r - arriba};
        else if (r > 0) U = {lee(c, 0), r + 1};
        // Right and down: the first valid cell not visited yet, else the border cell.
        int& d = dcha[size_t(r)];
        if (d <= c) {
          int j = c + 1;
          while (j < N && !valido(lee(j, r))) ++j;
          d = j;
        }
        if (d < N) R = {lee(d, r), d - c};
        else if (c + 1 < N) R = {lee(N - 1, r), N - c};
        if (abajo <= r) {
          int j = r + 1;
          while (j < F && !valido(lee(c, j))) ++j;
          abajo = j;
        }
        if (abajo < F) D = {lee(c, abajo), abajo - r};
        else if (r + 1 < F) D = {lee(c, F - 1), F - r};
      }
      double S = 0, W = 0;
      if (U.valor > 0 && D.valor > 0) {
        S += U.valor / U.k + D.valor / D.k;
        W += 1.0 / U.k + 1.0 / D.k;
      }
      if (R.valor > 0 && L.valor > 0) {
        S += R.valor / R.k + L.valor / L.k;
        W += 1.0 / R.k + 1.0 / L.k;
      }
      if (W > 0.0001 && S > 0) {
        escribe(c, r, S / W);
        v = lee(c, r);
      }
      if (directo && valido(v)) {
        izq[size_t(r)] = c;
        izq_valor[size_t(r)] = v;
        arriba = r;
        arriba_valor = v;
      }
    }
  }
  Crea_Colores_Hipsometricos(true, monitor);
  return true;
}
