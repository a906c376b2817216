/*
 * Answers the calls a chart makes on any vector map by passing them to the virtual operations that
 * the concrete map overrides. An address query goes through Direccion_Punto to Coords_a_Geocode,
 * and the layer block goes to the set that Capas_Mapa returns, or fails when that is null.
 */
#include "Mapa_vectorial_base.h"

#include "Cjto_polilineas.h"
#include "Proyeccion.h"

TMapaVectorialBase::TMapaVectorialBase(TElementoGPS* padre, int tipo) : TMapaVectorialInterfaz(padre, tipo) {}

TMapaVectorialBase::~TMapaVectorialBase() = default;

bool TMapaVectorialBase::Proyeccion_Vectorial(TProyeccion& proyeccion) {
  proyeccion.Copia(&Proyeccion_Datos());
  return true;
}

bool TMapaVectorialBase::Geocodifica(const TPuntoCoord& c, DString& texto) {
  TGeoCode g;
  if (!Direccion_Punto(c, g)) return false;
  return g.Texto_Direccion(texto);
}

bool TMapaVectorialBase::Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) {
  direccion.Coord = c;
  return Coords_a_Geocode(c, -1.0, direccion, 0, nullptr, 0.0);
}

bool TMapaVectorialBase::Busca_Lugares(const TGeoCode& consulta, std::vector<TGeoCode>& lugares, int maximo,
                                       DString& letras) {
  // Results are copied to the end of lugares, which is not cleared first, and places already found
  // are handed over even when the search itself returns false.
  VectorP<TGeoCode> r(8, 8, true);
  const bool ok = Geocode_a_Coords(consulta, r, nullptr, maximo, letras);
  for (int i = 0; i < r.Num_Elems(); ++i) lugares.push_back(r.Elem(i));
  return ok;
}

bool TMapaVectorialBase::Pinta_Vectorial(IDC_Senderix& dc, DString&, bool, bool, TMonitorProc*, TParamsSubTDib*,
                                         int) {
  if (Sin_Datos()) return false;
  Pinta_Mapa(dc);
  return true;
}

bool TMapaVectorialBase::Lee_Capas(TFicheroQOR& f, DString&) {
  TCapasPolilineas* capas = Capas_Mapa();
  if (capas == nullptr) return false;
  capas->Lee_Capas_XML(f);
  return true;
}

bool TMapaVectorialBase::Escribe_Capas(TFicheroQOR& f) {
  const TCapasPolilineas* capas = Capas_Mapa();
  return capas && capas->Graba_Capas_XML(f);
}

void Instala_Mapas_Vectoriales() {
  Pon_Polilineas_De_Mapa([](TElementoGPS* mapa) -> TCjtoPolilineasCoords* {
    // The cast gives null for an element that is not a vector map, so asking about any parent is
    // allowed.
    auto* m = dynamic_cast<TMapaVectorialBase*>(mapa);
    return m ? m->Cjto_Polilineas() : nullptr;
  });
}
