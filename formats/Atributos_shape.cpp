/*
 * Backs the polyline model's attribute rows with a shapefile's table: values are read and written
 * through the row's Vista, which holds the parser and record number the row was built with.
 */
#include "Atributos_shape.h"

#include "Valor_campo.h"

TRegistroShape::TRegistroShape(TElementoGPS* forma, TShapesDBFParser* parser, int registro) : Vista(forma) {
  Vista.Parser = parser;
  Vista.Registro = registro;
}

void TRegistroShape::Copia_Valores(const TRegistroAtributos& otro) {
  const auto* o = dynamic_cast<const TRegistroShape*>(&otro);
  // A row of another class, or this same row, leaves the values unchanged.
  if (o == nullptr || o == this) return;
  auto& fuente = const_cast<TDatosShapeDBF&>(o->Vista);
  TCampos campos;
  fuente.Retorna_Lista_Campos(campos);
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    const int id = campos.Elem(i).Id;
    TValCampo v;
    if (fuente.Retorna_Val_Campo_Global(id, v, true, false)) Vista.Asigna_Val_Campo_Texto(id, v.Texto.Texto(), v.Valor());
  }
}

bool TRegistroShape::Color(uint32_t& color, int cual) {
  TColorIG c;
  if (!Vista.Color(c, cual)) return false;
  color = c.valor;
  return true;
}

std::unique_ptr<TRegistroAtributos> TTablaShape::Anyade_Registro(int indice) {
  auto r = std::make_unique<TRegistroShape>(nullptr, Parser.get(), indice);
  // A negative result discards the new row, and the caller gets null.
  if (Parser->Nuevo_Registro(r->Vista, indice) < 0) return nullptr;
  return r;
}
