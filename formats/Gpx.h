#pragma once
// GPX documents: the root attributes, metadata header and time text that every
// GPX writer of the program shares, and the track's own element (trk) and file.
//
// Positions in GPX are WGS 84 (datum 0); tracks hold the configured datum, so
// every coordinate is converted on the way in and out.
#include <string_view>

#include "Dstring.h"

class TItemXML;
class TMonitorProc;
class TRectCoord;
class TTemps;
class TVolGPS;

// The five attributes of a GPX 1.1 root (namespace, creator, version, schema).
void Atributos_Raiz_GPX(TItemXML& raiz);
// The root attributes, then a metadata element with the maker's link, the time
// and the bounds (maxlat = top, maxlon = right, minlat = bottom, minlon = left,
// taken as they are given).
void Cabecera_GPX(TItemXML& raiz, const TTemps& hora, const TRectCoord& limites);
// The same without bounds when `limites` is null.
void Cabecera_GPX(TItemXML& raiz, const TTemps& hora, const TRectCoord* limites);

// "yyyy-mm-ddThh:mm:ssZ" with the whole seconds.
DString Texto_Tiempo_GPX(const TTemps& t);
// Reads a GPX (ISO 8601) date-time into UTC: fractional seconds are kept and a
// zone offset ("+02:00", "-0530", "+02") is applied; no designator reads as
// UTC. False, t unchanged, for text that is no date-time.
bool Lee_Tiempo_GPX(std::string_view texto, TTemps& t);
inline bool Lee_Tiempo_GPX(const char* texto, TTemps& t) {
  return Lee_Tiempo_GPX(std::string_view(texto ? texto : ""), t);
}

// ---- the track's trk element ----
// Fills a trk node: name, desc, one trkseg per section (all points in one
// when there is a single section).
void Llena_Item_GPX(const TVolGPS& track, TItemXML& trk);
// Reads a trk node into the track (appending) and recalculates it. A trkpt
// without lat or lon is skipped; one without ele has an unknown altitude.
bool Lee_Item_GPX(TVolGPS& track, const TItemXML& trk, DString& error);
// The track alone as a GPX file under its own file name, or under `fichero`.
bool Guarda_GPX(TVolGPS& track, DString& error);
bool Guarda_GPX(TVolGPS& track, const char* fichero, DString& error);
// The first trk (with children) of a GPX file into the track; recalculated
// unless the caller does it.
bool Lee_GPX(TVolGPS& track, const char* fichero, DString& error, TMonitorProc* monitor, bool recalcula = true);

// ---- reading big documents ----
// A GPX document read in one streaming pass: the tree holds everything but
// the tracks, whose points go straight into tracks as they are read (each trk
// node of the root holds the index of its track as its value). This reads a
// file of millions of points without a node per point; the tracks are the
// same as those Lee_Item_GPX reads from the whole tree.
class TDocumentoGPX {
 public:
  TDocumentoGPX();
  ~TDocumentoGPX();
  TDocumentoGPX(const TDocumentoGPX&) = delete;
  TDocumentoGPX& operator=(const TDocumentoGPX&) = delete;

  // False with the error text of the XML reader (file cannot be opened,
  // malformed document, cancelled).
  bool Lee_Fichero(const char* nombre, DString& error, TMonitorProc* monitor);

  TItemXML& Raiz();
  // As Lee_Item_GPX, with the segments kept aside.
  bool Lee_Trk(TVolGPS& track, const TItemXML& trk, DString& error) const;

 private:
  struct Datos;
  Datos* d_;
};

// Element and attribute names without their namespace prefix ("gpx:trkpt"
// becomes "trkpt"); namespace declarations (xmlns:...) keep theirs.
void Quita_Prefijos(TItemXML& nodo);
