#pragma once
// Line attributes and label font shared by polylines and vector-map layers.
// Every field starts at a value that means "unset", so a polyline's own record
// only overrides what it sets and the layer's record fills in the rest.
#include <cstdint>

#include "Dstring.h"

struct TAttrLines {
  float Opacidad = -1.0f;              // fill opacity; outside 0.01..0.99 unset
  uint32_t Color_Linea = 0xFFFFFFFF;   // 0xFF000000 and above unset
  uint32_t Color_Relleno = 0xFFFFFFFF; // same rule
  int8_t Estilo_Relleno = -1;          // brush style; negative unset
  int16_t Estilo_Linea = -1;           // pen style; below 6 the standard styles
  int32_t Ancho_Pixels = -1;           // minimum line width
  float Ancho_Metros = -1.0f;          // width on the ground
  // The symbol picture, by its file name without extension ("" none); the
  // drawing layer takes its entry from the symbol cache by this name.
  DString Simbolo;
  float Max_Metros_Pixel = 0;          // hidden above this scale; 0 always shown
  float Altitud_Inferior = -9999.0f;   // base of an area, level of a contour
  float Altitud_Superior = -9999.0f;   // top of an area
};

struct TAttrFont {
  DString Nombre;      // face name ("" the drawing context's default)
  int16_t Tamano = 0;
  int16_t Angulo = 0;  // degrees
  uint8_t Extra = 0;
};
