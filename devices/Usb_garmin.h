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
