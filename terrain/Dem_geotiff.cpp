// Elevation grids from GeoTIFF files (through libtiff and libgeotiff) and
// from map plug-ins that declare a file theirs.
//
// A GeoTIFF grid is one band of 8 to 64 bits, striped or tiled, georeferenced
// by a tie point and a pixel scale (or a transformation without rotation), in
// geographic coordinates or UTM of WGS 84, ETRS89 or ED50. Whole-number
// samples become 16-bit grids, the others floats. Sample positions are the
// pixel centres for the usual PixelIsArea files, the pixel corners for
// PixelIsPoint ones. The file may be hostile: sizes, strips and tiles are
// checked in 64-bit arithmetic against what the image needs before anything
// is allocated.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <geo_normalize.h>
#include <geotiff.h>
#include <geovalues.h>
#include <tiffio.h>
#include <xtiffio.h>

#include "Dem.h"
#include "Elemento_gps.h"
#include "Fichero_idioma.h"
#include "Fichero_qor_datos.h"
#include "Idioma_gps.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"

namespace {

// The largest grid a GeoTIFF may ask for, and the largest strip or tile.
constexpr int64_t kMaximo_Datos_Tiff = int64_t(4) << 30;
// The operand is widened to int64_t before the shift, so the product is formed in 64 bits; here it
// gives 268435456 bytes.
constexpr int64_t kMaximo_Bloque_Tiff = int64_t(256) << 20;

// libtiff's messages go to the text of the read that runs on this thread.
thread_local std::string* mensaje_tiff = nullptr;

void Error_Tiff(const char*, const char* formato, va_list args) {
  // The first message of a read is kept and later ones are dropped, so the text names where the
  // trouble began. With no read running on this thread the pointer is null and the message is
  // ignored. Messages longer than 399 characters are cut.
  if (!mensaje_tiff || !mensaje_tiff->empty()) return;
  char b[400];
  std::vsnprintf(b, sizeof b, formato, args);
  *mensaje_tiff = b;
}
void Aviso_Tiff(const char*, const char*, va_list) {}

void Instala_Manejadores_Tiff() {
  // libtiff's handlers are global to the process, so they are set once, even if several threads
  // start reading together. The thread_local pointer then steers each message to its own read.
  static std::once_flag una;
  std::call_once(una, [] {
    TIFFSetErrorHandler(Error_Tiff);
    TIFFSetWarningHandler(Aviso_Tiff);
  });
}

std::string Numero_Tiff(double v) {
  char b[64];
  // Seventeen significant digits let a double pass through the header text and come back as the
  // same value.
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

enum class TTipoMuestra { U8, I16, U16, I32, U32, F32, F64 };

// Pairs the bit count with the sample format. On false, t is left unset and must not be used.
// Signed 8-bit samples and 64-bit integers are refused.
bool Tipo_Muestra(int bits, int formato, TTipoMuestra& t) {
  if (formato == SAMPLEFORMAT_IEEEFP) {
    if (bits == 32) t = TTipoMuestra::F32;
    else if (bits == 64) t = TTipoMuestra::F64;
    else return false;
    return true;
  }
  const bool con_signo = formato == SAMPLEFORMAT_INT;
  if (formato != SAMPLEFORMAT_UINT && !con_signo) return false;
  switch (bits) {
    case 8: if (con_signo) return false; t = TTipoMuestra::U8; return true;
    case 16: t = con_signo ? TTipoMuestra::I16 : TTipoMuestra::U16; return true;
    case 32: t = con_signo ? TTipoMuestra::I32 : TTipoMuestra::U32; return true;
    default: return false;
  }
}

// p may point at any byte of the block buffer, so values are copied out with memcpy instead of
// being read through a cast pointer. libtiff has already put the bytes in the machine's order. A
// double holds every one of these types exactly.
double Valor_Tiff(const uint8_t* p, TTipoMuestra t) {
  switch (t) {
    case TTipoMuestra::U8: return *p;
    case TTipoMuestra::I16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case TTipoMuestra::U16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case TTipoMuestra::I32: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case TTipoMuestra::U32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    case TTipoMuestra::F32: { float v; std::memcpy(&v, p, 4); return v; }
    case TTipoMuestra::F64: { double v; std::memcpy(&v, p, 8); return v; }
  }
  return 0;
}

// Saturates instead of wrapping: a U16 sample of 40000 becomes 32767. The negated test also sends
// NaN to -32768, so the cast at the end only sees values that fit; it drops the fraction towards
// zero.
int16_t A_16_Tiff(double v) {
  if (!(v > -32768.0)) return -32768;
  if (v >= 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

// The projection text and the datum of a GeoTIFF's keys; false with a text
// for a coordinate system this program does not handle.
bool Proyeccion_Tiff(GTIF* g, std::string& prj, DString& error) {
  // Both start at 0, so a missing key falls through to one of the refusals below.
  unsigned short modelo = 0, codigo = 0;
  GTIFKeyGetSHORT(g, GTModelTypeGeoKey, &modelo, 0, 1);
  if (modelo == ModelTypeGeographic) {
    GTIFKeyGetSHORT(g, GeographicTypeGeoKey, &codigo, 0, 1);
    // ETRS89 (4258) is treated as WGS 84; 4230 is ED50.
    const char* nombre = codigo == 4326 || codigo == 4258 ? "WGS 84" : codigo == 4230 ? "European 1950" : nullptr;
    if (!nombre) {
      error.Formatea("GeoTIFF coordinate system not supported: EPSG %d", int(codigo));
      return false;
    }
    prj = std::string("Projection    GEOGRAPHIC\r\nDatum         ") + nombre + "\r\nUnits         DD\r\n";
    return true;
  }
  if (modelo == ModelTypeProjected) {
    GTIFKeyGetSHORT(g, ProjectedCSTypeGeoKey, &codigo, 0, 1);
    int zona = 0;
    const char* nombre = nullptr;
    // The zone is the code less the base of its range, negative for the southern hemisphere: 32630
    // gives 30, 32730 gives -30, and 25830 and 23030 both give 30, with different datums.
    if (codigo >= 32601 && codigo <= 32660) zona = codigo - 32600, nombre = "WGS 84";
    else if (codigo >= 32701 && codigo <= 32760) zona = -(codigo - 32700), nombre = "WGS 84";
    else if (codigo >= 25828 && codigo <= 25838) zona = codigo - 25800, nombre = "WGS 84";
    else if (codigo >= 23028 && codigo <= 23038) zona = codigo - 23000, nombre = "European 1950";
    if (!nombre) {
      error.Formatea("GeoTIFF coordinate system not supported: EPSG %d", int(codigo));
      return false;
    }
    prj = "Projection    UTM\r\nZone          " + std::to_string(zona) + "\r\nDatum         " + nombre +
          "\r\nUnits         METERS\r\n";
    return true;
  }
  error = "This GeoTIFF file names no coordinate system";
  return false;
}

// Frees the keys before closing the file they were read from. Either pointer may still be null, so
// an early return at any stage is covered.
struct TCierraTiff {
  TIFF* t = nullptr;
  GTIF* g = nullptr;
  ~TCierraTiff() {
    if (g) GTIFFree(g);
    if (t) XTIFFClose(t);
  }
};

}  // namespace

// Turns the file's tags into the same header and projection texts that the plug-in path uses, lets
// the class's own parsers fill the grid from them, and then copies the samples block by block.
// With con_muestras false it stops once the grid is placed. On failure it returns false with the
// reason in error.
bool Tdem::Lee_GeoTiff(DString& error, bool con_muestras, TMonitorProc* monitor) {
  Instala_Manejadores_Tiff();
  std::string mensaje;
  mensaje_tiff = &mensaje;
  // Declared after mensaje and before the file holder, so on every return the file is closed
  // first, while messages still have a destination, and the pointer is cleared before the string
  // dies.
  struct TQuita {
    ~TQuita() { mensaje_tiff = nullptr; }
  } quita;
  // Adds libtiff's first message, if there is one, to the given text. It returns false so that a
  // caller can return its result directly.
  auto falla = [&](const char* texto) {
    error = texto;
    if (!mensaje.empty()) error.Anade(": ").Anade(mensaje.c_str());
    return false;
  };
  const std::string ruta = Fichero.Ruta_Disco();
  if (!TStringNomFitx(ruta.c_str()).Existe()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
    return false;
  }
  TCierraTiff c;
  // The XTIFF variant registers the GeoTIFF tags with libtiff, which the TIFFGetField calls for
  // the georeference depend on.
  c.t = XTIFFOpen(ruta.c_str(), "r");
  if (!c.t) return falla("This file is not a GeoTIFF that Senderix can read");
  TIFF* t = c.t;
  uint32_t ancho = 0, alto = 0;
  uint16_t bits = 0, muestras = 1, formato = SAMPLEFORMAT_UINT, orientacion = ORIENTATION_TOPLEFT;
  if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &ancho) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &alto))
    return falla("This GeoTIFF has no image size");
  // The defaulted calls supply the TIFF standard's value when a tag is absent. Missing bits per
  // sample thus means 1, which the test for 8 bits refuses.
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &muestras);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &formato);
  TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientacion);
  // Keeping both sizes within int32_t lets the block row count be handed to the monitor as an
  // int32_t further down.
  if (ancho == 0 || alto == 0 || ancho > uint32_t(std::numeric_limits<int32_t>::max()) ||
      alto > uint32_t(std::numeric_limits<int32_t>::max()))
    return falla("Wrong GeoTIFF image size");
  if (bits < 8) return falla("DEM Geotiff should have 8 bits per pixel or more");
  TTipoMuestra tipo;
  if (muestras != 1 || !Tipo_Muestra(bits, formato, tipo))
    return falla("A GeoTIFF DEM must hold one band of 8, 16 or 32-bit integers or of floats");
  // File row 0 is copied to grid row 0 and column 0 to column 0, which only holds for a top-left
  // origin.
  if (orientacion != ORIENTATION_TOPLEFT) return falla("This GeoTIFF's row order is not supported");
  uint16_t fotometria = PHOTOMETRIC_MINISBLACK;
  TIFFGetFieldDefaulted(t, TIFFTAG_PHOTOMETRIC, &fotometria);
  if (fotometria == PHOTOMETRIC_PALETTE) return falla("This GeoTIFF is a picture with a palette, not elevations");

  // The georeference: the position of pixel corner (0, 0) and the pixel size.
  double x0 = 0, y0 = 0, sx = 0, sy = 0;
  uint16_t n = 0;
  double* matriz = nullptr;
  double* escala = nullptr;
  double* atado = nullptr;
  // The matrix is 4 by 4, stored by rows: elements 0 and 5 are the scales, 3 and 7 the origin, 1
  // and 4 the terms a rotation would fill. Element 5 is negative when north is up, hence the sign
  // change. When this tag is present, the scale and tie point are not consulted.
  if (TIFFGetField(t, TIFFTAG_GEOTRANSMATRIX, &n, &matriz) && n >= 16) {
    if (matriz[1] != 0 || matriz[4] != 0) return falla("This map has some turn. It cannot be oppened as a DEM");
    sx = matriz[0], sy = -matriz[5], x0 = matriz[3], y0 = matriz[7];
  } else if (TIFFGetField(t, TIFFTAG_GEOPIXELSCALE, &n, &escala) && n >= 2 &&
             TIFFGetField(t, TIFFTAG_GEOTIEPOINTS, &n, &atado) && n >= 6) {
    sx = escala[0], sy = escala[1];
    // Carries the tie point back to raster position (0, 0). With pixel (10, 20) tied to (500000,
    // 4600000) and a scale of 25, x0 is 499750 and y0 is 4600500; y has the opposite sign because
    // rows run southwards.
    x0 = atado[3] - atado[0] * sx;
    y0 = atado[4] + atado[1] * sy;
  } else {
    return falla("This GeoTIFF file has no georeferencing");
  }
  // Written as negations so that NaN is refused along with zero and negative sizes.
  if (!(sx > 0) || !(sy > 0)) return falla("This map has some turn. It cannot be oppened as a DEM");
  c.g = GTIFNew(t);
  if (!c.g) return falla("This GeoTIFF file has no geographic keys");
  std::string prj;
  if (!Proyeccion_Tiff(c.g, prj, error)) return false;
  unsigned short tipo_raster = RasterPixelIsArea;
  GTIFKeyGetSHORT(c.g, GTRasterTypeGeoKey, &tipo_raster, 0, 1);
  // Moves from the corner of the first pixel to its centre: with 25 m pixels, (500000, 4600000)
  // becomes (500012.5, 4599987.5). A file without the key counts as PixelIsArea.
  if (tipo_raster != RasterPixelIsPoint) {
    x0 += sx / 2;
    y0 -= sy / 2;
  }
  // 32-bit integers go to floats, since 16 bits could not hold them. This flag sets NBITS in the
  // header and also picks the 2 or 4 byte write in the copy loop, so the two must stay in
  // agreement.
  const bool entero = tipo == TTipoMuestra::U8 || tipo == TTipoMuestra::I16 || tipo == TTipoMuestra::U16;
  std::string cabecera = "BYTEORDER I\r\nNROWS " + std::to_string(alto) + "\r\nNCOLS " + std::to_string(ancho) +
                         "\r\nNBITS " + (entero ? "16" : "32") + "\r\nULXMAP " + Numero_Tiff(x0) + "\r\nULYMAP " +
                         Numero_Tiff(y0) + "\r\nXDIM " + Numero_Tiff(sx) + "\r\nYDIM " + Numero_Tiff(sy) + "\r\n";
  // GDAL's no-data text; libtiff hands it over with its count.
  char* nodata = nullptr;
  uint32_t n_nodata = 0;
  const TIFFField* campo = TIFFFieldWithTag(t, TIFFTAG_GDAL_NODATA);
  bool hay_nodata = false;
  if (campo && TIFFFieldPassCount(campo)) {
    // TIFFGetField is variadic and writes the count through the pointer it gets, so the pointer
    // must have the width the field declares: 32 bits here, 16 bits in the other branch.
    if (TIFFFieldSetGetCountSize(campo) == 4) {
      hay_nodata = TIFFGetField(t, TIFFTAG_GDAL_NODATA, &n_nodata, &nodata);
    } else {
      uint16_t n16 = 0;
      hay_nodata = TIFFGetField(t, TIFFTAG_GDAL_NODATA, &n16, &nodata);
      n_nodata = n16;
    }
  } else if (campo) {
    hay_nodata = TIFFGetField(t, TIFFTAG_GDAL_NODATA, &nodata);
    n_nodata = nodata ? uint32_t(std::strlen(nodata)) : 0;
  }
  // The count may or may not include a closing zero, so strnlen stops at whichever comes first,
  // the zero or the count.
  if (hay_nodata && nodata && n_nodata > 0)
    cabecera += "NODATA " + std::string(nodata, strnlen(nodata, n_nodata)) + "\r\n";
  TFicheroQORdatos fh(MODO_LEER | MODO_TEXTO, cabecera.data(), int32_t(cabecera.size()));
  TFicheroQORdatos fp(MODO_LEER | MODO_TEXTO, prj.data(), int32_t(prj.size()));
  if (!Interpreta_Hdr(fh, error) || !Interpreta_Prj(fp, error) || !Valida_Esquinas(error)) return false;
  Offset_Grid_X = Offset_Grid_Y = 0;
  Aplica_Datum();
  Calcula_Rectangulo_XY();
  if (!con_muestras) return true;

  // The samples.
  const int bytes_origen = bits / 8;
  // The old samples and their paged viewer go before the sizes that describe them are overwritten.
  Libera_Datos();
  Visor_Paginado.reset();
  Bytes_Fila = int64_t(ancho) * Bytes_Muestra;
  // 40000 by 40000 samples of 2 bytes make 3.2e9 bytes and pass; as 4-byte floats they make 6.4e9
  // and are refused. Tam_Datos returns to 0 because no samples are held.
  if (__builtin_mul_overflow(int64_t(alto), Bytes_Fila, &Tam_Datos) || Tam_Datos > kMaximo_Datos_Tiff) {
    Tam_Datos = 0;
    return falla("This GeoTIFF is too large");
  }
  const bool teselas = TIFFIsTiled(t);
  uint32_t bw = ancho, bh = 0;
  if (teselas) {
    if (!TIFFGetField(t, TIFFTAG_TILEWIDTH, &bw) || !TIFFGetField(t, TIFFTAG_TILELENGTH, &bh))
      return falla("Damaged GeoTIFF tiles");
  } else {
    // The default for this tag is the largest 32-bit number, meaning one strip for the whole
    // image, so it is cut to the image height. A strip is handled as a block as wide as the image.
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &bh);
    bh = std::min(bh, alto);
  }
  const int64_t bloque = int64_t(bw) * bh * bytes_origen;
  // libtiff's own block size must equal the one worked out from the tags, because the copy loop
  // finds its rows and samples by that layout.
  const int64_t dice = teselas ? int64_t(TIFFTileSize64(t)) : int64_t(TIFFStripSize64(t));
  if (bw == 0 || bh == 0 || bloque <= 0 || bloque > kMaximo_Bloque_Tiff || dice != bloque)
    return falla("Damaged GeoTIFF tiles");
  if (!Reserva_Datos(error)) return false;
  std::vector<uint8_t> b;
  // A failed allocation becomes an ordinary error, and the grid memory just reserved is given
  // back.
  try {
    b.resize(size_t(bloque));
  } catch (...) {
    Libera_Datos();
    return falla("Out of memory reading the GeoTIFF");
  }
  // Rounds up so that a partial block at the edge counts: 1000 rows in blocks of 256 give 1255 /
  // 256 = 4. The sums fit in 32 bits because the image sides and the block size were limited
  // above.
  const uint32_t filas_bloques = (alto + bh - 1) / bh, columnas_bloques = (ancho + bw - 1) / bw;
  if (monitor) monitor->Inicia(int32_t(filas_bloques));
  for (uint32_t fb = 0; fb < filas_bloques; ++fb) {
    for (uint32_t cb = 0; cb < columnas_bloques; ++cb) {
      const uint32_t y = fb * bh, x = cb * bw;
      // Passing bloque as the size keeps libtiff from writing beyond the buffer.
      const tmsize_t leidos = teselas ? TIFFReadEncodedTile(t, TIFFComputeTile(t, x, y, 0, 0), b.data(), bloque)
                                      : TIFFReadEncodedStrip(t, TIFFComputeStrip(t, y, 0), b.data(), bloque);
      if (leidos < 0) {
        Libera_Datos();
        return falla("Error reading the GeoTIFF samples");
      }
      // Tiles at the right and bottom edges are stored whole, with padding. Only the part inside
      // the image is copied: with 1000 columns and tiles of 256, the last tile gives 1000 - 768 =
      // 232.
      const uint32_t filas = std::min(bh, alto - y), columnas = std::min(bw, ancho - x);
      for (uint32_t r = 0; r < filas; ++r) {
        // The source advances by the full block width, padding included, while the destination
        // advances by the grid's row length.
        const uint8_t* o = b.data() + (int64_t(r) * bw) * bytes_origen;
        uint8_t* d = Datos + int64_t(y + r) * Bytes_Fila + int64_t(x) * Bytes_Muestra;
        // The buffer is reused between blocks, so a row that was not wholly read could hold
        // samples of the previous block.
        if (int64_t(r + 1) * bw * bytes_origen > leidos) break;  // a short last strip
        for (uint32_t k = 0; k < columnas; ++k, o += bytes_origen, d += Bytes_Muestra) {
          const double v = Valor_Tiff(o, tipo);
          if (entero) {
            const int16_t m = A_16_Tiff(v);
            std::memcpy(d, &m, 2);
          } else {
            // A float has 24 significant bits, so large 32-bit integers and doubles are rounded:
            // 16777217 is stored as 16777216.
            const float f = float(v);
            std::memcpy(d, &f, 4);
          }
        }
      }
    }
    if (monitor) {
      monitor->Avanza(1);
      // Cancelling is looked at once per row of blocks. The samples are freed so that no
      // half-filled grid remains.
      if (monitor->Cancelado()) {
        Libera_Datos();
        error = "Canceled!";
        return false;
      }
    }
  }
  return true;
}

// The plug-in supplies header and projection as texts, which go through the same parsers and
// corner check as a GeoTIFF's. Its samples are copied as they are, without conversion, so they
// must already have the layout its header describes.
bool Tdem::Lee_PlugIn(DString& error, bool con_muestras, TMonitorProc* monitor) {
  DString cabecera, proyeccion;
  void* datos = nullptr;
  if (!Lista_Mapas_PlugIn().Lee_DEM(Fichero.Texto(), cabecera, proyeccion, datos, error, con_muestras, monitor))
    return false;
  // The plug-in's block is never kept: the grid copies what its header says.
  struct TLibera {
    // Set up before the texts are parsed, so each later return, failed or not, releases the
    // plug-in's block.
    void* p;
    ~TLibera() { Libera_Datos_DEM_PlugIn(p); }
  } libera{datos};
  std::string h(cabecera.Texto()), p(proyeccion.Texto());
  TFicheroQORdatos fh(MODO_LEER | MODO_TEXTO, h.data(), int32_t(h.size()));
  TFicheroQORdatos fp(MODO_LEER | MODO_TEXTO, p.data(), int32_t(p.size()));
  if (!Interpreta_Hdr(fh, error) || !Interpreta_Prj(fp, error) || !Valida_Esquinas(error)) return false;
  Offset_Grid_X = Offset_Grid_Y = 0;
  if (con_muestras) {
    Libera_Datos();
    Visor_Paginado.reset();
    int64_t tam = 0;
    // The size the header implies must fit in the block the plug-in really delivered, or the
    // memcpy would read past its end. For 100 rows of 200 samples of 2 bytes, at least 40000 bytes
    // are needed; a larger block is accepted and the rest ignored.
    if ((Bytes_Muestra != 2 && Bytes_Muestra != 4) ||
        __builtin_mul_overflow(int64_t(Num_Columnas), int64_t(Bytes_Muestra), &Bytes_Fila) ||
        __builtin_mul_overflow(int64_t(Num_Filas), Bytes_Fila, &tam) || tam > Tamano_Datos_DEM_PlugIn(datos)) {
      error = Idioma_Relieves.Texto(65);
      return false;
    }
    Tam_Datos = tam;
    if (!Reserva_Datos(error)) return false;
    std::memcpy(Datos, datos, size_t(tam));
  }
  Aplica_Datum();
  Calcula_Rectangulo_XY();
  // No file of the program's own: saving asks for a name.
  Pon_Flag(FLAG_ELEM_NUEVO, true);
  // The owner, when there is one, is marked as well.
  if (Padre()) Padre()->Pon_Flag(FLAG_ELEM_NUEVO, true);
  return true;
}
