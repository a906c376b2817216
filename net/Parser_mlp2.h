#pragma once
// MLP frames: the positions the live-tracking sender reports, as a binary
// frame for the service's TCP receiver and as a text frame for the query of a
// web request. Integers go most significant byte first.
#include <cstdint>
#include <vector>

#include "Dstring.h"

struct TPuntoMLP {
  uint32_t tiempo = 0;    // seconds since 2000-01-01 00:00:00 UTC
  int32_t longitud = 0;   // 1/100000 degree, east positive
  int32_t latitud = 0;    // 1/100000 degree, north positive
  int16_t altitud = 0;    // metres
};

// The only frame type this program builds: position records.
constexpr int Trama_MLP_Posiciones = 2;
// Frames of this size or more are refused (72 records at most).
constexpr int Max_Trama_MLP = 1024;

// Degrees into 1/100000 degree, truncated toward zero.
int32_t A_Cienmilesimas(double grados);
// Seconds since 1970 into the frames' seconds since 2000.
uint32_t Tiempo_MLP(int64_t segundos_1970);

// The binary frame; `longitud` gets its length in bytes even when it is
// refused. False for another type, or with "Maximum paquet size overflow."
// when the frame would reach Max_Trama_MLP bytes (nothing written then).
bool genera_trama_MLP(const TPuntoMLP* puntos, int n, uint32_t id_emisor, std::vector<uint8_t>& trama,
                      int& longitud, int tipo, DString& error);
// The text frame "dtp=..."; false for another type. No size limit.
bool Genera_Trama_MLP_Texto(const TPuntoMLP* puntos, int n, uint32_t id_emisor, DString& trama, int& longitud,
                            int tipo, DString& error);

// Reverses a buffer in place; copies bytes.
void Invierte_Bytes(void* buffer, int longitud);
void Copia_Bytes(void* destino, const void* origen, int longitud);
