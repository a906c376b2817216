#pragma once
// The port of one device connection: a serial port or the mailslot with a
// copy of the configured slot it was opened for, the text the device
// identified itself with, the settings of that slot that the readers use, and
// the auxiliary IN and OUT ports that live NMEA copies lines from and to.
// Port numbers: 0 and above a COM index (COM1 = 0); -100 the mailslot; -101 a
// scan of the COM ports; -102 USB (the protocol opens its device itself);
// -103 the Internet (nothing opens here).
#include <atomic>
#include <memory>

#include "Config_puertos.h"
#include "Datos_gps_actual.h"
#include "Rscombase.h"
#include "Usb_garmin.h"

inline constexpr int PUERTO_AUTOMATICO = -101;
inline constexpr int PUERTO_USB = -102;
inline constexpr int PUERTO_INTERNET = -103;

class TPuertoCom : public TRscombase {
 public:
  TPuertoCom() = default;
  ~TPuertoCom() override;

  // Opens the line (and the configured auxiliary ports) for a connection:
  // true at once for USB or a line already open; false when the line cannot
  // be opened. A line that fails while opening, or an aux IN port that cannot
  // be opened, throws a retriable TErrorPr. An aux OUT port that cannot be
  // opened is left out.
  bool Abre(int baudios, int puerto, int baudios_configurados, const TConfigPuerto& config);
  using TRscombase::Abre;
  // Closes the line, the auxiliary ports and the USB link. Safe when closed.
  void Cierra();
  // Reopens the line at another rate, the auxiliary ports untouched; a move
  // to 4800 waits 300 ms first, as slow receivers need. False when the line
  // cannot be opened again (with `lanza`, a TXErrorRScom is thrown instead).
  bool Cambia_Baudios(int baudios, bool lanza);

  // The rate configured for the slot (-1: the protocol's default); the
  // binary modes of some loggers run at it while the line starts at 4800.
  int Baudios_Configurados = -1;
  DString Version;              // what the device answered to the identification
  int Puerto_En_Uso = 0;
  TConfigPuerto Config;         // the slot the port was opened for

  TAjustesPuertoNMEA Ajustes;
  std::unique_ptr<TRscombase> Aux_In;   // null: none
  std::unique_ptr<TRscombase> Aux_Out;  // null: none
  // The live state shown for the port (1 data, 0 no position); null when
  // nothing shows it.
  std::atomic<int>* Celda_Estado = nullptr;
  // The Garmin USB receiver of the connection; null on a serial link.
  std::unique_ptr<TTransporteUSBGarmin> Garmin_USB;
  // A USB answer may have more packets waiting on the bulk endpoint.
  uint8_t Bulk_Pendiente = 0;
  // The automatic detection's candidate that this port uses.
  int Candidato = 0;
};

// How long a move to 4800 baud waits before the line opens again (ms).
inline constexpr int ESPERA_REABRE_4800_MS = 300;
