#pragma once
// A catalogue map obtained through its download plug-in: the plug-ins made
// sure of, the plug-in's download under the progress wait dialog, its files
// tested for error pages, its import script (an Arc/Info ASCII grid made the
// program's HDR grid, holes filled), the save dialog and the move into the map
// or elevation folder. Installed below the downloader window at start-up.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "Descarga_mapas_lista.h"
#include "Dstring.h"
#include "Interfaz_descarga_plugin.h"
#include "Mapas_dll.h"
#include "Rect_coord.h"

static_assert(sizeof(TDatosDownloadMapNumeros) == DATOS_DOWNLOAD_MAP_TAMANYO);
static_assert(offsetof(TDatosDownloadMapNumeros, Lon_Min) == 4);
static_assert(offsetof(TDatosDownloadMapNumeros, Lon_Centro) == 36);
static_assert(offsetof(TDatosDownloadMapNumeros, Metros_Pixel) == 52);
static_assert(offsetof(TDatosDownloadMapNumeros, Contador) == DESCARGA_MAPA_OFFSET_CONTADOR);
static_assert(offsetof(TDatosDownloadMapPlugIn, Mapa) == 64);
static_assert(offsetof(TDatosDownloadMapPlugIn, Temporal) == 72);
static_assert(offsetof(TDatosDownloadMapPlugIn, Script) == 88);

// The block of one download and the texts it points at.
class TDatosDownloadMap {
 public:
  TDatosDownloadMap();
  TDatosDownloadMap(const TDatosDownloadMap&) = delete;
  TDatosDownloadMap& operator=(const TDatosDownloadMap&) = delete;

  TDatosDownloadMapPlugIn Bloque{};
  DString Temporal;
  // Filled after the call.
  DString Ficheros;
  DString Script;

 private:
  TStringPlugInPriv canal_ficheros_;
  TStringPlugInPriv canal_script_;
  friend bool Llama_Descarga_PlugIn(TDatosDownloadMap& datos, const TMapaDownload& mapa, DString& error,
                                    TMonitorProc* monitor);
};

// The plug-in is called on a thread of its own: the waiting window shows
// progress and Cancel from the start, and a plug-in that has not returned
// Pon_Espera_Tras_Cancelar's time (5 s) after a cancel is left to end alone;
// the download then fails with a text that says so.
int Descargas_PlugIn_En_Curso();
std::chrono::milliseconds Pon_Espera_Tras_Cancelar(std::chrono::milliseconds espera);

// The entry's download and map plug-ins installed or updated (not-exact
// mode: an installed one of that private version or newer stays).
bool Comprueba_PlugIns_Mapa(const TMapaDownload& mapa, DString& error, TMonitorProc* monitor);
// The plug-in's download into the block's temporary folder; on success the
// file list and the import script are in the block.
bool Llama_Descarga_PlugIn(TDatosDownloadMap& datos, const TMapaDownload& mapa, DString& error,
                           TMonitorProc* monitor);

// Runs the import script on the downloaded files (the list changes in
// place). False when a step failed; aviso holds a text for the user when
// the failure deserves one (a projection that was not understood).
bool Ejecuta_Script_Importacion(std::vector<std::string>& ficheros, const char* script, DString& aviso);

// The whole plug-in road for an entry over an area; true with the chosen file.
bool Descarga_Mapa_PlugIn(const TMapaDownload& mapa, const TRectCoord& zona, double metros_pixel,
                          DString& fichero);

// Moves a downloaded file, replacing one already there: a rename, or a copy
// and a delete across file systems, each checked. False with the reason;
// the source then stays where it was.
bool Mueve_Fichero_Descargado(const std::string& origen, const std::string& destino, DString& error);

// The extent and scale of a map file or address into the entry (degrees of
// WGS 84); false with "lat/lon error" for a corner beyond the globe, the
// entry unchanged.
bool Calcula_Extremos_Mapa(const char* nombre, TMapaDownload& mapa, DString& error);
// The check and the assignment of Calcula_Extremos_Mapa for corners in
// degrees of WGS 84 and a resolution in pixels per metre.
bool Asigna_Extremos_Mapa(TMapaDownload& mapa, double lon1, double lat1, double lon2, double lat2,
                          double pixeles_metro, DString& error);

// Gives the downloader these services. Start-up.
void Instala_Descarga_Mapa_PlugIn();
