#pragma once
// Garmin MapSource text exports: tab-separated lines, each starting with a
// record keyword ("Grid", "Datum", "Track", "Trackpoint", ...). Positions are
// read in the file's grid (three latitude/longitude forms or UTM) and datum,
// and converted to the configured datum.
#include "Dstring.h"

class TBalizas;
class TPuntoCoord;
class TRuta;
class TTemps;
class TVolGPS;

// The coordinate grids of the "Grid" line.
enum class TRejillaMapSource { UTM, Grados_Minutos, Grados, Grados_Minutos_Segundos };

// One position text in a grid, its values in the datum (an index of the datum
// list; -1 = the configured datum). False with the error text when it does not
// read.
bool Lee_Posicion_MapSource(const char* texto, TRejillaMapSource rejilla, int datum, TPuntoCoord& c,
                            DString& error);

// A time field: the date (day, month and year separated by '-', '/' or '.';
// day and month swapped when the month is above 12; two-digit years up to 50
// are 20xx), the time h:m:s, and an optional AM or PM. False when it does not
// make a valid date and time.
bool Lee_Hora_MapSource(const char* texto, TTemps& t);

// Reads the file into the one element given: its waypoints into the list,
// its route into the route (named by its "Route" line, its waypoints copied
// by name from the file's waypoints), or its track segments and track points
// into the track (each segment starts a section that carries its name). A
// waypoint line that does not read is dropped and fails the file, the others
// are still added; a route waypoint naming no waypoint of the file is
// skipped; a track point whose position does not read is dropped and its
// error text kept, without failing the file. False at once for a file that
// cannot be opened, a grid that is not one of the four, or a second route.
bool Lee_Texto_MapSource(const DString& fichero, DString& error, TBalizas* balizas, TRuta* ruta,
                         TVolGPS* vol);
