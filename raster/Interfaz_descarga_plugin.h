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

/* The block the downloader hands the plug-in as `datos`: a numeric part of
   64 bytes without gaps (the layout every version keeps; Tamanyo says which
   one), then the pointers in their natural 64-bit places. */
#define DATOS_DOWNLOAD_MAP_TAMANYO 64
#pragma pack(push, 1)
typedef struct TDatosDownloadMapNumeros {
  int32_t Tamanyo;     /* 0: DATOS_DOWNLOAD_MAP_TAMANYO */
  double Lon_Min;      /* 4: the area of interest, degrees of WGS 84 */
  double Lat_Min;      /* 12 */
  double Lon_Max;      /* 20 */
  double Lat_Max;      /* 28 */
  double Lon_Centro;   /* 36 */
  double Lat_Centro;   /* 44 */
  double Metros_Pixel; /* 52: the view's resolution; 0 without a view */
  int32_t Contador;    /* 60: [Mapa] Num_Map_Download after its increase */
} TDatosDownloadMapNumeros;
#pragma pack(pop)

typedef struct TDatosDownloadMapPlugIn {
  TDatosDownloadMapNumeros Numeros; /* 0 */
  const void* Mapa;                 /* 64: the catalogue entry's 64-byte numeric record */
  const char* Temporal;             /* 72: the temporary folder */
  TStringPlugIn* Ficheros;          /* 80: the downloaded files, ";" between them */
  TStringPlugIn* Script;            /* 88: the import script */
} TDatosDownloadMapPlugIn;

/* Progress goes through the program's progress channel (TMonitorProcessPlugIn). */

/* map identifier, the downloader's record, the target folder, result,
   error, progress, second text. */
typedef uint8_t (*TVetraPlugIn_Download_Map)(const char* mapa, void* datos, const char* carpeta,
                                             TStringPlugIn* resultado, TStringPlugIn* error,
                                             TMonitorProcessPlugIn* monitor, TStringPlugIn* segundo);

#ifdef __cplusplus
}
#endif
