// Fuzzing harness: the routing-network container and a bare network section,
// each read whole and on demand; every node reached, its links followed and
// marked, and the network written again and read back.
#include <string>

#include "Fichero_qor.h"
#include "Fuzz_util.h"
#include "Red_mapa.h"
#include "Thread_qor.h"

namespace {

void Recorre(TRedMapa& red) {
  const int32_t n = std::min<int32_t>(red.Num_Nodos(), 4096);
  std::lock_guard<std::recursive_mutex> l(red.Cerrojo());
  red.Borra_Usados();
  for (int32_t i = 0; i < n; ++i) {
    float x, y;
    red.Coordenadas_Nodo(i, x, y);
    const TNodoRed* nodo = red.Nodo(i);
    if (!nodo) continue;
    for (int k = 0; k < nodo->Num_Enlaces(); ++k) {
      const int32_t m = nodo->Objetivo(k, i);
      nodo->Atributos(k);
      nodo->Codigo_Giro(k, k);
      red.Esta_Usado(m, i, k);
      red.Marca_Usado(m, i, k);
      red.Coordenadas_Nodo(m, x, y);
    }
  }
  red.Celda_En_Punto(2.0, 41.0);
  red.Memoria();
}

void Regraba(TRedMapa& red) {
  const std::string copia = fuzz::Carpeta() + "/copia.red";
  {
    TFicheroQOR g;
    if (!g.Abre(copia.c_str(), MODO_ESCRIBIR | MODO_BINARIO)) return;
    DString error;
    if (!red.Graba(g, 1, error)) return;
  }
  TFicheroQOR g;
  if (!g.Abre(copia.c_str(), MODO_LEER | MODO_BINARIO)) return;
  TRedMapa otra;
  DString error;
  if (otra.Lee(g, false, 0, nullptr, error)) Recorre(otra);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const std::string ruta = fuzz::Escribe("red.bin", datos, n);
  TCriticalSectionQOR cerrojo;
  for (bool demanda : {false, true}) {
    {
      TFicheroQOR f;
      if (!f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO)) return 0;
      TRedesMapa redes;
      DString error;
      if (redes.Lee(f, demanda, 0, &cerrojo, error)) {
        Recorre(*redes.Detallada());
        Recorre(*redes.Principal());
      }
      redes.Vacia();
    }
    TFicheroQOR f;
    if (!f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO)) return 0;
    TRedMapa red;
    DString error;
    if (red.Lee(f, demanda, 0, &cerrojo, error)) {
      Recorre(red);
      Regraba(red);
    }
  }
  return 0;
}
