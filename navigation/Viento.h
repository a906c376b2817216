#pragma once
// The wind from ground velocities alone. While an aircraft keeps its airspeed,
// its ground velocities lie on a circle centred on the wind vector: one sample
// is kept per course sector of 22.5 degrees, the perpendicular bisectors of
// successive velocities are intersected by least squares, and the centre is
// taken only when enough sectors are covered and it lies inside the samples.
#include "Geometria.h"
#include "Temps.h"
#include "Vectores.h"
#include "Vectorq.h"

class TVolGPS;

struct TDatoPuntVel {
  vector2D Velocidad{};  // x = speed cos(course), y = speed sin(course)
  TRecta2D Bisectriz;
  double a = 0, b = 0, c = 0;  // the bisector as a X + b Y = c
  int32_t Sector = 0;
  TTemps Tiempo;
};

class TCalcVientoDir {
 public:
  TCalcVientoDir() = default;
  ~TCalcVientoDir() = default;
  TCalcVientoDir(const TCalcVientoDir&) = delete;
  TCalcVientoDir& operator=(const TCalcVientoDir&) = delete;

  // Course in radians clockwise from north; the wind comes back in the unit
  // of the speed, with the direction it blows from. The outputs are written
  // only when an estimate is accepted.
  void Calcula_Viento(double velocidad, double rumbo, double& vel_viento, double& dir_viento,
                      const TTemps& tiempo);

  int Num_Muestras() const { return Muestras.Num_Elems(); }

 private:
  bool Iniciado = false;
  vector2D Velocidad_Anterior{0, 0};
  VectorP<TDatoPuntVel> Muestras{100, 100, true};
};

namespace navegacion {
// One estimator run over a track's points in order: every point gets the
// last accepted wind (speed in m/s, direction in degrees it blows from).
// The track's wind hook.
bool Calcula_Viento_Track(TVolGPS& track);
}  // namespace navegacion
