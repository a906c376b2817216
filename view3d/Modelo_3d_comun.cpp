/*
 * Gives the 3D model its settings, a view copy and the search for the ground point hit by a ray.
 * The settings come from the global configuration, with fixed values when there is none.
 * Suelo_Rayo brackets the crossing, by the relief's grid search from above or by its own march
 * from below, and Cruce narrows that bracket by bisection. Both read the ground through Suelo_En,
 * which fails when a point cannot be turned into degrees.
 */
#include "Modelo_3d_comun.h"

#include <algorithm>
#include <cmath>

#include "Config_gps.h"
#include "Dem.h"
#include "Idc_senderix.h"
#include "Proyeccion.h"
#include "Punt_coords.h"
#include "Relieve.h"

namespace modelo3d {

int Modo_Render() { return config ? config->Modo_Render_3D.Valor() : 0; }
TColorIG Color_Superficie() { return TColorIG(uint32_t(config ? config->Surface_3D_Color.Valor() : 0x00B4B4)); }
bool Espacio() { return config && config->Space_3D_Enabled.Valor(); }
// Without a configuration, lights, shading and DEMs as maps count as on, while space, walls and
// Texturas_24 count as off.
bool Luces() { return !config || config->luces_activadas.Valor(); }
bool Modo_Shade() { return !config || config->Modo_Shade.Valor(); }
void Activa_Modo_Shade() {
  if (config) config->Modo_Shade.Set_Valor(true);
}
bool Dems_Como_Mapas() { return !config || config->Dems_as_Maps.Valor(); }
int Numero_Triangulos_DEM() { return config ? config->Numero_Triangulos_DEM.Valor() : 1000; }
int Sistema_3D() { return config ? config->Use_2004__3D_System.Valor() : 2; }
double Extension_Montanyas() { return config ? config->Extension_Montanyas_3D.Valor() : 100000.0; }
bool Paredes() { return config && config->Draw_Landscape_Walls.Valor(); }
bool Texturas_24() { return config && (config->Usar_Texturas_Mipmap.Valor() || config->Usar_Texturas_24.Valor()); }

void Copia_Vista(TVistaIDVare& d, const TVistaIDVare& f) {
  if (&d == &f) return;
  // Only the base part is assigned whole; the fields below are copied one by one, so a new one has
  // to be added here.
  static_cast<TVistaIDC&>(d) = static_cast<const TVistaIDC&>(f);
  d.Zona = f.Zona;
  d.Escala = f.Escala;
  d.Multiplicador_Escala = f.Multiplicador_Escala;
  d.Rotacion = f.Rotacion;
  d.Rotacion_Efectiva = f.Rotacion_Efectiva;
  d.Proyeccion.Copia(&f.Proyeccion);
  d.W = f.W;
  d.S = f.S;
  d.C = f.C;
  d.T = f.T;
  d.R = f.R;
  d.Rect_Zona = f.Rect_Zona;
  d.Desplazamiento = f.Desplazamiento;
  d.Centro_Mundo = f.Centro_Mundo;
  d.Rect_Vista = f.Rect_Vista;
  d.Rect_Seleccion = f.Rect_Seleccion;
}

const Tdem* Dem_Relieve(TRelieve& r) { return r.dem; }

double Resolucion_Minima(TRelieves& relieves) { return relieves.Resolucion_Minima(); }

void Ordena_Por_Resolucion(TRelieves& relieves) { relieves.Ordena_Por_Resolucion(); }

bool Interseccion_Rayo(TRelieves& relieves, const vector3D& a, const vector3D& b, const TProyeccion& proyeccion,
                       TPuntoCoord& c) {
  return relieves.Interseccion_Rayo(a, b, proyeccion, c);
}

namespace {

// Ground under a projected point as the ray search reads it: -1 outside every relief.
bool Suelo_En(TRelieves& relieves, const TProyeccion& proyeccion, const vector3D& p, double& suelo, double& celda) {
  TPuntoCoord g;
  if (!proyeccion.XY_a_Grados(vector2D(p.x, p.y), g, -1)) return false;
  const int i = relieves.Indice_Relieve_Coord(g, true);
  suelo = i >= 0 ? relieves.Relieve(i).Altura_Coord(g, -1) : -1;
  // The floor of 1 keeps the march in Suelo_Rayo advancing; without a DEM it steps 100.
  celda = i >= 0 && relieves.Relieve(i).dem ? std::max(relieves.Relieve(i).dem->Tam_Celda_Metros, 1.0) : 100.0;
  return true;
}

}  // namespace

// The crossing of the ray a + t d with the ground between t = arriba (above
// it) and t = abajo (under it), to a few centimetres.
bool Cruce(TRelieves& relieves, const TProyeccion& proyeccion, const vector3D& a, const vector3D& d, double arriba,
           double abajo, TPuntoCoord& c) {
  // The bounds may come in either numeric order, hence fabs. A 60 m bracket takes 11 halvings to
  // reach about 0.03.
  while (std::fabs(abajo - arriba) > 0.05) {
    const double m = (arriba + abajo) / 2;
    double s = 0, k = 0;
    if (!Suelo_En(relieves, proyeccion, a + d * m, s, k)) return false;
    if ((a + d * m).z >= s)
      arriba = m;
    else
      abajo = m;
  }
  // The result is taken from the under-ground bound, with the ray's own height rather than the
  // terrain's.
  const vector3D p = a + d * abajo;
  if (!proyeccion.XY_a_Grados(vector2D(p.x, p.y), c, -1)) return false;
  c.Altitud = float(p.z);
  return true;
}

bool Suelo_Rayo(TRelieves& relieves, const vector3D& a, const vector3D& b, const TProyeccion& proyeccion,
                bool rechaza_ascendentes, TPuntoCoord& c) {
  double suelo = 0, celda = 0;
  if (!Suelo_En(relieves, proyeccion, a, suelo, celda)) return false;
  const bool asciende = b.z > a.z;
  vector3D d = b - a;
  const double longitud = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A ray without length has no direction, and the division below would fail.
  if (longitud < 1e-9) return false;
  d = d * (1.0 / longitud);
  if (a.z >= suelo) {
    if (rechaza_ascendentes && asciende) return false;
    if (!relieves.Interseccion_Rayo(a, b, proyeccion, c)) return false;
    // The search stops within a step of the grid past the ground: the
    // crossing itself lies between the step before and that point.
    vector3D p;
    // From here on the grid search's hit stands whenever it cannot be refined, so these exits
    // still return true.
    if (!proyeccion.Grados_a_Proyeccion(c, p, -1)) return true;
    p.z = c.Altitud;
    const double t = (p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z;
    double s = 0, k = 0;
    if (!Suelo_En(relieves, proyeccion, p, s, k) || p.z >= s) return true;
    // Two cells back, but not behind the start: with t = 500 and cells of 30 the bracket is 440 to
    // 500.
    const double antes = std::max(0.0, t - 2 * k);
    // An earlier point that is also under the ground gives no bracket to bisect.
    if (!Suelo_En(relieves, proyeccion, a + d * antes, s, k) || (a + d * antes).z < s) return true;
    TPuntoCoord exacto;
    if (Cruce(relieves, proyeccion, a, d, antes, t, exacto)) c = exacto;
    return true;
  }
  // Under the ground: only a climbing ray comes out of it.
  if (!asciende) return false;
  constexpr double kRecorrido = 100000.0;
  double dentro = 0, recorrido = 0;
  for (;;) {
    recorrido = std::min(recorrido + celda, kRecorrido + celda);
    if (recorrido > kRecorrido) return false;
    // This also renews celda, so the next step follows the relief just reached.
    if (!Suelo_En(relieves, proyeccion, a + d * recorrido, suelo, celda)) return false;
    if ((a + d * recorrido).z >= suelo) break;
    dentro = recorrido;
  }
  // Between the last step under the ground and the first above it.
  return Cruce(relieves, proyeccion, a, d, recorrido, dentro, c);
}

}  // namespace modelo3d
