/*
 * Each function here is on its own and keeps no state: it turns an altitude, a pitch, a window
 * height or a projected point into numbers, by a formula or by thresholds tested from the lowest
 * up. Crea_Estrellas alone depends on outside state, the random generator. It fixes the directions
 * of the stars, and Posicion_Estrella later places a star at a radius that grows with the
 * altitude.
 */
#include "Cielo_3d.h"

#include <cmath>
#include <cstdint>

#include "Angulos.h"

namespace {
constexpr double kPi_Cielo = 3.141592653589793;

// A random integer below n. The generator gives 15 bits a draw, which would
// put every star into the first 33 degrees of longitude and the southern
// sky: two draws make 30 bits.
int Aleatorio_Ancho(int n) { return int((int64_t(Aleatorio(32768)) * 32768 + Aleatorio(32768)) % n); }
}

TCielo3D Calcula_Cielo_Espacio(double A, TColorIG cielo) {
  TCielo3D c;
  // The band halves every 5,000 m: 4 at sea level, 2 at 5,000 m, 1 at 10,000 m.
  c.Altura_Cielo = 4.0 * std::pow(2.0, -2.0 * A / 10000.0);
  c.Altura_Brillo = c.Altura_Cielo;
  if (A < 10000) {
    c.Altura_Brillo = -1.0;
    c.Color_Borrado = cielo;
  } else if (A >= 20000) {
    c.Color_Borrado = TColorIG::Negro();
  } else {
    // At 15,000 m d is 0.5, so a component of 200 becomes 100.
    const double d = (A - 10000) / (20000.0 - 10000.0);
    c.Color_Borrado = TColorIG::TColorIG_RGB(uint8_t(cielo.GetR() * (1 - d)), uint8_t(cielo.GetG() * (1 - d)),
                                             uint8_t(cielo.GetB() * (1 - d)));
  }
  return c;
}

double Plano_Cercano_3D(double h) {
  struct Tramo {
    double hasta, plano;
  };
  static const Tramo tramos[] = {{1000, 0.01},     {3000, 0.1},     {4000, 1},      {5000, 2},
                                 {7000, 5},        {10000, 7},      {30000, 10},    {70000, 20},
                                 {12000000, 40},   {50000000, 80},  {100000000, 200}, {1.5e8, 400}};
  if (h < 0) h = 0;
  // The first limit above h wins, so the rows must stay in ascending order; exactly 1000 already
  // takes the second row, 0.1.
  for (const Tramo& t : tramos)
    if (h < t.hasta) return t.plano;
  return 1000;
}

double Plano_Lejano_3D(double A, int tipo_fondo, double actual) {
  if (tipo_fondo == 3) return actual;
  if (A < 10) return 50;
  if (A < 100) return 100;
  if (A < 200) return 200;
  if (A < 1000) return 500;
  if (A < 4000) return 1000;
  if (A < 10000) return 100000;
  return 2 * A;
}

bool Horizonte_Vertical(double inclinacion, double& q) {
  if (inclinacion <= 0) return false;
  q = 1.0;
  return true;
}

double Distancia_Horizonte(double h) {
  constexpr double R = 6400000;
  // Pythagoras on the tangent to the sphere: from 100 m the result is about 35,777 m.
  return std::sqrt((R + h) * (R + h) - R * R);
}

double Altura_Horizonte(double x, double y, double aspecto) {
  const double q = std::sqrt(y * y + aspecto * x * aspecto * x);
  return y < 0 ? -q : q;
}

// The fifth power hardly moves stars near the equator (22.5 gives about 23.9) and stretches the
// ends, where 44.7 gives about 88.2 degrees.
double Latitud_Estrella(double f) { return f + 45 * std::pow(f / 45, 5); }

void Crea_Estrellas(std::vector<TEstrella3D>& estrellas) {
  estrellas.clear();
  estrellas.reserve(3000);
  for (int i = 0; i < 3000; ++i) {
    TEstrella3D e;
    e.Longitud = Aleatorio_Ancho(360000) * 0.001 * kPi_Cielo / 180;
    const double f = Aleatorio_Ancho(89400) * 0.001 - 44.7;
    e.Latitud = Latitud_Estrella(f) * kPi_Cielo / 180;
    const int g = 128 + Aleatorio(128);
    e.Color = TColorIG::TColorIG_RGB(uint8_t(g), uint8_t(g), uint8_t(g));
    estrellas.push_back(e);
  }
}

vector3D Posicion_Estrella(const TEstrella3D& e, double A) {
  const double r = 2 * A + 9600000;
  return vector3D(std::sin(e.Longitud) * std::cos(e.Latitud) * r, std::cos(e.Longitud) * std::cos(e.Latitud) * r,
                  std::sin(e.Latitud) * r);
}

// Above 500 pixels the size shrinks as the window grows: 0.01 at 1000 pixels.
double Tamanyo_Brujula_3D(int alto) { return alto > 500 ? 500.0 / alto * 0.02 : 0.02; }
