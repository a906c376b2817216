#pragma once
// The British National Grid and the Irish Grid: fixed transverse Mercator
// projections on their national datums whose coordinates users read as grid
// letters plus a position inside the lettered square.
#include "Proy_tm.h"

// What the two lettered grids share: fixed parameters and coordinates with a
// grid zone.
class TProyeccion_TM_Rejilla : public TProyeccionFija<TProyeccionTransversalMercator> {
 public:
  bool Tiene_Zona() const override { return true; }

 protected:
  using TProyeccionFija::TProyeccionFija;
  template <class T>
  static TProyeccionVirtual* Clona_Rejilla(const T& o) {
    auto* p = new T;
    p->Param = o.Param;
    return p;
  }
};

class TProyeccion_TM_BNG : public TProyeccion_TM_Rejilla {
 public:
  static constexpr int Numero_Proyeccion = 6;
  TProyeccion_TM_BNG();

  TProyeccionVirtual* Clona() const override { return Clona_Rejilla(*this); }
  const char* Nombre_Corto() const override { return "BGN (British National Grid)"; }
  const char* Nombre() const override { return "BGN (British National Grid)"; }
  // Two letters (500 km square, then 100 km square) and the position inside.
  bool Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const override;
  bool Convierte_XYZ(const TPuntoProyZona& p, vector3D& xyz) const override;
};

class TProyeccion_TM_Irish : public TProyeccion_TM_Rejilla {
 public:
  static constexpr int Numero_Proyeccion = 7;
  TProyeccion_TM_Irish();

  TProyeccionVirtual* Clona() const override { return Clona_Rejilla(*this); }
  const char* Nombre_Corto() const override { return "Irish Grid"; }
  const char* Nombre() const override { return "Irish Grid"; }
  // One letter (100 km square) and the position inside.
  bool Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const override;
  bool Convierte_XYZ(const TPuntoProyZona& p, vector3D& xyz) const override;
};
