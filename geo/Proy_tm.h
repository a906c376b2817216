#pragma once
// Transverse Mercator with free parameters (the base of every fixed
// transverse Mercator grid) and the user's transverse Mercator projections
// read from projections/VetraTMProy_*.dat files.
#include <string_view>

#include "Elipsoide.h"
#include "Nom_fitx.h"
#include "Proyecciones.h"

class TProyeccionTransversalMercator : public TProyeccionVirtual {
 public:
  static constexpr int Numero_Proyeccion = 3;
  TProyeccionTransversalMercator();

  ParametrosTM Param;

  void Escribe_Parametros(DString& texto) const override;
  // Fields 1 to 5: the parameters in record order.
  bool Lee_Parametros(const Vector<DString>& campos) override;
  // Fields 1 to 5: latitude of origin, central meridian, scale factor, false
  // easting, false northing.
  bool Lee_Parametros_Ozi(const Vector<DString>& campos) override;
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "Transversal Mercator"; }
  const char* Nombre() const override { return "Transversal Mercator"; }
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  bool Es_Seleccionable(uint8_t) const override { return true; }
  void Dentro_de_Rango(TRectCoord& r) const override;

 protected:
  TProyeccionTransversalMercator(int numero, const ParametrosTM& p);
};

// A user's projection file: KEY=VALUE lines.
class TProyeccion_TM_File : public TProyeccionTransversalMercator {
 public:
  // The pattern of the files under the program folder.
  static constexpr const char* Patron_Ficheros = "projections/VetraTMProy_*.dat";
  TProyeccion_TM_File(const char* fichero, int numero);

  TStringNomFitx Fichero;
  DString Nombre_Proy;

  // Reads the file; false when it cannot be read or is not a projection file.
  bool Lee();

  void Escribe_Parametros(DString&) const override {}
  bool Lee_Parametros(const Vector<DString>&) override { return true; }
  bool Lee_Parametros_Ozi(const Vector<DString>&) override { return true; }
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return Nombre_Proy.Texto(); }
  const char* Nombre() const override { return Nombre_Proy.Texto(); }
  bool Es_Predefinida() const override { return true; }
  bool Es_Seleccionable(uint8_t) const override { return true; }
  bool Tiene_Zona() const override { return false; }

 private:
  bool Lee_Lineas(std::string_view texto);
};
