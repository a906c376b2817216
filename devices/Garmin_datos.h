#pragma once
// The value encodings every Garmin record shares: Garmin time (seconds since
// 1989-12-31 00:00:00 UTC), semicircle positions in WGS 84 with the datum
// conversion, fixed-width and variable character fields, the track colour
// index; and the record object with the table of record sizes. Records are
// little-endian byte arrays without padding; a new buffer is all zeros, so no
// byte a writer leaves unset carries stale memory to a device.
#include <cstdint>

#include "Dstring.h"
#include "Garmin_enlace.h"

class TTemps;
class TPuntoCoord;

inline constexpr int64_t SEGUNDOS_1970_A_GARMIN = 631065600;

int32_t Segundos_Garmin(const TTemps& t);
void Temps_de_Segundos_Garmin(int32_t segundos, TTemps& t);

int32_t Grados_a_Semicirculos(double grados);
double Semicirculos_a_Grados(int32_t semicirculos);

// Latitude then longitude in semicircles of WGS 84. A failed datum conversion
// throws its text as a retriable TErrorPr.
void Coord_a_Posicion_Garmin(int32_t* lat_lon, const TPuntoCoord& c);
// False (the coordinate left as it was) when the conversion fails or the
// result is out of range.
bool Posicion_Garmin_a_Coord(int32_t lat, int32_t lon, TPuntoCoord& c);

// Cut at the first '.', upper case, padded with blanks, no terminator.
void Str_a_Garmin_Fijo(char* campo, int ancho, const DString& texto);
DString Garmin_Fijo_a_Str(const char* campo, int ancho);
// Two texts and two empty ones, each with its NUL; the bytes used.
int Str_a_GarminVarios(char* out, int espacio, const DString& primero, const DString& segundo);
// Reads up to `n` bytes: strings cut by the end of the data read as empty.
void GarminVarios_a_Str(const char* in, int n, DString* primero, DString* segundo);

// Colours are 0x00BBGGRR.
uint32_t Color_de_Indice_Garmin(unsigned indice);
unsigned Indice_Garmin_de_Color(uint32_t color);

class TObjetoGarmin {
 public:
  explicit TObjetoGarmin(int tipo) : Tipo(tipo) {}
  TDatosLen Datos;
  int32_t Tipo;

  void Asigna_Datos(const TDatosLen& d) { Datos = d; }
  // Throws "Estructura Garmin desconocida D<tipo>" for a type not in the table.
  static void Tamanyo_Estructura(int tipo, int& fijo, int& variable);
};
