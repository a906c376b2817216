/*
 * Builds the text records a test feeds to a driver as if a device had sent them. Hex_TOP and
 * Dos_Cifras turn numbers into fixed-width fields, and the record builders join these in a set
 * order with filler, ending each record with a newline.
 */
#include "Top_simulado.h"

#include <cmath>
#include <cstdio>

namespace kit {

std::string Hex_TOP(long v, int cifras) {
  const long m = 1L << (4 * cifras);
  // The second modulo brings negatives into range: -1 in two digits gives (-1 + 256) % 256 = 255,
  // "FF". Values too large keep their low digits.
  v = ((v % m) + m) % m;
  char b[16];
  std::snprintf(b, sizeof b, "%0*lX", cifras, v);
  return b;
}

namespace {
std::string Dos_Cifras(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
}  // namespace

std::string Cabecera_TOP(int datum_codigo, const std::string& despegue, int largo) {
  std::string h = "HDR00" + Hex_TOP(0x1234, 4) + "V7" + "..";
  h += Hex_TOP(0x1A5, 2) + "26" + "06" + "12" + "1000" + "1130" + Hex_TOP(datum_codigo, 2);
  std::string d = despegue;
  d.resize(12, ' ');
  h += d + std::string(11, '.') + Hex_TOP(2750, 4) + std::string(8, '.') + Hex_TOP(45, 2) + Hex_TOP(62, 2);
  // The fields fill 70 characters, so the default 78 adds eight dots.
  h.resize(size_t(largo), '.');
  return h + "\n";
}

std::string Posicion_TOP(double lat, double lon, int alt, int vs, bool sube, int aire, int suelo, int rumbo) {
  return Hex_TOP(std::lround(lat * 6000), 6) + Hex_TOP(std::lround(lon * 6000), 6) + Hex_TOP(alt, 4) +
         Hex_TOP(vs, 2) + Hex_TOP(aire, 2) + Hex_TOP(suelo, 2) + "00" + Hex_TOP(rumbo, 3) + "00" + (sube ? "2" : "0") +
         "0\n";
}

std::string Hora_Viento_TOP(int h, int m, int s, int viento, int dir) {
  return Dos_Cifras(h) + Dos_Cifras(m) + Dos_Cifras(s) + Hex_TOP(viento, 2) + Hex_TOP(dir, 2) + ".....\n";
}

}  // namespace kit
