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

  void Retorna_Lista_Campos(TCampos& campos) override { Vista.Retorna_Lista_Campos(campos); }
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override {
    return Vista.Retorna_Val_Campo_Global(id, valor, mantiene_base, anade_unidad);
  }
  bool Es_Campo_Editable(int id) override { return Vista.Es_Campo_Editable(id); }
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override { return Vista.Opciones_Campo(id, opciones); }
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override {
    Vista.Asigna_Val_Campo_Texto(id, texto, valor);
  }
  bool Color(uint32_t& color, int cual) override;
  bool Simbolo(DString& nombre) override { return Vista.Icono(nombre); }
  bool Nombre(DString& nombre) override { return Vista.Nombre_Registro(nombre); }
  bool Capa(int& capa) override { return Vista.Capa(capa); }
  bool Sentido(int& sentido) override { return Vista.Sentido(sentido); }
};

class TTablaShape : public TTablaAtributos {
 public:
  explicit TTablaShape(std::unique_ptr<TShapesDBFParser> parser) : Parser(std::move(parser)) {}
  std::unique_ptr<TShapesDBFParser> Parser;

  std::unique_ptr<TRegistroAtributos> Anyade_Registro(int indice) override;
  void Borra_Registro(int indice) override { Parser->Borra_Registro(indice); }
};
