// Fuzzing harness: the Vetrascript grammar and executor. The input is parsed
// and, when it parses, run on the test host with a budget of evaluation steps
// and a short string limit. Script errors, the exits of the budget, a
// top-level return and the container's range error of a statement form read
// past its statement are the language's own outcomes; anything else is a
// finding.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Anfitrion_prueba.h"
#include "Vectorq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  const DString texto(std::string_view(reinterpret_cast<const char*>(datos), n));
  TTokenCS raiz;
  try {
    Analiza_Script(texto, raiz);
  } catch (const TXErrorScript&) {
    // The root must still be whole.
    (void)TTokenCS::Texto_Arbol(raiz);
    return 0;
  } catch (const TXErrorVectoresDG& e) {
    if (e.Codigo != 7) std::abort();
    (void)TTokenCS::Texto_Arbol(raiz);
    return 0;
  }
  TAnfitrionPrueba anfitrion;
  anfitrion.Limita_Pasos(10000);
  anfitrion.Longitud_Maxima_Cadena = 1 << 12;
  try {
    anfitrion.Ejecuta_Arbol(raiz);
  } catch (const TXErrorScript&) {
  } catch (const TXExitScript&) {
  } catch (const TXReturnToken&) {
  } catch (const TXErrorVectoresDG& e) {
    if (e.Codigo != 7) std::abort();
  }
  return 0;
}
