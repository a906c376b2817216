#pragma once
// The SRTM tile downloader: the one 3" tile (one degree square) that holds the
// centre of the area, fetched from the SRTM server whose folder the maker's
// server names, unpacked next to its zip in the reliefs folder, placed where
// the user confirms and with its holes filled.
#include "Descargador_mapas.h"
#include "Rectangulo2d.h"
#include "Vectorq.h"

class TZonaHGT {
 public:
  TZonaHGT(double lon1, double lat1, double lon2, double lat2, const char* carpeta)
      : Limites{lon1, lon2, lat2, lat1}, Carpeta(carpeta) {}
  // Degrees: x longitude, y latitude; the borders are inside.
  TRectangulo2D Limites;
  // The zone's folder on the SRTM server.
  DString Carpeta;
};

class TDescargador_Dem_HGT100 : public TDescargadorMapas {
 public:
  TDescargador_Dem_HGT100();
  ~TDescargador_Dem_HGT100() override;

  bool Descarga(DString& error) override;
  void Descripcion(DString& texto, bool& disponible, const TRectCoord& zona) override;
  void Nombre(DString& texto) override;
  void Enlaces_Web(DString& texto1, DString& texto2, DString& texto3) override;

  // The first zone (in search order) that holds the area's centre; -1 when
  // none or when the area is not valid.
  int Indice_Zona(const TRectCoord& zona) const;
  bool Zona_Disponible(const TRectCoord& zona) const { return Indice_Zona(zona) >= 0; }
  // Unpacks the tile, asks where it goes and repairs it.
  bool Descomprime_Tile(const char* zip, DString& error);
  void Repara_Dem();

  // "N41E002.hgt.zip" for a centre at 2.3 E 41.7 N.
  static DString Nombre_Tile(double longitud, double latitud);

  VectorP<TZonaHGT> Zonas{10, 10, true};
};

// [Internet] SRTM_Link: the public SRTM server's data folder shown as a link;
// empty (the default) shows none.
DString Enlace_SRTM();
