#pragma once
// Magellan track logs: one "$PMGNTRK" sentence a point (position on WGS 84,
// altitude, UTC time and date), closed by "$PMGNCMD,END*3D".
#include "Dstring.h"

class TVolGPS;

// Writes the track to its own file name.
bool Guarda_Magellan(TVolGPS& vol, DString& error);
// Writes the track to the given file (through a safe save: a failed write
// leaves any older file as it was).
bool Guarda_Magellan_En(TVolGPS& vol, const DString& fichero, DString& error);
// Appends the log's points to the track; lines of other sentences are
// ignored. False for a damaged track sentence, or when no point was read.
bool Lee_Magellan(TVolGPS& vol, const DString& fichero, DString& error);
