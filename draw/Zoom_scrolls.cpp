/*
 * Turns mouse drags, keys, scroll bar positions and zoom requests into changes of a view's offset,
 * its zone rectangle and its world centre. Moves go one way: the offset falls by the pixels the
 * picture travels while the zone rectangle travels with it, then Vista_Movida is called, and the
 * scroll bars are refreshed unless they started the move. Box zooms are fitted to the view's
 * aspect, store a new world centre and end in Aplica_Zoom. The overview functions convert between
 * a miniature and the zone with linear maps.
 */
#include "Zoom_scrolls.h"

#include <algorithm>

#include "Objetos_idc.h"

const TOpcionesRepintado Repintado_Normal{1, 0};

namespace {

using rect_ig_detalle::Trunca;

TPointIG Trunca_Vector(const vector2D& v) { return {Trunca(v.x), Trunca(v.y)}; }

double Limita_01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

}  // namespace

// ---------------------------------------------------------------------------
// Linear maps between rectangles.

TAjusteRect Ajuste_Lineal_Rect(const TRectIG& de, const TRectIG& a) {
  // Each axis gets its own line, so the two scales may differ. Mapping 0..100 onto 0..50 sends 40
  // to 20.
  TAjusteRect r;
  Recta_Por_Puntos(r.x, de.left, de.right, a.left, a.right);
  Recta_Por_Puntos(r.y, de.top, de.bottom, a.top, a.bottom);
  return r;
}

TRectIG Aplica_Ajuste_Rect(const TAjusteRect& aj, const TRectIG& r) {
  return {Trunca(Evalua_Recta(aj.x, r.left)), Trunca(Evalua_Recta(aj.y, r.top)), Trunca(Evalua_Recta(aj.x, r.right)),
          Trunca(Evalua_Recta(aj.y, r.bottom))};
}

TPointIG Aplica_Ajuste_Punto(const TAjusteRect& aj, const TPointIG& p) {
  return {Trunca(Evalua_Recta(aj.x, p.x)), Trunca(Evalua_Recta(aj.y, p.y))};
}

// ---------------------------------------------------------------------------
// Mouse.

void TZoomScrolls::Inicia_Arrastre(const TPointIG& p) {
  // The move, rotate and tilt modes work by steps and need the previous point as well as the
  // start. The zoom and selection modes keep just the pressed corner, since their box is rebuilt
  // from it at each move.
  switch (Modo) {
    case Modo_Mover:
    case Modo_Rotar:
    case Modo_Inclinar:
      Inicio_Arrastre = vector2D::Desde_Punto(p);
      Ultimo_Arrastre = Inicio_Arrastre;
      break;
    case Modo_Zoom:
      Punto_Pulsado = p;
      break;
    case Modo_Seleccion:
      Punto_Pulsado = p;
      Rect_Seleccion = TRectIG(p, p);
      break;
    default:
      break;
  }
}

// Returns true when the move changed the view or a box. A move with the button up only records
// that state.
bool TZoomScrolls::Mueve_Arrastre(const TPointIG& p, bool pulsado) {
  Boton_Pulsado = pulsado;
  if (!pulsado) return false;
  const vector2D punto = vector2D::Desde_Punto(p);
  switch (Modo) {
    case Modo_Mover: {
      // Fin_Arrastre puts Sin_Arrastre in the start point after a move drag, so later moves
      // without a new press are ignored here.
      if (!(Inicio_Arrastre.x > Sin_Arrastre)) return false;
      const vector2D paso = punto - Ultimo_Arrastre;
      // Offset and zone change in opposite directions: a step of (5, -3) lowers the offset by (5,
      // -3) and shifts the zone by (5, -3). Changing one without the other would put the scroll
      // bars out of step with the picture.
      Desplazamiento = Desplazamiento - paso;
      Rect_Zona.Desplaza(Trunca_Vector(paso));
      Ultimo_Arrastre = punto;
      Vista_Movida();
      Actualiza_Scrolls();
      return true;
    }
    case Modo_Rotar:
    case Modo_Inclinar: {
      const bool iniciado = Modo == Modo_Rotar ? Inicio_Arrastre.x > Sin_Arrastre : Inicio_Arrastre.y > Sin_Arrastre;
      if (!iniciado) return false;
      const vector2D paso = punto - Ultimo_Arrastre;
      if (Modo == Modo_Rotar)
        Rota(paso);
      else
        Inclina(paso);
      Ultimo_Arrastre = punto;
      Vista_Movida();
      Actualiza_Scrolls();
      return true;
    }
    case Modo_Zoom: {
      if (!Contexto) return false;
      Rect_Zoom = TRectIG(Punto_Pulsado, p);
      if (Dibuja_Caja) {
        // The previous box has to be erased before the new one is drawn, or the old frames would
        // pile up during the drag.
        Contexto->Borra_Dibujo_XOR();
        Contexto->Inicia_Dibujo_XOR();
        Contexto->Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
        Contexto->Pinta_Marco_Rect(Rect_Zoom);
        Contexto->Fin_Dibujo_XOR();
      }
      // The flag tells the receiver whether the box reaches the minimum size below which
      // Zoom_Rectangulo refuses it on release.
      Rectangulo_Zoom_Cambia(Rect_Zoom, Rect_Zoom.Ancho() >= Minimo_Caja && Rect_Zoom.Alto() >= Minimo_Caja);
      return true;
    }
    case Modo_Seleccion:
      if (!Contexto) return false;
      Rect_Seleccion = TRectIG(Punto_Pulsado, p);
      Rectangulo_Seleccion_Cambia();
      return true;
    default:
      return false;
  }
}

void TZoomScrolls::Borra_Goma() {
  if (Contexto) Contexto->Borra_Dibujo_XOR();
}

// Returns true when a move drag ended away from its start or a box zoom was carried out. A
// selection is reported through Fin_Rectangulo_Seleccion and returns false.
bool TZoomScrolls::Fin_Arrastre(const TPointIG& p) {
  Boton_Pulsado = false;
  const vector2D punto = vector2D::Desde_Punto(p);
  switch (Modo) {
    case Modo_Mover: {
      bool movido = false;
      if (Inicio_Arrastre.x > Sin_Arrastre) {
        const vector2D d1 = punto - Ultimo_Arrastre;
        const vector2D d2 = punto - Inicio_Arrastre;
        if (d1.x != 0.0 || d1.y != 0.0) {
          // The last step moves the view like every other step of the drag,
          // so the transform follows the offset.
          Desplazamiento = Desplazamiento - d1;
          Rect_Zona.Desplaza(Trunca_Vector(d1));
          Ultimo_Arrastre = punto;
          Vista_Movida();
          Actualiza_Scrolls();
        }
        // Measured from the start of the drag, not from the last step, so a drag that comes back
        // to its first pixel counts as no movement even though the view followed it on the way.
        movido = Trunca(d2.x) != 0 || Trunca(d2.y) != 0;
        Fin_Movimiento(movido);
      }
      Inicio_Arrastre = {Sin_Arrastre, Sin_Arrastre};
      return movido;
    }
    case Modo_Zoom: {
      Borra_Goma();
      const int r = Zoom_Rectangulo(TRectIG(Punto_Pulsado, p), true, true, nullptr, true);
      Fin_Zoom_Rectangulo(r != 0);
      return r != 0;
    }
    case Modo_Seleccion:
      Borra_Goma();
      Rect_Seleccion = TRectIG(Punto_Pulsado, p);
      Fin_Rectangulo_Seleccion(Rect_Seleccion, p);
      return false;
    default:
      return false;
  }
}

bool TZoomScrolls::Evento_Raton(const TEventoRaton& e) {
  switch (e.Tipo) {
    case TEventoRaton::Pulsa:
      Inicia_Arrastre(e.Punto);
      return false;
    case TEventoRaton::Mueve:
      return Mueve_Arrastre(e.Punto, e.Boton_Pulsado);
    case TEventoRaton::Suelta:
      return Fin_Arrastre(e.Punto);
  }
  return false;
}

void TZoomScrolls::Evento_Tecla(const TEventoTecla& e) {
  // Fraction of the view's size to scroll: in a view 1000 pixels wide, 200 pixels, or 50 for the
  // fine step.
  const double f = e.Fino ? 0.05 : 0.2;
  switch (e.Tecla) {
    case TEventoTecla::Arriba:
      Scroll_Arriba(f);
      break;
    case TEventoTecla::Abajo:
      Scroll_Abajo(f);
      break;
    case TEventoTecla::Izquierda:
      Scroll_Izquierda(f);
      break;
    case TEventoTecla::Derecha:
      Scroll_Derecha(f);
      break;
  }
}

// ---------------------------------------------------------------------------
// Zoom.

int TZoomScrolls::Zoom_Factor(double factor, const TPointIG* punto, bool repinta) {
  // The factor scales the visible area, so above 1 it zooms out. That is why the branch without a
  // point passes the inverse to Aplica_Zoom.
  Prepara();
  if (!punto) {
    if (repinta) Antes_De_Zoom();
    return Aplica_Zoom(1.0 / factor, nullptr) ? 1 : 0;
  }
  const int32_t mw = Rect_Vista.Ancho() / 2, mh = Rect_Vista.Alto() / 2;
  const int32_t aw = Trunca(factor * mw), ah = Trunca(factor * mh);
  TRectIG r(punto->x - aw, punto->y - ah, punto->x + aw, punto->y + ah);
  const TPointIG c = Rect_Vista.Centro();
  // Shifts the box so that the given point keeps its place on screen. With a view of 0..800, the
  // point at 600 and factor 0.5, the box 400..800 moves by 0.5 x (400 - 600) = -100 to 300..700,
  // and the point is still three quarters of the way across.
  r.Desplaza(Trunca(factor * (c.x - punto->x)), Trunca(factor * (c.y - punto->y)));
  return Zoom_Rectangulo(r, false, false, nullptr, repinta);
}

// Returns 0, with the view untouched, when the box is refused, and 1 once the zoom has been
// requested. The box may be given with its corners in any order.
int TZoomScrolls::Zoom_Rectangulo(TRectIG r, bool rechaza_pequenyo, bool notifica,
                                  const TOpcionesRepintado* peticion, bool repinta) {
  Prepara();
  r.Normaliza();
  if (rechaza_pequenyo && (r.Ancho() < Minimo_Caja || r.Alto() < Minimo_Caja)) return 0;
  // Widen or heighten the box symmetrically to the view's aspect.
  const double a_vista = Rect_Vista.Proporcion();
  const double a_rect = r.Proporcion();
  const double ancho = r.Ancho(), alto = r.Alto();
  // Proportions are height over width. In an 800 x 400 view (0.5), a 100 x 100 box gets d = (100 /
  // 0.5 - 100) / 2 = 50 and becomes 200 x 100, while a 100 x 20 box gets d = 15 and becomes 100 x
  // 50.
  if (a_vista < a_rect && alto > 0) {
    const double d = (alto / a_vista - ancho) / 2.0;
    r.left = Trunca(r.left - d);
    r.right = Trunca(r.right + d);
  } else if (a_vista > a_rect) {
    const double d = (a_vista * ancho - alto) / 2.0;
    r.top = Trunca(r.top - d);
    r.bottom = Trunca(r.bottom + d);
  }
  // The width divides below, so an empty box stops here, before any notification is sent.
  if (r.Ancho() <= 1) return 0;
  if (repinta) Antes_De_Zoom();
  if (notifica) Antes_Zoom_Rectangulo(r);
  const double factor = double(Rect_Vista.Ancho()) / r.Ancho();
  // The box is in pixels of the view before the zoom, so its centre must be converted to world
  // coordinates before Aplica_Zoom changes the scale.
  Pixel_a_Mundo(r.Centro(), Centro_Mundo);
  Aplica_Zoom(factor, peticion);
  return 1;
}

// ---------------------------------------------------------------------------
// Scroll.

void TZoomScrolls::Mueve_Dibujo(const vector2D& v) {
  // Positive v carries the picture right and down. It only updates the state: callers must follow
  // it with Vista_Movida and the notifications.
  Desplazamiento = Desplazamiento - v;
  Rect_Zona.Desplaza(Trunca_Vector(v));
}

void TZoomScrolls::Desplaza_Pixeles(const vector2D& v) {
  Mueve_Dibujo(v);
  Vista_Movida();
  Fin_Movimiento(true);
  Actualiza_Scrolls();
}

void TZoomScrolls::Scroll_Paso(double fraccion, bool vertical, int signo) {
  Prepara();
  // A negative fraction selects the default of a quarter of the view.
  if (fraccion < 0) fraccion = 0.25;
  // Cut to whole pixels first, so that the offset and the integer zone rectangle move by exactly
  // the same amount.
  const int32_t b = Trunca((vertical ? Rect_Vista.Alto() : Rect_Vista.Ancho()) * fraccion);
  Mueve_Dibujo(vertical ? vector2D(0, signo * double(b)) : vector2D(signo * double(b), 0));
  Vista_Movida();
  Fin_Movimiento(true);
  Actualiza_Scrolls();
}

// Scrolling up shows what lies above: the picture moves down.
void TZoomScrolls::Scroll_Arriba(double f) { Scroll_Paso(f, true, 1); }
void TZoomScrolls::Scroll_Abajo(double f) { Scroll_Paso(f, true, -1); }
void TZoomScrolls::Scroll_Izquierda(double f) { Scroll_Paso(f, false, 1); }
void TZoomScrolls::Scroll_Derecha(double f) { Scroll_Paso(f, false, -1); }

void TZoomScrolls::Centra_Pixel(const TPointIG& p) {
  Prepara();
  // For p = (500, 300) in an 800 x 600 view, d is (100, 0) and the picture moves 100 pixels left.
  const vector2D d(p.x - Rect_Vista.Ancho() * 0.5, p.y - Rect_Vista.Alto() * 0.5);
  Mueve_Dibujo(-d);
  Vista_Movida();
  Fin_Movimiento(true);
  Actualiza_Scrolls();
}

void TZoomScrolls::Pos_Scroll_Horizontal(double x) {
  // Actualiza_Scrolls raises this flag while it sets the bars, so a bar that reports its new
  // position back does not move the view again.
  if (Actualizando_Scrolls) return;
  Prepara();
  // x is the fraction of the hidden width lying left of the view. With a view of 0..400, a zone of
  // 0..1000 and x = 0.5, c is 300 and d is -300: the zone becomes -300..700 and the offset grows
  // by 300. A zone narrower than the view gives c = 0 and is aligned with its left edge.
  const int32_t c = Trunca(x * std::max(0, Rect_Zona.Ancho() - Rect_Vista.Ancho()));
  const int32_t d = Rect_Vista.left - c - Rect_Zona.left;
  Desplazamiento.x -= d;
  Rect_Zona.left = Rect_Vista.left - c;
  Rect_Zona.right += d;
  Vista_Movida();
  Fin_Movimiento(true);
}

void TZoomScrolls::Pos_Scroll_Vertical(double y) {
  if (Actualizando_Scrolls) return;
  Prepara();
  const int32_t c = Trunca(y * std::max(0, Rect_Zona.Alto() - Rect_Vista.Alto()));
  // Must be taken before the top is overwritten; adding the same d to the bottom keeps the zone's
  // height.
  const int32_t d = Rect_Vista.top - c - Rect_Zona.top;
  Desplazamiento.y -= d;
  Rect_Zona.top = Rect_Vista.top - c;
  Rect_Zona.bottom += d;
  Vista_Movida();
  Fin_Movimiento(true);
}

// Shifts the offset so that Centro_Mundo falls on the centre of the view. If it now projects to
// (300, 200) and the centre is (400, 300), the offset drops by (100, 100). The zone rectangle is
// not changed here.
void TZoomScrolls::Calcula_Centro() {
  vector2D d;
  Mundo_a_Dispositivo(Centro_Mundo, d);
  const vector2D c = vector2D::Desde_Punto(Rect_Vista.Centro());
  Desplazamiento = Desplazamiento - (c - d);
}

void TZoomScrolls::Actualiza_Scrolls() {
  Calcula_Zona();
  Prepara();
  const double zh = Rect_Zona.Alto(), zw = Rect_Zona.Ancho();
  const double vh = Rect_Vista.Alto(), vw = Rect_Vista.Ancho();
  // The zone's height divides below; without one the bars keep their last state.
  if (zh < 1) return;
  // Inverse of the Pos_Scroll methods: a zone of -300..700 under a view of 0..400 gives 300 / 600
  // = 0.5, with a page of 0.4. The limit matters when the view has been dragged beyond the zone.
  const double pos_v = zh > vh ? Limita_01((Rect_Vista.top - Rect_Zona.top) / (zh - vh)) : 0.0;
  const double pos_h = zw > vw ? Limita_01((Rect_Vista.left - Rect_Zona.left) / (zw - vw)) : 0.0;
  const double pag_v = vh / zh;
  const double pag_h = vw / std::max(zw, 0.000001);
  Actualizando_Scrolls = true;
  Pon_Scroll_Vertical(pos_v, pag_v);
  Pon_Scroll_Horizontal(pos_h, pag_h);
  Actualizando_Scrolls = false;
}

void TZoomScrolls::Oculta_Scrolls(int flags) {
  // Bit 1 selects the vertical bar and bit 2 the horizontal one, so 3 hides both; a page of -1 is
  // what marks a bar as hidden.
  if (flags & 1) Pon_Scroll_Vertical(0, -1);
  if (flags & 2) Pon_Scroll_Horizontal(0, -1);
}

// ---------------------------------------------------------------------------
// Overview window.

void TZoomScrolls::Vista_En_Miniatura(const TRectIG& mini, TRectIG& ajustada, TRectIG& vista) const {
  // On the early return below, ajustada is the whole miniature and vista keeps the caller's value.
  ajustada = mini;
  const double zw = Rect_Zona.Ancho(), zh = Rect_Zona.Alto();
  if (zw < 1 || zh < 1 || mini.Ancho() < 1 || mini.Alto() < 1) return;
  const double rw = mini.Ancho() / zw, rh = mini.Alto() / zh;
  // The smaller ratio wins, so the whole zone fits with its shape kept: a 1000 x 500 zone in a 200
  // x 200 miniature has ratios 0.2 and 0.4, and the height is cut to 100.
  if (rw > rh)
    ajustada.right = ajustada.left + Trunca(zw * rh);
  else
    ajustada.bottom = ajustada.top + Trunca(zh * rw);
  vista = Aplica_Ajuste_Rect(Ajuste_Lineal_Rect(Rect_Zona, ajustada), Rect_Vista);
}

void TZoomScrolls::Rect_a_Vista(const TRectIG& todo, const TRectIG& parte) {
  // Only the top-left corner of the mapped part is used: it is brought to the view's top-left
  // corner and the scale stays as it is.
  const TRectIG r = Aplica_Ajuste_Rect(Ajuste_Lineal_Rect(todo, Rect_Zona), parte);
  Mueve_Dibujo(vector2D(Rect_Vista.left - r.left, Rect_Vista.top - r.top));
  Vista_Movida();
  Fin_Movimiento(true);
  Actualiza_Scrolls();
}

bool TZoomScrolls::Punto_a_Vista(const TRectIG& todo, const TPointIG& p, TPointIG& out) const {
  out = Aplica_Ajuste_Punto(Ajuste_Lineal_Rect(todo, Rect_Zona), p);
  return true;
}

void TZoomScrolls::Pinta_Rectangulo_Zoom(TColorIG color) {
  if (!Boton_Pulsado || Modo != Modo_Zoom || !Contexto) return;
  const bool grande = Rect_Zoom.Ancho() >= Minimo_Caja && Rect_Zoom.Alto() >= Minimo_Caja;
  // The translucent fill is drawn only if alpha blending can be loaded; otherwise the thicker
  // frame alone shows that the box is large enough to zoom.
  if (grande && Contexto->Carga_AlphaBlend()) {
    const TPointIG esquinas[4] = {Rect_Zoom.Esquina_Sup_Izq(), Rect_Zoom.Esquina_Sup_Der(),
                                  Rect_Zoom.Esquina_Inf_Der(), Rect_Zoom.Esquina_Inf_Izq()};
    Contexto->Set_Brocha(TColorIG::Azul());
    Contexto->Pinta_Poligono_Transparente(esquinas, 4, 0.2);
  }
  Contexto->Set_Pluma(color, grande ? 2 : 1, PS_SOLID);
  Contexto->Pinta_Marco_Rect(Rect_Zoom);
}
