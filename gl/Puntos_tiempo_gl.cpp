// The heap of the timed line points. Rebuilding the 3D tracks frees and makes
// again two points per track point; from malloc every rebuild touched fresh
// 4 KB pages one at a time (each a trap on virtual machines), from 2 MB
// blocks it maps a few.
#include <new>

#include "Idc_opengl.h"
#include "Plat_monton.h"

namespace {
// Never destroyed: lines may outlive every other static.
plat::Monton_Fijo& Monton_Puntos_Tiempo() {
  static plat::Monton_Fijo* m = new plat::Monton_Fijo(sizeof(vector3Dex));
  return *m;
}
}  // namespace

void* vector3Dex::operator new(size_t bytes) {
  if (bytes != sizeof(vector3Dex)) return ::operator new(bytes);
  return Monton_Puntos_Tiempo().Reserva();
}

void vector3Dex::operator delete(void* p, size_t bytes) noexcept {
  if (bytes != sizeof(vector3Dex))
    ::operator delete(p);
  else
    Monton_Puntos_Tiempo().Libera(p);
}
