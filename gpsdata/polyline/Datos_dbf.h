#pragma once
// The attribute row of a shapefile table that a shape came from, and the table
// that hands such rows out. The shapefile layer (formats/) implements both;
// the element model only keeps a row with its shape, copies its values and
// tells it the shape's area, and renumbers rows when shapes go.
#include <cstdint>
#include <memory>

#include "Dstring.h"
#include "Vectorq.h"

class TCampos;
class TValCampo;

class TRegistroAtributos {
 public:
  virtual ~TRegistroAtributos() = default;
  // Takes the field values of another row of the same kind of table.
  virtual void Copia_Valores(const TRegistroAtributos& otro) = 0;
  // The shape's area changed (absolute, square plane units).
  virtual void Asigna_Area(double area) = 0;
  virtual int Registro() const = 0;
  virtual void Pon_Registro(int registro) = 0;

  // The row's columns as data fields of its shape (none by default).
  virtual void Retorna_Lista_Campos(TCampos& campos) {}
  virtual bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
    return false;
  }
  virtual bool Es_Campo_Editable(int id) { return false; }
  virtual int Opciones_Campo(int id, VectorP<TValCampo>& opciones) { return 0; }
  virtual void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) {}
  // What the row says of its shape's style; false when it says nothing.
  // cual 0: the fill colour, 1: the line colour.
  virtual bool Color(uint32_t& color, int cual) { return false; }
  virtual bool Simbolo(DString& nombre) { return false; }
  virtual bool Nombre(DString& nombre) { return false; }
  virtual bool Capa(int& capa) { return false; }
  // 0 both ways, non-zero one way, negative against the vertex order.
  virtual bool Sentido(int& sentido) { return false; }
};

class TTablaAtributos {
 public:
  virtual ~TTablaAtributos() = default;
  // A new row at the index (the table grows when it lies past the end); null
  // when the table refuses it.
  virtual std::unique_ptr<TRegistroAtributos> Anyade_Registro(int indice) = 0;
  virtual void Borra_Registro(int indice) = 0;
};
