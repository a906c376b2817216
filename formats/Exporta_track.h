#pragma once
// Track exports: the OziExplorer track file, and vector drawings and GIS
// layers (DXF, DWG, DGN, E00, SHP with its attribute table). The drawing
// writers themselves are those the vector drawing registry holds.
#include "Dstring.h"

class TMonitorProc;
class TVolGPS;

// Registers Exporta_Vectorial as the track writer of the five extensions
// (once; later calls do nothing).
void Registra_Exportaciones_Vectoriales();

// The extensions that a track exports to but cannot be saved back to.
bool Es_Extension_Vectorial(const char* extension);

// Exports the track as a vector drawing in the export projection and datum;
// for "SHP" also the attribute table "DBF" beside it (in the same letter
// case as the given extension), one row per polyline: a row per section
// when the track has one section per polyline (not in the flight edition),
// else each row describes the whole track.
bool Exporta_Vectorial(TVolGPS& vol, const char* fichero, DString& error, TMonitorProc* monitor);

// Writes the track as an OziExplorer track file (version 2.1) named after
// the track with the extension "PLT", which the track's file name takes.
bool Guarda_PLT(TVolGPS& vol, DString& error);
