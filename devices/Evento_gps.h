#pragma once
// Who follows a device operation: the window of a transfer or of the live
// positions, told through notices (message number, two parameters). Workers
// never touch windows; the sink posts the notices.
class TEventoGPS {
 public:
  virtual ~TEventoGPS() = default;
  virtual void Notifica(int mensaje, int wparam, int lparam) = 0;
  // A notice that carries a text (the sink posts a copy).
  virtual void Notifica_Texto(int /*mensaje*/, const char* /*texto*/) {}
};

// Notices of transfers and live data.
inline constexpr int MSG_TOTAL_ELEMENTOS = 0x1637;  // wparam: how many will go
inline constexpr int MSG_ELEMENTO = 0x1638;         // one more went
inline constexpr int MSG_TEXTO_ESTADO = 0x1639;     // a status line for the wait frame
inline constexpr int MSG_TIEMPO_REAL = 0x1452;      // wparam 4: data changed
