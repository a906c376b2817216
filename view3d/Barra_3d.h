#pragma once
// The scale of a 3D view slider bar: for the command a bar adjusts (the
// exaggeration 1315, orientation 1316, inclination 1317, altitude 1318 and
// playback speed 1333), the value range, the value per track position, the
// label's factor and unit, whether the track counts from its end (the
// inverted bars) and whether the value is an angle kept in 0..2 pi. The
// arithmetic keeps every intermediate result as a double and truncates
// toward zero, so that 10 degrees reads 9. The Qt bar (Unit_frame_barra_3d)
// shows it.
#include "Dstring.h"

class TEscalaBarra3D {
 public:
  // The defaults, then the command's row.
  void Escala_Comanda(int comanda);
  // The track position of a value, and the value of a track position.
  int Posicion(double valor) const;
  double Valor(int posicion) const;
  // The label: value x factor truncated, then the unit.
  void Texto(double valor, DString& texto) const;
  // An angle brought into 0..2 pi; other values unchanged.
  double Normaliza(double valor) const;

  double Minimo = 0;
  double Maximo = 10;
  double Paso = 1;
  double Factor = 1;
  bool Invertida = false;
  bool Angulo = false;
  DString Unidad;
  int Maximo_Pista = 10;
};
