#pragma once
// The sky of the 3D view as numbers: the height of the sky band and its glow
// and the clear colour for the camera's altitude (the sky darkens from
// 10,000 m and is black from 20,000 m), the near and far planes for the
// camera's height above the ground and its altitude, the horizon's place on
// the screen, and the star field of space mode. The frame draws with them.
#include <vector>

#include "Color_ig.h"
#include "Vectores.h"

struct TCielo3D {
  double Altura_Cielo = 4.0;    // in screen half-heights above the horizon
  double Altura_Brillo = -1.0;  // the glow band; -1: none
  TColorIG Color_Borrado;
};

// A: the camera altitude in metres.
TCielo3D Calcula_Cielo_Espacio(double A, TColorIG cielo);
// h: the camera's height above the ground (negative counts as 0).
double Plano_Cercano_3D(double h);
// The far plane for the camera altitude; with background type 3 it stays.
double Plano_Lejano_3D(double A, int tipo_fondo, double actual);

// The horizon's vertical place (-1 bottom, +1 top) when the pitch is steeper
// than 81 degrees: false when nothing is drawn (pitch 0 or less: looking up
// in perspective), else q = 1 (looking down: the ground band fills all).
constexpr double Pendiente_Maxima_Horizonte = 1.413716694115407;
bool Horizonte_Vertical(double inclinacion, double& q);
// The distance to the horizon from h metres over a sphere of 6,400 km.
double Distancia_Horizonte(double h);
// The horizon's height from its projected point (x, y in -1..1): its distance
// from the screen centre with x stretched by the aspect, negative below.
double Altura_Horizonte(double x, double y, double aspecto);

struct TEstrella3D {
  double Longitud, Latitud;  // radians
  TColorIG Color;
};
// The star field: 3000 stars from the C library's generator (Aleatorio).
void Crea_Estrellas(std::vector<TEstrella3D>& estrellas);
// The latitude (degrees) of a star drawn at f degrees.
double Latitud_Estrella(double f);
vector3D Posicion_Estrella(const TEstrella3D& e, double A);

// ---- screen overlays
// The compass's size for a window of that height in pixels.
double Tamanyo_Brujula_3D(int alto);
// The cockpit text shows only with the camera at the followed object.
inline bool Vista_Cabina_3D(double distancia, bool viajando) { return distancia <= 0.1 && !viajando; }
