#pragma once
// The tiled raster container RMAP (also under the extension zdem for
// elevation models): one file holds the full-resolution image cut into
// tiles, a pyramid of levels each half the size of the one before, an
// optional palette and an extra-data section with a text (a map definition
// or an elevation header).
//
// TVisorSenderixFormat reads it: it opens files of versions 4 to 8, reads a
// level's header on first use, chooses the level by reduction and draws
// zones from the RMAP cell cache (Cache_celdas.h), or, in single-tile mode
// (wrapped by the cached viewer), serves one tile per call. Tiles are stored
// as BMP (encoding 1), zlib rows (2), zlib rows permuted (4), JPEG (7) or ECW
// (8, unreadable here: such tiles show the placeholder).
//
// Writing (Rmap_graba.cpp) cuts an image, or bands of rows, into tiles of
// level 0 and builds every reduced level from the one above, averaging four
// pixels into one (palette pictures requantised to their palette; 16-bit
// pictures, elevations among them, take the nearest pixel). The file is written
// under a temporary name in the target folder and renamed when complete:
// any failure of an encoding or a write stops with a text and leaves an
// existing file of that name untouched.
//
// The file may be damaged or hostile: every count, size and position is
// checked against the file's size and the image's geometry, in 64-bit
// arithmetic, before anything is allocated or sought. A bad header fails
// Abre with a text; a bad tile reads as an unreadable tile.
//
// Every seek-and-read runs under the viewer's file lock.
#include <cstdint>
#include <vector>

#include "Visor_grandes_bitmaps.h"

class TCapaRaster : public TCapaRaster_BASE {
 public:
  // The last row of tiles written (writing only), -1 none.
  int32_t Ultima_Fila_Escrita = -1;
  using TCapaRaster_BASE::TCapaRaster_BASE;
};

// The magic at the start of every file.
inline constexpr char kMagia_RMAP[] = "SenderixRasterImage";
inline constexpr int kLong_Magia_RMAP = 19;

class TVisorSenderixFormat : public TVisorSenderixFormat_BASE {
 public:
  // 1: Lee_Zona draws zones itself; 0: one tile per call.
  uint8_t Modo_Zona_Propia = 1;
  int64_t Pos_Tabla_Niveles = 0;
  int64_t pos_extra_data = 0;
  int64_t Pos_Slot_Extra = 0;
  uint8_t Solo_Lectura = 1;
  int32_t Reservado_Cabecera = 0;
  int32_t Version = 0;
  VectorP<TCapaRaster> Capas{10, 10, true};
  DString Texto_Extra;

  TVisorSenderixFormat();
  ~TVisorSenderixFormat() override;

  bool Abre(const char* nombre, DString& error, bool solo_lectura) override;
  void Cierra() override;
  bool Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) override;
  bool Es_Pequena() const override;
  int Get_Indice(int x, int y, int zoom) override;
  TColorIG Get_Pixel(int x, int y, int zoom) override;
  uint32_t* Copia_Paleta(int& num) override;

  bool Lee_Datos_Extra(DString& texto, DString& error);
  // A negative length takes the text's own.
  bool Graba_Datos_Extra(const char* texto, int longitud, DString& error);
  bool Abre_Escritura();
  bool Abre_Lectura();
  // Copies the file (through a temporary file and a rename) and reopens the
  // viewer, read-only, on the copy.
  bool Copia_Como(const char* nuevo, DString& error, TMonitorProc* monitor);

  void Lee_Cabecera_Capa(TCapaRaster_BASE* capa) override;
  // One tile record at the file's current position into the cell's image.
  bool Lee_Celda(TCeldaRaster_BASE* celda, TFicheroQOR& f);
  TCeldaRaster_BASE* Lee_Tesela(TCapaRaster_BASE* capa, int fila, int columna, TBlockerCelda& blocker) override;

  // The level of a zone x0..x1 (x1 inclusive, or the width) drawn d wide.
  int Nivel_Para(int x0, int x1, int d) const;

  // ---- writing
  // A whole image: encoding and tile size by its size and depth, then the
  // file, level 0 and the reduced levels; Texto_Extra, when set, goes into
  // the extra-data section.
  bool Graba_Desde_Imagen(TDibIG& bitmap, const char* nombre, DString& error, TMonitorProc* monitor,
                          const char* opciones);
  // The header, palette, level table and level 0's empty index. A negative
  // encoding means 2.
  bool Crea_Archivo(const char* nombre, int ancho, int alto, int bits, int num, const uint32_t* paleta, DString& error,
                    int codificacion);
  bool Graba_Capa0(TDibIG& bitmap, DString& error, TMonitorProc* monitor);
  // The next rows of tiles of level 0 from a top-down band.
  bool Anade_Bandas(TDibIG& filas, DString& error, TMonitorProc* cancela);
  bool Construye_Niveles(TMonitorProc* monitor, DString& error);
  // Writes Texto_Extra, commits the file under its name and reopens it for
  // reading; or, cancelled, drops it.
  bool Termina_Archivo(bool cancelar, DString& error);
  bool Escribiendo() const { return escribiendo_; }
  bool Graba_Raster_Crea(const char* nombre, int ancho, int alto, int& bits, int num, const uint32_t* paleta,
                         double ratio, const char* texto, TResultadosFormato& resultados, DString& error) override;
  bool Graba_Raster_Anade_Lineas(TDibIG& filas, DString& error, TMonitorProc* monitor) override;
  bool Graba_Raster_Cierra(bool cancelar, DString& error, TMonitorProc* monitor) override;

  // Levels of an image of that size: trunc(log2(max side)) - 6, at least 1.
  static int Niveles_RMAP(int ancho, int alto);
  // The default palette of images below 8 bits without one.
  static const uint32_t kPaleta_Defecto[16];

 private:
  bool Abre_Fichero(bool escritura);
  bool Lee_Cabecera(DString& error);

  // Writing.
  bool Falla_Escritura(DString& error);
  bool Escribe_Cabecera_Capa(TCapaRaster& capa, DString& error);
  bool Apunta(int64_t entrada, int64_t valor);
  bool Graba_Celda(const TDibIG& bitmap, const TRectIG& rect, DString& error);
  bool Graba_Registro(TDibIG& imagen, DString& error);
  bool Construye_Nivel(TCapaRaster& L, TCapaRaster& F, TMonitorProc* monitor, int i, DString& error);
  bool escribiendo_ = false;
  std::vector<uint8_t> registro_;
};

// A bitmap as an RMAP file (the image saver's RMAP extension).
bool Graba_Como_RMAP(TDibIG& bitmap, const char* nombre, DString& error, TMonitorProc* monitor);

// The exchange of encoding-4 tiles: bytes i and n-1-i for odd i < n/2.
// Its own inverse.
void Permuta_RMAP(uint8_t* bytes, int64_t n);
