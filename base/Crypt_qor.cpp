/*
 * Transforms short texts with a cipher picked by name, and enciphers byte buffers with RC5.
 * TCryptQOR compares the name once, owns the object it creates and forwards its four operations to
 * it; one that object does not override falls back to TCryptBase, which leaves the destination
 * alone. The two shift ciphers share one loop and differ in the amount added at each position.
 * TCryptRC5 stands apart: its constructor derives the chaining start, a Crypto++ cipher for
 * enciphering and a word table for deciphering from one key.
 */
#include "Crypt_qor.h"

#include <cryptopp/rc5.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Md5_qor.h"

// ---- Ciphers by name --------------------------------------------------------

void TCryptBase::Reservada(const DString&, DString&) {}
void TCryptBase::Encripta(const DString&, DString&) {}
bool TCryptBase::Desencripta(const DString&, DString&) { return false; }
int32_t TCryptBase::Resumen(const DString&, DString&) { return 0; }

int32_t TCryptMD5::Resumen(const DString& origen, DString& destino) {
  uint8_t digest[16];
  MD5_Calcula(origen.Texto(), -1, digest);
  // The digest may hold zero bytes, so both calls get the count 16 instead of relying on the
  // text's length.
  destino.Escribe_Bytes(0, reinterpret_cast<const char*>(digest), 16);
  destino.A_Hex(16);
  return 0;
}

namespace {

// Applies a byte shift to every character. The result is a NUL-terminated text, so
// a character that would become 0 cannot be carried: the result ends before it,
// as texts written by earlier versions do.
template <class Desplazamiento>
void Desplaza(const DString& origen, DString& destino, Desplazamiento desplazamiento) {
  const char* s = origen.Texto();
  const int n = origen.Longitud();
  // Built apart and assigned at the end, so origen and destino may be the same string.
  DString resultado;
  char* d = resultado.Buffer(n);
  int i = 0;
  for (; i < n; ++i) {
    // The sum is an int cut to 8 bits: at position 200 crypt23 adds -73, so 'A' (65) gives -8,
    // stored as 248; deciphering adds 73, and 321 is cut back to 65.
    const char c = char(uint8_t(uint8_t(s[i]) + desplazamiento(i)));
    if (c == '\0') break;
    d[i] = c;
  }
  d[i] = '\0';
  destino.Asigna(resultado);
}

}  // namespace

void TCrypt23::Encripta(const DString& origen, DString& destino) {
  Desplaza(origen, destino, [](int i) { return 127 - i; });
}

bool TCrypt23::Desencripta(const DString& origen, DString& destino) {
  Desplaza(origen, destino, [](int i) { return i - 127; });
  return true;
}

void TCryptNSM::Encripta(const DString& origen, DString& destino) {
  // The shifts repeat -3, -2, -1, 0, 1, 2, so "ABCDEF" becomes ">@BDFH".
  Desplaza(origen, destino, [](int i) { return i % 6 - 3; });
}

bool TCryptNSM::Desencripta(const DString& origen, DString& destino) {
  Desplaza(origen, destino, [](int i) { return 3 - i % 6; });
  return true;
}

TCryptQOR::TCryptQOR(const char* nombre) {
  // A null name is compared as an empty one, matches nothing and gets the null cipher.
  const char* n = nombre ? nombre : "";
  if (std::strcmp(n, "MD5") == 0)
    cifra_ = new TCryptMD5;
  else if (std::strcmp(n, "crypt23") == 0)
    cifra_ = new TCrypt23;
  else if (std::strcmp(n, "NSM") == 0)
    cifra_ = new TCryptNSM;
  else
    cifra_ = new TCryptNulo;
}

TCryptQOR::~TCryptQOR() { delete cifra_; }

void TCryptQOR::Reservada(const DString& origen, DString& destino) { cifra_->Reservada(origen, destino); }
void TCryptQOR::Encripta(const DString& origen, DString& destino) { cifra_->Encripta(origen, destino); }
bool TCryptQOR::Desencripta(const DString& origen, DString& destino) {
  return cifra_->Desencripta(origen, destino);
}
int32_t TCryptQOR::Resumen(const DString& origen, DString& destino) { return cifra_->Resumen(origen, destino); }

// ---- RC5 in block chaining -------------------------------------------------

namespace {

// Callers pass whole words as the count; its low five bits are what matters. Zero is handled apart
// because shifting 32 bits by 32 is undefined.
inline uint32_t Rotl(uint32_t x, uint32_t s) {
  s &= 31;
  return s ? (x << s) | (x >> (32 - s)) : x;
}
inline uint32_t Rotr(uint32_t x, uint32_t s) {
  s &= 31;
  return s ? (x >> s) | (x << (32 - s)) : x;
}
// Reads little-endian on any host, the byte order RC5 defines.
inline uint32_t Lee32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Escribe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

TCryptRC5::TCryptRC5(const void* clave, int longitud_clave, int rondas) : rondas_(rondas) {
  if (longitud_clave < 0 || longitud_clave > 255 || (longitud_clave > 0 && !clave))
    throw std::invalid_argument("RC5: the key must be 0 to 255 bytes");
  if (rondas < 1 || rondas > 255) throw std::invalid_argument("RC5: the rounds must be 1 to 255");
  static const uint8_t sin_clave = 0;
  const uint8_t* k = longitud_clave ? static_cast<const uint8_t*>(clave) : &sin_clave;
  const int b = longitud_clave;

  // Fills all 16 bytes of cadena_; chaining uses the first 8.
  MD5_Calcula(k, b, cadena_);

  auto cifrador = std::make_unique<CryptoPP::RC5::Encryption>();
  cifrador->SetKeyWithRounds(k, size_t(b), rondas);
  cifrador_ = std::move(cifrador);

  // The published RC5 key schedule.
  const int c = std::max(1, (b + 3) / 4);
  std::unique_ptr<uint32_t[]> L(new uint32_t[c]());
  // Goes from the last byte to the first so that byte 0 ends lowest: the key 01 02 03 04 05 gives
  // L[0] = 0x04030201 and L[1] = 0x05.
  for (int i = b - 1; i >= 0; --i) L[i / 4] = (L[i / 4] << 8) + k[i];
  // Two words per round and two added before the first: 12 rounds need 26.
  const int t = 2 * rondas + 2;
  long_tabla_ = t;
  tabla_.reset(new uint32_t[t]);
  uint32_t* S = tabla_.get();
  S[0] = 0xB7E15163u;
  for (int i = 1; i < t; ++i) S[i] = S[i - 1] + 0x9E3779B9u;
  uint32_t A = 0, B = 0;
  for (int k3 = 0, i = 0, j = 0; k3 < 3 * std::max(t, c); ++k3, i = (i + 1) % t, j = (j + 1) % c) {
    // B must use the A just computed, so these two lines cannot be swapped.
    A = S[i] = Rotl(S[i] + A + B, 3);
    B = L[j] = Rotl(L[j] + A + B, A + B);
  }
}

// Defined here, where the Crypto++ type is complete; the header only declares it.
TCryptRC5::~TCryptRC5() = default;

void TCryptRC5::Encripta_Bloque(uint8_t bloque[8]) const { cifrador_->ProcessBlock(bloque); }

void TCryptRC5::Desencripta_Bloque(uint8_t bloque[8]) const {
  const uint32_t* S = tabla_.get();
  uint32_t A = Lee32(bloque), B = Lee32(bloque + 4);
  // Undoes the rounds from last to first, and B before A, because enciphering computes B from the
  // new A.
  for (int i = rondas_; i >= 1; --i) {
    B = Rotr(B - S[2 * i + 1], A) ^ A;
    A = Rotr(A - S[2 * i], B) ^ B;
  }
  B -= S[1];
  A -= S[0];
  Escribe32(bloque, A);
  Escribe32(bloque + 4, B);
}

bool TCryptRC5::Encripta(void* buffer, int n) {
  if (n % 8 != 0) return false;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  // Points at the block just enciphered, which is not written again. Each call starts from
  // cadena_, so data must be deciphered in the same pieces it was enciphered in.
  const uint8_t* anterior = cadena_;
  for (int pos = 0; pos < n; pos += 8) {
    for (int i = 0; i < 8; ++i) p[pos + i] ^= anterior[i];
    Encripta_Bloque(p + pos);
    anterior = p + pos;
  }
  return true;
}

bool TCryptRC5::Desencripta(void* buffer, int n) {
  if (n % 8 != 0) return false;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  uint8_t anterior[8], copia[8];
  std::memcpy(anterior, cadena_, 8);
  for (int pos = 0; pos < n; pos += 8) {
    // The enciphered block is needed to unchain the next one, but deciphering overwrites it.
    std::memcpy(copia, p + pos, 8);
    Desencripta_Bloque(p + pos);
    for (int i = 0; i < 8; ++i) p[pos + i] ^= anterior[i];
    std::memcpy(anterior, copia, 8);
  }
  return true;
}
