/*
 * Plain decisions on colours, sizes and distances, with no state kept between calls.
 */
#include "Texturas_frame_3d.h"

#include <cstdlib>

#include "Dib_ig.h"

TColoresFondo3D Colores_Fondo_3D(int tipo, TColorIG abajo, TColorIG arriba, const TDibIG* dibujo) {
  TColoresFondo3D c;
  c.Cielo = c.Niebla = abajo;
  switch (tipo) {
    case 0:
      c.Borrado = abajo;
      c.Cambia_Borrado = true;
      break;
    case 1:
      c.Cielo = arriba;
      c.Niebla = abajo;
      break;
    case 2:
      if (dibujo && dibujo->Ancho() > 0 && dibujo->Alto() > 0) {
        c.Cielo = dibujo->Get_Pixel(0, dibujo->Alto() - 1);
        c.Niebla = dibujo->Get_Pixel(0, 0);
        c.Borrado = c.Cielo;
        c.Cambia_Borrado = true;
      }
      break;
    case 3:
      c.Cielo = c.Niebla = c.Borrado = TColorIG::Negro();
      c.Cambia_Borrado = true;
      break;
    default:
      break;
  }
  return c;
}

TRepartoGlobo Reparto_Globo(int w, int h) {
  TRepartoGlobo r;
  // Both sizes must reach the limit: 4096 x 2048 gives eight tiles of 1024 x 1024, but 4096 x 2000
  // gives two of 2048 x 2000.
  if (w >= 4096 && h >= 2048) {
    r.Columnas = 4;
    r.Filas = 2;
  }
  r.Ancho_Tesela = w / r.Columnas;
  r.Alto_Tesela = h / r.Filas;
  return r;
}

bool Sprite_Valido(const TDibIG* dibujo) { return dibujo && dibujo->Ancho() > 0 && dibujo->Bits_Por_Pixel() == 32; }

int Distancia_Pixeles(const vector2D& w, int x, int y) {
  // Each offset loses its fraction before the sum, so 0.9 and 1.9 give 1, not 2.
  return std::abs(int(w.x - x)) + std::abs(int(w.y - y));
}
