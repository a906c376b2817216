#pragma once
// The language lines that the projections show.
inline const char* Texto_Mapas(int linea) {
  switch (linea) {
    case 19: return "UTM";
    case 21: return "Lat/Long";
    case 22: return "Mercator";
    case 74: return "Automatic";
    default: return "";
  }
}
inline const char* Texto_DorodEDE(int linea) { return linea == 12 ? "&Zone" : ""; }
