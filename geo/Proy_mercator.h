#pragma once
// The normal Mercator and the American polyconic, both on a sphere whose
// radius is the semi-major axis of the datum passed to each conversion.
#include "Proyecciones.h"

class TProyeccionMercator : public TProyeccionVirtual {
 public:
  static constexpr int Numero_Proyeccion = 2;
  TProyeccionMercator() : TProyeccionVirtual(Numero_Proyeccion) {}

  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override { return new TProyeccionMercator; }
  const char* Nombre_Corto() const override { return "Mercator"; }
  const char* Nombre() const override;
  bool Es_Seleccionable(uint8_t) const override { return true; }
  void Factores_Escala(const TPuntoCoord& c, double& fx, double& fy) const override;
};

// The latitude of origin is fixed at -π, so every y carries π·a and is positive.
class TProyeccionPolyconic : public TProyeccionVirtual {
 public:
  static constexpr int Numero_Proyeccion = 18;
  TProyeccionPolyconic() : TProyeccionVirtual(Numero_Proyeccion) {}

  double Meridiano_Central = 0;      // degrees
  double Meridiano_Central_Rad = 0;  // derived by Precalcula

  void Escribe_Parametros(DString& texto) const override;
  bool Lee_Parametros(const Vector<DString>& campos) override;
  bool Lee_Parametros_Ozi(const Vector<DString>& campos) override;
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "Polyconic"; }
  const char* Nombre() const override { return "Polyconic"; }
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  bool Precalcula() override;
  bool Es_Seleccionable(uint8_t) const override { return true; }
  void Dentro_de_Rango(TRectCoord& r) const override;
};
