/*
 * Loads a Sun raster image into a bitmap. The 32-byte header is decoded and checked field by field
 * before the bitmap is created; then the colour map becomes its palette and the rows are read one
 * at a time through a buffer of one file row. Once the file is open, a failure goes through one
 * helper that releases the bitmap and sets the message, so a caller that gets false holds no
 * partial image.
 */
#include "Ras_ig.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"

namespace {

// The words of the file are big-endian: bytes 00 00 01 00 give 256 on any host. The casts keep a
// byte of 0x80 or more from being shifted into the sign of an int.
uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool Falla(TDibIG& imagen, DString& error, const char* texto) {
  imagen.Libera();
  error.Asigna_Texto(texto);
  return false;
}

}  // namespace

bool Lee_RAS(const char* nombre, TDibIG& imagen, DString& error, TMonitorProc* monitor) {
  imagen.Libera();
  TFicheroQOR f;
  if (!nombre || !f.Abre(nombre, MODO_LEER | MODO_BINARIO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre ? nombre : "");
    if (error.Es_Vacia()) {
      error.Asigna_Texto("Error: File not found: ");
      error.Anade_Texto(nombre ? nombre : "");
    }
    return false;
  }
  uint8_t c[32];
  if (!f.Lee_Bloque(c, 32)) return Falla(imagen, error, "Error reading RAS: Wrong Magic number");
  const uint32_t magia = BE32(c), ancho = BE32(c + 4), alto = BE32(c + 8), bits = BE32(c + 12),
                 longitud = BE32(c + 16), tipo = BE32(c + 20), long_mapa = BE32(c + 28);
  if (magia != 0x59A66A95u) return Falla(imagen, error, "Error reading RAS: Wrong Magic number");
  if (tipo != 1) return Falla(imagen, error, "Error reading RAS: Wrong Type");
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return Falla(imagen, error, "Error reading RAS: Wrong depth");
  if (ancho == 0 || alto == 0 || ancho > 1000000 || alto > 1000000)
    return Falla(imagen, error, "Error reading RAS: Wrong size");
  // 768 bytes are 256 entries of three, which bounds both the read into mapa and the index into
  // tabla.
  if (long_mapa > 768) return Falla(imagen, error, "Error reading RAS: Wrong colour map");
  // Rows of the file come from width and depth, padded to 16 bits.
  const int64_t fila_fichero = ((int64_t(ancho) * bits + 15) / 16) * 2;
  // A 24-bit row of 5 pixels takes (120 + 15) / 16 * 2 = 16 bytes. With both sides capped at
  // 1000000 the products fit easily in 64 bits.
  const int64_t datos = fila_fichero * alto;
  // A longer declared length is accepted; the bytes beyond the rows are not read.
  if (int64_t(longitud) < datos) return Falla(imagen, error, "Error reading RAS: Wrong length");
  if (32 + int64_t(long_mapa) + datos > f.Tamano64()) return Falla(imagen, error, "Error reading RAS: File too short");
  const int entradas = int(long_mapa / 3);
  uint32_t tabla[256] = {};
  if (long_mapa != 0) {
    uint8_t mapa[768];
    if (!f.Lee_Bloque(mapa, long_mapa)) return Falla(imagen, error, "Error reading RAS: File too short");
    // The map is stored by planes: with 6 bytes, entry 0 takes red from byte 0, green from byte 2
    // and blue from byte 4.
    for (int i = 0; i < entradas; ++i)
      tabla[i] = uint32_t(mapa[2 * entradas + i]) | uint32_t(mapa[entradas + i]) << 8 | uint32_t(mapa[i]) << 16;
  } else if (bits == 1) {
    // Without a map a set bit is black.
    tabla[0] = 0xFFFFFF;
    tabla[1] = 0;
  }
  const int num = entradas > 0 ? entradas : (bits == 1 ? 2 : 0);
  if (!imagen.Crea(int(ancho), -int(alto), int(bits), num, num ? tabla : nullptr))
    return Falla(imagen, error, "Error reading RAS: not enough memory");
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Total = int32_t(alto);
  }
  const int64_t bf = imagen.Bytes_Fila();
  // The two row sizes may differ in padding, so only the part common to both is copied.
  const size_t util = size_t(std::min<int64_t>(fila_fichero, bf));
  std::vector<uint8_t> fila(static_cast<size_t>(fila_fichero));
  for (uint32_t y = 0; y < alto; ++y) {
    if (!f.Lee_Bloque(fila.data(), fila_fichero)) return Falla(imagen, error, "Error reading RAS: File too short");
    uint8_t* d = imagen.Bits() + int64_t(y) * bf;
    if (bits == 32) {
      // X, blue, green, red in the file.
      for (uint32_t x = 0; x < ancho; ++x) {
        d[4 * x] = fila[4 * x + 1];
        d[4 * x + 1] = fila[4 * x + 2];
        d[4 * x + 2] = fila[4 * x + 3];
        d[4 * x + 3] = 0xFF;
      }
    } else {
      std::memcpy(d, fila.data(), util);
    }
    if (monitor) {
      monitor->Posicion = int32_t(y + 1);
      // Cancelling counts as a failure: the rows read so far are dropped.
      if (monitor->Cancelado()) return Falla(imagen, error, "STOP");
    }
  }
  return true;
}
