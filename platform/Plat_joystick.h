#pragma once
// A game controller read through the Linux joystick device (/dev/input/jsN).
// The device is opened once and never blocks: each `Actualiza` drains the
// `struct js_event` records queued since the last call and keeps the latest
// value of every axis and the bits of the buttons held. The axis and button
// counts come from the device's ioctls; on something that is not a joystick
// (a FIFO or a pipe of event records, as tests use) they grow with the
// highest axis and button numbers seen. A device that goes away (unplugged,
// or the writing end of a pipe closed) is closed and reads false from then on.
#include <array>
#include <cstdint>
#include <string>

namespace plat {

class TDispositivoJoystick {
 public:
  static constexpr int kMaxEjes = 16;
  static constexpr int kMaxBotones = 32;

  TDispositivoJoystick() = default;
  ~TDispositivoJoystick() { Cierra(); }
  TDispositivoJoystick(const TDispositivoJoystick&) = delete;
  TDispositivoJoystick& operator=(const TDispositivoJoystick&) = delete;

  // Opens the device read-only without blocking: 0 or the errno.
  int Abre(const std::string& ruta);
  // Takes over an open descriptor (made non-blocking here) and closes it later.
  void Adopta(int fd);
  void Cierra();
  bool Abierto() const { return fd_ >= 0; }

  // Reads every queued event. False when the device is not open or has gone
  // away (it is then closed); the values kept are those of the last event.
  bool Actualiza();

  int Ejes() const { return ejes_; }
  int Botones() const { return botones_; }
  // The latest value of an axis, -32767..32767 (0 for an axis never reported).
  int Eje(int i) const { return i >= 0 && i < kMaxEjes ? valores_[i] : 0; }
  // Bit i set while button i is held.
  uint32_t Bits_Botones() const { return bits_; }

 private:
  void Lee_Capacidades();
  void Aplica(const unsigned char* registro);

  int fd_ = -1;
  int ejes_ = 0;
  int botones_ = 0;
  std::array<int, kMaxEjes> valores_{};
  uint32_t bits_ = 0;
  // A record split between two reads (a pipe may deliver part of one).
  unsigned char parcial_[8] = {};
  int n_parcial_ = 0;
};

}  // namespace plat
