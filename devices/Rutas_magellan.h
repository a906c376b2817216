#pragma once
// Magellan route files and transfers: one "$PMGNWPL" sentence per waypoint,
// then the "$PMGNRTE" sentence naming them in order, closed by
// "$PMGNCMD,END*3D". Waypoint names go out without accents and in upper case.
#include "Dstring.h"

class TFicheroQOR;
class TRuta;

// Writes the route to the file (through a safe save: a failed write leaves
// any older file as it was).
bool Graba_Magellan(TRuta& ruta, const char* fichero, DString& error);
// Reads the sentences from the first line (already read) on; the first route
// becomes this one, further routes wait in its pending routes. A sentence that
// does not parse ends the read with the route unchanged.
bool Lee_Magellan(TRuta& ruta, const DString& primera, TFicheroQOR& f, DString& error);
