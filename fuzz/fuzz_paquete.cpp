// Fuzzing harness: packet containers: the index, and a member opened through
// the file class as a file and as a track.
#include <string>
#include <vector>

#include "Fichero_qor.h"
#include "Fuzz_util.h"
#include "Paquete_fichero.h"
#include "Vol_gps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const std::string paquete = fuzz::Escribe("datos.hmap", datos, n);
  {
    TFicheroQOR f;
    if (f.Abre(paquete.c_str(), MODO_LEER | MODO_BINARIO)) {
      TArchivoMultipleRead lector;
      if (lector.Lee_Indice(f)) {
        int64_t posicion = 0, tamano = 0;
        // Copies: each look-up reads the index afresh.
        std::vector<std::string> nombres;
        for (int i = 0; i < lector.Indice().Num_Elems() && i < 8; ++i)
          nombres.emplace_back(lector.Indice().Elem_Const(i).Nombre.Texto());
        for (const std::string& m : nombres) lector.Busca_Miembro(f, m.c_str(), posicion, tamano);
      }
    }
  }
  for (const char* miembro : {"/a.gpx", "/a.trk"}) {
    TFicheroQOR f;
    if (f.Abre((paquete + miembro).c_str(), MODO_LEER | MODO_TEXTO)) {
      DString todo;
      f.Lee_Todo(todo);
    }
    TVolGPS v(nullptr);
    DString error;
    v.Abre((paquete + miembro).c_str(), error, nullptr);
  }
  return 0;
}
