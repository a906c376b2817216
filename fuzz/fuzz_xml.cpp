// Fuzzing harness: XML texts read whole, and element by element from a
// memory stream and from a file (the two paths of Lee_Item); what was read
// is written back.
#include <string>

#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Fuzz_util.h"
#include "Xml_qor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  std::string texto(reinterpret_cast<const char*>(datos), n);
  {
    TItemXML raiz;
    DString error;
    TEstadoXML e;
    e.Lee_Texto(texto, raiz, error);
    const std::string escrito = TEstadoXML::Texto_Documento(raiz);
  }
  {
    TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
    TEstadoXML e;
    DString error;
    for (int i = 0; i < 64; ++i) {
      TItemXML item;
      if (!e.Lee_Item(f, item, error)) break;
    }
  }
  {
    const std::string nombre = fuzz::Escribe("items.xml", texto);
    TFicheroQOR f;
    if (f.Abre(nombre.c_str(), MODO_LEER | MODO_TEXTO)) {
      TEstadoXML e;
      DString error;
      for (int i = 0; i < 64; ++i) {
        TItemXML item;
        if (!e.Lee_Item(f, item, error)) break;
      }
    }
  }
  return 0;
}
