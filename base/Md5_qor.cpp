/*
 * Computes MD5 digests piece by piece or in one call. A context goes through MD5_Inicia, then
 * MD5_Anade as often as needed, then MD5_Termina. MD5_Anade hands full 64-byte blocks to
 * MD5_Transforma and keeps the rest in the context. MD5_Termina feeds its padding through
 * MD5_Anade too, and leaves a context that needs MD5_Inicia before it is used again.
 */
#include "Md5_qor.h"

#include <cstring>

namespace {

// s must lie between 1 and 31, since a shift by 32 is undefined; the table below holds 4 to 23.
inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// Assembled byte by byte, so neither the machine's byte order nor the alignment of p matters.
inline uint32_t Lee32_Md5(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Escribe32_Md5(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Sine-derived constants: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int Desplazamientos[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

void MD5_Transforma(uint32_t estado[4], const uint8_t bloque[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = Lee32_Md5(bloque + 4 * i);
  uint32_t a = estado[0], b = estado[1], c = estado[2], d = estado[3];
  for (int i = 0; i < 64; ++i) {
    const int ronda = i / 16;
    uint32_t f;
    int g;
    switch (ronda) {
      case 0: f = (b & c) | (~b & d); g = i; break;
      // Each round reads the 16 words in its own order: step 17 takes word (5 * 17 + 1) % 16 = 6.
      case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
    }
    // The old a is still needed for the new b, so the saved d goes into a last.
    const uint32_t t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + K[i] + x[g], Desplazamientos[ronda][i % 4]);
    a = t;
  }
  estado[0] += a;
  estado[1] += b;
  estado[2] += c;
  estado[3] += d;
}

void MD5_Inicia(TContextoMD5& ctx) {
  ctx.estado[0] = 0x67452301;
  ctx.estado[1] = 0xEFCDAB89;
  ctx.estado[2] = 0x98BADCFE;
  ctx.estado[3] = 0x10325476;
  // The block needs no clearing, because only bytes already counted in it are read.
  ctx.cuenta[0] = ctx.cuenta[1] = 0;
}

void MD5_Anade(TContextoMD5& ctx, const void* bytes, unsigned n) {
  if (n == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  unsigned usados = ctx.cuenta[0] & 63;
  const uint32_t antes = ctx.cuenta[0];
  ctx.cuenta[0] += n;
  // The low word wraps on overflow: 0xFFFFFFF0 plus 0x20 gives 0x10, less than before, so one is
  // carried.
  if (ctx.cuenta[0] < antes) ++ctx.cuenta[1];

  if (usados) {
    const unsigned falta = 64 - usados;
    // With 60 bytes waiting, 10 new ones split into 4 that complete the block and 6 that stay for
    // later.
    if (n < falta) {
      std::memcpy(ctx.bloque + usados, p, n);
      return;
    }
    std::memcpy(ctx.bloque + usados, p, falta);
    MD5_Transforma(ctx.estado, ctx.bloque);
    p += falta;
    n -= falta;
  }
  for (; n >= 64; p += 64, n -= 64) MD5_Transforma(ctx.estado, p);
  if (n) std::memcpy(ctx.bloque, p, n);
}

void MD5_Termina(TContextoMD5& ctx, uint8_t digest[16]) {
  uint8_t longitud[8];
  // The length in bits must be taken before the padding, which also raises the count. The three
  // bits shifted out of the low word go into the high one.
  Escribe32_Md5(longitud, ctx.cuenta[0] << 3);
  Escribe32_Md5(longitud + 4, (ctx.cuenta[1] << 3) | (ctx.cuenta[0] >> 29));

  static const uint8_t relleno[64] = {0x80};
  const unsigned usados = ctx.cuenta[0] & 63;
  // Pads to 56 bytes modulo 64, leaving room for the length: 55 waiting bytes need 1, and 56 need
  // 64. It is never 0, so the 0x80 mark always goes in.
  MD5_Anade(ctx, relleno, usados < 56 ? 56 - usados : 120 - usados);
  MD5_Anade(ctx, longitud, 8);

  for (int i = 0; i < 4; ++i) Escribe32_Md5(digest + 4 * i, ctx.estado[i]);
  std::memset(&ctx, 0, sizeof ctx);
}

void MD5_Calcula(const void* bytes, int n, uint8_t digest[16]) {
  unsigned longitud = unsigned(n);
  // A null text counts as empty; MD5_Anade returns on length 0 before it touches the pointer.
  if (n < 0) longitud = bytes ? unsigned(std::strlen(static_cast<const char*>(bytes))) : 0;
  TContextoMD5 ctx;
  MD5_Inicia(ctx);
  MD5_Anade(ctx, bytes, longitud);
  MD5_Termina(ctx, digest);
}
