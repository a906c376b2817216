// Writing RMAP files (the reader is Rmap.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Cache_celdas.h"
#include "Dib_formato.h"
#include "Jpeg_png_ig.h"
#include "Monitor_proc.h"
#include "Rmap.h"
#include "Visor_ecw.h"
#include "Zip_qor.h"

#include <zlib.h>

namespace rmapg {

// The same image size limit as the reader's tiles.
constexpr int kMax_Tesela = 1 << 16;

int64_t Fila(int ancho, int bits) { return Bytes_Fila_DIB(ancho, bits); }

// The tile rectangle (c, r) of a level of w x |h| with tw x th tiles.
TRectIG Rect_Tesela(int c, int r, int tw, int th, int w, int h) {
  // Right and bottom edges are exclusive, and the last column and row are cut to the level. With a
  // level 600 wide and 256-pixel tiles, column 2 runs from 512 to 600 and is 88 wide.
  return TRectIG(c * tw, r * th, std::min((c + 1) * tw, w), std::min((r + 1) * th, h));
}

// zlib's compress at its default level, with the stream kept from tile to
// tile: compress() builds and frees some 270 KB of state on every call,
// which the allocator maps and unmaps each time and which then costs more
// than the compression of a map's flat tiles. Same bytes as compress().
class TCompresorZlib {
 public:
  // z_ holds nothing until the first successful deflateInit, so it may be ended only when listo_
  // is set.
  ~TCompresorZlib() {
    if (listo_) deflateEnd(&z_);
  }
  // The compressed bytes in Salida; false when zlib fails.
  bool Comprime(const uint8_t* datos, size_t n) {
    // The first call allocates the zlib state and later calls just reset it, so each tile is a
    // complete stream that does not depend on the tile before. After a failed deflateInit listo_
    // stays false and the next call tries again.
    if (!listo_) {
      std::memset(&z_, 0, sizeof z_);
      if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
      listo_ = true;
    } else if (deflateReset(&z_) != Z_OK) {
      return false;
    }
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH has room for the
    // whole stream. Any result but Z_STREAM_END therefore counts as a failure, with no loop to
    // supply more output.
    Salida.resize(size_t(deflateBound(&z_, uLong(n))));
    z_.next_in = const_cast<Bytef*>(datos);
    // zlib counts in 32 bits here. Graba_Registro rejects rows above INT32_MAX / 2 bytes before it
    // calls, so neither this count nor the output's is truncated.
    z_.avail_in = uInt(n);
    z_.next_out = Salida.data();
    z_.avail_out = uInt(Salida.size());
    if (deflate(&z_, Z_FINISH) != Z_STREAM_END) return false;
    // avail_out is what deflate left unused, so the difference is the compressed length.
    Salida.resize(Salida.size() - z_.avail_out);
    return true;
  }
  // Overwritten by the next Comprime on the same object, so a caller must use or copy it before
  // compressing another tile.
  std::vector<uint8_t> Salida;

 private:
  z_stream z_;
  bool listo_ = false;
};

TCompresorZlib& Compresor() {
  // One compressor per thread, so the shared state needs no lock. Its Salida belongs to the
  // calling thread's latest tile.
  thread_local TCompresorZlib c;
  return c;
}

}  // namespace rmapg

const uint32_t TVisorSenderixFormat::kPaleta_Defecto[16] = {
    0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x004080, 0x00FFFF,
    0xFF00FF, 0xCCFFCC, 0x0000E1, 0x013366, 0x0051A7, 0x5959FF, 0xFFBD66, 0x000077};

// The absolute values matter because a top-down image has a negative height. A longest side of
// 1024 gives 10 - 6 = 4 levels, 5000 gives 12 - 6 = 6, and 127 gives 0, raised to 1.
int TVisorSenderixFormat::Niveles_RMAP(int ancho, int alto) {
  const int m = std::max(std::abs(ancho), std::abs(alto));
  const int n = m > 0 ? int(std::floor(std::log2(double(m)))) - 6 : 1;
  return std::max(1, n);
}

// Returns false in every case, so a caller can write its failure as a single return. Besides
// setting the text it marks the file as failed, which Termina_Archivo also does before closing a
// file that must not take its final name.
bool TVisorSenderixFormat::Falla_Escritura(DString& error) {
  error.Asigna_Texto("Error writing the file ");
  error.Anade_Texto(Nombre_Fichero.Texto());
  Fichero.Marca_Error_Escritura();
  return false;
}

// Fills in an 8-byte offset that was first written as zero, then returns to where the file stood.
// For tiles and levels it is called after the data is written, so a slot still at zero means that
// its target was not completed.
bool TVisorSenderixFormat::Apunta(int64_t entrada, int64_t valor) {
  const int64_t aqui = Fichero.Posicion64();
  return Fichero.Posiciona64(entrada) && Fichero.Graba_Entero64(valor) && Fichero.Posiciona64(aqui);
}

// Appends a level's header and empty index at the end of the file. The caller must have set the
// level's Ancho and Alto, and the tile size must already be known, since the tile counts come from
// them.
bool TVisorSenderixFormat::Escribe_Cabecera_Capa(TCapaRaster& capa, DString& error) {
  const int H = std::abs(capa.Alto);
  // Division rounded up: a width of 600 with 256-pixel tiles gives 599 / 256 + 1 = 3 columns, the
  // last one partial.
  capa.Celdas_X = (capa.Ancho - 1) / Ancho_Celda + 1;
  capa.Celdas_Y = (H - 1) / Alto_Celda + 1;
  if (!Fichero.Posiciona64(Fichero.Tamano64())) return Falla_Escritura(error);
  capa.Pos_Cabecera = Fichero.Posicion64();
  // The height goes out with its sign, which carries the row order; only the tile count uses the
  // absolute value.
  if (!Fichero.Graba_Entero(capa.Ancho) || !Fichero.Graba_Entero(capa.Alto) || !Fichero.Graba_Entero(capa.Celdas_X) ||
      !Fichero.Graba_Entero(capa.Celdas_Y))
    return Falla_Escritura(error);
  capa.Pos_Indice = Fichero.Posicion64();
  // The index is reserved in full before any tile, as tiles have variable length and are appended
  // behind it. Entry (r, c) lies at (r * Celdas_X + c) * 8 from Pos_Indice and is patched by
  // Apunta.
  const std::vector<uint8_t> ceros(size_t(capa.Celdas_X) * size_t(capa.Celdas_Y) * 8, 0);
  if (!Fichero.Graba_Bytes(ceros.data(), int64_t(ceros.size()))) return Falla_Escritura(error);
  return true;
}

// Version, Ancho_Celda and Alto_Celda must be set before the call, because they are written into
// the header and decide its layout. On failure the file may or may not have been opened; callers
// look at escribiendo_ to know whether to close it.
bool TVisorSenderixFormat::Crea_Archivo(const char* nombre, int ancho, int alto, int bits, int num,
                                        const uint32_t* paleta, DString& error, int codificacion) {
  if (!nombre) nombre = "";
  Codificacion = codificacion < 0 ? 2 : codificacion;
  Reservado_Cabecera = 0;
  if (Fichero.Esta_Abierto()) {
    error.Asigna_Texto("File already opened!");
    return false;
  }
  // A negative height is valid and means top-down rows. INT32_MIN is refused because its absolute
  // value does not fit in an int.
  if (ancho <= 0 || alto == 0 || alto == INT32_MIN) {
    error.Asigna_Texto("Wrong image size for ");
    error.Anade_Texto(nombre);
    return false;
  }
  Nombre_Fichero.Asigna(nombre);
  {
    TCriticalSectionQOREntra s(Seccion_Fichero.get());
    if (!Fichero.Abre(nombre, MODO_ESCRIBIR | MODO_ACTUALIZAR | MODO_BINARIO | MODO_HANDLE | MODO_SEGURO)) {
      error.Asigna_Texto("Could not open file for writing: ");
      error.Anade_Texto(nombre);
      return false;
    }
  }
  // Set as soon as the file is open, so that any failure from here on tells the caller there is an
  // unfinished file to close.
  escribiendo_ = true;
  Solo_Lectura = 0;
  Capas.Vacia();
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  TFicheroQOR& f = Fichero;
  if (!f.Graba_Bytes(kMagia_RMAP, kLong_Magia_RMAP) || !f.Graba_Entero(Version)) return Falla_Escritura(error);
  // The header grows with the version: a version 5 file has no encoding field at all. That is why
  // the methods that set Version pick 5 only together with encoding 2.
  if (Version >= 6 && !f.Graba_Entero(Codificacion)) return Falla_Escritura(error);
  if (Version >= 7 && !f.Graba_Entero(Reservado_Cabecera)) return Falla_Escritura(error);
  Ancho = ancho;
  Alto = alto;
  Bits = bits == 0 ? 24 : bits;
  if (!f.Graba_Entero(Ancho) || !f.Graba_Entero(Alto) || !f.Graba_Entero(Bits) || !f.Graba_Entero(1) ||
      !f.Graba_Entero(Ancho_Celda) || !f.Graba_Entero(Alto_Celda))
    return Falla_Escritura(error);
  // The position of this slot is kept because the extra-data section comes after all the levels;
  // Construye_Niveles fills it in once their size is known.
  Pos_Slot_Extra = f.Posicion64();
  pos_extra_data = 0;
  if (!f.Graba_Entero64(0)) return Falla_Escritura(error);
  Paleta.reset();
  Num_Paleta = 0;
  // Up to 8 bits the file carries at most 256 colours. Below 8 bits a missing palette is replaced
  // by the 16 default colours, even for 1 bit; an 8-bit image without one keeps Num_Paleta at 0,
  // and the reduced levels then treat its indices as greys.
  if (Bits <= 8) {
    if (num > 0 && paleta) {
      Num_Paleta = std::min(num, 256);
      Paleta = std::make_unique<uint32_t[]>(size_t(Num_Paleta));
      std::memcpy(Paleta.get(), paleta, size_t(Num_Paleta) * 4);
    } else if (Bits < 8) {
      Num_Paleta = 16;
      Paleta = std::make_unique<uint32_t[]>(16);
      std::memcpy(Paleta.get(), kPaleta_Defecto, sizeof kPaleta_Defecto);
    }
  }
  if (!f.Graba_Entero(Num_Paleta) || (Num_Paleta > 0 && !f.Graba_Bytes(Paleta.get(), int64_t(Num_Paleta) * 4)))
    return Falla_Escritura(error);
  Num_Capas = Niveles_RMAP(Ancho, Alto);
  if (!f.Graba_Entero(Num_Capas)) return Falla_Escritura(error);
  // One 8-byte slot per level follows, all zero. Slot 0 is patched at the end of this method and
  // the others by Construye_Niveles as each level is finished.
  Pos_Tabla_Niveles = f.Posicion64();
  const std::vector<uint8_t> ceros(size_t(Num_Capas) * 8, 0);
  if (!f.Graba_Bytes(ceros.data(), int64_t(ceros.size()))) return Falla_Escritura(error);
  auto* capa = new TCapaRaster(this);
  capa->Ancho = Ancho;
  capa->Alto = Alto;
  Capas.Inserta(capa);
  if (!Escribe_Cabecera_Capa(*capa, error)) return false;
  if (!Apunta(Pos_Tabla_Niveles, capa->Pos_Cabecera)) return Falla_Escritura(error);
  return true;
}

// Writes one tile at the file's current position, so the caller seeks first and notes that
// position for the index. A JPEG record is 7, length, data; any other encoding gives 2, width,
// signed height, length, zlib data. Errors of encoding set the text but do not mark the file,
// which is left to the caller.
bool TVisorSenderixFormat::Graba_Registro(TDibIG& img, DString& error) {
  TFicheroQOR& f = Fichero;
  if (img.Vacio() || !img.Bits()) {
    error.Asigna_Texto("Error encoding a tile of ");
    error.Anade_Texto(Nombre_Fichero.Texto());
    return false;
  }
  if (Codificacion == 7) {
    std::vector<uint8_t> jpeg;
    DString e;
    // The record stores the length in 32 bits, hence the limit. Transforma_Al_Grabar gets the
    // encoded buffer before it is written, and the stored length is that of this buffer.
    if (!Graba_JPEG_Memoria(img, jpeg, e, Nombre_Fichero.Texto()) || jpeg.size() > size_t(INT32_MAX) ||
        !Transforma_Al_Grabar(jpeg.data(), int64_t(jpeg.size()))) {
      error.Asigna_Texto("Error encoding a tile of ");
      error.Anade_Texto(Nombre_Fichero.Texto());
      return false;
    }
    if (!f.Graba_Entero(7) || !f.Graba_Entero(int32_t(jpeg.size())) ||
        !f.Graba_Bytes(jpeg.data(), int64_t(jpeg.size())))
      return Falla_Escritura(error);
    return true;
  }
  // Whole rows with their padding are compressed, not just the pixels.
  const int64_t n = img.Bytes_Fila() * img.Alto();
  rmapg::TCompresorZlib& z = rmapg::Compresor();
  if (n > INT32_MAX / 2 || !z.Comprime(img.Bits(), size_t(n)) || z.Salida.empty() ||
      !Transforma_Al_Grabar(z.Salida.data(), int64_t(z.Salida.size()))) {
    error.Asigna_Texto("Error encoding a tile of ");
    error.Anade_Texto(Nombre_Fichero.Texto());
    return false;
  }
  // One write for the record: the file writes straight through.
  std::vector<uint8_t>& b = registro_;
  // The buffer is a member so that its memory is reused from tile to tile.
  b.resize(16 + z.Salida.size());
  const int32_t cab[4] = {2, img.Ancho(), img.Alto_Con_Signo(), int32_t(z.Salida.size())};
  std::memcpy(b.data(), cab, 16);
  std::memcpy(b.data() + 16, z.Salida.data(), z.Salida.size());
  if (!f.Graba_Bytes(b.data(), int64_t(b.size()))) return Falla_Escritura(error);
  return true;
}

// Gets one tile's pixels at 1:1, brings them to the file's depth and hands them to Graba_Registro.
// There are three sources: the viewer of a large image, a plain row copy, and the scaled copy for
// what the other two cannot take. The rectangle is in the bitmap's own coordinates with exclusive
// edges.
bool TVisorSenderixFormat::Graba_Celda(const TDibIG& bitmap, const TRectIG& rect, DString& error) {
  TDibIGformat celda;
  const int w = rect.Ancho(), h = rect.Alto();
  bool ok;
  if (bitmap.Es_Imagen_Grande()) {
    TParamsSubTDib p;
    p.bitmap = &celda;
    p.multithread = 0;
    p.muestra_progreso = 0;
    // The zone's right and bottom edges exclusive: no scaling.
    // ECW and JPEG 2000 viewers take the zone's right and bottom edges as
    // inclusive, the cell-based ones as exclusive.
    const auto* f = dynamic_cast<const TDibIGformat*>(&bitmap);
    const bool inclusivo = f && dynamic_cast<TVisorECW*>(f->Visor());
    const TRectIG zona = inclusivo ? TRectIG(rect.left, rect.top, rect.right - 1, rect.bottom - 1) : rect;
    ok = const_cast<TDibIG&>(bitmap).Lee_Zona(TRectIG(0, 0, w, h), zona, &p) && !celda.Vacio();
    // The tile must come back at exactly the size asked for, since the reduced levels compute
    // pixel positions from the tile geometry.
    if (ok && (celda.Ancho() != w || celda.Alto() != h)) ok = false;
    // The viewer chooses its own row order, so the rows are turned when it differs from the order
    // given by the sign of Alto.
    if (ok && (celda.Alto_Con_Signo() < 0) != (Alto < 0)) celda.Pon_Orden_Filas(Alto > 0);
  } else if (bitmap.Bits() && bitmap.Bits_Por_Pixel() >= 8) {
    // Whole bytes: the rows are copied as they stand.
    int num = 0;
    std::unique_ptr<uint32_t[]> tabla(bitmap.Bits_Por_Pixel() <= 8 ? bitmap.Copia_Paleta(num) : nullptr);
    // The cell takes the bitmap's row order, so rows can be copied in memory order without
    // flipping.
    ok = celda.Crea(w, bitmap.Alto_Con_Signo() < 0 ? -h : h, bitmap.Bits_Por_Pixel(), num, tabla.get());
    if (ok) {
      const int bpp = bitmap.Bits_Por_Pixel() / 8;
      const int64_t bo = bitmap.Bytes_Fila(), bd = celda.Bytes_Fila();
      // Only the pixels' bytes are copied, as the two bitmaps have different row lengths. At 24
      // bits a tile starting at column 512 begins 512 * 3 = 1536 bytes into the row.
      for (int y = 0; y < h; ++y)
        std::memcpy(celda.Bits() + int64_t(y) * bd, bitmap.Bits() + int64_t(rect.top + y) * bo + int64_t(rect.left) * bpp,
                    size_t(w) * size_t(bpp));
    }
  } else {
    // Below 8 bits a pixel need not start on a byte, so the rows cannot be copied with memcpy.
    ok = bitmap.Copia_Escalada(TPointIG(w, h), rect, celda, nullptr);
  }
  if (!ok) {
    error.Asigna_Texto("Error reading the image for ");
    error.Anade_Texto(Nombre_Fichero.Texto());
    return false;
  }
  // Above 8 bits a depth conversion is enough; otherwise the colours are mapped to the file's
  // palette. A tile already at the file's depth keeps its indices unchanged, so its source must
  // use the same palette as the file.
  if (celda.Bits_Por_Pixel() != Bits) {
    if (Bits > 8)
      celda.Convierte_Bits_Pixel(Bits);
    else
      celda.Cambia_Paleta(Bits, Num_Paleta, Paleta.get());
  }
  return Graba_Registro(celda, error);
}

bool TVisorSenderixFormat::Graba_Capa0(TDibIG& bitmap, DString& error, TMonitorProc* monitor) {
  if (Capas.Num_Elems() == 0 || !escribiendo_) {
    error.Asigna_Texto("No file is being written");
    return false;
  }
  TCapaRaster& capa = Capas.Elem(0);
  const int H = std::abs(Alto);
  if (monitor) monitor->Inicia(capa.Celdas_Y);
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  for (int r = 0; r < capa.Celdas_Y; ++r) {
    for (int c = 0; c < capa.Celdas_X; ++c) {
      if (!Fichero.Posiciona64(Fichero.Tamano64())) return Falla_Escritura(error);
      // The start is noted before writing, because the record's length is unknown until the tile
      // has been encoded.
      const int64_t pos = Fichero.Posicion64();
      if (!Graba_Celda(bitmap, rmapg::Rect_Tesela(c, r, Ancho_Celda, Alto_Celda, Ancho, H), error)) {
        // A failure to read or encode the tile does not mark the file by itself, as
        // Falla_Escritura does, so it is marked here.
        Fichero.Marca_Error_Escritura();
        return false;
      }
      // With 3 columns, tile (row 1, column 2) has its entry (1 * 3 + 2) * 8 = 40 bytes after
      // Pos_Indice. The cast keeps the product in 64 bits.
      if (!Apunta(capa.Pos_Indice + (int64_t(r) * capa.Celdas_X + c) * 8, pos)) return Falla_Escritura(error);
    }
    capa.Ultima_Fila_Escrita = r;
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) {
        error.Asigna_Texto("STOP");
        return false;
      }
    }
  }
  return true;
}

// Continues after Ultima_Fila_Escrita, and each band starts a new row of tiles. Every band but the
// last must therefore hold a multiple of Alto_Celda rows: a partial row of tiles counts as
// finished and the next band does not complete it.
bool TVisorSenderixFormat::Anade_Bandas(TDibIG& filas, DString& error, TMonitorProc* cancela) {
  if (Capas.Num_Elems() == 0 || !escribiendo_) {
    error.Asigna_Texto("No file is being written");
    return false;
  }
  TCapaRaster& capa = Capas.Elem(0);
  const int H = std::abs(Alto);
  const int hb = filas.Alto();
  // A band wider than the image is accepted; the tile rectangles stop at Ancho, so the extra
  // columns are ignored.
  if (filas.Vacio() || filas.Ancho() < Ancho || hb <= 0) {
    error.Asigna_Texto("Error in stripe size");
    return false;
  }
  // Bands run top-down like the file.
  if (filas.Alto_Con_Signo() > 0) filas.Pon_Orden_Filas(false);
  // Rounded up: with 256-row tiles a band of 512 rows gives 2 rows of tiles, and a last band of
  // 300 also gives 2, the second with 44 rows.
  const int k = hb / Alto_Celda + (hb % Alto_Celda ? 1 : 0);
  const int ultima = capa.Ultima_Fila_Escrita;
  // Rows of tiles past the end of the image are dropped.
  const int hasta = std::min(ultima + k, capa.Celdas_Y - 1);
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  for (int i = ultima + 1; i <= hasta; ++i) {
    // Counted from the top of the band, not of the image: with ultima at 1, tile row 2 starts at
    // band row 0 and tile row 3 at Alto_Celda.
    const int y0 = (i - ultima - 1) * Alto_Celda;
    // The tile's rows inside the band, never past the band or the image.
    const int y1 = std::min({y0 + Alto_Celda, hb, H - i * Alto_Celda + y0});
    for (int j = 0; j < capa.Celdas_X; ++j) {
      if (!Fichero.Posiciona64(Fichero.Tamano64())) return Falla_Escritura(error);
      const int64_t pos = Fichero.Posicion64();
      const TRectIG rect(j * Ancho_Celda, y0, std::min((j + 1) * Ancho_Celda, Ancho), y1);
      if (rect.Alto() <= 0 || !Graba_Celda(filas, rect, error)) {
        if (rect.Alto() <= 0) error.Asigna_Texto("Error in stripe size");
        Fichero.Marca_Error_Escritura();
        return false;
      }
      if (!Apunta(capa.Pos_Indice + (int64_t(i) * capa.Celdas_X + j) * 8, pos)) return Falla_Escritura(error);
    }
    if (cancela && cancela->Cancelado()) {
      error.Asigna_Texto("STOP");
      return false;
    }
  }
  // Advanced only when the whole band is written; Graba_Raster_Cierra relies on it to tell whether
  // the image is complete.
  capa.Ultima_Fila_Escrita = hasta;
  return true;
}

namespace rmapg {

// The pixels of the finer level around a composed tile: up to four cells,
// addressed in the finer level's coordinates relative to the block's corner.
struct TBloqueFino {
  // Indexed by row, then column. The pointers are borrowed from cells that must outlive the block,
  // and stay null where the finer level has no cell.
  const TDibIG* celda[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  int tw = 0, th = 0;
  // bpp is in bytes. With 256-pixel tiles, (300, 10) is column 44, row 10 of celda[0][1]. Null
  // means there is no such pixel; x and y must stay below twice the tile size.
  const uint8_t* Pixel(int x, int y, int bpp) const {
    const TDibIG* c = celda[y >= th][x >= tw];
    if (!c) return nullptr;
    const int cx = x % tw, cy = y % th;
    if (cx >= c->Ancho() || cy >= c->Alto()) return nullptr;
    return c->Bits() + int64_t(cy) * c->Bytes_Fila() + int64_t(cx) * bpp;
  }
};

// The colours of a palette picture's indices and the nearest index of a
// colour (0x00RRGGBB-ordered channels as the table holds them). Without a
// table the index is a grey level.
class TCuantizador {
 public:
  // maximo_ is the highest index of the depth: 1 for 1 bit, 15 for 4, 255 for 8. The palette is
  // not copied and must neither change nor go away while this object is in use, since cache_ holds
  // answers based on it.
  TCuantizador(const uint32_t* paleta, int num, int bits)
      : paleta_(paleta), num_(paleta ? num : 0), maximo_((1 << std::min(bits, 8)) - 1) {}
  uint32_t Color(int indice) const {
    // An index beyond the palette gives black instead of reading past the table.
    if (num_ > 0) return indice >= 0 && indice < num_ ? paleta_[indice] & 0xFFFFFF : 0;
    // Spreads the indices over 0 to 255: at 4 bits index 8 gives 8 * 255 / 15 = 136.
    const uint32_t g = uint32_t(std::clamp(indice, 0, 255) * 255 / std::max(1, maximo_));
    return g | g << 8 | g << 16;
  }
  int Indice(uint32_t color) {
    // Inverse of the grey scale in Color, rounded: at 4 bits 136 gives (136 * 15 + 127) / 255 = 8.
    // One channel is enough because the three are equal.
    if (num_ <= 0) return ((int(color & 0xFF) * maximo_) + 127) / 255;
    const auto i = cache_.find(color);
    if (i != cache_.end()) return i->second;
    int mejor = 0;
    int64_t distancia = -1;
    // Nearest entry by squared distance over the three channels. The comparison is strict, so
    // among equally near entries the lowest index wins.
    for (int k = 0; k < num_; ++k) {
      int64_t d = 0;
      for (int b = 0; b < 3; ++b) {
        const int e = int(color >> (8 * b) & 0xFF) - int(paleta_[k] >> (8 * b) & 0xFF);
        d += int64_t(e) * e;
      }
      if (distancia < 0 || d < distancia) distancia = d, mejor = k;
    }
    cache_.emplace(color, mejor);
    return mejor;
  }

 private:
  const uint32_t* paleta_;
  int num_;
  int maximo_;
  // Each distinct averaged colour costs one search of the palette, however many pixels share it.
  std::unordered_map<uint32_t, int> cache_;
};

}  // namespace rmapg

// Composes level L tile by tile from F, whose tiles must all be written, since they are read back
// from the file. At most four finer cells are held at a time, so memory does not grow with the
// image. L is not yet in Capas; the caller inserts it or deletes it.
bool TVisorSenderixFormat::Construye_Nivel(TCapaRaster& L, TCapaRaster& F, TMonitorProc* monitor, int i,
                                           DString& error) {
  // Rounded up, so an odd last column keeps a pixel: 625 gives 313.
  L.Ancho = (F.Ancho + 1) / 2;
  // Halved toward zero with the sign kept: a top-down 1024 gives -511.
  L.Alto = (F.Alto + 1) / 2;
  if (!Escribe_Cabecera_Capa(L, error)) return false;
  if (monitor) {
    monitor->Inicia(L.Celdas_Y);
    monitor->Pon_Texto(("Making SubLayer #" + std::to_string(i)).c_str());
  }
  const int tw = Ancho_Celda, th = Alto_Celda;
  const int HL = std::abs(L.Alto), HF = std::abs(F.Alto);
  // Zero below 8 bits, where the palette branch works with indices and does not use it.
  const int bpp = Bits / 8;
  rmapg::TCuantizador cuantizador(Paleta.get(), Num_Paleta, Bits);
  for (int r = 0; r < L.Celdas_Y; ++r) {
    for (int c = 0; c < L.Celdas_X; ++c) {
      // The four finer cells, read back from this file.
      std::unique_ptr<TCeldaRaster> finas[2][2];
      // Holds plain pointers into the cells that finas owns; both last for one tile of L.
      rmapg::TBloqueFino bloque;
      bloque.tw = tw;
      bloque.th = th;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // Tile (row 1, column 2) covers finer rows 2 and 3 and finer columns 4 and 5. At the
          // right and bottom edges some of these do not exist and are skipped.
          const int fr = 2 * r + dy, fc = 2 * c + dx;
          if (fr >= F.Celdas_Y || fc >= F.Celdas_X) continue;
          int64_t pos = 0;
          auto celda = std::make_unique<TCeldaRaster>(this, &F, fc, fr);
          // The index entry gives the tile's offset; an entry still at zero was never patched and
          // counts as a failure.
          if (!Fichero.Posiciona64(F.Pos_Indice + (int64_t(fr) * F.Celdas_X + fc) * 8) ||
              !Fichero.Lee_Bytes(&pos, 8) || pos <= 0 || !Fichero.Posiciona64(pos) ||
              !Lee_Celda(celda.get(), Fichero) || !celda->Imagen || celda->Imagen->Vacio()) {
            error.Asigna_Texto("Error reading back a tile of ");
            error.Anade_Texto(Nombre_Fichero.Texto());
            Fichero.Marca_Error_Escritura();
            return false;
          }
          // A JPEG tile reads back at 24 bits.
          if (celda->Imagen->Bits_Por_Pixel() != Bits) celda->Imagen->Convierte_Bits_Pixel(Bits);
          // Taken before the move, which leaves celda empty; the image itself stays where it is.
          bloque.celda[dy][dx] = celda->Imagen.get();
          finas[dy][dx] = std::move(celda);
        }
      const TRectIG R = rmapg::Rect_Tesela(c, r, tw, th, L.Ancho, HL);
      const int w = R.Ancho(), h = R.Alto();
      // The finer pixels this tile stands for, clipped to the finer level.
      const int fw = std::min(2 * w, F.Ancho - 2 * R.left), fh = std::min(2 * h, HF - 2 * R.top);
      TDibIGformat img;
      if (!img.Crea(w, L.Alto < 0 ? -h : h, Bits, Num_Paleta, Paleta.get())) {
        error.Asigna_Texto("Out of Memory");
        Fichero.Marca_Error_Escritura();
        return false;
      }
      const int64_t bd = img.Bytes_Fila();
      if (Bits >= 24) {
        // Each finer cell fills its quarter: the average of the 2 x 2
        // finer pixels that exist behind each pixel.
        std::memset(img.Bits(), 0, size_t(bd) * size_t(h));
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const TDibIG* fc = bloque.celda[dy][dx];
            if (!fc) continue;
            const int cw = std::min(fc->Ancho(), fw - dx * tw), ch = std::min(fc->Alto(), fh - dy * th);
            const int64_t bf = fc->Bytes_Fila();
            for (int yy = 0; 2 * yy < ch; ++yy) {
              // The lower cells start at half the tile: with th = 256, row 0 of a cell with dy = 1
              // lands on row 128. This relies on an even tile size, as does the column below.
              const int y = dy * (th / 2) + yy;
              if (y >= h) break;
              const uint8_t* f0 = fc->Bits() + int64_t(2 * yy) * bf;
              // Null on an odd last row, where there is no second row to average.
              const uint8_t* f1 = 2 * yy + 1 < ch ? f0 + bf : nullptr;
              uint8_t* o = img.Bits() + int64_t(y) * bd;
              for (int xx = 0; 2 * xx < cw; ++xx) {
                const int x = dx * (tw / 2) + xx;
                if (x >= w) break;
                const bool derecha = 2 * xx + 1 < cw;
                // 4 inside the cell, 2 on an odd last row or column, 1 in the corner where both
                // end.
                const int n = (1 + derecha) * (1 + (f1 != nullptr));
                for (int b = 0; b < bpp; ++b) {
                  const int i = 2 * xx * bpp + b;
                  int suma = f0[i] + (derecha ? f0[i + bpp] : 0);
                  if (f1) suma += f1[i] + (derecha ? f1[i + bpp] : 0);
                  // Rounded to nearest: 10, 11, 11 and 11 add up to 43, and (43 + 2) / 4 = 11. It
                  // works byte by byte, so the fourth byte of a 32-bit pixel is averaged too.
                  o[x * bpp + b] = uint8_t((suma + n / 2) / n);
                }
              }
            }
          }
      } else if (Bits == 16) {
        // Elevations and 16-bit colours: the finer pixel itself, never a blend.
        for (int y = 0; y < h; ++y) {
          uint8_t* o = img.Bits() + int64_t(y) * bd;
          for (int x = 0; x < w; ++x)
            if (const uint8_t* p = bloque.Pixel(2 * x, 2 * y, bpp)) std::memcpy(o + x * bpp, p, size_t(bpp));
        }
      } else {
        // Palette pictures: the half-tone stretch, the colour average of the
        // finer 2 x 2 pixels, requantised to the palette.
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            int n = 0, suma[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx) {
                const int fx = 2 * x + dx, fy = 2 * y + dy;
                if (fx >= fw || fy >= fh) continue;
                const TDibIG* fc = bloque.celda[fy >= th][fx >= tw];
                if (!fc || fx % tw >= fc->Ancho() || fy % th >= fc->Alto()) continue;
                // Indices are turned into colours first, since the mean of two indices says
                // nothing about the mean of their colours.
                const uint32_t c = cuantizador.Color(fc->Get_Indice(fx % tw, fy % th));
                for (int k = 0; k < 3; ++k) suma[k] += int(c >> (8 * k)) & 0xFF;
                ++n;
              }
            // Avoids dividing by zero when no finer pixel exists.
            if (n == 0) continue;
            uint32_t media = 0;
            // Two black and two white pixels give (510 + 2) / 4 = 128 in each channel, and the
            // palette entry nearest to that grey is stored.
            for (int k = 0; k < 3; ++k) media |= uint32_t((suma[k] + n / 2) / n) << (8 * k);
            img.Pon_Indice(x, y, cuantizador.Indice(media));
          }
      }
      if (!Fichero.Posiciona64(Fichero.Tamano64())) return Falla_Escritura(error);
      const int64_t pos = Fichero.Posicion64();
      if (!Graba_Registro(img, error)) {
        Fichero.Marca_Error_Escritura();
        return false;
      }
      if (!Apunta(L.Pos_Indice + (int64_t(r) * L.Celdas_X + c) * 8, pos)) return Falla_Escritura(error);
    }
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) {
        error.Asigna_Texto("STOP");
        return false;
      }
    }
  }
  return true;
}

// Level 0 must be complete. Each level is built from the one before, so the order of the loop
// matters. A level enters Capas and the level table only once all its tiles are written.
bool TVisorSenderixFormat::Construye_Niveles(TMonitorProc* monitor, DString& error) {
  if (Capas.Num_Elems() == 0 || !escribiendo_) {
    error.Asigna_Texto("No file is being written");
    return false;
  }
  TCriticalSectionQOREntra s(Seccion_Fichero.get());
  for (int i = 1; i < Num_Capas; ++i) {
    auto* L = new TCapaRaster(this);
    if (!Construye_Nivel(*L, Capas.Elem(i - 1), monitor, i, error)) {
      // Until Inserta the level belongs to this method.
      delete L;
      return false;
    }
    Capas.Inserta(L);
    Capas.Elem(i).Mas_Fina = &Capas.Elem(i - 1);
    Capas.Elem(i - 1).Mas_Gruesa = &Capas.Elem(i);
    if (!Apunta(Pos_Tabla_Niveles + int64_t(i) * 8, L->Pos_Cabecera)) return Falla_Escritura(error);
  }
  // The extra section starts where the last level ends. The offset is stored even if no text
  // follows, and then equals the file's size.
  pos_extra_data = Fichero.Tamano64();
  if (!Apunta(Pos_Slot_Extra, pos_extra_data)) return Falla_Escritura(error);
  return true;
}

// Closes the file in all cases once writing has begun. Construye_Niveles must have run before a
// normal finish, as it sets pos_extra_data.
bool TVisorSenderixFormat::Termina_Archivo(bool cancelar, DString& error) {
  if (!escribiendo_) {
    error.Asigna_Texto("No file is being written");
    return false;
  }
  bool ok = !cancelar;
  if (ok && !Texto_Extra.Es_Vacia()) {
    TCriticalSectionQOREntra s(Seccion_Fichero.get());
    const char nulo = 0;
    // The stored length counts the final null byte: "abc" is written as 1, 4, then four bytes.
    const int n = int(std::strlen(Texto_Extra.Texto()));
    ok = Fichero.Posiciona64(pos_extra_data) && Fichero.Graba_Entero(1) && Fichero.Graba_Entero(n + 1) &&
         Fichero.Graba_Bytes(Texto_Extra.Texto(), n) && Fichero.Graba_Bytes(&nulo, 1);
    if (!ok) Falla_Escritura(error);
  }
  bool cerrado;
  {
    TCriticalSectionQOREntra s(Seccion_Fichero.get());
    // The mark must come before the close, because the close is what would otherwise put the file
    // under its final name.
    if (!ok) Fichero.Marca_Error_Escritura();
    escribiendo_ = false;
    // The rename: only now does the file take the user's name.
    cerrado = Fichero.Cierra();
  }
  if (cancelar) {
    error.Asigna_Texto("STOP");
    Cierra();
    return false;
  }
  if (!ok) {
    Cierra();
    return false;
  }
  // Everything was written but the close itself failed, so it is reported as a write error.
  if (!cerrado) {
    Falla_Escritura(error);
    Cierra();
    return false;
  }
  Solo_Lectura = 1;
  // The file is already in place here; a failure means only that it could not be reopened for
  // reading.
  if (!Abre_Lectura() || !Abre_Fichero(false)) {
    error.Asigna_Texto("File Not Found: ");
    error.Anade_Texto(Nombre_Fichero.Texto());
    return false;
  }
  return true;
}

bool TVisorSenderixFormat::Graba_Desde_Imagen(TDibIG& bitmap, const char* nombre, DString& error,
                                              TMonitorProc* monitor, const char*) {
  const int w = bitmap.Ancho(), h = bitmap.Alto_Con_Signo(), H = std::abs(h);
  // A large image may hold no pixels in memory and still be valid, as Graba_Celda reads it by
  // zones.
  if (bitmap.Vacio() && !bitmap.Es_Imagen_Grande()) {
    error.Asigna_Texto("Error, no image to save");
    return false;
  }
  int codificacion = 2;
  // A 24-bit image of 1000 x 800 gets JPEG tiles of 256; one of 200 x 800, or any picture with
  // fewer bits, gets zlib tiles of the size already set.
  if (bitmap.Bits_Por_Pixel() >= 24 && w >= 256 && H >= 256) {
    codificacion = 7;
    Ancho_Celda = Alto_Celda = 256;
  }
  // JPEG needs version 8 because version 5 cannot store the encoding. A zlib file goes to version
  // 8 when either side reaches 20000.
  Version = codificacion == 2 && w < 20000 && H < 20000 ? 5 : 8;
  int num = 0;
  std::unique_ptr<uint32_t[]> paleta(bitmap.Copia_Paleta(num));
  if (!Crea_Archivo(nombre, w, h, bitmap.Bits_Por_Pixel(), num, paleta.get(), error, codificacion)) {
    // Crea_Archivo can fail before opening anything, and then there is nothing to close.
    if (escribiendo_) Cierra();
    return false;
  }
  if (!Graba_Capa0(bitmap, error, monitor) || !Construye_Niveles(monitor, error)) {
    Cierra();
    return false;
  }
  return Termina_Archivo(false, error);
}

bool TVisorSenderixFormat::Graba_Raster_Crea(const char* nombre, int ancho, int alto, int& bits, int num,
                                             const uint32_t* paleta, double, const char* texto,
                                             TResultadosFormato& resultados, DString& error) {
  // Kept until Termina_Archivo, which writes it after the levels.
  Texto_Extra.Asigna_Texto(texto ? texto : "");
  resultados.orden_filas = -1;
  // Bands are added from the top, so the height must be negative, the sign of top-down rows.
  if (alto >= 0) {
    error.Asigna_Texto("RMAP can only be created ydown!");
    return false;
  }
  if (ancho <= 0 || Colores_Por_Bits(bits == 0 ? 24 : bits) < 0) {
    error.Asigna_Texto("Out of Memory");
    return false;
  }
  Version = ancho < 20000 && -alto < 20000 ? 5 : 8;
  if (!Crea_Archivo(nombre, ancho, alto, bits, num, paleta, error, -1)) {
    if (escribiendo_) Cierra();
    return false;
  }
  // Returned because a depth of 0 on entry becomes 24.
  bits = Bits;
  resultados.georreferencia = 1;
  // Tells the caller the band height to work with: Anade_Bandas expects multiples of it.
  resultados.bloque_filas = Alto_Celda;
  resultados.bloque_columnas = Ancho_Celda;
  return true;
}

bool TVisorSenderixFormat::Graba_Raster_Anade_Lineas(TDibIG& filas, DString& error, TMonitorProc* monitor) {
  const bool ok = Anade_Bandas(filas, error, monitor);
  // A failed band ends the whole writing, so the caller cannot retry it.
  if (!ok) Cierra();
  return ok;
}

bool TVisorSenderixFormat::Graba_Raster_Cierra(bool cancelar, DString& error, TMonitorProc* monitor) {
  if (!escribiendo_) {
    error.Asigna_Texto("No file is being written");
    return false;
  }
  // Cancelling comes before the completeness check, so that a half-written image can be dropped.
  if (cancelar) return Termina_Archivo(true, error);
  // An image of 800 rows with 256-row tiles has 4 rows of tiles, so the last one written must be
  // 3. Otherwise the index would still have zero entries and the reduced levels could not read
  // their tiles.
  if (Capas.Num_Elems() == 0 || Capas.Elem(0).Ultima_Fila_Escrita < Capas.Elem(0).Celdas_Y - 1) {
    error.Asigna_Texto("Error: the image is not complete");
    Cierra();
    return false;
  }
  if (!Construye_Niveles(monitor, error)) {
    Cierra();
    return false;
  }
  return Termina_Archivo(false, error);
}

bool Graba_Como_RMAP(TDibIG& bitmap, const char* nombre, DString& error, TMonitorProc* monitor) {
  // The viewer lives only for this call. Graba_Desde_Imagen finishes and closes the written file
  // before it returns, so nothing is left pending for the destructor.
  TVisorSenderixFormat visor;
  return visor.Graba_Desde_Imagen(bitmap, nombre, error, monitor, "");
}
