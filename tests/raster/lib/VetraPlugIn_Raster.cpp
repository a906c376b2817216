/* A map plug-in for the tests of rasters, calibrations, elevation models,
   vector maps and waypoints, written as an outside plug-in would be (only
   the C interface is shared). Built in three variants:
   VARIANTE 5 ("Raster"): every service; waypoints one by one;
   VARIANTE 6 ("Sencillo"): a writable raster type, vector maps without
     layers, waypoints as an OziExplorer text;
   VARIANTE 7 ("Sin_Abrir"): reads vector maps but cannot open them, and a
     map type without any raster entry point.

   A raster file (.trs, .wim) is a text: "width height bits small" on the
   first line, the zone behaviour on the second (pixels, create, file,
   "color red green blue",
   file_topdown, html, empty, fail, throw, nonul, slow, or
   "bad width height bits palette-entries"), and the advanced-options text
   on the rest. Names containing "throw" make the entry points throw. */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Plugin_interfaz.h"

// Each variant uses only some of the helpers.
#pragma GCC diagnostic ignored "-Wunused-function"

#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// Raised first thing in each service entry point, before its checks, so calls that are refused or
// that throw count too. Atomic because the host may call from several threads.
std::atomic<int32_t> llamadas{0};
// How many zone calls are inside at this moment, over all rasters together.
std::atomic<int32_t> dentro{0};
std::atomic<int32_t> solapes{0};
std::atomic<int32_t> cierres{0};
// Numbers the zone files, so two calls in the same process do not write to one name.
std::atomic<int32_t> numero_fichero{0};

// A null s counts as not containing t, so file names go in unchecked.
bool Contiene(const char* s, const char* t) { return s && std::strstr(s, t) != nullptr; }

// A null channel drops the text. The text goes as a C string, so it ends at the first zero byte.
void Texto(TStringPlugIn* canal, const std::string& s) {
  if (canal) canal->Asigna(canal, s.c_str());
}

// Appends to datos without clearing it, so callers pass an empty string.
bool Lee_Fichero(const char* nombre, std::string& datos) {
  FILE* f = std::fopen(nombre, "rb");
  if (!f) return false;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) datos.append(buffer, n);
  std::fclose(f);
  return true;
}

// The result has no slash at its end, as callers add "/name": "/a/b.trs" gives "/a", "b.trs" gives
// "." and "/b.trs" gives "", which still joins to "/name".
std::string Carpeta(const char* fichero) {
  const std::string s(fichero);
  const size_t p = s.rfind('/');
  return p == std::string::npos ? "." : s.substr(0, p);
}

// ---- rasters ----

struct TRaster {
  std::string modo;
  std::string carpeta;
  int bits = 24;
};

// Guards rasters only. Abre_Zona copies its entry out under it and draws unlocked; holding it
// while drawing would make overlapping zone calls impossible to see.
std::mutex mutex_rasters;
// Keyed by the address of the caller's record, so opening, zone and closing must all pass the same
// record, not a copy of it.
std::map<const void*, TRaster> rasters;

// Writes blue, green, red from the position in the whole raster, so a shifted or swapped zone
// shows in its colours. Pixel (300, 5) gives 305 & 255 = 49, then 5, then 300 & 255 = 44.
void Pixel(int x, int y, uint8_t* p) {
  p[0] = uint8_t((x + y) & 255);
  p[1] = uint8_t(y & 255);
  p[2] = uint8_t(x & 255);
}

bool Escribe_BMP(const std::string& nombre, int w, int h) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) / 4 * 4 =
  // 16.
  const int fila = (w * 3 + 3) / 4 * 4;
  const uint32_t imagen = uint32_t(fila * h), total = 54 + imagen;
  uint8_t c[54] = {'B', 'M'};
  // memcpy because offsets such as 2 and 10 are not aligned for a 32-bit store. The bytes go out
  // in the machine's order, which is the one BMP uses on little-endian machines.
  auto pon32 = [&](int o, uint32_t v) { std::memcpy(c + o, &v, 4); };
  pon32(2, total);
  pon32(10, 54);
  pon32(14, 40);
  pon32(18, uint32_t(w));
  // A positive height tells a BMP reader that the rows are stored bottom-up, so it has to agree
  // with the loop below.
  pon32(22, uint32_t(h));
  c[26] = 1;
  c[28] = 24;
  pon32(34, imagen);
  FILE* f = std::fopen(nombre.c_str(), "wb");
  if (!f) return false;
  std::fwrite(c, 1, sizeof c, f);
  // One row, used again for each line. Pixel touches only the first w * 3 bytes, so the padding
  // stays zero.
  std::vector<uint8_t> datos(size_t(fila), 0);
  // Bottom-up: the first stored row is the image's last.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) Pixel(x, y, &datos[size_t(x) * 3]);
    std::fwrite(datos.data(), 1, datos.size(), f);
  }
  // Closing writes out what is still buffered, so its result counts as well.
  return std::fclose(f) == 0;
}

// Describes the picture in zona, has the caller's Crea_Imagen make the buffer, then samples the
// raster area l..d by t..b into w by h pixels, taking one source pixel for each. With rellena
// false the buffer stays as Crea_Imagen left it. Returns 1, or 0 when there is no buffer.
int32_t Zona_Pixeles(const TRaster& r, int32_t l, int32_t d, int32_t t, int32_t b, int32_t w, int32_t h,
                     TDatosZonaDibPlugIn* zona, TStringPlugIn* error, bool rellena) {
  // Static so that the Paleta pointer stays good after the return. Each call stores the same
  // values: entry 128 is 0x808080, a grey.
  static uint32_t grises[256];
  for (int i = 0; i < 256; ++i) grises[i] = uint32_t(i * 0x010101);
  zona->Ancho = w;
  zona->Alto = -h;  // top-down
  zona->Bits = r.bits;
  zona->Num_Paleta = r.bits == 8 ? 256 : 0;
  zona->Paleta = r.bits == 8 ? grises : nullptr;
  // Size, bits and palette must be set before this call. Whether it worked is judged by Pixeles
  // alone.
  zona->Crea_Imagen(zona);
  if (!zona->Pixeles) {
    Texto(error, "create refused");
    return 0;
  }
  // Raster pixels for each output pixel, taken from the width only: an area 400 wide drawn 200
  // wide gives 2.
  zona->Escala = float(d - l) / float(w);
  if (!rellena) return 1;
  for (int j = 0; j < h; ++j) {
    uint8_t* fila = zona->Pixeles + int64_t(j) * zona->Bytes_Fila;
    const int y = t + int(int64_t(j) * (b - t) / h);
    for (int i = 0; i < w; ++i) {
      const int x = l + int(int64_t(i) * (d - l) / w);
      if (r.bits == 8)
        fila[i] = uint8_t((x ^ y) & 255);
      else
        Pixel(x, y, fila + size_t(i) * 3);
    }
  }
  return 1;
}

// ---- saving ----

struct TGuardado {
  FILE* f = nullptr;
  // Creation still succeeds; each later block of rows is then refused.
  bool falla_lineas = false;
  // The file is still finished and closed; only the answer of the closing call says failure.
  bool falla_cierre = false;
};
std::mutex mutex_guardados;
// Keyed by the address of the caller's save record, from Create until Close.
std::map<const void*, TGuardado> guardados;

// ---- vector maps ----

struct TMapa {
  FILE* f = nullptr;
  bool escritura = false;
  bool falla_cierre = false;
  bool falla_cierre_texto = false;
  // Keeps only the totals of polylines and points, which go into the file on closing.
  bool cuenta = false;
  bool puntos_sin_fin = false;  // calls the point callback without the last-point flag
  // Null unless the map was opened for reading with "keep" in its name and the edits file could be
  // opened.
  FILE* ediciones = nullptr;  // single edits of a map kept open
  int64_t vertices = 0;
  int32_t polilineas = 0;
};
std::mutex mutex_mapas;
std::map<const void*, TMapa> mapas;

}  // namespace

// ---------------------------------------------------------------------------
// Loading

EXPORTA int32_t _VetraPlugIn_Version(void) { return VETRA_PLUGIN_VERSION; }
EXPORTA const char* _VetraPlugIn_VersionStr(void) { return "Raster 2.0"; }
EXPORTA uint8_t _VetraPlugIn_Init(int32_t*) { return 1; }

EXPORTA const char* _VetraPlugIn_GetTipoArchivos(void) {
#if VARIANTE == 5
  // Groups of three fields: a number, a description and an extension. The "|" that ends the first
  // literal is what separates its last group from the next one.
  return "1001|Test raster|trs|2|Test map|tmap|3|Test DEM|tdem|6|Test vector|tvec|9|Test waypoints|twp|"
         "1|Read-only W|wim|1|Throwing raster|thr";
#elif VARIANTE == 6
  return "1001|Writable W|wim|6|Simple vector|svec|9|Text waypoints|stw";
#else
  return "6|No open|nop|2|Only map|omp";
#endif
}

// Counters the tests read.
EXPORTA int32_t Prueba_Llamadas(void) { return llamadas.load(); }
EXPORTA int32_t Prueba_Solapes(void) { return solapes.load(); }
EXPORTA int32_t Prueba_Cierres(void) { return cierres.load(); }
// Leaves dentro and numero_fichero alone: zone calls may be running and will lower dentro later,
// and file numbers have to go on rising.
EXPORTA void Prueba_Reinicia(void) {
  llamadas = 0;
  solapes = 0;
  cierres = 0;
}

#if VARIANTE == 5 || VARIANTE == 6
// ---------------------------------------------------------------------------
// Rasters

EXPORTA uint8_t _VetraPlugIn_Abre_Raster(const char* fichero, TDatosDibPlugIn* raster, TStringPlugIn* error) {
  ++llamadas;
  // A record smaller than the one compiled here lacks fields used below, so it is refused without
  // a text. A larger one is accepted.
  if (!raster || raster->Tamanyo < int32_t(sizeof(TDatosDibPlugIn))) return 0;
  if (Contiene(fichero, "throw")) throw std::runtime_error("open");
  std::string datos;
  if (!Lee_Fichero(fichero, datos)) {
    Texto(error, "cannot open");
    return 0;
  }
  int w = 0, h = 0, bits = 0, pequena = 0;
  char modo[256] = "";
  const size_t salto1 = datos.find('\n');
  const size_t salto2 = salto1 == std::string::npos ? std::string::npos : datos.find('\n', salto1 + 1);
  // Needs all four numbers and a line end after them; without that line end there is no place for
  // the zone behaviour.
  if (std::sscanf(datos.c_str(), "%d %d %d %d", &w, &h, &bits, &pequena) != 4 || salto1 == std::string::npos) {
    Texto(error, "not a test raster");
    return 0;
  }
  // With no second line end the mode runs to the end of the file and there are no options. Lines
  // must end in "\n" alone, as a "\r" would stay in the mode and the whole-word comparisons in
  // Abre_Zona would not match.
  std::string linea = datos.substr(salto1 + 1, salto2 == std::string::npos ? std::string::npos : salto2 - salto1 - 1);
  std::snprintf(modo, sizeof modo, "%s", linea.c_str());
  raster->Ancho = w;
  raster->Alto = -h;  // its pictures are top-down
  raster->Bits = bits;
  raster->Pequena = uint8_t(pequena);
  if (salto2 != std::string::npos && raster->Opciones) Texto(raster->Opciones, datos.substr(salto2 + 1));
  TRaster r;
  r.modo = modo;
  r.carpeta = Carpeta(fichero);
  r.bits = bits;
  std::lock_guard<std::mutex> l(mutex_rasters);
  // Entered only after the checks have passed, so a failed opening adds no entry.
  rasters[raster] = r;
  // A success that carries an error text as well; its zones are then drawn like those of "pixels".
  if (r.modo == "warn") Texto(error, "opened with a warning");
  return 1;
}

// Answers 1 for a picture, either in Pixeles or in the file named by Fichero, 2 for an empty zone
// and 0 for a failure. The mode kept at opening picks the behaviour.
EXPORTA int32_t _VetraPlugIn_Abre_Zona(TDatosDibPlugIn* raster, int32_t l, int32_t d, int32_t t, int32_t b,
                                       int32_t* ancho, int32_t* alto, TDatosZonaDibPlugIn* zona,
                                       TStringPlugIn* error, TMonitorProcessPlugIn* monitor) {
  ++llamadas;
  if (!zona || zona->Tamanyo < int32_t(sizeof(TDatosZonaDibPlugIn))) return 0;
  TRaster r;
  {
    std::lock_guard<std::mutex> g(mutex_rasters);
    auto it = rasters.find(raster);
    if (it == rasters.end()) {
      Texto(error, "raster not open");
      return 0;
    }
    // A copy, so the entry may be erased by a closing call while this zone is being drawn.
    r = it->second;
  }
  // fetch_add gives the value before the increment: the first call in gets 0, and one that enters
  // while another is inside gets 1 or more and counts as an overlap.
  if (dentro.fetch_add(1) > 0) ++solapes;
  // Lowers dentro on each way out from here, the thrown exception included. A missed decrement
  // would make later calls all look like overlaps.
  struct Sale {
    ~Sale() { --dentro; }
  } sale;
  if (monitor) {
    monitor->Operaciones->Inicia(monitor, 1);
    if (monitor->Operaciones->Cancelado(monitor)) {
      Texto(error, "cancelled");
      return 0;
    }
  }
  // A size of zero or less asks for the zone at its own scale: l = 100 and d = 400 give a width of
  // 300.
  const int32_t w = *ancho > 0 ? *ancho : d - l, h = *alto > 0 ? *alto : b - t;
  int32_t codigo = 0;
  const std::string& m = r.modo;
  if (m == "pixels" || m == "warn") {
    codigo = Zona_Pixeles(r, l, d, t, b, w, h, zona, error, true);
  } else if (m == "create") {
    codigo = Zona_Pixeles(r, l, d, t, b, w, h, zona, error, false);
  } else if (m == "slow") {
    codigo = Zona_Pixeles(r, l, d, t, b, w, h, zona, error, false);
    // Sleeps while dentro is still raised, giving a second call time to enter and be counted.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  } else if (m == "file" || m == "file_topdown") {
    const std::string f = r.carpeta + "/zona_" + std::to_string(++numero_fichero) + ".bmp";
    // The file has the zone's own size, d - l by b - t, whatever size was asked for.
    if (!Escribe_BMP(f, d - l, b - t)) return 0;
    std::snprintf(zona->Fichero, sizeof zona->Fichero, "%s", f.c_str());
    // Only the record differs from "file": the rows in the file are bottom-up in both modes.
    if (m == "file_topdown") zona->Alto = -1;
    codigo = 1;
  } else if (m == "html") {
    const std::string f = r.carpeta + "/zona_" + std::to_string(++numero_fichero) + ".bmp";
    FILE* o = std::fopen(f.c_str(), "wb");
    if (!o) return 0;
    // A web error page under a .bmp name, reported as success, so only the file's content tells
    // that it is no picture.
    std::fputs("<html><head><title>404 Not Found</title></head><body>The tile is not on this server</body></html>", o);
    std::fclose(o);
    std::snprintf(zona->Fichero, sizeof zona->Fichero, "%s", f.c_str());
    codigo = 1;
  } else if (m == "empty") {
    codigo = 2;
  } else if (m == "fail") {
    // codigo stays 0, which makes this the plain failure with a text.
    Texto(error, "no zone here");
  } else if (m == "throw") {
    throw std::runtime_error("zone");
  } else if (m == "nonul") {
    // Fills the whole field and leaves no ending zero, so a reader has to stop at the size of the
    // field.
    std::memset(zona->Fichero, 'a', sizeof zona->Fichero);
    codigo = 1;
  } else if (m.compare(0, 6, "color ") == 0) {
    int rojo = 0, verde = 0, azul = 0;
    std::sscanf(m.c_str() + 6, "%d %d %d", &rojo, &verde, &azul);
    // The loop below writes three bytes a pixel, so this mode draws in 24 bits whatever the file
    // declares.
    TRaster r24 = r;
    r24.bits = 24;
    codigo = Zona_Pixeles(r24, l, d, t, b, w, h, zona, error, false);
    // When the buffer was refused codigo is 0 and Pixeles null, so the loop must not start.
    for (int j = 0; codigo == 1 && j < h; ++j)
      for (int i = 0; i < w; ++i) {
        uint8_t* p = zona->Pixeles + int64_t(j) * zona->Bytes_Fila + size_t(i) * 3;
        // The mode gives red first but the pixel is stored blue first: "color 255 0 0" writes 0,
        // 0, 255.
        p[0] = uint8_t(azul);
        p[1] = uint8_t(verde);
        p[2] = uint8_t(rojo);
      }
  } else if (m.compare(0, 4, "bad ") == 0) {
    int bw = 0, bh = 0, bb = 0, bp = 0;
    std::sscanf(m.c_str() + 4, "%d %d %d %d", &bw, &bh, &bb, &bp);
    // A negative count gives an empty palette and a null pointer, while Num_Paleta still carries
    // the negative number to Crea_Imagen.
    std::vector<uint32_t> paleta(size_t(bp > 0 ? bp : 0), 0x808080u);
    zona->Ancho = bw;
    zona->Alto = bh;
    zona->Bits = bb;
    zona->Num_Paleta = bp;
    zona->Paleta = paleta.empty() ? nullptr : paleta.data();
    zona->Crea_Imagen(zona);
    // The verdict on the odd values is in the text; the call itself fails either way.
    Texto(error, zona->Pixeles ? "accepted" : "refused");
    return 0;
  }
  if (monitor) monitor->Operaciones->Avanza(monitor, 1);
  // The size goes back only for pixels drawn in memory. For a file the caller's values stay as
  // they were.
  if (codigo == 1 && zona->Fichero[0] == 0 && zona->Pixeles) *ancho = w, *alto = h;
  return codigo;
}

EXPORTA void _VetraPlugIn_Cierra_Raster(TDatosDibPlugIn* raster) {
  ++llamadas;
  // Counts closings of unknown rasters too.
  ++cierres;
  std::lock_guard<std::mutex> l(mutex_rasters);
  // The mode is read before the entry goes, and the throw comes after the erase, so a closing that
  // throws leaves nothing behind. count() comes first because [] would add an entry for an unknown
  // raster.
  const bool lanza = rasters.count(raster) && rasters[raster].modo == "throw";
  rasters.erase(raster);
  if (lanza) throw std::runtime_error("close");
}

// ---------------------------------------------------------------------------
// Saving: the output is "TRSOUT width height bits order", the rows as
// received, then "END cancelled".

EXPORTA uint8_t _VetraPlugIn_Save_Raster_Create(const char* fichero, TDatosSaveDibPlugIn* d, TStringPlugIn* error) {
  ++llamadas;
  if (!d || d->Tamanyo < int32_t(sizeof(TDatosSaveDibPlugIn))) return 0;
  if (Contiene(fichero, "refuse")) {
    Texto(error, "cannot write here");
    return 0;
  }
  if (Contiene(fichero, "want24")) d->Bits_Deseados = 24;
  d->Orden_Filas = Contiene(fichero, "topdown") ? -1 : 1;
  d->Bloque_Filas = 16;
  d->Flag = 1;
  TGuardado g;
  g.f = std::fopen(fichero, "wb");
  if (!g.f) {
    Texto(error, "cannot create");
    return 0;
  }
  // These two failures are only noted here, so that creation succeeds and the later call is the
  // one to fail.
  g.falla_lineas = Contiene(fichero, "failadd");
  g.falla_cierre = Contiene(fichero, "failclose");
  // Written after Bits_Deseados and Orden_Filas were settled, so the line shows what was asked of
  // the caller. A null Texto prints as "-".
  std::fprintf(g.f, "TRSOUT %d %d %d %d %d %.2f %s\n", d->Ancho, d->Alto, d->Bits_Deseados, d->Orden_Filas,
               d->Num_Paleta, double(d->Calidad), d->Texto ? d->Texto : "-");
  std::lock_guard<std::mutex> l(mutex_guardados);
  guardados[d] = g;
  return 1;
}

EXPORTA uint8_t _VetraPlugIn_Save_Raster_AddLines(TDatosSaveDibPlugIn* d, const TDatosLineasDibPlugIn* lineas,
                                                  TMonitorProcessPlugIn* monitor, TStringPlugIn* error) {
  ++llamadas;
  // Held through the writing, so a block's "ROWS" line and its pixels stay together when several
  // threads save.
  std::lock_guard<std::mutex> l(mutex_guardados);
  auto it = guardados.find(d);
  if (it == guardados.end() || !lineas || lineas->Tamanyo < int32_t(sizeof(TDatosLineasDibPlugIn))) return 0;
  if (it->second.falla_lineas) {
    Texto(error, "disk full");
    return 0;
  }
  if (monitor) monitor->Operaciones->Inicia(monitor, 1);
  // Alto may be negative, so the count of rows takes its size only; the "ROWS" line keeps the
  // sign.
  const int filas = lineas->Alto < 0 ? -lineas->Alto : lineas->Alto;
  // Row length in whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
  // 16 bytes.
  const int bytes = (lineas->Ancho * lineas->Bits + 31) / 32 * 4;
  std::fprintf(it->second.f, "ROWS %d %d %d\n", lineas->Ancho, lineas->Alto, lineas->Bits);
  std::fwrite(lineas->Pixeles, 1, size_t(bytes) * size_t(filas), it->second.f);
  if (monitor) monitor->Operaciones->Avanza(monitor, 1);
  return 1;
}

EXPORTA uint8_t _VetraPlugIn_Save_Raster_Close(TDatosSaveDibPlugIn* d, uint8_t cancelado, TMonitorProcessPlugIn*,
                                               TStringPlugIn* error) {
  ++llamadas;
  std::lock_guard<std::mutex> l(mutex_guardados);
  auto it = guardados.find(d);
  if (it == guardados.end()) return 0;
  // Starts with a line end because the pixel bytes before it have none.
  std::fprintf(it->second.f, "\nEND %d\n", int(cancelado));
  std::fclose(it->second.f);
  // Copied out first, as erasing destroys the entry. The entry goes even on failure, so a second
  // closing answers 0.
  const bool falla = it->second.falla_cierre;
  guardados.erase(it);
  if (falla) Texto(error, "close failed");
  return falla ? 0 : 1;
}
#endif

#if VARIANTE == 5
// ---------------------------------------------------------------------------
// Services of a raster

EXPORTA uint8_t _VetraPlugIn_GetLocalizacion(TDatosDibPlugIn* raster, double longitud, double latitud, int32_t,
                                             int32_t, char* texto, int32_t tamanyo, TStringPlugIn* error) {
  ++llamadas;
  // Answers only for a raster whose Localizacion points to 10; otherwise it fails without a text.
  if (!raster || !raster->Localizacion || *raster->Localizacion != 10) return 0;
  // The longitude picks the outcome: below -180 throws, above 180 fails with a text, and both
  // limits themselves are accepted.
  if (longitud < -180) throw std::runtime_error("place");
  if (longitud > 180) {
    Texto(error, "out of range");
    return 0;
  }
  std::snprintf(texto, size_t(tamanyo), "Place %.2f %.2f", longitud, latitud);
  return 1;
}

EXPORTA uint8_t _VetraPlugIn_CalculaRuta(TDatosDibPlugIn*, double x0, double y0, double x1, double y1,
                                         TStringPlugIn* ruta, TStringPlugIn* error) {
  ++llamadas;
  // An exact comparison: points that differ by any amount get a route.
  if (x0 == x1 && y0 == y1) {
    Texto(error, "same point");
    return 0;
  }
  char s[128];
  std::snprintf(s, sizeof s, "Route %g,%g-%g,%g", x0, y0, x1, y1);
  Texto(ruta, s);
  return 1;
}

EXPORTA uint8_t _VetraPlugIn_Lee_Calibracion(const char* fichero, TStringPlugIn* calibracion, TStringPlugIn* error) {
  ++llamadas;
  if (Contiene(fichero, "throw")) throw std::runtime_error("calibration");
  // A failure without a text, unlike "refuse" just below.
  if (Contiene(fichero, "silent")) return 0;
  if (Contiene(fichero, "refuse")) {
    Texto(error, "no calibration inside");
    return 0;
  }
  // A UTM sheet of 2400 x 1800 pixels whose picture is the raster of the
  // same name.
  std::string imagen(fichero);
  // Swaps the extension: "/t/a.cal" gives "/t/a.trs". A name with no dot at all just gets ".trs"
  // added.
  imagen = imagen.substr(0, imagen.rfind('.')) + ".trs";
  // Three corners fix the sheet: 2400 pixels span 800 m east and 1800 span 600 m south, a third of
  // a metre a pixel both ways.
  std::string s =
      "Senderix MAP File\r\n<Header>\r\nVersion=2\r\nProjection=0,UTM,31,N,\r\nCoordinates=-1\r\n"
      "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=" +
      imagen +
      "\r\nBitmapWidth=2400\r\nBitmapHeight=1800\r\n</Map>\r\n<Calibration>\r\n"
      "P0=0,0,A,430000,4600000\r\nP1=2400,1800,A,430800,4599400\r\nP2=2400,0,A,430800,4600000\r\n"
      "</Calibration>\r\n";
  Texto(calibracion, s);
  return 1;
}

// ---------------------------------------------------------------------------
// Elevation models: 4 x 3 heights of 16 bits, 10 * index.

EXPORTA uint8_t _VetraPlugIn_Lee_DEM(const char* fichero, TDemPlugIn* dem, TStringPlugIn* error,
                                     TMonitorProcessPlugIn* monitor, uint8_t lee_datos) {
  ++llamadas;
  if (Contiene(fichero, "throw")) throw std::runtime_error("dem");
  if (Contiene(fichero, "huge")) {
    // One byte past the 1 GiB a grid may take, a negative and an empty request.
    const bool refusa = !dem->Reserva((1 << 30) + 1) && !dem->Reserva(INT32_MAX) && !dem->Reserva(-1) && !dem->Reserva(0);
    Texto(error, refusa ? "allocation refused" : "allocation accepted");
    return 0;
  }
  // "gridlies" contains "grid" too, so both come in here. Its header claims 3000 * 4 * 2 = 24000
  // bytes, against the 24 reserved below.
  if (Contiene(fichero, "grid")) {
    // A georeferenced grid in the program's own header and projection forms;
    // "gridlies" claims more rows than the block it hands over holds.
    Texto(dem->Cabecera, Contiene(fichero, "gridlies")
                             ? "BYTEORDER I\nLAYOUT BIL\nNROWS 3000\nNCOLS 4\nNBANDS 1\nNBITS 16\n"
                               "ULXMAP 2.5\nULYMAP 41.5\nXDIM 0.25\nYDIM 0.25\n"
                             : "BYTEORDER I\nLAYOUT BIL\nNROWS 3\nNCOLS 4\nNBANDS 1\nNBITS 16\n"
                               "ULXMAP 2.5\nULYMAP 41.5\nXDIM 0.25\nYDIM 0.25\n");
    Texto(dem->Proyeccion, "Projection    GEOGRAPHIC\r\nDatum         WGS 84\r\nUnits         DD\r\n");
  } else {
    Texto(dem->Cabecera, "BYTEORDER I\nLAYOUT BIL\nNROWS 3\nNCOLS 4\nNBANDS 1\nNBITS 16\n");
    Texto(dem->Proyeccion, "GEOGCS[\"WGS 84\"]");
  }
  if (monitor) monitor->Operaciones->Inicia(monitor, 1);
  // Without lee_datos the caller gets the header and projection only, and no block is reserved.
  if (!lee_datos) return 1;
  if (Contiene(fichero, "foreign")) {
    // Memory that did not come from Reserva; static, so it is still there after the return.
    static int16_t propios[12];
    dem->Datos = propios;
    return 1;
  }
  if (Contiene(fichero, "twice")) dem->Reserva(100);  // a block it then drops
  auto* datos = static_cast<int16_t*>(dem->Reserva(12 * 2));
  if (!datos) return 0;
  // Rows of four: row 1, column 2 is index 6 and holds 60.
  for (int i = 0; i < 12; ++i) datos[i] = int16_t(10 * i);
  dem->Datos = datos;
  // Fails after the block was filled and handed over, so the caller is left with both an error and
  // data.
  if (Contiene(fichero, "failafter")) {
    Texto(error, "broken grid");
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Waypoints one by one: lines "longitude latitude name|comment|symbol".

EXPORTA uint8_t _VetraPlugIn_Read_Wpts2(const char* fichero, TLecturaBalizasPlugIn* lectura, TStringPlugIn* error) {
  ++llamadas;
  if (Contiene(fichero, "throw")) throw std::runtime_error("waypoints");
  std::string datos;
  if (!Lee_Fichero(fichero, datos)) {
    Texto(error, "cannot open");
    return 0;
  }
  size_t inicio = 0;
  while (inicio < datos.size()) {
    size_t fin = datos.find('\n', inicio);
    // The last line may lack its line end.
    if (fin == std::string::npos) fin = datos.size();
    const std::string linea = datos.substr(inicio, fin - inicio);
    inicio = fin + 1;
    double lon, lat;
    int n = 0;
    // %n stores how many characters were read and is not counted in the result, so 2 means both
    // numbers were found. For "2.5 41.5 Peak|high|flag" n is 9, where the name starts. Other lines
    // are skipped.
    if (std::sscanf(linea.c_str(), "%lf %lf %n", &lon, &lat, &n) < 2) continue;
    std::string campos[3];
    std::string resto = linea.substr(size_t(n));
    // Missing fields stay empty, and what follows a third "|" is dropped.
    for (int i = 0; i < 3; ++i) {
      const size_t barra = resto.find('|');
      campos[i] = resto.substr(0, barra);
      resto = barra == std::string::npos ? "" : resto.substr(barra + 1);
    }
    TRegistroBalizaPlugIn b;
    std::memset(&b, 0, sizeof b);
    b.Tamanyo = sizeof b;
    b.Longitud = lon;
    b.Latitud = lat;
    // The pointers lead into campos, which lasts for this line only, so the callback has to copy
    // what it wants to keep.
    b.Nombre = campos[0].c_str();
    // "-" hands over a null pointer, while a missing comment hands over an empty string.
    b.Comentario = campos[1] == "-" ? nullptr : campos[1].c_str();
    b.Simbolo = campos[2].c_str();
    lectura->Baliza(lectura, &b);
  }
  return 1;
}
#endif

#if VARIANTE == 6
// Waypoints as the text of an OziExplorer file: the file's own text.
EXPORTA uint8_t _VetraPlugIn_Read_Wpts(const char* fichero, TStringPlugIn* texto, TStringPlugIn* error) {
  ++llamadas;
  std::string datos;
  if (!Lee_Fichero(fichero, datos)) {
    Texto(error, "cannot open");
    return 0;
  }
  // The text goes over unparsed; making sense of it is the caller's work.
  Texto(texto, datos);
  return 1;
}
#endif

// ---------------------------------------------------------------------------
// Vector maps. A file holds lines:
//   "L id scale attribute name"              a layer
//   "P layer type value attr1 attr2 last name" a polyline ("-" no name)
//   "V x y z"                                a point of the last polyline
//   "B index x y z"                          a point for that polyline index:
//                                            the read fails if it is taken
//   "X"                                      the reader throws
//   "F height width style"                   the font of the next polyline
// A layer line may go on with "level zoom1 zoom2 visible"; the name "~" is
// empty. A map whose name contains "keep" stays open after reading: its
// single edits go to the file "<name>.edits", and polylines without a record
// id get one from 500 on. "V" points go through the point callback with the
// last-point flag (set on a "V" line not followed by another), or through the
// older one without it when the name contains "oldpoints".
// Written maps get the same lines, "CLOSED" at the end; a name containing
// "count" writes only the totals.

#if VARIANTE == 5 || VARIANTE == 6
EXPORTA uint8_t _VetraPlugIn_Open_Vector_Map(const char* fichero, TVectorMapPlugIn* mapa, TStringPlugIn* error) {
  ++llamadas;
  if (!mapa || mapa->Tamanyo < int32_t(sizeof(TVectorMapPlugIn)) || !mapa->Carpeta_Programa) return 0;
  if (Contiene(fichero, "throwopen")) throw std::runtime_error("open");
  TMapa m;
  m.escritura = mapa->Escritura != 0;
  m.falla_cierre = Contiene(fichero, "failclose");
  // "failclosetext" also contains "failclose", so it sets both flags: failure with a text.
  // "failclose" alone fails silently.
  m.falla_cierre_texto = Contiene(fichero, "failclosetext");
  m.cuenta = Contiene(fichero, "count");
  m.puntos_sin_fin = Contiene(fichero, "oldpoints");
  m.f = std::fopen(fichero, m.escritura ? "wb" : "rb");
  if (!m.f) {
    Texto(error, "cannot open the vector map");
    return 0;
  }
  if (!m.escritura && Contiene(fichero, "keep")) {
    mapa->Mantener_Abierto = 1;
    // Opened for appending, so edits from an earlier opening stay. If it cannot be opened the map
    // still opens, and adding or deleting polylines is then refused.
    m.ediciones = std::fopen((std::string(fichero) + ".edits").c_str(), "ab");
  }
  std::lock_guard<std::mutex> l(mutex_mapas);
  mapas[mapa] = m;
  return 1;
}
#endif

#if VARIANTE == 5
EXPORTA uint8_t _VetraPlugIn_Add_Layer(TVectorMapPlugIn* mapa, const TDatosVectorPlugIn* capa, TStringPlugIn* error) {
  ++llamadas;
  std::lock_guard<std::mutex> l(mutex_mapas);
  auto it = mapas.find(mapa);
  if (it == mapas.end() || !capa || capa->Tamanyo < int32_t(sizeof(TDatosVectorPlugIn))) return 0;
  if (capa->Capa == 99) {
    Texto(error, "layer 99 refused");
    return 0;
  }
  std::fprintf(it->second.f, "L %d %g %d %d %s\n", capa->Capa, double(capa->Valor), capa->Atributo_1, capa->Atributo_2,
               capa->Nombre ? capa->Nombre : "-");
  return 1;
}
#endif

#if VARIANTE == 5 || VARIANTE == 6
EXPORTA uint8_t _VetraPlugIn_Add_Poliline_Vector_Map(TVectorMapPlugIn* mapa, TDatosVectorPlugIn* d,
                                                     int32_t num, const TPuntoVectorPlugIn* puntos,
                                                     TStringPlugIn* error) {
  ++llamadas;
  std::lock_guard<std::mutex> l(mutex_mapas);
  auto it = mapas.find(mapa);
  if (it == mapas.end() || !d || d->Tamanyo < int32_t(sizeof(TDatosVectorPlugIn))) return 0;
  TMapa& m = it->second;
  if (d->Capa == 99) {
    Texto(error, "layer 99 refused");
    return 0;
  }
  // A map being written takes polylines in its own file, one being read in its edits file. With
  // neither, the edit is refused.
  FILE* salida = m.escritura ? m.f : m.ediciones;
  if (!salida) {
    Texto(error, "map open for reading");
    return 0;
  }
  ++m.polilineas;
  m.vertices += num;
  // The new id goes back to the caller through d. polilineas was just raised, so the first
  // polyline gets 500. Polylines with their own id also advance the count: if the second has one,
  // the third gets 502.
  if (m.ediciones && d->Atributo_Final == 0) d->Atributo_Final = 499 + m.polilineas;
  if (m.cuenta) return 1;
  std::fprintf(salida, "P %d %d %g %d %d %d %s\n", d->Capa, d->Tipo, double(d->Valor), d->Atributo_1, d->Atributo_2,
               d->Atributo_Final, d->Nombre ? d->Nombre : "-");
  // Four numbers a point, of which the reader below takes the first three.
  for (int i = 0; i < num; ++i)
    std::fprintf(salida, "V %g %g %g %g\n", puntos[i].X, puntos[i].Y, puntos[i].Z, puntos[i].W);
  return 1;
}

EXPORTA uint8_t _VetraPlugIn_Delete_Poliline_Vector_Map(TVectorMapPlugIn* mapa, int32_t id, TStringPlugIn*) {
  ++llamadas;
  std::lock_guard<std::mutex> l(mutex_mapas);
  auto it = mapas.find(mapa);
  if (it == mapas.end()) return 0;
  FILE* salida = it->second.escritura ? it->second.f : it->second.ediciones;
  if (!salida) return 0;
  // Only records the request; the id is not looked up.
  std::fprintf(salida, "D %d\n", id);
  return 1;
}
#endif

#if VARIANTE == 5 || VARIANTE == 6 || VARIANTE == 7
// Reads the whole file, then replays it line by line through the callbacks in lectura. Variant 7
// has no opening function to fill mapas, so there each call ends at the lookup with 0.
EXPORTA uint8_t _VetraPlugIn_Read_Vector_Map3(TVectorMapPlugIn* mapa, TReadVectorMapPlugIn* lectura,
                                              TStringPlugIn* error, TMonitorProcessPlugIn* monitor) {
  ++llamadas;
  FILE* f;
  bool sin_fin;
  {
    // Locked for the lookup only. The callbacks below run unlocked, because one that called back
    // into another vector map function would otherwise wait forever on this mutex. The map must
    // stay open until the reading ends.
    std::lock_guard<std::mutex> l(mutex_mapas);
    auto it = mapas.find(mapa);
    if (it == mapas.end() || !lectura || lectura->Tamanyo < int32_t(sizeof(TReadVectorMapPlugIn))) return 0;
    f = it->second.f;
    sin_fin = it->second.puntos_sin_fin;
  }
  if (monitor) monitor->Operaciones->Inicia(monitor, 1);
  // All lines first: a point is the last of its polyline when no "V" follows.
  std::vector<std::string> lineas;
  // A line of more than 1023 characters comes in as several pieces, each taken as a line.
  for (char l[1024]; std::fgets(l, sizeof l, f);) {
    l[std::strcspn(l, "\r\n")] = 0;
    lineas.emplace_back(l);
  }
  // A caller that leaves Punto_Final null gets its points through Punto.
  const bool con_fin = !sin_fin && lectura->Punto_Final;
  int32_t actual = -1;
  TFuentePlugIn fuente{};
  bool con_fuente = false;
  for (size_t n = 0; n < lineas.size(); ++n) {
    const char* linea = lineas[n].c_str();
    TDatosVectorPlugIn d;
    std::memset(&d, 0, sizeof d);
    d.Tamanyo = sizeof d;
    char nombre[512] = "";
    if (linea[0] == 'L') {
      double escala, zoom_1 = 0, zoom_2 = 0;
      // Preset because sscanf leaves fields it does not reach untouched: a short layer line is
      // visible, with level and zooms at zero.
      d.Visible = 1;
      std::sscanf(linea + 2, "%d %lf %d %511s %d %lf %lf %d", &d.Capa, &escala, &d.Atributo_1, nombre, &d.Nivel,
                  &zoom_1, &zoom_2, &d.Visible);
      d.Valor = float(escala);
      d.Zoom_1 = float(zoom_1);
      d.Zoom_2 = float(zoom_2);
      d.Nombre = std::strcmp(nombre, "~") == 0 ? "" : nombre;
      // The answer is only informative: a vector map's reader answers -1.
      lectura->Capa(lectura, &d);
    } else if (linea[0] == 'P') {
      double valor;
      std::sscanf(linea + 2, "%d %d %lf %d %d %d %511s", &d.Capa, &d.Tipo, &valor, &d.Atributo_1, &d.Atributo_2,
                  &d.Atributo_Final, nombre);
      d.Valor = float(valor);
      // Here "-" becomes a null name, whereas a layer's "~" becomes an empty one.
      d.Nombre = std::strcmp(nombre, "-") == 0 ? nullptr : nombre;
      if (con_fuente) d.Fuente = &fuente;
      // A font serves one polyline only; the next needs its own "F" line.
      con_fuente = false;
      // The caller's answer is the index that the following "V" points are sent with.
      actual = lectura->Polilinea(lectura, &d);
    } else if (linea[0] == 'F') {
      fuente = TFuentePlugIn{int32_t(sizeof fuente), 0, 0, 0, 0};
      std::sscanf(linea + 2, "%f %f %d", &fuente.Altura, &fuente.Anchura, &fuente.Estilo);
      con_fuente = true;
    } else if (linea[0] == 'V' || linea[0] == 'B') {
      TPuntoVectorPlugIn p;
      std::memset(&p, 0, sizeof p);
      p.Tamanyo = sizeof p;
      // The file gives no W when reading, so each point carries -1.
      p.W = -1;
      int32_t indice = actual;
      if (linea[0] == 'V')
        std::sscanf(linea + 2, "%lf %lf %lf", &p.X, &p.Y, &p.Z);
      else
        std::sscanf(linea + 2, "%d %lf %lf %lf", &indice, &p.X, &p.Y, &p.Z);
      // In the lines P, V, V, P the first V gets 0 and the second 1. The end of the file also ends
      // a polyline.
      const bool ultimo = n + 1 == lineas.size() || lineas[n + 1][0] != 'V';
      const int32_t r = linea[0] == 'V' && con_fin ? lectura->Punto_Final(lectura, indice, &p, ultimo ? 1 : 0)
                                                   : lectura->Punto(lectura, indice, &p);
      // -1 is the only right answer to a "B" point; after it the reading goes on.
      if (linea[0] == 'B' && r != -1) {
        Texto(error, "a point for no polyline was taken");
        return 0;
      }
    } else if (linea[0] == 'X') {
      // The file and the map's entry are left as they are, so the map can still be closed
      // afterwards.
      throw std::runtime_error("read");
    }
  }
  if (monitor) monitor->Operaciones->Avanza(monitor, 1);
  return 1;
}

EXPORTA uint8_t _VetraPlugIn_Close_Vector_Map(TVectorMapPlugIn* mapa, TStringPlugIn* error) {
  ++llamadas;
  std::lock_guard<std::mutex> l(mutex_mapas);
  auto it = mapas.find(mapa);
  if (it == mapas.end()) return 0;
  TMapa& m = it->second;
  if (m.escritura) {
    // With "count" the file holds just this line and "CLOSED", plus any layers added.
    if (m.cuenta) std::fprintf(m.f, "COUNT %d %lld\n", m.polilineas, (long long)m.vertices);
    std::fprintf(m.f, "CLOSED\n");
  }
  std::fclose(m.f);
  if (m.ediciones) std::fclose(m.ediciones);
  // Copied out before the erase, since m refers into the entry. As in saving, a closing that
  // reports failure has still released everything.
  const bool falla = m.falla_cierre, con_texto = m.falla_cierre_texto;
  mapas.erase(it);
  if (falla && con_texto) Texto(error, "close failed");
  return falla ? 0 : 1;
}
#endif
