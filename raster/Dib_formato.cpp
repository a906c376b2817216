/*
 * Picks a reader or writer by a name's extension, and lets one image live in two states: pixels in
 * its own memory, or a viewer in visor_ that answers for them. Lee hands the name to a reader;
 * those for large formats build a viewer, which may be wrapped in a cell cache, and pass it to
 * Abre_Grande, which keeps it or copies its pixels out and deletes it. Writing in stripes runs
 * Crea_Formato, Graba_Franja and Cierra_Formato in that order, with fichero_ and visor_ carrying
 * the state between them. Libera ends both states.
 */
#include "Dib_formato.h"

#include <cstring>

#include "Bmp_ig.h"
#include "Gif_ig.h"
#include "Config_gps.h"
#include "Config_var.h"
#include "Icono_ig.h"
#include "Internet_qor.h"
#include "Jpeg_png_ig.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Ras_ig.h"
#include "Rmap.h"
#include "Compresor_ecw.h"
#include "Visor_ecw.h"
#include "Visor_cache.h"
#include "Visor_plugin_rasters.h"
#include "Temporales.h"
#include "Top50.h"

namespace {

bool Es(const DString& ext, const char* e) { return Compara_Sin_Mayusculas(ext.Texto(), e) == 0; }

void Error_Nombre(DString& error, const char* texto, const char* nombre) {
  error.Asigna_Texto(texto);
  error.Anade_Texto(nombre);
}

}  // namespace

// The old picture is released before the name is looked at, so a failed load does not bring it
// back. Built-in extensions are tested before the plug-ins, so a plug-in that declares one of them
// is not asked here.
bool TDibIGformat::Lee(const char* nombre, DString& error, TMonitorProc* monitor) {
  Libera();
  if (!nombre) nombre = "";
  // "http://" (exactly so) is downloaded first.
  TStringNomFitx local;
  if (std::strncmp(nombre, "http://", 7) == 0) {
    // From here on nombre points into local, which is why local is declared outside this block: it
    // must outlive the reader calls below.
    if (!Descarga(nombre, local, error, monitor)) return false;
    nombre = local.Texto();
  }
  const DString ext = TStringNomFitx(nombre).Extension();
  if (Es(ext, "BMP")) return Lee_BMP(*this, nombre, error, monitor);
  if (Es(ext, "ICO")) return Lee_Icono(nombre, error);
  if (Es(ext, "ECW") || Es(ext, "JP2")) return Lee_ECW(nombre, error, monitor);
  if (Es(ext, "RMAP") || Es(ext, "ZDEM")) return Lee_RMAP(nombre, error, monitor);
  if (Es(ext, "GIF")) return Lee_GIF(nombre, *this, error);
  if (Es(ext, "TOP50")) return Lee_TOP50(nombre, error, monitor);
  if (Es(ext, "RAS") || Es(ext, "RS")) return Lee_RAS(nombre, *this, error, monitor);
  // Where the map plug-ins would be asked: JPEG and PNG are built in.
  if (Es(ext, "JPG") || Es(ext, "JPEG")) return Lee_JPEG(nombre, *this, error, monitor);
  if (Es(ext, "PNG")) return Lee_PNG(nombre, *this, error, monitor);
  if (Lista_Mapas_PlugIn().Es_Raster(nombre)) return Lee_PlugIn(nombre, error, monitor);
  Error_Nombre(error, "Unknown bitmap file extension: ", nombre);
  return false;
}

bool TDibIGformat::Descarga(const char* url, TStringNomFitx& local, DString& error, TMonitorProc* monitor) {
  const DString parte = Nombre_Local_URL(url);
  if (parte.Es_Vacia()) {
    Error_Nombre(error, "Error downloading: the address names no file: ", url);
    return false;
  }
  const bool permanente = config && TboolConfig(true, "Internet", "Save_Downloads_Permanent", config, false).Valor();
  if (permanente) {
    DString dir(config ? TstringConfig(true, "Directorios", "dir_downloads", config, "").Valor() : "");
    if (dir.Es_Vacia()) {
      TStringNomFitx d;
      d.Compone(Directorio_Programa().Texto(), "downloads");
      dir.Asigna_Texto(d.Texto());
    }
    local.Compone(dir.Texto(), parte.Texto());
    if (local.Existe()) return true;
  } else {
    local = Gestor_Temporales.Temporal_Con_Nombre(parte.Texto());
  }
  return TInternetQOR().Descarga(url, local.Texto(), error, monitor);
}

bool TDibIGformat::Lee_Icono(const char* nombre, DString& error) {
  TIconIG icono;
  if (!icono.Lee(nombre)) {
    Error_Nombre(error, "Error loading ", nombre);
    return false;
  }
  // The text is set ahead of the steps that can fail, so each early return below already carries
  // it; success clears it at the end.
  error.Asigna_Texto("Error extracting icon");
  if (!icono.Extrae_Bitmaps() || !icono.Color() || !icono.Mascara()) return false;
  if (!Reduce_a_Paleta(*icono.Color())) return false;
  // The last palette entry is given over to transparency: 4 bits per pixel give index 15, 8 bits
  // give 255. This has to follow Reduce_a_Paleta, since the depth of this image is known only
  // then.
  Indice_Transparente = (1 << Bits_Por_Pixel()) - 1;
  Pon_Color_Paleta(Indice_Transparente, TColorIG::Blanco());
  const TDibIG& m = *icono.Mascara();
  for (int y = 0; y < Alto(); ++y)
    for (int x = 0; x < Ancho(); ++x)
      if (m.Get_Indice(x, y) != 0) Pon_Indice(x, y, Indice_Transparente);
  error.Asigna_Texto("");
  return true;
}

bool TDibIGformat::Graba(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (!nombre) nombre = "";
  // The conversions act on this image itself, so a 16- or 32-bit picture stays at 24 bits in
  // memory after saving, even if the writer fails.
  Convierte_32_a_24();
  Convierte_16_a_24();
  const TStringNomFitx f(nombre);
  const DString ext = f.Extension();
  if (Es(ext, "BMP")) {
    if (Graba_BMP(*this, nombre, monitor)) return true;
    error.Asigna_Texto("Error saving the BMP file");
    return false;
  }
  // Where the map plug-ins would write: JPEG and PNG are built in.
  if (Es(ext, "JPG") || Es(ext, "JPEG")) return Graba_JPEG(nombre, *this, error);
  if (Es(ext, "PNG")) return Graba_PNG(nombre, *this, error);
  // For the formats below, a plug-in that can write the extension goes before the built-in writer,
  // whereas Lee asks the built-in readers first.
  if (Lista_Mapas_PlugIn().Es_Raster(nombre, true)) return Lista_Mapas_PlugIn().Graba_Raster(*this, nombre, error, monitor);
  if (Es(ext, "ECW") || Es(ext, "JP2")) return Graba_ECW(*this, nombre, error, nullptr, nullptr, -1.0);
  if (Es(ext, "RMAP")) return Graba_Como_RMAP(*this, nombre, error, monitor);
  if (Es(ext, "GIF")) {
    if (Graba_GIF(nombre, *this)) return true;
    error.Asigna_Texto("Error saving the GIF file");
    return false;
  }
  if (Es(ext, "MPR")) return false;
  Error_Nombre(error, "Error saving image: Extension not recognized: ", f.Nombre().Texto());
  return false;
}

bool TDibIGformat::Lee_Info(const char* nombre, int& ancho, int& alto, int& bits) {
  if (!nombre) return false;
  if (Lista_Mapas_PlugIn().Es_Raster(nombre)) {
    TVisorPlugInRasters visor;
    DString error;
    if (!visor.Abre(nombre, error, true)) return false;
    ancho = visor.Ancho;
    alto = visor.Alto;
    bits = visor.Bits_Por_Pixel();
    return true;
  }
  if (!Es(TStringNomFitx(nombre).Extension(), "BMP")) return false;
  return Lee_Info_BMP(nombre, ancho, alto, bits);
}

bool TDibIGformat::Crea_Formato(const char* nombre, int ancho, int alto, int& bits, int num, const uint32_t* paleta,
                                TResultadosFormato& resultados, DString& error, double ratio, const char* definicion) {
  fichero_.Asigna(nombre ? nombre : "");
  const DString ext = fichero_.Extension();
  // A viewer still attached, from a load or from a stripe job not yet closed, blocks the start:
  // overwriting visor_ would lose the pointer needed to delete it.
  if (visor_) {
    error.Asigna_Texto("Error, bitmap should be void!");
    return false;
  }
  if (Es(ext, "jpg") || Es(ext, "png") || Es(ext, "bmp")) {
    if (!Crea(ancho, alto < 0 ? -alto : alto, bits, num, paleta)) {
      error.Asigna_Texto("Error, not enough memory for the image");
      return false;
    }
    resultados = TResultadosFormato();
    return true;
  }
  const bool plugin = Lista_Mapas_PlugIn().Es_Raster(fichero_.Texto(), true);
  if (Es(ext, "rmap") || Es(ext, "ecw") || Es(ext, "jp2") || plugin) {
    TVisorGrandesBitmaps* v = plugin               ? static_cast<TVisorGrandesBitmaps*>(new TVisorPlugInRasters)
                              : Es(ext, "rmap") ? static_cast<TVisorGrandesBitmaps*>(new TVisorSenderixFormat)
                                                : static_cast<TVisorGrandesBitmaps*>(new TVisorECW);
    // The new viewer stays in v until it has accepted the format, so a failure deletes it and
    // leaves visor_ null.
    if (!v->Graba_Raster_Crea(fichero_.Texto(), ancho, alto, bits, num, paleta, ratio, definicion ? definicion : "",
                              resultados, error)) {
      delete v;
      return false;
    }
    visor_ = v;
    return true;
  }
  error.Asigna_Texto("Unknown extension");
  return false;
}

// A writing viewer takes one stripe after another. Without one, the stripe has to be the whole
// image, equal in width, signed height, row length and byte size, because it is copied over from
// the first byte.
bool TDibIGformat::Graba_Franja(TDibIG& franja, DString& error, TMonitorProc* monitor) {
  if (visor_) return visor_->Graba_Raster_Anade_Lineas(franja, error, monitor);
  // Changes the caller's stripe in place. It comes before the size test because row length and
  // byte size depend on the depth.
  if (franja.Bits_Por_Pixel() != Bits_Por_Pixel()) franja.Convierte_Bits_Pixel(Bits_Por_Pixel());
  if (!Vacio() && franja.Bits() && franja.Ancho() == Ancho() && franja.Alto_Con_Signo() == Alto_Con_Signo() &&
      franja.Tamano_Bits() == Tamano_Bits() && franja.Bytes_Fila() == Bytes_Fila()) {
    std::memcpy(Bits(), franja.Bits(), size_t(Tamano_Bits()));
    return true;
  }
  error.Asigna_Texto("Error in stripe size");
  return false;
}

// The viewer is deleted and visor_ cleared whether closing succeeds or not, so a new Crea_Formato
// can follow. Without a viewer, cancelling writes no file; otherwise Graba encodes the image in
// memory under the name kept in fichero_.
bool TDibIGformat::Cierra_Formato(bool cancelar, DString& error, TMonitorProc* monitor) {
  if (visor_) {
    const bool ok = visor_->Graba_Raster_Cierra(cancelar, error, monitor);
    delete visor_;
    visor_ = nullptr;
    return ok;
  }
  if (cancelar) {
    error.Asigna_Texto("STOP");
    return false;
  }
  return Graba(fichero_.Texto(), error, monitor);
}

// ---------------------------------------------------------------------------
// The attached viewer.

TDibIGformat::~TDibIGformat() { TDibIGformat::Libera(); }

// A header of the image's own wins over the viewer; with neither, the base class answers.
int TDibIGformat::Ancho() const { return Cabecera() || !visor_ ? TDibIG::Ancho() : visor_->Ancho; }

int TDibIGformat::Alto_Con_Signo() const {
  return Cabecera() || !visor_ ? TDibIG::Alto_Con_Signo() : visor_->Alto;
}

TColorIG TDibIGformat::Get_Pixel(int x, int y) const {
  return visor_ ? visor_->Get_Pixel(x, y, 0) : TDibIG::Get_Pixel(x, y);
}

TColorIG TDibIGformat::Get_Pixel_Param(int x, int y, TParamsSubTDib* params) const {
  return visor_ ? visor_->Get_Pixel_Param(x, y, params) : TDibIG::Get_Pixel(x, y);
}

// The base destructor cannot reach this override, so the destructor of this class calls it itself.
// Clearing visor_ keeps a second call from deleting the viewer twice.
void TDibIGformat::Libera() {
  delete visor_;
  visor_ = nullptr;
  TDibIG::Libera();
}

// Needs a viewer marked as serving on demand, which Abre_Grande does for a large image, and a
// source of at least one pixel each way. The viewer takes source before destination, the opposite
// of this method.
bool TDibIGformat::Lee_Zona(const TRectIG& destino, const TRectIG& origen, TParamsSubTDib* params) {
  if (!visor_ || !visor_->Servido_Bajo_Demanda) return false;
  if (origen.Ancho() < 1 || origen.Alto() < 1) return false;
  if (!visor_->Lee_Zona(origen, destino, params)) return false;
  // The filter works into a second image that is swapped in on success. If it fails, the zone
  // stays unfiltered and the call still returns true. No neighbouring tiles are passed to it.
  if (visor_->Filtro && params && params->bitmap) {
    TDibIG filtrada;
    if (visor_->Filtro->Aplica(*params->bitmap, filtrada, nullptr)) params->bitmap->Intercambia(filtrada);
  }
  return true;
}

int TDibIGformat::Bits_Por_Pixel() const { return visor_ ? visor_->Bits_Por_Pixel() : TDibIG::Bits_Por_Pixel(); }

uint32_t* TDibIGformat::Copia_Paleta(int& num) const {
  return visor_ ? visor_->Copia_Paleta(num) : TDibIG::Copia_Paleta(num);
}

void TDibIGformat::Aplica_Filtro(TFiltroDib* filtro) {
  if (visor_)
    visor_->Aplica_Filtro(filtro);
  else
    TDibIG::Aplica_Filtro(filtro);
}

void TDibIGformat::Quita_Filtro() {
  if (visor_) visor_->Quita_Filtro();
}

void TDibIGformat::Pon_Color_Transparente(TColorIG color, uint8_t tolerancia) {
  if (visor_)
    visor_->Pon_Color_Transparente(color, tolerancia);
  else
    TDibIG::Pon_Color_Transparente(color, tolerancia);
}

bool TDibIGformat::Lee_ECW(const char* nombre, DString& error, TMonitorProc* monitor) {
  TVisorGrandesBitmaps* visor = new TVisorECW;
  // With no configuration the cache is used.
  const bool cache = config ? config->Cache_ECW.Valor() : true;
  if (cache && std::strncmp(nombre, "ecwp://", 7) != 0)
    visor = new TVisorSenderixFormat_Cache(visor, 512, 512, true, 0.75, true, false, true, 0);
  return Abre_Grande(visor, nombre, error, monitor);
}

// Opens the file here to learn whether it is small and how large its cells are, and closes it
// again because Abre_Grande does its own opening. The cell sizes are copied before the closing.
bool TDibIGformat::Lee_RMAP(const char* nombre, DString& error, TMonitorProc* monitor) {
  auto* rmap = new TVisorSenderixFormat;
  if (!rmap->Abre(nombre, error, true)) {
    delete rmap;
    return false;
  }
  TVisorGrandesBitmaps* visor = rmap;
  if (!rmap->Es_Pequena()) {
    const int tw = rmap->Ancho_Celda, th = rmap->Alto_Celda;
    rmap->Cierra();
    // The cached viewer asks the file for one tile at a time.
    rmap->Modo_Zona_Propia = 0;
    visor = new TVisorSenderixFormat_Cache(rmap, tw, th, true, 0.75, true, false, false, 0);
  } else {
    rmap->Cierra();
  }
  return Abre_Grande(visor, nombre, error, monitor);
}

bool TDibIGformat::Lee_TOP50(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (!Comprueba_Top50(error)) return false;
  TVisorGrandesBitmaps* visor = new TVisorTOP50;
  // Cells of 512 pixels loaded one at a time: the library draws through one window.
  if (!config || config->Cache_ECW.Valor()) visor = new TVisorSenderixFormat_Cache(visor, 512, 512, true, 0.75, true, false, true, 0);
  return Abre_Grande(visor, nombre, error, monitor);
}

bool TDibIGformat::Lee_PlugIn(const char* nombre, DString& error, TMonitorProc* monitor) {
  auto* plugin = new TVisorPlugInRasters;
  if (!plugin->Abre(nombre, error, true)) {
    delete plugin;
    return false;
  }
  bool multithread = true, barritas = true, recorte = false, disco = false;
  double calidad = 0.5;
  int ancho_celda = 0, alto_celda = 0, concurrentes = 0;
  TVisorGrandesBitmaps* visor = plugin;
  // The constructor wants disco ahead of barritas and recorte, while Parametros_Cache has it last;
  // all three are bool, so a swapped pair would compile unnoticed.
  if (plugin->Parametros_Cache(multithread, calidad, ancho_celda, alto_celda, barritas, recorte, concurrentes, disco))
    visor = new TVisorSenderixFormat_Cache(plugin, ancho_celda, alto_celda, multithread, calidad, disco, barritas,
                                           recorte, concurrentes);
  return Abre_Grande(visor, nombre, error, monitor);
}

bool TDibIGformat::Abre_Grande(TVisorGrandesBitmaps* visor, const char* nombre, DString& error,
                               TMonitorProc* monitor) {
  // Frees the previous viewer as well, so the one passed in must not be this image's own visor_.
  Libera();
  if (!visor->Abre(nombre, error, true)) {
    delete visor;
    return false;
  }
  if (!visor->Es_Pequena()) {
    visor->Servido_Bajo_Demanda = 1;
    visor_ = visor;
    return true;
  }
  // Small: read whole (the zone's right and bottom edges exclusive, so that
  // every pixel maps onto itself) and let the viewer go.
  const int W = visor->Ancho, H = std::abs(visor->Alto);
  // visor_ is null at this point, so the pixels read go to this image's own memory. An 800 x 600
  // file is read from (0, 0, 800, 600) into the same rectangle, without scaling.
  TParamsSubTDib p;
  p.bitmap = this;
  p.monitor = monitor;
  p.multithread = 0;
  const bool ok = visor->Lee_Zona(TRectIG(0, 0, W, H), TRectIG(0, 0, W, H), &p);
  delete visor;
  if (!ok) {
    error = p.error;
    if (error.Es_Vacia()) Error_Nombre(error, "Error reading ", nombre);
    return false;
  }
  // Replaces the resolution with 7874 pixels per metre, which is 200 per inch (7874 x 0.0254).
  if (Cabecera()) Cabecera()->pixeles_metro_x = Cabecera()->pixeles_metro_y = 7874;
  return true;
}
