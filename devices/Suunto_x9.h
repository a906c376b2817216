#pragma once
// The calling interface of the Suunto X9 instrument library ("libx9.so", the
// stand-in for the maker's x9.dll): twelve C functions and the byte layout of
// the records they fill. Integers are 32-bit little-endian unless noted.
#include <cstdint>

extern "C" {

// Route header, also passed by value to PutRoute.
struct TCabeceraRutaX9 {
  char Nombre[20];
  int32_t Puntos;
  int32_t Valor;  // 0 when sending
};
static_assert(sizeof(TCabeceraRutaX9) == 28, "the library's route header is 28 bytes");

using TX9_GetLibVersion = int (*)(const char* nombre, int* mayor, int* menor, int* revision);
using TX9_GetTrackCount = int (*)();
using TX9_SearchOnPorts = int (*)(int64_t acceso);
using TX9_SearchOnPort = int (*)(int64_t acceso, int puerto);  // 1-based
using TX9_GetTrackHeader = int (*)(int track, uint8_t* cabecera);
using TX9_GetTrackPoints = int (*)(int track, uint8_t* puntos);
using TX9_GetRouteCount = int (*)();
using TX9_GetRouteHeader = int (*)(int ruta, TCabeceraRutaX9* cabecera);
using TX9_GetRoutePoints = int (*)(int ruta, uint8_t* puntos);
using TX9_DeleteRoute = int (*)(int ruta);
using TX9_PutRoute = int (*)(TCabeceraRutaX9 cabecera, const uint8_t* puntos);
using TX9_GetSettings = int (*)(uint8_t* ajustes);
}

namespace x9 {
// Buffer sizes the program hands out (the records use fewer bytes).
inline constexpr int BYTES_CABECERA_TRACK = 128;
inline constexpr int BYTES_AJUSTES = 64;
inline constexpr int BYTES_PUNTO_TRACK = 42;
inline constexpr int BYTES_PUNTO_RUTA = 32;
// Offsets in the track header.
inline constexpr int CAB_INICIO = 0;      // year, month, day, hour, minute, second
inline constexpr int CAB_PUNTOS = 24;
inline constexpr int CAB_DURACION = 44;
inline constexpr int CAB_CAMPO_119 = 48;
inline constexpr int CAB_CAMPO_121 = 52;
inline constexpr int CAB_CAMPO_107 = 66;
inline constexpr int AJ_ZONA_HORARIA = 4;  // quarter hours
// The library's key of the access value given to the two searches.
inline constexpr uint32_t CLAVE_ACCESO = 0x5EA3C17Bu;
// The access value for a time in seconds since 1970.
inline int64_t Valor_Acceso(int64_t segundos) { return int64_t(int32_t(uint32_t(segundos) ^ CLAVE_ACCESO)); }
}  // namespace x9
