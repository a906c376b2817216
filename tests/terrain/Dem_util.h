#pragma once
// Helpers of the elevation grid tests: the shipped datums and language file,
// grids built in memory, BIL files written the way other programs write them,
// and the GDAL command-line tools for cross-checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../geo/Geo_util.h"
#include "Dem.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Proy_utm.h"
#include "Entorno_datos.h"
#include "Test_util.h"

namespace dem_test {

inline void Carga_Entorno() {
  geo_test::Carga_Datums();
  test::Carga_Idioma();
}

// Big-endian and little-endian 16-bit samples.
inline std::string M16(int v) {
  const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
  return std::string{char(u >> 8), char(u & 0xFF)};
}
inline std::string I16(int v) {
  const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
  return std::string{char(u & 0xFF), char(u >> 8)};
}

// The samples of a grid whose elevation at (c, r) is h(c, r), in one byte order.
inline std::string Muestras(int columnas, int filas, bool intel, const std::function<int(int, int)>& h) {
  std::string s;
  s.reserve(size_t(columnas) * filas * 2);
  for (int r = 0; r < filas; ++r)
    for (int c = 0; c < columnas; ++c) s += intel ? I16(h(c, r)) : M16(h(c, r));
  return s;
}

// A UTM zone 31 N projection holder.
inline void Utm31(TProyeccion& p) {
  p.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
  p.Asigna_Zona(TZonaUTM(31, 'T'));
}

// A 16-bit grid in memory in UTM 31 N with its upper-left cell at (x0, y0).
inline std::unique_ptr<Tdem> Rejilla(int columnas, int filas, double x0, double y0, double dx, double dy,
                                     const std::function<double(int, int)>& h) {
  auto d = std::make_unique<Tdem>(nullptr, nullptr);
  TProyeccion p;
  Utm31(p);
  EXPECT_TRUE(d->Crea_Vacia(p, x0, y0 - filas * dy, x0 + columnas * dx, y0, dx, dy));
  for (int r = 0; r < filas; ++r)
    for (int c = 0; c < columnas; ++c) d->Asigna_Altura(c, r, h(c, r));
  return d;
}

// Whether a command-line tool is on PATH.
inline bool Hay_Herramienta(const std::string& nombre) {
  return std::system(("command -v " + nombre + " >/dev/null 2>&1").c_str()) == 0;
}

// The standard output of a shell command.
inline std::string Ejecuta(const std::string& orden) {
  std::string salida;
  if (FILE* p = popen(orden.c_str(), "r")) {
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0) salida.append(b, n);
    pclose(p);
  }
  return salida;
}

}  // namespace dem_test
