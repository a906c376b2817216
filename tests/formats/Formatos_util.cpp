/*
 * Registers the shared test data with GoogleTest during static initialisation, before main runs,
 * and builds UTC times for the tests.
 */
#include "Formatos_util.h"

#include "Entorno_datos.h"

namespace {

const auto* const entorno_formatos = ::testing::AddGlobalTestEnvironment(new test::Entorno_Datos);

}  // namespace

namespace formatos_test {

TTempsUTC Utc(int anyo, int mes, int dia, int hora, int minuto, int segundo) {
  return TTempsUTC::TTempsUTC_Fecha(anyo, mes, dia, hora, minuto, segundo);
}

}  // namespace formatos_test
