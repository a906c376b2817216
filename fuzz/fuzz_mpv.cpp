// Fuzzing harness: an editable vector map (MPV, the zone-map layout with the
// map's own networks) opened as the program opens it; what reads answers
// its questions, has its routes searched, is saved again and read back.
#include <string>

#include "Busca_camino.h"
#include "Fuzz_util.h"
#include "Mapa_vectorial.h"
#include "Red_mapa.h"
#include "Ruta.h"

namespace {

void Pregunta(TMapaVectorial& m) {
  TGeoCode g;
  m.Coords_a_Geocode(TPuntoCoord(2.01, 41.01), 100, g, 0, nullptr, 0);
  m.Memoria(true);
  TPuntoCoord c(2.0, 41.0);
  m.Contiene_Coord(c);
  DString texto;
  for (int i = 0; i < m.Polilineas.Num_Polilineas() && i < 16; ++i) m.Texto_Info(texto, i);
  TRedesMapa* redes = m.Redes();
  TRedMapa* red = redes ? redes->Detallada() : nullptr;
  if (!red || red->Num_Nodos() < 2) return;
  TPuntoCoord a, b;
  if (!red->Punto_Nodo(0, a) || !red->Punto_Nodo(red->Num_Nodos() - 1, b)) return;
  TRuta ruta(nullptr);
  TDadesCamiCurt q;
  q.Ruta = &ruta;
  q.Inicio = a;
  q.Destino = b;
  m.Calcula_Ruta(q, &m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  fuzz::Inicia();
  const std::string ruta = fuzz::Escribe("mapa.mpv", datos, n);
  TMapaVectorial m(nullptr);
  DString error;
  if (!m.Abre(ruta.c_str(), error, nullptr)) return 0;
  Pregunta(m);
  const std::string copia = fuzz::Carpeta() + "/copia.mpv";
  if (!m.Gravate_Como(copia.c_str(), error, nullptr)) return 0;
  TMapaVectorial otra(nullptr);
  if (otra.Abre(copia.c_str(), error, nullptr)) Pregunta(otra);
  return 0;
}
