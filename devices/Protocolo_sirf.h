#pragma once
// Receivers with a SiRF chipset that talk the SiRF binary protocol instead of
// NMEA. Only identification and live data: message 2 gives the earth-centred
// position, the fix and the GPS time, message 4 the satellites, written as
// the "$QORSIRFGSV" text that the sky view reads. Nothing is transferred.
#include <cstdint>

#include "Protocolo.h"

class TRscombase;

// One packet: A0 A2, big-endian length (at most 500), payload, checksum (read,
// not checked), B0 B3. The payload's first byte is the message id.
struct TPaqueteSirf {
  uint16_t Longitud = 0;
  DString Datos;  // the payload as bytes

  static constexpr int ESPERA_MS = 2000;     // every read
  static constexpr int MAX_BYTES_AJENOS = 500;
  static constexpr int MAX_LONGITUD = 500;

  int Id_Mensaje() const { return Longitud > 0 ? uint8_t(Datos.Texto()[0]) : -1; }
  // True when a whole packet came; false with the error set otherwise.
  bool Lee(TRscombase& puerto, TErrorPr& error);
  // Message 2 into the record (ignored below 41 bytes). `ahora` picks the
  // 1024-week era of the GPS week: the one nearest that time (seconds since 1970).
  void A_Posicion(TDatosGPSActual& d, double ahora) const;
  // Message 4 into the record's satellite texts (ignored below 185 bytes).
  void A_Satelites(TDatosGPSActual& d) const;
};

// Seconds since 1970 of a GPS week (modulo 1024) and time of week in
// hundredths, in the 1024-week era nearest `ahora`.
double Segundos_Semana_GPS(int semana, uint32_t centesimas, double ahora);

class TProtocolo_Sirf : public TProtocolo {
 public:
  TProtocolo_Sirf() : TProtocolo("Sirf", "Sirf") {}
  TProtocolo* Clona() const override { return new TProtocolo_Sirf(*this); }

  // Reads packets until one comes, the cancel flag is set or (without
  // `esperar`) the first failure; "Sirf" on success.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  // "Sirf"; unless `esperar` (nothing to read), one packet in four attempts
  // or the beep and the read error thrown.
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  // Packets until a message 2 fills the last record; satellites on the way.
  bool Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor, bool repetir,
                             TErrorPr& error, TEventoGPS* evento) override;
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Puede_Tiempo_Real() override { return true; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Recibe_Balizas_Con_Vuelo() override { return true; }

  static constexpr int INTENTOS_VERSION = 4;
  static constexpr int INTENTOS_POSICION = 3;
  static constexpr int MAX_PAQUETES_SIN_POSICION = 50;

 protected:
  TProtocolo_Sirf(const TProtocolo_Sirf& o) = default;
};

// Puts the SiRF protocol in the protocol list's registry (start-up).
void Registra_Protocolos_Sirf();
