#pragma once
// The live fix that device sentences update: position, altitude, time and the
// values a receiver reports with them. Speeds are in metres per second and
// angles in radians clockwise from north; -1 (or -9999 for altitudes) is
// "not known".
#include "Dstring.h"
#include "Punt_coords.h"
#include "Temps.h"

struct TDatosGPSActual {
  TPuntoCoord Coord{TPuntoCoord::Longitud_Indefinida, 0, -9999.f};
  float Alt_GPS = -9999.f;
  TTempsUTC Hora;
  bool Hora_Recibida = false;
  bool Fix = false;
  bool Diferencial = false;
  int Satelites = -1;
  double HDOP = -1;
  double Velocidad = -1;
  double Rumbo = -1;
  // Text 1 is the last position sentence's body.
  DString Textos[8];
  DString Id_Movil;     // the station or mobile that sent the position
  DString Comentario;   // what a packet carries after its position
  DString Texto_Crudo;  // the whole line that gave the position
  // Set by readers of recorded logs: a sentence without a date leaves the date
  // unset instead of taking today's from the clock.
  bool Sin_Reloj = false;

  bool Posicion_Valida() const { return Coord.Es_Valida_Grados(); }
};

// What the position readers take from the port configuration.
struct TAjustesPuertoNMEA {
  int Datum = 0;               // of the sentences' positions (0 = WGS 84, -1 = configured)
  double Offset_Altitud = 0;   // metres added to GGA altitudes
  bool Corrige_Geoide = false; // subtract the geoid height from GGA altitudes
};
