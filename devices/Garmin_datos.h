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
class TBaliza;
class TRuta;
class TVolGPS;
class TPuntVol;
struct TDatosGPSActual;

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
  // Throws "Unknown Garmin structure D<tipo>" (in the user's language) for a
  // type not in the table.
  static void Tamanyo_Estructura(int tipo, int& fijo, int& variable);

  // The record layouts (Garmin_registros.cpp). A reader given fewer bytes
  // than its layout's fixed part throws its own unknown-structure text and
  // reads nothing; a writer replaces the buffer. Device strings are
  // Windows-1252 on the wire.
  void Lee_Baliza(TBaliza& b) const;
  void Escribe_Baliza(const TBaliza& b);
  void Lee_Cabecera_Ruta(TRuta& r) const;
  void Escribe_Cabecera_Ruta(const TRuta& r);
  void Escribe_Enlace_Ruta();
  // A received link says nothing the route needs: accepted and dropped.
  void Lee_Enlace_Ruta() const {}
  void Lee_Punto_Track(TPuntVol& p) const;
  void Escribe_Punto_Track(const TPuntVol& p);
  void Lee_Cabecera_Track(TVolGPS& v) const;
  // Also the lap (906), course (1006) and course lap (1007) records.
  void Escribe_Cabecera_Track(TVolGPS& v);
  // The 24-byte course point, whatever the object's type.
  void Escribe_Punto_Curso(uint16_t curso, const TTemps& hora, int32_t tipo_punto, const DString& nombre);
  void Lee_Fecha(TTemps& t) const;
  void Escribe_Fecha(const TTemps& t);
  // Almanac records are accepted and not interpreted.
  void Lee_Almanaque() const;
  // 800: position, velocity and time; 800114: the satellite channels.
  void Lee_PVT(TDatosGPSActual& d) const;
};

// The program's own type number of the satellite record (packet id 114).
inline constexpr int32_t TIPO_SATELITES_GARMIN = 800114;
