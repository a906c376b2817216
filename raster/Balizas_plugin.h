#pragma once
// Waypoint lists read by map plug-ins, and the other readers and writers
// the loaded plug-ins add to the program: waypoint files by extension,
// drawings exported to their vector formats and map calibrations.
#include <cstdint>

#include "Dstring.h"
#include "Plugin_interfaz.h"

class TBalizas;

// Reads the file into the list through its plug-in: one waypoint at a time
// through the callback record when the plug-in can, else from the
// OziExplorer waypoint text it returns. The waypoints are appended.
bool Lee_PlugIn(TBalizas& lista, const char* fichero, DString& error);

// The waypoint callback handed to plug-ins; the record's context is the
// list. The position (WGS 84) is converted to the configured datum; a
// waypoint whose position does not convert is not taken.
extern "C" uint8_t Anyade_Baliza_PlugIn(TLecturaBalizasPlugIn* lectura, const TRegistroBalizaPlugIn* baliza) noexcept;

// After the plug-ins are loaded: waypoint files of their waypoint
// extensions open through them, drawings save to their vector extensions
// and maps of their map or raster extensions take their calibration from
// them. Start-up.
void Registra_Servicios_PlugIns();
