#pragma once
// The pixel side of an interactive map view: box zoom, pan, rotate and tilt
// drags, zoom steps at a point, step scrolls, scroll-bar positions and the
// overview window's mapping. It knows nothing of projections or matrices:
// every world-side effect goes through the virtual hooks, which the viewer's
// drawing context fills (and the window binding the GUI ones).
//
// The scroll offset is subtracted from the scaled world position by the view
// transform: moving it by v moves the drawing by -v. The zone rectangle is
// the whole scrollable extent in view pixels.
#include <cstdint>

#include "Geometria.h"
#include "Rect_ig.h"
#include "Vectores.h"

class IDC;
struct TColorIG;

// A repaint request: byte 0 set asks for the base image to be rebuilt.
struct TOpcionesRepintado {
  uint8_t Reconstruye_Base = 1;
  uint8_t Reserva = 0;
};
// What ordinary repaints pass ({1, 0}).
extern const TOpcionesRepintado Repintado_Normal;

// Mouse and key input as the map frame hands it over.
struct TEventoRaton {
  enum Tipos : uint8_t { Pulsa = 0, Mueve = 1, Suelta = 2 };
  Tipos Tipo = Mueve;
  TPointIG Punto{0, 0};
  bool Boton_Pulsado = false;  // for moves: the drag button is held
};

struct TEventoTecla {
  enum Teclas : uint8_t { Arriba = 0, Abajo = 1, Izquierda = 2, Derecha = 3 };
  Teclas Tecla = Arriba;
  bool Fino = false;  // the fine mode of the key-repeat timer
};

// Linear maps between rectangles: x over (left, right), y over (top, bottom).
struct TAjusteRect {
  TTranformacionIntervals x, y;
};
TAjusteRect Ajuste_Lineal_Rect(const TRectIG& de, const TRectIG& a);
TRectIG Aplica_Ajuste_Rect(const TAjusteRect& ajuste, const TRectIG& r);
TPointIG Aplica_Ajuste_Punto(const TAjusteRect& ajuste, const TPointIG& p);

class TZoomScrolls {
 public:
  // Interaction modes; other values (the map frame's) get no handling here.
  enum Modos { Modo_Zoom = 0, Modo_Mover = 1, Modo_Normal = 2, Modo_Seleccion = 3, Modo_Rotar = 5,
               Modo_Inclinar = 6 };
  // Drag start value meaning that no drag has started.
  static constexpr double Sin_Arrastre = -10000.0;
  // Zoom boxes smaller than this (either side) are refused; at least this
  // big they get the translucent fill.
  static constexpr int Minimo_Caja = 40;

  TZoomScrolls() = default;
  virtual ~TZoomScrolls() = default;
  TZoomScrolls(const TZoomScrolls&) = delete;
  TZoomScrolls& operator=(const TZoomScrolls&) = delete;

  TRectIG Rect_Zona{0, 0, 0, 0};
  vector2D Desplazamiento{0, 0};
  vector2D Centro_Mundo{0, 0};
  TRectIG Rect_Vista{0, 0, 0, 0};
  TRectIG Rect_Seleccion{0, 0, 0, 0};
  TRectIG Rect_Zoom{0, 0, 0, 0};
  bool Boton_Pulsado = false;
  IDC* Contexto = nullptr;  // not owned; the rubber band is drawn on it
  int Modo = Modo_Normal;
  bool Dibuja_Caja = false;
  // Both parts start unset, so no drag mode reads a value from before a press.
  vector2D Inicio_Arrastre{Sin_Arrastre, Sin_Arrastre};
  vector2D Ultimo_Arrastre{0, 0};
  TPointIG Punto_Pulsado{0, 0};
  bool Actualizando_Scrolls = false;

  // --- hooks
  virtual void Antes_De_Zoom() {}
  virtual void Rectangulo_Zoom_Cambia(const TRectIG& caja, bool grande) {}
  virtual void Fin_Zoom_Rectangulo(bool hecho) {}
  virtual void Vista_Movida() {}
  virtual void Rota(const vector2D& paso) {}
  virtual void Inclina(const vector2D& paso) {}
  virtual void Fin_Movimiento(bool repinta) {}
  virtual void Prepara() {}
  virtual void Calcula_Zona() {}
  virtual void Rectangulo_Seleccion_Cambia() {}
  virtual void Fin_Rectangulo_Seleccion(const TRectIG& r, const TPointIG& p) {}
  // A zoom by the factor (above 1 enlarges the drawing); true when done.
  virtual bool Aplica_Zoom(double factor, const TOpcionesRepintado* peticion) { return false; }
  // Positions 0..1; page: the visible fraction (-1 hides the bar).
  virtual void Pon_Scroll_Vertical(double posicion, double pagina) {}
  virtual void Pon_Scroll_Horizontal(double posicion, double pagina) {}
  virtual void Pixel_a_Mundo(const TPointIG& pixel, vector2D& mundo) = 0;
  virtual void Mundo_a_Pixel(const vector2D& mundo, TPointIG& pixel) = 0;
  virtual void Mundo_a_Dispositivo(const vector2D& mundo, vector2D& dispositivo) = 0;
  virtual void Antes_Zoom_Rectangulo(const TRectIG& r) {}

  // --- mouse
  void Inicia_Arrastre(const TPointIG& p);
  // True when the move was used.
  bool Mueve_Arrastre(const TPointIG& p, bool pulsado);
  // Whether the drawing moved (pan) or was zoomed (box).
  bool Fin_Arrastre(const TPointIG& p);
  // Routes a mouse record to the three above; the answer of the move or release.
  bool Evento_Raton(const TEventoRaton& e);
  // Arrow keys scroll by a fifth of the view (a twentieth in fine mode).
  void Evento_Tecla(const TEventoTecla& e);

  // --- zoom
  // Factor below 1 enlarges the drawing. With a point, the point stays under
  // the mouse. 1 when it zoomed.
  int Zoom_Factor(double factor, const TPointIG* punto, bool repinta);
  int Zoom_Paso_Reduce(const TPointIG* punto) { return Zoom_Factor(0.8, punto, true); }
  int Zoom_Paso_Amplia(const TPointIG* punto) { return Zoom_Factor(1.25, punto, true); }
  // Makes the pixel rectangle fill the view; 1 when it zoomed, 0 when refused.
  int Zoom_Rectangulo(TRectIG r, bool rechaza_pequenyo, bool notifica, const TOpcionesRepintado* peticion,
                      bool repinta);

  // --- scroll
  void Desplaza_Pixeles(const vector2D& v);
  // A fraction of the view; negative: a quarter.
  void Scroll_Arriba(double fraccion);
  void Scroll_Abajo(double fraccion);
  void Scroll_Izquierda(double fraccion);
  void Scroll_Derecha(double fraccion);
  void Centra_Pixel(const TPointIG& p);
  void Pos_Scroll_Horizontal(double x);
  void Pos_Scroll_Vertical(double y);
  void Calcula_Centro();
  void Actualiza_Scrolls();
  // Bit 0 the vertical bar, bit 1 the horizontal one.
  void Oculta_Scrolls(int flags);

  // --- overview window
  void Vista_En_Miniatura(const TRectIG& miniatura, TRectIG& ajustada, TRectIG& vista) const;
  void Rect_a_Vista(const TRectIG& todo, const TRectIG& parte);
  bool Punto_a_Vista(const TRectIG& todo, const TPointIG& p, TPointIG& out) const;

  // The zoom box as a rubber band (button down in box mode only).
  void Pinta_Rectangulo_Zoom(TColorIG color);

 private:
  // The view scrolls: the drawing moves by v (offset - v, zone + v).
  void Mueve_Dibujo(const vector2D& v);
  void Scroll_Paso(double fraccion, bool vertical, int signo);
  void Borra_Goma();
};
