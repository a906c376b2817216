#pragma once
// Grids over the map view: a graticule of parallels and meridians and a metric
// grid (UTM, or the eastings and northings of another projection of the list),
// with labels where the lines cross the inner border of the view. Lines are
// computed in coordinates, placed through the view's projection and drawn as
// pixel polylines; labels are collected and drawn at the end, or none when the
// view is crowded.
#include <cstdint>

#include "Color_ig.h"
#include "Dstring.h"
#include "Objetos_idc.h"
#include "Punt_coords.h"
#include "Rect_ig.h"
#include "Vectorq.h"

class TProyeccionVirtual;
class TRectCoord;

// The settings that drive the grids ([Mapa], [Colores], [Coordenadas],
// [Windows] of gps.ini).
struct TAjustesRejillas {
  bool Pinta_Rejilla_Grados = false;
  double Escala_Rejilla_Grados = 0.0;  // degrees
  bool Pinta_Labels_Rejilla_Grad = false;
  bool Pinta_Rejilla_UTM = false;
  double Escala_Rejilla_UTM = 0.0;  // kilometres
  bool Pinta_Labels_Rejilla_Proy = false;
  TColorIG Color_Malla_Grados = TColorIG::TColorIG_Valor(9868950);
  TColorIG Color_Malla_Minutos = TColorIG::TColorIG_Valor(4618390);
  TColorIG Color_Malla_UTM = TColorIG::TColorIG_Valor(8421504);
  int Sistema = 1;  // 0 UTM, 1 geographic, else a projection of the list
  bool Vision_Nocturna = false;

  // The program's current settings (the defaults without a configuration).
  static TAjustesRejillas De_Configuracion();
};

// What the grids need of a map view's coordinate context: its drawing context,
// projection and conversions. Drawing goes through the two virtual calls, so a
// view can redirect or record it.
class TContextoRejillas {
 public:
  explicit TContextoRejillas(IDC& dc) : Dc(dc) {}
  virtual ~TContextoRejillas() = default;
  TContextoRejillas(const TContextoRejillas&) = delete;
  TContextoRejillas& operator=(const TContextoRejillas&) = delete;

  IDC& Dc;

  // The view's projection; null when none is set or it is not usable.
  virtual const TProyeccionVirtual* Proyeccion() const = 0;
  // Inverse view transform and projection; false when the pixel has no position.
  virtual bool Pixel_a_Coord(const TPointIG& p, TPuntoCoord& c) const = 0;
  // Projection and view transform, truncated to whole pixels; false (p
  // unchanged) when the coordinate cannot be projected.
  virtual bool Coord_a_Pixel(const TPuntoCoord& c, TPointIG& p) const = 0;
  // Pixels per metre.
  virtual double Escala() const = 0;

  // A polyline with the current pen; nothing for fewer than one point.
  virtual void Pinta_Polilinea(const TPointIG* puntos, int n);
  // Text with its top-left corner at p, in the current font and colours.
  virtual void Escribe_Texto(const TPointIG& p, const char* texto) { Dc.Escribe_Texto_Punto(p, texto); }
};

class IDCcoord;

// The grids over a map view's coordinate context.
class TContextoRejillasIDC : public TContextoRejillas {
 public:
  explicit TContextoRejillasIDC(IDCcoord& dc);
  const TProyeccionVirtual* Proyeccion() const override;
  bool Pixel_a_Coord(const TPointIG& p, TPuntoCoord& c) const override;
  bool Coord_a_Pixel(const TPuntoCoord& c, TPointIG& p) const override;
  double Escala() const override;

 private:
  IDCcoord& coord_;
};

// The viewer's call at every repaint: the grids the settings ask for, on its
// coordinate context, in the grid datum (-1 the configured one).
void Pinta_Rejillas(IDCcoord& dc, int datum);

// One label: pixel centre and text.
struct TLabelsTag {
  int x = 0;
  int y = 0;
  DString text;
};

// Collects the labels of one grid drawing where its lines cross four lines
// just inside the view, and draws them all at the end.
class TGestorTags {
 public:
  // From 40 labels on, none is drawn.
  static constexpr int Maximo_Etiquetas = 40;

  // Sets the label style on the context and measures the sample text, whose
  // half size (plus 2 pixels) keeps labels off the border.
  TGestorTags(const TRectIG& rect, const char* muestra, IDC& dc, bool nocturna);
  TGestorTags(const TGestorTags&) = delete;
  TGestorTags& operator=(const TGestorTags&) = delete;

  // Arial 13 x the context's factor, left-top alignment, opaque background;
  // black on white, or white on black for night vision.
  void Prepara_Estilo(IDC& dc) const;
  // The crossings of the pixel polyline with the four inner lines (top,
  // bottom, left, right) become labels with the text.
  void Anyade_Etiquetas(const TPointIG* puntos, int n, const char* texto);
  void Pinta(TContextoRejillas& ctx);

  int Num_Etiquetas() const { return etiquetas_.Num_Elems(); }
  const TLabelsTag& Etiqueta(int i) const { return etiquetas_.Elem_Const(i); }
  double Medio_Ancho() const { return medio_ancho_; }
  double Medio_Alto() const { return medio_alto_; }

 private:
  void Cruces_Vertical(const TPointIG* p, int n, double c, const char* texto);
  void Cruces_Horizontal(const TPointIG* p, int n, double c, const char* texto);

  int left_, top_, right_, bottom_;
  double medio_ancho_ = 0, medio_alto_ = 0;
  bool nocturna_;
  VectorP<TLabelsTag> etiquetas_;
};

// The label of a parallel (letras "NS") or meridian ("EW"): minutes and "'"
// between whole degrees, else the degrees, the degree mark and the letter
// (none at 0).
void Texto_Etiqueta_Grados(double valor, const char* letras, DString& out);
// The label of a northing line: the northing, with the 10,000,000 m false
// northing added south of the equator.
void Texto_Etiqueta_Norte(double norte, DString& out);

// The entry of the view's repaint: the metric grid, then the graticule, as the
// settings ask. datum: the grid datum (-1 the configured one). Never fails:
// a drawing that throws stops where it is.
void Pinta_Rejillas(TContextoRejillas& ctx, int datum);
void Pinta_Rejillas(TContextoRejillas& ctx, int datum, const TAjustesRejillas& a);

void Pinta_Malla_Grados(TContextoRejillas& ctx, int datum, const TAjustesRejillas& a);
void Pinta_Paralelo(TContextoRejillas& ctx, double lat, double desde, double hasta, TGestorTags& tags, int datum,
                    const TAjustesRejillas& a);
void Pinta_Meridiano(TContextoRejillas& ctx, double lon, double desde, double hasta, TGestorTags& tags, int datum,
                     const TAjustesRejillas& a);

void Pinta_Malla_UTM(TContextoRejillas& ctx, int datum, const TAjustesRejillas& a);
void Pinta_Malla_Zona_UTM(TContextoRejillas& ctx, int zona, double norte_desde, double norte_hasta,
                          double este_desde, double este_hasta, int datum, const TAjustesRejillas& a);

void Pinta_Malla_Proyeccion(TContextoRejillas& ctx, const TRectCoord& r, int datum, const TAjustesRejillas& a);
void Pinta_Linea_Norte(TContextoRejillas& ctx, double y, double desde, double hasta, TGestorTags& tags,
                       const TProyeccionVirtual& proy, const TAjustesRejillas& a);
void Pinta_Linea_Este(TContextoRejillas& ctx, double x, double desde, double hasta, TGestorTags& tags,
                      const TProyeccionVirtual& proy, const TAjustesRejillas& a);
