#pragma once
// The values of a track point's fields that it has no member for (a field
// read from a file, a registered field such as a computed acceleration): a
// small side table the point creates when such a field is first set, and
// owns. It is an element (type 255, parent the point), answering these
// fields through the usual field operations.
#include "Elemento_gps.h"

struct TDatoRegDEC {
  int32_t Id = 0;
  double Valor = 0.0;  // in the base unit of the field's kind
  DString Texto;
};

class TDatosExtraCampos : public TElementoGPS {
 public:
  explicit TDatosExtraCampos(TElementoGPS* padre);

  // Replaces the entries by copies of the other table's, in its order.
  void Copia(const TDatosExtraCampos& otro);
  // The index of the entry with that id, -1 when none.
  int Busca_Campo(int id) const;

  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  // Sets the entry of the id, appending one when it has none.
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;
  bool Es_Campo_Editable(int) override { return false; }
  int Opciones_Campo(int, VectorP<TValCampo>&) override { return 0; }

  // One entry per field id, in the order the ids were first set.
  VectorP<TDatoRegDEC> Valores;
};
