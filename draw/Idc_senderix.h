#pragma once
// The map view's drawing context. IDCcoord adds a map projection to a
// world-aware context: positions (TPuntoCoord) go to device points and pixels
// and back. IDC_Senderix is the context of the viewer and of every off-screen
// rendering of a map view: it builds the world-to-screen transform from the
// zoom scale, the user rotation, the 3D tilt, the scroll offset, a centring
// translation and a pre-transform, fills the hooks of the zoom and scroll
// interaction, computes the scroll zone from the extent of the loaded data
// and saves and restores whole views (TVistaIDVare).
//
// A world point p reaches the screen as P(C(S R A W p - offset)): W flips the
// world into screen orientation, A shrinks longitude for geographic
// projections (to the metres of the place shown), R rotates, S scales to pixels, the offset scrolls, C centres
// and P tilts the picture about the view centre.
#include <cstdint>
#include <memory>

#include "Brujula.h"
#include "Idc_vector.h"
#include "Proyeccion.h"
#include "Punt_coords.h"
#include "Rect_coord.h"
#include "Temps.h"
#include "Vectorq.h"
#include "Zoom_scrolls.h"

// A saved view of the map: everything IDC_Senderix needs to come back to it.
class TVistaIDVare : public TVistaIDC {
 public:
  TRectCoord Zona;
  double Escala = 1.0;
  double Multiplicador_Escala = 1.0;
  double Rotacion = 0.0;
  double Rotacion_Efectiva = 0.0;
  TProyeccion Proyeccion;
  TMatriz3 W, S, C, T, R;
  TRectIG Rect_Zona{0, 0, 0, 0};
  vector2D Desplazamiento{0, 0};
  vector2D Centro_Mundo{0, 0};
  TRectIG Rect_Vista{0, 0, 0, 0};
  TRectIG Rect_Seleccion{0, 0, 0, 0};
  double Factor_Aspecto = 1.0;
};

class IDCcoord : public IDCvar {
 public:
  // Former projections kept alive (painters may still hold them).
  static constexpr int Max_Proyecciones_Antiguas = 10;

  IDCcoord() : antiguas_(10, 10, true) {}
  ~IDCcoord() override = default;

  bool Moviendo = false;
  // The longitude and latitude fields are world x and y as they are.
  bool Coordenadas_Planas = false;
  bool Aspecto_Corregido = false;
  double Escala_Fila_Superior = 1.0;
  double Pendiente_Escala = 0.0;

  // The view's rotation in radians.
  virtual double Rotacion() const { return 0.0; }
  // The window binding asks the map frame for a repaint.
  virtual void Pide_Repintado(const TOpcionesRepintado* peticion) {}
  virtual void Pide_Repintado_Externo(const TOpcionesRepintado* peticion) {}
  virtual void Notifica(int a, int b) {}
  // Pixels per metre of the view.
  double Escala() const override = 0;
  double Escala_Fila(int fila) const override;

  // Null when none is set or it holds no projection object.
  TProyeccion* Get_Proyeccion() const;
  // Takes a metric copy; the one it replaces is kept (at most ten are).
  void Set_Proyeccion(const TProyeccion& p);
  void Quita_Proyeccion() { proyeccion_.reset(); }
  int Num_Proyecciones_Antiguas() const { return antiguas_.Num_Elems(); }
  const TProyeccion& Proyeccion_Antigua(int i) const { return antiguas_.Elem_Const(i); }

  // False, and the device point (-10000, -10000), when the coordinate cannot
  // be shown; an invalid coordinate leaves the output untouched.
  bool Coord_a_Vector2D(const TPuntoCoord& c, vector2D& d) const;
  // The device point truncated toward zero.
  bool Coord_a_Pixel(const TPuntoCoord& c, TPointIG& p) const;
  bool Proyectado_a_Pixel(const vector2D& mundo, TPointIG& p) const;
  bool Vector2D_a_Coord(const vector2D& d, TPuntoCoord& c) const;
  bool Pixel_a_Coord(const TPointIG& p, TPuntoCoord& c) const {
    return Vector2D_a_Coord(vector2D::Desde_Punto(p), c);
  }
  // 0 for a scale below 0.00001.
  double Metros_por_Pixel() const;
  // False when all four corners lie at or beyond one side of the context.
  bool Rect_Visible(const TRectCoord& r) const;
  bool Rect_a_RectCoord(const TRectIG& r, TRectCoord& out) const;
  bool RectCoord_a_Rect(const TRectCoord& r, TRectIG& out) const;
  // Grows the box by the positions of the four corners of the drawing area.
  void Caja_Vista(TRectCoordf& caja) const;

 private:
  std::unique_ptr<TProyeccion> proyeccion_;
  VectorP<TProyeccion> antiguas_;
};

class IDC_Senderix : public IDCcoord, public TZoomScrolls {
 public:
  // Zoom limits in pixels per world unit.
  static constexpr double Escala_Minima = 0.00001;
  static constexpr double Escala_Maxima = 5000.0;
  static constexpr double Inclinacion_Maxima = 0.87;

  IDC_Senderix() { Contexto = this; }
  ~IDC_Senderix() override = default;

  bool Vista_Cambiada = false;
  TTempsUTC Limite_Vista_Cambiada;
  TMatriz3 W, S, C, T, R, P;
  double Escala_Zoom = 1.0;  // s: pixels per world unit
  double Multiplicador_Escala = 1.0;
  double Rotacion_Usuario = 0.0;
  double Rotacion_Efectiva = 0.0;
  double Rotacion_Base = 0.0;
  double Inclinacion = 0.87;
  bool Redibujado_Total = true;
  bool Modo_Arrastre_Desplazado = false;
  bool Limita_Zoom = true;
  TPointIG Desplazamiento_Arrastre{0, 0};
  TRectCoord Zona;
  bool Hay_Rect_Pantalla = false;
  TRectIG Rect_Pantalla{0, 0, 0, 0};
  double Escala_Informada = 1.0;
  // How much a geographic projection's world x is shrunk in the present
  // transform (1 without one), taken at the world centre: a metre east then
  // takes the pixels of a metre north.
  double Factor_Aspecto = 1.0;

  // --- IDC side
  void Tamanyo(int& ancho, int& alto) const override;
  TRectIG Get_Rect() const override;
  double Rotacion() const override { return Rotacion_Usuario; }
  double Escala() const override { return Escala_Informada; }
  void Set_Vista(const TVistaIDC& vista) override;
  void Get_Vista(TVistaIDC& vista) const override;
  virtual void Pon_Escala(double escala) { Escala_Informada = escala; }
  virtual void Prepara_Vista();
  virtual bool Zoom(double factor, const TOpcionesRepintado* peticion);

  // --- hooks of the interaction
  void Prepara() override { Prepara_Vista(); }
  // The zone rectangle in pixels from the coordinate zone.
  void Calcula_Zona() override;
  bool Aplica_Zoom(double factor, const TOpcionesRepintado* peticion) override { return Zoom(factor, peticion); }
  void Vista_Movida() override;
  void Rota(const vector2D& paso) override;
  void Inclina(const vector2D& paso) override;
  void Fin_Movimiento(bool repinta) override;
  void Pixel_a_Mundo(const TPointIG& p, vector2D& w) override { Pixel_a_Vector2D(p, w); }
  void Mundo_a_Pixel(const vector2D& w, TPointIG& p) override { Vector2D_a_Pixel(w, p); }
  void Mundo_a_Dispositivo(const vector2D& w, vector2D& d) override { Vector2D_a_Dispositivo(w, d); }

  // The screen rectangle and the view rectangle.
  void Pon_Rect(const TRectIG& r);
  // False when the resulting matrix cannot be inverted.
  bool Calcula_Transformacion();
  // The coordinate comes to the view centre at the given scale.
  void Zoom_Escala_Centro(const TPuntoCoord& c, double escala);
  // One pixel per world unit again, reported as every scale change is: a
  // scale kept across a change of map is restored from the reported one.
  void Escala_Inicial() {
    Escala_Zoom = 1.0;
    Pon_Escala(Escala_Zoom);
  }
  // The zone fills the view (with a 10 % margin when asked), measured as it
  // is drawn: stretched as at the zone's centre in a geographic view, as the
  // projection stretches it in any other.
  void Zoom_Rect_Coord(const TRectCoord& r, bool margen);
  // The box in pixels of the zone as drawn (its edges sampled); false when a
  // point of them cannot be placed.
  bool Caja_Zona_Dibujada(const TRectCoord& r, double& x0, double& y0, double& x1, double& y1) const;
  void Centra_Si_Fuera(const TPuntoCoord& c);
  // The zone's width and height in the world units of a geographic view, x
  // stretched as at `centro`; false for another projection or a corner that
  // cannot be projected.
  bool Extension_Geografica(const TRectCoord& r, const TPuntoCoord& centro, double& ex, double& ey) const;
  void Centro_y_Escala(TPuntoCoord& c, double& escala) const;
  void Marca_Vista_Cambiada();

 private:
  // The zone as drawn now brought to the view's centre, `relleno` times the
  // view on its tighter side; false when it cannot be measured.
  bool Ajusta_Zona_Dibujada(const TRectCoord& r, double relleno);
};

// The view tools' (compass, scale bar) window on a viewer context.
class TVistaMapaSenderix : public TVistaMapaIG {
 public:
  explicit TVistaMapaSenderix(IDC_Senderix& dc) : dc_(dc) {}
  IDC& Dc() override { return dc_; }
  TRectIG Rect_Vista() override { return dc_.Rect_Vista; }
  bool Pixel_a_Coord(const TPointIG& p, TPuntoCoord& c) override { return dc_.Pixel_a_Coord(p, c); }
  bool Coord_a_Vector2D(const TPuntoCoord& c, vector2D& d) override { return dc_.Coord_a_Vector2D(c, d); }
  double Escala() override { return dc_.Escala(); }

 private:
  IDC_Senderix& dc_;
};
