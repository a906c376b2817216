#pragma once
// Waypoints exported as vector drawings (DXF and DWG as labelled crosses;
// SHP, DGN and E00 as point features, a shapefile with its DBF table of
// names, descriptions, icons and elevations), and waypoints linked to the
// rows of a waypoint database table.
#include <memory>
#include <vector>

#include "Dstring.h"

class TBaliza;
class TElementoGPS;
class TMonitorProc;
class TShapesDBFParser;

// Writes the waypoints, in the export projection and datum, to the file;
// the writer is chosen by the extension. `lista` is the waypoints' list (the
// parent of the DBF writer). False, with a text, when a waypoint cannot be
// projected or a writer fails.
bool Exporta_Vectorial_Balizas(const std::vector<TBaliza*>& balizas, TElementoGPS* lista, const char* fichero,
                               DString& error, TMonitorProc* monitor);
// Binds waypoint i to row i of the table (creating the parser when there is
// none, and each waypoint's row view when it has none). On failure the text
// says why and the parser is gone.
bool Enlaza_Base_Datos_Balizas(std::unique_ptr<TShapesDBFParser>& base, const std::vector<TBaliza*>& balizas,
                               const char* fichero, DString& error);
class TBalizas;
// The same for a waypoint list; the list keeps the database parser.
bool Exporta_Vectorial(TBalizas& lista, const char* fichero, DString& error, TMonitorProc* monitor);
bool Enlaza_Base_Datos(TBalizas& lista, const char* fichero, DString& error);

namespace exporta_balizas {
inline constexpr const char* Error_Base_Datos = "Error oppening wpt database data ";
}  // namespace exporta_balizas
