#pragma once
// View tools drawn on top of the map: the compass rose, the scale bar with
// its distance label and scale texts, the list of normalised map scales, and
// the arrow-key cursor.
#include <cstdint>

#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Objetos_idc.h"
#include "Punt_coords.h"
#include "Vectores.h"
#include "Vectorq.h"

// What these tools ask of the map view's drawing context: its picture, the
// zoom state's view rectangle, conversions between pixels and map
// coordinates, and its scale. The viewer's context implements it.
class TVistaMapaIG {
 public:
  virtual ~TVistaMapaIG() = default;
  virtual IDC& Dc() = 0;
  virtual TRectIG Rect_Vista() = 0;
  // False when the pixel has no map coordinate; may throw.
  virtual bool Pixel_a_Coord(const TPointIG& p, TPuntoCoord& c) = 0;
  // False (and (-10000, -10000)) when the coordinate cannot be shown.
  virtual bool Coord_a_Vector2D(const TPuntoCoord& c, vector2D& d) = 0;
  // Pixels per metre.
  virtual double Escala() = 0;
};

// A compass rose turned to show where north is. Kind 0 uses
// "symbols/internal/brujula.bmp", any other kind "brujula128.bmp".
class TBrujula {
 public:
  explicit TBrujula(uint8_t tipo) : Tipo(tipo) {}
  // Rotated counter-clockwise by the angle (radians), centred on the
  // rectangle at the scale at which the unrotated picture fills it. A
  // picture that cannot be loaded is never tried again.
  void Pinta(IDC& dc, double angulo, const TRectIG& r);

  uint8_t Tipo;
  TDibIGyMask Imagen;
  bool Fallo_Carga = false;
};

// The viewer's compass together with the scale bar.
class TBrujulaEscala : public TBrujula {
 public:
  TBrujulaEscala() : TBrujula(0) {}
  // Scale bar, then compass, as [Vistas] Map_Scale_Roler and [Mapa]
  // PintarBrujula allow.
  void Pinta(TVistaMapaIG& v);
  // The scale bar and its texts in the lower left corner of the view; the
  // compass rectangle above it is given even when the bar is not drawn.
  void Pinta_Escala(TVistaMapaIG& v, TRectIG& rect_brujula);
  // Moves the end of the bar so that it stands for a rounded distance;
  // false when the distance cannot be measured.
  bool Distancia_Escala(TVistaMapaIG& v, const TPointIG& inicio, TPointIG& fin, DString& texto,
                        double& distancia);
  // The compass when the map is turned (or always).
  void Pinta_Brujula(TVistaMapaIG& v, const TRectIG& r, bool siempre);
};

// The scale denominator shown under the bar: its first three digits kept,
// the rest zeros (12345 gives 12300, 987 stays).
int64_t Tres_Cifras_Escala(int64_t n);

// One choice of the scale list: its value (0 for the "none" entry) and text.
struct TEscalaNormalizada {
  double Numero = 0;
  DString Texto;
};

// The scale choices offered when a scale value is edited: "none", the current
// value a (metres per pixel; 0 for none), the view's own scale, then the
// fixed scales 1:5000000 down to 1:1000, every value in metres per pixel. A
// map scale 1:N is taken as N x 0.0001 metres per pixel (0.1 mm per pixel).
// actual is the index of the current entry.
void Lista_Escalas_Normalizadas(TVistaMapaIG& v, Vector<TEscalaNormalizada>& lista, int& actual, double a,
                                bool invertido);
// The text of one choice: metres per pixel, then (view entry) the view's
// caption or "1:" N and whether it is finer or coarser than the view (m
// metres per pixel; inverted for fields where larger means finer).
void Texto_Escala(int64_t n, DString& texto, double m, bool invertido, bool vista);

// The arrow-key cursor: a crosshair moved over the map with the arrow keys.
class TCursorFlechas {
 public:
  TCursorFlechas() = default;
  // At the centre of the context; active when that pixel has a coordinate.
  void Activa(TVistaMapaIG& v);
  void Pinta(IDC& dc);
  bool Tecla(int tecla) { return false; }
  // 5 pixels per arrow key (virtual keys 0x25-0x28); false for other keys.
  bool Mueve(TVistaMapaIG& v, int tecla);

  uint8_t Activo = 0;
  TPuntoCoord Coordenada_Cursor;
  TPointIG Pixel;
};
