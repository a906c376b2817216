#pragma once
// Helpers of the coordinate tests: the bytes of datum files built by hand (the
// shipped datum list is loaded by tests/common/Datums_util.h).
#include <cstdint>
#include <cstring>
#include <string>

#include "Datums_util.h"

namespace geo_test {

// The datum loader moved to tests/common; these names stay for tests that still
// use them.
using test::Carga_Datums;
using test::Indice;

// Little-endian pieces of a datum file.
inline std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string F64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
inline std::string Txt(const std::string& s) {
  uint16_t n = static_cast<uint16_t>(s.size());
  return std::string(reinterpret_cast<const char*>(&n), 2) + s + std::string(1, '\0');
}
inline std::string Registro(const std::string& nombre, int32_t codigo, double invf, double a, double dx,
                            double dy, double dz, const std::string& alias, const std::string* corto) {
  std::string r = Txt(nombre) + I32(codigo) + F64(invf) + F64(a) + F64(dx) + F64(dy) + F64(dz) + Txt(alias);
  if (corto) r += Txt(*corto);
  return r;
}

}  // namespace geo_test
