#pragma once
// The cached large-image viewer and the disk cache of cell images.
//
// TVisorSenderixFormat_Cache puts a pyramid of power-of-two levels of cached
// cells in front of another large-image viewer (an ECW image, a plug-in
// raster, an RMAP file in single-tile mode) and draws zones from them with
// the zone reader of Visor_grandes_bitmaps.h; the general cell cache fills
// the cells by asking the wrapped viewer, on loader threads when allowed.
//
// TDiskCacheRaster keeps cell images that a wrapped viewer stored in the
// folder [Directorios] CacheWebMaps between runs: a cell is an image file and
// a ".extt" side file naming the image's extension, both under one base name
// (map name, a short digest of the map's full name, level, column and row).
// Registrations trim the folder to [Directorios] MaxCacheWebMaps megabytes,
// oldest files first.
#include <cstdint>
#include <string>

#include "Nom_fitx.h"
#include "Temps.h"
#include "Thread_qor.h"
#include "Vectorq.h"
#include "Visor_grandes_bitmaps.h"

class TVisorSenderixFormat_Cache : public TVisorSenderixFormat_BASE {
 public:
  double Sesgo_Nivel = 0;
  uint8_t Listo = 0;
  uint8_t Recorte_Bordes = 0;
  VectorP<TCapaRaster_BASE> Capas{10, 10, true};

  // Owns the wrapped viewer from now on.
  TVisorSenderixFormat_Cache(TVisorGrandesBitmaps* envuelto, int ancho_celda, int alto_celda, bool threaded,
                             double sesgo, bool cache_disco, bool barra_progreso, bool recorte, int limite_cargadores);
  ~TVisorSenderixFormat_Cache() override;

  void Cierra() override;
  bool Abre(const char* nombre, DString& error, bool solo_lectura) override;
  bool Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) override;
  TColorIG Get_Pixel(int x, int y, int zoom) override;
  int Get_Indice(int x, int y, int zoom) override;
  bool Reservado(double& numero, DString& texto) override;
  bool Localizacion(double x, double y, DString& texto) override;
  bool Coords_Localizacion(const char* texto, double& x, double& y) override;
  bool Calcula_Ruta(double x0, double y0, double x1, double y1, DString& resultado) override;
  uint32_t* Copia_Paleta(int& num) override;
  int Tipo_Fuente() override;
  bool Estado_Fuente(double& numero, DString& texto) override;
  bool Celdas_Recortadas() const override;

  // The level a zone of that width drawn that wide is read from.
  int Nivel_Para(int x0, int x1, int ancho_destino) const;
  // Levels for an image of that size: trunc(log2(max side)) - 6, at least 1.
  static int Num_Niveles(int ancho, int alto);

 private:
  TCapaRaster_BASE* Capa_Zoom(int zoom, int& x, int& y);
};

struct TFileDateCacheRaster {
  TStringNomFitx Nombre;
  TTempsUTC Fecha;
  int64_t Tamano = 0;
  bool operator<(const TFileDateCacheRaster& o) const { return Fecha.Menor(o.Fecha); }
};

class TDiskCacheRaster {
 public:
  // Files listed at most (the oldest of the folder).
  static constexpr int kMax_Lista = 100;
  // Files deleted by one registration over the limit.
  static constexpr int kBorrados = 11;

  // Looks a cell up: true with the image in the bitmap (rows in the viewer's
  // order) and its name in nombre; false with nombre ending in ".xxxx", where
  // the wrapped viewer may store the image it fetches.
  bool Busca_En_Disco(const char* mapa, int nivel, int columna, int fila, TDibIGformat& bitmap, TStringNomFitx& nombre,
                      int alto_visor);
  // Records a cell image just written: its side file, the folder's total and
  // the trimming to [Directorios] MaxCacheWebMaps.
  bool Registra(const char* imagen, TMonitorProc* monitor);

  // The image a wrapped viewer stored for the name Busca_En_Disco gave it
  // (that name with the image's own extension); empty when there is none.
  static std::string Imagen_Guardada(const char* nombre_xxxx);
  // The base name of a cell (folder included, no extension).
  static std::string Nombre_Base(const char* mapa, int nivel, int columna, int fila);
  // The cache folder: [Directorios] CacheWebMaps as resolved at start.
  static std::string Carpeta();

  // For tests: the state the next registration sees.
  int Num_Lista();
  int64_t Total_KB();
  void Pide_Escaneo();

 private:
  void Escanea(TMonitorProc* monitor);
  void Inserta_Ordenado(const TFileDateCacheRaster& f);

  VectorO<TFileDateCacheRaster> lista_{1000, 1000};
  int64_t total_kb_ = 0;
  bool escanear_ = true;
  TCriticalSectionQOR seccion_;
};

TDiskCacheRaster& Disco_Cache_Raster();
