#pragma once
// Shared by the polyline tests: a plain projection that can be told to fail.
#include "Proyecciones.h"
#include "Punt_grados.h"

// Plane = degrees (geographic) or degrees x 100000 (metric stand-in); vertices
// east of Limite_Fallo cannot be projected.
class Proy_Test : public TProyeccionVirtual {
 public:
  explicit Proy_Test(bool metrico, double limite = 1000) : TProyeccionVirtual(900), limite_(limite) {
    Metrico = metrico ? 1 : 0;
    escala_ = metrico ? 100000.0 : 1.0;
  }
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    if (g.x > limite_) return false;
    xyz.x = g.x * escala_;
    xyz.y = g.y * escala_;
    return true;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g.x = xyz.x / escala_;
    g.y = xyz.y / escala_;
    g.Altitud = xyz.z;
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new Proy_Test(*this); }
  const char* Nombre_Corto() const override { return "TEST"; }
  const char* Nombre() const override { return "Test"; }

 private:
  double limite_;
  double escala_ = 1;
};
