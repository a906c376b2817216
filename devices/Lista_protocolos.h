#pragma once
// The device protocols the program knows, in a fixed order: a protocol's
// position in the list is its protocol number, stored with each configured
// port. The list turns a port slot into its protocol (the current protocol is
// the one of slot 0, the main port). Protocols whose class is not built yet
// keep their number with a stand-in that answers the table's name, code,
// capabilities and baud rate and fails every connection and transfer with
// "Device protocol not available yet: " + its name; each protocol class
// registers itself for its number (Registra_Protocolo) before the list is
// filled.
#include <functional>

#include "Protocolo.h"
#include "Vectorq.h"

class TConfigPuerto;
class TListaPuertosCOMM;

inline constexpr int NUM_PROTOCOLOS = 25;

// Protocol numbers.
enum : int {
  PROT_AUTO = 0,
  PROT_GARMIN = 1,
  PROT_MLR = 2,
  PROT_MAGELLAN = 3,
  PROT_SUUNTO = 4,
  PROT_NMEA = 5,
  PROT_SIRF = 6,
  PROT_MUZZY = 7,
  PROT_TRACKLOGGER = 8,
  PROT_TOP = 9,
  PROT_TOP_RAPIDO = 10,
  PROT_AIRCOTEC_XC = 11,
  PROT_LOG_IT = 12,
  PROT_RENSCHLER = 13,
  PROT_GALILEO = 14,
  PROT_FLYTECH = 15,
  PROT_GRAVITER = 16,
  PROT_APRS = 17,
  PROT_MLR_NMEA = 18,
  PROT_KENWOOD = 19,
  PROT_BRAUNIGER = 20,
  PROT_EXTERNO = 21,
  PROT_SILVA = 22,
  PROT_VTR = 23,
  PROT_VTR_BROADCAST = 24,
};

// Makes the list's object of a protocol number. Registering again replaces.
using TFabricaProtocolo = std::function<TProtocolo*()>;
void Registra_Protocolo(int numero, TFabricaProtocolo fabrica);
// A new object of the class registered for a number; null when none is.
TProtocolo* Crea_Protocolo_Registrado(int numero);

// The protocol number and name stored for a configured port slot: false when
// the configuration has no such slot. The default reads [Com] "config<n>" of
// gps.ini; the configuration installs its own reader when it has one.
using TLeeProtocoloPuerto = std::function<bool(int puerto, int& numero, DString& nombre)>;
void Pon_Lector_Protocolo_Puerto(TLeeProtocoloPuerto lector);

class TListaProtocolos : public VectorP<TProtocolo> {
 public:
  TListaProtocolos() : VectorP<TProtocolo>(5, 5, true) {}

  // Fills the list in the table's order; a second call changes nothing.
  void Rellena();
  // The protocol of a configured port slot: by its stored name when there is
  // one, else by its stored number; protocol 0 for an unknown name or number
  // or a slot that is not configured; null only for an empty list.
  TProtocolo* Protocolo_Puerto(int puerto);
  TProtocolo* Protocolo_Actual() { return Protocolo_Puerto(0); }
  // Whether the configuration has the port slot (a receiver set up for it).
  bool Puerto_Configurado(int puerto);
  // The first protocol whose name equals the text ignoring case, or -1.
  int Busca_Nombre(const char* nombre) const;

  // Opens the port for a connection; on failure the error (or the TErrorPr
  // thrown) holds language text 5 of "Comunicaciones" with the COM number.
  static bool Abre_Puerto(int baudios, int puerto, TPuertoCom& com, int baudios_configurados, TErrorPr& error,
                          const TConfigPuerto& config);
  // Connects `protocolo`, the caller's object for port slot `indice_puerto`,
  // on the slot's port: a fixed COM port, a scan of the present COM ports
  // (from the last one found, wrapping round; a Garmin USB receiver first for
  // protocols that admit USB), USB or the Internet; then identifies the
  // device (`identifica`, always on a scan). The sink may be null. False with
  // the reason in the error. After a failure the protocol is disconnected; the
  // port may still be open.
  static bool Conecta(TProtocolo& protocolo, TEventoGPS* evento, DString& version, TCancela cancela, int* celda,
                      int comanda, int indice_puerto, TPuertoCom& puerto, bool identifica, DString& id1,
                      DString& id2, DString& id3, TErrorPr& error);

  // The live-tracking service protocols (both the broadcast one once filled).
  TProtocolo* Protocolo_Servicio = nullptr;
  TProtocolo* Protocolo_Broadcast = nullptr;
};

// The program's list.
TListaProtocolos& Lista_Protocolos();

// Whether a Garmin USB receiver is attached (Busca_Dispositivos_USB_Garmin);
// tests install their own lister, null restores it.
bool Hay_Garmin_USB();
void Pon_Lista_Garmin_USB(std::function<bool()> lista);
// How a scan lists the present COM ports; null restores the system's list.
void Pon_Enumerador_Puertos(std::function<bool(TListaPuertosCOMM&)> enumera);
