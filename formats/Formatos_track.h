#pragma once
// Tracks read from the files of other instruments and programs: heart-rate
// monitors (HRM and their CSV export), NMEA logs, APRS logs and MapSource
// text exports. Every reader appends to the track it is given, names the
// track after the file and marks it new (saving asks for a name); a file that
// cannot be opened gives the language's "cannot open" text with its name.
#include "Dstring.h"
#include "Vol_gps_formatos.h"

class TVolGPS;
class TPuntVol;

// The place of points that carry no position of their own (heart-rate
// samples): UTM zone 31T, 500000 E, 4500000 N.
void Pon_Posicion_Fija(TPuntVol& p);

// Merges a point into the track's last point of the same time: speed, course,
// altitudes and satellites fill what the last point lacks, and a fix in
// either counts. False (nothing done) when the track is empty or the times
// differ.
bool Fusiona_Punto_Igual_Tiempo(TVolGPS& vol, const TPuntVol& p);

// Polar HRM: header keys Date, StartTime and Interval up to "[HRData]", then
// one sample a line (its first integer is the heart rate).
bool Lee_HRM(TVolGPS& vol, const DString& fichero, DString& error);

// A heart-rate CSV export: the date on the fourth line, samples "seconds,rate"
// from the seventh line up to "END".
bool Lee_CSV_Pulso(TVolGPS& vol, const DString& fichero, DString& error);

// An NMEA log: position sentences (GGA, RMC, GLL) and Magellan track sentences
// become points; sentences of the same time merge into one point. A damaged
// sentence (bad structure or checksum, unreadable position) is skipped and
// counted in descartadas; the read fails only when the file holds sentences
// and none of them could be read.
bool Lee_NMEA(TVolGPS& vol, const DString& fichero, DString& error, int* descartadas = nullptr);

// An APRS receiver's log: every packet line with a position becomes a point
// (at the time of reading: the packets carry none of their own), an NMEA
// payload with its own time. Lines whose NMEA payload is damaged are skipped
// and counted; the read fails only when none of the lines could be read.
bool Lee_APRS(TVolGPS& vol, const DString& fichero, DString& error, int* descartadas = nullptr);

// A MapSource text export read as a track (its segments and track points).
bool Lee_TXT(TVolGPS& vol, const DString& fichero, DString& error);

// Subtracts 13 seconds from every point's time (receivers that report GPS
// time instead of UTC).
void Resta_Segundos_GPS(TVolGPS& vol);
