/*
 * Ties a picture to the model's projection so that projected points can be looked up in its
 * texture. Imagen must be filled before Create, which derives the corner coordinates and the
 * calibration; Crea_Textura_GL then consumes the picture, so a new attempt needs a new one.
 * Coord_Textura depends only on what remains, Calibracion and Textura.
 */
#include "Texturas_coords.h"

#include <algorithm>
#include <cmath>

#include "Charts.h"
#include "Dib_ig.h"
#include "Idc_3d_coords.h"
#include "Idc_senderix.h"
#include "Proyeccion.h"

namespace {
// Textures made so far in this run (GUI thread only).
int32_t texturas_creadas = 0;
}  // namespace

TTexturaCoords::TTexturaCoords() = default;

TTexturaCoords::~TTexturaCoords() = default;

void TTexturaCoords::Nuevo_Mapa() { Calibracion = std::make_unique<TMapa>(nullptr); }

void TTexturaCoords::Libera() {
  Textura.Libera();
  Calibracion.reset();
}

bool TTexturaCoords::Create(IDC_3D_Coords& vista, IDCcoord& contexto, bool hace_textura, DString& error) {
  if (!Imagen) {
    error = "TTexturaCoord::Create dib=NULL";
    return false;
  }
  const int w = Imagen->Ancho(), h = Imagen->Alto();
  // The first two corners are opposite and give both rectangles; the third lies off their
  // diagonal, which a three-point calibration needs.
  const vector2D pixeles[3] = {{0, 0}, {double(w), double(h)}, {0, double(h)}};
  TPuntoCoord c[3];
  try {
    // A failed conversion is thrown into the catch that also takes exceptions from the call, so
    // both end in one error.
    for (int i = 0; i < 3; ++i)
      if (!contexto.Pixel_a_Coord(TPointIG{int(pixeles[i].x), int(pixeles[i].y)}, c[i]))
        throw 0;
  } catch (...) {
    error = "TTexturaCoord::Create error in cvar";
    return false;
  }
  Rect_Coord = TRectCoord(c[0], c[1]);
  Rect_Coord.Normaliza();
  Nuevo_Mapa();
  // A calibration that cannot be made would place the texture anywhere.
  if (!vista.Proyeccion_Modelo || !Calibracion->Calibra_Tres_Puntos(c, pixeles, vista.Proyeccion_Modelo)) {
    Calibracion.reset();
    error = "TTexturaCoord::Create error in calibration";
    return false;
  }
  vector3D p0(0, 0, 0), p1(0, 0, 0);
  vista.Proyeccion_Modelo->Grados_a_Proyeccion(c[0], p0, -1);
  vista.Proyeccion_Modelo->Grados_a_Proyeccion(c[1], p1, -1);
  const TPointIG a{int32_t(p0.x), int32_t(p0.y)}, b{int32_t(p1.x), int32_t(p1.y)};
  Rect_Proyectado = TRectIG(a, b);
  if (hace_textura) return Crea_Textura_GL(vista, error);
  return true;
}

bool TTexturaCoords::Crea_Textura_GL(IDC_3D_Coords& vista, DString& error) {
  if (!Imagen) {
    error = "Crea_Textura_GL dib=NULL";
    return false;
  }
  const bool ok = vista.Crea_Textura(*Imagen, nullptr, Textura, -1, error, -1);
  Imagen.reset();
  // Counts attempts: a texture that fails also takes a number.
  Numero_Creacion = ++texturas_creadas;
  return ok;
}

bool TTexturaCoords::Coord_Textura(const vector2D& punto, vector2D& st) const {
  if (!Calibracion) return false;
  const vector2D pixel = Calibracion->Proyeccion_a_Pixel(punto);
  Textura.Coord_Textura(pixel, st.x, st.y);
  return true;
}
