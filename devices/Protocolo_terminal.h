#pragma once
// The base of the protocols whose devices talk in text lines: NMEA receivers,
// the Silva instruments and most brand protocols. It waits for a device to
// start talking, cuts lines out of the port's pending bytes (whatever a read
// brings beyond a line stays pending, so no byte is lost between calls), and
// answers live queries by handing NMEA lines to the sentence readers until
// one gives a position. Reads return the moment a line end is in.
//
// The flags, the last depth and the counters belong to this object, which is
// one connection's copy: they carry over from one query to the next within
// the connection, and a new connection starts from the constructor's values.
#include <atomic>
#include <string>

#include "Protocolo.h"

class TPuertoCom;
class TRscombase;
class TComandaNMEA_Rx;

// "Log NMEA sentences": the line protocols log what they receive (the main
// window switches it; off at start).
extern std::atomic<bool> Log_Sentencias_NMEA;

// The [TiempoReal] and [Com] settings of live NMEA reading, read from gps.ini
// (defaults without a configuration).
struct TAjustesLecturaNMEA {
  int Timeout_NMEA = 2000;        // [Com] "Comm_NNEA_Timeout", ms for a whole line
  bool Registra_Todo = false;     // [Com] "Comm_Register_All"
  int Max_Sin_Posicion = 50;      // [TiempoReal] "Num_Mensajes_NMEA_Error"
  static TAjustesLecturaNMEA Lee();
};
// The port's reader settings with the [TiempoReal] "Comanda_NMEA_MovingMap"
// and "Use_Checksum_NMEA" of gps.ini.
TAjustesPuertoNMEA Ajustes_Tiempo_Real(const TAjustesPuertoNMEA& puerto);

inline constexpr const char* TEXTO_NO_NMEA =
    "Error: Receiving no-nmea bytes. Perhaps the GPS is using an other protocol.";

class TProtocolo_Terminal : public TProtocolo {
 public:
  // inicio: the start character of a line, 0 for none; timeout_respuesta in ms.
  TProtocolo_Terminal(const char* nombre, char inicio, int timeout_respuesta, const char* codigo);

  // Empties the pending bytes and, except for the sending commands, waits in
  // reads of 300 ms until the device sends something.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  // Lines until one gives a position; false with the error otherwise.
  bool Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor, bool repetir,
                             TErrorPr& error, TEventoGPS* evento) override;

  // The next line up to the end character (not included), reading with the
  // reply time-out when none is pending; without an end character the last
  // byte received ends the line. The line's length, -1 when nothing came.
  int Lee_Paquete(TRscombase& puerto, DString& linea, bool lanza, int intentos, int bytes_lectura);
  // Lee_Paquete and, for a line without '$' when asked, one more.
  int Lee_Respuesta(TRscombase& puerto, DString& linea, bool reintenta_sin_dolar, bool lanza, int intentos);
  // The next whole NMEA line, its end included: the position of the end
  // character, or -1 with the error filled (no line within the setting's time).
  int Lee_Linea_NMEA(TRscombase& puerto, DString& linea, bool bloqueante, int& transcurrido, TErrorPr& error);
  // One line into the live record: true when it gave a position.
  bool Procesa_NMEA(const char* linea, TDatosGPSActual& d, int& saltadas, DString& tipo_anterior,
                    const TAjustesPuertoNMEA& ajustes, TErrorPr& error);

  bool Acepta_GLL = true;
  bool WPL_Es_Posicion = false;
  double Ultima_Profundidad = -1;
  char Caracter_Fin = '\n';
  int Timeout_Respuesta;
  char Caracter_Inicio;
  int Lecturas = 0;
  int Lineas = 0;

 protected:
  TProtocolo_Terminal(const TProtocolo_Terminal& o);

 private:
  void Regla_Profundidad(TDatosGPSActual& d) const;
};
