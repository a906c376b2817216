#pragma once
/* The part of the plug-in interface that downloads map data: a plug-in that
   serves a catalogue entry of the map downloader exports
   _VetraPlugIn_Download_Map. The program hands it the downloader's record,
   whose int32 at byte offset 60 it has set to the download counter
   ([Mapa] Num_Map_Download), a progress channel and three text channels. */
#include <stdint.h>

#include "Plugin_interfaz.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Byte offset of the download counter in the downloader's record. */
#define DESCARGA_MAPA_OFFSET_CONTADOR 60

/* Progress goes through the program's progress channel (TMonitorProcessPlugIn). */

/* map identifier, the downloader's record, the target folder, result,
   error, progress, second text. */
typedef uint8_t (*TVetraPlugIn_Download_Map)(const char* mapa, void* datos, const char* carpeta,
                                             TStringPlugIn* resultado, TStringPlugIn* error,
                                             TMonitorProcessPlugIn* monitor, TStringPlugIn* segundo);

#ifdef __cplusplus
}
#endif
