#pragma once
// A TFicheroQOR over a memory buffer: either a growing buffer it owns (to
// compose a file in memory; Extrae_Datos hands the bytes over) or a caller's
// buffer of fixed size that it only reads. Every typed, line and token reader
// of the file class works on it unchanged.
#include <cstdint>

#include "Fichero_qor.h"

class TFicheroQORdatos : public TFicheroQOR {
 public:
  // An owned buffer of 1000 bytes; every growth adds `extra` bytes beyond need.
  TFicheroQORdatos(uint32_t modo, int32_t extra);
  // Reads the caller's buffer; writing to it throws.
  TFicheroQORdatos(uint32_t modo, char* datos, int32_t tamano);
  ~TFicheroQORdatos() override;

  uint8_t Lee_Byte() override;
  // Only positions 0 .. size are taken; others leave the position unchanged.
  bool Posiciona(int32_t posicion) override;
  int32_t Posicion() override { return posicion_; }
  int32_t Tamano() override { return tamano_; }
  // True once a read has tried to go past the last byte.
  bool Fin_Fichero() override { return posicion_ > tamano_; }
  bool Graba_Bloque(const void* bytes, int64_t n, TMonitorProc* monitor = nullptr, int32_t trozo = 0) override;
  bool Lee_Bloque(void* bytes, int64_t n, TMonitorProc* monitor = nullptr, int32_t trozo = 0) override;

  // Hands the buffer and its size to the caller, who frees it with std::free.
  // The object holds no data afterwards.
  char* Extrae_Datos(int32_t& tamano);
  // Makes room for `longitud` bytes: throws "Error, en TFicheroQORdatos::ActuLenMax"
  // for a buffer that is not owned, and a DString message when memory runs out.
  void ActuLenMax(int64_t longitud);

  int32_t Capacidad() const { return capacidad_; }
  const char* Datos() const { return datos_; }

 private:
  int32_t capacidad_ = 0;
  int32_t tamano_ = 0;
  int32_t posicion_ = 0;
  char* datos_ = nullptr;
  bool propietario_ = false;
  int32_t extra_ = 0;
};
