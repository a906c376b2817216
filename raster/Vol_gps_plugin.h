#pragma once
// Tracks read by map plug-ins: the file goes to the plug-in that declares its
// extension as a track type, and comes back point by point or as the text of
// an IGC file.
#include "Dstring.h"
#include "Plugin_interfaz.h"

class TMonitorProc;
class TVolGPS;

// Reads the file into the track through its plug-in. A text the plug-in
// returns is read as an IGC file and kept as the track's IGC text. The track
// is marked as new (it has no file of the program's own formats).
bool Lee_PlugIn(TVolGPS& v, const DString& fichero, DString& error, TMonitorProc* monitor);

// The point callback handed to plug-ins; the record's context is the track.
// Before the first point the header's texts become the track's short name,
// comment and site, and its point count reserves room. A point is appended
// when its record is complete and its position converts to the configured
// datum; the result tells whether it was.
extern "C" uint8_t Recibe_Punto_PlugIn(TLecturaTrackPlugIn* lectura, const TCabeceraTrackPlugIn* cabecera,
                                       const TPuntoTrackPlugIn* punto);

// Lets the track open by extension any file a loaded plug-in reads as a track
// (after the formats of the program's own readers).
void Registra_PlugIns_Track();
