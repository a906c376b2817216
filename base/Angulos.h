#pragma once
// Scalar helpers shared across the system: course <-> mathematical angle,
// reduction of angles to a standard range, the nearest whole value, an integer
// test with tolerance and random integers. Angles are radians.
#include <cmath>

inline constexpr double kPi_Ang = 3.141592653589793;
inline constexpr double k2Pi_Ang = 6.283185307179586;

// pi/2 - x: a course (clockwise from north) to a mathematical angle
// (counter-clockwise from x) and back.
inline double Complementario(double x) { return 1.5707963267948966 - x; }
inline double Complementario_Rumbo(double x) { return 1.5707963267948966 - x; }

namespace angulos_detalle {
// Beyond this many radians (eight turns) whole turns are taken off with fmod
// first, so a far or huge value costs no more than a near one.
inline constexpr double kLejos = 50.0;
}  // namespace angulos_detalle

// x brought into -pi..pi by whole turns, both ends included (pi stays pi).
// A value that is not finite comes back unchanged.
inline void Normaliza_Angulo_Pi(double& x) {
  if (!(std::fabs(x) <= angulos_detalle::kLejos)) {
    if (!std::isfinite(x)) return;
    x = std::fmod(x, k2Pi_Ang);
  }
  while (x > kPi_Ang) x -= k2Pi_Ang;
  while (x < -kPi_Ang) x += k2Pi_Ang;
}

// x brought into 0..2pi by whole turns, both ends included (2pi stays 2pi).
// A value that is not finite comes back unchanged.
inline void Normaliza_Angulo_2Pi(double& x) {
  if (!(std::fabs(x) <= angulos_detalle::kLejos)) {
    if (!std::isfinite(x)) return;
    x = std::fmod(x, k2Pi_Ang);
  }
  while (x > k2Pi_Ang) x -= k2Pi_Ang;
  while (x < 0) x += k2Pi_Ang;
}

// a - b in -pi..pi.
inline double Diferencia_Angulos(double a, double b) {
  double d = a - b;
  Normaliza_Angulo_Pi(d);
  return d;
}

inline double Angulo_0_2Pi(double x) {
  Normaliza_Angulo_2Pi(x);
  return x;
}

// The nearer of floor(x) and ceil(x); a tie goes to floor: 2.5 -> 2, -2.5 -> -3.
inline double Redondea(double x) {
  double f = std::floor(x), c = std::ceil(x);
  return (c - x < x - f) ? c : f;
}

// |Redondea(x) - x| < tol.
inline bool Es_Entero(double x, double tol) { return std::fabs(Redondea(x) - x) < tol; }

// A random integer: 0 when n is 0, else r % n with r in 0..32767 from the
// calling thread's generator (so n above 32768 does not reach n - 1).
int Aleatorio(int n);

// Seeds the calling thread's generator with the time in seconds. A thread
// that never seeds starts from the time and its own order of first use.
void Inicia_Aleatorio();
// Seeds the calling thread's generator with a given value (repeatable runs).
void Inicia_Aleatorio(unsigned semilla);
