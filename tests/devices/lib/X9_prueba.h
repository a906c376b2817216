#pragma once
// The scripted instrument of the X9 stand-in library (tests/devices/lib), as
// the library and the tests that drive it share it: X9_Prueba() returns it.
#include <cstdint>
#include <string>
#include <vector>

namespace x9prueba {

struct TPuntoRuta {
  std::string nombre;
  int32_t lat, lon, alt;
};
struct TRutaX9 {
  std::string nombre;  // may be longer than 20: the header gets the first 20
  std::vector<TPuntoRuta> puntos;
};
struct TPuntoTrack {
  int32_t fecha[6];
  int32_t lat, lon, alt, velocidad;
  uint16_t rumbo;
};
struct TTrackX9 {
  int32_t inicio[6];
  int32_t duracion, campo119, campo121, campo107;
  int32_t puntos_cabecera;  // what the header announces
  std::vector<TPuntoTrack> puntos;
  bool falla_cabecera = false, falla_puntos = false;
};

struct TInstrumento {
  int version[3] = {2, 5, 13};
  int resultado_version = 0;
  int encontrado = 0;  // the searches' answer
  int cuenta_tracks = -1000;  // -1000: the size of `tracks`
  std::vector<TTrackX9> tracks;
  int cuenta_rutas = -1000;
  std::vector<TRutaX9> rutas;
  bool falla_ajustes = false, falla_cabecera_ruta = false, falla_puntos_ruta = false;
  int resultado_put = 0;
  int32_t zona = 0;
  std::vector<std::string> llamadas;
  int64_t ultimo_acceso = 0;
  TRutaX9 recibida;
};

}  // namespace x9prueba

extern "C" using TX9_Prueba = x9prueba::TInstrumento* (*)();
