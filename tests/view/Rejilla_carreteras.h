#pragma once
// A vector map of roads with its routing network, as a chart of the viewer:
// a 5 x 5 grid of roads 0.002 degrees apart from the south-west corner, in a
// layer usable for routing at 50 km/h.
#include <gtest/gtest.h>

#include "Capas_polilineas.h"
#include "Charts.h"
#include "Datums.h"
#include "Mapa_vectorial.h"
#include "Polilineas.h"
#include "Visor_senderix.h"

namespace rejilla_test {

inline constexpr double Paso = 0.002;  // degrees between roads

inline TMapaVectorial* Carga_Rejilla(TVisor_Senderix& visor, const TPuntoCoord& esquina) {
  auto* v = new TMapaVectorial(nullptr);
  TCapaPolilineas* c = v->Polilineas.Capas.Anyade_Capa(5, true, 0, nullptr, nullptr, 1.0);
  c->Rutable = 1;
  c->Velocidad = float(50 / 3.6);
  const double x0 = esquina.Longitud, y0 = esquina.Latitud;
  for (int i = 0; i < 5; ++i)
    for (int vertical = 0; vertical < 2; ++vertical) {
      auto* p = new TPolilineaCoords(nullptr);
      for (int k = 0; k < 5; ++k)
        p->Anyade_Punto(vertical ? TPuntoCoord(x0 + Paso * i, y0 + Paso * k) : TPuntoCoord(x0 + Paso * k, y0 + Paso * i));
      p->Num_Capa = 5;
      p->Tipo_Polilinea = 4;
      p->Calcula_Limites();
      v->Polilineas.Anyade_Polilinea(p);
    }
  v->Datum = Indice_Datum_Configurado();
  v->Rectangulo = TRectCoord(TPuntoCoord(x0, y0), TPuntoCoord(x0 + 4 * Paso, y0 + 4 * Paso));
  DString error;
  EXPECT_TRUE(v->Crea_Red(0.5, true, -1, nullptr, error)) << error.Texto();
  auto* m = new TMapa(nullptr);
  m->Mapa_Vectorial = v;
  EXPECT_TRUE(m->Calibra_Vectorial());
  EXPECT_TRUE(visor.Charts.Anyade_Mapa(m, error)) << error.Texto();
  return v;
}

// The point lies on a road of the grid.
inline bool En_Carretera(const TPuntoCoord& esquina, const TPuntoCoord& c) {
  const double fx = (c.Longitud - esquina.Longitud) / Paso, fy = (c.Latitud - esquina.Latitud) / Paso;
  return std::fabs(fx - std::round(fx)) < 0.01 || std::fabs(fy - std::round(fy)) < 0.01;
}

}  // namespace rejilla_test
