#pragma once
// APRS packet lines (SOURCE>DESTINATION,PATH:PAYLOAD) as a receiver in monitor
// mode prints them: the station's position in the uncompressed, timestamped,
// object, compressed and Mic-E forms, or an NMEA sentence carried as payload.
#include "Nmea_tx.h"

struct TDatosGPSActual;

// What one line gave.
enum class TResultadoAPRS { Sin_Posicion, Posicion, Error };

// Decodes one line into the record: the callsign becomes its mobile name and
// its time the computer's clock (an NMEA payload brings its own time). With a
// position, the fix flag tells whether it is away from 0 N 0 E, and the
// comment and raw texts are set. Error (with the parser's text) only for an
// NMEA payload that does not parse or whose checksum is wrong. Positions are
// converted to the configured datum from the datum index given.
TResultadoAPRS Decodifica_Linea_APRS(const char* linea, TDatosGPSActual& d, TErrorPr& error, int datum = 0);
