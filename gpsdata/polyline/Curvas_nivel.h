#pragma once
// Contour lines traced from an elevation grid into a polyline set: every
// grid cell is cut into short level segments, the segments are chained into
// lines of a vector drawing, and the drawing is read into the set on layer
// 5000.
#include "Dstring.h"
#include "Vectores.h"

class TCjtoPolilineasCoords;
class TMonitorProc;
class TProyeccion;

// What the tracer needs of an elevation model; the terrain layer adapts its
// grids to it.
class TRejillaElevaciones {
 public:
  virtual ~TRejillaElevaciones() = default;
  virtual int Filas() const = 0;
  virtual int Columnas() const = 0;
  // The projected x, y of a node and its elevation; false when it has no position.
  virtual bool Punto_Nodo(int columna, int fila, vector3D& p) const = 0;
  virtual const TProyeccion& Proyeccion() const = 0;
};

// The layer the traced contours go to.
inline constexpr int CAPA_CURVAS_NIVEL = 5000;

// 1 when traced; 0 when cancelled, when the interval is not positive or when
// the lines cannot be read into the set (error says why; a cancel leaves it empty).
int Genera_Curvas_Nivel(const TRejillaElevaciones& dem, TCjtoPolilineasCoords& destino, double intervalo,
                        DString& error, TMonitorProc* monitor);
