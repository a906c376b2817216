#include "Vectorq.h"

#include "Errores_qor.h"

void Lanza_Error_Vector(int32_t codigo) {
  // A developer with a debugger attached stops where the misuse happens.
  Rompe_Depurador();
  throw TXErrorVectoresDG(codigo);
}
