#pragma once
// The waypoint symbol table: the program's symbol names with the numbers and
// codes that Garmin receivers (symbol numbers and D103 codes), OziExplorer
// waypoint files, MLR and Magellan receivers use for them, and the written
// names of GPX and MapSource files where they differ. It never changes, so
// every thread reads it without a lock. Every lookup takes the first row
// that matches, so the row order is part of the answers.
#include <cstdint>

#include "Dstring.h"

struct TGarminIcon {
  int32_t Numero;              // Garmin symbol number; -1 for MLR/Magellan-only rows
  int32_t Codigo_Ozi;          // -1 = none
  int32_t Codigo_MLR;          // character code; -1 = none
  int32_t Codigo_D103;         // 0..15; -1 = none
  const char* Nombre_Alternativo;  // null: the name itself
  const char* Nombre;
  const char* Codigo_Magellan;     // null = none
};

class TGarminIcons {
 public:
  static int Num_Iconos();
  static const TGarminIcon& Icono(int i);

  // Names compare ignoring case.
  static int Numero_de_Nombre(const char* nombre);             // 18 when unknown
  static DString Nombre_de_Numero(int numero);                 // "_garminID<n>" when unknown
  static int Codigo_D103_de_Nombre(const char* nombre);        // 0 when unknown or none
  static DString Nombre_de_Codigo_D103(int codigo);            // "" when unknown
  static DString Nombre_de_Codigo_Ozi(int codigo);             // "" when unknown
  // A written name (the alternative name, or the name) to the program's
  // name; an unknown text comes back as it is.
  static DString Nombre_de_Nombre_Alternativo(const char* texto);
  static int Codigo_MLR_de_Nombre(const char* nombre);         // '5' when unknown
  static DString Nombre_de_Codigo_MLR(int codigo);             // the character when unknown
  static DString Codigo_Magellan_de_Nombre(const char* nombre);  // "ai" when unknown
  static DString Nombre_de_Codigo_Magellan(const char* codigo);  // "" when unknown (case counts)
};
