#pragma once
// Large-image viewers: objects that answer for one image too large to hold in
// memory (tiled RMAP files, images behind a cached viewer, ECW and plug-in
// rasters) and deliver any zone of it, at any reduction, into a bitmap or
// onto a drawing context.
//
// TVisorGrandesBitmaps is the interface with its defaults (pixel access
// through a strip buffer of whole rows). TVisorSenderixFormat_BASE is the
// common base of the two cell-based viewers (RMAP, Rmap.h, and the cached
// viewer, Visor_cache.h): its levels (TCapaRaster_BASE), its transparency
// filter and the zone reader, which draws a zone from the cells of a cell
// cache (Cache_celdas.h), borrows a coarser cell for a cell still loading,
// and stands the shared grey placeholder in for a cell that has nothing yet.
//
// The zone reader runs on any thread that draws; several may draw one viewer
// at once (the map view and a render worker). Loader threads fill the cells
// meanwhile.
#include <atomic>
#include <cstdint>
#include <memory>

#include "Dib_ig.h"
#include "Dstring.h"
#include "Fichero_qor.h"
#include "Nom_fitx.h"
#include "Rect_ig.h"
#include "Thread_qor.h"
#include "Vectorq.h"

class TDibIGformat;

// The answers of a writer that takes an image in bands: whether the file
// keeps a georeference of its own (also asked for on entry), the column and
// row blocks it wants (-1: the whole image at once) and the row order it
// takes (1 bottom-up, -1 top-down).
struct TResultadosFormato {
  int32_t georreferencia = 0;
  int32_t bloque_columnas = -1;
  int32_t bloque_filas = -1;
  int32_t orden_filas = 1;
};
class TFiltroDibColorTransp;
class TCacheCeldas_BASE;
class TCeldaRaster_BASE;
class TBlockerCelda;
class TVisorSenderixFormat_BASE;

class TVisorGrandesBitmaps {
 public:
  int32_t Ancho = 0;
  int32_t Alto = 0;  // negative: rows top-down
  // Set by the owning image while the image stays in the viewer.
  uint8_t Servido_Bajo_Demanda = 0;
  TFiltroDib* Filtro = nullptr;  // not owned

  TVisorGrandesBitmaps();
  virtual ~TVisorGrandesBitmaps();
  TVisorGrandesBitmaps(const TVisorGrandesBitmaps&) = delete;
  TVisorGrandesBitmaps& operator=(const TVisorGrandesBitmaps&) = delete;

  virtual void Cierra() = 0;
  virtual bool Abre(const char* nombre, DString& error, bool solo_lectura) = 0;
  // The source rectangle in full-resolution pixels (memory rows) into the
  // destination rectangle of the block's bitmap or drawing context.
  virtual bool Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params);
  // Below 2000 pixels each way: the image may be read whole.
  virtual bool Es_Pequena() const;
  virtual bool Admite_Niveles() const { return false; }
  virtual int Bits_Por_Pixel() const = 0;
  virtual TColorIG Get_Pixel(int x, int y, int zoom);
  virtual TColorIG Get_Pixel_Param(int x, int y, TParamsSubTDib* params);
  virtual int Get_Indice(int x, int y, int zoom);
  virtual void Aplica_Filtro(TFiltroDib* filtro) { Filtro = filtro; }
  virtual void Quita_Filtro() { Filtro = nullptr; }
  virtual bool Reservado(double& numero, DString& texto);
  // Place-name, place look-up and route services of raster plug-ins.
  virtual bool Localizacion(double x, double y, DString& texto);
  virtual bool Coords_Localizacion(const char* texto, double& x, double& y);
  virtual bool Calcula_Ruta(double x0, double y0, double x1, double y1, DString& resultado);
  virtual int Tipo_Fuente() { return 0; }
  virtual bool Estado_Fuente(double& numero, DString& texto);
  virtual bool Lista_Escalas(Vector<double>& escalas);
  virtual void Pon_Color_Transparente(TColorIG, uint8_t) {}
  // A new array (delete[]) and its count; null and 0 by default.
  virtual uint32_t* Copia_Paleta(int& num);
  // A new raster file of that geometry and palette, written band by band
  // from the top (a height of 0 or more is refused). `bits` comes back as
  // the depth written; `ratio` is the target compression ratio (negative:
  // the format's default); `texto` a map definition or extra text.
  virtual bool Graba_Raster_Crea(const char* nombre, int ancho, int alto, int& bits, int num, const uint32_t* paleta,
                                 double ratio, const char* texto, TResultadosFormato& resultados, DString& error);
  virtual bool Graba_Raster_Anade_Lineas(TDibIG& filas, DString& error, TMonitorProc* monitor);
  virtual bool Graba_Raster_Cierra(bool cancelar, DString& error, TMonitorProc* monitor);

  // Rows of the strip buffer for this width: 128000 / width, at least 1.
  static int Filas_Franja(int ancho) { return ancho > 0 && 128000 / ancho > 1 ? 128000 / ancho : 1; }
  const TRectIG& Rect_Franja() const { return rect_franja_; }

 private:
  // Makes the strip that holds row y; false when it cannot be read.
  bool Asegura_Franja(int x, int y, TParamsSubTDib* params, bool ajusta);

  std::unique_ptr<TDibIGformat> franja_;
  TRectIG rect_franja_;
  TCriticalSectionQOR seccion_franja_;
};

// The whole image into a bitmap, without loader threads.
bool Lee_Imagen_Completa(TVisorGrandesBitmaps& visor, TDibIG& imagen);

// One level of a cell-based viewer's pyramid.
class TCapaRaster_BASE {
 public:
  const int32_t Identidad;  // unique in the process, never reused
  int32_t Ancho = -1;
  int32_t Alto = -1;  // signed like the image's
  int32_t Celdas_X = 0;
  int32_t Celdas_Y = 0;
  double Indice = 0;  // log2 of the scale
  double Escala = 0;  // full-resolution pixels per level pixel
  TVisorSenderixFormat_BASE* Visor;
  TCapaRaster_BASE* Mas_Gruesa = nullptr;
  TCapaRaster_BASE* Mas_Fina = nullptr;
  int64_t Pos_Cabecera = 0;
  int64_t Pos_Indice = 0;

  explicit TCapaRaster_BASE(TVisorSenderixFormat_BASE* visor);
  virtual ~TCapaRaster_BASE();
  TCapaRaster_BASE(const TCapaRaster_BASE&) = delete;
  TCapaRaster_BASE& operator=(const TCapaRaster_BASE&) = delete;

  // Back to unknown geometry; removes the level's cells from the cache.
  virtual void Vacia();

  // Draws part A of one cell's image into E (inside the whole destination
  // D). False only when the destination bitmap cannot be made.
  bool Lee_Zona_Ex(const TDibIG* imagen, TRectIG E, const TRectIG& D, TRectIG A, TParamsSubTDib& P, double progreso,
                   const DString& texto, bool& destino_hecho, bool escala, int w, int h);
};

// The common base of the RMAP viewer and the cached viewer.
class TVisorSenderixFormat_BASE : public TVisorGrandesBitmaps {
 public:
  int32_t Bits = 0;
  int32_t Ancho_Celda = 64;
  int32_t Alto_Celda = 64;
  int32_t Num_Capas = 0;
  int32_t Num_Paleta = 0;
  std::unique_ptr<uint32_t[]> Paleta;
  uint8_t Barra_Progreso = 0;
  // Heights of an old elevation file are to be negated.
  uint8_t Flip = 0;
  TFicheroQOR Fichero;
  std::unique_ptr<TCriticalSectionQOR> Seccion_Fichero;
  int32_t Codificacion = 0;
  TVisorGrandesBitmaps* Visor_Envuelto = nullptr;
  uint8_t Pasante = 0;
  TStringNomFitx Nombre_Fichero;
  uint8_t Cache_Disco = 0;
  uint8_t Threaded = 0;
  // 0: the shared loader thread; n: own loader per cell, n starting at most.
  int32_t Limite_Cargadores = 0;
  std::atomic<double> Valor_Origen{-1.0};
  TCacheCeldas_BASE* CacheCeldas = nullptr;
  TDibIG* Placeholder;
  // Applied to every cell image (not owned); the interface's own filter
  // stays unused, so the owning image does not filter a zone twice.
  TFiltroDib* Filtro_Celdas = nullptr;

  TVisorSenderixFormat_BASE();
  ~TVisorSenderixFormat_BASE() override;

  bool Admite_Niveles() const override { return true; }
  int Bits_Por_Pixel() const override { return Bits; }
  void Aplica_Filtro(TFiltroDib* filtro) override { Filtro_Celdas = filtro; }
  void Quita_Filtro() override;
  void Pon_Color_Transparente(TColorIG color, uint8_t tolerancia) override;
  // Edge cells are clipped to the level's extent.
  virtual bool Celdas_Recortadas() const { return false; }
  // A tile's stored bytes before writing and after reading.
  virtual bool Transforma_Al_Grabar(uint8_t*, int64_t) { return true; }
  virtual bool Transforma_Al_Leer(uint8_t*, int64_t) { return true; }
  // The cell of a level for the RMAP cache, read from the file (the RMAP
  // viewer); null here.
  virtual TCeldaRaster_BASE* Lee_Tesela(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& blocker);
  // The level's geometry, read on first use (RMAP); nothing here.
  virtual void Lee_Cabecera_Capa(TCapaRaster_BASE*) {}

  // The zone reader: the source rectangle in level pixels into D.
  bool Lee_Zona_Niveles(TCapaRaster_BASE* capa, double sx0, double sy0, double sx1, double sy1, const TRectIG& D,
                        TParamsSubTDib& P);
  int Get_Indice_Celda(TCapaRaster_BASE* capa, int x, int y);
  TColorIG Get_Pixel_Celda(TCapaRaster_BASE* capa, int x, int y);

  // A coarser cell with an image for (fila, columna) of the level, held by
  // the blocker, and its factor K; null when none.
  TCeldaRaster_BASE* Busca_Mas_Gruesa(TCapaRaster_BASE* capa, int fila, int columna, TParamsSubTDib& P,
                                      TBlockerCelda& blocker, int& K);

 private:
  std::unique_ptr<TFiltroDibColorTransp> filtro_transp_;
};

// The process-wide placeholder: 100 x 100, 24 bits, grey 153.
TDibIG* Placeholder_Raster();

// 64-bit monotonic milliseconds (stands for the 32-bit tick count).
int64_t Ticks_Ms();
