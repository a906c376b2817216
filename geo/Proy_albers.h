#pragma once
// Albers equal-area conic with two standard parallels on the ellipsoid.
//
// The constants depend on the datum of each conversion (any negative index =
// configured). Precalcula keeps those of the stored datum index in the
// members; the conversions compute their own for the datum they are given and
// never write into the object, so shared prototypes stay untouched and two
// threads with two datums never see each other's constants.
#include "Proyecciones.h"

class TDatum;

// asin with the argument clamped to [-1, 1].
double Arcoseno_Acotado(double x);
void Seno_Coseno(double phi, double& s, double& c);
double Factor_M_Albers(double e, double s, double c);
double Factor_Q(double e, double s);
// The latitude of an authalic q by Newton's method (25 steps at most; error
// set and 0 returned when they do not converge).
double Latitud_Desde_Q(double e, double q, bool& error);
// Longitudes are not wrapped.
inline double Ajusta_Longitud(double lam) { return lam; }

// The constants of one ellipsoid.
struct TConstantesAlbers {
  double a = 0, b = 0, e2 = 0, e = 0, C = 0, rho0 = 0, n = 0;
};

class TProyeccionAlbers : public TProyeccionVirtual {
 public:
  static constexpr int Numero_Proyeccion = 25;
  TProyeccionAlbers();

  double Longitud_Origen = 0;  // degrees
  double Latitud_Origen = 30;  // degrees
  double Falso_Este = 0;       // metres
  double Falso_Norte = 0;      // metres
  double Paralelo_1 = 30;      // degrees
  double Paralelo_2 = 45;      // degrees
  double phi1 = 0, phi2 = 0, phi0 = 0, lam0 = 0;  // radians
  // The datum the member constants were computed for: -2 none yet, any
  // negative index the configured datum.
  int32_t Indice_Datum = -2;
  double a = 0, b = 0, C = 0, e2 = 0, e = 0, rho0 = 0, n = 0;

  void Escribe_Parametros(DString& texto) const override;
  bool Lee_Parametros(const Vector<DString>& campos) override;
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "Albers"; }
  const char* Nombre() const override { return "Albers"; }
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  // Constants for the stored datum index; false when the parallels make no
  // cone (symmetric about the equator) or the datum does not exist.
  bool Precalcula() override;
  bool Es_Seleccionable(uint8_t) const override { return true; }
  void Dentro_de_Rango(TRectCoord& r) const override;

  // The constants on a datum's ellipsoid; false when n is zero.
  bool Calcula_Constantes(const TDatum& d, TConstantesAlbers& k) const;
};
