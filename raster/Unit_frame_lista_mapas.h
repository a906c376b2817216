#pragma once
// The map list frame: maps in a table of the element list frame, one row per
// map and one column per field, 32-pixel rows. The maps-available dialog
// embeds it, the data tree's side panel lists a document's maps in it.
#include <QWidget>

#include "Campos.h"
#include "Vectorq.h"

class TElementoGPS;
class TFrame_Lista_Elementos;
class TMapa;

class TFrame_Lista_Mapas : public QWidget {
 public:
  static constexpr int Alto_Fila = 32;
  static constexpr int Alto_Titulos = 18;

  explicit TFrame_Lista_Mapas(QWidget* padre = nullptr);

  TFrame_Lista_Elementos* Frame_Lista_ElemMapas;

  // The maps (in order) under the fields' columns (titles with their units),
  // with the check-box column when asked, the given map selected.
  void Llena(VectorP<TMapa>& mapas, const TCampos& campos, bool casillas, TElementoGPS* seleccionado);
  // The selected map's index in the list, negative when none.
  int Seleccion() const;
  void Pon_Fila(int fila);
};
