#pragma once
// An APRS receiver (a radio modem or TNC in monitor mode) on a serial line:
// every packet line names a station and may carry its position; a position
// becomes the live record of that station. Receive-only: every transfer is
// refused with "NOP".
#include "Protocolo_terminal.h"

class TProtocolo_APRS : public TProtocolo_Terminal {
 public:
  TProtocolo_APRS() : TProtocolo_Terminal("APRS", 0, 500, nullptr) {}
  TProtocolo* Clona() const override { return new TProtocolo_APRS(*this); }

  // A 300 ms read-interval time-out, DTR and RTS up; no identification.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  void Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                        int) override {}
  // Lines until one gives a position (true), an NMEA payload fails (false
  // with the parser's error) or the monitor is cancelled. Without a monitor,
  // a round of reads that brings nothing ends the wait.
  bool Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor, bool repetir,
                             TErrorPr& error, TEventoGPS* evento) override;
  // One line into the record: 1 a position, 0 none, -1 an NMEA payload that
  // failed (error set).
  int Decodifica(const char* linea, TDatosGPSActual& d, const TAjustesPuertoNMEA& ajustes, TErrorPr& error);

  void Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela, bool, int) override;
  void Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override;
  void Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override;
  void Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) override;
  void Recibe_Rutas(TEventoGPS*, VectorP<TRuta>&, TPuertoCom*, TCancela) override;
  void Apaga(TPuertoCom*) override;
  void Opciones_Puertos_Aux(bool& datum, bool& geoide) override {
    datum = true;
    geoide = false;
  }
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Dar_Hora() override { return false; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }

  static constexpr int INTENTOS_LECTURA = 8;
  static constexpr int LONGITUD_MINIMA = 7;  // shorter lines are noise

 protected:
  TProtocolo_APRS(const TProtocolo_APRS& o) = default;
};

// Puts the APRS protocol in the protocol list's registry (start-up).
void Registra_Protocolos_APRS();
