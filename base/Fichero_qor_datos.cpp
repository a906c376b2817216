/*
 * Keeps a file's contents in one memory block, with a position and a size that reads and writes
 * share. Writes first make sure of the capacity, then copy at the position and raise the size when
 * they end beyond it. Reads stop at the size, not at the capacity. A position one beyond the size
 * records that a byte read ran out of data.
 */
#include "Fichero_qor_datos.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Errores_qor.h"

TFicheroQORdatos::TFicheroQORdatos(uint32_t modo, int32_t extra)
    : capacidad_(1000), datos_(static_cast<char*>(std::malloc(1000))), propietario_(true),
      extra_(extra > 0 ? extra : 0) {
  if (!datos_) Lanza_Error("Error in TFicheroQORdatos: out of memory");
  Pon_Modo(modo);
  Pon_Lectura_Directa(false);
}

// Capacity stays 0 here, so a write of one or more bytes reaches the ownership check in ActuLenMax
// and throws.
TFicheroQORdatos::TFicheroQORdatos(uint32_t modo, char* datos, int32_t tamano)
    : tamano_(datos && tamano > 0 ? tamano : 0), datos_(datos) {
  Pon_Modo(modo);
  Pon_Lectura_Directa(false);
}

TFicheroQORdatos::~TFicheroQORdatos() {
  if (propietario_) std::free(datos_);
}

uint8_t TFicheroQORdatos::Lee_Byte() {
  if (posicion_ < tamano_) return static_cast<uint8_t>(datos_[posicion_++]);
  // With 3 bytes, the fourth read returns 0 and moves the position from 3 to 4, which makes
  // Fin_Fichero true; later reads leave it at 4.
  if (posicion_ == tamano_) ++posicion_;
  return 0;
}

bool TFicheroQORdatos::Posiciona(int32_t posicion) {
  if (posicion < 0 || posicion > tamano_) return false;
  posicion_ = posicion;
  return true;
}

void TFicheroQORdatos::ActuLenMax(int64_t longitud) {
  if (longitud <= capacidad_) return;
  if (!propietario_) Lanza_Error("Error, en TFicheroQORdatos::ActuLenMax");
  // Rounded down to a multiple of 4: with no extra, 1001 bytes needed give 2001 / 4 * 4 = 2000.
  const int64_t nueva = (int64_t(extra_) + longitud + 1000) / 4 * 4;
  char* nuevo = nueva <= INT32_MAX ? static_cast<char*>(std::malloc(static_cast<size_t>(nueva))) : nullptr;
  if (!nuevo) {
    DString e("Error in TFicheroQORdatos::ActuLenMax tr=1 siz= ");
    e.Anade_Largo(static_cast<long>(nueva));
    e.Anade_Texto(" nuevo= 0 tamany= ");
    e.Anade_Entero(tamano_);
    Lanza_Error_Texto(e);
  }
  if (tamano_ > 0) std::memcpy(nuevo, datos_, static_cast<size_t>(tamano_));
  std::free(datos_);
  datos_ = nuevo;
  capacidad_ = static_cast<int32_t>(nueva);
}

bool TFicheroQORdatos::Graba_Bloque(const void* bytes, int64_t n, TMonitorProc*, int32_t) {
  if (n < 0 || (n > 0 && !bytes)) return false;
  // Sizes and positions are 32-bit here.
  if (n > INT32_MAX - 1000 - int64_t(posicion_) - extra_) {
    DString e("Error in TFicheroQORdatos::ActuLenMax tr=1 siz= ");
    e.Anade_Largo(static_cast<long>(int64_t(posicion_) + n));
    e.Anade_Texto(" nuevo= 0 tamany= ");
    e.Anade_Entero(tamano_);
    Lanza_Error_Texto(e);
  }
  // Must come before the copies below, since growing replaces datos_.
  ActuLenMax(int64_t(posicion_) + n);
  // A position past the end (after a read there) leaves no stale byte behind.
  if (posicion_ > tamano_) std::memset(datos_ + tamano_, 0, static_cast<size_t>(posicion_ - tamano_));
  if (n > 0) std::memcpy(datos_ + posicion_, bytes, static_cast<size_t>(n));
  posicion_ += static_cast<int32_t>(n);
  if (posicion_ > tamano_) tamano_ = posicion_;
  return true;
}

bool TFicheroQORdatos::Lee_Bloque(void* bytes, int64_t n, TMonitorProc*, int32_t) {
  if (n < 0 || (n > 0 && !bytes)) return false;
  // A block that does not fit is refused whole, with the position unchanged.
  if (n > int64_t(tamano_) - posicion_) return false;
  if (n > 0) std::memcpy(bytes, datos_ + posicion_, static_cast<size_t>(n));
  posicion_ += static_cast<int32_t>(n);
  return true;
}

char* TFicheroQORdatos::Extrae_Datos(int32_t& tamano) {
  char* d = datos_;
  tamano = tamano_;
  // Ownership goes with the pointer, so the destructor will not free it.
  datos_ = nullptr;
  propietario_ = false;
  capacidad_ = tamano_ = posicion_ = 0;
  return d;
}
