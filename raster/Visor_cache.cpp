/*
 * Draws zones of a large image from a pyramid of half-size levels and manages the folder where
 * cell images stay between runs. Abre opens the wrapped viewer and builds the levels; Lee_Zona
 * then picks a level, scales the zone to it and hands over to the inherited reader, while small
 * images skip the pyramid and go straight to the wrapped viewer. In the disk cache a lookup goes
 * through the side file, and Registra writes that file and trims the folder; its list, total and
 * scan flag are guarded by one critical section.
 */
#include "Visor_cache.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Cache_celdas.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Jpeg_png_ig.h"
#include "Monitor_proc.h"

TVisorSenderixFormat_Cache::TVisorSenderixFormat_Cache(TVisorGrandesBitmaps* envuelto, int ancho_celda, int alto_celda,
                                                       bool threaded, double sesgo, bool cache_disco,
                                                       bool barra_progreso, bool recorte, int limite_cargadores) {
  Visor_Envuelto = envuelto;
  Ancho_Celda = ancho_celda > 0 ? ancho_celda : 64;
  Alto_Celda = alto_celda > 0 ? alto_celda : 64;
  Threaded = threaded;
  Sesgo_Nivel = sesgo;
  Cache_Disco = cache_disco && config && config->use_cache_webmaps.Valor();
  Barra_Progreso = barra_progreso;
  Recorte_Bordes = recorte;
  Limite_Cargadores = limite_cargadores;
  CacheCeldas = &Cache_Celdas_General();
}

TVisorSenderixFormat_Cache::~TVisorSenderixFormat_Cache() { TVisorSenderixFormat_Cache::Cierra(); }

// The height may be negative, so its absolute value counts. A side of 10000 has log2 13.28, cut to
// 13, giving 7 levels; anything below 256 gets one.
int TVisorSenderixFormat_Cache::Num_Niveles(int ancho, int alto) {
  const int m = std::max(ancho, std::abs(alto));
  if (m <= 0) return 1;
  return std::max(1, int(std::log2(double(m))) - 6);
}

bool TVisorSenderixFormat_Cache::Abre(const char* nombre, DString& error, bool solo_lectura) {
  Listo = 0;
  Nombre_Fichero.Asigna(nombre ? nombre : "");
  if (!Visor_Envuelto || !Visor_Envuelto->Abre(nombre, error, solo_lectura)) return false;
  Ancho = Visor_Envuelto->Ancho;
  Alto = Visor_Envuelto->Alto;
  Bits = Visor_Envuelto->Bits_Por_Pixel();
  Pasante = 0;
  if (Visor_Envuelto->Es_Pequena()) {
    Pasante = 1;
    return true;
  }
  // Loads still running work on these levels, so they are stopped before a second opening destroys
  // them.
  for (int32_t i = 0; i < Capas.Num_Elems(); ++i) CacheCeldas->Para_Cargas_Capa(&Capas.Elem(i));
  Capas.Vacia();
  Vector<double> escalas;
  Visor_Envuelto->Lista_Escalas(escalas);
  const int N = Num_Niveles(Ancho, Alto);
  int w = Ancho, h = Alto;
  for (int i = 0; i < N; ++i) {
    auto* c = new TCapaRaster_BASE(this);
    c->Ancho = w;
    c->Alto = h;
    // Rounded up to whole cells: with 64-pixel cells, 1024 columns need 1023 / 64 + 1 = 16 cells
    // and 1025 need 17. In a very long image the short side can halve down to 0; (0 - 1) / 64
    // truncates to 0, so the level still has one cell.
    c->Celdas_X = (w - 1) / Ancho_Celda + 1;
    c->Celdas_Y = (std::abs(h) - 1) / Alto_Celda + 1;
    c->Indice = i;
    c->Escala = std::ldexp(1.0, i);
    if (i > 0) {
      c->Mas_Fina = &Capas.Elem(i - 1);
      Capas.Elem(i - 1).Mas_Gruesa = c;
    }
    Capas.Inserta(c);
    w /= 2;
    h /= 2;
  }
  Listo = 1;
  return true;
}

// The wrapped viewer goes last because the loaders read from it. It is deleted, not just closed,
// so a later Abre returns false; a second Cierra finds nothing left to do.
void TVisorSenderixFormat_Cache::Cierra() {
  if (CacheCeldas)
    for (int32_t i = 0; i < Capas.Num_Elems(); ++i) CacheCeldas->Para_Cargas_Capa(&Capas.Elem(i));
  // Each level waits for its loaders and removes its cells.
  Capas.Vacia();
  Paleta.reset();
  Num_Paleta = 0;
  delete Visor_Envuelto;
  Visor_Envuelto = nullptr;
  Filtro_Celdas = nullptr;
  Listo = 0;
}

// Rounds the reduction up to the next power of two with a tolerance of 0.01: with no bias, 4
// source pixels per drawn one gives int(2.99) = 2, and 4.1 gives int(3.03) = 3. A larger bias
// moves the choice to finer levels. Without levels the upper clamp yields -1, which Lee_Zona takes
// as failure.
int TVisorSenderixFormat_Cache::Nivel_Para(int x0, int x1, int d) const {
  if (d <= 0) return -1;
  const int x1p = x1 == Ancho ? Ancho - 1 : x1;
  const double v = std::log2(double(x1p - x0 + 1) / d) - Sesgo_Nivel;
  int k = int(v - 0.01 + 1);
  if (k < 0) k = 0;
  if (k > Capas.Num_Elems() - 1) k = Capas.Num_Elems() - 1;
  return k;
}

bool TVisorSenderixFormat_Cache::Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) {
  if (Pasante) return Visor_Envuelto && Visor_Envuelto->Lee_Zona(origen, destino, params);
  TParamsSubTDib defecto;
  TParamsSubTDib& P = params ? *params : defecto;
  const int k = Nivel_Para(origen.left, origen.right, destino.Ancho());
  if (k < 0) return false;
  const double e = std::ldexp(1.0, k);
  return Lee_Zona_Niveles(&Capas.Elem(k), origen.left / e, origen.top / e, origen.right / e, origen.bottom / e, destino,
                          P);
}

// Each halving of zoom is one level: 1 gives level 0, 2 and 3 give 1, 8 gives 3, up to the
// coarsest. x and y are rewritten as pixels of that level, so 1001 at level 3 becomes 125.
TCapaRaster_BASE* TVisorSenderixFormat_Cache::Capa_Zoom(int zoom, int& x, int& y) {
  if (Capas.Num_Elems() == 0) return nullptr;
  int n = 0;
  for (int z = zoom; z >= 2; z /= 2) ++n;
  if (n > Capas.Num_Elems() - 1) n = Capas.Num_Elems() - 1;
  x = int(x / std::ldexp(1.0, n));
  y = int(y / std::ldexp(1.0, n));
  return &Capas.Elem(n);
}

TColorIG TVisorSenderixFormat_Cache::Get_Pixel(int x, int y, int zoom) {
  if (Pasante) return Visor_Envuelto ? Visor_Envuelto->Get_Pixel(x, y, zoom) : TColorIG::Negro();
  TCapaRaster_BASE* c = Capa_Zoom(zoom, x, y);
  return c ? Get_Pixel_Celda(c, x, y) : TColorIG::Negro();
}

int TVisorSenderixFormat_Cache::Get_Indice(int x, int y, int zoom) {
  if (Pasante) return Visor_Envuelto ? Visor_Envuelto->Get_Indice(x, y, zoom) : 0;
  TCapaRaster_BASE* c = Capa_Zoom(zoom, x, y);
  return c ? Get_Indice_Celda(c, x, y) : 0;
}

bool TVisorSenderixFormat_Cache::Reservado(double& numero, DString& texto) {
  numero = 0;
  return Visor_Envuelto && Visor_Envuelto->Reservado(numero, texto);
}
bool TVisorSenderixFormat_Cache::Localizacion(double x, double y, DString& texto) {
  return Visor_Envuelto && Visor_Envuelto->Localizacion(x, y, texto);
}
bool TVisorSenderixFormat_Cache::Coords_Localizacion(const char* texto, double& x, double& y) {
  return Visor_Envuelto && Visor_Envuelto->Coords_Localizacion(texto, x, y);
}
bool TVisorSenderixFormat_Cache::Calcula_Ruta(double x0, double y0, double x1, double y1, DString& resultado) {
  return Visor_Envuelto && Visor_Envuelto->Calcula_Ruta(x0, y0, x1, y1, resultado);
}
uint32_t* TVisorSenderixFormat_Cache::Copia_Paleta(int& num) {
  num = 0;
  return Visor_Envuelto ? Visor_Envuelto->Copia_Paleta(num) : nullptr;
}
int TVisorSenderixFormat_Cache::Tipo_Fuente() { return Threaded && Visor_Envuelto ? Visor_Envuelto->Tipo_Fuente() : 0; }

bool TVisorSenderixFormat_Cache::Estado_Fuente(double& numero, DString& texto) {
  if (!Threaded) return false;
  numero = 0.5;
  texto = Nombre_Fichero.Nombre();
  return true;
}

bool TVisorSenderixFormat_Cache::Celdas_Recortadas() const {
  return Nombre_Fichero.Es_Extension("ecw") || Recorte_Bordes;
}

// ---------------------------------------------------------------------------
// The disk cache.

namespace disco_raster {

// FNV-1a of the full map name: two maps of one file name in different
// folders must not share their cells.
uint32_t Resumen(const char* s) {
  uint32_t h = 2166136261u;
  for (; s && *s; ++s) {
    // The cast makes bytes above 127 count the same whether char is signed or not; the digest is
    // part of file names, so it must come out equal on every run.
    h ^= uint8_t(*s);
    h *= 16777619u;
  }
  return h;
}

int64_t Limite_MB() { return config ? config->MaxCacheWebMaps.Valor() : 100; }

}  // namespace disco_raster

std::string TDiskCacheRaster::Carpeta() {
  std::string c = config ? config->CacheWebMaps.Copia().Texto() : ".";
  while (c.size() > 1 && (c.back() == '/' || c.back() == '\\')) c.pop_back();
  return c;
}

std::string TDiskCacheRaster::Nombre_Base(const char* mapa, int nivel, int columna, int fila) {
  const TStringNomFitx m(mapa ? mapa : "");
  char resumen[16];
  std::snprintf(resumen, sizeof resumen, "%08x", disco_raster::Resumen(m.Texto()));
  return Carpeta() + "/" + m.Nombre_Sin_Extension().Texto() + "_" + resumen + "-" + std::to_string(nivel) + "-" +
         std::to_string(columna) + "-" + std::to_string(fila);
}

bool TDiskCacheRaster::Busca_En_Disco(const char* mapa, int nivel, int columna, int fila, TDibIGformat& bitmap,
                                      TStringNomFitx& nombre, int alto_visor) {
  // The side file holds the extension and a semicolon, such as "png;", which is cut to "png". A
  // missing, oversized or empty side file, or an image that does not load, counts as a miss.
  const std::string base = Nombre_Base(mapa, nivel, columna, fila);
  std::vector<uint8_t> datos;
  if (Lee_Fichero_Entero((base + ".extt").c_str(), datos) && datos.size() < 256) {
    std::string ext(datos.begin(), datos.end());
    ext = ext.substr(0, ext.find_first_of(" \t\r\n"));
    ext = ext.substr(0, ext.find(';'));
    if (!ext.empty()) {
      nombre.Asigna((base + "." + ext).c_str());
      DString error;
      if (bitmap.Lee(nombre.Texto(), error) && !bitmap.Vacio()) {
        bitmap.Pon_Orden_Filas(alto_visor > 0);
        return true;
      }
    }
  }
  nombre.Asigna((base + ".xxxx").c_str());
  return false;
}

std::string TDiskCacheRaster::Imagen_Guardada(const char* nombre_xxxx) {
  TStringNomFitx patron(nombre_xxxx ? nombre_xxxx : "");
  patron.Cambia_Extension("*");
  TIteradorFitx it(patron.Texto());
  while (it.Siguiente())
    if (!it.Es_Directorio && !it.Nombre.Es_Extension("extt") && !it.Nombre.Es_Extension("xxxx"))
      return it.Nombre.Texto();
  return "";
}

void TDiskCacheRaster::Inserta_Ordenado(const TFileDateCacheRaster& f) { lista_.Inserta(f); }

// The caller holds the critical section. The total covers the whole folder while the list keeps at
// most 100 files, the oldest: once full, a newer file is passed over and an older one displaces
// the last. A cancelled scan does not clear escanear_, so a pending scan is repeated at the next
// registration.
void TDiskCacheRaster::Escanea(TMonitorProc* monitor) {
  total_kb_ = 0;
  lista_.Vacia();
  TIteradorFitx it((Carpeta() + "/*").c_str());
  while (it.Siguiente()) {
    if (it.Es_Directorio) continue;
    if (monitor && monitor->Cancelado()) return;
    total_kb_ += it.Tamano / 1024;
    TFileDateCacheRaster f;
    f.Nombre = it.Nombre;
    f.Fecha = it.Fecha;
    f.Tamano = it.Tamano;
    const int32_t n = lista_.Num_Elems();
    if (n >= kMax_Lista) {
      if (!f.Fecha.Menor(lista_.Elem(n - 1).Fecha)) continue;
      lista_.Borra_Elem(n - 1);
    }
    Inserta_Ordenado(f);
  }
  escanear_ = false;
}

bool TDiskCacheRaster::Registra(const char* imagen, TMonitorProc* monitor) {
  TCriticalSectionQOREntra s(&seccion_);
  if (escanear_) Escanea(monitor);
  const TStringNomFitx img(imagen ? imagen : "");
  const int64_t tam = img.Tamano();
  if (tam <= 0) return true;
  total_kb_ += tam / 1024;
  TStringNomFitx lado(img);
  lado.Cambia_Extension("extt");
  const std::string texto = std::string(img.Extension().Texto()) + ";";
  Graba_Fichero_Entero(lado.Texto(), reinterpret_cast<const uint8_t*>(texto.data()), texto.size());
  if (disco_raster::Limite_MB() < total_kb_ / 1024) {
    if (lista_.Num_Elems() <= 10) {
      Escanea(monitor);
    } else {
      // The list starts with the oldest files. Eleven entries are certain here, and deleting from
      // index 10 down to 0 leaves the remaining indexes valid. A full list of 100 lasts nine such
      // rounds; the one entry left then makes the next excess rescan instead of deleting.
      for (int i = kBorrados - 1; i >= 0; --i) {
        const TFileDateCacheRaster& f = lista_.Elem(i);
        f.Nombre.Borra();
        total_kb_ -= f.Tamano / 1024;
        lista_.Borra_Elem(i);
      }
    }
  }
  return true;
}

int TDiskCacheRaster::Num_Lista() {
  TCriticalSectionQOREntra s(&seccion_);
  return lista_.Num_Elems();
}

int64_t TDiskCacheRaster::Total_KB() {
  TCriticalSectionQOREntra s(&seccion_);
  return total_kb_;
}

void TDiskCacheRaster::Pide_Escaneo() {
  TCriticalSectionQOREntra s(&seccion_);
  escanear_ = true;
}

TDiskCacheRaster& Disco_Cache_Raster() {
  static TDiskCacheRaster disco;
  return disco;
}
