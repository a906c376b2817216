/*
 * Converts quantities between their base unit and the unit the user has chosen, and reads and
 * writes them as text. Two tables drive it: one gives each unit code its name and factor, the
 * other gives each kind its configuration key, default and offered units. A conversion first
 * resolves the user's code from the configuration, then divides by the factor on the way out or
 * multiplies on the way in; temperatures use formulas instead. The combo methods and the text
 * parser recognise units by name, so the names offered within one kind must differ.
 */
#include "Unidades.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <locale.h>
#include <string>
#include <vector>

#include "Angulos.h"
#include "Config_gps.h"
#include "Controles_qor.h"
#include "Errores_qor.h"
#include "Plat_text.h"

TUnidades Unidades;

namespace {

constexpr double Milla = 1609.370878864;
constexpr double Milla_Nautica = 1853.32;
constexpr double Por_Hora = 0.0002777777777777778;
constexpr double Por_Minuto = 0.016666666666666666;
constexpr double Resolucion_Defecto = 0.48;  // mm per pixel, without a configuration

// A factor of 0 marks a unit without a constant one. TUnidades::Factor throws or computes a value
// before it would read such a row, which keeps the zero out of the divisions.
struct Unidad {
  int codigo;
  const char* nombre;
  double factor;
};

// Codes 30-32 (temperatures) convert by formula, 81 by the screen resolution and
// 91 has no name: they are handled where they are asked.
const Unidad Tabla[] = {
    {0, "", 1},
    {10, "m", 1},
    {11, "Km", 1000},
    {12, "Mi", Milla},
    {13, "nm", Milla_Nautica},
    {14, "ft", 0.3048},
    {15, "brazas", 1.8288},
    {20, "m/s", 1},
    {21, "Km/h", 0.2777777777777778},
    {22, "MPH", Milla * Por_Hora},
    {23, "kt", Milla_Nautica * Por_Hora},
    {24, "ft/min", 0.3048 * Por_Minuto},
    {25, "m/min", Por_Minuto},
    {26, "m/h", Por_Hora},
    {30, "\xC2\xBA" "C", 0},
    {31, "\xC2\xBA" "F", 0},
    {32, "K", 0},
    {40, "\xC2\xBA", 0.017453292519943295},
    {41, "rad", 1},
    {50, "m/s\xC2\xB2", 1},
    {51, "g", 9.8},
    {52, "Km/h/s", 0.2777777777777778},
    {53, "cent_m/s\xC2\xB2", 0.01},
    {60, "W", 1},
    {70, "", 1},
    {71, "%", 0.01},
    {80, "m/pixel", 1},
    {81, "", 0},
    {82, "pixel/m", 1},
    {90, "", 1},
    {91, nullptr, 1},
    {100, "s", 1},
    {101, "min", 60},
    {102, "h", 3600},
    {110, "m\xC2\xB2", 1},
    {111, "hect", 10000},
    {112, "Km\xC2\xB2", 1000000},
    {120, "", 1},
    {121, "", 1},
    {122, "", 1},
    {130, "J", 1},
    {131, "KJ", 1000},
    {132, "cal", 4.186},
    {133, "Kcal", 4186},
    {134, "MJ", 1000000},
    {135, "KWh", 3600000},
    {136, "Kg", 1},
};

// Unit 81 has an empty name in the table, so a list needs this visible text, by which Lee_Combo
// and Codigo_De_Nombre recognise it again.
constexpr const char* Nombre_Escala_Lista = "1:XXX.XXX";

const Unidad& Busca_Unidad(int codigo) {
  for (const Unidad& u : Tabla)
    if (u.codigo == codigo) return u;
  Lanza_Error("Error");
}

// clave is a pointer to a member of TConfig, not to a value, so the table can be built while
// config is still null and is applied to the current configuration at each use. The configuration
// holds an offset, and grupo plus that offset is the unit code.
struct Tipo {
  TintConfig TConfig::*clave;  // null: the unit is fixed
  int grupo;                   // group base of the stored offset
  int defecto;
  std::vector<int> lista;      // units offered, in order
  int base;
  int igc;
};

const Tipo& Busca_Tipo(int tipo) {
  // Kinds without a quantity resolve to unit 0, whose factor 1 and empty name let a value pass
  // through unchanged.
  static const Tipo sin_cantidad{nullptr, 0, 0, {}, 0, 0};
  // The kind is the index into this array, so a row may not be moved or removed without
  // renumbering the callers' kinds.
  static const Tipo tipos[25] = {
      sin_cantidad,                                                                 // 0
      {&TConfig::Unidad_Distancia, 10, 11, {11, 12, 13, 10, 14}, 10, 11},           // 1
      {&TConfig::Unidad_Alturas, 10, 10, {10, 14, 15}, 10, 10},                     // 2
      {&TConfig::Unidad_Velocidad, 20, 21, {21, 22, 23}, 20, 21},                   // 3
      {&TConfig::Unidad_Vario, 20, 20, {20, 24, 25, 26}, 20, 20},                   // 4
      {&TConfig::Unidad_Temperatura, 30, 30, {30, 31, 32}, 32, 32},                 // 5
      {nullptr, 40, 40, {40, 41}, 41, 40},                                          // 6
      {&TConfig::Unidad_Aceleracion, 50, 50, {50, 51, 52}, 50, 53},                 // 7
      {&TConfig::Unidad_Anillo, 10, 10, {11, 12, 13, 10, 14}, 10, 11},              // 8
      {nullptr, 60, 60, {}, 60, 60},                                                // 9
      {nullptr, 100, 100, {}, 0, 0},                                                // 10
      {nullptr, 70, 70, {}, 0, 0},                                                  // 11
      {nullptr, 70, 71, {}, 70, 70},                                                // 12
      {&TConfig::Unidad_Escala_Mapa, 80, 80, {80, 81, 82}, 0, 0},                   // 13
      {nullptr, 90, 90, {}, 0, 0},                                                  // 14
      {nullptr, 100, 102, {}, 100, 100},                                            // 15
      {nullptr, -1, -1, {}, -1, -1},                                                // 16
      {&TConfig::Unidad_Area, 110, 110, {110, 111, 112}, 110, 110},                 // 17
      sin_cantidad,                                                                 // 18
      sin_cantidad,                                                                 // 19
      {nullptr, 120, 120, {}, 0, 0},                                                // 20
      {nullptr, 120, 121, {}, 0, 0},                                                // 21
      {nullptr, 120, 122, {}, 0, 0},                                                // 22
      {&TConfig::Unidad_Energia, 130, 130, {130, 131, 132, 133, 134, 135}, 0, 0},   // 23
      {nullptr, 130, 136, {136}, 136, 136},                                         // 24
  };
  // Row 16 just keeps the later rows in position; asking for it throws like a number out of range.
  if (tipo < 0 || tipo > 24 || tipo == 16) Lanza_Error("Error");
  return tipos[tipo];
}

constexpr int Temperatura = 5;
constexpr int Angulo = 6;

bool Ofrece(const Tipo& t, int codigo) {
  for (int c : t.lista)
    if (c == codigo) return true;
  return false;
}

double Resolucion_Pantalla() {
  return config ? config->Resolucion_Pant_mmPIX.Valor() : Resolucion_Defecto;
}

// Any code other than 31 and 32 is taken as Celsius already. From Fahrenheit, 212 gives (212 - 32)
// x 5/9 = 100.
double A_Celsius(double v, int de) {
  if (de == 32) return v - 273.15;
  if (de == 31) return (v - 32) * 0.5555555555555556;
  return v;
}

}  // namespace

int TUnidades::Unidad_Usuario(int tipo) const {
  const Tipo& t = Busca_Tipo(tipo);
  if (!t.clave || !config) return t.defecto;
  int guardada = (config->*t.clave).Valor();
  // -1 stands for no choice made, so the kind's default applies.
  if (guardada == -1) return t.defecto;
  // Offsets beyond any group cannot name one of its units.
  if (guardada < 0 || guardada > 9) return t.defecto;
  // For kind 3 a stored 2 gives 20 + 2 = 22, MPH. A stored 0 gives 20, m/s, which exists but is
  // not offered for speeds, so the default 21 is used.
  int codigo = t.grupo + guardada;
  return Ofrece(t, codigo) ? codigo : t.defecto;
}

const char* TUnidades::Nombre_Unidad(int codigo, bool lista) const {
  const Unidad& u = Busca_Unidad(codigo);
  // An empty name is a valid answer; a null one, as for code 91, throws.
  if (!u.nombre) Lanza_Error("Error");
  if (codigo == 81 && lista) return Nombre_Escala_Lista;
  return u.nombre;
}

double TUnidades::Factor(int codigo) const {
  // Temperature scales differ in their zero as well as their step, so no single factor exists;
  // callers must branch on the kind before asking.
  if (codigo >= 30 && codigo <= 32) Lanza_Error("Error");
  // Millimetres per pixel become metres per pixel, the factor of a 1:1 map. At 0.48 mm a map of
  // 4.8 m/pixel reads 4.8 / 0.00048 = 10000, that is 1:10000.
  if (codigo == 81) return Resolucion_Pantalla() * 0.001;
  return Busca_Unidad(codigo).factor;
}

const char* TUnidades::Nombre_Unidad_Usuario(int tipo) const {
  return Nombre_Unidad(Unidad_Usuario(tipo), false);
}

double TUnidades::A_Unidad_Usuario(double valor, int tipo) const {
  int codigo = Unidad_Usuario(tipo);
  if (tipo == Temperatura) {
    if (codigo == 32) return valor;
    double c = valor - 273.15;
    // 293.15 K is 20 in Celsius and 20 x 1.8 + 32 = 68 in Fahrenheit.
    return codigo == 30 ? c : c * 1.8 + 32;
  }
  if (tipo == Angulo) Normaliza_Angulo_2Pi(valor);  // far and non-finite values included
  return valor / Factor(codigo);
}

// The code is not checked against the kind, so the caller must pass a unit from the kind's own
// group.
double TUnidades::De_Unidad_Usuario(double valor, int tipo, int codigo) const {
  if (codigo == -1) codigo = Unidad_Usuario(tipo);
  if (tipo == Temperatura) {
    if (codigo == 32) return valor;
    return A_Celsius(valor, codigo) + 273.15;
  }
  return valor * Factor(codigo);
}

double TUnidades::Convierte(double valor, int tipo, int de, int a) const {
  // Equal codes return the value exactly, with no rounding from a multiplication and division, and
  // without looking the code up.
  if (de == a) return valor;
  // Goes through the base unit: 90 Km/h to m/s is 90 x 0.27778 / 1 = 25.
  if (tipo != Temperatura) return valor * Factor(de) / Factor(a);
  double c = A_Celsius(valor, de);
  if (a == 31) return c * 1.8 + 32;
  if (a == 32) return c + 273.15;
  return c;
}

int TUnidades::Unidad_Base(int tipo) const { return Busca_Tipo(tipo).base; }

int TUnidades::Unidad_IGC(int tipo) const { return Busca_Tipo(tipo).igc; }

// Unlike the name and factor lookups, an unknown code does not throw here; it gets one decimal.
int TUnidades::Decimales(int codigo) const {
  switch (codigo) {
    case 11: case 12: case 13: case 51: case 111: case 112:
      return 3;
    case 14: case 24: case 25: case 26: case 40: case 80: case 81: case 120:
      return 0;
    case 50: case 52: case 70: case 71:
      return 2;
    default:
      return 1;
  }
}

int TUnidades::Decimales_Usuario(int tipo) const { return Decimales(Unidad_Usuario(tipo)); }

int TUnidades::Ancho_Entero(int codigo) const { return codigo == 40 ? 3 : 0; }

int TUnidades::Ancho_Entero_Usuario(int tipo) const { return Ancho_Entero(Unidad_Usuario(tipo)); }

int TUnidades::Codigo_De_Nombre(const char* texto) const {
  if (!texto || !*texto) return 0;
  // Degree and square signs of older Windows-1252 texts, and U+00B0 for U+00BA.
  std::string nombre = plat::To_UTF8(texto);
  // In UTF-8 the two signs differ in their second byte alone, so one byte is overwritten in place.
  // Each pass removes a match, which ends the loop.
  for (size_t p; (p = nombre.find("\xC2\xB0")) != std::string::npos;) nombre[p + 1] = '\xBA';
  // Units with an empty name, and 91 whose null name would throw, have to stay out of this list. A
  // named unit that is absent, such as W, s, min or h, is reported as unknown.
  static const int orden[] = {10,  11,  12,  13,  14,  15,  20,  21,  22,  23,  24,  25,
                              26,  30,  31,  32,  40,  41,  50,  51,  52,  71,  80,  81,
                              82,  110, 111, 112, 130, 131, 132, 133, 134, 135, 136};
  for (int c : orden)
    if (nombre == Nombre_Unidad(c, c == 81)) return c;
  return 0;
}

// The number is the leading run of digits, points and minus signs, so a comma, a plus sign or a
// leading blank ends it. Null text or text without a number counts as 0.
double TUnidades::Valor_Con_Unidad(int tipo, const char* texto) const {
  std::string t = texto ? texto : "";
  size_t n = 0;
  while (n < t.size() && ((t[n] >= '0' && t[n] <= '9') || t[n] == '.' || t[n] == '-')) ++n;
  // The C locale makes the point the decimal separator whatever the program's locale is. It is
  // created once, on the first call, and kept.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  std::string numero = t.substr(0, n);
  double valor = numero.empty() ? 0.0 : strtod_l(numero.c_str(), nullptr, c_locale);
  std::string nombre;
  for (size_t i = n; i < t.size(); ++i)
    if (t[i] != ' ' && t[i] != '\t') nombre += t[i];
  int codigo = Codigo_De_Nombre(nombre.c_str());
  if (codigo == 0) return valor;
  // With Km as the user's unit, "1500 m" gives 1500 x 1 / 1000 = 1.5.
  return Convierte(valor, tipo, codigo, Unidad_Usuario(tipo));
}

void TUnidades::Texto_Distancia(double& distancia, int& codigo, DString& texto, bool corta,
                                int redondeo, bool con_nombre) const {
  int tipo = 1;
  double x = A_Unidad_Usuario(distancia, 1);
  // The limit is in the user's distance unit, not in metres. With the defaults, 1500 m reads 1.5
  // Km, so it switches to kind 8 and is shown as 1500 m; 2500 m stays 2.5 Km.
  if (corta && x <= 2.1) {
    // Starts again from distancia, which still holds metres until it is overwritten below.
    x = A_Unidad_Usuario(distancia, 8);
    tipo = 8;
  }
  codigo = Unidad_Usuario(tipo);
  int digitos = 4;
  if (redondeo == 1) Redondeo_Escala(x, 1, digitos);
  distancia = x;
  texto.Asigna_Real_Digitos(x, digitos);
  if (con_nombre) texto.Anade_Caracter(' ').Anade_Texto(Nombre_Unidad(codigo));
}

void TUnidades::Redondeo_Escala(double& valor, int modo, int& digitos) const {
  if (modo != 1) return;
  digitos = 0;
  // Negative and non-finite values have no decimal exponent: they stay as they are.
  if (!std::isfinite(valor) || std::fabs(valor) < 1e-11 || valor < 0) return;
  // 340 has exponent 2, so d = 3.4 falls in the step 3 and gives 300. If rounding in the
  // logarithms makes 1000 come out with exponent 2, d is 10 and the last step still gives 1000.
  int e = int(std::log(valor) / std::log(10.0));  // truncated toward zero
  double p = std::pow(10.0, e);
  double d = valor / p;
  double s;
  if (d < 1.25) s = 1;
  else if (d < 1.75) s = 1.5, digitos = 2;
  else if (d < 2.5) s = 2;
  else if (d < 4) s = 3;
  else if (d < 6.25) s = 5;
  else if (d < 8.75) s = 7.5, digitos = 2;
  else s = 10;
  valor = p * s;
}

void TUnidades::Llena_Combo(TComboQOR& combo, int tipo, int codigo) const {
  // The kind is looked up before the list is emptied, so an invalid kind throws with the combo
  // intact.
  const Tipo& t = Busca_Tipo(tipo);
  combo.Vacia();
  for (int c : t.lista) combo.Anade(Nombre_Unidad(c, true));
  if (codigo == -1) codigo = Unidad_Usuario(tipo);
  // The entry is found by its list name, the same form used to fill the combo. A unit the kind
  // does not offer leaves no entry selected by this method.
  std::string elegido = Nombre_Unidad(codigo, true);
  for (int i = 0; i < combo.Num_Items(); ++i) {
    if (combo.Texto_Item(i) == elegido) {
      combo.Selecciona(i);
      return;
    }
  }
}

int TUnidades::Lee_Combo(const TComboQOR& combo, int tipo, bool guarda) const {
  const Tipo& t = Busca_Tipo(tipo);
  int sel = combo.Seleccion();
  if (sel >= 0 && sel < combo.Num_Items()) {
    std::string texto = combo.Texto_Item(sel);
    for (int c : t.lista) {
      if (texto == Nombre_Unidad(c, true)) {
        // Stores the offset that Unidad_Usuario adds back to the group: Mi is 12 - 10 = 2. For a
        // kind with a fixed unit, or without a configuration, the selection is returned but not
        // kept.
        if (guarda && t.clave && config) (config->*t.clave).Set_Valor(c - t.grupo);
        return c;
      }
    }
  }
  return Unidad_Usuario(tipo);
}
