// The network overlay of the map view: cell boxes of a network read on demand,
// nodes and links of a network held whole.
#include "Color_ig.h"
#include "Idc_senderix.h"
#include "Red_mapa.h"

void TRedMapa::Pinta(IDCcoord& dc) {
  std::lock_guard<std::recursive_mutex> l(cerrojo_);
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  if (!Tiene_Tabla()) {
    for (const auto& c : celdas_) {
      TPointIG p[4];
      const TPuntoCoord esquinas[4] = {{c->Min_X, c->Min_Y}, {c->Max_X, c->Min_Y}, {c->Max_X, c->Max_Y},
                                       {c->Min_X, c->Max_Y}};
      bool visibles = true;
      // Coord_a_Pixel stands before && so that all four corners are converted even after one
      // fails; a single failure drops the whole box.
      for (int i = 0; i < 4; ++i) visibles = dc.Coord_a_Pixel(esquinas[i], p[i]) && visibles;
      if (!visibles) continue;
      // The remainder closes the box: side 3 runs from corner 3 back to corner 0.
      for (int i = 0; i < 4; ++i) dc.Pinta_Segmento(p[i], p[(i + 1) % 4]);
    }
    return;
  }
  for (int32_t n = 0; n < nodos_; ++n) {
    TPointIG p;
    // Coordenadas holds two values per node, so node 5 reads entries 10 and 11.
    if (!dc.Coord_a_Pixel(TPuntoCoord(Coordenadas[2 * size_t(n)], Coordenadas[2 * size_t(n) + 1]), p)) continue;
    dc.Pinta_Circunferencia(p, 3);
    const TNodoRed* nodo = Tabla[size_t(n)];
    for (int k = 0; k < nodo->Num_Enlaces(); ++k) {
      const int32_t m = nodo->Objetivo(k, n);
      // A target outside 0 to nodos_ - 1 has no entry in Coordenadas, so it is dropped before
      // being used as an index.
      if (m < 0 || m >= nodos_) continue;
      TPointIG q;
      if (dc.Coord_a_Pixel(TPuntoCoord(Coordenadas[2 * size_t(m)], Coordenadas[2 * size_t(m) + 1]), q))
        dc.Pinta_Segmento(p, q);
    }
  }
}
