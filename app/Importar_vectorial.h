#pragma once
// The vector import's record and its writing task: a vector drawing (and,
// with the folder choices, its neighbours of the same extension) becomes a
// vector map (MPV), a map definition (IMP), a landscape (3DR) or a grid (HDR).
#include <functional>
#include <string>
#include <vector>

#include "Dibujo_vectorial.h"
#include "Dstring.h"
#include "Proyeccion.h"

class TMonitorProc;
class TMapa;
class TMapaVectorial;

struct TDatosImportarMPV {
  TDibujoVectorial Dibujo;
  double Extremos[4] = {0, 0, 0, 0};  // x left, x right, y top, y bottom
  TProyeccion Proyeccion;
  std::string Origen;
  std::string Destino;  // its extension chooses the result
  int Opciones_Lector = 0;
  DString Nombre_Datum;
  int Datum = -1;
  bool Carpeta_Entera = false;
  bool Todo_En_Uno = false;
  bool Capa_Por_Fichero = false;
  double Paso_Malla = 10.0;
  bool Flag_Malla = false;
};

namespace importar_vectorial {
inline constexpr const char* Error_Calibracion = "Error in Set_Extremos_Mapa_Vectorial()";
// The other files of the source's folder with its extension (any case), by name.
std::vector<std::string> Ficheros_Carpeta(const std::string& origen);
// Moves every polyline of the drawing into one new layer named after the
// file (id 1, the palette's next colour but white).
void Capa_De_Fichero(TDibujoVectorial& dibujo, const std::string& fichero);
}  // namespace importar_vectorial

// Writes the import's result; false with the error text (empty when
// cancelled). Every file goes under its name only once complete.
bool Set_Extremos_Mapa_Vectorial(TDatosImportarMPV& datos, DString& error, TMonitorProc* monitor);

// Every track and route file of the folder into the vector map as lines; the
// number of files inserted (the monitor may cancel half-way).
int Inserta_Objetos_Carpeta(TMapaVectorial& mapa, const std::string& carpeta, TMonitorProc* monitor);

// Command 321's task: the objects of the folder into the new vector map of
// the map, its extents and calibration, saved under the file.
struct TDatosMapaObjetos {
  TMapa* Mapa = nullptr;
  TMapaVectorial* Vectorial = nullptr;
  std::string Carpeta;
  std::string Fichero;
};
bool Crea_Vectorial_Con_Objetos(TDatosMapaObjetos& datos, DString& error, TMonitorProc* monitor);

// The folder chooser of command 321 (empty: the folder dialog); tests answer it.
extern std::function<bool(DString& carpeta)> Selecciona_Carpeta_Objetos;
