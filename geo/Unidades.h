#pragma once
// Units of measure. Values are kept in one base unit per quantity (metres,
// metres per second, kelvin, radians, seconds ...); the user sees them in the
// unit chosen for each quantity, kept in section "Units" of the configuration.
//
// Unit codes come in groups of ten per quantity (10 lengths, 20 speeds, 30
// temperatures, 40 angles, 50 accelerations, 60 power, 70 ratios, 80 map scales,
// 90, 100 times, 110 areas, 120, 130 energies and mass). A factor f turns a
// value in the unit into the group's base unit (base = value x f); temperatures
// convert by formula. Kinds are the quantity numbers that callers pass:
//   1 distance   2 altitude   3 speed      4 vertical speed  5 temperature
//   6 angle      7 acceleration  8 short distance  9 power  10 time
//   11 ratio     12 percentage   13 map scale  14 (unnamed)  15 duration
//   17 area      20-22 (unnamed) 23 energy   24 mass;  0, 18, 19 no quantity.
// Codes and kinds outside the tables throw the C text "Error".
//
// Names are UTF-8 ("ºC" with U+00BA, "m²" with U+00B2).
#include "Dstring.h"

class TComboQOR;

class TUnidades {
 public:
  // The user's unit of a kind. A stored unit that the kind does not offer (a
  // hand-edited or damaged file) gives the kind's default unit.
  int Unidad_Usuario(int tipo) const;
  // The name of a unit; code 81 (the 1:N scale) is named "1:XXX.XXX" only in lists.
  const char* Nombre_Unidad(int codigo, bool lista = false) const;
  double Factor(int codigo) const;
  const char* Nombre_Unidad_Usuario(int tipo) const;

  double A_Unidad_Usuario(double valor, int tipo) const;
  // From the given unit (-1: the user's unit) to the base unit.
  double De_Unidad_Usuario(double valor, int tipo, int codigo = -1) const;
  double Convierte(double valor, int tipo, int de, int a) const;
  int Unidad_Base(int tipo) const;
  // The unit in which the numeric extension fields of IGC track points carry a kind.
  int Unidad_IGC(int tipo) const;

  int Decimales(int codigo) const;
  int Decimales_Usuario(int tipo) const;
  // Digits of the zero-padded integer form (3 for degrees); 0 = not padded.
  int Ancho_Entero(int codigo) const;
  int Ancho_Entero_Usuario(int tipo) const;

  // The code of a unit name (exact letter case); 0 when the name is unknown.
  int Codigo_De_Nombre(const char* texto) const;
  // A number followed by an optional unit name (blanks anywhere in the name are
  // ignored), in the user's unit of the kind; without a known unit the number
  // is taken to be in the user's unit already. For the base unit, pass the
  // result through De_Unidad_Usuario.
  double Valor_Con_Unidad(int tipo, const char* texto) const;

  // A distance in metres as the user reads it: in the distance unit, or in the
  // short-distance unit for 2.1 units or less when corta; rounded to a
  // scale-bar step with redondeo 1. distancia becomes the shown value.
  void Texto_Distancia(double& distancia, int& codigo, DString& texto, bool corta,
                       int redondeo, bool con_nombre) const;
  // Mode 1 rounds to 1, 1.5, 2, 3, 5, 7.5 or 10 times a power of ten and sets
  // the digits (2 for 1.5 and 7.5, else 0); any other mode changes nothing.
  void Redondeo_Escala(double& valor, int modo, int& digitos) const;

  // Fills a list with the units the kind offers and selects one (-1: the user's).
  void Llena_Combo(TComboQOR& combo, int tipo, int codigo = -1) const;
  // The unit selected in the list; with guarda it becomes the user's unit of
  // the kind. No selection gives the user's unit and stores nothing.
  int Lee_Combo(const TComboQOR& combo, int tipo, bool guarda) const;
};

// The program's units (they hold no data of their own).
extern TUnidades Unidades;
