#pragma once
// The lines a simulated Aircotec TOP Navigator sends, for the device tests
// and benchmarks: fixed runs of upper-case hex and decimal digits.
#include <string>

namespace kit {

// v in two's complement of `cifras` hex digits.
std::string Hex_TOP(long v, int cifras);
// Header (78 or 79 characters): instrument 0x1234, version "V7", flight
// 0x1A5, 2026-06-12 10:00 to 11:30 local, the datum code, the take-off.
std::string Cabecera_TOP(int datum_codigo, const std::string& despegue = "LA MOLINA.0X", int largo = 78);
// Position (31): degrees, metres, tenths of m/s, half km/h, the ground-speed
// byte, the heading byte (half degrees).
std::string Posicion_TOP(double lat, double lon, int alt, int vs, bool sube, int aire, int suelo, int rumbo);
// Time and wind (15): local time, wind in half km/h, direction in 2-degree steps.
std::string Hora_Viento_TOP(int h, int m, int s, int viento, int dir);
inline const char* Fin_TOP() { return "99999\n"; }

}  // namespace kit
