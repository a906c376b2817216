/*
 * Turns a series of ground velocities into a wind estimate and writes it onto the points of a
 * track. Each call pairs the new velocity with the previous one, replaces the sample of the same
 * course sector and solves the kept bisectors together. The result depends on Velocidad_Anterior
 * and Muestras, so samples must arrive in time order, with a separate estimator for each track.
 */
#include "Viento.h"

#include <cmath>
#include <numbers>

#include "Vol_gps.h"

namespace {
constexpr double dos_pi = 2 * std::numbers::pi;
// Samples older than this (seconds) no longer describe the present wind.
constexpr double edad_maxima = 18000.0;
}  // namespace

void TCalcVientoDir::Calcula_Viento(double velocidad, double rumbo, double& vel_viento,
                                    double& dir_viento, const TTemps& tiempo) {
  const vector2D v{velocidad * std::cos(rumbo), velocidad * std::sin(rumbo)};
  if (Muestras.Num_Elems() == 0 && !Iniciado) {
    Velocidad_Anterior = v;
    Iniciado = true;
    return;
  }
  double r = rumbo;
  while (r > dos_pi) r -= dos_pi;
  while (r < 0) r += dos_pi;
  // A course of 100 degrees gives 100 * 16 / 360 = 4.44, so sector 4.
  const int32_t sector = int32_t(r * 180.0 / std::numbers::pi * 16.0 / 360.0);

  // Runs backwards so that a removal does not disturb the indexes still to be visited.
  for (int32_t i = Muestras.Num_Elems() - 1; i >= 0; --i) {
    const TDatoPuntVel& m = Muestras.Elem(i);
    if (m.Sector == sector || tiempo.Diferencia(m.Tiempo).Segundos() > edad_maxima) Muestras.Borra_Elem(i);
  }

  auto* m = new TDatoPuntVel;
  m->Velocidad = v;
  m->Sector = sector;
  m->Tiempo = tiempo;
  const vector2D d = v.Resta(Velocidad_Anterior);
  m->Bisectriz = TRecta2D(v.Suma(Velocidad_Anterior).Divide(2), vector2D{d.y, -d.x});
  // From (10,0) to (0,10) the midpoint is (5,5) and the direction (10,10), so a = 10, b = -10, c =
  // 0: the line X = Y. Two equal velocities give a zero row, which adds nothing to the sums.
  m->a = m->Bisectriz.direccion.y;
  m->b = -m->Bisectriz.direccion.x;
  m->c = m->a * m->Bisectriz.origen.x + m->b * m->Bisectriz.origen.y;
  Muestras.Inserta(m);
  Velocidad_Anterior = v;

  const int32_t n = Muestras.Num_Elems();
  // The count is whole, so solving starts at 13 samples.
  if (n < 12.8) return;

  // Normal equations of the n x 2 system (a b)(X Y)' = c.
  double aa = 0, ab = 0, bb = 0, ac = 0, bc = 0;
  double x_min = HUGE_VAL, x_max = -HUGE_VAL, y_min = HUGE_VAL, y_max = -HUGE_VAL;
  for (int32_t i = 0; i < n; ++i) {
    const TDatoPuntVel& s = Muestras.Elem(i);
    aa += s.a * s.a;
    ab += s.a * s.b;
    bb += s.b * s.b;
    ac += s.a * s.c;
    bc += s.b * s.c;
    x_min = std::fmin(x_min, s.Velocidad.x);
    x_max = std::fmax(x_max, s.Velocidad.x);
    y_min = std::fmin(y_min, s.Velocidad.y);
    y_max = std::fmax(y_max, s.Velocidad.y);
  }
  const double det = aa * bb - ab * ab;
  // Near-parallel bisectors have no usable intersection.
  if (std::fabs(det) < 1e-12) return;
  const double wx = (bb * ac - ab * bc) / det;
  const double wy = (aa * bc - ab * ac) / det;
  // Written as a negation so that a NaN is rejected too.
  if (!(x_min < wx && wx < x_max && y_min < wy && wy < y_max)) return;
  vel_viento = std::sqrt(wx * wx + wy * wy);
  // Adding pi turns "blows towards" into "blows from": a wind vector pointing north (angle 0)
  // gives pi, south.
  dir_viento = std::atan2(wy, wx) + std::numbers::pi;
}

bool navegacion::Calcula_Viento_Track(TVolGPS& track) {
  constexpr double grados = 180.0 / std::numbers::pi;
  TCalcVientoDir calculo;
  double vel = 0, dir = 0;
  const int n = track.Num_Puntos();
  for (int i = 0; i < n; ++i) {
    if (!track.Existe_Punto(i)) continue;
    TPuntVol& p = track.Punto(i);
    // vel and dir live outside the loop, so a point without a new estimate repeats the previous
    // one, and points before the first estimate get 0.
    calculo.Calcula_Viento(track.Velocidad_Punto(i), track.Rumbo_Punto(i) / grados, vel, dir, p.Hora);
    p.Vel_Viento = float(vel);
    p.Dir_Viento = int32_t(dir * grados);
  }
  return true;
}
