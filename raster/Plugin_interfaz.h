#pragma once
/* The C interface between the program and its map plug-ins: shared objects
   named VetraPlugIn_*.so in the program folder. A plug-in exports the entry
   points below (with or without the leading underscore) and declares the file
   types it reads. Records have the natural layout of the platform; those a
   plug-in fills begin with their size in bytes, which the program checks
   before it reads them. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What _VetraPlugIn_Version must return. */
#define VETRA_PLUGIN_VERSION 4

/* File kinds: the code of a declared type modulo 1000 (the thousands digit 1
   marks a type the plug-in also writes). */
enum {
  TIPO_PLUGIN_RASTER = 1,
  TIPO_PLUGIN_MAPA = 2,
  TIPO_PLUGIN_DEM = 3,
  TIPO_PLUGIN_VECTORIAL = 6,
  TIPO_PLUGIN_GUARDADO = 7,
  TIPO_PLUGIN_TRACK = 8,
  TIPO_PLUGIN_WAYPOINTS = 9
};

/* A text channel: the plug-in hands a text back by calling Asigna with the
   channel and the text (null or empty empties it). */
typedef struct TStringPlugIn TStringPlugIn;
struct TStringPlugIn {
  void (*Asigna)(TStringPlugIn* canal, const char* texto);
  void* Cadena; /* the program's own, opaque to the plug-in */
};

/* What a track file says of the whole track, handed with every point. */
typedef struct TCabeceraTrackPlugIn {
  int32_t Tamanyo;    /* sizeof(TCabeceraTrackPlugIn) */
  int32_t Num_Puntos; /* points to expect; 0 or less: unknown */
  const char* Nombre_Corto;
  const char* Comentario;
  const char* Sitio; /* the take-off or start site */
} TCabeceraTrackPlugIn;

/* One track point. */
typedef struct TPuntoTrackPlugIn {
  int32_t Tamanyo;        /* sizeof(TPuntoTrackPlugIn) */
  double Longitud;        /* degrees, WGS 84 */
  double Latitud;
  double Alt_GPS;         /* metres; below -999: none */
  double Alt_Presion;
  double Hora;            /* seconds since 1970-01-01 00:00 UTC */
} TPuntoTrackPlugIn;

/* The point callback record of _VetraPlugIn_Read_Track2: the plug-in calls
   Punto with this record once per point, in track order; a zero result means
   the point was not taken. */
typedef struct TLecturaTrackPlugIn TLecturaTrackPlugIn;
struct TLecturaTrackPlugIn {
  int32_t Tamanyo; /* sizeof(TLecturaTrackPlugIn) */
  void* Contexto;  /* the program's own */
  uint8_t (*Punto)(TLecturaTrackPlugIn* lectura, const TCabeceraTrackPlugIn* cabecera,
                   const TPuntoTrackPlugIn* punto);
};

/* Entry points. Byte results: 0 false, anything else true. */
typedef int32_t (*TVetraPlugIn_Version)(void);
typedef const char* (*TVetraPlugIn_VersionStr)(void);
typedef int32_t (*TVetraPlugIn_VersionPriv)(void);
typedef void (*TVetraPlugIn_SetTempFolder)(const char* carpeta);
typedef uint8_t (*TVetraPlugIn_Init)(int32_t* dato);
/* "code|description|extension" triples, one per file type. */
typedef const char* (*TVetraPlugIn_GetTipoArchivos)(void);
/* The whole track as the text of an IGC file. */
typedef uint8_t (*TVetraPlugIn_Read_Track)(const char* fichero, TStringPlugIn* texto, TStringPlugIn* error);
/* The track point by point through the callback record. */
typedef uint8_t (*TVetraPlugIn_Read_Track2)(const char* fichero, TLecturaTrackPlugIn* lectura,
                                            TStringPlugIn* error);

#ifdef __cplusplus
}
#endif
