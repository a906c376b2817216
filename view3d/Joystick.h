#pragma once
// TJoystick: the game controller of the 3D view's playback and simulator
// modes. It finds the first working controller of two (device 0, else
// device 1) and gives its first three axes scaled to about -1..1 and its
// button bits, with the bits of the previous read. The controller is the
// Linux joystick device, opened once and kept open between reads; a device
// that goes away reads false until Inicializa finds one again.
#include <cstdint>
#include <string>

#include "Plat_joystick.h"

class TJoystick {
 public:
  TJoystick() = default;

  // Looks for a controller when none is open: device 0 when it opens and
  // reads, else device 1 when there are two devices and it does.
  void Inicializa();
  // False when no controller is present or its read fails.
  bool Lee(double& x, double& y, double& z, int& botones, int& botones_previos);
  // The axis scale: w of 0..65535 (centre 32767) to about -1..1.
  static double Escala_Eje(int w) { return (double(w) - 32767.0) / 32768.0; }

  int32_t Ejes = 0;
  int32_t Botones = 0;
  bool Presente = false;
  int32_t Dispositivo = 0;
  int32_t Botones_Previos = 0;
  // The device files of devices 0 and 1; an empty one is not a device
  // (tests point them at FIFOs).
  std::string Rutas[2] = {"/dev/input/js0", "/dev/input/js1"};

 private:
  bool Prueba(int dispositivo);

  plat::TDispositivoJoystick disp_;
};
