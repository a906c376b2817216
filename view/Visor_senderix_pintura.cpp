// Painting the map view: a base image holding maps, DEMs and the document's
// data, rebuilt only when stale, then the overlays drawn straight on the
// screen (calibration points, fleet, track interval, highlighted and active
// elements, edited polylines, drag rectangle, zone marker, arrow-key cursor,
// recording frame). Each step writes its number into Paso_Pintura first, so
// that a failed paint can say where it failed.
#include <chrono>

#include "Alternativas_ruta.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Rejillas.h"
#include "Cjto_polilineas.h"
#include "Libro_de_vuelo.h"
#include "Ruta.h"
#include "Visor_senderix.h"

// Pinta_Vista runs a whole repaint: Pinta_Base fills the view first, and what follows is drawn
// over it in order, so later calls cover earlier ones. Layers painted afresh go through
// Pinta_En_Contexto, which draws on whatever canvas the context holds; TEnlaceImagen swaps that
// canvas so the same code can fill a picture. The context's view, scale and canvas are therefore
// shared state, and code that borrows them must put them back even when painting throws.
// Pinta_En_Contexto counts an exception in Fallos_Pintura and passes it on, leaving Paso_Pintura
// at the step that failed.
std::atomic<int32_t> Paso_Pintura{0};
std::atomic<int32_t> Fallos_Pintura{0};

namespace {

bool Vision_Nocturna() { return config && config->Vision_Nocturna.Valor(); }

// Night vision wins over the configured map colour; with no viewer configuration the background is
// white.
TColorIG Color_Fondo() {
  if (Vision_Nocturna()) return TColorIG::Negro();
  return TColorIG(uint32_t(config_visor ? config_visor->Color_Fondo_Mapa.Valor() : 0xFFFFFF));
}

// Steady clock, so a change of the system time cannot distort a measured interval; only
// differences between two readings mean anything.
double Segundos() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Binds the context to a picture for its life and gives the old canvas back.
class TEnlaceImagen {
 public:
  // The old canvas is read while the members are initialised, before the body replaces it. The
  // context then points at canvas_ inside this object, so the object has to stay in place until
  // painting ends, and nested bindings must end in reverse order.
  TEnlaceImagen(IDC& dc, TImagenIG& imagen) : dc_(dc), antes_(dc.Get_Canvas()), canvas_(imagen.Get_HDC()) {
    dc_.Set_Canvas(&canvas_);
  }
  // The destructor's body runs before canvas_ is destroyed, so the context never points at a dead
  // canvas.
  ~TEnlaceImagen() { dc_.Set_Canvas(antes_); }

 private:
  IDC& dc_;
  TCanvasIG* antes_;
  TCanvasIG canvas_;
};

}  // namespace

// While painting is suspended nothing changes, not even the end-of-paint times set at the bottom.
void TVisor_Senderix::Pinta_Vista() {
  if (Pintado_Suspendido) return;
  const TPausaLupa pausa_lupa(*this);
  IDC_Senderix& dc = *Dc;
  // An active element gone from the document is cleared, not drawn (the
  // layers below may find it gone first).
  const bool habia_activo = Activo_.Elemento != nullptr;
  Paso_Pintura = 11;
  // The base is about to cover the pixels of an XOR drawing, and XORing the shape again after that
  // would draw it anew instead of removing it. It is therefore dropped before the base is painted.
  if (dc.Hay_Dibujo_XOR()) dc.Descarta_Dibujo_XOR();
  Pinta_Base();
  Paso_Pintura = 12;
  // Calibration points come with map calibration.
  Paso_Pintura = 13;
  // In flat coordinates the edited polylines are the only overlay; everything in the other branch
  // needs map coordinates.
  if (dc.Coordenadas_Planas) {
    Paso_Pintura = 22;
    if (Cjto_Editado) Cjto_Editado->Pinta(dc, 23, -1);
  } else {
    Paso_Pintura = 14;
    // Pinta_En_Contexto paints the fleet when Fuerza_Regeneracion is set and this line when it is
    // not, so one pass does not paint it twice.
    if (!Sin_Referencia() && !Fuerza_Regeneracion) Flota.Pinta_Flota(dc);
    if (Alternativas && ((Modo_Edicion == 15 && Ruta_Editada) || Submodo_Polilinea == 4)) Alternativas->Pinta_Alternativas(dc);
    Paso_Pintura = 15;
    // The track interval comes with its own part.
    Linea_Medicion.Pinta(dc, Senyalado() == &Linea_Medicion ? 1 : 0, -1);
    Paso_Pintura = 16;
    if (TElementoGPS* s = Senyalado()) {
      if (s->Tipo != TIPO_ELEM_POLILINEA && s != &Editor_Track && !(s->Tipo == TIPO_ELEM_MAPA && Ruta_Editada))
        s->Pinta(dc, 2, Punto_Senyalado);
    }
    // Goes from the last index down, so that taking out slot i cannot make the loop skip one still
    // to be visited. An element is looked up in the document before it is painted; one no longer
    // there leaves the selection.
    for (int i = Multiseleccion.Primer_Indice() + Multiseleccion.Num_Elems() - 1; i >= Multiseleccion.Primer_Indice();
         --i) {
      TElementoGPS* e = Multiseleccion.Existe(i) ? &Multiseleccion.Elem(i) : nullptr;
      if (e && Contiene_Elemento(e))
        e->Pinta(dc, 1, -1);
      else
        Multiseleccion.Quita_Elem(i);
    }
    TElementoGPS* a = Activo();
    // Editing ends only if an element was active when the paint began and is gone now; with none
    // active from the start, the edited polyline is left alone.
    if (!a && habia_activo) Set_Polilinea_Editada(nullptr);
    // A polyline being edited is left out here because its set is painted further down, over the
    // replay's icons.
    if (a && !(a->Tipo == TIPO_ELEM_POLILINEA && Cjto_Editado) && a != &Editor_Track && a->Tipo != TIPO_ELEM_CAPA)
      a->Pinta(dc, 1, Punto_Activo);
    Paso_Pintura = 17;
    // The replay's icons go over everything the base and the elements drew.
    Animador.Pinta(dc);
    Paso_Pintura = 18;
    if (Cjto_Editado) Cjto_Editado->Pinta(dc, Modo_Edicion == 18 ? 23 : 1, -1);
    Paso_Pintura = 19;
    Paso_Pintura = 20;
    if (dc.Dibuja_Caja) dc.Pinta_Rectangulo_Zoom(Vision_Nocturna() ? TColorIG::Blanco() : TColorIG::Negro());
    if (dc.Modo == TZoomScrolls::Modo_Seleccion && dc.Boton_Pulsado) {
      // Works on a copy: a drag to the left or upwards gives swapped corners, which have to be
      // ordered for drawing but kept as they are in the context.
      TRectIG r = dc.Rect_Seleccion;
      r.Normaliza();
      dc.Set_Brocha(TColorIG::Blanco());
      dc.Set_Pluma(Vision_Nocturna() ? TColorIG::Blanco() : TColorIG::Negro(), 1, 1);
      dc.Pinta_Marco_Rect(r);
    }
    Apuntador.Pinta(dc);
    if (Trazo_Activo) Pinta_Trazo(false);
    // What a drag in progress shows: the dragged element's line to the
    // pointer, the edited vertices' rubber band.
    if (TElementoGPS* e = Arrastrado(); e && e != &Linea_Medicion) e->Punto_Pantalla(dc, Punto_Movido);
    if (Cjto_Editado && Arrastre_Vertice && Cjto_Editado->Editada())
      Cjto_Editado->Pinta_Arrastre(dc, Punto_Movido, true, Iman_Polilinea, Iman_Vertice, false);
    // From the edited route's last waypoint: the leg the release would add.
    if (auto* r = dynamic_cast<TRuta*>(Activo()); r && Modo_Edicion == 15 && Arrastre_Vertice &&
                                                  r->Num_Balizas() > 0 &&
                                                  Punto_Activo == r->Primer_Indice() + r->Num_Balizas() - 1)
      r->Pinta_Edicion(dc, Punto_Activo, Punto_Movido, nullptr, true, false);
    if (Zona_Marcada.Valido) {
      TRectIG r;
      if (dc.RectCoord_a_Rect(Zona_Marcada, r)) {
        dc.Set_Brocha(TColorIG::Blanco());
        dc.Set_Pluma(TColorIG::Negro(), 1, 1);
        dc.Pinta_Marco_Rect(r);
      }
    }
    if (Cursor_Flechas->Activo) Cursor_Flechas->Pinta(dc);
    Paso_Pintura = 21;
    // The view may have moved under a still pointer, so its coordinate is worked out again after
    // each paint; a pixel with no coordinate resets it.
    if (!dc.Pixel_a_Coord(Punto_Movido, Coord_Cursor)) Coord_Cursor = TPuntoCoord();
    Paso_Pintura = 23;
    if (Grabando()) {
      // Flips once per paint, so the frame blinks at the pace of the repaints. Being static, it is
      // shared by all viewers.
      static bool parpadeo = false;
      parpadeo = !parpadeo;
      if (parpadeo) {
        const TRectIG v = dc.Rect_Vista;
        dc.Set_Pluma(TColorIG::Rojo(), 2, 0);
        dc.Pinta_Marco_Rect(TRectIG(v.left + 1, v.top + 1, v.right - 1, v.bottom - 1));
      }
    }
  }
  Hora_Fin_Pintado.Pon_Ahora();
  Segundos_Fin_Pintado = Segundos();
}

void TVisor_Senderix::Pinta_Base() {
  IDC_Senderix& dc = *Dc;
  Paso_Pintura = 31;
  const bool con_base = !config_visor || config_visor->Pintar_en_BitmapBase.Valor();
  // Direct painting leaves Redibujado_Total untouched, so a pending rebuild still happens the next
  // time the base image is used.
  if (!con_base || dc.factor >= 2) {
    Pinta_En_Contexto(nullptr, dc, 1, false, true);
    Paso_Pintura = 33;
    return;
  }
  if (dc.Redibujado_Total || !Imagen_Base->Tiene_Bitmap()) {
    Paso_Pintura = 34;
    // The miniature is redone only after the view has been fitted, and borrows the screen's own
    // context for it. View, screen rectangle and scale are saved first and put back on both the
    // normal and the failing path.
    if (Vista_Ajustada && config_visor && config_visor->Ver_Mapa_Miniatura.Valor() &&
        Ventana_Miniatura.Ancho() > 0 && Ventana_Miniatura.Alto() > 0) {
      Paso_Pintura = 35;
      TVistaIDVare vista;
      dc.Get_Vista(vista);
      // The saved view holds neither the screen's rectangle nor its scale.
      const bool hay_rect = dc.Hay_Rect_Pantalla;
      const TRectIG rect_pantalla = dc.Rect_Pantalla;
      const double escala = dc.Escala();
      const auto restaura = [&] {
        dc.Set_Vista(vista);
        dc.Hay_Rect_Pantalla = hay_rect;
        dc.Rect_Pantalla = rect_pantalla;
        dc.Pon_Escala(escala);
      };
      const bool rejilla = Pinta_Rejilla;
      {
        Imagen_Miniatura.Crea(Ventana_Miniatura.Ancho(), Ventana_Miniatura.Alto());
        TEnlaceImagen enlace(dc, Imagen_Miniatura);
        TRectCoord r;
        // Without an extent the miniature is painted with the current view, and Rect_Miniatura
        // keeps its former value.
        if (Calcula_Extension(r)) {
          dc.Pon_Rect(TRectIG(0, 0, Ventana_Miniatura.Ancho(), Ventana_Miniatura.Alto()));
          dc.Zoom_Rect_Coord(r, true);
          Rect_Miniatura = dc.Rect_Vista;
        }
        // No grid in the miniature; the user's setting returns before an exception leaves this
        // block.
        Pinta_Rejilla = 0;
        try {
          Pinta_En_Contexto(nullptr, dc, 0, true, true);
        } catch (...) {
          Pinta_Rejilla = rejilla;
          restaura();
          throw;
        }
        Pinta_Rejilla = rejilla;
      }
      restaura();
      dc.Calcula_Transformacion();
      Vista_Desplazada();
      // Cleared so that the following rebuilds skip the miniature until the view is fitted again.
      Vista_Ajustada = 0;
    }
    Pinta_Imagen_Base(dc);
  }
  Paso_Pintura = 40;
  dc.Pinta_Imagen(*Imagen_Base, dc.Rect_Vista);
  // Cleared only after the copy: if a step above throws, the flag stays set and the next paint
  // rebuilds the image.
  dc.Redibujado_Total = false;
  Paso_Pintura = 43;
}

// Sides are raised to at least 1, so a 0 by 300 rectangle gives a 1 by 300 picture. An image of
// the right size is reused, as the background fill covers its old pixels. The size must be settled
// before the context is bound, because the binding takes the image's device context.
void TVisor_Senderix::Pinta_en_Imagen(TImagenIG& imagen, const TRectIG& rect, IDC_Senderix& dc, int opcion_tracks) {
  const int ancho = rect.Ancho() > 0 ? rect.Ancho() : 1, alto = rect.Alto() > 0 ? rect.Alto() : 1;
  if (imagen.Ancho() != ancho || imagen.Alto() != alto) imagen.Crea(ancho, alto);
  imagen.posicion = TRectIG(0, 0, ancho, alto);
  TEnlaceImagen enlace(dc, imagen);
  TMonitorProc monitor;
  Pinta_En_Contexto(&monitor, dc, opcion_tracks, false, true);
}

void TVisor_Senderix::Pinta_En_Contexto(TMonitorProc* monitor, IDC_Senderix& dc, int opcion_tracks, bool secundario,
                                        bool decoraciones) {
  const double inicio = Segundos();
  try {
    Paso_Pintura = 50;
    Paso_Pintura = 51;
    const TColorIG fondo = Color_Fondo();
    dc.Set_Pluma(fondo, 1);
    dc.Set_Brocha(fondo);
    // One pixel larger on each side, so that the rectangle's outline falls outside the view.
    dc.Pinta_Rectangulo(TRectIG(dc.Rect_Vista.left - 1, dc.Rect_Vista.top - 1, dc.Rect_Vista.right + 1,
                                dc.Rect_Vista.bottom + 1));
    Pinta_Grid_Relieves(dc, nullptr);
    Paso_Pintura = 52;
    Pinta_Mapas(dc, secundario, monitor);
    // With neither a georeference nor a projection, painting ends with the maps.
    if (!Sin_Referencia() || dc.Get_Proyeccion()) {
      Paso_Pintura = 53;
      Pinta_Contorno_Relieves(dc);
      if (!dc.Coordenadas_Planas) {
        Paso_Pintura = 55;
        Pinta_Tracks(dc, opcion_tracks);
        Paso_Pintura = 56;
        for (TBalizas* l : Balizas.Listas)
          if (l && l->Es_Visible()) l->Pinta_Balizas(dc, secundario);
        Paso_Pintura = 57;
        Pinta_Rutas(dc);
        if (!secundario) Pinta_Marcos_Indice(dc);
        Paso_Pintura = 59;
        Libro_Vuelos().Pinta_Vuelos(dc);
        if (Fotos) Fotos->Pinta_Fotos(dc);
        Paso_Pintura = 60;
        Pinta_Banner_Modo(dc);
        Paso_Pintura = 62;
        if (Pinta_Rejilla) {
          // A datum of -1 means that no map imposes one; the primary map's is used only if the
          // option is on and the map is not empty.
          int datum = -1;
          TMapa* m = Charts.Primer_Mapa();
          if (config && config->Grid_with_Primary_Map_Datum.Valor() && m && !m->Esta_Vacio()) datum = m->Datum;
          Pinta_Rejillas(dc, datum);
        }
        Paso_Pintura = 61;
        if (decoraciones && !secundario) {
          TVistaMapaSenderix vista(dc);
          Brujula.Pinta(vista);
        }
        Paso_Pintura = 63;
        // Vertex handles of an edited track come with track editing on the map.
        if (&dc == Dc) {
          Tiempo_Pintado = Segundos() - inicio;
          // A paint of 0.9 seconds with the view at rest marks it as slow; while the view is
          // moving the earlier verdict stands.
          if (!dc.Moviendo) Pintado_Lento = Tiempo_Pintado > 0.8;
        }
        Paso_Pintura = 64;
        if (Marcos_Paginas && &dc == Dc && dc.factor == 1) Marcos_Paginas->Pinta(dc);
        Paso_Pintura = 65;
        if (!Sin_Referencia() && Fuerza_Regeneracion) Flota.Pinta_Flota(dc);
      }
    }
    Paso_Pintura = 66;
  } catch (...) {
    ++Fallos_Pintura;
    throw;
  }
}

// An empty text means that the current mode has no banner, and Pinta_Banner_Modo then draws
// nothing.
DString TVisor_Senderix::Texto_Banner_Modo() {
  DString t;
  switch (Modo_Edicion) {
    case 5:
    case 6: {
      DString menu(Idioma_Menu.Texto(31));
      // The ampersand marks a menu's shortcut key and would show up as a character in the banner.
      menu.Quita_Ampersand();
      t = menu;
      t.Anade_Texto(": ");
      t.Anade_Texto(Idioma_DorodEDE.Texto(3));
      t.Anade_Texto(Modo_Edicion == 5 ? " 1." : " 2.   ");
      break;
    }
    case 7: t = Idioma_Vuelos.Texto(30); break;
    case 8: t = Idioma_Vuelos.Texto(31); break;
    case 9: t = Idioma_Vuelos.Texto(32); break;
    case 21: t = Idioma_Balizas.Texto(57); break;
    default: break;
  }
  return t;
}

void TVisor_Senderix::Pinta_Banner_Modo(IDC_Senderix& dc) {
  const DString t = Texto_Banner_Modo();
  if (t.Es_Vacia()) return;
  dc.Set_Fuente("Arial", 20);
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Set_Color_Texto(TColorIG::Negro());
  dc.Set_Color_Fondo(TColorIG::Blanco());
  dc.Set_Alineacion_Texto(0);
  dc.Escribe_Texto(10, 10, t.Texto());
  // Back to transparent, or later texts on this context would get an opaque box too.
  dc.Set_Modo_Fondo(TRANSPARENT);
}

void TVisor_Senderix::Pinta_Rutas(IDC_Senderix& dc) {
  TElementoGPS* senyalado = Senyalado();
  TElementoGPS* activo = Activo();
  for (TRuta* r : Rutas.Rutas) {
    if (!r || !r->Es_Visible()) continue;
    // Active wins over highlighted when a route is both, and only the active route gets a selected
    // point.
    const int flags = r == activo ? 1 : r == senyalado ? 2 : 0;
    r->Pinta(dc, flags, r == activo ? Punto_Activo : -1);
  }
}

void TVisor_Senderix::Actualiza_Leyenda() {
  Muestra_Leyenda(Vuelos.Num_Tracks() > 0 && config_visor && config_visor->Colorear.Valor() >= 0);
}
