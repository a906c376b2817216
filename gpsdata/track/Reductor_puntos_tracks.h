#pragma once
// Thins the points of a track or of a coordinate polyline down to a wanted
// count while keeping the shape: points that repeat their predecessor's
// position go first, then the straightest points and the points between the
// shortest segments, alternately, until the count is reached.
#include <cstdint>
#include <vector>

#include "Plat_memoria.h"
#include "Punt_coords.h"
#include "Vectores.h"

class TVolGPS;
class TPolilineaCoords;

// The element whose points are reduced (not owned). The track is used when
// it is set, the polyline otherwise.
struct TOrigenPuntos {
  TVolGPS* Track = nullptr;
  TPolilineaCoords* Polilinea = nullptr;

  explicit TOrigenPuntos(TVolGPS* track) : Track(track) {}
  explicit TOrigenPuntos(TPolilineaCoords* polilinea) : Polilinea(polilinea) {}

  int Num_Puntos() const;
  const TPuntoCoord& Coord(int i) const;
  // Deletes point i; the later points move down one place. A track's points
  // change under its writer lock, which the caller must not hold.
  void Borra_Punto(int i);
  // Keeps only the points whose indices are listed (ascending), in one sweep;
  // locked as Borra_Punto.
  void Conserva_Puntos(const std::vector<int32_t>& conservar);
  void Marca_Modificado();
};

// One candidate point of a shape pass.
struct TPuntReduce {
  // The metrics of point `indice` from its two neighbours (interior points).
  TPuntReduce(const TOrigenPuntos& origen, int indice);
  bool Se_Puede_Marcar() const;

  int32_t Indice = 0;
  double Angulo = 0;    // absolute turn at the point, radians 0..pi
  double Longitud = 0;  // mean length of the two segments, metres
  bool Marcado = false;
  TPuntReduce* Anterior = nullptr;
  TPuntReduce* Siguiente = nullptr;
};

namespace reductor_puntos {
// Consecutive points closer than this (metres) are one point.
inline constexpr double Distancia_Repetido = 0.2;
// Heading of a planar vector: atan2 unless both components are within 0.1 m.
double Rumbo_Vector(const vector2D& v);
// Turn and mean length at a point from its incoming and outgoing headings and lengths.
void Metricas(double rumbo_a, double long_a, double rumbo_b, double long_b, double& angulo, double& longitud);
// Whether point b repeats point a (the first pass): an invalid b always, a
// valid b after an invalid a never, else when closer than Distancia_Repetido.
bool Es_Repetido(const TPuntoCoord& a, const TPuntoCoord& b);
// Keys as unsigned integers in ascending order of the key; 0 and -0 are one
// key, a NaN ranks lowest.
uint64_t Clave_Orden(double x);

// The order a selection sort (greatest key first, the first greatest of the
// rest swapped into place) leaves the keys in, walked from the last position
// to the first, that is from the smallest key up, equal keys exactly where the
// quadratic sort puts them. Only as much of the order as is walked gets
// sorted; the object keeps its buffers for the next walk.
class TOrdenSeleccion {
 public:
  using Claves = plat::Vector_Grande<uint64_t>;
  // claves from Clave_Orden; the vector must outlive the walk.
  void Prepara(const Claves& claves);
  // The index of the next key of the walk; false at the end.
  bool Siguiente(int32_t& indice);
  // The whole order, first position first (greatest key first).
  void Ordena(const Claves& claves, plat::Vector_Grande<int32_t>& orden);

 private:
  bool Siguiente_Cubo();
  const Claves* claves_ = nullptr;
  int32_t m_ = 0;
  int32_t dados_ = 0;  // keys walked so far
  bool completo_ = false;
  plat::Vector_Grande<int32_t> orden_;  // the whole order (short inputs, equal keys)
  // Buckets of the leading bits of the keys, sorted one at a time as the walk reaches them.
  plat::Vector_Grande<int32_t> cubos_;
  std::vector<uint32_t> inicio_;
  uint64_t base_ = 0;
  int desplaza_ = 0;
  int32_t cubo_ = -1, cursor_ = 0, fin_ = 0;
  plat::Vector_Grande<int32_t> pos_, en_;
};
// The whole order of the keys (greatest first).
void Orden_Seleccion(const std::vector<double>& claves, std::vector<int32_t>& orden);
}  // namespace reductor_puntos

class TReductorPuntosTrack {
 public:
  explicit TReductorPuntosTrack(TOrigenPuntos* origen) : origen_(origen) {}
  TReductorPuntosTrack(const TReductorPuntosTrack&) = delete;
  TReductorPuntosTrack& operator=(const TReductorPuntosTrack&) = delete;

  // Reduces the source to `objetivo` points. False when it declines (a target
  // below 3, or fewer points than the target or than 3 once repeats are
  // gone); repeated points removed before declining stay removed. The source
  // is marked modified whenever it lost points.
  bool Reduce(int objetivo);

 private:
  TOrigenPuntos* origen_;
};
