/*
 * Builds tracking frames from arrays of position records in two forms: a byte frame with length,
 * type, sender id, records and check byte, and a text line of decimal fields. Both builders accept
 * one frame type and treat a null array or a negative count as zero records. Small helpers convert
 * degrees and times to the frame's units.
 */
#include "Parser_mlp2.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr uint8_t Byte_Inicio = 0x01;
constexpr uint8_t Byte_Fin = 0x0F;
constexpr int Bytes_Registro = 14;
constexpr int64_t Segundos_1970_a_2000 = 946684800;

// Most significant byte first.
void Pon_BE(uint8_t* destino, uint32_t valor, int bytes) {
  // Bits above the requested width are dropped: 0x0102 in 2 bytes gives 01 02.
  for (int i = bytes - 1; i >= 0; --i) {
    destino[i] = uint8_t(valor & 0xFF);
    valor >>= 8;
  }
}

}  // namespace

int32_t A_Cienmilesimas(double grados) { return int32_t(grados * 100000.0); }

uint32_t Tiempo_MLP(int64_t segundos_1970) { return uint32_t(segundos_1970 - Segundos_1970_a_2000); }

bool genera_trama_MLP(const TPuntoMLP* puntos, int n, uint32_t id_emisor, std::vector<uint8_t>& trama,
                      int& longitud, int tipo, DString& error) {
  if (tipo != Trama_MLP_Posiciones) return false;
  if (n < 0 || (n > 0 && !puntos)) n = 0;
  // Counts type, id and records; start, length, check and end bytes add 5 more. 72 records give
  // 1013 + 5 = 1018 bytes, 73 would give 1032. The 64-bit product cannot overflow for a huge n.
  const int64_t l = 5 + int64_t(Bytes_Registro) * n;
  longitud = int(std::min<int64_t>(l + 5, INT32_MAX));
  if (l + 5 >= Max_Trama_MLP) {
    error.Asigna_Texto("Maximum paquet size overflow.");
    return false;
  }
  trama.assign(size_t(longitud), 0);
  uint8_t* b = trama.data();
  b[0] = Byte_Inicio;
  Pon_BE(b + 1, uint32_t(l), 2);
  b[3] = uint8_t(tipo);
  Pon_BE(b + 4, id_emisor, 4);
  for (int i = 0; i < n; ++i) {
    uint8_t* r = b + 8 + Bytes_Registro * i;
    Pon_BE(r, puntos[i].tiempo, 4);
    Pon_BE(r + 4, uint32_t(puntos[i].latitud), 4);
    Pon_BE(r + 8, uint32_t(puntos[i].longitud), 4);
    Pon_BE(r + 12, uint16_t(puntos[i].altitud), 2);
  }
  const int fin = 8 + Bytes_Registro * n;
  uint8_t control = 0;
  // Covers everything after the start byte, so it must follow the last field written.
  for (int i = 1; i < fin; ++i) control ^= b[i];
  b[fin] = control;
  b[fin + 1] = Byte_Fin;
  return true;
}

bool Genera_Trama_MLP_Texto(const TPuntoMLP* puntos, int n, uint32_t id_emisor, DString& trama, int&, int tipo,
                            DString&) {
  if (tipo != Trama_MLP_Posiciones) return false;
  if (n < 0 || (n > 0 && !puntos)) n = 0;
  std::string t = "dtp=";
  t.reserve(4 + size_t(n) * 43);
  char registro[64];
  for (int i = 0; i < n; ++i) {
    const TPuntoMLP& p = puntos[i];
    // The absolute values of the extremes of int32 still fit in an unsigned.
    const uint32_t lat = p.latitud < 0 ? 0u - uint32_t(p.latitud) : uint32_t(p.latitud);
    const uint32_t lon = p.longitud < 0 ? 0u - uint32_t(p.longitud) : uint32_t(p.longitud);
    // The letter carries the sign, so -4012345 becomes S4012345. The altitude's minus counts in
    // its width: 5 gives +0005, -5 gives -005.
    std::snprintf(registro, sizeof registro, "%010u%010u%c%07u%c%08u%s%04d", id_emisor, p.tiempo,
                  p.latitud >= 0 ? 'N' : 'S', lat, p.longitud >= 0 ? 'E' : 'W', lon, p.altitud >= 0 ? "+" : "",
                  int(p.altitud));
    t += registro;
    // With two or more records the last one also gets a separator.
    if (n >= 2) t += '|';
  }
  trama.Asigna_AnsiString(t);
  return true;
}

void Invierte_Bytes(void* buffer, int longitud) {
  auto* b = static_cast<uint8_t*>(buffer);
  for (int i = 0, j = longitud - 1; i < j; ++i, --j) std::swap(b[i], b[j]);
}

void Copia_Bytes(void* destino, const void* origen, int longitud) {
  if (longitud > 0) std::memmove(destino, origen, size_t(longitud));
}
