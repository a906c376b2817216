#pragma once
// The map plug-ins: shared objects named VetraPlugIn_*.so in the program
// folder that add file formats (raster images, maps, elevation models, vector
// maps, tracks, waypoints). The list loads them at start-up, records the file
// types each declares and its entry points, answers which plug-in serves an
// extension, and makes the calls into them.
#include <cstdint>
#include <shared_mutex>

#include "Dstring.h"
#include "Elemento_gps.h"
#include "Plat_dynlib.h"
#include "Plugin_interfaz.h"
#include "Vectorq.h"

class TMonitorProc;

class TVecDatosSubtipo;
class TMonitorProc;
class TDibIG;
class TStringNomFitx;
class TPuntoCoord;
class TDibujoVectorial;
struct TGeoCode;

// One file type a plug-in declares.
struct TTipotFitxPlugIn {
  int32_t Tipo = 0;  // TIPO_PLUGIN_*
  DString Descripcion;
  DString Extension;  // without the dot
  bool Escritura = false;
};

// The entry points a plug-in may export, in the order they are looked up.
enum TFuncionPlugIn : int {
  FPI_VERSION,
  FPI_VERSION_STR,
  FPI_VERSION_PRIV,
  FPI_SET_TEMP_FOLDER,
  FPI_INIT,
  FPI_GET_TIPO_ARCHIVOS,
  FPI_ABRE_RASTER,
  FPI_ABRE_ZONA,
  FPI_CIERRA_RASTER,
  FPI_GET_LOCALIZACION,
  FPI_GET_COORDS_LOCALIZACION,
  FPI_CALCULA_RUTA,
  FPI_LEE_CALIBRACION,
  FPI_LEE_DEM,
  FPI_READ_TRACK,
  FPI_READ_TRACK2,
  FPI_READ_WPTS,
  FPI_READ_WPTS2,
  FPI_READ_VECTOR_MAP3,
  FPI_OPEN_VECTOR_MAP,
  FPI_ADD_LAYER,
  FPI_ADD_POLILINE_VECTOR_MAP,
  FPI_DELETE_POLILINE_VECTOR_MAP,
  FPI_CLOSE_VECTOR_MAP,
  FPI_CONFIGURE_TASK,
  FPI_VALIDATE_TRACK,
  FPI_DOWNLOAD_MAP,
  FPI_SAVE_RASTER_CREATE,
  FPI_SAVE_RASTER_ADDLINES,
  FPI_SAVE_RASTER_CLOSE,
  FPI_NUM
};

// The exported name of an entry point, with its leading underscore.
const char* Nombre_Funcion_PlugIn(TFuncionPlugIn f);

// A text channel that the program hands to a plug-in and reads after the call.
// The bytes are kept as the plug-in wrote them.
struct TStringPlugInPriv {
  TStringPlugInPriv();
  TStringPlugInPriv(const TStringPlugInPriv&) = delete;
  TStringPlugInPriv& operator=(const TStringPlugInPriv&) = delete;
  TStringPlugIn Canal;
  DString Texto;
};

// The progress channel handed to a plug-in: start, advance and the cancel
// question go to the caller's monitor (none: nothing happens, never
// cancelled).
struct TMonitorProcessPlugInPriv {
  explicit TMonitorProcessPlugInPriv(TMonitorProc* monitor);
  TMonitorProcessPlugInPriv(const TMonitorProcessPlugInPriv&) = delete;
  TMonitorProcessPlugInPriv& operator=(const TMonitorProcessPlugInPriv&) = delete;
  TMonitorProcessPlugIn Canal;
  TMonitorProc* Monitor;
};

// The options a raster plug-in gives with an open raster.
struct TAdvancedDatosDibPlugIn {
  bool Constant_Palete = true;
  bool Cache_It = false;
  int32_t Cache_Dx = 0;
  int32_t Cache_Dy = 0;
  double Cache_Quality = 0.5;
  bool Cache_Multithread = false;
  int32_t Concurrent = 0;
  bool Barritas = true;
  bool Cutsburder = false;
  bool Cache_Disk = false;
  Vector<double> Layer_Scales{0, 5};

  // "key=value" lines (keys exact, letter case counts; later lines win); an
  // empty text changes nothing, any other empties the level scales first.
  void Lee(const char* texto);
};

// The program's reader of a vector map into a drawing: the callbacks of the
// record append layers, polylines and points to it.
struct TReadVectorMapPlugInVetra {
  explicit TReadVectorMapPlugInVetra(TDibujoVectorial* dibujo);
  TReadVectorMapPlugInVetra(const TReadVectorMapPlugInVetra&) = delete;
  TReadVectorMapPlugInVetra& operator=(const TReadVectorMapPlugInVetra&) = delete;
  TReadVectorMapPlugIn Lectura;
  TStringPlugInPriv Texto;
  TDibujoVectorial* Dibujo;
};

// One loaded plug-in.
class TFormatMapaPlugIn : public TElementoGPS {
 public:
  TFormatMapaPlugIn();
  ~TFormatMapaPlugIn() override;

  // Loads the library, checks its interface version, initialises it, reads
  // its file types and looks its entry points up. False with the reason in
  // error; the object is then to be deleted.
  bool Carga(const char* ruta, DString& error);
  // The entry point, also when exported without its leading underscore; null
  // when the library does not export it.
  void* Funcion(const char* nombre);
  void Libera();
  // Reads the type list text ("code|description|extension" triples).
  void Lee_Tipos(const char* texto);

  // The declared types of a kind (TIPO_PLUGIN_*; other kinds: an empty list).
  const Vector<TTipotFitxPlugIn>& Tipos(int tipo) const;
  void* Entrada(TFuncionPlugIn f) const { return entradas_[f]; }
  template <class F>
  F Entrada(TFuncionPlugIn f) const { return reinterpret_cast<F>(entradas_[f]); }

  void Nombre(DString& texto) override { texto = Nombre_Fichero; }
  void Icono(int& indice, DString& fichero) override;

  DString Nombre_Fichero;  // the file-name part of the library path
  DString Version;
  int32_t Version_Privada = 0;
  int32_t Dato_Init = 0;  // handed to the plug-in's initialisation

 private:
  static int Lista_De_Tipo(int tipo);
  Vector<TTipotFitxPlugIn> tipos_[7];
  plat::Dynamic_Library biblioteca_;
  void* entradas_[FPI_NUM] = {};
};

// The list of loaded plug-ins: the one of the program is Lista_Mapas_PlugIn().
// A plug-in's index identifies it in every call.
class TListaMapasPlugIn : public TElementoGPS {
 public:
  TListaMapasPlugIn();
  ~TListaMapasPlugIn() override;

  // Empties the list and loads every VetraPlugIn_*.so of the program folder
  // (in name order); each library that fails adds the line
  // "Error reading plugin: <name> <reason>" and CR LF to the error text.
  void Carga_PlugIns(DString& error);
  // Index of the new plug-in, or -1 with the reason in error.
  int Carga_PlugIn(const char* ruta, DString& error);
  void Vacia() override;
  int Num_PlugIns() const;
  int Indice_PlugIn_Nombre(const char* nombre) const;
  // Each plug-in's file-name part followed by ",\r\n".
  DString Lista_Nombres_PlugIns() const;

  // The first plug-in (in load order) that declares the file's extension in
  // that kind, or -1. The extension is compared ignoring case.
  int Indice_Tipo(const char* fichero, int tipo) const;
  int Indice_Tipo_Extension(const DString& extension, int tipo) const;
  int Indice_Track(const char* fichero) const { return Indice_Tipo(fichero, TIPO_PLUGIN_TRACK); }
  bool Es_Track(const char* fichero) const { return Indice_Track(fichero) >= 0; }
  int Indice_Waypoints(const char* fichero) const { return Indice_Tipo(fichero, TIPO_PLUGIN_WAYPOINTS); }
  bool Es_Waypoints(const char* fichero) const { return Indice_Waypoints(fichero) >= 0; }
  int Indice_Vectorial(const char* fichero) const { return Indice_Tipo(fichero, TIPO_PLUGIN_VECTORIAL); }
  bool Es_Vectorial(const char* fichero) const { return Indice_Vectorial(fichero) >= 0; }
  int Indice_DEM(const char* fichero) const { return Indice_Tipo(fichero, TIPO_PLUGIN_DEM); }
  bool Es_DEM(const char* fichero) const { return Indice_DEM(fichero) >= 0; }
  int Indice_Mapa(const char* fichero) const { return Indice_Tipo(fichero, TIPO_PLUGIN_MAPA); }
  bool Es_Mapa(const char* fichero) const { return Indice_Mapa(fichero) >= 0; }
  // With solo_escritura a plug-in whose first raster declaration of the
  // extension is read-only is passed over (a later plug-in may serve it).
  int Indice_Raster(const char* fichero, bool solo_escritura) const;
  bool Es_Raster(const char* fichero, bool solo_escritura = false) const {
    return Indice_Raster(fichero, solo_escritura) >= 0;
  }

  // ---- rasters, calibrations and elevation models (Mapas_dll_raster.cpp) ----
  // Every call into a plug-in is guarded: an exception becomes the
  // operation's message and a false result.
  bool Abre_Raster(const char* fichero, TDatosDibPlugIn& raster, TAdvancedDatosDibPlugIn& opciones, DString& error);
  // The rectangle (image pixels, right and bottom exclusive) into the image,
  // at the wanted size (in/out). A zone the plug-in delivers as a file is
  // moved to `destino` with the file's own extension (never over an existing
  // file; `movido` tells) or deleted.
  bool Abre_Zona(TDatosDibPlugIn& raster, int izquierda, int arriba, int derecha, int abajo, int& ancho, int& alto,
                 TDibIG* imagen, TMonitorProc* monitor, DString& error, double& escala, const TStringNomFitx* destino,
                 uint8_t& movido);
  void Cierra_Raster(TDatosDibPlugIn& raster);
  bool Coords_a_Geocode(TDatosDibPlugIn* raster, const TPuntoCoord& coord, TGeoCode& respuesta);
  bool Calcula_Ruta(TDatosDibPlugIn& raster, double x0, double y0, double x1, double y1, DString& respuesta);
  bool Lee_Calibracion(const char* fichero, DString& calibracion, DString& error);
  // `datos` (with lee_datos) is the grid block, released with
  // Libera_Datos_DEM_PlugIn.
  bool Lee_DEM(const char* fichero, DString& cabecera, DString& proyeccion, void*& datos, DString& error,
               bool lee_datos, TMonitorProc* monitor);
  bool Graba_Raster(TDibIG& imagen, const char* fichero, DString& error, TMonitorProc* monitor);
  bool Graba_Raster_Crea(const char* fichero, TDatosSaveDibPlugIn& datos, DString& error);
  bool Graba_Raster_Lineas(TDatosSaveDibPlugIn& datos, TDibIG& imagen, DString& error, TMonitorProc* monitor);
  bool Graba_Raster_Cierra(TDatosSaveDibPlugIn& datos, bool cancelado, DString& error, TMonitorProc* monitor);

  // ---- vector maps and drawings (Mapas_dll_vectorial.cpp) ----
  bool Lee_Dibujo_Vectorial(const char* fichero, TDibujoVectorial& dibujo, DString& error, TMonitorProc* monitor);
  // Layers (when the plug-in takes them), then polylines one by one.
  bool Guarda_Vectorial_Import(const char* fichero, const TDibujoVectorial& dibujo, DString& error,
                               TMonitorProc* monitor);
  bool Abre_Mapa_Vectorial(const char* fichero, TVectorMapPlugIn& mapa, DString& error);
  bool Lee_Mapa_Vectorial(TVectorMapPlugIn& mapa, TReadVectorMapPlugIn& lectura, DString& error,
                          TMonitorProc* monitor);
  bool Anyade_Capa(TVectorMapPlugIn& mapa, const TDatosVectorPlugIn& capa, DString& error);
  bool Anyade_Polilinea(TVectorMapPlugIn& mapa, TDatosVectorPlugIn& polilinea, int num_puntos,
                        const TPuntoVectorPlugIn* puntos, DString& error);
  bool Borra_Polilinea(TVectorMapPlugIn& mapa, int32_t id, DString& error);
  bool Cierra_Mapa_Vectorial(TVectorMapPlugIn& mapa, DString& error);
  // Waypoints one by one through the callback record when the plug-in can,
  // else as the text of an OziExplorer waypoint file into texto.
  bool Lee_Waypoints(const char* fichero, DString& texto, DString& error, TLecturaBalizasPlugIn* lectura);

  // Reads a track file through the plug-in that serves its extension: point
  // by point through the callback record when the plug-in can, else as the
  // text of an IGC file into texto. False with the plug-in's error text, or
  // "There is No plugIn for this extension", or
  // "VetraPlugIn_Read_Track not present".
  bool Lee_Track(const char* fichero, DString& texto, DString& error, TLecturaTrackPlugIn* lectura);

  // The file-dialog entries of one kind's declared types, plug-ins in list
  // order: "description (*.ext)|*.ext" each, with format id 20000.
  // Filtro_Raster with solo_escritura: the writable types only.
  void Filtro_Tipo(int tipo, TVecDatosSubtipo& subtipos, DString& filtro, bool solo_escritura = false) const;
  void Filtro_Raster(TVecDatosSubtipo& s, DString& f, bool solo_escritura) const {
    Filtro_Tipo(TIPO_PLUGIN_RASTER, s, f, solo_escritura);
  }
  void Filtro_Mapa(TVecDatosSubtipo& s, DString& f) const { Filtro_Tipo(TIPO_PLUGIN_MAPA, s, f); }
  void Filtro_DEM(TVecDatosSubtipo& s, DString& f) const { Filtro_Tipo(TIPO_PLUGIN_DEM, s, f); }
  void Filtro_Vectorial(TVecDatosSubtipo& s, DString& f) const { Filtro_Tipo(TIPO_PLUGIN_VECTORIAL, s, f); }
  void Filtro_Track(TVecDatosSubtipo& s, DString& f) const { Filtro_Tipo(TIPO_PLUGIN_TRACK, s, f); }
  void Filtro_Waypoints(TVecDatosSubtipo& s, DString& f) const { Filtro_Tipo(TIPO_PLUGIN_WAYPOINTS, s, f); }

  void Nombre(DString& texto) override { texto = "PlugIns"; }
  void Icono(int& indice, DString& fichero) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_PlugIns() > 0 ? 1 : 0; }

  // ---- installing and updating plug-ins, map downloads (Actualiza_plugins.cpp)
  // Brings the plug-in up to date from the download server as a long task
  // with the waiting window; false with the reason in error.
  bool Descarga_PlugIn(const char* nombre, int32_t version_requerida, DString& error);
  // Loaded with a private version at least the required one: true, nothing
  // fetched (with exacto the version must be equal, and an equal one is
  // fetched again and checked). Otherwise the archive <name>.zip is fetched
  // from [Internet] Download_Server's /download/plugins/ (an empty setting
  // fetches nothing; an address that is not https fetches nothing either), the old plug-in is freed and the new library takes its
  // place in the program folder and is loaded.
  bool Actualiza_PlugIn(const char* nombre, int32_t version_requerida, TMonitorProc* monitor, DString& error,
                        bool exacto);
  // The entry's plug-in made sure of (the downloader's name for the update).
  bool Asegura_PlugIn(const char* nombre, int32_t version, TMonitorProc* monitor, DString& error, bool exacto) {
    return Actualiza_PlugIn(nombre, version, monitor, error, exacto);
  }
  // Hands a map download to the plug-in of that file name. datos: the
  // downloader's record (its int32 at offset 60 is set to the counter).
  bool Descarga_Mapa(const char* nombre, const char* mapa, void* datos, const char* carpeta, DString& resultado,
                     TMonitorProc* monitor, DString& error, DString& segundo);
  // Unloads the plug-in and takes it out of the list once no call into it
  // runs (every call holds the list shared); false when none has the name.
  bool Libera_PlugIn(const char* nombre);
  // The loaded plug-in's private version, -1 when none has the name.
  int32_t Version_Privada_PlugIn(const char* nombre) const;

 private:
  // The loaded plug-in at that index, or null; the caller holds the lock.
  const TFormatMapaPlugIn* PlugIn(int indice) const;
  // An entry point a call looks up; an optional one may be missing (it then
  // comes as null).
  struct TEntradaPlugIn {
    constexpr TEntradaPlugIn(TFuncionPlugIn f, bool puede_faltar = false) : id(f), opcional(puede_faltar) {}
    TFuncionPlugIn id;
    bool opcional;
  };
  // One call into the plug-in at that index: holding the list shared, hands
  // `llamada(indice, entries...)` the entry points `ids` as the types F.
  // A negative index is the error sin_plugin when one is given; an entry
  // that is not optional and is missing (as all are without a plug-in) is
  // the error falta, and nothing is called.
  template <class... F, class L>
  bool Con_PlugIn(int indice, const char* sin_plugin, const TEntradaPlugIn (&ids)[sizeof...(F)], const char* falta,
                  DString& error, L&& llamada) const;
  // Changed only while loading; every lookup and call reads it shared.
  mutable std::shared_mutex cerrojo_;
  VectorP<TFormatMapaPlugIn> plugins_{10, 10, true};
};

// The program's plug-in list (empty until Carga_PlugIns runs).
TListaMapasPlugIn& Lista_Mapas_PlugIn();

// Gives the file dialogs the program's plug-in list: its entries in the
// filters and its extensions in the classification of files. Start-up.
void Instala_PlugIns_Dialogo();

inline constexpr const char* Error_Sin_PlugIn = "There is No plugIn for this extension";
inline constexpr const char* Error_Sin_Read_Track = "VetraPlugIn_Read_Track not present";
inline constexpr const char* Error_PlugIn_Inseguro = "Plug-ins are downloaded only over a secure connection";
inline constexpr const char* Error_Sin_Vectorial = "There is No plugIn for this...";

// An element record with the program's defaults (size, -1 attributes, value 1).
void Inicia_Datos_Vector(TDatosVectorPlugIn& d);
// Moves a file without ever replacing an existing one (a copy and a delete
// across file systems); false when the destination exists.
bool Mueve_Fichero_Sin_Reemplazar(const char* origen, const char* destino);
// Releases a grid block that Lee_DEM handed over.
void Libera_Datos_DEM_PlugIn(void* datos);
// The bytes of a grid block not yet released; 0 for any other pointer.
int64_t Tamano_Datos_DEM_PlugIn(const void* datos);
// Largest grid a plug-in may ask the program to allocate.
inline constexpr int64_t kMaximo_Datos_DEM_PlugIn = int64_t(1) << 30;
// Largest zone image (bytes of pixel rows) a plug-in may have created.
inline constexpr int64_t kMaximo_Bytes_Zona_PlugIn = int64_t(1) << 30;
