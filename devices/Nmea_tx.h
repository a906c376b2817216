#pragma once
// Outgoing NMEA sentences, the port they are written to and the transfer
// sink that hears about progress: the least the polyline upload needs. The
// serial-port layer implements TPuertoDispositivo; tests use a port in memory.
#include <string>
#include <vector>

#include "Cancela.h"
#include "Dstring.h"
#include "Error_prot.h"

class TPuntoCoord;
class TPolilineaCoords;
class TPuntVol;
class TBaliza;
class TBalizas;
class TRuta;
class TTemps;
struct TDatosGPSActual;
struct TAjustesPuertoNMEA;

// The port of a device connection.
class TPuertoDispositivo {
 public:
  virtual ~TPuertoDispositivo() = default;
  // Writes the bytes of a text; false when the port refused them.
  virtual bool Escribe(const char* texto) = 0;
  // Waits between sentences that a slow receiver must take one at a time.
  virtual void Espera(int ms);
};

// Who follows a transfer: progress events with their code and argument.
class TSumideroTransferencia {
 public:
  virtual ~TSumideroTransferencia() = default;
  virtual void Evento(int codigo, int argumento) = 0;
};

// The code of the progress event raised per polyline vertex sent.
inline constexpr int EVENTO_ENVIO_VERTICE = 0x1638;

class TComandaNMEA {
 public:
  // A sentence being built: the address first.
  std::vector<std::string> Campos;

  // A received sentence (TComandaNMEA_Rx::Analiza): the address as it came,
  // the type (the address without its first two characters when it has four
  // or more), everything after the '$' as received, and the fields split at
  // every ',' with empty ones kept (field 0 is the address).
  DString Direccion;
  DString Tipo;
  DString Cuerpo;
  std::vector<std::string> Palabras;
  bool Hay_Checksum = false;         // a well-formed "*hh" came with it
  bool Checksum_Confirmado = false;  // ... and it matched
  int Checksum_Calculado = 0;

  int Num_Palabras() const { return int(Palabras.size()); }
  // Field i, or "" beyond the last one.
  const char* Palabra(int i) const { return i >= 0 && i < Num_Palabras() ? Palabras[size_t(i)].c_str() : ""; }

  // "$", the fields joined by ",", "*", the checksum as two upper-case
  // hexadecimal digits, CR LF.
  void Compone_Linea(DString& out) const;
  // Exclusive OR of the bytes (unsigned); a negative length takes the whole text.
  static int Checksum(const char* texto, int longitud);
  // Degrees as "ddmm.mmm" (latitude) or "dddmm.mmm" and the hemisphere letter.
  static void Escribe_Angulo(double grados, std::string& numero, std::string& hemisferio, bool latitud);
  // "ddmm.mmm" (any number of degree digits) and its hemisphere: false without
  // a '.'; 'S' and 'W' negate.
  static bool Lee_Angulo(const char* numero, const char* hemisferio, double& grados);
  // Fields i..i+3 (latitude, N/S, longitude, E/W) into the coordinate, keeping
  // its altitude, converted from the datum (-1: already the configured one).
  bool Lee_Coordenada(TPuntoCoord& c, int i, int datum) const;
  // Appends latitude, N/S, longitude, E/W of the coordinate, converted from the
  // configured datum to the given one (-1: none).
  void Escribe_Coordenada(const TPuntoCoord& c, int datum);
  // hhmmss.ss into the time of day; a date field ddmmyy, when not empty, sets
  // the date (year 2000 + yy). An empty time field sets the time to now.
  // False, the time untouched, for a field out of range or a day that is no
  // calendar day.
  static bool Lee_Hora(const char* hora, TTemps& t, const char* fecha);
  // "hhmmss" of the time, seconds truncated.
  static void Escribe_Hora(const TTemps& t, std::string& out);

  // Magellan track sentences: fields 1-10 of a "PMGNTRK" from a point
  // (position on WGS 84), and a point from a received one. Lee_PMGNTRK throws
  // the protocol error "NMEA-Mag: " and the language text of a bad PMGNTRK for too few
  // fields and "NMEA-Mag: Position syntax Error" for an unreadable position.
  void Escribe_PMGNTRK(const TPuntVol& p);
  void Lee_PMGNTRK(TPuntVol& p) const;

  // Magellan route transfers: a "PMGNWPL" sentence of a waypoint (position
  // on WGS 84, altitude in metres, name without accents in upper case,
  // description, icon code), and the "PMGNRTE" sentence naming the route's
  // waypoints (message count and number given): the route-file form with
  // the route name and "a" icon fields, and the device form with the names only.
  void Escribe_PMGNWPL(const TBaliza& b);
  void Desde_Ruta_PMGNRTE(TRuta& r, int total, int numero);
  void Escribe_PMGNRTE(const TRuta& r, int total, int numero);

  // MLR sentences (positions in the configured datum): a GPWPL waypoint whose
  // last field packs the name (6 characters), the symbol letter and the
  // description; a GPRTE sentence of up to five waypoint names (sentence
  // index i carries waypoints 5i to 5i + 4).
  void Escribe_WPL_MLR(const TBaliza& b);
  void Escribe_RTE_MLR(const TRuta& r, int total, int indice);
  // Galileo instruments: PBRWPR with the name to send (17 characters) and the
  // altitude "%04d".
  void Escribe_PBRWPR(const TBaliza& b);
  // The name sent for a waypoint by [Balizas] "Mode_Sending_Names": 1 the
  // name, 2 the description, else both.
  static DString Nombre_Envio(const TBaliza& b);

  // Standard position sentences into the live record; false for too few
  // fields or an unreadable position (the record may be partly updated).
  bool Lee_GGA(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const;
  bool Lee_RMC(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const;
  bool Lee_GLL(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const;
  bool Lee_VTG(double& velocidad, double& rumbo) const;

  // The program's own GGA of a mobile: GGA, then speed (knots), course
  // (degrees), mobile identifier, text, time (days since 1899-12-30) and flag
  // in fields 15-20. False for fewer than 13 fields or, when the settings ask
  // for checksums, an unconfirmed one.
  bool Lee_GGAM(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const;
  // Instrument sentences; false for too few fields. VWR and VWT: angle in
  // radians 0..2 pi, positive to starboard.
  bool Lee_Viento(double& velocidad, double& angulo) const;
  bool Lee_MTW(double& temperatura) const;
  bool Lee_VHW(double& velocidad) const;
  bool Lee_DBT(double& profundidad) const;
  bool Lee_HDT(double& rumbo) const;
  bool Lee_Instrumento_D(TDatosGPSActual& d) const;
  bool Lee_Instrumento_d(TDatosGPSActual& d) const;
  bool Lee_VABD(TDatosGPSActual& d) const;
  // A WPL sentence as the position of the mobile it names.
  void Lee_Posicion_WPL(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes) const;
  // GSV sentences are joined into the satellites-in-view text (restarted when
  // the previous sentence was no GSV); a GSA replaces the active-satellites text.
  void Anota_Satelites(TDatosGPSActual& d, const char* tipo_anterior) const;
  // GGA, RMC (as the moving-map setting allows) and GGAM into the record; GSV
  // and GSA into its satellite texts. True when a position was read.
  bool Analiza_Posicion(TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes, const char* tipo_anterior) const;
  // Metres of a pressure in hPa, clamped to -300..9999.
  static double Altitud_Presion(double hpa);

  // A GGA (or with "GGAM" the program's own GGAM) sentence of a live record,
  // position in the configured datum.
  void Escribe_GGA(const char* tipo, const TDatosGPSActual& d);
};

// A received sentence.
// A device's error: its tag ("NMEA-Mag"), ": " and text n of the
// [Comunicaciones] section of the language file, in the user's language.
DString Texto_Error_Nmea(const char* equipo, int n);

class TComandaNMEA_Rx : public TComandaNMEA {
 public:
  // Parses the text from its first '$': fields, and the checksum when a '*'
  // follows. A checksum that does not match is not a parse failure (see
  // Checksum_Confirmado). False, with a retriable error, without a '$' or with
  // a malformed checksum part; never throws.
  bool Analiza(const char* texto, TErrorPr& error);
  // Received waypoint, route and track point sentences. They throw TErrorPr:
  // retriable with the sentence body as detail for too few fields or an
  // unreadable position; not retriable when a route names a waypoint that is
  // not in the list. A route takes copies of the named waypoints.
  void Lee_PMGNWPL(TBaliza& b) const;
  void Lee_PMGNRTE(TRuta& r, const TBalizas& lista, int& total, int& numero, int formato) const;
  void Lee_WPL_MLR(TBaliza& b) const;
  void Lee_Punto_Track_MLR(TPuntVol& p, int& numero) const;
  void Lee_RTE_MLR(TRuta& r, const TBalizas& lista, int& total, int& numero) const;
  void Lee_PBRWPS(TBaliza& b) const;
};

// A sentence to the Galileo family of instruments: address "PBR" + type.
class TComandaNMEA_Tx_Galileo : public TComandaNMEA {
 public:
  explicit TComandaNMEA_Tx_Galileo(const char* tipo) { Campos.push_back(std::string("PBR") + tipo); }
};

class TComandaNMEA_Tx : public TComandaNMEA {
 public:
  explicit TComandaNMEA_Tx(const char* tipo) { Campos.push_back(std::string("GP") + tipo); }
  // A WPL sentence carrying one polyline vertex: position, then the name
  // "EEEEEEF" + "C" for the first vertex or "A" for the others.
  void Escribe_Posicion_MLR(const TPuntoCoord& c, bool primero);
  // A WPL sentence of a waypoint: position in the configured datum and the
  // name in plain upper case.
  void Escribe_WPL(const TBaliza& b);
};

// Sends the vertices of a polyline as WPL sentences, one every 500 ms, with a
// progress event after each; a set cancel flag raises TErrorPr and the rest
// is not sent. A port that refuses a write raises TErrorPr too.
void Envia_WPL(TSumideroTransferencia* sumidero, const TPolilineaCoords& polilinea, TPuertoDispositivo& puerto,
               TCancela cancelar);
