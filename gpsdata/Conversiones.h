#pragma once
// Tracks, routes, waypoint lists and polylines turned into each other:
// a track's segments become the lines of a drawing and back, the point
// polylines of a layer become waypoints, a route becomes a line and a line a
// route, polylines join into one chain, tracks join into one, and a polyline
// is cut to a rectangle. The viewer's commands and the vector maps call them.
//
// Ownership: what a function creates goes to the set, list or route named
// (or to the output list given); nothing given in is deleted unless said.
#include <functional>

#include "Dstring.h"
#include "Vectorq.h"

class TBaliza;
class TBalizas;
class TCapaPolilineas;
class TCjtoPolilineasCoords;
class TElementoGPS;
class TPolilineaCoords;
class TRectCoord;
class TRuta;
class TVolGPS;

// ---- tracks to polylines
// A line (an area for OziExplorer filled tracks) in the track's colour and
// widths, named after its file; a point that starts a section gives its own
// colour, width and name.
void Atributos_Track_a_Polilinea(const TVolGPS& track, int punto, TPolilineaCoords& polilinea);
// One polyline per segment of the track, on the set's active layer.
void Convierte_Track_a_Polilineas(const TVolGPS& track, TCjtoPolilineasCoords& conjunto);
// Points primero..ultimo (ultimo < 0: to the end) appended as vertices; the
// "PK n" attachments of the points become kilometre values.
void Track_a_Polilinea_PK(const TVolGPS& track, TPolilineaCoords& polilinea, int primero, int ultimo);

// ---- polylines to tracks
void Atributos_Polilinea_a_Track(const TPolilineaCoords& polilinea, TVolGPS& track);
// Appends the vertices as track points; as a section (its colour, width and
// name on the first point, which starts a segment) or taking the polyline's
// style as the track's. The layer, when given, lends its colour to a section
// without one.
void Polilinea_a_Track(const TPolilineaCoords& polilinea, const TCapaPolilineas* capa, TVolGPS& track,
                       bool como_tramo, bool recalcula);
// The lines of more than one vertex of a layer, one section each; false
// when there is none.
bool Capa_a_Track(TCjtoPolilineasCoords& conjunto, int capa, TVolGPS& track);
// The kilometre value of a track point, kept as its "PK n" mark.
void Asigna_PK_Punto(TVolGPS& track, int punto, double km);

// ---- waypoints and point polylines
void Baliza_a_Polilinea(TBaliza& baliza, TPolilineaCoords& polilinea, int capa);
// capa < 0: the set's active layer.
void Balizas_a_Polilineas(TBalizas& balizas, TCjtoPolilineasCoords& conjunto, int capa);
// The one-vertex polylines of the layer appended as waypoints; false when
// the list stays empty.
bool Puntos_Capa_a_Balizas(TCjtoPolilineasCoords& conjunto, int capa, TBalizas& balizas);

// ---- routes
void Ruta_a_Polilinea(TRuta& ruta, TPolilineaCoords& polilinea);
void Ruta_a_Polilinea_Conjunto(TRuta& ruta, TCjtoPolilineasCoords& conjunto);
// The route becomes "Start" and "End" at the line's ends, with a copy of the
// line as its only leg.
void Polilinea_a_Ruta(const TPolilineaCoords& polilinea, TRuta& ruta);

// ---- chains, copies and cuts
// The index of the smallest value (the first of equal ones); -1 for none.
int Indice_Minimo(const double* valores, int n);
// Joins every polyline of the list into the first, each time taking the
// one whose end lies nearest to an end of the chain. The others stay as they are.
void Une_Polilineas_Cadena(VectorP<TPolilineaCoords>& lista);
// Copies the polylines of a layer and its sub-layers into another set, on
// the destination layer (null: a copy of the source layer added there).
bool Copia_Capa(TCjtoPolilineasCoords& origen, TCapaPolilineas& capa_origen, TCjtoPolilineasCoords& destino,
                TCapaPolilineas* capa_destino);
// The pieces of the polyline inside the rectangle, appended to the list
// (which then owns them when it owns its elements, else the caller does).
void Recorta_Polilinea(const TPolilineaCoords& polilinea, const TRectCoord& rect, VectorP<TPolilineaCoords>& salida);

// ---- tracks
// Joins every track of the list into the first: in time order when all have
// times, else end to nearest end. False, nothing changed, with a text, when
// it cannot. With cierra_otros the others are then closed, the last first,
// through the installed closing.
bool Une_Tracks(VectorP<TVolGPS>& tracks, DString& error, bool cierra_otros);

namespace conversiones {
// Closes an element of the document, asking to save it when modified
// (installed by the document layer).
using TCierraElemento = std::function<void(TElementoGPS& elemento)>;
void Pon_Cierre_Elemento(TCierraElemento cierre);
// Gaps up to this many seconds keep a join of self-signed tracks signed.
inline constexpr double Hueco_Max_Firma = 600.0;
}  // namespace conversiones
