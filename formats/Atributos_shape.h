#pragma once
// The shapefile attribute layer behind the polyline model's row interface: a
// polyline set read from a shapefile keeps its table through TTablaShape and
// each polyline its row through TRegistroShape.
#include <memory>

#include "Datos_dbf.h"
#include "Shapes_dbf.h"

class TRegistroShape : public TRegistroAtributos {
 public:
  TRegistroShape(TElementoGPS* forma, TShapesDBFParser* parser, int registro);
  TDatosShapeDBF Vista;

  // Every column of the other row is written into this one.
  void Copia_Valores(const TRegistroAtributos& otro) override;
  void Asigna_Area(double area) override { Vista.Marca_Cambio(area); }
  int Registro() const override { return Vista.Registro; }
  void Pon_Registro(int registro) override { Vista.Registro = registro; }
};

class TTablaShape : public TTablaAtributos {
 public:
  explicit TTablaShape(std::unique_ptr<TShapesDBFParser> parser) : Parser(std::move(parser)) {}
  std::unique_ptr<TShapesDBFParser> Parser;

  std::unique_ptr<TRegistroAtributos> Anyade_Registro(int indice) override;
  void Borra_Registro(int indice) override { Parser->Borra_Registro(indice); }
};
