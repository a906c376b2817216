#pragma once
// The British National Grid and the Irish Grid: fixed transverse Mercator
// projections on their national datums whose coordinates users read as grid
// letters plus a position inside the lettered square.
#include "Proy_tm.h"

class TProyeccion_TM_BNG : public TProyeccionTransversalMercator {
 public:
  static constexpr int Numero_Proyeccion = 6;
  TProyeccion_TM_BNG();

  void Escribe_Parametros(DString&) const override {}
  bool Lee_Parametros(const Vector<DString>&) override { return true; }
  bool Lee_Parametros_Ozi(const Vector<DString>&) override { return true; }
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "BGN (British National Grid)"; }
  const char* Nombre() const override { return "BGN (British National Grid)"; }
  void Parametros(TParamsProy&, uint8_t) override {}
  bool Es_Predefinida() const override { return true; }
  bool Es_Seleccionable(uint8_t) const override { return true; }
  // Two letters (500 km square, then 100 km square) and the position inside.
  bool Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const override;
  bool Convierte_XYZ(const TPuntoProyZona& p, vector3D& xyz) const override;
  bool Tiene_Zona() const override { return true; }
};

class TProyeccion_TM_Irish : public TProyeccionTransversalMercator {
 public:
  static constexpr int Numero_Proyeccion = 7;
  TProyeccion_TM_Irish();

  void Escribe_Parametros(DString&) const override {}
  bool Lee_Parametros(const Vector<DString>&) override { return true; }
  bool Lee_Parametros_Ozi(const Vector<DString>&) override { return true; }
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "Irish Grid"; }
  const char* Nombre() const override { return "Irish Grid"; }
  void Parametros(TParamsProy&, uint8_t) override {}
  bool Es_Predefinida() const override { return true; }
  bool Es_Seleccionable(uint8_t) const override { return true; }
  // One letter (100 km square) and the position inside.
  bool Convierte_XY(const vector3D& xyz, TPuntoProyZona& out) const override;
  bool Convierte_XYZ(const TPuntoProyZona& p, vector3D& xyz) const override;
  bool Tiene_Zona() const override { return true; }
};
