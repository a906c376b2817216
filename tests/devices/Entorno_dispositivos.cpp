// The language file and datums of the program folder, loaded once for the
// device tests; and after every test the protocol registry as the test found
// it: no factory and no port reader. A test that registers the real NMEA or
// friends protocol would otherwise hand it to every later test of the same
// process, where the protocol list then answers for it instead of its table
// row, and a stand-in test drives a real protocol without a port.
#include "Entorno_datos.h"
#include "Lista_protocolos.h"

namespace {

class Registro_Limpio : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (int n = 0; n < NUM_PROTOCOLOS; ++n) Registra_Protocolo(n, nullptr);
    Pon_Lector_Protocolo_Puerto(nullptr);
  }
};

const auto* const entorno_dispositivos = ::testing::AddGlobalTestEnvironment(new test::Entorno_Datos);
const bool registro_limpio = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Registro_Limpio);
  return true;
}();

}  // namespace
