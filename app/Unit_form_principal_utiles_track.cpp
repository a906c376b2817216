/*
 * Connects a set of context-menu commands to functions that act on the viewer's document. Four of
 * them share a wrapper that looks up the viewer when the command runs, not when it is installed,
 * and does nothing without one. The tools start from the stored menu position, resolve it to a
 * track point or a coordinate, change the track, route or waypoints, and then refresh the view.
 * Nothing is changed when that position resolves to nothing usable.
 */
#include "Unit_form_principal_utiles_track.h"

#include "Baliza.h"
#include "Ejecutor_comandas.h"
#include "Elemento_io.h"
#include "Polar.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Unit_form_edit_polar.h"
#include "Unit_form_edit_punttrack.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_lista_tramos.h"
#include "Vol_gps.h"

namespace {

// The visible track and its point nearest the last context-menu point.
TVolGPS* Track_En_Cursor(TDatos_DorodEDEwin& v, int& punto) { return v.Track_En_Pixel(v.Posicion_Menu, punto); }

// The conversion is tried only on a georeferenced view; c may be used only when this returns true.
bool Coord_Menu(TDatos_DorodEDEwin& v, TPuntoCoord& c) {
  return !v.Sin_Referencia() && v.Contexto.Pixel_a_Coord(v.Posicion_Menu, c) && c.Es_Valida();
}

// The waypoint the selection designates: a selected waypoint, or the current
// waypoint of a selected route.
TBaliza* Baliza_Seleccion(TDatos_DorodEDEwin& v) {
  TElementoGPS* e = v.Activo();
  if (!e) return nullptr;
  if (e->Tipo == TIPO_ELEM_BALIZA) return static_cast<TBaliza*>(e);
  // Punto_Activo may not name a waypoint of this route, so it is checked before Elem is called.
  // The result points into the route itself, which is why Nueva_Ruta_Aqui copies it.
  if (TRuta* r = v.Busca_Ruta(e); r && r->Existe_Baliza(v.Punto_Activo)) return &r->Elem(v.Punto_Activo);
  return nullptr;
}

// The ground under new points comes from the zone's elevation models when
// no relief is open.
void Carga_Relieves_Zona(TDatos_DorodEDEwin& v) {
  if (v.Relieves.Num_Relieves() > 0) return;
  TRectCoord zona;
  if (v.Get_Zona_Visible(zona) && zona.Valido) v.Abre_Dem_Indice_Rect(zona);
}

void Con_Altura_Suelo(TDatos_DorodEDEwin& v, TPuntoCoord& c) {
  // The -1 default marks missing ground: a negative result leaves c.Altitud untouched, while 0 is
  // stored as a real height.
  const double z = v.Get_Altura(c, -1.0);
  if (z >= 0) c.Altitud = float(z);
}

void Termicas_Track_Cursor(TAForm_DorodEDE& w, TDatos_DorodEDEwin& v) {
  if (v.Modo_Edicion == 17) v.Fin_Herramienta();
  int punto = -1;
  TVolGPS* track = Track_En_Cursor(v, punto);
  if (!track) return;
  TFrame_Lista_Tramos::Termicas_a_Balizas(&v, track);
  v.Repinta(nullptr);
  w.Actu_Checks_Global();
}

void Inserta_Baliza_Ruta(TAForm_DorodEDE& w, TDatos_DorodEDEwin& v) {
  TRuta* ruta = v.Busca_Ruta(v.Activo());
  TPuntoCoord c;
  // The insertion comes last because it alone changes the route; if any test fails, neither the
  // editor nor the view is refreshed.
  if (!ruta || !Coord_Menu(v, c) || !ruta->Inserta_Baliza_En_Tramo(c)) return;
  w.Reactiva_Editor_Ruta(ruta, -1);
  v.Repinta(nullptr);
  w.Actu_Checks_Global();
}

void Nueva_Ruta_Aqui(TAForm_DorodEDE& w, TDatos_DorodEDEwin& v) {
  TPuntoCoord c;
  if (!Coord_Menu(v, c)) return;
  TBaliza primera(nullptr);
  if (TBaliza* s = Baliza_Seleccion(v)) {
    primera.Copia(*s);
  } else {
    Carga_Relieves_Zona(v);
    Con_Altura_Suelo(v, c);
    primera.Coord = c;
  }
  w.Nueva_Ruta(&primera);
}

void Edita_Punto_Track_Cursor(TAForm_DorodEDE& w, TDatos_DorodEDEwin& v) {
  int punto = -1;
  TVolGPS* track = Track_En_Cursor(v, punto);
  if (!track || !v.Pregunta_Perder_Firma(track, true)) return;
  // The dialog receives the live point, not a copy. A cancelled edit therefore has to put back
  // position, time and altitudes from this one, and the track is recalculated either way.
  const TPuntVol antes(track->Punto(punto));
  TForm_Edit_PuntTrack f(&w);
  if (f.Edita(track->Punto(punto), &v.Relieves)) {
    track->Marca_Modificado();
    track->Descarta_IGC_Original();
    v.Zoom_Todo(false, nullptr);
  } else {
    TPuntVol& p = track->Punto(punto);
    p.Coord = antes.Coord;
    p.Hora = antes.Hora;
    p.Pon_Altitudes(antes.Altitud());
  }
  track->Recalculate(true);
  v.Repinta(nullptr);
}

void Edita_Polar_Fichero(TAForm_DorodEDE& w) {
  TPolar polar;
  if (!TElementoIO::Global().Abre_Con_Dialogo(polar)) return;
  TForm_Edit_Polar f(polar, &w);
  f.Edita();
}

}  // namespace

void Instala_Utiles_Track(TAForm_DorodEDE& ventana) {
  // The handlers run after this function has returned, so they capture the window pointer by
  // value; the window must outlive them.
  TAForm_DorodEDE* w = &ventana;
  TEjecutorComandas& e = ventana.Ejecutor();
  // Each tool acts on the viewer; without one there is nothing to act on.
  const auto con_visor = [w](void (*accion)(TAForm_DorodEDE&, TDatos_DorodEDEwin&)) {
    return [w, accion](const TPeticionComanda&) -> TElementoGPS* {
      if (TDatos_DorodEDEwin* v = w->Visor()) accion(*w, *v);
      return nullptr;
    };
  };
  e.Pon_Manejador(771, con_visor(&Termicas_Track_Cursor));
  e.Pon_Manejador(856, con_visor(&Inserta_Baliza_Ruta));
  e.Pon_Manejador(868, con_visor(&Nueva_Ruta_Aqui));
  // A waypoint at the menu's point with the ground's altitude there.
  e.Pon_Manejador(2214, [w](const TPeticionComanda& p) -> TElementoGPS* {
    if (!w->Visor()) return nullptr;
    w->Cancela_Accion_Mapa();
    w->Waypoint_En_Cursor(p.En_Cursor);
    w->Actu_Checks_Global();
    return nullptr;
  });
  e.Pon_Manejador(760, con_visor(&Edita_Punto_Track_Cursor));
  e.Pon_Manejador(2216, [w](const TPeticionComanda&) -> TElementoGPS* {
    // Only the question is put here; its answer is not used and the handler itself edits nothing.
    int punto = -1;
    if (TDatos_DorodEDEwin* v = w->Visor())
      if (TVolGPS* t = Track_En_Cursor(*v, punto)) v->Pregunta_Perder_Firma(t, true);
    return nullptr;
  });
  e.Pon_Manejador(725, [w](const TPeticionComanda&) -> TElementoGPS* {
    Edita_Polar_Fichero(*w);
    return nullptr;
  });
}
