#pragma once
// The state of the TOP50 stand-in library (tests/raster/lib): one generated
// sheet of 3000 x 2000 pixels whose colour tells where a pixel lies (red =
// x / 16, green = y / 8, blue 0x40), its calibration, and a record of the
// calls. Top50_Prueba() returns it.
#include <cstdint>
#include <string>
#include <vector>

namespace top50prueba {

struct TZona {
  int cx, cy, w, h;
  double escala;
};

struct TEstado {
  std::string datum = "European 1950";
  std::vector<std::string> hojas = {"Hoja 1", "Hoja 2"};
  std::string carpetas;
  std::vector<std::string> abiertas;
  std::vector<TZona> zonas;
  int inicios = 0;
  void* ventana = nullptr;
  int cerradas = 0;
  double norte = 48.5, sur = 48.3, oeste = 11.0, este = 11.5;  // the sheet's corners
  int32_t puntos = 4;  // announced in the calibration (only four are filled)
};

}  // namespace top50prueba

extern "C" using TTop50_Prueba = top50prueba::TEstado* (*)();
