#pragma once
// Outgoing NMEA sentences, the port they are written to and the transfer
// sink that hears about progress: the least the polyline upload needs. The
// serial-port layer implements TPuertoDispositivo; tests use a port in memory.
#include <string>
#include <vector>

#include "Dstring.h"

class TPuntoCoord;
class TPolilineaCoords;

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

// The error a device protocol raises.
struct TErrorPr {
  DString Texto;
  bool Reintentable = false;
};

// The code of the progress event raised per polyline vertex sent.
inline constexpr int EVENTO_ENVIO_VERTICE = 0x1638;

class TComandaNMEA {
 public:
  std::vector<std::string> Campos;
  // "$", the fields joined by ",", "*", the checksum as two upper-case
  // hexadecimal digits, CR LF.
  void Compone_Linea(DString& out) const;
  // Exclusive OR of the bytes (unsigned); a negative length takes the whole text.
  static int Checksum(const char* texto, int longitud);
  // Degrees as "ddmm.mmm" (latitude) or "dddmm.mmm" and the hemisphere letter.
  static void Escribe_Angulo(double grados, std::string& numero, std::string& hemisferio, bool latitud);
};

class TComandaNMEA_Tx : public TComandaNMEA {
 public:
  explicit TComandaNMEA_Tx(const char* tipo) { Campos.push_back(std::string("GP") + tipo); }
  // A WPL sentence carrying one polyline vertex: position, then the name
  // "EEEEEEF" + "C" for the first vertex or "A" for the others.
  void Desde_Coord_WPL(const TPuntoCoord& c, bool primero);
};

// Sends the vertices of a polyline as WPL sentences, one every 500 ms, with a
// progress event after each; a set cancel flag raises TErrorPr and the rest
// is not sent. A port that refuses a write raises TErrorPr too.
void Envia_WPL(TSumideroTransferencia* sumidero, const TPolilineaCoords& polilinea, TPuertoDispositivo& puerto,
               const volatile bool* cancelar);
