/*
 * Finds a readable joystick device and serves its axes and buttons on demand. Inicializa has to
 * succeed before Lee gives data, and a failed read clears Presente so that the next Inicializa
 * searches again.
 */
#include "Joystick.h"

#include <unistd.h>

bool TJoystick::Prueba(int dispositivo) {
  if (Rutas[dispositivo].empty() || disp_.Abre(Rutas[dispositivo]) != 0) return false;
  if (disp_.Actualiza()) return true;
  disp_.Cierra();
  return false;
}

void TJoystick::Inicializa() {
  if (Presente && disp_.Abierto()) return;
  Presente = false;
  // The number of devices: up to the last device file that exists.
  int num = 0;
  // With only the second file present num is 2, so device 1 is still tried after device 0 fails.
  for (int i = 0; i < 2; ++i)
    if (!Rutas[i].empty() && ::access(Rutas[i].c_str(), F_OK) == 0) num = i + 1;
  if (num == 0) return;
  if (Prueba(0))
    Dispositivo = 0;
  else if (num >= 2 && Prueba(1))
    Dispositivo = 1;
  else
    return;
  Presente = true;
  Ejes = disp_.Ejes();
  Botones = disp_.Botones();
}

bool TJoystick::Lee(double& x, double& y, double& z, int& botones, int& botones_previos) {
  if (!Presente) return false;
  if (!disp_.Actualiza()) {
    Presente = false;
    return false;
  }
  Ejes = disp_.Ejes();
  Botones = disp_.Botones();
  // Saved before the overwrite below, so both masks together show what changed since the last
  // read.
  botones_previos = Botones_Previos;
  botones = int(disp_.Bits_Botones());
  Botones_Previos = botones;
  // The device's -32767..32767 is the scale's w less its centre.
  x = Escala_Eje(disp_.Eje(0) + 32767);
  y = Escala_Eje(disp_.Eje(1) + 32767);
  z = Escala_Eje(disp_.Eje(2) + 32767);
  return true;
}
