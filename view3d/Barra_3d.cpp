/*
 * Converts between a setting's value, its slider position and its label. Escala_Comanda comes
 * first whenever a bar changes command, because the other methods read the fields it fills.
 */
#include "Barra_3d.h"

#include "Idioma_gps.h"

namespace {
constexpr double kPi = 3.141592653589793;
}  // namespace

void TEscalaBarra3D::Escala_Comanda(int comanda) {
  // Resetting every field first keeps the previous command's unit or inversion from leaking into a
  // reused scale.
  Minimo = 0;
  Maximo = 10;
  Paso = 1;
  Factor = 1;
  Invertida = false;
  Angulo = false;
  Unidad.Vacia();
  switch (comanda) {
    case 1315:
      Minimo = 1.0;
      Maximo = 10.0;
      Invertida = true;
      Unidad = "x";
      break;
    case 1316:
      Maximo = 2 * kPi;
      Paso = 0.2617993877991494;
      Factor = 57.29577951308232;
      Angulo = true;
      Unidad = Idioma_DorodEDE.Texto(97);
      break;
    case 1317:
      Minimo = -kPi / 2;
      Maximo = kPi / 2;
      Paso = 0.1308996938995747;
      Factor = 57.29577951308232;
      Invertida = true;
      Unidad = Idioma_DorodEDE.Texto(97);
      break;
    case 1318:
      Maximo = 5000;
      Invertida = true;
      Unidad = "m";
      break;
    case 1333:
      Minimo = 1.0;
      Maximo = 10.0;
      Unidad = "x";
      break;
    default:
      break;
  }
  Maximo_Pista = int((Maximo - Minimo) * (1 / Paso));
}

int TEscalaBarra3D::Posicion(double valor) const {
  double p = (valor - Minimo) / Paso;
  if (Invertida) p = Maximo_Pista - p + 1;
  return int(p);
}

double TEscalaBarra3D::Valor(int posicion) const {
  double p = posicion;
  // The same reflection as in Posicion, so it undoes it: for 1315 the track is 9, value 4 gives 9
  // - 3 + 1 = 7, and position 7 gives 4 again.
  if (Invertida) p = Maximo_Pista - p + 1;
  return Minimo + p * Paso;
}

void TEscalaBarra3D::Texto(double valor, DString& texto) const {
  texto.Vacia();
  texto.Anade_Entero(int(valor * Factor));
  texto.Anade_Texto(Unidad.Texto());
}

double TEscalaBarra3D::Normaliza(double valor) const {
  // Exactly 2 pi is kept, not folded to 0.
  if (!Angulo) return valor;
  while (valor > 2 * kPi) valor -= 2 * kPi;
  while (valor < 0) valor += 2 * kPi;
  return valor;
}
