/*
 * Reads tiled maps with several levels of detail and serves their tiles to the viewer. Opening a
 * file checks its header and builds a list of levels that hold little more than a position; a
 * level's own header is read on first use, and a tile is decoded when asked for and then cached.
 * Each tile record starts with a number that selects its decoder. Seeks and reads on the shared
 * handle must run under the file lock, because a seek by another thread would move the position.
 * The remaining methods handle the extra text, the access mode and copying.
 */
#include "Rmap.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bmp_ig.h"
#include "Cache_celdas.h"
#include "Dib_formato.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Jpeg_png_ig.h"
#include "Monitor_proc.h"
#include "Registra.h"
#include "Zip_qor.h"

namespace rmapd {

constexpr uint32_t kLectura = MODO_LEER | MODO_BINARIO | MODO_HANDLE;
constexpr uint32_t kEscritura = MODO_LEER | MODO_ACTUALIZAR | MODO_BINARIO | MODO_HANDLE;
// Levels a file may list: far more than any image can have.
constexpr int32_t kMax_Niveles = 64;
constexpr int32_t kMax_Tesela = 1 << 16;

bool Lee32(TFicheroQOR& f, int32_t& v) { return f.Lee_Bytes(&v, 4); }
bool Lee64(TFicheroQOR& f, int64_t& v) { return f.Lee_Bytes(&v, 8); }

bool Bits_Validos(int b) { return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32; }

// A log line, at most 10 times per run for each counter.
void Log_Limitado(std::atomic<int>& cuenta, const char* texto) {
  if (cuenta.fetch_add(1) < 10) Traza(texto);
}
std::atomic<int> errores_bmp{0}, errores_tipo{0}, errores_ecw{0};

bool Es_Zdem(const TStringNomFitx& n) { return n.Es_Extension("zdem"); }

}  // namespace rmapd

void Permuta_RMAP(uint8_t* b, int64_t n) {
  // Swaps the odd positions of the first half with their mirror bytes: for n = 8, 1 with 6 and 3
  // with 4. The pairs do not overlap, so a second call restores the block.
  for (int64_t i = 1; i < n / 2; i += 2) std::swap(b[i], b[n - 1 - i]);
}

TVisorSenderixFormat::TVisorSenderixFormat() {
  Ancho_Celda = Alto_Celda = 128;
  CacheCeldas = &Cache_Celdas_RMAP();
  Flip = 0;
  Seccion_Fichero = std::make_unique<TCriticalSectionQOR>();
}

TVisorSenderixFormat::~TVisorSenderixFormat() { TVisorSenderixFormat::Cierra(); }

void TVisorSenderixFormat::Cierra() {
  Capas.Vacia();
  {
    TCriticalSectionQOREntra s(Seccion_Fichero.get());
    // A file closed before it was finished never replaces the user's.
    if (escribiendo_) Fichero.Marca_Error_Escritura();
    escribiendo_ = false;
    Fichero.Cierra();
  }
  Paleta.reset();
  // The count is handed to the bitmap together with the pointer, so both are reset together.
  Num_Paleta = 0;
  Filtro_Celdas = nullptr;
  Flip = 0;
}

bool TVisorSenderixFormat::Abre_Fichero(bool escritura) {
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  // The old handle goes first, so a failed call leaves no file open; that is why Abre_Escritura
  // opens again for reading when writing is refused.
  Fichero.Cierra();
  return Fichero.Abre(Nombre_Fichero.Texto(), escritura ? rmapd::kEscritura : rmapd::kLectura);
}

bool TVisorSenderixFormat::Abre(const char* nombre, DString& error, bool solo_lectura) {
  if (Fichero.Esta_Abierto()) {
    error.Asigna_Texto("File already opened!");
    return false;
  }
  Nombre_Fichero.Asigna(nombre ? nombre : "");
  bool abierto = false;
  // Unless the caller asks for reading only, write access is tried first and reading is the
  // fallback; Solo_Lectura records which one was obtained.
  if (!solo_lectura && Abre_Fichero(true)) {
    abierto = true;
    Solo_Lectura = 0;
  }
  if (!abierto) {
    if (!Abre_Fichero(false)) {
      error.Asigna_Texto("File Not Found: ");
      error.Anade_Texto(Nombre_Fichero.Texto());
      return false;
    }
    Solo_Lectura = 1;
  }
  if (!Lee_Cabecera(error)) {
    // The header may have failed after some levels or the palette were stored; closing drops them.
    Cierra();
    return false;
  }
  return true;
}

// Reads magic, version, the words added by versions 6 and 7, geometry, palette and level table in
// file order. Each read starts where the previous one ended, so none may be moved or left out.
// Versions 4 to 8 are accepted.
bool TVisorSenderixFormat::Lee_Cabecera(DString& error) {
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  TFicheroQOR& f = Fichero;
  const int64_t tam = f.Tamano64();
  auto malo = [&](const char* que) {
    error.Asigna_Texto("Damaged RMAP header: ");
    error.Anade_Texto(que);
    return false;
  };
  // One zeroed byte more than the magic, so it can be shown as text in the error message.
  char magia[kLong_Magia_RMAP + 1] = {};
  f.Posiciona64(0);
  const bool leida = f.Lee_Bytes(magia, kLong_Magia_RMAP);
  if (!leida || std::memcmp(magia, kMagia_RMAP, kLong_Magia_RMAP) != 0) {
    error.Asigna_Texto("Wrong File Header ");
    error.Anade_Texto(leida ? magia : "");
    return false;
  }
  int32_t v = 0;
  if (!rmapd::Lee32(f, v)) return malo("version");
  if (v <= 3) {
    error.Asigna_Texto(("Old mmap version! " + std::to_string(v)).c_str());
    return false;
  }
  if (v >= 9) {
    const char* t = Idioma_DorodEDE.Existe(49) ? Idioma_DorodEDE.Texto(49) : "";
    if (t && *t)
      error.Asigna_Texto(t);
    else
      error.Asigna_Texto(("Unknown RMAP version: " + std::to_string(v)).c_str());
    return false;
  }
  Version = v;
  if (v >= 6 && !rmapd::Lee32(f, Codificacion)) return malo("tile encoding");
  if (v >= 7) {
    if (!rmapd::Lee32(f, Reservado_Cabecera)) return malo("reserved word");
    if (Reservado_Cabecera == 5) {
      int32_t r;
      uint16_t L;
      if (!rmapd::Lee32(f, r) || !f.Lee_Bytes(&L, 2)) return malo("reserved string");
      // The string takes L + 1 bytes and is skipped unread: L = 10 moves 11 bytes ahead.
      if (f.Posicion64() + L + 1 > tam || !f.Salta(int64_t(L) + 1)) return malo("reserved string");
    }
  }
  int32_t w, h, bits, constante, tw, th;
  int64_t extra;
  if (!rmapd::Lee32(f, w) || !rmapd::Lee32(f, h) || !rmapd::Lee32(f, bits) || !rmapd::Lee32(f, constante) ||
      !rmapd::Lee32(f, tw) || !rmapd::Lee32(f, th) || !rmapd::Lee64(f, extra))
    return malo("geometry");
  // A negative height is valid and means top-down rows. INT32_MIN is refused because it has no
  // positive counterpart for std::abs.
  if (w <= 0 || h == 0 || h == INT32_MIN) return malo("image size");
  if (!rmapd::Bits_Validos(bits)) return malo("bits per pixel");
  if (tw <= 0 || th <= 0 || tw > rmapd::kMax_Tesela || th > rmapd::kMax_Tesela) return malo("tile size");
  // A file saved without extra data points at its own end.
  if (extra < 0 || extra > tam) return malo("extra-data position");
  // These files are taken as top-down although their height is positive. Flip makes
  // Lee_Cabecera_Capa and Lee_Celda give level and tile heights the same sign.
  if (rmapd::Es_Zdem(Nombre_Fichero) && h > 0 && v == 4) {
    h = -h;
    Flip = 1;
  }
  Ancho = w;
  Alto = h;
  Bits = bits;
  Ancho_Celda = tw;
  Alto_Celda = th;
  pos_extra_data = extra;
  int32_t np;
  // A count of zero or less means no palette. Comparing with the bytes left refuses a count the
  // file cannot hold before anything is allocated.
  if (!rmapd::Lee32(f, np) || np > 256 || int64_t(np) * 4 > tam - f.Posicion64()) return malo("palette");
  if (np > 0) {
    auto p = std::make_unique<uint32_t[]>(size_t(np));
    if (!f.Lee_Bytes(p.get(), int64_t(np) * 4)) return malo("palette");
    Paleta = std::move(p);
    Num_Paleta = np;
  }
  int32_t nl;
  if (!rmapd::Lee32(f, nl) || nl < 0 || nl > rmapd::kMax_Niveles || int64_t(nl) * 8 > tam - f.Posicion64())
    return malo("levels");
  Pos_Tabla_Niveles = f.Posicion64();
  for (int32_t i = 0; i < nl; ++i) {
    int64_t p;
    if (!rmapd::Lee64(f, p) || p < 0 || p >= tam) return malo("level table");
    // A zero entry takes no place in the list: positions 5000, 0, 9000 give two levels, with
    // indices 0 and 1.
    if (p == 0) continue;
    auto* c = new TCapaRaster(this);
    c->Pos_Cabecera = p;
    Capas.Inserta(c);
  }
  if (Capas.Num_Elems() == 0) return malo("no levels");
  // Neighbours are linked once the list is complete; the first level has no finer one and the last
  // no coarser one.
  for (int32_t i = 0; i < Capas.Num_Elems(); ++i) {
    Capas.Elem(i).Mas_Fina = i > 0 ? &Capas.Elem(i - 1) : nullptr;
    Capas.Elem(i).Mas_Gruesa = i + 1 < Capas.Num_Elems() ? &Capas.Elem(i + 1) : nullptr;
  }
  return true;
}

// Fills in a level's size and index position on first use. A bad value returns before any field is
// set, so the level still counts as unread and the next call tries again.
void TVisorSenderixFormat::Lee_Cabecera_Capa(TCapaRaster_BASE* capa) {
  // Always under the lock: another drawing thread may be reading it.
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  if (capa->Ancho > 0) return;
  TFicheroQOR& f = Fichero;
  int32_t w, h, nx, ny;
  if (!f.Posiciona64(capa->Pos_Cabecera) || !rmapd::Lee32(f, w) || !rmapd::Lee32(f, h) || !rmapd::Lee32(f, nx) ||
      !rmapd::Lee32(f, ny))
    return;
  // A level no larger than the image, tiled as its size says, with its
  // whole index inside the file.
  if (w <= 0 || w > Ancho || h == 0 || h == INT32_MIN || std::abs(h) > std::abs(Alto)) return;
  // The division rounds up: with tiles of 128, a width of 256 needs 2 and 257 needs 3. Another
  // count would make the index arithmetic point at the wrong tiles.
  if (nx != (w - 1) / Ancho_Celda + 1 || ny != (std::abs(h) - 1) / Alto_Celda + 1) return;
  const int64_t pos = f.Posicion64();
  if (pos + int64_t(nx) * ny * 8 > f.Tamano64()) return;
  if (Alto < 0 && Flip) h = -std::abs(h);
  capa->Alto = h;
  capa->Celdas_X = nx;
  capa->Celdas_Y = ny;
  capa->Pos_Indice = pos;
  // Set last, because a width above zero is what marks the level as read.
  capa->Ancho = w;
}

// Decodes the record at the current file position into the cell's image. The caller seeks with
// Busca_Registro and holds the file lock throughout, as Lee_Tesela and Lee_Zona do. A case that
// breaks early leaves ok false, and the image is then released.
bool TVisorSenderixFormat::Lee_Celda(TCeldaRaster_BASE* celda, TFicheroQOR& f) {
  TDibIGformat& img = *celda->Imagen;
  const int64_t tam = f.Tamano64();
  int32_t enc;
  if (!rmapd::Lee32(f, enc)) return false;
  bool ok = false;
  DString error;
  switch (enc) {
    case 1:
      // Encodings 1 and 7 carry their size inside the image data, so the tile limit can only be
      // checked after decoding.
      ok = Lee_DIB(img, f, true, error) && img.Ancho() <= Ancho_Celda && img.Alto() <= Alto_Celda;
      break;
    case 2:
    case 4: {
      int32_t w, h, n;
      if (!rmapd::Lee32(f, w) || !rmapd::Lee32(f, h) || !rmapd::Lee32(f, n)) break;
      // The range first: the file's width and height times 300 could overflow.
      if (w <= 0 || w > Ancho_Celda || h == 0 || std::abs(int64_t(h)) > Alto_Celda) break;
      // More than 300 compressed bytes per pixel is taken as damage: a 128 x 128 tile may hold at
      // most 4915200.
      if (std::abs(int64_t(h)) * w * 300 < n) break;
      if (n <= 0 || n > tam - f.Posicion64()) break;
      std::vector<uint8_t> z(static_cast<size_t>(n));
      if (!f.Lee_Bytes(z.data(), n) || !Transforma_Al_Leer(z.data(), n)) break;
      if (Alto < 0 && Flip) h = -std::abs(h);
      if (!img.Crea(w, h, Bits, Num_Paleta, Paleta.get())) {
        rmapd::Log_Limitado(rmapd::errores_bmp, "ErrorCreandoBMP en RMAP");
        break;
      }
      // The exact size of the pixel area is the limit given to the decompressor: 100 pixels at 24
      // bits take 300 bytes a row, so 50 rows take 15000.
      const int64_t cap = std::abs(int64_t(h)) * Bytes_Fila_DIB(w, Bits);
      int longitud = int(cap);
      if (!img.Bits() || !Descomprime_Bloque(z.data(), n, img.Bits(), longitud)) break;
      // Encoding 4 differs from 2 only in this byte swap, undone after decompression.
      if (enc == 4) Permuta_RMAP(img.Bits(), longitud);
      ok = true;
      break;
    }
    case 7: {
      int32_t n;
      if (!rmapd::Lee32(f, n) || n <= 0 || n > tam - f.Posicion64()) break;
      std::vector<uint8_t> j(static_cast<size_t>(n));
      if (!f.Lee_Bytes(j.data(), n) || !Transforma_Al_Leer(j.data(), n)) break;
      ok = Lee_JPEG_Memoria(j.data(), size_t(n), img, error, Nombre_Fichero.Texto()) && img.Ancho() <= Ancho_Celda &&
           img.Alto() <= Alto_Celda;
      break;
    }
    case 8:
      rmapd::Log_Limitado(rmapd::errores_ecw, "ErrorCreandoBMP en RMAP: ECW tile, and no ECW library in this build");
      break;
    default:
      rmapd::Log_Limitado(rmapd::errores_tipo, "ErrorCreandoBMP en RMAP: tipo incorrecto");
      break;
  }
  // Cells keep the viewer's row order, so that a cell's memory rows are the
  // level's (a JPEG tile decodes top-down).
  if (ok && (img.Alto_Con_Signo() < 0) != (Alto < 0)) img.Pon_Orden_Filas(Alto > 0);
  if (!ok) img.Libera();
  celda->Publica_Memoria_Imagen();
  // Stored after the image has its final state, so the flag is not raised over a half-decoded
  // tile.
  celda->Cargada.store(ok);
  return ok;
}

namespace rmapd {

// Seeks to the record of a tile: false for a tile never written or an index
// entry outside the file.
bool Busca_Registro(TFicheroQOR& f, const TCapaRaster_BASE& capa, int fila, int columna) {
  // The index runs row after row with 8 bytes per tile: with 10 tiles across, row 2 column 3 is
  // entry 23, 184 bytes past Pos_Indice.
  const int64_t entrada = capa.Pos_Indice + (int64_t(columna) + int64_t(fila) * capa.Celdas_X) * 8;
  int64_t pos;
  if (!f.Posiciona64(entrada) || !Lee64(f, pos)) return false;
  // The 4 bytes are the encoding number that Lee_Celda reads first.
  if (pos <= 0 || pos + 4 > f.Tamano64()) return false;
  return f.Posiciona64(pos);
}

}  // namespace rmapd

TCeldaRaster_BASE* TVisorSenderixFormat::Lee_Tesela(TCapaRaster_BASE* capa, int fila, int columna,
                                                    TBlockerCelda& blocker) {
  auto& cache = *static_cast<TCacheCeldas*>(CacheCeldas);
  // The first search runs without the file lock, so a tile already cached does not wait for
  // another thread's read.
  if (TCeldaRaster_BASE* c = cache.Busca_Reciente(capa, fila, columna, blocker)) return c;
  Lee_Cabecera_Capa(capa);
  // The tile counts are known only after the level header is read, so this test has to follow it.
  if (fila < 0 || columna < 0 || fila >= capa->Celdas_Y || columna >= capa->Celdas_X) return nullptr;
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  // Another thread may have read it while this one waited for the file.
  if (TCeldaRaster_BASE* c = cache.Busca_Reciente(capa, fila, columna, blocker)) return c;
  cache.Descarga_Antiguo();
  auto celda = std::make_unique<TCeldaRaster>(this, capa, columna, fila);
  if (!rmapd::Busca_Registro(Fichero, *capa, fila, columna) || !Lee_Celda(celda.get(), Fichero)) return nullptr;
  // Until here an early return destroys the cell; from here on no local owner does.
  TCeldaRaster_BASE* c = celda.release();
  // Blocked before it is added, so the cache does not list the cell at any moment without the
  // caller's block.
  blocker.Block(c);
  cache.Anade(c, capa, fila, columna);
  return c;
}

int TVisorSenderixFormat::Nivel_Para(int x0, int x1, int d) const {
  if (d <= 0) return -1;
  // The right edge counts as inclusive, so an x1 equal to the width is pulled back by one column.
  const int x1p = x1 == Ancho ? Ancho - 1 : x1;
  const double r = double(x1p + 1 - x0) / d;
  int k = int(std::log2(r) - 0.75 - 0.01 + 1);
  if (k < 0) k = 0;
  // With no levels this gives -1, which Lee_Zona refuses.
  if (k > Capas.Num_Elems() - 1) k = Capas.Num_Elems() - 1;
  return k;
}

// Has two ways to serve an area. With Modo_Zona_Propia the area, scaled to the level, goes to
// Lee_Zona_Niveles; otherwise the single tile under the top-left corner is decoded and copied
// whole, and the destination serves only to choose the level.
bool TVisorSenderixFormat::Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) {
  TParamsSubTDib defecto;
  TParamsSubTDib& P = params ? *params : defecto;
  const int k = Nivel_Para(origen.left, origen.right, destino.Ancho());
  if (k < 0 || Capas.Num_Elems() == 0) return false;
  TCapaRaster& capa = Capas.Elem(k);
  // Level k is scaled down by 2 to the k: column 1000 of the image is column 250 of level 2.
  const double e = std::ldexp(1.0, k);
  Lee_Cabecera_Capa(&capa);
  if (Modo_Zona_Propia)
    return Lee_Zona_Niveles(&capa, origen.left / e, origen.top / e, origen.right / e, origen.bottom / e, destino, P);
  if (!P.bitmap) return false;
  const int columna = int((origen.left / e) / Ancho_Celda), fila = int((origen.top / e) / Alto_Celda);
  if (fila < 0 || columna < 0 || fila >= capa.Celdas_Y || columna >= capa.Celdas_X) return false;
  // This cell stays out of the cache and dies on return, hence the copy of its image into
  // P.bitmap.
  TCeldaRaster celda(this, &capa, columna, fila);
  bool ok;
  {
    // The lock covers only the file work; the copy below runs without it.
    TCriticalSectionQOREntra s(Seccion_Fichero.get());
    ok = rmapd::Busca_Registro(Fichero, capa, fila, columna) && Lee_Celda(&celda, Fichero);
  }
  if (ok) {
    ok = P.bitmap->Copia(*celda.Imagen);
    if (ok) P.estado = 1;
  }
  if (!ok) P.error.Asigna_Texto("Unreadable tile");
  return ok;
}

bool TVisorSenderixFormat::Es_Pequena() const {
  return !rmapd::Es_Zdem(Nombre_Fichero) && Ancho <= 1999 && std::abs(Alto) <= 1999;
}

// The caller owns the returned array and frees it with delete[]. Without a palette it gets null
// and num is 0.
uint32_t* TVisorSenderixFormat::Copia_Paleta(int& num) {
  num = Num_Paleta;
  if (num <= 0 || !Paleta) {
    num = 0;
    return nullptr;
  }
  auto* p = new uint32_t[size_t(num)];
  std::memcpy(p, Paleta.get(), size_t(num) * 4);
  return p;
}

int TVisorSenderixFormat::Get_Indice(int x, int y, int zoom) {
  if (Capas.Num_Elems() == 0) return 0;
  int n = 0;
  // Counts the halvings down to 1, the whole part of log2: zoom 8 gives 3, zoom 5 gives 2, and 1
  // or less gives 0.
  for (int z = zoom; z >= 2; z /= 2) ++n;
  if (n > Capas.Num_Elems() - 1) n = Capas.Num_Elems() - 1;
  // x and y are full-image pixels: at n = 3, x = 1000 becomes 125.
  return Get_Indice_Celda(&Capas.Elem(n), int(x / std::ldexp(1.0, n)), int(y / std::ldexp(1.0, n)));
}

TColorIG TVisorSenderixFormat::Get_Pixel(int x, int y, int zoom) {
  if (Capas.Num_Elems() == 0) return TColorIG::Negro();
  int n = 0;
  for (int z = zoom; z >= 2; z /= 2) ++n;
  if (n > Capas.Num_Elems() - 1) n = Capas.Num_Elems() - 1;
  return Get_Pixel_Celda(&Capas.Elem(n), int(x / std::ldexp(1.0, n)), int(y / std::ldexp(1.0, n)));
}

// ---------------------------------------------------------------------------
// Extra data, modes and copies.

bool TVisorSenderixFormat::Lee_Datos_Extra(DString& texto, DString& error) {
  if (pos_extra_data == 0) {
    error.Asigna_Texto("This image has no exta data section");
    return false;
  }
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  int32_t tipo, n;
  // The section is a type word of 1, a byte count and the text. A position at the end of the file
  // passes the header check but fails here on the first read.
  if (!Fichero.Posiciona64(pos_extra_data) || !rmapd::Lee32(Fichero, tipo) || tipo != 1 || !rmapd::Lee32(Fichero, n) ||
      n <= 0 || n > Fichero.Tamano64() - Fichero.Posicion64()) {
    error.Asigna_Texto("Error in the extra data section");
    return false;
  }
  std::string b(size_t(n), '\0');
  if (!Fichero.Lee_Bytes(b.data(), n)) {
    error.Asigna_Texto("Error in the extra data section");
    return false;
  }
  // Assigning from c_str stops at the first zero byte, which drops the terminator included in n.
  texto.Asigna_Texto(b.c_str());
  return true;
}

bool TVisorSenderixFormat::Graba_Datos_Extra(const char* texto, int longitud, DString& error) {
  if (!texto) texto = "";
  if (Solo_Lectura) Abre_Escritura();
  // The flag is tested, not the answer of Abre_Escritura, which is also true when the file could
  // only be reopened for reading.
  if (Solo_Lectura) {
    error.Asigna_Texto("Cannot save map, it is read-only");
    return false;
  }
  if (pos_extra_data == 0) {
    error.Asigna_Texto("Internal errir, no pos_extra_data defined");
    return false;
  }
  // A negative length means the text ends at its zero byte.
  if (longitud < 0) longitud = int(std::strlen(texto));
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  const char nulo = 0;
  // The stored count includes the terminator, as Lee_Datos_Extra expects: "abc" is written with a
  // count of 4.
  const bool ok = Fichero.Posiciona64(pos_extra_data) && Fichero.Graba_Entero(1) &&
                  Fichero.Graba_Entero(longitud + 1) && Fichero.Graba_Bytes(texto, longitud) &&
                  Fichero.Graba_Bytes(&nulo, 1);
  if (!ok) {
    error.Asigna_Texto("Error writing the extra data section of ");
    error.Anade_Texto(Nombre_Fichero.Texto());
  }
  return ok;
}

bool TVisorSenderixFormat::Abre_Escritura() {
  if (!Solo_Lectura) return true;
  if (Abre_Fichero(true)) {
    Solo_Lectura = 0;
    return true;
  }
  return Abre_Fichero(false);
}

// A map that is already read-only returns at once and keeps its handle and Servido_Bajo_Demanda as
// they were.
bool TVisorSenderixFormat::Abre_Lectura() {
  if (Solo_Lectura) return true;
  const bool ok = Abre_Fichero(false);
  Servido_Bajo_Demanda = ok;
  if (!ok) return false;
  Solo_Lectura = 1;
  return true;
}

// Copies the file byte for byte through two handles of its own, then switches this object to the
// copy, opened for reading. Until the copy has succeeded the current map stays open, so a failed
// or cancelled copy leaves it usable.
bool TVisorSenderixFormat::Copia_Como(const char* nuevo, DString& error, TMonitorProc* monitor) {
  if (!nuevo) nuevo = "";
  bool ok;
  {
    TFicheroQOR origen, destino;
    ok = origen.Abre(Nombre_Fichero.Texto(), rmapd::kLectura) &&
         destino.Abre(nuevo, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO);
    const int64_t tam = ok ? origen.Tamano64() : 0;
    // One step per megabyte block: 5.5 MB give a total of 6.
    if (monitor) monitor->Inicia(int32_t(std::min<int64_t>(tam / (1 << 20) + 1, INT32_MAX)));
    std::vector<uint8_t> b(1 << 20);
    for (int64_t hecho = 0; ok && hecho < tam;) {
      const int64_t n = std::min<int64_t>(int64_t(b.size()), tam - hecho);
      ok = origen.Lee_Bytes(b.data(), n) && destino.Graba_Bytes(b.data(), n);
      hecho += n;
      if (monitor) {
        monitor->Avanza(1);
        if (monitor->Cancelado()) ok = false;
      }
    }
    // Marked before closing, so that an incomplete copy is not taken for a finished file.
    if (!ok) destino.Marca_Error_Escritura();
    // Cierra stands first so that it runs even after a failure, and its own failure counts too.
    ok = destino.Cierra() && ok;
  }
  if (!ok) {
    const char* t = Idioma_DorodEDE.Existe(51) ? Idioma_DorodEDE.Texto(51) : "";
    error = Formatea_Idioma(t && *t ? t : "Error copying the map to %s", nuevo);
    return false;
  }
  // Abre refuses to work while a file is open. If opening the copy then fails, no map is left
  // open.
  Cierra();
  TStringNomFitx(nuevo).Quita_Solo_Lectura();
  return Abre(nuevo, error, true);
}
