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
  // The automatic detection's candidate that this port uses.
  int Candidato = 0;
};
