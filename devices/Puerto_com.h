#pragma once
// The port of one device connection: a serial port or the mailslot with the
// settings of its configured slot that the readers use, and the auxiliary
// IN and OUT ports that live NMEA copies lines from and to.
#include <atomic>
#include <memory>

#include "Datos_gps_actual.h"
#include "Rscombase.h"
#include "Usb_garmin.h"

class TPuertoCom : public TRscombase {
 public:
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
  // The slot is configured as USB: no serial line is open, and a receiver
  // that shows up as a disk is looked for among the mounted drives.
  bool Puerto_USB = false;
  // The rate configured for the slot (-1: the protocol's default); the
  // binary modes of some loggers run at it while the line starts at 4800.
  int Baudios_Configurados = -1;
};
