#pragma once
// Obtaining one entry of the catalogue of downloadable maps: the texts the
// downloader window shows, the statistics call, the import script a download
// plug-in returns, and the services of the plug-in road. The road itself
// (plug-ins, elevation grids, the save dialog) lives in the libraries above
// this one, which install it at start-up.
#include <cstdint>
#include <string>
#include <vector>

#include "Descarga_mapas_lista.h"
#include "Dstring.h"
#include "Rect_coord.h"

// The resolution cell of the grid: "2 m/pix\r\n1:27000" for 2.7 m/pix.
DString Texto_Escala_Mapa(double escala);

// The downloader window's width on a screen of that width.
int Ancho_Ventana_Descargador(int ancho_pantalla);

// Whether an entry's web page is opened: an address beginning "http://" or
// "https://" (exact case), or a file ending ".html" or ".htm" (any case).
bool Es_Pagina_Web_Mapa(const char* url);

// The address of the statistics call for an entry and an area; every
// user-typed value is percent-encoded.
DString URL_Estadistica(const char* servidor, const char* login, int32_t id_mapa, const TRectCoord& zona,
                        int idioma, const char* version);
// The value percent-encoded for a query string (RFC 3986 unreserved kept).
std::string Escapa_Query(const char* texto);

// The plug-in's file list: names separated by ";", empty parts dropped.
std::vector<std::string> Separa_Lista_Ficheros(const char* lista);

// The import script a download plug-in returns: lines "KEY=value" separated
// by CR or LF; keys compared exactly, a later line overrides.
struct TScriptImportacion {
  DString Proyeccion;
  DString Datum;
  bool Importa_Dem = false;
  bool Limpia_Huecos = false;
  void Lee(const char* texto);
};

// The road below the window, installed by the libraries that know plug-ins
// and elevation grids. Every operation runs on the main thread; the long
// ones show the progress wait dialog themselves.
struct TServiciosDescargaMapa {
  // Installs or updates the entry's plug-ins (not-exact mode) as a slow
  // process; false with the reason.
  bool (*Comprueba_PlugIns)(const TMapaDownload& mapa, DString& error) = nullptr;
  // The download through the entry's plug-in, its import script, the save
  // dialog and the moves; true with the file to open.
  bool (*Descarga_PlugIn)(const TMapaDownload& mapa, const TRectCoord& zona, double metros_pixel,
                          DString& fichero) = nullptr;
  // One plug-in checked in exact mode (downloaded again); false with the reason.
  bool (*Verifica_PlugIn)(const char* nombre, int32_t version, DString& error) = nullptr;
  // The extent and scale of a map file or address into the entry.
  bool (*Calcula_Extremos)(const char* mapa, TMapaDownload& entrada, DString& error) = nullptr;
};
// The installed services (null members when nothing installed them).
const TServiciosDescargaMapa& Servicios_Descarga_Mapa();
void Pon_Servicios_Descarga_Mapa(const TServiciosDescargaMapa& servicios);

// The statistics call of an entry: fetched from [Internet] Download_Server,
// its answer and any failure ignored. A MAPLIST entry sends its IdMapa (-1).
void Envia_Estadistica(const TMapaDownload& mapa, const TRectCoord& zona);

// Sends the statistics call, then opens the entry's URL in the browser when
// it is a web page (Es_Pagina_Web_Mapa); anything else opens nothing.
void Abre_Web_Mapa(const TMapaDownload& mapa, const TRectCoord& zona);

// Obtains an entry (web page, address or plug-in download). True with the
// file or address to open.
bool Descarga_Entrada_Mapa(const TMapaDownload& mapa, const TRectCoord& zona, double metros_pixel,
                           DString& fichero);
