#pragma once
// Routing networks built from the lines of a vector map: every open polyline
// of a layer marked usable for routing becomes a road; road ends closer than
// the tolerance are merged into joints, which become the network's nodes, and
// each road becomes a link at both of its ends. Optionally roads are first cut
// where they come within the tolerance of each other.
#include <cstdint>

#include "Dstring.h"
#include "Rect_coord.h"

class TCjtoPolilineasCoords;
class TMonitorProc;
class TRedMapa;

namespace crea_red {
// Degrees per metre of tolerance (9 millionths of a degree).
inline constexpr double Grados_Metro = 90 * 0.0000001;
inline constexpr int Max_Nodos_Sin_Celdas = 5000;
inline constexpr int Max_Nodos_Celda = 1000;
inline constexpr const char* Error_Sin_Capas = "You should activate 'usable for routing' in some layers";
inline constexpr const char* Error_Nodos = "Error #1 creating net info";
// Layer speed (m/s) to speed class: units of 10 km/h, 0..15.
int Clase_Velocidad(double metros_segundo);
}  // namespace crea_red

class TRedCreatorBase {
 public:
  virtual ~TRedCreatorBase() = default;
  int32_t Desplazamiento_Fuente = 0;  // added to a polyline's index to give its road id
  TRectCoord Area;                    // when valid, only polylines overlapping it

  // level: -1 every polyline, else only those of that detail level;
  // tolerance in metres; false with `error` set, or untouched when cancelled.
  virtual bool Crea_Red(TCjtoPolilineasCoords& mapa, TRedMapa& red, TMonitorProc* monitor, DString& error,
                        int nivel, double tolerancia, bool intersecciones) {
    return false;
  }
};

class TRedCreator : public TRedCreatorBase {
 public:
  uint8_t Marca_Giros = 1;  // nodes of 2 or more links restrict no turn

  bool Crea_Red(TCjtoPolilineasCoords& mapa, TRedMapa& red, TMonitorProc* monitor, DString& error, int nivel,
                double tolerancia, bool intersecciones) override;
};
