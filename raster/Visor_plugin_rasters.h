#pragma once
// A raster served by a map plug-in as a large image: TDibIGformat opens it
// by extension and reads zones of it, directly or through the cell cache
// when the plug-in asks for caching; the same viewer writes images to a
// writable plug-in format strip by strip.
//
// Zone reads may come from several loader threads at once: unless the
// plug-in's option "concurrent" is set they take turns, one plug-in call
// at a time per raster.
#include <cstdint>
#include <memory>

#include "Mapas_dll.h"
#include "Thread_qor.h"
#include "Visor_grandes_bitmaps.h"

class TVisorPlugInRasters : public TVisorGrandesBitmaps {
 public:
  TVisorPlugInRasters();
  ~TVisorPlugInRasters() override;

  void Cierra() override;
  // Once open, further calls answer true without asking the plug-in again.
  bool Abre(const char* nombre, DString& error, bool solo_lectura) override;
  // The source rectangle at the destination's size into the block's image
  // (the plug-in gives the image its own geometry). Without a destination
  // image: "params.dib==NULL !".
  bool Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) override;
  bool Es_Pequena() const override { return datos_.Pequena != 0; }
  int Bits_Por_Pixel() const override { return datos_.Bits; }
  // The place name at a longitude and latitude (degrees).
  bool Localizacion(double x, double y, DString& texto) override;
  bool Calcula_Ruta(double x0, double y0, double x1, double y1, DString& resultado) override;
  // The level scales the plug-in gave, appended; false when none.
  bool Lista_Escalas(Vector<double>& escalas) override;
  // False unless the plug-in asked for the cell cache.
  bool Parametros_Cache(bool& multithread, double& calidad, int& ancho_celda, int& alto_celda, bool& barritas,
                        bool& recorte, int& concurrentes, bool& disco) const;

  // Writing: the row block and the column value are proposed to the plug-in
  // (1 when not positive) and come back as it wants them, with its row
  // order and whether the file keeps a georeference of its own.
  bool Graba_Raster_Crea(const char* nombre, int ancho, int alto, int& bits, int num, const uint32_t* paleta,
                         double ratio, const char* texto, TResultadosFormato& resultados, DString& error) override;
  bool Graba_Raster_Anade_Lineas(TDibIG& filas, DString& error, TMonitorProc* monitor) override;
  bool Graba_Raster_Cierra(bool cancelar, DString& error, TMonitorProc* monitor) override;

  const TDatosDibPlugIn& Datos() const { return datos_; }
  const TAdvancedDatosDibPlugIn& Opciones() const { return opciones_; }
  bool Abierto() const { return abierto_ != 0; }

 private:
  TDatosDibPlugIn datos_;
  TAdvancedDatosDibPlugIn opciones_;
  TCriticalSectionQOR seccion_;
  uint8_t abierto_ = 0;
  std::unique_ptr<TDatosSaveDibPlugIn> guardado_;
};
