#pragma once
// Small pieces between the system and the user interface: the layered-window
// functions, the list of program windows that code without windows posts
// messages to, and the busy cursor. The Qt side (folder chooser, text grid,
// file icons, the layered-window functions themselves) is in Unit_frame_ventanas.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Vectorq.h"

// Layered (translucent) windows. The functions come from the interface library,
// which offers them once at start-up; callers call Carga before every use and
// test the function they need, either may be null. The window is the interface
// library's window object.
class TWinExFunc {
 public:
  static constexpr uint32_t LWA_COLORKEY = 0x1;
  static constexpr uint32_t LWA_ALPHA = 0x2;
  using TSetLayeredWindowAttributes = bool (*)(void* ventana, uint32_t color_clave, uint8_t alfa,
                                               uint32_t flags);
  using TUpdateLayeredWindow = bool (*)(void* ventana, const uint32_t* argb, int ancho, int alto,
                                        uint8_t alfa);

  TSetLayeredWindowAttributes SetLayeredWindowAttributes = nullptr;
  TUpdateLayeredWindow UpdateLayeredWindow = nullptr;

  // False once loading has failed (for the rest of the run); true when loaded.
  bool Carga();
  bool Cargado() const { return cargado_; }
  bool Fallido() const { return fallido_; }

  // The interface library offers its functions here before any window exists.
  static void Ofrece_Funciones(TSetLayeredWindowAttributes set, TUpdateLayeredWindow update);

 private:
  bool cargado_ = false;
  bool fallido_ = false;
};
extern TWinExFunc WinExFunc;

// An entry of the program window list.
class TWindowObjQOR {
 public:
  TWindowObjQOR() = default;
  TWindowObjQOR(const TWindowObjQOR&) = delete;
  TWindowObjQOR& operator=(const TWindowObjQOR&) = delete;
  virtual void* Clave() const { return nullptr; }
  virtual void Gancho() {}
  virtual ~TWindowObjQOR() = default;
};

// A program window that other code posts messages to: `ventana` is the key it is
// found by (the window object), `receptor` the handle its messages go to.
class TWindowQOR : public TWindowObjQOR {
 public:
  TWindowQOR(void* ventana, plat::Handle receptor);
  ~TWindowQOR() override;

  void* Clave() const override { return clave_; }
  virtual void Gancho2() {}

  int32_t Numero = 0;
  plat::Handle Control() const { return control_.load(); }
  // The receiver may register after the window object is built.
  void Pon_Control(plat::Handle receptor) { control_.store(receptor); }

  // Posts from any thread; false when the receiver is gone.
  bool Envia(uint32_t mensaje, uint64_t wparam = 0, int64_t lparam = 0,
             std::unique_ptr<plat::Payload> carga = nullptr) const;
  // Posts only when no message of that number is already waiting for this
  // window (notifications that must not pile up). True when one is queued.
  bool Envia_Si_No_Pendiente(uint32_t mensaje, uint64_t wparam = 0, int64_t lparam = 0) const;

 private:
  void* clave_;
  std::atomic<plat::Handle> control_;
};

// The first listed window with that key, or null.
TWindowQOR* Busca_Ventana(const void* clave);
int Num_Ventanas_Programa();

// The busy cursor while the object lives (or from Activa to Restaura).
class TRelojTierra {
 public:
  explicit TRelojTierra(bool activa_ya = true);
  ~TRelojTierra() { Restaura(); }
  TRelojTierra(const TRelojTierra&) = delete;
  TRelojTierra& operator=(const TRelojTierra&) = delete;

  void Activa();
  // Restores the cursor that was showing before Activa; again does nothing.
  void Restaura();
  bool Activo() const { return guarda_.has_value(); }

 private:
  std::optional<plat::Busy_Cursor_Guard> guarda_;
};
