#pragma once
// What the 3D frame decides about its pictures without OpenGL: the sky, fog
// and clear colours of each kind of background, the cut of the globe map
// into tiles, which sprite pictures can be used, and the pixel distance of
// the nearest-item searches.
#include "Color_ig.h"
#include "Vectores.h"

class TDibIG;

struct TColoresFondo3D {
  TColorIG Cielo, Niebla;
  TColorIG Borrado;
  bool Cambia_Borrado = false;  // the clear colour is set
};

// Background kinds ([3D] Tipo_Fondo_3D): 0 solid, 1 gradient, 2 picture,
// 3 black. abajo / arriba: [3D] Color_Degradado_Abajo3 / _Arriba3. For a
// picture, its bottom-left stored row gives the fog and its last stored row
// the sky; without a picture (null: it could not be read) the solid colours
// stay and the clear colour is not set.
TColoresFondo3D Colores_Fondo_3D(int tipo, TColorIG abajo, TColorIG arriba, const TDibIG* dibujo);

// The globe map of w x h pixels: 4 x 2 tiles from 4096 x 2048 on, else 2 x 1;
// each tile is (w / columnas) x (h / filas) source pixels.
struct TRepartoGlobo {
  int Columnas = 2, Filas = 1;
  int Ancho_Tesela = 0, Alto_Tesela = 0;
};
TRepartoGlobo Reparto_Globo(int w, int h);
inline constexpr int kLado_Tesela_Globo = 1024;

// A sprite (steering wheel, logo, target) needs a 32-bit picture with alpha.
bool Sprite_Valido(const TDibIG* dibujo);

// The searches' distance: the integer parts of the offsets, added.
int Distancia_Pixeles(const vector2D& w, int x, int y);
