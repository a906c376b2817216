// The raster line tracer: from a start pixel on a drawn line (a road, a
// river) towards a second pixel further along it, it walks three pixels per
// step in whichever of 16 directions best keeps to pixels of the start
// pixel's colour, preferring to go on straight, and inserts each step's
// point between the two given points.
#include "Dib_vectoriza.h"

#include <cmath>

#include "Dib_ig.h"
#include "Polilinea3d.h"

namespace {

constexpr int Direcciones_Traza = 16;
constexpr int Muestras_Traza = 6;
constexpr double Paso_Traza = 3.0;
constexpr int Max_Pasos_Traza = 10000;
constexpr double Umbral_Media_Traza = 0.8;

// The scores of the 16 directions around the current point.
struct TEvaluador {
  double Valor[Direcciones_Traza][Muestras_Traza] = {};
  double Puntuacion[Direcciones_Traza] = {};
  vector3D Actual{0, 0, 0};

  void Evalua_Direcciones(const TDibIG& imagen, const vector3D& actual, const vector3D& previo, TColorIG color,
                          bool primero) {
    Actual = actual;
    double mx = actual.x - previo.x, my = actual.y - previo.y;
    const double m = std::hypot(mx, my);
    if (m > 0) {
      mx /= m;
      my /= m;
    }
    for (int k = 0; k < Direcciones_Traza; ++k) {
      const double a = k * 2.0 * M_PI / Direcciones_Traza, c = std::cos(a), s = std::sin(a);
      double suma = 0;
      for (int j = 1; j <= Muestras_Traza; ++j) {
        const int x = int(actual.x + j * c), y = int(actual.y + j * s);
        const int d = Distancia_Color(imagen.Get_Pixel(x, y), color);
        Valor[k][j - 1] = 1.0 - d * 5.960464832810452e-8;
        suma += Valor[k][j - 1];
      }
      double peso = 1.0;
      if (!primero) peso = 1.0 + 2.0 * std::pow((mx * c + my * s - 1.0) / 2.0, 9);
      Puntuacion[k] = suma * peso;
    }
  }

  bool Mejor_Direccion(vector3D& siguiente) const {
    int mejor = -1;
    for (int k = 0; k < Direcciones_Traza; ++k)
      if (Puntuacion[k] > 0 && (mejor < 0 || Puntuacion[k] > Puntuacion[mejor])) mejor = k;
    if (mejor < 0 || Puntuacion[mejor] / Muestras_Traza < Umbral_Media_Traza) return false;
    const double a = mejor * 2.0 * M_PI / Direcciones_Traza;
    siguiente = vector3D(Actual.x + Paso_Traza * std::cos(a), Actual.y + Paso_Traza * std::sin(a), 0);
    return true;
  }
};

}  // namespace

int Distancia_Color(TColorIG a, TColorIG b) {
  return std::abs(a.GetR() - b.GetR()) + std::abs(a.GetG() - b.GetG()) + std::abs(a.GetB() - b.GetB());
}

bool Vectoriza(const TDibIG& imagen, TPolilinea3D& puntos) {
  if (puntos.Num_Puntos() != 2) return false;
  const vector3D p0 = puntos.Punto(0), p1 = puntos.Punto(1);
  double dx = p1.x - p0.x, dy = p1.y - p0.y;
  const double d = std::hypot(dx, dy);
  if (d < 10) return false;
  dx /= d;
  dy /= d;
  vector3D previo(p0.x - dx, p0.y - dy, 0);
  const TColorIG color = imagen.Get_Pixel(int(p0.x), int(p0.y));
  TEvaluador evaluador;
  for (int i = 0;; ++i) {
    const vector3D actual = puntos.Punto(i);
    evaluador.Evalua_Direcciones(imagen, actual, previo, color, i == 0);
    vector3D siguiente;
    if (!evaluador.Mejor_Direccion(siguiente)) break;
    puntos.Anyade_Punto(siguiente, i + 1);
    previo = actual;
    if ((std::abs(siguiente.x - p1.x) < 3 && std::abs(siguiente.y - p1.y) < 4) || i + 1 > Max_Pasos_Traza) break;
  }
  return true;
}
