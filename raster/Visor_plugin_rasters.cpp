/*
 * Passes the viewer's calls on to the plug-in list, with the open raster described by datos_ and
 * its options by opciones_. Abre hands both to the plug-in, the later reading calls rely on what
 * it left there, and Cierra gives the same record back. Writing has a record of its own,
 * guardado_: Graba_Raster_Crea makes it, Graba_Raster_Anade_Lineas sends strips through it and
 * Graba_Raster_Cierra drops it. Strips or a close without a successful create answer false.
 */
#include "Visor_plugin_rasters.h"

#include <cstring>

#include "Servicios_coordenadas.h"

TVisorPlugInRasters::TVisorPlugInRasters() {
  // The whole record is zeroed first, so the size and the index of -1 have to be set after this
  // line.
  std::memset(&datos_, 0, sizeof datos_);
  datos_.Tamanyo = int32_t(sizeof datos_);
  datos_.Indice_PlugIn = -1;
}

TVisorPlugInRasters::~TVisorPlugInRasters() { TVisorPlugInRasters::Cierra(); }

void TVisorPlugInRasters::Cierra() {
  // This also runs for a viewer that was not opened, with the record as the constructor or a
  // failed Abre left it.
  Lista_Mapas_PlugIn().Cierra_Raster(datos_);
  abierto_ = 0;
}

bool TVisorPlugInRasters::Abre(const char* nombre, DString& error, bool) {
  if (abierto_) return true;
  datos_.Bits = 0;
  // A refusal leaves abierto_ at 0, so the next Abre asks the plug-in again.
  if (!Lista_Mapas_PlugIn().Abre_Raster(nombre, datos_, opciones_, error)) return false;
  Ancho = datos_.Ancho;
  Alto = datos_.Alto;
  abierto_ = 1;
  return true;
}

bool TVisorPlugInRasters::Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) {
  if (!params) return false;
  if (!params->bitmap) {
    params->error = "params.dib==NULL !";
    return false;
  }
  // Kept in a local so that Entra and Sale stay paired on the normal and the exception path.
  const bool turnos = opciones_.Concurrent == 0;
  if (turnos) seccion_.Entra();
  try {
    int ancho = destino.Ancho(), alto = destino.Alto();
    const bool ok = Lista_Mapas_PlugIn().Abre_Zona(datos_, origen.left, origen.top, origen.right, origen.bottom,
                                                   ancho, alto, params->bitmap, params->monitor, params->error,
                                                   params->valor_origen, params->nombre_cache,
                                                   params->guardado_cache);
    if (ok) params->estado = 1;
    if (turnos) seccion_.Sale();
    return ok;
  } catch (...) {
    // Without this an exception would leave the section held and block the next reader of this
    // raster.
    if (turnos) seccion_.Sale();
    throw;
  }
}

bool TVisorPlugInRasters::Localizacion(double x, double y, DString& texto) {
  TGeoCode respuesta;
  const bool ok = Lista_Mapas_PlugIn().Coords_a_Geocode(&datos_, TPuntoCoord(x, y), respuesta);
  // The text is replaced even when the look-up fails; the result tells whether to use it.
  texto = respuesta.Calle;
  return ok;
}

bool TVisorPlugInRasters::Calcula_Ruta(double x0, double y0, double x1, double y1, DString& resultado) {
  return Lista_Mapas_PlugIn().Calcula_Ruta(datos_, x0, y0, x1, y1, resultado);
}

bool TVisorPlugInRasters::Lista_Escalas(Vector<double>& escalas) {
  if (opciones_.Layer_Scales.Num_Elems() == 0) return false;
  for (int i = 0; i < opciones_.Layer_Scales.Num_Elems(); ++i) escalas.Inserta(opciones_.Layer_Scales.Elem_Const(i));
  return true;
}

bool TVisorPlugInRasters::Parametros_Cache(bool& multithread, double& calidad, int& ancho_celda, int& alto_celda,
                                           bool& barritas, bool& recorte, int& concurrentes, bool& disco) const {
  // On this return the caller's variables keep their values.
  if (!opciones_.Cache_It) return false;
  multithread = opciones_.Cache_Multithread;
  calidad = opciones_.Cache_Quality;
  ancho_celda = opciones_.Cache_Dx;
  alto_celda = opciones_.Cache_Dy;
  barritas = opciones_.Barritas;
  recorte = opciones_.Cutsburder;
  concurrentes = opciones_.Concurrent;
  disco = opciones_.Cache_Disk;
  return true;
}

bool TVisorPlugInRasters::Graba_Raster_Crea(const char* nombre, int ancho, int alto, int& bits, int num,
                                            const uint32_t* paleta, double ratio, const char* texto,
                                            TResultadosFormato& resultados, DString& error) {
  auto d = std::make_unique<TDatosSaveDibPlugIn>();
  std::memset(d.get(), 0, sizeof *d);
  d->Tamanyo = int32_t(sizeof *d);
  d->Ancho = ancho;
  d->Alto = alto;
  d->Bits = bits;
  // Without a palette the count is 0, whatever num says.
  d->Num_Paleta = paleta ? num : 0;
  d->Paleta = paleta;
  d->Bloque_Filas = resultados.bloque_filas > 0 ? resultados.bloque_filas : 1;
  d->Valor_2 = resultados.bloque_columnas > 0 ? resultados.bloque_columnas : 1;
  d->Bits_Deseados = bits;
  d->Calidad = float(ratio);
  d->Texto = texto;
  // A failed create leaves guardado_ and the caller's resultados and bits as they were.
  if (!Lista_Mapas_PlugIn().Graba_Raster_Crea(nombre, *d, error)) return false;
  // Neither pointer outlives this call.
  d->Paleta = nullptr;
  d->Texto = nullptr;
  resultados.orden_filas = d->Orden_Filas > 0 ? 1 : -1;
  resultados.bloque_filas = d->Bloque_Filas;
  resultados.bloque_columnas = d->Valor_2;
  resultados.georreferencia = d->Flag != 0 ? 1 : 0;
  bits = d->Bits_Deseados;
  guardado_ = std::move(d);
  return true;
}

bool TVisorPlugInRasters::Graba_Raster_Anade_Lineas(TDibIG& filas, DString& error, TMonitorProc* monitor) {
  if (!guardado_) return false;
  return Lista_Mapas_PlugIn().Graba_Raster_Lineas(*guardado_, filas, error, monitor);
}

bool TVisorPlugInRasters::Graba_Raster_Cierra(bool cancelar, DString& error, TMonitorProc* monitor) {
  if (!guardado_) return false;
  const bool ok = Lista_Mapas_PlugIn().Graba_Raster_Cierra(*guardado_, cancelar, error, monitor);
  // Dropped even when the plug-in reports a failure, so a second close answers false.
  guardado_.reset();
  return ok;
}
