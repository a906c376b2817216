#pragma once
// DTED level 0 elevation data (about 1 km) through the raster-roam service:
// the area is widened to whole degrees, the packed Arc/Info grid is fetched,
// placed where the user confirms and saved as an HDR elevation file.
#include "Descargador_mapas_nima_generico.h"

class TDescargador_Dem_Nima : public TDescargadorMapas_NIMA_Generico {
 public:
  bool Descarga(DString& error) override;
  void Descripcion(DString& texto, bool& disponible, const TRectCoord& zona) override;
  void Nombre(DString& texto) override;

  bool Convierte_Dem(const char* zip, DString& error);

  // The first corner goes down to whole degrees (half a degree of margin),
  // the second up by half a degree: 2.3 gives 1 and 3.4.
  static double Amplia_Minimo(double v);
  static double Amplia_Maximo(double v) { return v + 0.5; }
};
