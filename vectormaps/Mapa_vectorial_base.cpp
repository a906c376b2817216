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
  g.Coord = c;
  if (!Coords_a_Geocode(c, -1.0, g, 0, nullptr, 0.0)) return false;
  return g.Texto_Direccion(texto);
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
    auto* m = dynamic_cast<TMapaVectorialBase*>(mapa);
    return m ? m->Cjto_Polilineas() : nullptr;
  });
}
