#pragma once
// MD5 message digest (RFC 1321), one-shot and incremental.
#include <cstdint>

// Incremental state; a plain record the caller owns (usually on its stack).
struct TContextoMD5 {
  uint32_t estado[4];    // chaining words A, B, C, D
  uint32_t cuenta[2];    // bytes fed so far: low word, then high word
  uint8_t bloque[64];    // input not yet compressed
};

void MD5_Inicia(TContextoMD5& ctx);
void MD5_Anade(TContextoMD5& ctx, const void* bytes, unsigned n);
// Writes the 16 digest bytes, then wipes the whole context.
void MD5_Termina(TContextoMD5& ctx, uint8_t digest[16]);
// One call; n < 0 takes `bytes` as a NUL-terminated text.
void MD5_Calcula(const void* bytes, int n, uint8_t digest[16]);

// Compresses one 64-byte block into the chaining words.
void MD5_Transforma(uint32_t estado[4], const uint8_t bloque[64]);
