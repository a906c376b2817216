#pragma once
// The "GPS" node of the data tree: the receivers connected to the program.
// Nothing adds receivers to it yet, so the node stands alone with its menu
// of properties and link settings.
#include "Elemento_gps.h"
#include "Vectorq.h"

class TGPSConectado : public TElementoGPS {
 public:
  explicit TGPSConectado(TElementoGPS* padre);
  VectorP<TElementoGPS> Elementos;  // owned
};

class TListaGPSConectados : public TElementoGPS {
 public:
  TListaGPSConectados();
  void Nombre(DString& texto) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  VectorP<TGPSConectado> Receptores;  // owned
};
