#include "Modelo_3d_comun.h"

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

const Tdem* Dem_Relieve(TRelieve& r) { return nullptr; }

double Resolucion_Minima(TRelieves& relieves) { return -1; }

void Ordena_Por_Resolucion(TRelieves& relieves) {}

bool Interseccion_Rayo(TRelieves& relieves, const vector3D& a, const vector3D& b, const TProyeccion& proyeccion,
                       TPuntoCoord& c) {
  vector3D d(b.x - a.x, b.y - a.y, b.z - a.z);
  const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (n < 1e-9) return false;
  d = vector3D(d.x / n, d.y / n, d.z / n);
  vector3D p = a;
  if (std::fabs(d.z) > 1e-12 && d.z < 0 && a.z > 9500) {
    const double t = (9500 - a.z) / d.z;
    p = vector3D(a.x + d.x * t, a.y + d.y * t, 9500);
  }
  double paso = 100, recorrido = 0;
  for (;;) {
    TPuntoCoord g;
    double suelo = -1;
    if (proyeccion.Proyeccion_a_Grados(p, g, -1)) suelo = relieves.Altura(g, -1);
    if (p.z - suelo <= 5) {
      c = g;
      c.Altitud = float(suelo);
      return true;
    }
    p = vector3D(p.x + d.x * paso, p.y + d.y * paso, p.z + d.z * paso);
    recorrido += paso;
    if (p.z > 9500 || recorrido > 100000) return false;
  }
}

}  // namespace modelo3d
