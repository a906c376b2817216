#pragma once
// The glider polar: measured points (airspeed in km/h against vertical speed
// in m/s) kept in a small text file, and a formula fitted through them from
// which the speed to fly is computed. One default polar serves the process;
// a track may name a polar file of its own.
#include <memory>

#include "Elemento_gps.h"
#include "Vectores.h"
#include "Vectorq.h"

struct TPuntPolar {
  double Hundimiento = 0;  // vertical speed, m/s
  double Velocidad = 0;    // airspeed, km/h
  bool Marca = false;      // kept and written back, not used by the fits
};

class TFormulaParabolica : public TFuncionMatP {
 public:
  TFormulaParabolica(double a, double b, double c) : A(a), B(b), C(c) {}
  double Valor(double x) const override { return A * x * x + B * x + C; }
  double Velocidad_Optima(double m, double u) const override;
  double A, B, C;
};

class TFormulaCubica : public TFuncionMatP {
 public:
  TFormulaCubica(double a, double b) : a(a), b(b) {}
  double Valor(double x) const override;
  double Velocidad_Optima(double, double) const override { return 0; }
  double a, b;
};

class TPolar : public TElementoGPS {
 public:
  TPolar();
  ~TPolar() override;

  bool Gravate(DString& error, TMonitorProc* monitor) override;
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  // A numbered "polar%d.pol" in the program's polars folder that no file takes.
  void Asigna_Nombre_Nuevo() override;

  // Replaces the formula by a fit of the current points and kind.
  void Ajusta_Formula();
  // Speed to fly in m/s for the lift (m/s) along the course (radians) in the
  // wind (m/s, direction it blows from); 0 without formula.
  double Velocidad(double ascendencia, double rumbo, double vel_viento, double dir_viento) const;

  // The process-wide default polar ([Tracks] "Default_Polar"); null when it is
  // not loaded and crea is false or the file does not read.
  static TPolar* Polar_Defecto(bool crea);
  // Drops the default polar (tests and shutdown).
  static void Libera_Polar_Defecto();

  Vector<TPuntPolar> Puntos{10, 10};
  std::unique_ptr<TFuncionMatP> Formula;
  int32_t Tipo_Formula = 1;  // 1 parabolic, 2 cubic
};

namespace navegacion {
// The folder of the shipped and new polar files.
DString Carpeta_Polares();
// Installs the wind estimator and the polars as the track's hooks.
void Instala_Ganchos_Track();
}  // namespace navegacion
