#pragma once
// The complete searches behind the contest optimiser: the best closed course
// (out-and-return, triangle, quadrilateral) and the longest free flight over
// the fixes of a track, with the track's windows of fixes bounding what they
// can still reach so that the search stops only when nothing left can beat
// the best found.

class TMonitorProc;
class TVolCoordsSinCos;

namespace olc {

// A closed course: the turnpoints in track order, the start (at or before the
// first) and the finish (at or after the last) that close it best, and its
// value (legs, minus the gap when the gap counts).
struct TCursoCerrado {
  int Puntos[4] = {-1, -1, -1, -1};
  int Inicio = -1, Fin = -1;
  double Perimetro = 0, Gap = 0, Valor = 0;
};

// The closed course of k turnpoints (2: out-and-return, legs counted twice;
// 3: triangle, FAI when fai; 4: convex quadrilateral turning one way, every
// leg at least 15 % on the ellipsoid). With con_gap the value is the legs
// minus the gap, and only courses whose gap is at most limite (a fraction of
// the legs) count, unless none does: then the best open one is returned.
// Without con_gap the value is the legs alone. False without a course or when
// the monitor was cancelled.
bool Busca_Curso_Cerrado(const TVolCoordsSinCos& tabla, int k, bool fai, bool con_gap, double limite,
                         TMonitorProc* monitor, TCursoCerrado& curso);

// The longest chain of `puntos` (2..6) fixes in track order, each at least 2
// indices after the previous; the indices go to c. False when the track is
// too short or the monitor was cancelled.
bool Busca_Libre(const TVolCoordsSinCos& tabla, int puntos, TMonitorProc* monitor, int* c);

}  // namespace olc
