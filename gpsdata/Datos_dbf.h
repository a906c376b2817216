#pragma once
// The attribute row of a shapefile table that a shape came from, and the table
// that hands such rows out. The shapefile layer (formats/) implements both;
// the element model only keeps a row with its shape, copies its values and
// tells it the shape's area, and renumbers rows when shapes go.
#include <memory>

class TRegistroAtributos {
 public:
  virtual ~TRegistroAtributos() = default;
  // Takes the field values of another row of the same kind of table.
  virtual void Copia_Valores(const TRegistroAtributos& otro) = 0;
  // The shape's area changed (absolute, square plane units).
  virtual void Asigna_Area(double area) = 0;
  virtual int Registro() const = 0;
  virtual void Pon_Registro(int registro) = 0;
};

class TTablaAtributos {
 public:
  virtual ~TTablaAtributos() = default;
  // A new row at the index (the table grows when it lies past the end); null
  // when the table refuses it.
  virtual std::unique_ptr<TRegistroAtributos> Anyade_Registro(int indice) = 0;
  virtual void Borra_Registro(int indice) = 0;
};
