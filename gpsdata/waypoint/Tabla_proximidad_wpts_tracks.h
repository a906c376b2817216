#pragma once
// Which loaded waypoints lie near each loaded track, and at which track
// point: the track graphs mark them along the graph. The table is a cache
// rebuilt by Recalcula; it names tracks and waypoints by element id, so an
// element deleted after the last rebuild is never touched: a query asks the
// viewer for each recorded waypoint by id and leaves out those it no longer
// holds.
//
// The rebuild looks at each track only the waypoints inside its bounds (a
// pass over the waypoints sorted by longitude) and finds their nearest point
// through a grid over the track's points, so many waypoints against long
// tracks cost about the number of points plus the number of waypoints, not
// their product.
#include <cstdint>
#include <memory>
#include <vector>

#include "Indice_segmentos.h"
#include "Vectorq.h"

class TBaliza;
class TPuntoCoord;
class TVecBalizas;
class TVecVuelos;
class TVolGPS;

// What the table scans: the viewer's tracks and waypoint lists, and its
// question whether it still holds a waypoint. The viewer implements it.
class TFuenteProximidad {
 public:
  virtual ~TFuenteProximidad() = default;
  virtual TVecVuelos* Vec_Vuelos() = 0;
  virtual TVecBalizas* Vec_Balizas() = 0;
  // For each id, the waypoint while the viewer holds it, else null (same
  // order). By default: looked up in the waypoint lists.
  virtual void Busca_Balizas(const std::vector<uint64_t>& ids, std::vector<TBaliza*>& balizas);
};

// The nearest point of one track to a position within a radius, as
// TVolGPS::Punto_Mas_Cercano from point 0 answers it (the first of equal
// distances; points without a position never count), through a grid over
// the points once the track is long. Valid while the track's points stay
// as they were.
class TBuscadorPuntosTrack {
 public:
  explicit TBuscadorPuntosTrack(const TVolGPS& track);
  int Mas_Cercano(const TPuntoCoord& posicion, double radio);

 private:
  int Recorre_Todos(const TPuntoCoord& posicion, double radio) const;
  void Construye();

  const TVolGPS& track_;
  bool construido_ = false;
  double escala_x_ = 1;  // longitudes are scaled by the cosine of the middle latitude
  std::vector<int> indices_;  // grid sequence -> track point index
  TIndiceSegmentos indice_;
  std::vector<int> segmentos_;
};

// The waypoints near one track, in table order, with the index of the
// track point nearest to each.
struct TWptsPorTrack {
  uint64_t Id_Track = 0;
  std::vector<uint64_t> Balizas;  // element ids
  std::vector<int> Indices;
};

class TTablaProximidades {
 public:
  TTablaProximidades() = default;
  ~TTablaProximidades();
  TTablaProximidades(const TTablaProximidades&) = delete;
  TTablaProximidades& operator=(const TTablaProximidades&) = delete;

  // Rebuilds the table from the source's current tracks and waypoints;
  // without a source the table is left empty.
  void Recalcula();
  // Appends to the two vectors, in table order, every recorded waypoint of
  // the track that the source still holds, with its point index. The
  // waypoint vector must not own its elements (an owning one receives
  // nothing: it would delete the viewer's waypoints).
  void Balizas_De_Track(const TVolGPS& track, VectorP<TBaliza>& balizas, Vector<int>& indices);
  void Balizas_De_Track(uint64_t id_track, VectorP<TBaliza>& balizas, Vector<int>& indices);

  // The waypoint radius that counts as "none given" and the radius used then.
  static constexpr double Radio_Minimo = 1.0;
  static constexpr double Radio_Defecto = 400.0;

  TFuenteProximidad* Visor = nullptr;  // not owned
  VectorP<TWptsPorTrack> Entradas{20, 20, true};
};
