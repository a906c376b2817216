#pragma once
// MLR receivers in their binary packet mode. The receiver speaks NMEA at 4800
// baud; for a bulk download of its track log or waypoints a "$PMLR,24,02"
// sentence switches it to binary packets at a higher rate, and the return to
// NMEA mode brings the port back to 4800. A packet is a 6-byte header (0x8B,
// number, kind 'T', 'W' or 'R', version, then "DE", "FI" or 0 and a record
// count) and, for data, big-endian records. Routes come as NMEA sentences;
// uploaded waypoints are read back and checked.
#include <cstdint>
#include <string>

#include "Protocolo_mlr_nmea.h"

class TPuntVol;
class TBaliza;

// One raw record of a data packet: 18 bytes of a track point, 22 of a waypoint.
class TDatoMLR {
 public:
  explicit TDatoMLR(std::string bytes) : Bytes(std::move(bytes)) {}
  // Time from 1980-01-06 UTC, position converted from WGS 84, altitude into
  // the barometric or the GPS altitude, segment start and satellites.
  void A_Punto_Track(TPuntVol& p, bool barometrica) const;
  void A_Baliza(TBaliza& b) const;
  std::string Bytes;
};

// The 24-bit altitude field in decimetres: negative when bit 19 is set.
int32_t Altitud_MLR(const uint8_t* b);

class TPaqueteMLR {
 public:
  enum { INICIO = 1, DATOS = 2, FIN = 3 };
  int Numero = 0;
  char Tipo_Datos = 0;
  int Version = 0;
  int Tipo_Mensaje = 0;
  VectorP<TDatoMLR> Datos{30, 30, true};

  // Reads one packet; with `resincroniza` noise before the start byte is
  // skipped. Throws TErrorPr.
  void Lee(TPuertoCom* puerto, TCancela cancela, bool resincroniza);
  // Packets until the start packet of that kind (noise allowed before the first).
  void Espera_Inicio(TPuertoCom* puerto, char tipo, TCancela cancela);
  DString Texto() const;

 private:
  void Lee_Marca(TPuertoCom* puerto, const std::string& cabecera, const char* marca);
  void Lee_Datos(TPuertoCom* puerto, const std::string& cabecera);
};

class TProtocoloMLR : public TProtocolo_MLR_Nmea {
 public:
  TProtocoloMLR() : TProtocolo_MLR_Nmea("MLR", "MLR") {}
  TProtocolo* Clona() const override { return new TProtocoloMLR(*this); }

  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool flag,
                     int track) override;
  void Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto, TCancela cancela) override;
  void Apaga(TPuertoCom*) override;
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Recibir_Balizas(TPuertoCom* puerto) override;
  bool Puede_Recibir_Rutas() override { return true; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }

  // The rate the binary mode runs at, from the configured one.
  virtual int Ajusta_Baudios(int baudios);
  // Whether one failed packet may be read again during a track download.
  virtual bool Reintenta_Paquete(int /*puntos*/) { return false; }
  // The port at the rate (4800 stays as it is), emptied; the milliseconds spent.
  unsigned Cambia_Baudios(TPuertoCom* puerto, int baudios);

  bool Altitud_Barometrica = false;
  std::string Identificacion;  // of the last identification

 protected:
  TProtocoloMLR(const char* nombre, const char* codigo) : TProtocolo_MLR_Nmea(nombre, codigo) {}
  TProtocoloMLR(const TProtocoloMLR& o) = default;
};

void Registra_Protocolo_MLR();
