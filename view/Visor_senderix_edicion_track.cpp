// Track and line editing on the map: a new track drawn by clicking, a track
// taken into the polyline editor and written back, the edited line
// reversed, zones and vector maps as edited sets, the vertex under the
// pointer, route-assisted drawing with its automatic continuation and the
// programmed pan, the trace along a raster map's line, a track made from the
// edited line, the line's layer, a new waypoint at the cursor, distance
// measuring, and undo and redo of the edits.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Alternativas_ruta.h"
#include "Busca_camino.h"
#include "Config_gps.h"
#include "Dib_vectoriza.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_base.h"
#include "Polilinea3d.h"
#include "Ruta.h"
#include "Visor_senderix.h"

namespace {

// Tracks made from lines are numbered from 1 for the whole run.
int Contador_Lineas = 1;

}  // namespace

// ---------------------------------------------------------------- tracks

TVolGPS* TVisor_Senderix::Nuevo_Track_Edicion(const TPuntVol* primero) {
  // Builds the track, gives it to the track set and opens it in the editor at vertex 0. The caller
  // gets a pointer to a track already in the set.
  auto* t = new TVolGPS(&Vuelos);
  // The configured folder gets a slash only if it ends in neither kind: "tracks" gives
  // "tracks/NewTrackEditing%d.trk". An empty folder leaves the bare name.
  DString nombre(config ? config->Vuelos.Valor() : "");
  if (!nombre.Es_Vacia() && nombre.Texto()[nombre.Longitud() - 1] != '/' &&
      nombre.Texto()[nombre.Longitud() - 1] != '\\')
    nombre.Anade_Texto("/");
  // "%d" stays in the name: saving asks for the real one.
  nombre.Anade_Texto("NewTrackEditing%d.trk");
  t->Fichero.Asigna(nombre.Texto());
  t->Grosor = 4;
  t->Pon_Flag(FLAG_ELEM_NUEVO, true);
  // Only position and time are copied into a new point; primero itself is not stored.
  if (primero) {
    auto* p = new TPuntVol;
    p->Coord = primero->Coord;
    p->Hora = primero->Hora;
    t->Anyade_Punto(p, false, true);
  }
  Vuelos.Anyade_Track(t, -1);
  Edita_Track(t, 0);
  return t;
}

// Loads the track into the editor's polyline set and makes that set the edited one. If the editor
// returns no set, nothing in the viewer has changed yet.
void TVisor_Senderix::Edita_Track(TVolGPS* track, int vertice) {
  if (!track) return;
  TCjtoPolilineasCoords* cjto = Editor_Track.Edita_Track(track);
  if (!cjto) return;
  // The line's vertices name this edit's points: steps of an earlier edit
  // (of this track or another) would name other points.
  Undo_Lineas.Vacia();
  Cjto_Editado = cjto;
  Modo_Edicion = 17;
  cjto->Pol_Editada = 0;
  // The track is polyline 0 of its set. A new track without points has no vertex 0 to select, so
  // the requested index is only stored in Vertice_Desde.
  if (cjto->Num_Polilineas() > 0 && vertice >= 0 && vertice < cjto->Polilinea(0).Num_Puntos())
    cjto->Selecciona_Vertice(0, vertice, nullptr);
  else
    cjto->Vertice_Desde = vertice;
  Set_Polilinea_Editada(track);
  // A hidden track, or one in a hidden set, could not be seen while editing: both are shown and
  // the view zooms out to everything.
  if (!track->Es_Visible() || !Vuelos.Es_Visible()) {
    track->Pon_Flag(FLAG_ELEM_VISIBLE, true);
    Vuelos.Pon_Flag(FLAG_ELEM_VISIBLE, true);
    Zoom_Todo(false, nullptr);
  }
  Dc->Redibujado_Total = true;
  Notifica_Estado_Herramienta();
  Repinta(&Repintado_Normal);
}

void TVisor_Senderix::Termina_Edicion_Track() {
  if (TVolGPS* track = Editor_Track.Track) {
    // Aplica_Cambios stands on the left of the || so that it runs in every case; a track already
    // marked as modified must not skip writing back the edit.
    const bool cambiado = Editor_Track.Aplica_Cambios() > 0 || track->Esta_Modificado();
    // Done before the edit ends, so that the viewer is not left editing the track editor's set
    // afterwards.
    if (Cjto_Editado == &Editor_Track.Conjunto) Cjto_Editado = nullptr;
    Editor_Track.Termina_Edicion();
    // A changed track goes through the full reset of Fin_Herramienta. An unchanged one resets only
    // the mode, and only if it is still 17.
    if (cambiado) {
      Fin_Herramienta();
      Datos_Cambiados(track);
    } else if (Modo_Edicion == 17) {
      // Nothing is edited any more: the mode goes with it.
      Modo_Edicion = 0;
      Submodo_Polilinea = 0;
      Fin_Modo_Edicion();
    }
  }
  Actualiza_Alternativas_Ruta();
}

// Returns the viewer to having no tool. A track still in the editor has its changes written back
// first, so leaving the tool keeps them rather than discarding them.
void TVisor_Senderix::Fin_Herramienta() {
  if (Editor_Track.Track) {
    Editor_Track.Aplica_Cambios();
    Editor_Track.Termina_Edicion();
  }
  Cjto_Editado = nullptr;
  Ruta_Editada = nullptr;
  Modo_Edicion = 0;
  Submodo_Polilinea = 0;
  Trazo_Activo = 0;
  Trazo.Vacia();
  Caminos.clear();
  // The alternatives belong to the edit: their window closes with it.
  if (Alternativas) Alternativas->Borra_Todas();
  Muestra_Alternativas();
  Iman_Polilinea = Iman_Vertice = -1;
  Restablece_Herramienta();
  Fin_Modo_Edicion();
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
  Actualiza_Estado_Comandas();
}

// Reverses the direction of the edited line, by one path for a track in the editor and another for
// a plain polyline.
void TVisor_Senderix::Reinicia_Edicion() {
  if (!Cjto_Editado) return;
  if (TVolGPS* track = Editor_Track.Track; track && Cjto_Editado == &Editor_Track.Conjunto) {
    // Pending edits must reach the track before it is reversed, or the old points would be turned
    // round. Edita_Track then reloads the reversed track and empties the line undo list, so this
    // path leaves no step to undo.
    Editor_Track.Aplica_Cambios();
    track->Invierte();
    track->Marca_Modificado();
    Edita_Track(track, 0);
    Datos_Cambiados(track);
  } else if (TPolilineaCoords* p = Cjto_Editado->Editada()) {
    Undo_Lineas.Anota_Paso(Cjto_Editado, p, false, false, false);
    p->Invierte();
    Cjto_Editado->Marca_Modificado();
  }
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

// ---------------------------------------------------------------- zones and vector maps

void TVisor_Senderix::Edita_Zona(TCjtoPolilineasCoords* cjto, void* datos) {
  // A null set ends the zone edit. Listeners are told in both cases, with the same datos.
  if (!cjto) {
    Cjto_Editado = nullptr;
    Modo_Edicion = 0;
    Repinta(&Repintado_Normal);
    Notifica_Edicion_Polilinea(datos);
    return;
  }
  Cjto_Editado = cjto;
  Modo_Edicion = 18;
  // The zone is polyline 0 of the set. It is turned into an area before its parts and limits are
  // calculated, and its attributes are created before the colour is set in them.
  cjto->Pol_Editada = 0;
  if (cjto->Num_Polilineas() > 0) {
    TPolilineaCoords& p = cjto->Polilinea(0);
    p.Tipo_Polilinea = POLIL_AREA;
    p.Calcula_Partes();
    p.Calcula_Limites();
    p.Crea_Atributos();
    if (p.Atributos) p.Atributos->Color_Linea = 0x0000FF;
  }
  Dc->Redibujado_Total = true;
  Notifica_Estado_Herramienta();
  Repinta(&Repintado_Normal);
  Notifica_Edicion_Polilinea(datos);
}

// With pregunta set, the map's lines become the edited set; with it clear, or for a map without
// such lines, the current tool is closed. A null map also just closes the tool.
void TVisor_Senderix::Edita_Mapa_Vectorial(bool pregunta, TMapa* mapa) {
  if (!mapa) {
    Fin_Herramienta();
    return;
  }
  if (!mapa->Tiene_Vectorial()) return;
  if (Cjto_Editado) Cjto_Editado->Fin_Edicion(nullptr);
  TCjtoPolilineasCoords* lineas = Lineas_Mapa_Vectorial(mapa);
  // The question is put only if the map has networks to lose. Any answer but 6 stops here, with
  // the networks still in place.
  if (pregunta && Tiene_Redes(mapa) &&
      Mensaje(Idioma_Mapas.Texto(205), Idioma_DorodEDE.Texto(1), 4) != 6)
    return;
  if (pregunta && lineas) {
    // Has to come before the mode and set are assigned, because ending a track edit can reset
    // both.
    Termina_Edicion_Track();
    Modo_Edicion = 19;
    Cjto_Editado = lineas;
    lineas->Fin_Edicion(nullptr);
  } else {
    Fin_Herramienta();
  }
  // Reached whether an edit starts or ends, so the networks are dropped on both paths.
  Quita_Redes(mapa);
  Dc->Redibujado_Total = true;
  Notifica_Estado_Herramienta();
  Repinta(&Repintado_Normal);
}

// Null for a null map, a map without vector data, or vector data of another class; dynamic_cast
// accepts a null pointer and returns null.
TCjtoPolilineasCoords* TVisor_Senderix::Lineas_Mapa_Vectorial(TMapa* mapa) {
  auto* base = mapa ? dynamic_cast<TMapaVectorialBase*>(mapa->Mapa_Vectorial) : nullptr;
  return base ? base->Cjto_Polilineas() : nullptr;
}

bool TVisor_Senderix::Tiene_Redes(TMapa* mapa) {
  auto* base = mapa ? dynamic_cast<TMapaVectorialBase*>(mapa->Mapa_Vectorial) : nullptr;
  return base && base->Tiene_Red();
}

// ---------------------------------------------------------------- the vertex under the pointer

bool TVisor_Senderix::Selecciona_Vertice(const TPointIG& p, bool borra) {
  if (!Cjto_Editado) return false;
  int pol = -1, v = -1, s = -1;
  // A miss starts dragging the map from this pixel instead, and cancels the selection only if
  // borra is set.
  if (Busca_Vertice(p, pol, v, s) < 0) {
    if (borra) Cancela_Seleccion_Edicion();
    Dc->Inicia_Arrastre(p);
    return false;
  }
  // A hit without a vertex number is taken as vertex 0.
  if (v < 0) v = 0;
  if (s < 0) s = -2;
  TCjtoPolilineasCoords& cjto = *Cjto_Editado;
  // Pressing inside the selection must not replace it: with 2 to 6 selected, 4 keeps the range and
  // 7 selects itself. Without a range, only the selected vertex counts as inside.
  const bool fuera = cjto.Vertice_Hasta > 0 ? (v < cjto.Vertice_Desde || v > cjto.Vertice_Hasta)
                                             : v != cjto.Vertice_Desde;
  if (pol != cjto.Pol_Editada || fuera) {
    cjto.Deselecciona_Vertices(nullptr);
    cjto.Selecciona_Vertice(pol, v, nullptr);
  }
  Vertice_Hover = v;
  if (TPolilineaCoords* editada = cjto.Editada()) {
    Pon_Senyalado(editada);
    Pon_Activo(editada);
  }
  Lupa_Caducada = 1;
  return true;
}

// ---------------------------------------------------------------- route-assisted drawing

void TVisor_Senderix::Busca_Caminos(const TPuntoCoord& origen, int referencia) {
  // Replaces the roads on offer with those leaving origen. The origin is kept because
  // Elige_Alternativa_Ruta compares later ends with it and Deshace_Edicion pans to it.
  Caminos.clear();
  Origen_Caminos = origen;
  Camino_Elegido = -1;
  // Turns a tolerance in pixels into an angle in degrees, squared on the call below. For example,
  // 10 pixels at 2 metres each give 20 * 1.5625e-7 = 3.125e-6, times 180/pi about 1.79e-4.
  const double g = Tolerancia_Caminos * Dc->Metros_por_Pixel() * 1.5625e-7 * 180.0 / M_PI;
  // The search is a replaceable function. If none is set or it returns false, the list is emptied
  // again, so a partial result is never offered.
  if (!Buscador_Caminos || !Buscador_Caminos(origen, referencia, g * g, Caminos, Continuaciones_Caminos))
    Caminos.clear();
  Muestra_Alternativas();
}

bool TVisor_Senderix::Caminos_Red(const TPuntoCoord& origen, int, double tolerancia2,
                                  std::vector<TAlternativaCamino>& caminos, int& continuaciones) {
  // Finds the network near the origin and turns each road leaving it into a path for the caller.
  // Both failure exits empty Alternativas, so roads from an earlier point do not stay on show.
  TMapaVectorialBase* mapa = Mapa_Ruta(origen);
  if (!mapa) {
    if (Alternativas) Alternativas->Borra_Todas();
    return false;
  }
  if (!Alternativas) Alternativas = std::make_unique<TAlternativasRuta>();
  TPuntoCoord punto;
  if (!mapa->Punto_En_Red(origen, tolerancia2, 0, punto, Alternativas.get())) {
    Alternativas->Borra_Todas();
    return false;
  }
  Alternativas->Centro = punto;
  // The number of roads at the point, which Elige_Alternativa_Ruta uses to decide whether to go on
  // by itself.
  continuaciones = Alternativas->Carreteras_En_Punto;
  for (int i = 0; i < Alternativas->Num_Alternativas(); ++i) {
    if (!Alternativas->Existe(i)) continue;
    const TAlternativaRuta& a = Alternativas->Alternativa(i);
    TAlternativaCamino c;
    c.Nombre = a.Nombre;
    c.Texto = a.Texto;
    c.Fin = a.Extremo;
    c.Referencia = a.Nodo_Extremo;
    // The road's first point is the line's end already.
    for (int k = 1; k < a.Carretera.Num_Puntos(); ++k) c.Linea.push_back(a.Carretera.Punto(k));
    // A road with fewer than two points still contributes its end, so every path has at least one
    // point to append.
    if (c.Linea.empty()) c.Linea.push_back(a.Extremo);
    caminos.push_back(std::move(c));
  }
  return !caminos.empty();
}

// Extends the edited line from its last point to c along the roads. The route is built in a
// temporary object and its points are copied over, so a failed search leaves the line as it was.
bool TVisor_Senderix::Anyade_por_Carretera(const TPuntoCoord& c) {
  TPolilineaCoords* linea = Cjto_Editado ? Cjto_Editado->Editada() : nullptr;
  if (!linea || linea->Num_Puntos() < 1) return false;
  if (!Alternativas) Alternativas = std::make_unique<TAlternativasRuta>();
  TRuta ruta(nullptr);
  TDadesCamiCurt q;
  q.Inicio = linea->Punto(linea->Num_Puntos() - 1);
  q.Destino = c;
  // Pixels become ground metres, so the reach on screen is the same at any zoom: 10 pixels at 5
  // metres per pixel give 50.
  q.Radio_Inicio = q.Radio_Destino = Tolerancia_Caminos * Dc->Metros_por_Pixel();
  q.Ruta = &ruta;
  q.Alternativas = Alternativas.get();
  if (!Ejecuta_Ruta_Carretera(q)) return false;
  // The waypoints in order, each followed by its leg's points.
  auto Anyade = [&](TPuntoCoord p) {
    // A leg's points can repeat the waypoint before them, or the line's own end; a point closer
    // than 0.01 to the last one is left out.
    if (linea->Num_Puntos() > 0 && linea->Punto(linea->Num_Puntos() - 1).Distancia(p, 3) < 0.01) return;
    // An altitude below 1 counts as missing and is taken from the DEM, but only if the DEM gives a
    // positive height.
    if (p.Altitud < 1) {
      const double z = Get_Altura(p, -1.0);
      if (z > 0) p.Altitud = float(z);
    }
    linea->Anyade_Punto(p);
  };
  // The route's indexes start at Primer_Indice and may have gaps, so each one is checked before
  // use.
  for (int i = ruta.Primer_Indice(); i < ruta.Primer_Indice() + ruta.Num_Balizas(); ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    const TBaliza& b = ruta.Baliza(i);
    Anyade(b.Coord);
    if (b.Tramo)
      for (int k = 0; k < b.Tramo->Num_Puntos(); ++k) Anyade(b.Tramo->Punto(k));
  }
  linea->Calcula_Limites();
  linea->Marca_Modificado();
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
  const TPuntoCoord fin = linea->Punto(linea->Num_Puntos() - 1);
  // The new end becomes the selected vertex, and the roads leaving it are searched next, so
  // drawing can go on from there.
  Cjto_Editado->Selecciona_Vertice(Cjto_Editado->Pol_Editada, linea->Num_Puntos() - 1, nullptr);
  Desplaza_Vista_Suave(fin, 1000);
  Busca_Caminos(fin, -1);
  Datos_Cambiados(nullptr);
  Actualiza_Estado_Comandas();
  return true;
}

// Searches the roads again from the track's present end, which undo and redo may have moved. It
// acts only in submode 4 on the track being edited; otherwise it just refreshes the display.
void TVisor_Senderix::Actualiza_Alternativas_Ruta() {
  TVolGPS* track = Editor_Track.Track;
  if (track && Cjto_Editado == &Editor_Track.Conjunto && Submodo_Polilinea == 4) {
    TPolilineaCoords* linea = Cjto_Editado->Num_Polilineas() > 0 ? &Cjto_Editado->Polilinea(0) : nullptr;
    if (linea && linea->Num_Puntos() > 0) {
      Cjto_Editado->Selecciona_Vertice(0, linea->Num_Puntos() - 1, nullptr);
      Busca_Caminos(linea->Punto(linea->Num_Puntos() - 1), -1);
    }
    // With no point to start from, or no road there, submode 4 ends and the alternatives are
    // emptied.
    if (!linea || linea->Num_Puntos() == 0 || Caminos.empty()) {
      Submodo_Polilinea = 0;
      Caminos.clear();
      if (Alternativas) Alternativas->Borra_Todas();
    }
  }
  Muestra_Alternativas();
}

// Appends the chosen road to the track, then follows on while there is only one sensible way.
// Returns how many roads were added, 0 for an index out of range.
int TVisor_Senderix::Elige_Alternativa_Ruta(int indice) {
  int anyadidas = 0;
  TPuntoCoord fin;
  bool hay_fin = false;
  // Every condition is tested again on each turn, because the calls inside can change the edit.
  // Max_Continuaciones stops a road that leads round in a circle.
  while (anyadidas < Max_Continuaciones && indice >= 0 && indice < int(Caminos.size()) && Editor_Track.Track &&
         Cjto_Editado == &Editor_Track.Conjunto && Submodo_Polilinea == 4 && Cjto_Editado->Num_Polilineas() > 0 &&
         Cjto_Editado->Polilinea(0).Num_Puntos() > 0) {
    TPolilineaCoords& linea = Cjto_Editado->Polilinea(0);
    Cjto_Editado->Selecciona_Vertice(0, linea.Num_Puntos() - 1, nullptr);
    // One undo step per road, so an automatic run can be undone road by road.
    Undo_Lineas.Anota_Paso(Cjto_Editado, &linea, false, false, false);
    // Must be a copy: Busca_Caminos below clears Caminos while this path's end is still being
    // used.
    const TAlternativaCamino camino = Caminos[size_t(indice)];
    for (TPuntoCoord c : camino.Linea) {
      if (c.Altitud < 1) {
        const double z = Get_Altura(c, -1.0);
        if (z > 0) c.Altitud = float(z);
      }
      linea.Anyade_Punto(c);
    }
    linea.Calcula_Limites();
    linea.Marca_Modificado();
    Dc->Redibujado_Total = true;
    Repinta(&Repintado_Normal);
    Datos_Cambiados(nullptr);
    Cjto_Editado->Selecciona_Vertice(0, linea.Num_Puntos() - 1, nullptr);
    ++anyadidas;
    fin = camino.Fin;
    hay_fin = true;
    // Saved before the search overwrites Origen_Caminos; it tells which of the new roads leads
    // back.
    const TPuntoCoord origen_previo = Origen_Caminos;
    Busca_Caminos(camino.Fin, camino.Referencia);
    // Go on by itself along a road without junctions.
    indice = -1;
    // A lone road is followed only if the point counts more than one road; otherwise indice stays
    // -1 and the loop ends.
    if (Caminos.size() == 1 && Continuaciones_Caminos > 1) {
      indice = 0;
    } else if (Caminos.size() == 2) {
      // Of two roads, one may simply return to the previous origin, and then the other is taken.
      // With d0 = 0 and d1 = 250 the index becomes 1. If neither returns, or both do, the choice
      // is left to the user.
      const double d0 = origen_previo.Distancia(Caminos[0].Fin, 3), d1 = origen_previo.Distancia(Caminos[1].Fin, 3);
      if (std::min(d0, d1) < 0.00001 && (d0 > 1 || d1 > 1)) indice = d0 < d1 ? 1 : 0;
    }
  }
  // Panned once, to the last end, rather than after each road.
  if (hay_fin) Desplaza_Vista_Suave(fin, 1000);
  Actualiza_Estado_Comandas();
  return anyadidas;
}

// Only marks the road for drawing; Acepta_Alternativa is what adds it.
void TVisor_Senderix::Marca_Alternativa(int indice) {
  if (!Alternativas || !Alternativas->Existe(indice)) return;
  Alternativas->Seleccionada = indice;
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

void TVisor_Senderix::Acepta_Alternativa(int indice) {
  if (!Alternativas || !Alternativas->Existe(indice)) return;
  // In mode 15 the road's end becomes a waypoint after the active one. The empty pixel is not read
  // there, because a valid index takes the position from the road.
  if (Modo_Edicion == 15 && Ruta_Editada)
    Inserta_Punto_Ruta(Ruta_Editada, TPointIG(), true, indice);
  else
    Elige_Alternativa_Ruta(indice);
}

// ---------------------------------------------------------------- programmed pan

void TVisor_Senderix::Desplaza_Vista_Suave(const TPuntoCoord& c, int milisegundos) {
  // Called before any check, so the hook learns of the request even when the point has no pixel
  // and the view stays put.
  if (Gancho_Desplazamiento) Gancho_Desplazamiento(c, milisegundos);
  TPointIG q;
  if (!Dc->Coord_a_Pixel(c, q)) return;
  const TRectIG r = Dc->Get_Rect();
  const vector2D v(q.x - (r.left + r.right) / 2, q.y - (r.top + r.bottom) / 2);
  const double d = std::hypot(v.x, v.y);
  // Sets a lowest speed in pixels per millisecond. If that were 0.5, a pan of 200 pixels in 1000
  // ms, which is 0.2, would be shortened to 400 ms. The test for zero comes first and avoids
  // dividing by it.
  if (milisegundos <= 0 || d / milisegundos < Velocidad_Minima_Pan) milisegundos = int(d / Velocidad_Minima_Pan);
  // A view that is slow to paint gets longer frames, hence fewer and larger steps: 400 ms at 40 ms
  // a frame make 10. With one step or none the view jumps straight to the point.
  const double fotograma = std::max(Fotograma_Minimo_Pan, Tiempo_Pintado * 1000.0);
  const int pasos = int(milisegundos / fotograma);
  Ultimos_Pasos_Pan = pasos;
  if (pasos <= 1) {
    Centra_En(c);
    Dc->Redibujado_Total = true;
    Repinta(&Repintado_Normal);
    return;
  }
  // Whole pixels per step, cut towards zero: 105 pixels over 10 steps give 10 each.
  const vector2D paso(double(int(v.x / pasos)), double(int(v.y / pasos)));
  for (int i = 0; i < pasos; ++i) {
    Dc->Desplaza_Pixeles(vector2D(-paso.x, -paso.y));
    Dc->Redibujado_Total = true;
    // Painted inside the loop so that each step is drawn before the next shift.
    Pinta_Vista();
  }
}

// ---------------------------------------------------------------- line commands

bool TVisor_Senderix::Traza_Sobre_Mapa() {
  if (!Cjto_Editado) return false;
  TPolilineaCoords* linea = Cjto_Editado->Editada();
  // The trace runs between two ends, so the line must have exactly two points.
  if (!linea || linea->Num_Puntos() != 2) return false;
  TMapa* mapa = nullptr;
  // Goes from the last map to the first and stops at the first one with a picture that is not
  // empty.
  for (int i = Charts.Num_Mapas() - 1; i >= 0 && !mapa; --i)
    if (Charts.Mapas.Existe(i) && Charts.Mapa(i).Tiene_Imagen() && !Charts.Mapa(i).Imagen->Vacio())
      mapa = &Charts.Mapa(i);
  if (!mapa) return false;
  Undo_Lineas.Anota_Paso(Cjto_Editado, linea, false, false, false);
  const TDibIG& imagen = *mapa->Imagen;
  // Bottom-up pictures keep their first row at the bottom: row h - 1 - y.
  const bool abajo_arriba = imagen.Alto_Con_Signo() > 0;
  // Both conversions use the same flip, which undoes itself: in a picture 600 rows high, row 10
  // becomes 589 and 589 becomes 10.
  const int alto = imagen.Alto();
  // Carries the two ends into Vectoriza and the traced points back out.
  TPolilinea3D puntos;
  for (int i = 0; i < 2; ++i) {
    vector2D p;
    if (!mapa->Coordenada_a_Pixel(linea->Punto(i), p)) return false;
    if (abajo_arriba) p.y = alto - 1 - p.y;
    puntos.Anyade_Punto(vector3D(p.x, p.y, 0));
  }
  if (!Vectoriza(imagen, puntos)) return false;
  // Copied before the line is emptied. Each new point starts from it, so whatever the conversion
  // does not write keeps the first point's value; a point that cannot be converted is dropped.
  TPuntoCoord primero = linea->Punto(0);
  linea->Puntos.Vacia();
  for (int i = 0; i < puntos.Num_Puntos(); ++i) {
    vector2D p(puntos.Punto(i).x, puntos.Punto(i).y);
    if (abajo_arriba) p.y = alto - 1 - p.y;
    TPuntoCoord c = primero;
    if (mapa->Pixel_a_Coordenada(p, c)) linea->Anyade_Punto(c);
  }
  linea->Calcula_Limites();
  linea->Marca_Modificado();
  Datos_Cambiados(nullptr);
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
  return true;
}

// Copies the edited line's valid points into a new track; the line itself is not changed. Returns
// null when there is no edited line or the track is not accepted.
TVolGPS* TVisor_Senderix::Track_De_Linea() {
  if (!Cjto_Editado) return nullptr;
  TPolilineaCoords* linea = Cjto_Editado->Editada();
  if (!linea) return nullptr;
  auto* t = new TVolGPS(&Vuelos);
  DString nombre("Track from polyline ");
  nombre.Anade_Entero(Contador_Lineas++);
  nombre.Anade_Texto(".trk");
  t->Fichero.Asigna(nombre.Texto());
  if (linea->Atributos) {
    const TAttrLines& a = *linea->Atributos;
    // Values from 0xFF000000 upwards are not used as a colour, and the track gets a newly assigned
    // one. Widths of zero or less leave the track's own.
    if (a.Color_Linea < 0xFF000000u) t->Color = TColorIG(a.Color_Linea);
    else t->Color = TVolGPS::Asigna_Color_Nuevo();
    if (a.Ancho_Pixels > 0) t->Grosor = a.Ancho_Pixels;
    if (a.Ancho_Metros > 0) t->Grosor_Metros = a.Ancho_Metros;
  }
  for (int i = 0; i < linea->Num_Puntos(); ++i) {
    const TPuntoCoord& c = linea->Punto(i);
    if (!c.Es_Valida()) continue;
    auto* p = new TPuntVol;
    p->Coord = c;
    t->Anyade_Punto(p, false, false);
  }
  // Until Anyade_Track accepts the track it belongs to this method, which must delete it on
  // refusal.
  if (!Anyade_Track(t)) {
    delete t;
    return nullptr;
  }
  t->Marca_Modificado();
  t->Recalculate(true);
  t->Pon_Flag(FLAG_ELEM_NUEVO, true);
  return t;
}

// Makes a hole in the edited line at the pressed point. Returns false if there is no line, the
// point has no valid coordinate or Crea_Agujero refuses; the view is repainted in every case.
bool TVisor_Senderix::Agujero_En_Cursor() {
  TPolilineaCoords* linea = Cjto_Editado ? Cjto_Editado->Editada() : nullptr;
  TPuntoCoord c;
  TElementoGPS* elem = nullptr;
  int punto = -1;
  bool hecho = false;
  if (linea && Coord_Punto_Pulsado(c, elem, punto) && c.Es_Valida()) {
    // Recorded first, as the trace does: the hole rewrites every vertex.
    Undo_Lineas.Anota_Paso(Cjto_Editado, linea, false, false, false);
    hecho = linea->Crea_Agujero(c, *Dc);
    if (hecho) {
      Cjto_Editado->Marca_Modificado();
      Datos_Cambiados(nullptr);
      Dc->Redibujado_Total = true;
    }
  }
  Repinta(&Repintado_Normal);
  return hecho;
}

bool TVisor_Senderix::Capa_De_Linea() {
  if (!Cjto_Editado) return false;
  TPolilineaCoords* linea = Cjto_Editado->Editada();
  if (!linea) return false;
  const int capa = Cjto_Editado->Capas.Id_Capa_Activa();
  // The number and the pointer are set together so that both name the same layer, the set's active
  // one.
  linea->Num_Capa = capa;
  linea->Capa = Cjto_Editado->Capas.Busca_Capa(capa);
  Datos_Cambiados(linea);
  Cjto_Editado->Marca_Modificado();
  Repinta(&Repintado_Normal);
  return true;
}

// ---------------------------------------------------------------- new waypoint at the cursor

TBaliza* TVisor_Senderix::Nuevo_Punto_Cursor() {
  TPuntoCoord c;
  TElementoGPS* elem = nullptr;
  int punto = -1;
  if (!Coord_Punto_Pulsado(c, elem, punto) || !c.Es_Valida()) {
    Mensaje("Imposible to calculate the coordinates of this point", Idioma_DorodEDE.Texto(1), 16);
    return nullptr;
  }
  // With no elevation model loaded, one is opened for the visible area first, so that the height
  // query just below has data to use.
  if (Relieves.Num_Relieves() == 0) {
    TRectCoord zona;
    if (Get_Zona_Visible(zona) && zona.Valido) Abre_Dem_Indice_Rect(zona);
  }
  const double z = Get_Altura(c, -1.0);
  if (z >= 0) c.Altitud = float(z);
  DString direccion;
  Coords_a_Geocode(c, direccion);
  TBalizas& lista = Balizas_Activas();
  auto* b = new TBaliza(nullptr);
  b->Coord = c;
  // Named before it joins the list, and given the address as its description only if one was
  // found.
  lista.Asigna_Nombre_Libre(*b, nullptr);
  if (!direccion.Es_Vacia()) b->Descripcion = direccion;
  lista.Inserta_Baliza(b, -1, true);
  Set_Polilinea_Editada(b);
  Selecciona_Elemento(nullptr);
  Datos_Cambiados(b);
  // Recorded after the insertion, as an added element; a change to an existing one, as in
  // Inserta_Punto_Ruta, is recorded before it happens.
  Undo_Elementos.Anota_Edicion(b, UNDO_ANYADIDO);
  Elemento_Creado(b, 0, 701);
  return b;
}

// ---------------------------------------------------------------- commands

void TVisor_Senderix::Mide_Distancia() {
  Restablece_Herramienta();
  // The command works as a switch: if a measurement is under way or mode 5 or 6 is on, it turns
  // measuring off; otherwise it starts with a cleared line in mode 5.
  if (Linea_Medicion.Estado > TLineaMedicionDistancia::Limpia || Modo_Edicion == 5 || Modo_Edicion == 6) {
    Linea_Medicion.Apaga();
    Modo_Edicion = 0;
    Fin_Modo_Edicion();
    Repinta(&Repintado_Normal);
  } else {
    Modo_Edicion = 5;
    Notifica_Estado_Herramienta();
    Linea_Medicion.Limpia_Linea();
    Repinta(nullptr);
  }
  Actualiza_Estado_Comandas();
}

// While a set is being edited, only its line steps are undone; the element steps are reached when
// no set is open.
void TVisor_Senderix::Deshace_Edicion() {
  if (Cjto_Editado) {
    Undo_Lineas.Deshace(Cjto_Editado);
    if (Cjto_Editado == &Editor_Track.Conjunto) Editor_Track.Marca_Modificado();
    // Has to run before Caminos is tested: the line's end may have moved, and this search decides
    // whether there are roads to pan to.
    Actualiza_Alternativas_Ruta();
    Datos_Cambiados(nullptr);
    // The pan redraws the view itself, so the explicit repaint is needed only without it.
    if (!Caminos.empty()) {
      Desplaza_Vista_Suave(Origen_Caminos, 1000);
    } else {
      Dc->Redibujado_Total = true;
      Repinta(&Repintado_Normal);
    }
  } else if (Undo_Elementos.Deshace()) {
    Datos_Cambiados(nullptr);
    Dc->Redibujado_Total = true;
    Repinta(&Repintado_Normal);
  }
  Actualiza_Estado_Comandas();
}

void TVisor_Senderix::Rehace_Edicion() {
  // Redo works on line steps alone: without an edited set nothing happens, even after an element
  // step was undone.
  if (!Cjto_Editado) return;
  Undo_Lineas.Rehace(Cjto_Editado);
  if (Cjto_Editado == &Editor_Track.Conjunto) Editor_Track.Marca_Modificado();
  Actualiza_Alternativas_Ruta();
  Datos_Cambiados(nullptr);
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
  Actualiza_Estado_Comandas();
}

// True means the id belongs to an edit command, not that the command did anything: the results of
// the trace, the track, the hole and the layer are not passed on.
bool TVisor_Senderix::Ejecuta_Comando_Edicion(int id) {
  switch (id) {
    case 103: Mide_Distancia(); return true;
    case 1615: Reinicia_Edicion(); return true;
    // Both delete the edited line as a whole, after the question.
    case 1607: case 1609: Borra_Polilinea(); return true;
    case 1641: Traza_Sobre_Mapa(); return true;
    case 1642: Track_De_Linea(); return true;
    case 1643: Agujero_En_Cursor(); return true;
    case 1646: Capa_De_Linea(); return true;
    case 1901: Deshace_Edicion(); return true;
    case 1902: Rehace_Edicion(); return true;
    default: return false;
  }
}
