#pragma once
// National grids with fixed parameters, each bound to its national datum by
// name: the Swiss grid (the federal survey's polynomial approximation), the
// Swedish RT 90 grid (fixed transverse Mercator) and the Dutch RD grid
// (oblique stereographic). They expect positions in their own datum and do
// not change datums themselves.
#include "Proy_tm.h"

class TProyeccionSuiza : public TProyeccionFija<TProyeccionVirtual> {
 public:
  static constexpr int Numero_Proyeccion = 14;
  TProyeccionSuiza();

  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override { return new TProyeccionSuiza; }
  const char* Nombre_Corto() const override { return "Swiss Grid"; }
  const char* Nombre() const override { return "Swiss Grid"; }
  bool Tiene_Zona() const override { return false; }
  void Dentro_de_Rango(TRectCoord& r) const override;
};

class TProyeccionSuecia : public TProyeccionFija<TProyeccionTransversalMercator> {
 public:
  static constexpr int Numero_Proyeccion = 15;
  TProyeccionSuecia();

  TProyeccionVirtual* Clona() const override { return new TProyeccionSuecia; }
  const char* Nombre_Corto() const override { return "Swedish Grid"; }
  const char* Nombre() const override { return "Swedish Grid"; }
  bool Tiene_Zona() const override { return false; }
};

// The Dutch RD grid as it is defined: an oblique stereographic projection of
// the ellipsoid through its conformal sphere (the double projection of the
// Dutch survey), origin at Amersfoort. Its parameters are listed (the frame
// shows them) but a clone always has the grid's own values.
class TProyeccionHolanda : public TProyeccionVirtual {
 public:
  static constexpr int Numero_Proyeccion = 22;
  TProyeccionHolanda();

  double Longitud_Origen;  // degrees
  double Latitud_Origen;   // degrees
  double Falso_Norte;      // metres
  double Falso_Este;       // metres
  double Factor_Escala;    // at the origin

  void Escribe_Parametros(DString&) const override {}
  bool Lee_Parametros(const Vector<DString>&) override { return true; }
  bool Lee_Parametros_Ozi(const Vector<DString>&) override { return true; }
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override { return new TProyeccionHolanda; }
  const char* Nombre_Corto() const override { return "Dutch RD grid"; }
  const char* Nombre() const override { return "Dutch RD grid"; }
  // The frame's rows of the transverse Mercator, on the stereographic's values.
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  bool Es_Predefinida() const override { return true; }
  bool Es_Seleccionable(uint8_t) const override { return true; }
  bool Tiene_Zona() const override { return false; }
  void Dentro_de_Rango(TRectCoord& r) const override;
};
