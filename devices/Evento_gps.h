#pragma once
// Who follows a device operation: the window of a transfer or of the live
// positions, told through notices (message number, two parameters). Workers
// never touch windows; the sink posts the notices to the window's handle, and
// a text or object that a notice carries travels as the message's payload, an
// owned copy that the receiver reads when it takes the message.
#include <functional>
#include <memory>
#include <string>

#include "Nmea_tx.h"
#include "Plat_messages.h"

class TWindowQOR;

class TEventoGPS : public TSumideroTransferencia {
 public:
  ~TEventoGPS() override = default;
  virtual void Notifica(int mensaje, int wparam, int lparam) = 0;
  // Delivers unless a notice of that number is still waiting for the window:
  // true when one was, else whether it was delivered.
  virtual bool Notifica_Sin_Repetir(int mensaje, int wparam, int lparam) {
    Notifica(mensaje, wparam, lparam);
    return true;
  }
  // A notice that carries a text (the sink posts a copy).
  virtual void Notifica_Texto(int /*mensaje*/, const char* /*texto*/) {}
  // A notice with a number and a text, as the end of a transfer (the success
  // flag and the end text). By default the text alone.
  virtual void Notifica_Texto_Num(int mensaje, int /*numero*/, const char* texto) { Notifica_Texto(mensaje, texto); }
  // A notice that hands the window an object it shares with the sender (the
  // track choice).
  virtual void Notifica_Objeto(int /*mensaje*/, std::shared_ptr<void> /*objeto*/) {}
  // An upload's progress: one more element, redraw.
  void Evento(int codigo, int argumento) override { Notifica(codigo, argumento, -1); }
};

// Notices of transfers and live data.
inline constexpr int MSG_CONECTADO = 0x1634;        // text: the device's version
inline constexpr int MSG_NO_CONECTADO = 0x1635;     // text: why
inline constexpr int MSG_FIN_TRANSFERENCIA = 0x1636;  // wparam 1 success, 0 failure; text: the end text
inline constexpr int MSG_TOTAL_ELEMENTOS = 0x1637;  // wparam: how many will go (negative: unknown)
inline constexpr int MSG_ELEMENTO = 0x1638;         // wparam flags (2 redraw, 1 new points); lparam position or -1
inline constexpr int MSG_TEXTO_ESTADO = 0x1639;     // a status line for the wait frame
inline constexpr int MSG_ANTES_TRACK = 0x1640;      // contest flight: the waypoints are in
inline constexpr int MSG_ESTADO_PUERTO = 0x1641;    // a status line: the port being tried, a step
inline constexpr int MSG_HASTA_USUARIO = 0x1642;    // the transfer goes on until the user ends it
inline constexpr int MSG_ELIGE_TRACK = 0x1643;      // object: TEleccionTrack
inline constexpr int MSG_INSTRUCCIONES = 0x1644;    // the protocol's instructions changed
inline constexpr int MSG_SATELITES = 0x1645;        // text: satellite sentences; wparam: fix flag
inline constexpr int MSG_LLAMADA_SINCRONA = 0x1646;
inline constexpr int MSG_GANCHO_CANCELA = 0x1647;   // payload TGanchoCancela, none to clear
inline constexpr int MSG_TIEMPO_REAL = 0x1452;      // wparam 4: data changed

// The text of a notice, as its payload carries it; null when there is none.
const std::string* Texto_Mensaje(const plat::Message& m);
// The object of a notice (Notifica_Objeto); null when there is none.
std::shared_ptr<void> Objeto_Mensaje(const plat::Message& m);

// The parameters of a notice. A notice posted with Notifica_Sin_Repetir
// carries the sender's latest parameters, so that a window that takes it late
// shows the newest progress, not the first of those it never saw.
void Parametros_Mensaje(const plat::Message& m, int& wparam, int& lparam);

// What a cancel hook runs; the window calls it when the user cancels.
using TGanchoCancela = plat::Value_Payload<std::function<void()>>;

// Posts to a window handle. The window of a transfer (the wait dialog or the
// wait frame) or the main window's list entry.
class TEventoGPSVentana : public TEventoGPS {
 public:
  explicit TEventoGPSVentana(plat::Handle destino = 0);
  void Notifica(int mensaje, int wparam, int lparam) override;
  bool Notifica_Sin_Repetir(int mensaje, int wparam, int lparam) override;
  void Notifica_Texto(int mensaje, const char* texto) override;
  void Notifica_Texto_Num(int mensaje, int numero, const char* texto) override;
  void Notifica_Objeto(int mensaje, std::shared_ptr<void> objeto) override;
  void Pon_Destino(plat::Handle destino) { destino_ = destino; }
  virtual plat::Handle Destino() const { return destino_; }

  struct TUltimos;

 private:
  plat::Handle destino_;
  std::shared_ptr<TUltimos> ultimos_;
};

// The main window (its entry in the program's window list).
class TEventoGPSWin : public TEventoGPSVentana {
 public:
  explicit TEventoGPSWin(const TWindowQOR* ventana) : ventana_(ventana) {}
  plat::Handle Destino() const override;

 private:
  const TWindowQOR* ventana_;
};

// The modal wait dialog and the docked wait frame.
class TEventoGPSForm : public TEventoGPSVentana {
 public:
  using TEventoGPSVentana::TEventoGPSVentana;
};
class TEventoGPSFrame : public TEventoGPSVentana {
 public:
  using TEventoGPSVentana::TEventoGPSVentana;
};

// The live threads' sink: both kinds of notice go to the viewer's message
// operation, on the calling thread (the viewer posts what must cross).
class TEventoDatos : public TEventoGPS {
 public:
  using TDestino = std::function<void(int mensaje, int wparam, int lparam)>;
  explicit TEventoDatos(TDestino destino) : destino_(std::move(destino)) {}
  void Notifica(int mensaje, int wparam, int lparam) override {
    if (destino_) destino_(mensaje, wparam, lparam);
  }
  bool Notifica_Sin_Repetir(int mensaje, int wparam, int lparam) override {
    Notifica(mensaje, wparam, lparam);
    return true;
  }

 private:
  TDestino destino_;
};
