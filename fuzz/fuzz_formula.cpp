// Fuzzing harness: the formula evaluator, on expressions and vector formulas.
#include <string>

#include "Formula.h"
#include "Fuzz_util.h"
#include "Vectores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const DString texto(std::string(reinterpret_cast<const char*>(datos), n).c_str());
  (void)Evalua_Expresion(texto);
  vector3D v{0, 0, 0};
  (void)Evalua_Formula(texto, v);
  return 0;
}
