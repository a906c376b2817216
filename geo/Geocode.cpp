/*
 * Resets a place record, fills it from a query text and renders it as an address line. Number
 * fields hold -1 when unset, so the text methods test their ranges before printing, and
 * Texto_Direccion gets its kilometre part from Texto_Kilometro.
 */
#include "Geocode.h"

#include "Diccionario.h"

void TGeoCode::Vacia() {
  Id_Carretera = -1;
  Kilometro = -1;
  Numero = -1;
  Metros = -1.0;
  Pais.Vacia();
  Localidad.Vacia();
  Calle.Vacia();
  Texto_Extra.Vacia();
  Nombre_Mapa.Vacia();
}

bool TGeoCode::Texto_Kilometro(DString& texto) const {
  texto.Vacia();
  if (Kilometro >= 1) {
    texto.Formatea("%d+%03d", int(Kilometro), int(Metros));
    return true;
  }
  // Reached below kilometre 1 or without a kilometre: 345 metres give "0.3".
  if (Metros > 0.0001) {
    texto.Formatea("%.1f", Metros * 0.001);
    return true;
  }
  return false;
}

bool TGeoCode::Texto_Direccion(DString& texto) const {
  texto.Vacia();
  for (const DString* parte : {&Pais, &Localidad, &Calle}) {
    texto.Anade(*parte);
    if (!parte->Es_Vacia()) texto.Anade_Texto("  ");
  }
  if (Numero > 0) {
    texto.Anade_Entero(Numero);
    texto.Anade_Texto("  ");
  }
  if ((Kilometro >= 0 || Metros > -0.5) && !Calle.Es_Vacia()) {
    DString pk;
    // pk comes back empty when there is no distance, so the result needs no test.
    Texto_Kilometro(pk);
    texto.Anade(pk);
  }
  if (!Texto_Extra.Es_Vacia()) {
    if (!texto.Es_Vacia()) texto.Anade_Caracter(' ');
    texto.Anade(Texto_Extra);
  }
  return !texto.Es_Vacia();
}

void TGeoCode::Lee_Texto(const char* texto) {
  Vacia();
  TDiccionarioQOR d;
  d.Lee_Texto(texto ? texto : "", ";");
  Calle = d.Valor("street");
  DString pk;
  if (d.Busca("pk", pk) && !pk.Es_Vacia()) Kilometro = int32_t(pk.Real(true));
}
