#pragma once
// Building fast vector maps (MPVF) from a set of polylines: the level plan and
// the driver that cuts every polyline into the cells of every level where its
// layer shows and writes the file. The file is written under a temporary name
// and takes its own name only when complete; a failed or cancelled build
// leaves no file behind.
#include <cstdint>
#include <map>

#include "Mapa_vectorial_fast.h"

class TCjtoPolilineasCoords;
class TMonitorProc;

// Points of the source's polylines and the finest resolution its layers ask
// for (the smallest upper zoom limit above 0.001, -1 none).
int64_t Puntos_Fuente_MPVF(TCjtoPolilineasCoords& fuente);
double Resolucion_Fuente_MPVF(const TCapasPolilineas& capas);

// Builds `nombre` from the source with the plan (an empty plan takes the
// default one). False with the error text; the half-built file is removed.
bool Crea_MPVF(TCjtoPolilineasCoords& fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
               TMonitorProc* monitor);

// The same from a source element: a map carrying vector data, a vector map
// with a polyline set, or a polyline set (TMapa::Crea_MPVF's service).
bool Crea_MPVF_Fuente(TElementoGPS* fuente, const char* nombre, TParamsCreateVect& plan, DString& error,
                      TMonitorProc* monitor);

// Gives the layers whose ids do not fit the cells' 14 bits free ids (old id
// to new in `ids`); false when there are too many.
bool Renumera_Capas_MPVF(TCapasPolilineas& capas, std::map<int, int>& ids, DString& error);

// Hands a source's layer on to the level: whether a layer shows at any scale
// of the plan entry.
bool Capa_En_Nivel(const TCapaPolilineas* capa, const TParamsCreateVectCapa& nivel);
