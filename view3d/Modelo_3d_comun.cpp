#include "Modelo_3d_comun.h"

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

const Tdem* Dem_Relieve(TRelieve& r) { return r.dem; }

double Resolucion_Minima(TRelieves& relieves) { return relieves.Resolucion_Minima(); }

void Ordena_Por_Resolucion(TRelieves& relieves) { relieves.Ordena_Por_Resolucion(); }

bool Interseccion_Rayo(TRelieves& relieves, const vector3D& a, const vector3D& b, const TProyeccion& proyeccion,
                       TPuntoCoord& c) {
  return relieves.Interseccion_Rayo(a, b, proyeccion, c);
}

}  // namespace modelo3d
