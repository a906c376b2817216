#pragma once
// The coordinate system of a shapefile: the ESRI text of the .prj file beside
// it. Geographic systems and UTM zones are taken; their datum is found in the
// program's datum list by its shift to WGS 84 and ellipsoid, or by its name.
#include <string>

#include "Dstring.h"

class TProyeccion;

namespace prj_shape {

enum class TLectura {
  Sin_Fichero,  // no .prj: the coordinates are taken as they are
  Leido,        // datum (maybe -1: not in the list) and projection set
  No_Admitido,  // a system the program cannot convert from; error set
};

// The .prj of a shapefile's name ("roads.shp" -> "roads.prj", in the case of
// the extension; the other case when only that one exists).
std::string Nombre_Prj(const char* shp);
// Interprets the text; datum is -1 when the system's datum is not in the list.
TLectura Interpreta(const std::string& texto, int& datum, TProyeccion& proyeccion, DString& error);
TLectura Lee(const char* shp, int& datum, TProyeccion& proyeccion, DString& error);
// Geographic degrees on the datum, with its shift to WGS 84.
std::string Texto_Geografico(int datum);
// Writes the .prj beside the shapefile (safe save); false with error set.
bool Escribe(const char* shp, int datum, DString& error);

}  // namespace prj_shape
