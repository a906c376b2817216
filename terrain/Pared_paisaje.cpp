/*
 * Works out the corners and shade of a wall panel, either by projecting a two-point terrain edge
 * or straight from points in 3D space, and draws it as one polygon. Both constructors fill the
 * corners and colour that Pinta then reads.
 */
#include "Pared_paisaje.h"

#include <cmath>

#include "Config_gps.h"
#include "Idc_opengl.h"
#include "Proyeccion.h"
#include "Punt_utm.h"

double Altura_Placa_Base() { return config ? config->Altura_Placa_Base_3D.Valor() : -20.0; }

TPartePared::TPartePared(const TPolilineaCoords& arista, const TProyeccion& proyeccion) : TPolilineaCoords(nullptr) {
  if (arista.Num_Puntos() < 2) return;
  const TPuntoCoord a = arista.Punto(arista.Puntos.Primer_Indice());
  const TPuntoCoord b = arista.Punto(arista.Puntos.Primer_Indice() + 1);
  const float base = float(Altura_Placa_Base());
  // Going a, b, b, a walks round the outline, so the last two entries can drop to the base as
  // bottom corners.
  TPuntoCoord c[4] = {a, b, b, a};
  c[2].Altitud = c[3].Altitud = base;
  for (const TPuntoCoord& p : c) Anyade_Punto(p);
  TPuntoUTM ua, ub;
  // Without UTM positions the default dark grey stays. An edge 10 m east and 4 m north is light;
  // equal parts give dark.
  if (a.A_UTM(ua) && b.A_UTM(ub)) {
    vector2D d;
    if (!ua.Vector(ub, d)) d = vector2D(ub.x - ua.x, ub.y - ua.y);
    color = std::fabs(d.x) > std::fabs(d.y) ? TColorIG::Gris_Claro() : TColorIG::Gris_Oscuro();
  }
  for (int k = 0; k < 4; ++k)
    if (!proyeccion.Grados_a_Proyeccion(c[k], esquinas[k], -1)) esquinas[k] = vector3D(0, 0, c[k].Altitud);
}

TPartePared::TPartePared(const vector3D& a, const vector3D& b) : TPolilineaCoords(nullptr) {
  const double base = Altura_Placa_Base();
  esquinas[0] = a;
  esquinas[1] = b;
  esquinas[2] = vector3D(b.x, b.y, base);
  esquinas[3] = vector3D(a.x, a.y, base);
  color = std::fabs(b.y - a.y) < std::fabs(b.x - a.x) ? TColorIG::Gris_Claro() : TColorIG::Gris_Oscuro();
}

void TPartePared::Pinta(IDCOpenGL& dc) const {
  dc.Asigna_Color(color);
  dc.Pinta_Poligono(esquinas, 4, nullptr, 2);
}
