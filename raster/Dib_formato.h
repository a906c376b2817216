#pragma once
// The image that knows file formats: loads and saves by file extension (BMP,
// ICO, GIF, Sun raster, JPEG and PNG; the others answer that they are not
// recognised or that their library is missing), and writes large images in
// stripes (Crea_Formato, Graba_Franja, Cierra_Formato) for the formats that
// are written whole from memory.
//
// Names beginning "http://" are downloaded first. Large images served by a
// viewer, the tiled container, JPEG 2000, TOP50 maps and map plug-ins come
// with their own subsystems; until then their names answer an error.
#include <cstdint>

#include "Dib_ig.h"
#include "Dstring.h"
#include "Nom_fitx.h"

class TMonitorProc;

// The answers of Crea_Formato: whether the file keeps a georeference of its
// own, the column and row blocks the writer wants (-1: the whole image at
// once) and the row order it takes (1 bottom-up).
struct TResultadosFormato {
  int32_t georreferencia = 0;
  int32_t bloque_columnas = -1;
  int32_t bloque_filas = -1;
  int32_t orden_filas = 1;
};

class TDibIGformat : public TDibIG {
 public:
  TDibIGformat() = default;
  TDibIGformat(const TBitmapIG& bitmap, bool abajo_arriba) { Lee_Bitmap(bitmap, false, abajo_arriba); }

  // By extension, ignoring case. False with the reader's error text, or
  // "Unknown bitmap file extension: " and the name.
  bool Lee(const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
  // By extension, after bringing 16- and 32-bit images to 24 bits.
  bool Graba(const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
  // Only the headers of a BMP file; false for other extensions.
  static bool Lee_Info(const char* nombre, int& ancho, int& alto, int& bits);

  bool Crea_Formato(const char* nombre, int ancho, int alto, int& bits, int num, const uint32_t* paleta,
                    TResultadosFormato& resultados, DString& error);
  bool Graba_Franja(TDibIG& franja, DString& error, TMonitorProc* monitor = nullptr);
  bool Cierra_Formato(bool cancelar, DString& error, TMonitorProc* monitor = nullptr);

  // The readers behind Lee.
  bool Lee_Icono(const char* nombre, DString& error);
  // Fetches an "http://" name: into [Directorios] dir_downloads (once) when
  // [Internet] Save_Downloads_Permanent is set, else into a temporary file
  // (every time); `local` is the file then.
  static bool Descarga(const char* url, TStringNomFitx& local, DString& error, TMonitorProc* monitor);

  const TStringNomFitx& Fichero() const { return fichero_; }

 private:
  TStringNomFitx fichero_;
};
