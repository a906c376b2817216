#pragma once
// Fields of the binary records of polylines, their sets and layers, written
// and read explicitly little-endian whatever the host, with a reader that
// stops at the end of the file and says which field it was reading.
#include <cstdint>
#include <cstring>
#include <string>

#include "Dstring.h"
#include "Fichero_qor.h"

namespace binario_le {

inline bool Graba_LE(TFicheroQOR& f, uint64_t v, int n) {
  unsigned char b[8];
  for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  return f.Graba_Bytes(b, n);
}
inline bool Graba_U32(TFicheroQOR& f, uint32_t v) { return Graba_LE(f, v, 4); }
inline bool Graba_I32(TFicheroQOR& f, int32_t v) { return Graba_LE(f, static_cast<uint32_t>(v), 4); }
inline bool Graba_I16(TFicheroQOR& f, int16_t v) { return Graba_LE(f, static_cast<uint16_t>(v), 2); }
inline bool Graba_U8(TFicheroQOR& f, uint8_t v) { return Graba_LE(f, v, 1); }
inline bool Graba_F32(TFicheroQOR& f, float x) {
  uint32_t v;
  std::memcpy(&v, &x, 4);
  return Graba_LE(f, v, 4);
}
inline bool Graba_F64(TFicheroQOR& f, double x) {
  uint64_t v;
  std::memcpy(&v, &x, 8);
  return Graba_LE(f, v, 8);
}
// A 16-bit length, the characters and a NUL.
inline bool Graba_Txt(TFicheroQOR& f, const char* s) {
  if (!s) s = "";
  size_t n = std::strlen(s);
  if (n > 0xFFFF) return false;
  return Graba_LE(f, n, 2) && f.Graba_Bytes(s, int64_t(n) + 1);
}

// A reader that fails, naming the field, when the file ends.
struct Lector {
  TFicheroQOR& f;
  DString& error;
  const char* que = "record";  // what is being read, for the error text
  bool ok = true;
  void Falla(const char* campo) {
    ok = false;
    error = "Unexpected end of file reading the ";
    error.Anade_Texto(que);
    error.Anade_Texto(" ");
    error.Anade_Texto(campo);
  }
  bool Bytes(void* p, int64_t n, const char* campo) {
    if (!ok) return false;
    if (n == 0) return true;
    if (!f.Lee_Bytes(p, n)) Falla(campo);
    return ok;
  }
  uint64_t LE(int n, const char* campo) {
    unsigned char b[8] = {};
    if (!Bytes(b, n, campo)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(b[i]) << (8 * i);
    return v;
  }
  uint8_t U8(const char* c) { return uint8_t(LE(1, c)); }
  int16_t I16(const char* c) { return int16_t(uint16_t(LE(2, c))); }
  int32_t I32(const char* c) { return int32_t(uint32_t(LE(4, c))); }
  uint32_t U32(const char* c) { return uint32_t(LE(4, c)); }
  float F32(const char* c) {
    uint32_t v = U32(c);
    float x;
    std::memcpy(&x, &v, 4);
    return x;
  }
  double F64(const char* c) {
    uint64_t v = LE(8, c);
    double x;
    std::memcpy(&x, &v, 8);
    return x;
  }
  // A text: its length (the file's configured width), the characters, a NUL.
  bool Txt(DString& out, const char* campo) {
    int ancho = f.Ancho_Longitud();
    if (ancho != 1 && ancho != 4) ancho = 2;
    int64_t n = int64_t(LE(ancho, campo));
    if (!ok) return false;
    if (n > Restante()) {
      Falla(campo);
      return false;
    }
    std::string s(size_t(n) + 1, '\0');
    if (!Bytes(s.data(), n + 1, campo)) return false;
    s.resize(std::strlen(s.c_str()));
    out = s.c_str();
    return true;
  }
  int64_t Restante() { return f.Tamano64() - f.Posicion64(); }
};

}  // namespace binario_le
