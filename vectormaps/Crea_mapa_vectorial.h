#pragma once
// A map's editable vector map: creating a new, empty one, and compacting it
// into a fast multi-level map (MPVF).
#include "Mapa_vectorial.h"
#include "Mapa_vectorial_fast.h"

class TMapa;
class TMonitorProc;
class TProyeccion;
class TRectCoord;
struct TParamsCreateVect;

namespace mapa_vectorial {
inline constexpr const char* Error_Creando = "Error creating new vector map";
inline constexpr const char* Error_Compactado = "Map is allready compacted!";
// New vector maps start at 100 metres per pixel.
inline constexpr double Metros_Pixel_Nuevo = 100;
}  // namespace mapa_vectorial

// Replaces the map's vector data by a new empty vector map of one layer "0",
// saved under the name; null (with the text) when the extents given cannot
// calibrate the map.
TMapaVectorial* Crea_Mapa_Vectorial(TMapa& mapa, const char* nombre, DString& error, const TRectCoord* extremos,
                                    const TProyeccion* proyeccion);

// Writes the map's editable vector map as a fast map of the plan's levels.
// A modified map is offered for saving first (cancel: false, nothing
// written). The file takes its name only when complete; a failure or a
// cancel leaves no file and the editable map as it was.
bool Compacta_Mapa_Vectorial(TMapa& mapa, const char* nombre, DString& error, TParamsCreateVect& plan,
                             TMonitorProc* monitor);

// Writes the polyline into the levels from primero to ultimo (negative: 0 and
// the last) where its category and its layer show; the number of levels.
int Escribe_Niveles_Polilinea(TMapaVectorialFast& rapido, const std::vector<TParamsCreateVectCapa>& niveles,
                              TCapasPolilineas& categorias, TCapasPolilineas& capas, const TPolilineaCoords& p,
                              int indice, int primero, int ultimo, int a, int b);

// At start-up: charts save vector maps as MPVF by compacting them.
void Instala_Compactacion_Vectorial();
