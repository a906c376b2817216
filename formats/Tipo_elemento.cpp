/*
 * Maps a file name to an element type by searching a fixed extension table from top to bottom.
 */
#include "Tipo_elemento.h"

#include "Nom_fitx.h"

namespace {

struct Grupo {
  int tipo;
  // Unused places are null pointers, which the search must skip before comparing.
  const char* extensiones[16];
};

// In the order they are tested; the first match wins.
const Grupo kGrupos[] = {
    {8, {"IMP", "MAP", "TIF", "ECW", "MPV", "MPR", "SID", "KAP", "GEO", "DBX", "MPVF", "RMAP", "JP2", "HMAP", "GML"}},
    {3, {"WPT", "MRK", "UPT", "LOC"}},
    {1, {"RTE"}},
    {19, {"PRF", "CJT", "GPX", "KMZ", "KML"}},
    {0, {"TRK", "IGC", "PLT", "CMP", "FLG", "FPT", "HRM", "NMEA", "LOG", "IGZ", "APRS"}},
    {10, {"ZNA"}},
    {6, {"3DR", "HDR", "DAT", "ZDEM"}},
    {36, {"JPG"}},
    {37, {"AVI", "WMV", "MPG", "MPEG", "ASF", "VOB"}},
    {35, {"FGRP"}},
    {13, {"POL"}},
};

}  // namespace

int Tipo_Elemento_Extension(const char* nombre) {
  // A null name is searched as an empty one, because the constructor is given a valid string
  // either way.
  const TStringNomFitx n(nombre ? nombre : "");
  for (const Grupo& g : kGrupos)
    for (const char* e : g.extensiones)
      if (e && n.Es_Extension(e)) return g.tipo;
  return -1;
}
