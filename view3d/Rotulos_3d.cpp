/*
 * Plain arithmetic that places the logo and the playback cursor, without drawing.
 */
#include "Rotulos_3d.h"

void Tamanyo_Logo_3D(int ancho, int alto, double& medio_ancho, double& medio_alto) {
  medio_ancho = medio_alto = 0.3;
  if (ancho <= 0 || alto <= 0) return;
  const double r = double(alto) / ancho;
  if (r >= 1)
    medio_ancho = 0.3 / r;
  else
    medio_alto = 0.3 * r;
}

bool Columna_Cursor_Grafica(double ancho_ventana, int ancho_grafica, double x, int& columna) {
  // A NaN x also fails this test, and columna keeps its value.
  if (!(x >= 0)) return false;
  columna = int(int(ancho_ventana) - ancho_grafica + x);
  return true;
}
