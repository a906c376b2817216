#pragma once
// What the terrain model and its layers share inside view3d: the settings of
// [3D] and [3Dlights] they read (with their defaults when no configuration
// is loaded), and the few questions they ask the viewer's DEM set.
#include "Color_ig.h"
#include "Vectores.h"

class TPuntoCoord;
class TVistaIDVare;
class TProyeccion;
class TRelieve;
class TRelieves;
class Tdem;

namespace modelo3d {

int Modo_Render();
TColorIG Color_Superficie();
bool Espacio();
bool Luces();
bool Modo_Shade();
// Switches [3Dlights] Modo_Shade on (saved).
void Activa_Modo_Shade();
bool Dems_Como_Mapas();
int Numero_Triangulos_DEM();
int Sistema_3D();
double Extension_Montanyas();
bool Paredes();
bool Texturas_24();

// A saved view copied field by field (it holds a projection).
void Copia_Vista(TVistaIDVare& destino, const TVistaIDVare& fuente);

// The DEM set as the terrain sees it.
const Tdem* Dem_Relieve(TRelieve& r);
double Resolucion_Minima(TRelieves& relieves);
void Ordena_Por_Resolucion(TRelieves& relieves);
// Where the ray from a through b (projected x, y and metres) meets the ground.
bool Interseccion_Rayo(TRelieves& relieves, const vector3D& a, const vector3D& b, const TProyeccion& proyeccion,
                       TPuntoCoord& c);
// The ground point a window ray from the eye shows, for the ray from a (near
// the eye) through b. From above the ground it is where the ray comes down
// onto it; a ray that climbs shows the sky and, with rechaza_ascendentes,
// gives false. An eye below the ground (a camera under the landscape looking
// up) sees the ground's underside: the point is where its ray comes out of
// the ground, and only rays that climb reach it.
bool Suelo_Rayo(TRelieves& relieves, const vector3D& a, const vector3D& b, const TProyeccion& proyeccion,
                bool rechaza_ascendentes, TPuntoCoord& c);

}  // namespace modelo3d
