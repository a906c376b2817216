#pragma once
// TTexturaCoords: a picture of map content (drawn by the 2D drawing context
// over a coordinate rectangle) made into an OpenGL texture, together with a
// calibration that turns a point of the 3D model's projection into a pixel of
// the picture and so into texture coordinates. The terrain model drapes its
// map layers with these. The picture is kept only until the texture is made.
#include <cstdint>
#include <memory>

#include "Color_ig.h"
#include "Dstring.h"
#include "Rect_coord.h"
#include "Rect_ig.h"
#include "Texturas_gl.h"
#include "Vectores.h"

class IDC_3D_Coords;
class IDCcoord;
class TDibIG;
class TMapa;

class TTexturaCoords {
 public:
  TTexturaCoords();
  ~TTexturaCoords();
  TTexturaCoords(const TTexturaCoords&) = delete;
  TTexturaCoords& operator=(const TTexturaCoords&) = delete;

  // Calibrates on three corners of the picture, which the image context drew,
  // in the view's model projection; with hace_textura the texture is made too.
  bool Create(IDC_3D_Coords& vista, IDCcoord& contexto_imagen, bool hace_textura, DString& error);
  // The texture from the picture; the picture goes whatever the result.
  bool Crea_Textura_GL(IDC_3D_Coords& vista, DString& error);
  void Libera();
  // s and t of a point of the model's projection (true outside 0..1 too);
  // false without a calibration.
  bool Coord_Textura(const vector2D& punto_proyectado, vector2D& st) const;
  void Nuevo_Mapa();

  // The rendered picture (owned); null once the texture is made.
  std::unique_ptr<TDibIG> Imagen;
  TTexturaIG Textura;
  // An empty raster map calibrated on the picture's corners (owned).
  std::unique_ptr<TMapa> Calibracion;
  TRectCoord Rect_Coord;
  TRectIG Rect_Proyectado{0, 0, 0, 0};
  double Resolucion = 0.1;
  bool Resolucion_Reducida = false;
  TColorIG Color = TColorIG::Blanco();
  // The process-wide number of the texture's making (the first is 1).
  int32_t Numero_Creacion = 0;
};
