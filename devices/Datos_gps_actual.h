#pragma once
// The live fix that device sentences update: position, altitude, time, the
// satellites and the values of extra sensors (vario, barometric altitude,
// airspeed, temperature, wind, water, depth, heading), and the list in which
// a protocol hands back the records of one poll. Speeds are in metres per
// second, angles in radians clockwise from north, temperatures in kelvin;
// -1 (or -9999 for altitudes) is "not known".
#include "Dstring.h"
#include "Punt_coords.h"
#include "Temps.h"
#include "Vectorq.h"

class TPuntVol;

// The texts of a record (TDatosGPSActual::Textos).
enum : int {
  TEXTO_ALERTA = 0,        // alarm event of a live-tracking service
  TEXTO_SENTENCIA = 1,     // the last position sentence's body
  TEXTO_MOVIL = 2,         // free text sent with a mobile's fix (GGAM field 18)
  TEXTO_BANDERA_MOVIL = 3, // GGAM field 20
  TEXTO_SATS_VISTA = 4,    // the GSV sentences of the current cycle, joined
  TEXTO_SATS_ACTIVOS = 5,  // the last GSA sentence
  TEXTO_DISPOSITIVO = 6,   // code of the protocol that read the record
  TEXTO_SERVICIO = 7,      // message exchanged with a live-tracking service
};

// Link states (TDatosGPSActual::Estado_Enlace).
enum : int { ENLACE_SIN_POSICION = 0, ENLACE_DATOS = 1, ENLACE_CONECTANDO = 2 };

struct TDatosGPSActual {
  TPuntoCoord Coord{TPuntoCoord::Longitud_Indefinida, 0, -9999.f};
  float Alt_GPS = -9999.f;
  TTempsUTC Hora;
  bool Hora_Recibida = true;
  bool Fix = false;
  bool Diferencial = false;
  int Satelites = -1;
  double HDOP = 0;
  double Velocidad = -1;
  double Rumbo = -1;
  DString Textos[8];
  DString Id_Movil;     // the station or mobile that sent the position; empty for one's own
  DString Comentario;   // what a packet carries after its position
  DString Texto_Crudo;  // the whole line that gave the position
  // Set by readers of recorded logs: a sentence without a date leaves the date
  // unset instead of taking today's from the clock.
  bool Sin_Reloj = false;

  int Estado_Enlace = ENLACE_CONECTANDO;
  bool Ultimo_Movil = true;  // the newest record of its mobile in a poll
  bool Vivo = true;          // a live position (a service clears it on older track points)
  int Tiempo_Espera = 0;     // milliseconds spent reading the line

  // Instrument block. Values named by number are raw vendor values that only
  // whole-record copies carry.
  double Vario = 0;
  double Valor_2 = 0;
  double Alt_Baro = 0;
  double Valor_4 = 0;
  double Vel_Aire = 0;
  double Temperatura = 0;
  double Valor_7 = 0, Valor_8 = 0, Valor_9 = 0;
  double Vel_Viento = 0;
  double Ang_Viento = 0;  // 0 to 2 pi, positive to starboard
  double Valor_12 = 0;
  double Valor_13 = 0;
  double Rumbo_Proa = -1;  // true heading
  double Vel_Agua = 0;
  double Temp_Agua = 0;
  double Profundidad = 0;
  double Vel_Viento_Rel = 0;
  double Ang_Viento_Rel = 0;
  bool Hay_Vario = false;
  bool Hay_Valor_2 = false;
  bool Hay_Alt_Baro = false;
  bool Hay_Vel_Aire = false;
  bool Hay_Temperatura = false;
  bool Reserva = false;
  bool Hay_Viento = false;
  bool Bandera_Valor_12 = false;
  bool Hay_Valor_13 = false;
  bool Hay_Vel_Agua = false;
  bool Hay_Temp_Agua = false;
  bool Hay_Profundidad = false;
  bool Hay_Viento_Rel = false;
  bool Hay_Rumbo_Proa = false;

  bool Posicion_Valida() const { return Coord.Es_Valida_Grados(); }
  // Position, time, satellites, speed, altitudes, course and the instrument
  // values that are valid into a track point; the record is not changed.
  void A_Punto_Track(TPuntVol& p) const;
};

// The records of one poll, the newest last; never empty after construction.
class TVecDatosGPSActual : public VectorP<TDatosGPSActual> {
 public:
  TVecDatosGPSActual();
  TDatosGPSActual& Ultimo() { return Elem(Num_Elems() - 1); }
  // Deletes every record but the first.
  void Deja_Primero();
  // Marks the newest live record of each mobile (on equal times the later one
  // in the list) and clears the mark on all others.
  static void Marca_Ultimos(TVecDatosGPSActual& lista);
};

// What the position readers take from the port configuration, and the live
// reading settings of [TiempoReal].
struct TAjustesPuertoNMEA {
  int Datum = 0;               // of the sentences' positions (0 = WGS 84, -1 = configured)
  double Offset_Altitud = 0;   // metres added to GGA altitudes
  bool Corrige_Geoide = false; // subtract the geoid height from GGA altitudes
  // "Comanda_NMEA_MovingMap": the one position sentence accepted ("GGA",
  // "RMC", "GLL"), empty for any.
  char Comanda_MovingMap[8] = "";
  bool Usa_Checksum = true;    // "Use_Checksum_NMEA": unconfirmed sentences are ignored
};
