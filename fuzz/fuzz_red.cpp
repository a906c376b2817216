// Fuzzing harness: the routing-network container and a bare network section,
// each read whole and on demand; every node reached, its links followed and
// marked, routes searched between a few of its nodes (by time and by length,
// node to node and from free points beside them), and the network written
// again and read back.
#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "Busca_camino.h"
#include "Config_gps.h"
#include "Fichero_qor.h"
#include "Fuzz_util.h"
#include "Monitor_proc.h"
#include "Red_mapa.h"
#include "Ruta.h"
#include "Thread_qor.h"

namespace {

void Recorre(TRedMapa& red) {
  const int32_t n = std::min<int32_t>(red.Num_Nodos(), 4096);
  red.Borra_Usados();
  std::vector<std::array<int32_t, 3>> enlaces;
  {
    std::lock_guard<std::recursive_mutex> l(red.Cerrojo());
    for (int32_t i = 0; i < n; ++i) {
      float x, y;
      red.Coordenadas_Nodo(i, x, y);
      const TNodoRed* nodo = red.Nodo(i);
      if (!nodo) continue;
      for (int k = 0; k < nodo->Num_Enlaces(); ++k) {
        const int32_t m = nodo->Objetivo(k, i);
        nodo->Atributos(k);
        nodo->Codigo_Giro(k, k);
        enlaces.push_back({m, i, k});
        red.Coordenadas_Nodo(m, x, y);
      }
    }
    red.Celda_En_Punto(2.0, 41.0);
    red.Memoria();
  }
  // The marks are a search's: set the way a search does, outside the
  // network's lock.
  for (const auto& [m, i, k] : enlaces) {
    red.Esta_Usado(m, i, k);
    red.Marca_Usado(m, i, k);
  }
}

void Busca(TRedMapa& red) {
  const int32_t n = red.Num_Nodos();
  if (n < 2) return;
  const int32_t pares[][2] = {{0, n - 1}, {n - 1, 0}, {n / 2, n / 3}, {1, n / 2 + 1}};
  for (int tiempo = 0; tiempo < 2; ++tiempo) {
    if (config) config->Algorithm_Shortest_Route.Set_Valor(tiempo);
    for (const auto& p : pares) {
      if (p[0] >= n || p[1] >= n) continue;
      TRuta ruta(nullptr);
      double coste = 0;
      DString texto;
      TMonitorProc monitor;
      red.Busca_Camino_Corto(p[0], p[1], ruta, coste, &monitor, nullptr, texto, 1.02);
      TPuntoCoord a, b;
      if (!red.Punto_Nodo(p[0], a) || !red.Punto_Nodo(p[1], b)) continue;
      // Free points a little off the nodes: joined on their links.
      a.Longitud += 1e-5;
      b.Latitud -= 1e-5;
      TRuta otra(nullptr);
      TDadesCamiCurt q;
      q.Ruta = &otra;
      q.Monitor = &monitor;
      q.Inicio_Copia = a;
      q.Destino_Copia = b;
      red.Calcula_Ruta(q, 0.01 * 0.01, nullptr, tiempo == 0 ? 2 : 0);
    }
  }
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
        Busca(*redes.Detallada());
      }
      redes.Vacia();
    }
    TFicheroQOR f;
    if (!f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO)) return 0;
    TRedMapa red;
    DString error;
    if (red.Lee(f, demanda, 0, &cerrojo, error)) {
      Recorre(red);
      if (!demanda) Busca(red);
      Regraba(red);
    }
  }
  return 0;
}
