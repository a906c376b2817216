/*
 * Scales one colour in place by how squarely its surface faces the light direction.
 */
#include "Luz.h"

void Luz_Normal(const TLuzIG& luz, TColorIG& color, const vector3D& normal, bool dos_caras) {
  double c = normal.Producto_Escalar(luz.Direccion) * luz.Maximo;
  if (c < 0 && dos_caras) c = -c;
  double f = luz.Ambiente + c * (1 - luz.Ambiente);
  if (f < 0) f = 0;
  color.Escala(f);
}
