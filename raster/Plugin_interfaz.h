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
#define VETRA_PLUGIN_VERSION 5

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

/* The progress and cancel channel: each operation is called with the channel
   first. Cancelado answers non-zero when the user has cancelled. */
typedef struct TMonitorProcessPlugIn TMonitorProcessPlugIn;
typedef struct TOperacionesMonitorPlugIn {
  void (*Inicia)(TMonitorProcessPlugIn* monitor, int32_t total);
  void (*Avanza)(TMonitorProcessPlugIn* monitor, int32_t pasos);
  void (*Nada)(TMonitorProcessPlugIn* monitor);
  uint8_t (*Cancelado)(TMonitorProcessPlugIn* monitor);
} TOperacionesMonitorPlugIn;
struct TMonitorProcessPlugIn {
  const TOperacionesMonitorPlugIn* Operaciones;
  void* Dato; /* the program's own */
};

/* One open raster. The program sets the size, the index and the two
   pointers; the plug-in fills the geometry when it opens the file. */
typedef struct TDatosDibPlugIn {
  int32_t Tamanyo; /* sizeof(TDatosDibPlugIn) */
  int32_t Reservado; /* 0 */
  int32_t Ancho;
  int32_t Alto;
  uint8_t Pequena; /* non-zero: read whole, without the cell cache */
  int32_t Indice_PlugIn; /* -1 when closed */
  int32_t Bits;
  /* During _VetraPlugIn_Abre_Raster only: receives the advanced-options
     text ("key=value" lines). Null otherwise. */
  TStringPlugIn* Opciones;
  /* During _VetraPlugIn_GetLocalizacion only: points at an integer 10. */
  int32_t* Localizacion;
} TDatosDibPlugIn;

/* One zone request. The plug-in either calls Crea_Imagen after filling the
   geometry (the program answers with the pixel rows, or Pixeles null when it
   refuses the geometry) and writes the pixels, or names a file holding the
   zone's image. */
typedef struct TDatosZonaDibPlugIn TDatosZonaDibPlugIn;
struct TDatosZonaDibPlugIn {
  int32_t Tamanyo; /* sizeof(TDatosZonaDibPlugIn) */
  void* Imagen;    /* the program's own */
  void (*Crea_Imagen)(TDatosZonaDibPlugIn* zona);
  int32_t Ancho;
  int32_t Alto; /* negative: rows top-down */
  int32_t Bits; /* 1, 4, 8, 16, 24 or 32 */
  int32_t Num_Paleta; /* at most 256 */
  const uint32_t* Paleta; /* palette entries, or the three masks of 16 and 32 bits */
  uint8_t* Pixeles; /* answer of Crea_Imagen */
  float Escala; /* of the delivered zone; -1 by default */
  int32_t Bytes_Fila; /* answer of Crea_Imagen */
  char Fichero[512]; /* not necessarily NUL-terminated when full */
};

/* One image being written through a plug-in. */
typedef struct TDatosSaveDibPlugIn {
  int32_t Tamanyo; /* sizeof(TDatosSaveDibPlugIn) */
  int32_t Indice_PlugIn;
  int32_t Ancho;
  int32_t Alto; /* signed: row order of the source */
  int32_t Bits;
  int32_t Num_Paleta;
  const uint32_t* Paleta;
  int32_t Bloque_Filas; /* rows come in strips of a multiple of this */
  int32_t Valor_2;      /* proposed by the caller and handed back */
  int32_t Bits_Deseados; /* the plug-in may change it */
  int32_t Orden_Filas;   /* wanted: above 0 bottom-up, else top-down */
  int32_t Flag;          /* non-zero: handed back to the caller */
  float Calidad;
  const char* Texto; /* e.g. the map definition of an exported view; may be null */
  int32_t Reservado;
} TDatosSaveDibPlugIn;

/* The rows handed to _VetraPlugIn_Save_Raster_AddLines (rows of 4-byte
   aligned length, in the order the sign of Alto gives). */
typedef struct TDatosLineasDibPlugIn {
  int32_t Tamanyo;
  int32_t Ancho;
  int32_t Alto;
  int32_t Bits;
  int32_t Reservado_1;
  int32_t Reservado_2;
  const uint8_t* Pixeles;
} TDatosLineasDibPlugIn;

/* An elevation model: the plug-in writes the header (BIL+HDR or ENVI) and the
   projection texts and, when asked for the grid, a block it obtained from
   Reserva (the program owns it afterwards; Reserva answers null for a
   negative or oversized request). */
typedef struct TDemPlugIn {
  TStringPlugIn* Cabecera;
  TStringPlugIn* Proyeccion;
  void* Datos;
  void* (*Reserva)(int32_t bytes);
} TDemPlugIn;

/* One open vector map. */
typedef struct TVectorMapPlugIn {
  int32_t Tamanyo; /* sizeof(TVectorMapPlugIn) */
  const char* Carpeta_Programa;
  int32_t Lectura;
  int32_t Escritura;
  int32_t Escritura_2;
  int32_t Mantener_Abierto; /* set by the plug-in after a read open */
  int32_t Indice_PlugIn;
  int32_t Reservado;
} TVectorMapPlugIn;

/* The font of a polyline's label, as a plug-in hands it. */
typedef struct TFuentePlugIn {
  int32_t Tamanyo; /* sizeof(TFuentePlugIn) */
  int32_t Reservado;
  float Altura;
  float Anchura;
  int32_t Estilo;
} TFuentePlugIn;

/* One layer or one polyline of a vector map. The drawing reader uses the
   fields up to Valor; the vector-map loader uses all of them. */
typedef struct TDatosVectorPlugIn {
  int32_t Tamanyo;        /* sizeof(TDatosVectorPlugIn) */
  const char* Simbolo;    /* symbol file name (null: none; read only for polylines) */
  int32_t Atributo_Final; /* polyline: its last attribute, the loader's record id */
  int32_t Atributo_1;     /* layer: its attribute; polyline: first attribute; loader: pen colour */
  int32_t Atributo_2;     /* layer: equal to Atributo_1; polyline: second attribute; loader: fill colour */
  int32_t Tipo;           /* polyline: type byte, sign-extended */
  int32_t Capa;           /* layer id, or the polyline's layer id */
  const char* Nombre;     /* null: none */
  float Valor;            /* layer: scale; polyline: value (written at least 1); loader: minimum pen width */
  const TFuentePlugIn* Fuente; /* polyline: label font (read only), null: none */
  int32_t Num_Puntos;     /* polyline: points that follow (read only), -1 unknown */
  float Zoom_1;           /* layer: first zoom limit */
  float Zoom_2;           /* layer: second zoom limit */
  float Opacidad;         /* -1 none */
  int32_t Estilo_Linea;   /* 16 bits used, -1 none */
  int32_t Estilo_Relleno; /* 8 bits used, -1 none */
  int32_t Nivel;          /* layer: > 0 a detail level (id Nivel - 1); polyline: level of detail */
  float Ancho_Linea;      /* -1 none */
  int32_t Visible;        /* layer: bit 0 */
  int32_t Tipo_Valor;     /* polyline: per-point value kind (8 bits) */
  int32_t Flag;           /* polyline: its flag */
} TDatosVectorPlugIn;

/* One polyline vertex. */
typedef struct TPuntoVectorPlugIn {
  int32_t Tamanyo; /* sizeof(TPuntoVectorPlugIn) */
  double X, Y, Z;
  double W; /* -1 by default */
} TPuntoVectorPlugIn;

/* The callbacks that receive a vector map being read: each answers the index
   of the new layer, polyline or point, or -1 when there is nothing to add it
   to. Punto_Final takes a point with the last-point flag (non-zero on the
   polyline's last point), which lets the program finish the polyline at once;
   a plug-in uses it in place of Punto when Tamanyo covers it and it is not
   null. Plug-ins built before it call Punto, and their polylines end when
   the next one starts or the read ends. */
typedef struct TReadVectorMapPlugIn TReadVectorMapPlugIn;
struct TReadVectorMapPlugIn {
  int32_t Tamanyo; /* sizeof(TReadVectorMapPlugIn) */
  TStringPlugIn* Texto;
  void* Contexto; /* the program's own */
  int32_t (*Capa)(TReadVectorMapPlugIn* lectura, const TDatosVectorPlugIn* capa);
  int32_t (*Polilinea)(TReadVectorMapPlugIn* lectura, const TDatosVectorPlugIn* polilinea);
  int32_t (*Punto)(TReadVectorMapPlugIn* lectura, int32_t polilinea, const TPuntoVectorPlugIn* punto);
  int32_t Reservado;
  int32_t (*Punto_Final)(TReadVectorMapPlugIn* lectura, int32_t polilinea, const TPuntoVectorPlugIn* punto,
                         int32_t ultimo);
};

/* One waypoint handed to the waypoint callback. */
typedef struct TRegistroBalizaPlugIn {
  int32_t Tamanyo; /* sizeof(TRegistroBalizaPlugIn) */
  double Longitud; /* degrees, WGS 84 */
  double Latitud;
  const char* Nombre;
  const char* Comentario;
  const char* Simbolo;
} TRegistroBalizaPlugIn;

/* The waypoint callback record of _VetraPlugIn_Read_Wpts2: Baliza is called
   once per waypoint; a zero result means it was not taken. */
typedef struct TLecturaBalizasPlugIn TLecturaBalizasPlugIn;
struct TLecturaBalizasPlugIn {
  int32_t Tamanyo; /* sizeof(TLecturaBalizasPlugIn) */
  void* Contexto;  /* the program's own */
  uint8_t (*Baliza)(TLecturaBalizasPlugIn* lectura, const TRegistroBalizaPlugIn* baliza);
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

/* Rasters. Abre_Zona answers 0 failed, 1 delivered, 2 nothing to show. */
typedef uint8_t (*TVetraPlugIn_Abre_Raster)(const char* fichero, TDatosDibPlugIn* raster, TStringPlugIn* error);
typedef int32_t (*TVetraPlugIn_Abre_Zona)(TDatosDibPlugIn* raster, int32_t izquierda, int32_t derecha,
                                          int32_t arriba, int32_t abajo, int32_t* ancho, int32_t* alto,
                                          TDatosZonaDibPlugIn* zona, TStringPlugIn* error,
                                          TMonitorProcessPlugIn* monitor);
typedef void (*TVetraPlugIn_Cierra_Raster)(TDatosDibPlugIn* raster);
typedef uint8_t (*TVetraPlugIn_GetLocalizacion)(TDatosDibPlugIn* raster, double longitud, double latitud,
                                                int32_t cero_1, int32_t cero_2, char* texto, int32_t tamanyo,
                                                TStringPlugIn* error);
typedef uint8_t (*TVetraPlugIn_CalculaRuta)(TDatosDibPlugIn* raster, double x0, double y0, double x1, double y1,
                                            TStringPlugIn* ruta, TStringPlugIn* error);
/* The map definition (IMP text) of a file. */
typedef uint8_t (*TVetraPlugIn_Lee_Calibracion)(const char* fichero, TStringPlugIn* calibracion,
                                                TStringPlugIn* error);
typedef uint8_t (*TVetraPlugIn_Lee_DEM)(const char* fichero, TDemPlugIn* dem, TStringPlugIn* error,
                                        TMonitorProcessPlugIn* monitor, uint8_t lee_datos);
typedef uint8_t (*TVetraPlugIn_Save_Raster_Create)(const char* fichero, TDatosSaveDibPlugIn* datos,
                                                   TStringPlugIn* error);
typedef uint8_t (*TVetraPlugIn_Save_Raster_AddLines)(TDatosSaveDibPlugIn* datos, const TDatosLineasDibPlugIn* lineas,
                                                     TMonitorProcessPlugIn* monitor, TStringPlugIn* error);
typedef uint8_t (*TVetraPlugIn_Save_Raster_Close)(TDatosSaveDibPlugIn* datos, uint8_t cancelado,
                                                  TMonitorProcessPlugIn* monitor, TStringPlugIn* error);

/* Vector maps. */
typedef uint8_t (*TVetraPlugIn_Open_Vector_Map)(const char* fichero, TVectorMapPlugIn* mapa, TStringPlugIn* error);
typedef uint8_t (*TVetraPlugIn_Read_Vector_Map3)(TVectorMapPlugIn* mapa, TReadVectorMapPlugIn* lectura,
                                                 TStringPlugIn* error, TMonitorProcessPlugIn* monitor);
typedef uint8_t (*TVetraPlugIn_Add_Layer)(TVectorMapPlugIn* mapa, const TDatosVectorPlugIn* capa,
                                          TStringPlugIn* error);
/* The plug-in may give the polyline another record id (Atributo_Final). */
typedef uint8_t (*TVetraPlugIn_Add_Poliline_Vector_Map)(TVectorMapPlugIn* mapa, TDatosVectorPlugIn* polilinea,
                                                        int32_t num_puntos, const TPuntoVectorPlugIn* puntos,
                                                        TStringPlugIn* error);
typedef uint8_t (*TVetraPlugIn_Delete_Poliline_Vector_Map)(TVectorMapPlugIn* mapa, int32_t id, TStringPlugIn* error);
typedef uint8_t (*TVetraPlugIn_Close_Vector_Map)(TVectorMapPlugIn* mapa, TStringPlugIn* error);

/* Waypoints: as the text of an OziExplorer waypoint file, or one by one. */
typedef uint8_t (*TVetraPlugIn_Read_Wpts)(const char* fichero, TStringPlugIn* texto, TStringPlugIn* error);
typedef uint8_t (*TVetraPlugIn_Read_Wpts2)(const char* fichero, TLecturaBalizasPlugIn* lectura,
                                           TStringPlugIn* error);

#ifdef __cplusplus
}
#endif
