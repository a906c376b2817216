#pragma once
// Helpers of the coordinate tests: the shipped datum list loaded once, and the
// bytes of datum files built by hand.
#include <cstdint>
#include <cstring>
#include <string>

#include "Datums.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace geo_test {

// Loads the shipped datumsb.dat into the global list (once) from a copy in a
// temporary program folder; the index of a datum by exact name.
inline void Carga_Datums() {
  if (Lista_Datums.Num_Datums() > 0) return;
  test::Temp_Dir carpeta;
  test::Write_File(carpeta.File("datumsb.dat"),
                   test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/datumsb.dat"));
  std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(carpeta.Path());
  DString error;
  Lista_Datums.Lee_Ficheros(error);
  plat::Set_Program_Folder(anterior);
}

inline int Indice(const char* nombre) {
  for (int i = 0; i < Lista_Datums.Num_Datums(); ++i)
    if (Lista_Datums.Datum(i).Nombre == nombre) return i;
  return -1;
}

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
