/*
 * Reads and writes BMP bitmaps, either as whole files or at the current position of an open file.
 * Reading goes through Lee_DIB, which decodes the header field by field, rejects what it cannot
 * handle, works out where the pixels lie and only then creates the image. Masks, colour table and
 * pixels follow in the order the file stores them, and every failure there passes through Falla.
 * Writing goes through Graba_DIB, which emits a corrected copy of the header block and then the
 * rows with the padding the format wants.
 */
#include "Bmp_ig.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "Fichero_qor.h"
#include "Monitor_proc.h"

namespace {

constexpr int32_t kTrozo = 10000;
constexpr const char* kError = "Error reading the BMP file.";

// Values are put together byte by byte with the low byte first, whatever the alignment: the bytes
// 'B' (0x42) and 'M' (0x4D) give 0x4D42.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Empties the image as well as setting the text, so a caller never receives a half-filled bitmap.
// It returns false so that a check can fail in one statement.
bool Falla(TDibIG& dib, DString& error, const char* sufijo) {
  dib.Libera();
  error.Asigna_Texto(kError);
  error.Anade_Texto(sufijo);
  return false;
}

bool Profundidad_Valida(int bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool Lee_BMP(TDibIG& dib, const char* nombre, DString& error, TMonitorProc* monitor) {
  dib.Libera();
  TFicheroQOR f;
  if (!nombre || !f.Abre(nombre, MODO_LEER | MODO_BINARIO)) {
    error.Asigna_Texto("Error: File not found: ");
    error.Anade_Texto(nombre ? nombre : "");
    return false;
  }
  return Lee_DIB(dib, f, true, error, monitor);
}

bool Lee_DIB(TDibIG& dib, TFicheroQOR& f, bool con_cabecera, DString& error, TMonitorProc* monitor) {
  dib.Libera();
  const int64_t inicio = f.Posicion64();
  const int64_t fin = f.Tamano64();
  int64_t distancia_bits = -1;  // from the end of the file header to the pixels
  if (con_cabecera) {
    uint8_t fh[14];
    if (!f.Lee_Bloque(fh, 14) || U16(fh) != 0x4D42) return Falla(dib, error, " 1");
    uint32_t desplazamiento = U32(fh + 10);
    // The stored offset counts from the start of the file header, so its 14 bytes are taken off:
    // 54 becomes 40. An offset of 0 leaves -1, which means the pixels directly follow the tables.
    if (desplazamiento != 0) distancia_bits = int64_t(desplazamiento) - 14;
  }
  uint8_t t[4];
  if (!f.Lee_Bloque(t, 4)) return Falla(dib, error, " 2");
  const uint32_t tam_info = U32(t);
  const bool nucleo = tam_info == 12;
  if (!nucleo && tam_info != 40 && tam_info != 52 && tam_info != 56 && tam_info != 108 && tam_info != 124)
    return Falla(dib, error, " 3");
  TCabeceraDib c;
  uint32_t mascaras[3] = {0, 0, 0};
  bool mascaras_en_cabecera = false;
  if (nucleo) {
    uint8_t b[8];
    if (!f.Lee_Bloque(b, 8)) return Falla(dib, error, " Invalid PM 1.x DIB Header");
    c.ancho = int16_t(U16(b));
    c.alto = int16_t(U16(b + 2));
    c.planos = U16(b + 4);
    c.bits_pixel = U16(b + 6);
  } else {
    uint8_t b[120];
    // The list of accepted sizes above is what keeps this read inside b: the longest header, 124
    // bytes, leaves 120 after its size field. Accepting a longer header needs a larger buffer.
    if (!f.Lee_Bloque(b, tam_info - 4)) return Falla(dib, error, " Invalid PM 1.x DIB Header");
    c.ancho = int32_t(U32(b));
    c.alto = int32_t(U32(b + 4));
    c.planos = U16(b + 8);
    c.bits_pixel = U16(b + 10);
    c.compresion = U32(b + 12);
    c.tamano_imagen = U32(b + 16);
    c.pixeles_metro_x = int32_t(U32(b + 20));
    c.pixeles_metro_y = int32_t(U32(b + 24));
    c.colores_usados = U32(b + 28);
    c.colores_importantes = U32(b + 32);
    // Longer headers carry the masks themselves, right after the first 40 bytes.
    if (tam_info >= 52) {
      // The masks sit at byte 40 of the header, which is index 36 here because b starts after the
      // four bytes of the size.
      for (int i = 0; i < 3; ++i) mascaras[i] = U32(b + 36 + 4 * i);
      mascaras_en_cabecera = true;
    }
  }
  c.tamano = 40;
  if (c.planos != 1) return Falla(dib, error, "Invalid number of planes in DIB");

  // Every field is checked before anything is allocated from it.
  const int bits = c.bits_pixel;
  if (c.ancho <= 0) return Falla(dib, error, " Invalid width");
  // A negative height means rows stored from the top down. INT32_MIN is refused because its
  // opposite does not fit in 32 bits.
  if (c.alto == 0 || c.alto == INT32_MIN) return Falla(dib, error, " Invalid height");
  if (!Profundidad_Valida(bits)) return Falla(dib, error, " Invalid number of bits per pixel");
  switch (c.compresion) {
    case BI_RGB: break;
    case BI_RLE8:
      if (bits != 8 || c.alto < 0) return Falla(dib, error, " Invalid RLE8 bitmap");
      break;
    case BI_BITFIELDS:
      if (bits != 16 && bits != 32) return Falla(dib, error, " Invalid bit fields");
      break;
    default: return Falla(dib, error, " Compression not supported");
  }
  const int implicitos = bits == 2 ? 4 : (Colores_Por_Bits(bits) > 0 ? Colores_Por_Bits(bits) : 0);
  // A palette cannot have more entries than the depth can address, so 4 bits allow 16. Deeper
  // images may still carry a table of up to 256.
  if (c.colores_usados > 256 || (bits <= 8 && c.colores_usados > (1u << bits)))
    return Falla(dib, error, " Invalid number of colours");
  // Zero stands for the full table of the depth, and the position of the pixels below depends on
  // having the real number.
  if (c.colores_usados == 0) c.colores_usados = uint32_t(implicitos);
  const int64_t filas = c.alto < 0 ? -int64_t(c.alto) : int64_t(c.alto);
  const int64_t plano = Bytes_Fila_DIB(c.ancho, bits) * filas;
  // For unpacked data the size comes from the dimensions, so a zero or wrong size in the header
  // does no harm. RLE8 data keeps the stated size, since its packed length cannot be calculated,
  // and only its unpacked size is limited here.
  if (c.compresion != BI_RLE8) {
    if (plano > int64_t(UINT32_MAX) - 2048) return Falla(dib, error, " Image too large");
    c.tamano_imagen = uint32_t(plano);
  } else if (plano > int64_t(UINT32_MAX) - 2048) {
    return Falla(dib, error, " Image too large");
  }

  // Where the pixels start and whether the file holds them.
  const bool leer_mascaras = c.compresion == BI_BITFIELDS && !mascaras_en_cabecera;
  // Bytes from the start position to the end of the colour table. A file with a 40-byte header and
  // 256 colours gives 14 + 40 + 256 * 4 = 1078; a 12-byte header has three bytes per colour.
  const int64_t leido = (con_cabecera ? 14 : 0) + int64_t(tam_info) + (leer_mascaras ? 12 : 0) +
                        int64_t(c.colores_usados) * (nucleo ? 3 : 4);
  int64_t inicio_bits = inicio + leido;
  // The stated offset counts only when it lies beyond the tables. A smaller one would place the
  // pixels inside data still to be read as colours.
  if (distancia_bits >= 0 && inicio + 14 + distancia_bits > inicio_bits) inicio_bits = inicio + 14 + distancia_bits;
  // RLE data of unknown size runs to the end of the file.
  if (c.compresion == BI_RLE8 && c.tamano_imagen == 0 && fin > inicio_bits)
    c.tamano_imagen = uint32_t(std::min<int64_t>(fin - inicio_bits, UINT32_MAX - 2048));
  if (inicio_bits + int64_t(c.tamano_imagen) > fin) return Falla(dib, error, " The file is too short");

  if (!dib.Crea_Desde_Cabecera(c)) return Falla(dib, error, "  Error alocating memory for the bitmap.");
  if (c.compresion == BI_BITFIELDS) {
    if (leer_mascaras && !f.Lee_Bloque(mascaras, 12)) return Falla(dib, error, "Could not read DIB color mask");
    std::memcpy(const_cast<uint32_t*>(dib.Mascaras()), mascaras, 12);
  }
  const int num = dib.Num_Colores();
  if (num > 0) {
    uint8_t* tabla = reinterpret_cast<uint8_t*>(dib.Paleta());
    if (!f.Lee_Bloque(tabla, int64_t(num) * (nucleo ? 3 : 4))) return Falla(dib, error, "Could not read DIB color table");
    if (nucleo) {
      // Three-byte entries widened in place, from the last one down.
      for (int i = num - 1; i >= 0; --i) {
        // The entry is copied out first because source and target overlap: entry 1 is read from
        // bytes 3 to 5 and written to 4 to 7, so writing directly would spoil byte 4 before it was
        // used.
        uint8_t e[3] = {tabla[3 * i], tabla[3 * i + 1], tabla[3 * i + 2]};
        tabla[4 * i] = e[0];
        tabla[4 * i + 1] = e[1];
        tabla[4 * i + 2] = e[2];
        tabla[4 * i + 3] = 0;
      }
    }
  }
  if (inicio_bits > inicio + leido && !f.Posiciona64(inicio_bits))
    return Falla(dib, error, "Could not read DIB bits");
  if (!f.Lee_Bloque(dib.Bits(), c.tamano_imagen, monitor, kTrozo)) return Falla(dib, error, "Could not read DIB bits");
  if (c.compresion == BI_RLE8) {
    dib.Descomprime_RLE8();
    if (dib.Vacio()) return Falla(dib, error, "  Error alocating memory for the bitmap.");
  }
  return true;
}

// The three results are assigned only after the last read has worked, so on false they keep their
// former values. The two header families differ in field width, which puts the depth at byte 24 or
// 28.
bool Lee_Info_BMP(const char* nombre, int& ancho, int& alto, int& bits) {
  TFicheroQOR f;
  if (!nombre || !f.Abre(nombre, MODO_LEER | MODO_BINARIO)) return false;
  uint8_t b[14 + 4 + 12];
  if (!f.Lee_Bloque(b, 18) || U16(b) != 0x4D42) return false;
  uint32_t tam = U32(b + 14);
  if (tam == 12) {
    if (!f.Lee_Bloque(b + 18, 8)) return false;
    ancho = int16_t(U16(b + 18));
    alto = int16_t(U16(b + 20));
    bits = U16(b + 24);
    return true;
  }
  if (tam != 40 && tam != 52 && tam != 56 && tam != 108 && tam != 124) return false;
  if (!f.Lee_Bloque(b + 18, 12)) return false;
  ancho = int32_t(U32(b + 18));
  alto = int32_t(U32(b + 22));
  bits = U16(b + 28);
  return true;
}

bool Graba_BMP(const TDibIG& dib, const char* nombre, TMonitorProc* monitor) {
  if (dib.Vacio() || !nombre) return false;
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  // The result is combined after Cierra, so the file is closed even when writing failed, and a
  // failed close counts as a failure too.
  bool ok = Graba_DIB(dib, f, true, monitor);
  // A failed write leaves the old file in place.
  return f.Cierra() && ok;
}

bool Graba_DIB(const TDibIG& dib, TFicheroQOR& f, bool con_cabecera, TMonitorProc* monitor) {
  if (dib.Vacio() || !dib.Bits()) return false;
  const int64_t cabecera = dib.Bytes_Cabecera();
  const int64_t fila = Bytes_Fila_DIB(dib.Ancho(), dib.Bits_Por_Pixel());
  const int64_t datos = fila * dib.Alto();
  std::vector<uint8_t> parte(dib.Bloque(), dib.Bloque() + cabecera);
  // The image is const and its size field may not match the packed rows, so the size is set in a
  // copy of the header block.
  reinterpret_cast<TCabeceraDib*>(parte.data())->tamano_imagen = uint32_t(datos);
  if (con_cabecera) {
    uint8_t fh[14] = {'B', 'M'};
    const uint32_t total = uint32_t(14 + cabecera + datos), desplazamiento = uint32_t(14 + cabecera);
    std::memcpy(fh + 2, &total, 4);
    std::memcpy(fh + 10, &desplazamiento, 4);
    if (!f.Graba_Bloque(fh, 14)) return false;
  }
  if (!f.Graba_Bloque(parte.data(), cabecera)) return false;
  if (dib.Bytes_Fila() == fila) return f.Graba_Bloque(dib.Bits(), datos, monitor, kTrozo);
  // Rows of the caller's memory, packed as the file has them.
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Total = dib.Alto();
  }
  std::vector<uint8_t> buf(size_t(fila), 0);
  // Bytes of a row that hold pixels. Five pixels of 24 bits use 15 bytes of a 16-byte row; the
  // last byte of buf is never written and stays zero in each row.
  const int64_t util = (int64_t(dib.Ancho()) * dib.Bits_Por_Pixel() + 7) / 8;
  for (int y = 0; y < dib.Alto(); ++y) {
    std::memcpy(buf.data(), dib.Bits() + int64_t(y) * dib.Bytes_Fila(), size_t(std::min(util, fila)));
    if (!f.Graba_Bloque(buf.data(), fila)) return false;
    if (monitor) {
      monitor->Posicion = y + 1;
      if (monitor->Cancelado()) return false;
    }
  }
  return true;
}
