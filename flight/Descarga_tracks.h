#pragma once
// Flights whose track lives on the track server: the download of a flight's
// track (the IGC entry of a zip, or the IGC file itself) and the name of the
// server's per-country, per-activity logbook.
//
// The addresses are gps.ini settings of section [Logbook], empty by default;
// while one is empty nothing is fetched and the track reads as missing:
//   Track_Server_Url       the base address, ending in "/trailhub/"
//   Track_Server_Host      the server that answers "/trailhub/extern.dat"
//   Server_Logbooks_Folder the folder of the server's logbooks
#include "Dstring.h"

class TCabeceraVol;
class TBasedatosLogbook;
class TVolGPS;

namespace descarga_tracks {
// The text that names this installation to the track server.
const char* Identificacion_Cliente();
DString Direccion_Base();
DString Servidor_Externos();
DString Carpeta_Libros();
}  // namespace descarga_tracks

// Fetches the flight's track (its "UrlServer" address under the base) into
// `datos` as IGC text, format "IGC". A database with its own address uses
// that address and the server's external-track service; a progress text
// (batch recomputation) skips that service's request. False with a text.
bool Descarga_Track_Vuelo(const TCabeceraVol& vuelo, const TBasedatosLogbook* db, const char* progreso,
                          DString& datos, DString& formato, DString& error);

// The server logbook of a country and of the track's activity (its glider
// type): folder + country + "_" + code + ".mdb", blanks as "_". False when
// the activity is none of the known ones.
bool Nombre_Libro_Actividad(DString& fichero, const char* pais, const TVolGPS& track);
