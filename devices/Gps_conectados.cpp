/*
 * Answers the data tree's questions about the list of receivers with a fixed name, icon and menu,
 * and takes its children from Receptores; it offers no fields of its own.
 */
#include "Gps_conectados.h"

#include "Vector_comandas.h"

TGPSConectado::TGPSConectado(TElementoGPS* padre)
    : TElementoGPS(TIPO_ELEM_OTRO, padre), Elementos(10, 10, true) {}

TListaGPSConectados::TListaGPSConectados() : TElementoGPS(TIPO_ELEM_GPS_CONECTADOS, nullptr), Receptores(10, 10, true) {}

void TListaGPSConectados::Nombre(DString& texto) { texto = "GPS"; }

bool TListaGPSConectados::Retorna_Val_Campo_Global(int, TValCampo&, bool, bool) { return false; }

// Gaps in Receptores are skipped. lista gets bare pointers to receivers that Receptores owns, so
// it must not delete them.
void TListaGPSConectados::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (int i = Receptores.Primer_Indice(); i < Receptores.Primer_Indice() + Receptores.Num_Elems(); ++i)
    if (Receptores.Existe(i)) lista.Inserta(&Receptores.Elem(i));
}

void TListaGPSConectados::Icono(int& indice, DString& fichero) {
  indice = 14;
  fichero.Vacia();
}

void TListaGPSConectados::Retorna_Lista_Campos(TCampos&) {}

bool TListaGPSConectados::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  // Properties, the receiver's own command and the link settings.
  for (int id : {151, 1021, 1013}) comandas.Anyade_Comanda(id);
  return true;
}
