// Fuzzing harness: a fast vector map (MPVF) read at first look and whole;
// every level's cells read (the first 64 of each), a road extracted and a
// place asked for through its networks and index, and a route searched on
// its detailed network between a few of its nodes.
#include <algorithm>
#include <string>

#include "Busca_camino.h"
#include "Fuzz_util.h"
#include "Indice_geocodes.h"
#include "Mapa_vectorial_fast.h"
#include "Polilineas.h"
#include "Red_mapa.h"
#include "Ruta.h"

namespace {

void Recorre_Niveles(TMapaVectorialFast& m) {
  for (auto& nivel : m.Niveles) {
    nivel->Lee_Cabecera();
    if (nivel->Nx <= 0 || nivel->Ny <= 0) continue;
    const int64_t celdas = std::min<int64_t>(int64_t(nivel->Nx) * nivel->Ny, 64);
    for (int64_t k = 0; k < celdas; ++k) {
      auto celda = nivel->Celda(int(k / nivel->Nx), int(k % nivel->Nx));
      if (!celda) continue;
      celda->Busca_Id(1);
      for (int i = 0; i < celda->Num_Polilineas() && i < 8; ++i) celda->Nombre_Polilinea(i);
      celda->Tamanyo_Memoria();
    }
    TPolilineaCoords p(nullptr);
    nivel->Extrae_Polilinea(m.Rect_Geo.Esquina1.Coord_Grados(), 1, p);
  }
}

void Busca_Rutas(TMapaVectorialFast& m) {
  TRedesMapa* redes = m.Redes();
  TRedMapa* red = redes ? redes->Detallada() : nullptr;
  if (!red) return;
  const int32_t n = red->Num_Nodos();
  const int32_t pares[][2] = {{0, n - 1}, {n / 2, 1}};
  for (const auto& p : pares) {
    if (n < 2 || p[0] >= n || p[1] >= n) continue;
    TRuta ruta(nullptr);
    double coste = 0;
    DString texto;
    red->Busca_Camino_Corto(p[0], p[1], ruta, coste, nullptr, nullptr, texto, 1.02);
    TPuntoCoord a, b;
    if (!red->Punto_Nodo(p[0], a) || !red->Punto_Nodo(p[1], b)) continue;
    TRuta otra(nullptr);
    TDadesCamiCurt q;
    q.Ruta = &otra;
    q.Inicio = a;
    q.Destino = b;
    m.Calcula_Ruta(q, &m);
  }
  red->Descarga_Celdas();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const std::string ruta = fuzz::Escribe("mapa.mpvf", datos, n);
  {
    TMapaVectorialFast cabecera(nullptr);
    DString error;
    cabecera.Lee_Fichero(ruta.c_str(), error, true);
  }
  TMapaVectorialFast m(nullptr);
  DString error;
  if (!m.Lee_Fichero(ruta.c_str(), error, false)) return 0;
  Recorre_Niveles(m);
  TGeoCode g;
  m.Coords_a_Geocode(TPuntoCoord(2.01, 41.01), 100, g, 0, nullptr, 0);
  m.Memoria(true);
  Busca_Rutas(m);
  Cache_Celdas_MPVF().Vacia();
  return 0;
}
