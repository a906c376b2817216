#pragma once
// Helpers of the coordinate-point, projection and rectangle tests: the
// program configuration over a temporary gps.ini, and a small plane
// projection registered in the global projection list for one test.
#include <memory>
#include <stdexcept>

#include "Config_util.h"
#include "Geo_util.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Test_util.h"

namespace geo_test {

// Installs a configuration for the scope; Sistema and Datum as given.
class Config_Prueba {
 public:
  explicit Config_Prueba(int sistema = 1, int datum = 0)
      : cfg_(test::Config_Nueva(dir_.File("gps.ini"))) {
    cfg_->Sistema.Set_Valor(sistema);
    cfg_->Datum.Set_Valor(datum);
    anterior_ = config;
    config = cfg_.get();
  }
  ~Config_Prueba() { config = anterior_; }
  TConfig& operator*() { return *cfg_; }
  TConfig* operator->() { return cfg_.get(); }

 private:
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

// x = 1000 * longitude, y = 1000 * latitude (metres by construction), the
// zone text "P" + number. Refuses latitudes beyond 80 and throws beyond 85,
// so both failure roads can be driven.
class TProyeccionPlana : public TProyeccionVirtual {
 public:
  explicit TProyeccionPlana(int numero, const char* corto = "Plane", const char* nombre = "Plane test grid")
      : TProyeccionVirtual(numero), corto_(corto), nombre_(nombre) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    if (std::fabs(g.y) > 85) throw std::runtime_error("out of range");
    if (std::fabs(g.y) > 80) return false;
    xyz.x = g.x * 1000;
    xyz.y = g.y * 1000;
    return true;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    if (std::fabs(xyz.y) > 80000) return false;
    g.x = xyz.x / 1000;
    g.y = xyz.y / 1000;
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new TProyeccionPlana(*this); }
  const char* Nombre_Corto() const override { return corto_; }
  const char* Nombre() const override { return nombre_; }
  bool Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const override {
    if (xyz.x < 0) return false;  // a display that cannot show western points
    out.x = xyz.x;
    out.y = xyz.y;
    out.Zona.Formatea("P%d", Numero);
    return true;
  }

 private:
  const char* corto_;
  const char* nombre_;
};

// Puts prototypes into the global list for the scope and empties it after.
class Lista_Prueba {
 public:
  Lista_Prueba() { Lista_Proyecciones.Vacia(); }
  ~Lista_Prueba() { Lista_Proyecciones.Vacia(); }
  TProyeccionVirtual* Anyade(TProyeccionVirtual* p) {
    Lista_Proyecciones.Anyade(p);
    return p;
  }
};

}  // namespace geo_test
