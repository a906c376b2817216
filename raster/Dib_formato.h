#pragma once
// The image that knows file formats: loads and saves by file extension (BMP,
// ICO, GIF, Sun raster, JPEG, PNG, JPEG 2000 and RMAP; ECW answers that its
// library is missing), and writes large images in stripes (Crea_Formato,
// Graba_Franja, Cierra_Formato): RMAP and JPEG 2000 band by band through a
// writing viewer, the others whole from memory.
//
// Names beginning "http://" are downloaded first. A large image (an RMAP or
// zdem file of 2000 pixels or more a side) stays in an attached large-image
// viewer (Visor_grandes_bitmaps.h), to which every pixel, zone, depth,
// palette, filter and transparency request then goes; a small one is read
// whole. Extensions a map plug-in declares as rasters are read and written
// through it (Visor_plugin_rasters.h).
#include <cstdint>

#include "Dib_ig.h"
#include "Dstring.h"
#include "Nom_fitx.h"
#include "Visor_grandes_bitmaps.h"

class TMonitorProc;
class TVisorGrandesBitmaps;


class TDibIGformat : public TDibIG {
 public:
  TDibIGformat() = default;
  TDibIGformat(const TBitmapIG& bitmap, bool abajo_arriba) { Lee_Bitmap(bitmap, false, abajo_arriba); }
  ~TDibIGformat() override;

  // With an attached viewer these go to it.
  int Ancho() const override;
  int Alto_Con_Signo() const override;
  TColorIG Get_Pixel(int x, int y) const override;
  TColorIG Get_Pixel_Param(int x, int y, TParamsSubTDib* params) const override;
  // Deletes the attached viewer too.
  void Libera() override;
  // False without a viewer, or while the viewer does not serve the image.
  bool Lee_Zona(const TRectIG& destino, const TRectIG& origen, TParamsSubTDib* params) override;
  bool Es_Imagen_Grande() const override { return visor_ != nullptr; }
  int Bits_Por_Pixel() const override;
  uint32_t* Copia_Paleta(int& num) const override;
  void Aplica_Filtro(TFiltroDib* filtro) override;
  void Quita_Filtro() override;
  void Pon_Color_Transparente(TColorIG color, uint8_t tolerancia) override;
  TVisorGrandesBitmaps* Visor() const { return visor_; }

  // ECW and JPEG 2000 files in their viewer, cached in cells of 512 x 512
  // when [Bitmaps] Cache_ECW is set (image-server streams never).
  bool Lee_ECW(const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
  // RMAP and zdem files: a small one read whole, a large one kept in a
  // cached viewer over the file's own in single-tile mode.
  bool Lee_RMAP(const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
  // A TOP50 sheet through its side library (after the installation check).
  bool Lee_TOP50(const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
  // A raster served by a map plug-in, in its viewer, behind the cell cache
  // when the plug-in asks for one.
  bool Lee_PlugIn(const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
  // Opens the viewer (which this image owns from now on) and keeps it, or
  // reads a small image whole and deletes it.
  bool Abre_Grande(TVisorGrandesBitmaps* visor, const char* nombre, DString& error, TMonitorProc* monitor);

  // By extension, ignoring case. False with the reader's error text, or
  // "Unknown bitmap file extension: " and the name.
  bool Lee(const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
  // By extension, after bringing 16- and 32-bit images to 24 bits.
  bool Graba(const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
  // Only the headers of a BMP file, or the geometry a map plug-in gives for
  // one of its raster extensions; false for other extensions.
  static bool Lee_Info(const char* nombre, int& ancho, int& alto, int& bits);

  // ratio: the target compression (negative: the format's default);
  // definicion: a map definition text for the formats that embed one.
  bool Crea_Formato(const char* nombre, int ancho, int alto, int& bits, int num, const uint32_t* paleta,
                    TResultadosFormato& resultados, DString& error, double ratio = -1.0,
                    const char* definicion = "");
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
  TVisorGrandesBitmaps* visor_ = nullptr;
};
