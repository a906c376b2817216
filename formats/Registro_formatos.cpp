#include "Registro_formatos.h"

#include <mutex>

#include "Vol_gps_formatos.h"

void Registra_Formatos_GPS() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
  });
}
