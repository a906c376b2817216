#pragma once
// Flight distance optimisation for online contests: the turnpoints of a track
// that give the longest course of a route type, and a track turned into a
// route with named points.
//
// Route types: 0 flat triangle, 1 FAI triangle, 2 free flight with 3
// turnpoints, 3 with 4, 4 free distance, 5 one turnpoint, 6 two turnpoints,
// 7 out-and-return, 8 quadrilateral. Closed courses (0, 1, 7, 8) give "Start",
// "Point 1".."Point 4", "Finish"; free flight gives unnamed points.
//
// The search never touches the track: it works on a table of the track's
// positions taken under the track's reader guard. It runs on the slow-process
// worker or the caller's thread and polls the monitor's cancel every few
// hundred steps of its loops; a cancelled search leaves no new result.
#include <cstdint>
#include <vector>

#include "Dstring.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Vectorq.h"

class TMonitorProc;
class TRuta;
class TVolGPS;

// One track position with what the searches need of it precomputed.
struct TCoordSinCos {
  TPuntoCoord Coord;     // the point's own position (waypoints take it)
  TPuntoGrados Grados;   // longitude, latitude, altitude in degrees
  double Lon_Rad = 0;
  double Lat_Rad = 0;
  double Cos_Lat = 0;
  double Sin_Lat = 0;
  // Radians as the contest tables want them (pi x 1/180 in that order).
  static void Asigna(TCoordSinCos& r, const TPuntoCoord& c);
};

// The positions of every existing point of a track, in index order. The
// track is only read while the table is built (under its reader guard).
class TVolCoordsSinCos : public Vector<TCoordSinCos> {
 public:
  explicit TVolCoordsSinCos(TVolGPS& track);
  // Points desde..hasta-1 of another table (a cropped work copy).
  TVolCoordsSinCos(const TVolCoordsSinCos& otra, int desde, int hasta);
  TVolCoordsSinCos(const TVolCoordsSinCos&) = delete;
  TVolCoordsSinCos& operator=(const TVolCoordsSinCos&) = delete;
  int N() const { return Num_Elems(); }
  const TCoordSinCos& P(int i) const { return Elem_Const(i); }
  TVolGPS* Track = nullptr;  // not owned
};

// ---- primitives ----
// Central angle between two records (radians).
double Angulo_Central(const TCoordSinCos& a, const TCoordSinCos& b);
// The great-circle distance in metres, bit for bit that of
// TPuntoCoord::Distancia with method 1 (-1 for an undefined position).
double Distancia_Circulo(const TCoordSinCos& a, const TCoordSinCos& b);
// Best sum of central angles of a chain of `profundidad` points after
// `desde`, on the grid of `paso`; the chain goes to out (at most 11 deep).
double Maximiza_Suma_Angulos(const TVolCoordsSinCos& tabla, int desde, int profundidad, int paso, int* out);
// Sum of the great-circle distances between consecutive indexed points.
double Suma_Distancias(const int* indices, int n, const TVolCoordsSinCos& tabla);
// +1 when b1 - b2 (brought into -pi..pi) is positive, else -1.
int Sentido_Giro(double rumbo1, double rumbo2);

// ---- searches ----
// One exhaustive pass of k (2, 3 or 4) turnpoints within index windows; the
// best goes to c[0..k-1]. False when nothing was taken or on cancel.
bool Busca_Poligono(const TVolCoordsSinCos& tabla, int k, int* c, bool fai, int paso, const int* bajo,
                    const int* alto, TMonitorProc* monitor);
// The polygon of the longest legs: windows of fixes bounded from a coarse
// grid, every window whose bound beats the best found searched down to the
// fixes, so the result is the optimum on the track's fixes.
bool Busca_Poligono_Dos_Pasos(const TVolCoordsSinCos& tabla, int k, int* c, bool fai, TMonitorProc* monitor);
// The closed course of a type (0, 1, 7, 8) of the highest score, legs minus
// the gap between start and finish, among those the closing limit
// ([Tracks] Guilty_Triangle_Percent) lets count (the best open one when none
// closes): fills the route and indices, the gap in metres and the hints of a
// second pass (always -1: the search is complete). False without result.
bool Calcula_Distancia_GAP(const TVolCoordsSinCos& tabla, TRuta& ruta, int tipo, int& inicio_pista,
                           int& fin_pista, double& gap, TMonitorProc* monitor, int* indices);

// Optimises the track for the route type into the route and indices (one per
// waypoint; the array holds 10). Tracks of fewer than 10 points are left
// alone. Closed courses empty the route first; free flight appends.
void Optimiza_Ruta_Track(TVolGPS& track, TRuta& ruta, int tipo, TMonitorProc* monitor, int* indices);

// A route from a track: "Start", a waypoint at each point with attachments
// or (with n > 0) at the points of the track reduced to n points, "End" on
// the last point. Only mode 0 builds anything.
bool Calcula_Ruta_De_Track(TVolGPS& track, TRuta& ruta, int modo, double n, TMonitorProc* monitor);

// The route type's display name (language section OLC); "!!!!!!" otherwise.
DString Nombre_Tipo_Ruta_OLC(int tipo);
// Waypoints of a route type's result (5 for an unknown type).
int Puntos_Tipo_Ruta(int tipo);
