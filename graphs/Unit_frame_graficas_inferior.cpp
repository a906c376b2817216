/*
 * Draws a route's graph in the lower panel from a cached picture, with the moving position marked
 * over it. Pinta asks Prepara whether the graph was rebuilt, has Regenera redraw the picture on
 * that or on a new size, blits it and lets Pinta_Superpuesto add the marks. Regenera first calls
 * Ventana, which works out the stretch around the position for the current zoom. Actualiza or
 * Listo must have run Prepara and found a route before Pinta shows anything but the background.
 */
#include "Unit_frame_graficas_inferior.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Campos.h"
#include "Cjtos_elementos.h"
#include "Control_flota.h"
#include "Gestion_graficas_2.h"
#include "Movingmap.h"
#include "Ruta.h"
#include "Unit_frame_visor_campo.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"

// ---------------------------------------------------------------------------
// The lower graph panel

TFrameGraficasInferior::TFrameGraficasInferior() = default;

TFrameGraficasInferior::~TFrameGraficasInferior() = default;

void TFrameGraficasInferior::Pinta(IDC& dc, const TRectIG& rect, bool) {
  Rect_Actual = rect;
  Rect_Imagen = TRectIG(0, 0, rect.right - rect.left, rect.bottom - rect.top);
  if (Ruta && Grafica) {
    bool cambio = Prepara();
    const TRectIG& ultima = Imagen.posicion;
    // A new width as well as a new height: a picture of another width
    // would be blitted cut or short.
    if (rect.bottom - rect.top != ultima.bottom - ultima.top || rect.right - rect.left != ultima.right - ultima.left ||
        !Imagen.Tiene_Bitmap())
      cambio = true;
    if (cambio) Regenera();
  }
  // Tested again because Prepara can drop the graph and Regenera can fail to get its bitmap; the
  // background is filled in then.
  if (Ruta && Grafica && Imagen.Tiene_Bitmap()) {
    dc.Pinta_Imagen(Imagen, Rect_Actual);
    Pinta_Superpuesto(dc);
    return;
  }
  dc.Set_Pluma(Color_Fondo, 1);
  dc.Set_Brocha(Color_Fondo);
  dc.Pinta_Rectangulo(Rect_Actual);
}

void TFrameGraficasInferior::Regenera() {
  if (!Grafica) return;
  const int w = std::max(1, Rect_Imagen.right - Rect_Imagen.left);
  const int h = std::max(1, Rect_Imagen.bottom - Rect_Imagen.top);
  if (!Imagen.Asegura_Tamanyo(w, h)) return;
  // Pinta compares this size with the next rectangle to decide on a redraw.
  Imagen.posicion = Rect_Actual;
  ++Num_Regenerados;
  Grafica->Estilo = 3;
  IDCgraficas& dc = Grafica->Contexto;
  TCanvasIG lienzo(Imagen.Get_HDC());
  dc.Set_Canvas(&lienzo);
  dc.Set_Brocha(Color_Fondo);
  dc.Set_Color_Fondo(Color_Fondo);
  dc.Set_Pluma(Color_Fondo, 1);
  dc.Pinta_Rectangulo(TRectIG(-1, -1, w + 2, h + 2));
  dc.Set_Fuente("Arial", 11);
  dc.Ancho = w;
  dc.Alto = h;
  Grafica->Elemento_Resaltado = nullptr;
  Ventana();
  TPointIG extension(0, 0);
  Grafica->Pinta(extension);
  // lienzo dies on return, so the graph's context, which outlives it, must not keep its address.
  dc.Set_Canvas(nullptr);
}

int TFrameGraficasInferior::Amplia() {
  if (Zoom >= kZoom_Maximo) return 0;
  Zoom *= 2;
  Regenera();
  return 1;
}

int TFrameGraficasInferior::Reduce() {
  if (Zoom <= 1.3) return 0;
  Zoom *= 0.5;
  // Snaps to the whole route: 2 halves to 1, and 2.5 to 1.25, which becomes 1 too.
  if (Zoom < 1.5) Zoom = 1.0;
  Regenera();
  return 1;
}

bool TFrameGraficasInferior::Listo() {
  if (Es_Edicion_Vuelo() || Ruta) return true;
  Prepara();
  return Ruta != nullptr;
}

void TFrameGraficasInferior::Menu_Contextual(TVectorComandas& comandas) {
  if (Es_Edicion_Vuelo()) comandas.Anyade_Comanda(kComanda_Recorte_DEM);
}

// ---------------------------------------------------------------------------
// The route panel

TDatosMovilMovingMap* TFrameGraficasInferior_Ruta::Movil() const {
  return Visor ? Visor->Flota.Movil_Actual() : nullptr;
}

double TFrameGraficasInferior_Ruta::Distancia_Movil(TDatosMovilMovingMap* m) const {
  if (!m || !m->Ruta) return -1.0;
  return m->Distancia_Hecha;
}

void TFrameGraficasInferior_Ruta::Actualiza() {
  if (Es_Edicion_Vuelo() && Visor) {
    // The guard ends with this block, before Prepara takes the same lock.
    std::lock_guard bloqueo(Visor->Flota.Cerrojo());
    // The terrain look-ahead is computed only while this panel asks for it.
    if (TDatosMovilMovingMap* m = Movil()) m->Colision.Activo = true;
  }
  Prepara();
}

// True only when a new graph was built; losing the route drops the graph and returns false. The
// viewer's first route is used only when there is no current mobile: one without a route leaves
// the panel empty.
bool TFrameGraficasInferior_Ruta::Prepara() {
  if (!Visor) return false;
  std::lock_guard bloqueo(Visor->Flota.Cerrojo());
  TDatosMovilMovingMap* m = Movil();
  TRuta* ruta = nullptr;
  if (m) {
    ruta = m->Ruta;
  } else {
    VectorP<TRuta>& rutas = Visor->Rutas.Rutas;
    for (int i = rutas.Primer_Indice(); i < rutas.Primer_Indice() + rutas.Num_Elems() && !ruta; ++i)
      if (rutas.Existe(i)) ruta = &rutas.Elem(i);
  }
  bool cambio = false;
  if (!ruta) {
    Ruta = nullptr;
    Num_Puntos_Ruta = 0;
    Longitud_Ruta = 0;
    Grafica.reset();
  } else if (ruta != Ruta || ruta->Num_Puntos() != Num_Puntos_Ruta) {
    Ruta = ruta;
    Num_Puntos_Ruta = ruta->Num_Puntos();
    Longitud_Ruta = ruta->Distancia_Total();
    Grafica = std::make_unique<TGraficasGPS2>(ruta, &Intervalo, true);
    cambio = true;
  }
  // Refreshed even when the graph is kept, so the mark moves over an unchanged picture.
  if (Grafica) Posicion = Distancia_Movil(m);
  return cambio;
}

void TFrameGraficasInferior_Ruta::Ventana() {
  if (!Grafica) return;
  if (Zoom <= 1.5) {
    Grafica->Intervalo_Rango = nullptr;
    // Both ends count as reached, so Cerca_Borde does not ask for a redraw of the full view.
    Limite_Izq = Limite_Der = 1;
    return;
  }
  double centro = 10000.0;
  if (TDatosMovilMovingMap* m = Movil(); m && m->Ruta) centro = m->Distancia_Hecha;
  Posicion = centro;
  // Half the stretch: a route of 40000 at zoom 4 gives 5000, so a position at 2000 yields -3000 to
  // 7000, slid below to 0 to 10000.
  const double medio = Longitud_Ruta * 0.5 / Zoom;
  double desde = centro - medio, hasta = centro + medio;
  Limite_Izq = Limite_Der = 0;
  if (desde < 0) {
    hasta -= desde;
    desde = 0;
    Limite_Izq = 1;
  }
  if (hasta > Longitud_Ruta) {
    const double exceso = std::trunc(hasta - Longitud_Ruta);
    desde -= exceso;
    hasta -= exceso;
    Limite_Der = 1;
  }
  if (!Ruta) return;
  Indice_Desde = Ruta->Indice_Punto_Distancia(desde);
  Indice_Hasta = Ruta->Indice_Punto_Distancia(hasta);
  if (!Ruta->Rango_Campo(6, Altitud_Minima, Altitud_Maxima, false, Indice_Desde, Indice_Hasta))
    Altitud_Minima = Altitud_Maxima = 0;
}

bool TFrameGraficasInferior_Ruta::Cerca_Borde(int x, const TRectIG& rect) const {
  const int w = rect.right - rect.left;
  // x counts from the picture's left edge. In 800 pixels the outer quarters lie under 200 and over
  // 600; an end already reached is ignored, as the stretch cannot slide further that way.
  return (x < w / 4 && !Limite_Izq) || (x > w - w / 4 && !Limite_Der);
}

void TFrameGraficasInferior_Ruta::Pinta_Superpuesto(IDC& dc) {
  if (Posicion < 0 || !Grafica || !Visor) return;
  std::lock_guard bloqueo(Visor->Flota.Cerrojo());
  TDatosMovilMovingMap* m = Movil();
  if (!m) return;
  const double x = Grafica->X_de_Distancia(Posicion);
  Pinta_Posicion(dc, Rect_Actual, Posicion, m);
  // The marks fit the picture just blitted, so the redraw comes last and shows at the next paint.
  if (Cerca_Borde(int(x), Rect_Actual)) Regenera();
}

void TFrameGraficasInferior_Ruta::Pinta_Posicion(IDC& dc, const TRectIG& rect, double distancia,
                                                 TDatosMovilMovingMap* m) {
  // The picture was blitted at the rectangle's corner: the marks go with it.
  auto px = [&](double d) { return rect.left + int(Grafica->X_de_Distancia(d)); };
  auto py = [&](double valor) { return rect.top + int(Grafica->Y_de_Valor(valor)); };
  const int x = px(distancia);
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  dc.Pinta_Linea(x, rect.top, x, rect.bottom);
  if (!m) return;
  TPuntoCoord c;
  m->Posicion_Actual(c, false, nullptr);
  const double a = c.Altitud;
  const int y = py(a);
  dc.Pinta_Linea(x - 5, y, x + 5, y);
  if (!Es_Edicion_Vuelo()) return;
  double r = 0, da = 0, db = 0;
  // r is the distance covered per unit of height lost: with r 10 and da 500 the green line ends 50
  // lower. The test also keeps a zero r out of the divisions.
  if (m->Datos_Colision(r, da, db) && r > 0 && da > 0 && db > 0) {
    const int xa = px(distancia + da), xb = px(distancia + db);
    const int ya = py(a - da / r), yb = py(a - db / r);
    dc.Set_Pluma(TColorIG::Verde(), 1);
    dc.Pinta_Linea(x, y, xa, ya);
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Pinta_Linea(xa, ya, xb, yb);
  }
  if (m->Ruta && m->Distancia_Siguiente >= 0) {
    // The whole part is a waypoint index: 3.7 gives 3, so the next one is 4, which may not exist
    // at the route's end.
    const int k = int(std::trunc(m->Posicion_Ruta));
    if (m->Ruta->Existe_Baliza(k + 1)) {
      TBaliza& b = m->Ruta->Elem(k + 1);
      const int xw = px(distancia + m->Distancia_Siguiente);
      const int yw = py(b.Coord.Altitud);
      dc.Set_Pluma(TColorIG::Negro(), 1);
      dc.Pinta_Linea(xw, yw, xw, rect.top + 2);
      dc.Set_Fuente("Arial", 13);
      dc.Set_Modo_Fondo(TRANSPARENT);
      dc.Set_Color_Texto(TColorIG::Negro());
      dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
      dc.Escribe_Texto(xw, rect.top + 2, b.Nombre_Baliza.Texto());
    }
  }
}

void Instala_Panel_Ruta() {
  TFrame_Visor_Campo::Pon_Creador_Panel_Ruta([](TVisor_Senderix* visor) -> std::unique_ptr<TFramePoliv> {
    auto p = std::make_unique<TFrameGraficasInferior_Ruta>();
    // Without a viewer Prepara finds no route, so it is assigned before the panel is handed over.
    p->Asigna_Visor(visor);
    return p;
  });
}
