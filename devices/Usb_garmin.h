#pragma once
// What a Garmin USB receiver is reached through: its interrupt-IN, bulk-IN
// and bulk-OUT endpoints. libusb stands behind it in the program and a fake
// device in tests. Every call ends within its time-out.
#include <cstdint>

class TTransporteUSBGarmin {
 public:
  virtual ~TTransporteUSBGarmin() = default;
  // The bytes written, or -1.
  virtual int Escribe(const uint8_t* datos, int n, int timeout_ms) = 0;
  // The bytes read (0 on a time-out), or -1.
  virtual int Lee_Bulk(uint8_t* datos, int n, int timeout_ms) = 0;
  virtual int Lee_Interrupcion(uint8_t* datos, int n, int timeout_ms) = 0;
};

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TEventoGPS;
class TPuertoCom;
class DString;

inline constexpr uint16_t GARMIN_USB_VENDOR = 0x091E;
inline constexpr uint16_t GARMIN_USB_PRODUCT = 0x0003;
// The notice that a USB session start is waiting for the device.
inline constexpr int MSG_ESPERA_USB = 0x1647;

// The Garmin receivers on the USB buses, as "bus-address" texts; true when
// there is one.
bool Busca_Dispositivos_USB_Garmin(std::vector<std::string>& dispositivos);

// Opens the first Garmin receiver: throws a retriable TErrorPr (language text
// Comunicaciones 57, detail "ERROR_NO_MORE_ITEMS" when there is none).
using TAbreUSBGarmin = std::function<std::unique_ptr<TTransporteUSBGarmin>()>;
// Replaces how the receiver opens (tests); null restores libusb.
void Pon_Abridor_USB_Garmin(TAbreUSBGarmin abridor);
std::unique_ptr<TTransporteUSBGarmin> Abre_Transporte_USB_Garmin();
