// The language file and datums of the program folder, loaded once for the
// device tests.
#include "Entorno_datos.h"

namespace {

const auto* const entorno_dispositivos = ::testing::AddGlobalTestEnvironment(new test::Entorno_Datos);

}  // namespace
