#pragma once
// Projections that are not map projections in the usual sense: longitude and
// latitude themselves (in degrees, or scaled to metres along the equator) and
// earth-centred, earth-fixed cartesian X, Y, Z.
#include <cstdint>

#include "Proyecciones.h"

class TProyeccionLatLon : public TProyeccionFija<TProyeccionVirtual> {
 public:
  static constexpr int Numero_Proyeccion = 1;
  // Metres per degree of latitude used for the scale factors in degrees.
  static constexpr double Metros_Grado = 111323.87156969607;
  TProyeccionLatLon();

  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "Lat/Long"; }
  const char* Nombre() const override;
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  void Asigna_Metrico(uint8_t metrico) override { Metrico = metrico; }
  void Factores_Escala(const TPuntoCoord& c, double& fx, double& fy) const override;
};

// Number 17 of the holders: the geographic projection in degrees, which
// reports number 1.
class TProyeccionLatLonGrados : public TProyeccionLatLon {
 public:
  static constexpr int Numero_Tipo = 17;
  TProyeccionLatLonGrados() { Metrico = 0; }
};

// Not in the projection list; holders create it by number (23 ellipsoid, 24
// sphere). Always on the reference datum's ellipsoid, whatever datum is passed.
class TProyeccionECEF : public TProyeccionFija<TProyeccionVirtual> {
 public:
  static constexpr int Numero_Elipsoide = 23;
  static constexpr int Numero_Esfera = 24;
  explicit TProyeccionECEF(int numero = Numero_Elipsoide);

  uint8_t Esferica;

  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "ECEF"; }
  const char* Nombre() const override { return "Earth Centered Proyection, XYZ"; }
};
