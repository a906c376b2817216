// Editing polylines and routes on the map: what the viewer asks of the edited
// polyline set (whose selection state and geometry operations are the set's
// own) on vertex drags, clicks, shift clicks and the edit commands, with an
// undo step before every change, DEM elevations for new points and the
// magnet that snaps a moved or inserted vertex onto the vertex under the
// cursor; and the waypoints clicked into the edited route.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Alternativas_ruta.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Ruta.h"
#include "Visor_senderix.h"

namespace {

// Distance in pixels as |dx| + |dy|: from (10,10) to (13,14) it is 7, where the straight line
// measures 5. Soltado_Edicion compares it with the release threshold.
int Manhattan_Edicion(const TPointIG& a, const TPointIG& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// With no configuration loaded the magnet counts as on.
bool Iman_Activo() { return !config || config->Magnet_EditPoliline.Valor(); }

}  // namespace

int TVisor_Senderix::Pregunta_Trazo() {
  // The stroke's ring with the area: 0 union, 1 difference, 2 intersection.
  return visor_senderix::Pregunta_Opciones({"Union", "Difference", "Intersection"},
                                           "Combine the stroke with the area by:", Idioma_DorodEDE.Texto(1));
}

// Mode 14 gets -1 without asking the DEM. In the other modes -1 is the fallback handed to
// Get_Altura, which callers that test z >= 0 take as no height.
double TVisor_Senderix::Altura_Nuevo_Punto(const TPuntoCoord& c) {
  if (Modo_Edicion == 14) return -1.0;
  return Get_Altura(c, -1.0);
}

// Arms a vertex drag at the pressed pixel. It returns false when there is no edited set or no
// vertex is hit, and with sale set a miss also drops the current selection.
bool TVisor_Senderix::Selecciona_Vertice_Edicion(const TPointIG& p, bool sale) {
  if (!Cjto_Editado) return false;
  int pol = -1, v = -1, s = -1;
  if (Busca_Vertice(p, pol, v, s) < 0) {
    if (sale) Cancela_Seleccion_Edicion();
    return false;
  }
  // A vertex of the selected range keeps the range, so the whole range is dragged.
  const bool en_rango = pol == Cjto_Editado->Pol_Editada && Cjto_Editado->Vertice_Hasta > 0 &&
                        v >= Cjto_Editado->Vertice_Desde && v <= Cjto_Editado->Vertice_Hasta;
  // Vertice_Hasta above 0 marks a range; otherwise only Vertice_Desde counts. With 3 to 7
  // selected, a press on 5 keeps the range, while a press on 8 selects vertex 8 alone.
  if (!en_rango) Selecciona_Vertice(pol, v);
  Cjto_Editado->Vertice_Arrastre = v;
  Arrastre_Vertice = 1;
  return true;
}

// Replaces the selection with one vertex and makes its polyline the active element. The old
// Pol_Editada is read first, because the two set calls may change it and the comparison further
// down needs the earlier value.
void TVisor_Senderix::Selecciona_Vertice(int polilinea, int vertice) {
  if (!Cjto_Editado) return;
  const int antes = Cjto_Editado->Pol_Editada;
  Cjto_Editado->Deselecciona_Vertices(nullptr);
  Cjto_Editado->Selecciona_Vertice(polilinea, vertice, nullptr);
  if (TPolilineaCoords* p = Cjto_Editado->Editada()) {
    Pon_Activo(p);
    Lupa_Caducada = 1;
  }
  // Moving within the same polyline needs only a normal repaint; changing polyline forces the
  // whole view to be redrawn.
  if (antes != Cjto_Editado->Pol_Editada) Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

// Unlike Selecciona_Vertice, this does not deselect first, since the existing selection is what
// gets extended, and it leaves the active element as it is.
void TVisor_Senderix::Extiende_Seleccion(int polilinea, int vertice) {
  if (!Cjto_Editado) return;
  const int antes = Cjto_Editado->Pol_Editada;
  Cjto_Editado->Extiende_Seleccion(polilinea, vertice, nullptr);
  if (antes != Cjto_Editado->Pol_Editada) Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

void TVisor_Senderix::Cancela_Seleccion_Edicion() {
  if (Cjto_Editado) {
    // Tested before the lines below clear this very state. When there was neither a magnet target
    // nor an edited polyline, no redraw is requested.
    if (Iman_Polilinea >= 0 || Iman_Vertice >= 0 || Cjto_Editado->Pol_Editada >= 0) {
      Dc->Redibujado_Total = true;
      Repinta(&Repintado_Normal);
    }
    Cjto_Editado->Fin_Edicion(nullptr);
    Iman_Polilinea = Iman_Vertice = -1;
  }
}

// Handles the button release in two ways: a vertex drag longer than the threshold moves the
// selection and returns, and anything else, a short drag included, is treated as a click.
// Cjto_Editado must not be null here.
void TVisor_Senderix::Soltado_Edicion(const TPointIG& p, bool arrastre_vertice) {
  TCjtoPolilineasCoords& cjto = *Cjto_Editado;
  if (arrastre_vertice && Manhattan_Edicion(p, Punto_Pulsado_Raton) > Umbral_Soltar_Arrastrado) {
    TPolilineaCoords* editada = cjto.Editada();
    if (!editada) return;
    TPuntoCoord c;
    if (!Dc->Pixel_a_Coord(p, c)) return;
    // pol and v at -1 mean no magnet target. The checks that follow put them back to -1 wherever
    // snapping is not allowed, so Mueve_Seleccion can be told by pol >= 0 alone.
    int pol = -1, v = -1, s = -1;
    Busca_Vertice(p, pol, v, s);
    const bool unico = cjto.Vertice_Hasta <= 0;
    // The moved vertex itself, or (3D lines) its own polyline, is no target.
    if (pol == cjto.Pol_Editada && (v == cjto.Vertice_Desde || Modo_Edicion == 14)) pol = v = -1;
    // Only a single vertex can snap; a range moves as a block to the released position.
    if (!Iman_Activo() || !unico) pol = v = -1;
    if (pol >= 0 && editada->Tipo_Polilinea == POLIL_NIVEL && cjto.Polilinea(pol).Tipo_Polilinea == POLIL_NIVEL &&
        !cjto.Mismo_Nivel(cjto.Pol_Editada, pol)) {
      // A contour never takes a vertex of another level.
      Pitido();
      return;
    }
    // Recorded before the points move, so the step holds the old shape, and after the contour
    // check, so that refusal leaves no step behind.
    Undo_Lineas.Anota_Paso(&cjto, editada, false, false, false);
    if (!cjto.Mueve_Seleccion(p, pol, v, *Dc, pol >= 0)) {
      Pitido();
      return;
    }
    // The moved points lie over new ground, so their heights are read again, except in mode 14 and
    // on contours. With Vertice_Desde 4 and Vertice_Hasta -1 the loop visits vertex 4 only. A
    // negative height leaves the point's altitude alone.
    if (Modo_Edicion != 14 && editada->Tipo_Polilinea != POLIL_NIVEL) {
      const int desde = std::max(0, cjto.Vertice_Desde);
      const int hasta = cjto.Vertice_Hasta > 0 ? cjto.Vertice_Hasta : desde;
      for (int i = desde; i <= hasta && i < editada->Num_Puntos(); ++i) {
        TPuntoCoord& q = editada->Punto(i);
        const double z = Get_Altura(q, -1.0);
        if (z >= 0) q.Altitud = float(z);
      }
    }
    editada->Calcula_Limites();
    // Remembered until a later release takes the click path, which clears it at the end with one
    // more full redraw.
    Arrastre_Modificado = 1;
    Datos_Cambiados(nullptr);
    Dc->Redibujado_Total = true;
    Repinta(&Repintado_Normal);
    return;
  }
  int pol = -1, v = -1, s = -1;
  bool hay = Busca_Vertice(p, pol, v, s) >= 0;
  // In submode 2 such a hit on the edited polyline itself counts as none, so the insertion below
  // uses the cursor's own coordinate instead of copying that vertex.
  if (hay && pol == cjto.Pol_Editada && s < 0 && Submodo_Polilinea == 2) hay = false;
  // A hit in submode 0 simply selects the vertex. Every other case comes in here, where submodes
  // 1, 2 and 4 act only if no range is selected; with a range, the click cancels the selection
  // unless the view is in selection mode.
  if (!hay || Submodo_Polilinea != 0) {
    if (cjto.Vertice_Hasta <= 0) {
      if (Submodo_Polilinea == 1 || Submodo_Polilinea == 4) {
        Raton_Soltado_Ctrl(p);
      } else if (Submodo_Polilinea == 2 && cjto.Editada()) {
        TPuntoCoord c;
        if (Dc->Pixel_a_Coord(p, c)) {
          // With the magnet on, the whole point is copied, altitude included, so the new vertex
          // coincides with the one hit. Otherwise the cursor's coordinate takes its height from
          // Altura_Nuevo_Punto.
          if (hay && Iman_Activo() && pol >= 0 && v >= 0 && v < cjto.Polilinea(pol).Num_Puntos())
            c = cjto.Polilinea(pol).Punto(v);
          else
            c.Altitud = float(Altura_Nuevo_Punto(c));
          Undo_Lineas.Anota_Paso(&cjto, cjto.Editada(), false, false, false);
          if (cjto.Inserta_En_Tramo(c, cjto.Pol_Editada, Dc, false)) {
            cjto.Editada()->Calcula_Limites();
            Datos_Cambiados(nullptr);
            Actualiza_Estado_Comandas();
            Dc->Redibujado_Total = true;
            Repinta(&Repintado_Normal);
          } else {
            Pitido();
          }
        }
      }
    } else if (Dc->Modo != TZoomScrolls::Modo_Seleccion) {
      Cancela_Seleccion_Edicion();
    }
  } else {
    Selecciona_Vertice(pol, v);
  }
  if (Arrastre_Modificado) {
    Arrastre_Modificado = 0;
    Dc->Redibujado_Total = true;
    Repinta(&Repintado_Normal);
  }
}

// Deletes the selected vertex or range. With no vertex selected, or a single point left, it hands
// over to Borra_Polilinea, which asks first.
void TVisor_Senderix::Borra_Vertices() {
  if (!Cjto_Editado) return;
  TCjtoPolilineasCoords& cjto = *Cjto_Editado;
  TPolilineaCoords* p = cjto.Editada();
  if (!p) return;
  if (cjto.Vertice_Desde < 0 || p->Num_Puntos() <= 1) {
    Borra_Polilinea();
    return;
  }
  // A zone keeps at least a triangle closed on itself.
  if (Modo_Edicion == 18 && cjto.Num_Polilineas() > 0 && cjto.Polilinea(0).Num_Puntos() < 5) return;
  const int desde = std::max(0, cjto.Vertice_Desde);
  const int hasta = cjto.Vertice_Hasta > 0 ? cjto.Vertice_Hasta : desde;
  // The bounds were copied above because deselecting discards them in the set.
  cjto.Deselecciona_Vertices(nullptr);
  int otro = -1;
  // Asked before the undo step, so a refusal records nothing.
  if (p->Limite_Parte(desde, otro)) return;
  Undo_Lineas.Anota_Paso(&cjto, p, false, false, false);
  // Runs from the end backwards so that a removal does not shift the indexes still to be deleted:
  // for 3 to 5 it removes 5, 4 and 3. The upper bound is cut to the last point.
  for (int i = std::min(hasta, p->Num_Puntos() - 1); i >= desde; --i) p->Puntos.Borra_Elem(i);
  p->Calcula_Partes();
  p->Calcula_Limites();
  p->Marca_Modificado();
  Datos_Cambiados(nullptr);
  // Selects the vertex before the gap: after deleting from 6 that is 5, and after deleting from 0
  // it stays at 0.
  cjto.Selecciona_Vertice(cjto.Pol_Editada, std::max(0, desde - 1), nullptr);
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

// Joins the edited polyline to another at one of its ends. Une_Extremo is called twice: with true
// to learn which polyline would be joined, and with false to join them once both undo records
// exist.
void TVisor_Senderix::Une_Polilineas() {
  if (!Cjto_Editado) return;
  TCjtoPolilineasCoords& cjto = *Cjto_Editado;
  TPolilineaCoords* p = cjto.Editada();
  if (!p || cjto.Vertice_Desde == 0) return;
  const int v = std::max(0, cjto.Vertice_Desde);
  if (v != 0 && v != p->Num_Puntos() - 1) return;
  const int otra = cjto.Une_Extremo(cjto.Pol_Editada, v, true);
  if (otra < 0 || otra >= cjto.Num_Polilineas()) return;
  // A copy, not a reference: the join may renumber or move the points, and this position is how
  // the vertex is found again afterwards.
  const TPuntoCoord guardado = p->Punto(v);
  Undo_Lineas.Anota_Paso(&cjto, p, false, false, false);
  // The joined line disappears as a separate one, so it gets its own record. The last flag is set
  // only on the second record of a command, here and in Parte_Polilinea.
  Undo_Lineas.Anota_Paso(&cjto, &cjto.Polilinea(otra), true, false, true);
  const int nueva = cjto.Une_Extremo(cjto.Pol_Editada, v, false);
  cjto.Fin_Edicion(nullptr);
  if (nueva >= 0 && nueva < cjto.Num_Polilineas()) {
    TPolilineaCoords& unida = cjto.Polilinea(nueva);
    // Finds the old end in the joined line by position, within 0.5. Distances of 0.3 at point 7
    // and 0.1 at point 8 choose 8; on a tie the later point wins, and negative distances are
    // skipped.
    int mejor = -1;
    double dmin = 0.5;
    for (int i = 0; i < unida.Num_Puntos(); ++i) {
      const double d = unida.Punto(i).Distancia(guardado, 3);
      if (d >= 0 && d <= dmin) {
        dmin = d;
        mejor = i;
      }
    }
    if (mejor >= 0) Selecciona_Vertice(nueva, mejor);
  }
  Datos_Cambiados(nullptr);
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

namespace {

// The edited track cut at the selected vertex: the new track holding the
// points from there on, added to the track set; null when there is nothing
// to cut there.
TVolGPS* Corta_Track_Editado(TVisor_Senderix& visor) {
  // Owned here until Anyade_Track puts it in the track set; if the cut fails it is deleted and the
  // set is untouched.
  auto* nuevo = new TVolGPS(&visor.Vuelos);
  if (!visor.Editor_Track.Parte_Track(nuevo)) {
    delete nuevo;
    return nullptr;
  }
  nuevo->Recalculate(true);
  nuevo->Pon_Flag(FLAG_ELEM_NUEVO, true);
  visor.Vuelos.Anyade_Track(nuevo, -1);
  return nuevo;
}

// A track's cut as one step: undone, the cut-off track (as it is then, with
// what was done to it) joins the edited one again and goes; redone, the
// track is cut at the same vertex again.
class TCorteTrack : public TAccionUndoLineas {
 public:
  // Must be built after the cut, because it reads Continua_Corte as the cut left it. The ids are
  // copied so that later calls can check that the pointers still name the same tracks.
  TCorteTrack(TVisor_Senderix& visor, TVolGPS* track, TVolGPS* nuevo, int vertice)
      : visor_(visor), track_(track), id_track_(track->Id_Elemento()), vertice_(vertice),
        continua_(visor.Editor_Track.Continua_Corte) {
    Pon_Nuevo(nuevo);
  }
  // The order of the tests matters: the pointer is looked up among the viewer's elements before it
  // is dereferenced, and the id then rules out another element at the same address. Une_Track
  // comes last because it changes the edited track, and the cut-off track is deleted only if the
  // join succeeded.
  void Deshace() override {
    if (!Editando()) return;
    if (nuevo_ && visor_.Contiene_Elemento(nuevo_) && nuevo_->Id_Elemento() == id_nuevo_ &&
        !nuevo_->nblr && !nuevo_->nblw && visor_.Editor_Track.Une_Track(*nuevo_, continua_))
      visor_.Borra_Elemento(nuevo_);
    Pon_Nuevo(nullptr);
    visor_.Selecciona_Vertice(0, vertice_ - 1);
  }
  bool Rehace() override {
    if (!Editando()) return false;
    TCjtoPolilineasCoords& cjto = visor_.Editor_Track.Conjunto;
    // The cut needs a point on each side: with 10 points vertex 8 is still accepted and 9, the
    // last, is refused.
    if (cjto.Num_Polilineas() == 0 || vertice_ >= cjto.Polilinea(0).Num_Puntos() - 1) return false;
    cjto.Deselecciona_Vertices(nullptr);
    // Corta_Track_Editado takes no vertex and cuts at the selected one, so the selection has to be
    // restored first.
    cjto.Selecciona_Vertice(0, vertice_, nullptr);
    TVolGPS* nuevo = Corta_Track_Editado(visor_);
    if (!nuevo) return false;
    Pon_Nuevo(nuevo);
    continua_ = visor_.Editor_Track.Continua_Corte;
    visor_.Selecciona_Vertice(0, vertice_ - 1);
    return true;
  }

 private:
  // The pointer comparison comes first, so track_ is dereferenced only when it is the track now
  // being edited.
  bool Editando() const {
    return visor_.Editor_Track.Track == track_ && track_->Id_Elemento() == id_track_ &&
           visor_.Cjto_Editado == &visor_.Editor_Track.Conjunto;
  }
  void Pon_Nuevo(TVolGPS* nuevo) {
    nuevo_ = nuevo;
    id_nuevo_ = nuevo ? nuevo->Id_Elemento() : 0;
  }

  TVisor_Senderix& visor_;
  TVolGPS* track_;  // not owned; checked by id before use
  uint64_t id_track_;
  TVolGPS* nuevo_ = nullptr;  // not owned; may be gone
  uint64_t id_nuevo_ = 0;
  int vertice_;
  // How the cut was made, as the track editor reported it; handed back to Une_Track when the cut
  // is undone.
  uint8_t continua_;
};

}  // namespace

// Splits at an inner vertex only: with 5 points, 1 to 3 are accepted and the ends do nothing.
void TVisor_Senderix::Parte_Polilinea() {
  if (!Cjto_Editado) return;
  TCjtoPolilineasCoords& cjto = *Cjto_Editado;
  TPolilineaCoords* p = cjto.Editada();
  const int v = cjto.Vertice_Desde;
  if (!p || v <= 0 || v >= p->Num_Puntos() - 1) return;
  // An edited track is cut into two tracks, not two polylines of the set. Copies of lines could
  // not undo that, so an action object is recorded, after the cut because it needs the new track.
  if (Modo_Edicion == 17 && Cjto_Editado == &Editor_Track.Conjunto) {
    TVolGPS* track = Editor_Track.Track;
    TVolGPS* nuevo = track ? Corta_Track_Editado(*this) : nullptr;
    if (!nuevo) return;
    Undo_Lineas.Anota_Accion(&cjto, std::make_unique<TCorteTrack>(*this, track, nuevo, v));
    Selecciona_Vertice(0, v - 1);
    Datos_Cambiados(nullptr);
    return;
  }
  Undo_Lineas.Anota_Paso(&cjto, p, false, false, false);
  const int pol = cjto.Pol_Editada;
  const int nueva = cjto.Parte_Polilinea(pol, v);
  if (nueva < 0) return;
  cjto.Fin_Edicion(nullptr);
  Selecciona_Vertice(pol, v);
  // The second half can be recorded only now that it exists. The first half was recorded before
  // the cut, with its full length.
  Undo_Lineas.Anota_Paso(&cjto, &cjto.Polilinea(nueva), false, true, true);
  Datos_Cambiados(nullptr);
}

void TVisor_Senderix::Borra_Polilinea() {
  if (!Cjto_Editado) return;
  TCjtoPolilineasCoords& cjto = *Cjto_Editado;
  TPolilineaCoords* p = cjto.Editada();
  if (!p) return;
  // Any answer but 6 leaves the line and the undo list as they were.
  if (Mensaje(Idioma_Relieves.Texto(39), Idioma_DorodEDE.Texto(1), 4) != 6) return;
  Undo_Lineas.Anota_Paso(&cjto, p, true, false, false);
  // The highlighted and active elements may be this very polyline, so both are released before it
  // is destroyed.
  Pon_Senyalado(nullptr);
  Pon_Activo(nullptr);
  cjto.Borra_Polilinea(cjto.Pol_Editada);
  // The old indexes would name another polyline or none once this one is gone.
  cjto.Pol_Editada = -1;
  cjto.Vertice_Desde = cjto.Vertice_Hasta = cjto.Vertice_Ancla = -1;
  Iman_Polilinea = Iman_Vertice = -1;
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
  Actualiza_Estado_Comandas();
  Datos_Cambiados(nullptr);
}

// Adds a waypoint from one of two sources: with alternativa >= 0 the end of that road, with its
// name and course, and p is not read; otherwise the clicked pixel, reusing a waypoint found there.
void TVisor_Senderix::Inserta_Punto_Ruta(TRuta* ruta, const TPointIG& p, bool despues, int alternativa) {
  if (!ruta) return;
  TPuntoCoord c;
  TBaliza* existente = nullptr;
  std::unique_ptr<TPolilineaCoords> tramo;
  DString nombre;
  int referencia = -1;
  if (alternativa >= 0) {
    // Read now: the search at the new end empties the list.
    if (!Alternativas || !Alternativas->Existe(alternativa)) return;
    TAlternativaRuta& a = Alternativas->Alternativa(alternativa);
    c = a.Extremo;
    nombre = a.Nombre;
    referencia = a.Nodo_Extremo;
    tramo = std::make_unique<TPolilineaCoords>(nullptr);
    tramo->Copia(a.Carretera);
    Centra_En(c);
  } else {
    // Without maps the waypoint dialog would ask.
    if (!Charts.Hay_Mapas()) return;
    if (!Dc->Pixel_a_Coord(p, c)) return;
    double d = -1.0;
    existente = Baliza_En_Pixel(p, c, d, *Dc);
    // A waypoint that the route already holds is not offered for reuse.
    if (existente && ruta->Indice_Baliza(existente) >= 0) existente = nullptr;
    const double z = Get_Altura(c, -1.0);
    if (z >= 0) c.Altitud = float(z);
  }
  Undo_Elementos.Anota_Edicion(ruta, UNDO_CAMBIADO);
  if (ruta != Activo()) Set_Polilinea_Editada(ruta);
  // Goes in as the index to insert after and is read afterwards as the new waypoint's index. With
  // Punto_Activo at 4 it starts as 4 for after and 3 for before; an empty route starts from -1.
  int n = ruta->Num_Balizas() == 0 ? -1 : (despues ? Punto_Activo : Punto_Activo - 1);
  DString error;
  const int antes = ruta->Num_Balizas();
  ruta->Inserta_Punto_Elemento(c, n, existente, error);
  // The route's own answer is false for a first waypoint, which it did add:
  // what counts is that the route grew.
  if (ruta->Num_Balizas() <= antes || !ruta->Existe_Baliza(n)) {
    Pitido();
    return;
  }
  Punto_Activo = n;
  Punto_Senyalado = n;
  if (nombre.Longitud() > 0 && ruta->Existe_Baliza(n)) ruta->Elem(n).Nombre_Baliza = nombre;
  // The road is stored on the waypoint it leaves from, n - 1, so a first waypoint cannot take one.
  // Its points get DEM heights before release() hands the leg to the route.
  if (tramo && tramo->Num_Puntos() > 0 && n > 0 && ruta->Existe_Baliza(n - 1)) {
    for (int k = 0; k < tramo->Num_Puntos(); ++k) {
      TPuntoCoord& q = tramo->Punto(k);
      const double z = Get_Altura(q, -1.0);
      if (z >= 0) q.Altitud = float(z);
    }
    tramo->Calcula_Limites();
    ruta->Asigna_Tramo(tramo.release(), n - 1);
  }
  // The route goes on from its new end along the roads there.
  if (Modo_Edicion == 15 && ruta == Ruta_Editada && n == ruta->Num_Balizas() - 1)
    Busca_Caminos(ruta->Baliza(n).Coord, referencia);
  Cambio_Seleccion();
  Muestra_Alternativas(true);
  Datos_Cambiados(ruta);
}

void TVisor_Senderix::Pinta_Trazo(bool completo) {
  if (!Dc->Get_Canvas() || Trazo.Num_Elems() == 0) return;
  if (completo && Cjto_Editado) Cjto_Editado->Pinta_Edicion(*Dc, 1);
  Dc->Set_Pluma(TColorIG::Rojo(), 2);
  // The stroke's indexes need not start at 0: with first index 5 and three points, the pen moves
  // to 5 and draws to 6 and 7.
  const int p0 = Trazo.Primer_Indice();
  const vector3D& a = Trazo.Elem(p0);
  Dc->Mueve_a_XY(int(a.x), int(a.y));
  for (int i = p0 + 1; i < p0 + Trazo.Num_Elems(); ++i) {
    const vector3D& b = Trazo.Elem(i);
    Dc->Linea_a_XY(int(b.x), int(b.y));
  }
}
