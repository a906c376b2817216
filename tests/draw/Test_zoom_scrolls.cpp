// Zoom, scroll and drag interaction on a view with a plain scale-and-offset
// world (device = world * s - offset), the hooks recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "Idc_prueba.h"
#include "Zoom_scrolls.h"

namespace {

// Drives the zoom, scroll and drag logic with made-up mouse, key and scroll-bar input and checks
// the resulting offset, zone rectangle and scale. Vista supplies the mapping between world and
// pixels and stores what the base class passes to its hooks, so the tests need no window. A drag
// runs from press through moves to release, and the mode set before the press decides what it
// does. For a zoom, the world centre is stored under the old scale before the new one is applied.
// R turns a rectangle into a tuple that can be compared in one check.
std::tuple<int, int, int, int> R(const TRectIG& r) { return {r.left, r.top, r.right, r.bottom}; }

// Keeps the mapping simple enough to work out expected values by hand. The base class owns the
// offset, the zone and the view rectangle; the scale lives here and changes only in Aplica_Zoom.
class Vista : public TZoomScrolls {
 public:
  double s = 1.0;
  std::vector<std::string> llamadas;
  TRectIG caja_notificada{0, 0, 0, 0};
  // -1 means that the hook was not called; after a call the value is 0 or 1, so "refused" and
  // "never reported" can be told apart.
  int fin_zoom = -1, fin_movimiento = -1;
  vector2D paso_rota{0, 0}, paso_inclina{0, 0};
  double pos_v = -1, pag_v = -1, pos_h = -1, pag_h = -1;
  double pos_intentada = -1;  // a bar change asked for while the bars are set

  explicit Vista(int ancho = 400, int alto = 400) {
    Rect_Vista = TRectIG(0, 0, ancho, alto);
    Rect_Zona = TRectIG(0, 0, 1000, 800);
  }

  void Pixel_a_Mundo(const TPointIG& p, vector2D& w) override {
    // Exact inverse of Mundo_a_Dispositivo. Both must change together, or the tests that compare
    // world points before and after a move lose their meaning.
    w = (vector2D::Desde_Punto(p) + Desplazamiento) / s;
  }
  void Mundo_a_Pixel(const vector2D& w, TPointIG& p) override {
    vector2D d;
    Mundo_a_Dispositivo(w, d);
    // Rounds with floor so that negative positions behave like positive ones: -2.7 becomes -3,
    // while adding 0.5 and casting would give -2.
    p = {int(std::floor(d.x + 0.5)), int(std::floor(d.y + 0.5))};
  }
  void Mundo_a_Dispositivo(const vector2D& w, vector2D& d) override { d = w * s - Desplazamiento; }
  void Prepara() override {
    llamadas.push_back("prepara");
    // Has to run while the old scale is still in force, since it reads the world point under the
    // middle of the view.
    Pixel_a_Mundo(Rect_Vista.Centro(), Centro_Mundo);
  }
  bool Aplica_Zoom(double f, const TOpcionesRepintado*) override {
    llamadas.push_back("zoom");
    // The scale changes first, so that Calcula_Centro works out the offset for the new scale.
    s *= f;
    Calcula_Centro();
    return true;
  }
  void Antes_De_Zoom() override { llamadas.push_back("antes_zoom"); }
  void Antes_Zoom_Rectangulo(const TRectIG& r) override { caja_notificada = r; }
  void Fin_Zoom_Rectangulo(bool hecho) override { fin_zoom = hecho; }
  void Fin_Movimiento(bool repinta) override { fin_movimiento = repinta; }
  void Vista_Movida() override { llamadas.push_back("movida"); }
  void Rota(const vector2D& p) override { paso_rota = p; }
  void Inclina(const vector2D& p) override { paso_inclina = p; }
  void Pon_Scroll_Vertical(double pos, double pag) override {
    pos_v = pos;
    pag_v = pag;
    vector2D antes = Desplazamiento;
    // Acts like a scroll bar that reports a change while it is being set. If the base class let
    // the call through, the horizontal offset would move and pos_intentada would become 0.9.
    Pos_Scroll_Horizontal(0.9);
    if (antes.x != Desplazamiento.x) pos_intentada = 0.9;
  }
  void Pon_Scroll_Horizontal(double pos, double pag) override {
    pos_h = pos;
    pag_h = pag;
  }

  vector2D Mundo(const TPointIG& p) {
    vector2D w;
    Pixel_a_Mundo(p, w);
    return w;
  }
  void Arrastra(const TPointIG& a, const TPointIG& b) {
    Inicia_Arrastre(a);
    Mueve_Arrastre(b, true);
    Fin_Arrastre(b);
  }
};

TEST(ZoomScrolls, BoxZoomRefusesSmallBoxesAndFitsTheAspect) {
  Vista v;
  v.Modo = TZoomScrolls::Modo_Zoom;
  v.Arrastra({10, 10}, {49, 210});  // 39 x 200
  EXPECT_EQ(v.fin_zoom, 0);
  EXPECT_EQ(v.s, 1.0);

  Vista w;
  w.Modo = TZoomScrolls::Modo_Zoom;
  // Taken before the zoom, under the middle of the box to be dragged: (150 + 250) / 2 = 200 and
  // (100 + 150) / 2 = 125.
  const vector2D centro = w.Mundo({200, 125});
  w.Inicia_Arrastre({150, 100});
  w.Fin_Arrastre({250, 150});  // 100 x 50 in 400 x 400
  EXPECT_EQ(w.fin_zoom, 1);
  // The view is square, so the height grows from 50 to 100 around y = 125, giving 75 to 175. The
  // scale then rises by 400 / 100 = 4.
  EXPECT_EQ(R(w.caja_notificada), R(TRectIG(150, 75, 250, 175)));
  EXPECT_DOUBLE_EQ(w.s, 4.0);
  // The box centre is now the view centre.
  const vector2D c = w.Mundo({200, 200});
  EXPECT_NEAR(c.x, centro.x, 1e-9);
  EXPECT_NEAR(c.y, centro.y, 1e-9);
}

TEST(ZoomScrolls, BoxZoomWidensTallBoxesAndRefusesThinOnes) {
  Vista v(400, 200);
  // 50 x 100 in a view twice as wide as high: widened to 200 x 100.
  EXPECT_EQ(v.Zoom_Rectangulo(TRectIG(100, 50, 150, 150), false, true, nullptr, false), 1);
  // Widening keeps the middle of the box: x = 125 with 100 on each side gives 25 to 225.
  EXPECT_EQ(R(v.caja_notificada), R(TRectIG(25, 50, 225, 150)));
  EXPECT_DOUBLE_EQ(v.s, 2.0);
  // A box of no height cannot be widened and stays 1 pixel wide.
  Vista w;
  EXPECT_EQ(w.Zoom_Rectangulo(TRectIG(10, 10, 11, 10), false, false, nullptr, false), 0);
  EXPECT_EQ(w.s, 1.0);
}

TEST(ZoomScrolls, ZoomStepsKeepThePointUnderTheMouse) {
  Vista v;
  const TPointIG centro(200, 200);
  const vector2D antes = v.Mundo(centro);
  EXPECT_EQ(v.Zoom_Paso_Reduce(&centro), 1);
  // The "reduce" step shrinks the box, not the drawing: four fifths of 400 is 320, and 400 / 320 =
  // 1.25.
  EXPECT_DOUBLE_EQ(v.s, 1.25);  // box 320 x 320
  const vector2D despues = v.Mundo(centro);
  EXPECT_NEAR(despues.x, antes.x, 1e-9);
  EXPECT_NEAR(despues.y, antes.y, 1e-9);
  EXPECT_EQ(v.llamadas.front(), "prepara");

  for (TPointIG p : {TPointIG(50, 300), TPointIG(390, 10), TPointIG(123, 77)}) {
    for (int paso = 0; paso < 2; ++paso) {
      // Read again for each step, because the steps run one after another on the same view and
      // each starts from the scale the last one left.
      const vector2D w0 = v.Mundo(p);
      if (paso == 0)
        v.Zoom_Paso_Amplia(&p);
      else
        v.Zoom_Paso_Reduce(&p);
      TPointIG q;
      v.Mundo_a_Pixel(w0, q);
      // Zoom boxes and Mundo_a_Pixel use whole pixels, so away from the centre the point may shift
      // slightly.
      EXPECT_LE(std::abs(q.x - p.x), 2) << p.x << "," << p.y;
      EXPECT_LE(std::abs(q.y - p.y), 2) << p.x << "," << p.y;
    }
  }
}

TEST(ZoomScrolls, ZoomWithoutPointAppliesTheInverseFactor) {
  Vista v;
  v.llamadas.clear();
  EXPECT_EQ(v.Zoom_Factor(0.5, nullptr, true), 1);
  // The factor is the share of the view that stays visible: half of it shown means twice the
  // scale.
  EXPECT_DOUBLE_EQ(v.s, 2.0);
  // The order matters: the centre is stored first, then the view is warned, and only then does the
  // scale change.
  EXPECT_EQ(v.llamadas, (std::vector<std::string>{"prepara", "antes_zoom", "zoom"}));
}

TEST(ZoomScrolls, PanFollowsTheMouseAndReportsWhetherItMoved) {
  Vista v;
  v.Modo = TZoomScrolls::Modo_Mover;
  v.Inicia_Arrastre({100, 100});
  // A click without movement is not a pan, so it returns false and the end hook gets false too.
  EXPECT_FALSE(v.Fin_Arrastre({100, 100}));
  EXPECT_EQ(v.fin_movimiento, 0);
  EXPECT_EQ(v.Inicio_Arrastre.x, TZoomScrolls::Sin_Arrastre);

  const vector2D w = v.Mundo({100, 100});
  v.Inicia_Arrastre({100, 100});
  EXPECT_TRUE(v.Mueve_Arrastre({130, 90}, true));
  // The zone shifts with the mouse by (30, -10): left 0 + 30, top 0 - 10, right 1000 + 30, bottom
  // 800 - 10.
  EXPECT_EQ(R(v.Rect_Zona), R(TRectIG(30, -10, 1030, 790)));
  EXPECT_TRUE(v.Fin_Arrastre({150, 80}));  // the last step counts too
  EXPECT_EQ(v.fin_movimiento, 1);
  // The world point grabbed is under the mouse where it was released.
  const vector2D w2 = v.Mundo({150, 80});
  EXPECT_NEAR(w2.x, w.x, 1e-9);
  EXPECT_NEAR(w2.y, w.y, 1e-9);
  // No drag started: a move does nothing.
  EXPECT_FALSE(v.Mueve_Arrastre({10, 10}, true));
  EXPECT_FALSE(v.Mueve_Arrastre({10, 10}, false));
}

TEST(ZoomScrolls, RotateAndTiltDragsPassTheirSteps) {
  Vista v;
  // A tilt drag before any press reads no stale start: nothing happens.
  v.Modo = TZoomScrolls::Modo_Inclinar;
  EXPECT_FALSE(v.Mueve_Arrastre({50, 60}, true));
  EXPECT_EQ(v.paso_inclina.y, 0.0);
  v.Inicia_Arrastre({50, 60});
  EXPECT_TRUE(v.Mueve_Arrastre({55, 40}, true));
  EXPECT_EQ(v.paso_inclina.x, 5.0);
  EXPECT_EQ(v.paso_inclina.y, -20.0);

  v.Modo = TZoomScrolls::Modo_Rotar;
  v.Inicia_Arrastre({0, 0});
  EXPECT_TRUE(v.Mueve_Arrastre({7, 3}, true));
  EXPECT_TRUE(v.Mueve_Arrastre({10, 3}, true));
  // Each step is counted from the previous mouse position, not from the press: 10 - 7 = 3 and 3 -
  // 3 = 0.
  EXPECT_EQ(v.paso_rota.x, 3.0);
  EXPECT_EQ(v.paso_rota.y, 0.0);
  v.Modo = TZoomScrolls::Modo_Normal;
  EXPECT_FALSE(v.Mueve_Arrastre({20, 20}, true));
}

TEST(ZoomScrolls, SelectionBoxNeedsAContextAndReportsTheOrderedRectangle) {
  struct Seleccion : Vista {
    TRectIG fin{0, 0, 0, 0};
    int cambios = 0;
    void Rectangulo_Seleccion_Cambia() override { ++cambios; }
    void Fin_Rectangulo_Seleccion(const TRectIG& r, const TPointIG&) override { fin = r; }
  } v;
  IDC_Prueba dc(100, 100);
  v.Modo = TZoomScrolls::Modo_Seleccion;
  v.Inicia_Arrastre({80, 70});
  EXPECT_EQ(R(v.Rect_Seleccion), R(TRectIG(80, 70, 80, 70)));
  EXPECT_FALSE(v.Mueve_Arrastre({20, 30}, true));  // no context yet
  v.Contexto = &dc;
  EXPECT_TRUE(v.Mueve_Arrastre({20, 30}, true));
  // The move refused for lack of a context did not count as a change.
  EXPECT_EQ(v.cambios, 1);
  v.Fin_Arrastre({10, 90});
  // The corners are put in order: dragging from (80, 70) to (10, 90) goes leftwards, yet left
  // comes out as 10 and right as 80. The passing position (20, 30) leaves no trace.
  EXPECT_EQ(R(v.fin), R(TRectIG(10, 70, 80, 90)));
}

TEST(ZoomScrolls, StepScrollsMoveTheDrawing) {
  struct Caso {
    void (TZoomScrolls::*scroll)(double);
    // A positive value is a share of the view: 0.2 of 400 is 80, 0.05 of 600 is 30. The negative
    // ones both give a quarter, whatever their size: 400 / 4 = 100 for -1 and 600 / 4 = 150 for
    // -3.
    double fraccion;
    vector2D movimiento;  // of the drawing
  } casos[] = {
      {&TZoomScrolls::Scroll_Arriba, -1, {0, 100}},  {&TZoomScrolls::Scroll_Abajo, 0.2, {0, -80}},
      {&TZoomScrolls::Scroll_Izquierda, 0.05, {30, 0}}, {&TZoomScrolls::Scroll_Derecha, -3, {-150, 0}},
  };
  for (const Caso& c : casos) {
    Vista v(600, 400);
    (v.*c.scroll)(c.fraccion);
    // The offset is subtracted in the mapping, so it runs against the movement of the drawing.
    EXPECT_EQ(v.Desplazamiento.x, -c.movimiento.x);
    EXPECT_EQ(v.Desplazamiento.y, -c.movimiento.y);
    EXPECT_EQ(v.fin_movimiento, 1);
  }
  // Keys: a fifth of the view, a twentieth in fine mode.
  Vista v(600, 400);
  v.Evento_Tecla({TEventoTecla::Abajo, false});
  EXPECT_EQ(v.Desplazamiento.y, 80);
  v.Evento_Tecla({TEventoTecla::Derecha, true});
  EXPECT_EQ(v.Desplazamiento.x, 30);
}

TEST(ZoomScrolls, CentringAPixelBringsItToTheMiddle) {
  Vista v;
  const vector2D w = v.Mundo({300, 50});
  v.Centra_Pixel({300, 50});
  const vector2D c = v.Mundo({200, 200});
  EXPECT_NEAR(c.x, w.x, 1e-9);
  EXPECT_NEAR(c.y, w.y, 1e-9);
  // Bringing (300, 50) to (200, 200) moves everything by (-100, 150), the zone included.
  EXPECT_EQ(R(v.Rect_Zona), R(TRectIG(-100, 150, 900, 950)));
}

TEST(ZoomScrolls, ScrollBarsFollowTheZone) {
  Vista v;
  v.Rect_Zona = TRectIG(50, 20, 350, 320);  // smaller than the view
  v.Actualiza_Scrolls();
  EXPECT_EQ(v.pos_v, 0.0);
  EXPECT_EQ(v.pos_h, 0.0);
  // The page is the view divided by the zone, 400 / 300, so a value above 1 means that everything
  // fits and the position stays at 0.
  EXPECT_GT(v.pag_v, 1.0);
  EXPECT_GT(v.pag_h, 1.0);
  EXPECT_EQ(v.pos_intentada, -1);  // the bar change asked for meanwhile was ignored
  EXPECT_FALSE(v.Actualizando_Scrolls);

  Vista w;  // zone 1000 x 800, view 400 x 400
  w.Pos_Scroll_Horizontal(0.5);
  // The position is a share of what can be scrolled, not of the whole zone: (1000 - 400) x 0.5 =
  // 300, and vertically (800 - 400) x 0.25 = 100.
  EXPECT_EQ(w.Desplazamiento.x, 300);
  w.Pos_Scroll_Vertical(0.25);
  EXPECT_EQ(w.Desplazamiento.y, 100);
  w.Actualiza_Scrolls();
  EXPECT_DOUBLE_EQ(w.pos_h, 0.5);
  EXPECT_DOUBLE_EQ(w.pos_v, 0.25);
  EXPECT_DOUBLE_EQ(w.pag_h, 0.4);
  EXPECT_DOUBLE_EQ(w.pag_v, 0.5);
  // A flat zone gives no bars at all.
  Vista z;
  z.Rect_Zona = TRectIG(0, 0, 100, 0);
  z.Actualiza_Scrolls();
  // Still the starting value, so the bar hook was not called; a zone of height 0 would leave
  // nothing to divide by.
  EXPECT_EQ(z.pos_v, -1);
  z.Oculta_Scrolls(3);
  EXPECT_EQ(z.pag_v, -1);
  EXPECT_EQ(z.pag_h, -1);
}

TEST(ZoomScrolls, OverviewMapsTheZoneIntoTheMiniature) {
  Vista v;
  v.Rect_Zona = TRectIG(0, 0, 1000, 500);
  v.Rect_Vista = TRectIG(0, 0, 400, 400);
  TRectIG ajustada, vista;
  v.Vista_En_Miniatura(TRectIG(0, 0, 200, 200), ajustada, vista);
  // The wider side sets the scale, 200 / 1000 = 0.2, so the height becomes 500 x 0.2 = 100 and the
  // view's 400 pixels become 80.
  EXPECT_EQ(R(ajustada), R(TRectIG(0, 0, 200, 100)));
  EXPECT_EQ(R(vista), R(TRectIG(0, 0, 80, 80)));
  // A degenerate zone leaves the miniature as it is.
  Vista w;
  w.Rect_Zona = TRectIG(0, 0, 0, 10);
  TRectIG a2, v2(1, 2, 3, 4);
  w.Vista_En_Miniatura(TRectIG(0, 0, 50, 60), a2, v2);
  EXPECT_EQ(R(a2), R(TRectIG(0, 0, 50, 60)));
  EXPECT_EQ(R(v2), R(TRectIG(1, 2, 3, 4)));

  TPointIG p;
  EXPECT_TRUE(v.Punto_a_Vista(TRectIG(0, 0, 200, 100), {100, 50}, p));
  // The way back divides by the same 0.2: (100, 50) becomes (500, 250).
  EXPECT_EQ(p, TPointIG(500, 250));
  // Clicking the miniature's part brings that part to the view's corner.
  v.Rect_a_Vista(TRectIG(0, 0, 200, 100), TRectIG(100, 50, 180, 130));
  EXPECT_EQ(v.Rect_Zona.left, -500);
  EXPECT_EQ(v.Rect_Zona.top, -250);
  EXPECT_EQ(v.Desplazamiento.x, 500);
  EXPECT_EQ(v.Desplazamiento.y, 250);
}

TEST(ZoomScrolls, MouseRecordsDriveTheDrag) {
  Vista v;
  v.Modo = TZoomScrolls::Modo_Mover;
  EXPECT_FALSE(v.Evento_Raton({TEventoRaton::Pulsa, {10, 10}, true}));
  EXPECT_TRUE(v.Evento_Raton({TEventoRaton::Mueve, {20, 10}, true}));
  // A move with the button up does nothing but keeps the drag open. The release therefore still
  // adds the last 10 pixels, for an offset of 10 - 30 = -20.
  EXPECT_FALSE(v.Evento_Raton({TEventoRaton::Mueve, {30, 10}, false}));
  EXPECT_TRUE(v.Evento_Raton({TEventoRaton::Suelta, {30, 10}, false}));
  EXPECT_EQ(v.Desplazamiento.x, -20);
}

TEST(ZoomScrolls, RubberBandOfTheZoomBox) {
  IDC_Prueba dc(200, 200);
  Vista v(200, 200);
  v.Contexto = &dc;
  v.Modo = TZoomScrolls::Modo_Zoom;
  v.Inicia_Arrastre({10, 10});
  v.Mueve_Arrastre({110, 90}, true);
  v.Pinta_Rectangulo_Zoom(TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(10, 50), TColorIG::Rojo());
  const TColorIG dentro = dc.Pixel(60, 50);  // translucent blue over white
  EXPECT_NE(dentro, TColorIG::Blanco());
  EXPECT_GT(dentro.GetB(), dentro.GetR());

  // A fresh picture, because the first already holds the filled box and would hide whether the
  // small one is filled.
  IDC_Prueba dc2(200, 200);
  v.Contexto = &dc2;
  v.Mueve_Arrastre({30, 30}, true);  // small: outline only
  v.Pinta_Rectangulo_Zoom(TColorIG::Rojo());
  EXPECT_EQ(dc2.Pixel(20, 20), TColorIG::Blanco());
  EXPECT_EQ(dc2.Pixel(10, 20), TColorIG::Rojo());
  v.Mueve_Arrastre({30, 30}, false);  // button up: nothing drawn
  IDC_Prueba dc3(200, 200);
  v.Contexto = &dc3;
  v.Pinta_Rectangulo_Zoom(TColorIG::Rojo());
  // After a move with the button up the box must leave no mark, so all 40000 pixels stay white.
  EXPECT_EQ(dc3.Cuenta(TColorIG::Blanco(), TRectIG(0, 0, 200, 200)), 200 * 200);
}

}  // namespace
