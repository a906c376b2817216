/*
 * Shows maps through one embedded element table, which holds the list, the columns and the
 * selection; this widget keeps nothing else. Llena refills the table, and Seleccion and Pon_Fila
 * then read and set the selection as a position counted from zero.
 */
#include "Unit_frame_lista_mapas.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "Charts.h"
#include "Unit_frame_lista_elementos.h"

TFrame_Lista_Mapas::TFrame_Lista_Mapas(QWidget* padre) : QWidget(padre) {
  resize(443, 284);
  auto* caja = new QVBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  Frame_Lista_ElemMapas = new TFrame_Lista_Elementos(this);
  Frame_Lista_ElemMapas->setObjectName("Frame_Lista_ElemMapas");
  caja->addWidget(Frame_Lista_ElemMapas);
}

void TFrame_Lista_Mapas::Llena(VectorP<TMapa>& mapas, const TCampos& campos, bool casillas,
                               TElementoGPS* seleccionado) {
  TFrame_Lista_Elementos& l = *Frame_Lista_ElemMapas;
  // The element table's titles carry the field's unit.
  l.Campos.Copia(campos);
  l.Pon_Cabecera();
  l.StringGrid->verticalHeader()->setDefaultSectionSize(Alto_Fila);
  l.StringGrid->horizontalHeader()->setFixedHeight(Alto_Titulos);
  // The element table has no check-box column; maps are only listed here.
  (void)casillas;
  l.Elementos.Vacia();
  // Null entries take no row, so the positions used by Seleccion and Pon_Fila count the maps
  // inserted, not the slots of mapas: {a, null, b} puts b at 1.
  for (TMapa* m : mapas)
    if (m) l.Elementos.Inserta(m);
  l.Rellena();
  if (seleccionado) l.Selecciona_Elemento(seleccionado);
}

int TFrame_Lista_Mapas::Seleccion() const {
  const TFrame_Lista_Elementos& l = *Frame_Lista_ElemMapas;
  TElementoGPS* e = l.Elemento_Actual();
  if (!e) return -1;
  for (int i = 0; i < l.Elementos.Num_Elems(); ++i)
    if (&const_cast<VectorP<TElementoGPS>&>(l.Elementos).Elem(l.Elementos.Primer_Indice() + i) == e) return i;
  return -1;
}

void TFrame_Lista_Mapas::Pon_Fila(int fila) {
  TFrame_Lista_Elementos& l = *Frame_Lista_ElemMapas;
  // A position outside the list leaves the selection as it is.
  if (fila >= 0 && fila < l.Elementos.Num_Elems()) l.Selecciona_Elemento(&l.Elementos.Elem(l.Elementos.Primer_Indice() + fila));
}
