#pragma once
// The file names of downloaded flights in the IGC convention: the short
// eight-character form (year digit, month, day, recorder name, flight of the
// day), the long dated form, the first free long name of today in a folder,
// and the test whether a track's name is the short form of its own day.
#include "Nom_fitx.h"

class TVolGPS;

// [Tracks] Default_IGC_Name, "xYYY" without a configuration.
DString Nombre_IGC_Base();
// The name part of `nombre` becomes the short IGC name of the flight.
void Nombre_IGC_Corto(TVolGPS& track, TStringNomFitx& nombre, int numero);
// The name part of `nombre` becomes the long IGC name of the flight.
void Nombre_IGC_Largo(TVolGPS& track, TStringNomFitx& nombre, int numero);
// The first long name of today (flights 1 to 98) that does not exist in the
// folder, with the extension given (null: ".TRK" with [Tracks]
// Default_Track_Format 1, else ".IGC"). False when one was free; true when
// all 98 exist, the name then being the 98th, which must not be written.
bool Nombre_IGC_Libre(TStringNomFitx& nombre, const char* carpeta, const char* extension = nullptr);
// The track's file name is a short IGC name of its own local start day.
bool Nombre_IGC_Corto_Coincide(TVolGPS& track);
// The track's automatic naming uses the two forms above.
void Registra_Nombres_IGC_Formato();
