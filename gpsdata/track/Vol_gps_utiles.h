#pragma once
// What commands and downloads do to whole tracks (the TVolGPS members of
// Vol_gps_utiles.cpp), and the hooks the file formats install for it.
#include <functional>

#include "Nom_fitx.h"

class TVolGPS;

// The short and the long IGC file name of a track replace the name part of
// `nombre`, for the flight number of the day. They belong to the IGC format,
// above this library, which installs them; without them the automatic name
// stays as built.
using TNombreIGCTrack = std::function<void(TVolGPS& track, TStringNomFitx& nombre, int numero)>;
void Registra_Nombres_IGC(TNombreIGCTrack corto, TNombreIGCTrack largo);

namespace vol_gps_utiles {
// Points further apart in time than this (seconds) at a segment start cut the track.
inline constexpr double Segundos_Corte = 600;
inline constexpr const char* Nombre_Registro_Activo = "ACTIVE LOG";
// A device's course name as a plain file-name part: no folders, no characters
// that file systems refuse, no leading dots or trailing blanks; may be empty.
DString Nombre_Fichero_Seguro(const char* nombre);
// The counter of automatic names (tests).
int Contador_Nombres_Automaticos();
}  // namespace vol_gps_utiles
