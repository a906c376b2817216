#pragma once
// Files that hold several GPS elements at once: GPX, KML and KMZ (a zip
// archive whose "doc.kml" member is the KML text). Waypoint lists, routes and
// tracks are written into one file and read back as new elements.
//
// KML: a waypoint is a Placemark with a Point; tracks and routes are
// Placemarks with a LineString (a route also gives a Folder with its
// waypoints). Coordinates are WGS 84 in files and the configured datum in
// the elements.
#include "Dstring.h"
#include "Vectorq.h"

class TElementoGPS;
class TEstadoXML;
class TItemXML;
class TMonitorProc;

// By the extension (any case): GPX, KML or KMZ; false, nothing written, for
// any other.
bool Graba_Fichero_GPX_KML(TEstadoXML& estado, const char* fichero, const VectorP<TElementoGPS>& elementos,
                           DString& error);
bool Graba_GPX(TEstadoXML& estado, const char* fichero, const VectorP<TElementoGPS>& elementos, DString& error);
bool Graba_KML(TEstadoXML& estado, const char* fichero, const VectorP<TElementoGPS>& elementos, DString& error);

// Appends the elements of a GPX, KML or KMZ file (the caller owns them). After
// a failure the elements already appended stay in the list.
bool Lee_Fichero_GPX_KML(TEstadoXML& estado, const char* fichero, VectorP<TElementoGPS>& elementos,
                         DString& error, TMonitorProc* monitor);

// A KML Document (or Folder): one waypoint list named `nombre` for its Point
// Placemarks, one track per LineString Placemark, then each Folder likewise.
bool Lee_Documento_KML(const TItemXML& nodo, VectorP<TElementoGPS>& elementos, const char* nombre,
                       DString& error);
// The element of one Placemark: a track when it has a LineString, else a
// waypoint when it has a Point, else none (null with true). False with the
// error text for bad coordinates.
bool Lee_Placemark_KML(const TItemXML& nodo, TElementoGPS*& resultado, DString& error);

// The registered readers and writers of tracks and waypoint lists in these
// formats.
void Registra_Formatos_GPX_KML();
