/*
 * Converts between the program's values and the fields of Garmin records: times, positions, texts
 * and colours, plus the table of record sizes. Most conversions come in pairs, one for each
 * direction. Positions pass through degrees and a datum change, and texts pass through
 * Windows-1252 because field widths count bytes. The functions share no changeable state, and
 * failures while writing are thrown as TErrorPr.
 */
#include "Garmin_datos.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Datums.h"
#include "Idioma_gps.h"
#include "Plat_text.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Temps.h"

// Drops the fraction of a second; 631065600 seconds since 1970 give 0.
int32_t Segundos_Garmin(const TTemps& t) {
  return int32_t(int64_t(std::trunc(t.Segundos())) - SEGUNDOS_1970_A_GARMIN);
}

void Temps_de_Segundos_Garmin(int32_t segundos, TTemps& t) {
  // Added in 64 bits, since a large Garmin time plus the offset would overflow 32.
  t.Pon_Segundos(double(int64_t(segundos) + SEGUNDOS_1970_A_GARMIN));
}

// The factor is 2^31 / 180. The cast cuts toward zero, so the result is off by less than one
// semicircle, about 8.4e-8 degrees.
int32_t Grados_a_Semicirculos(double grados) {
  // +180 goes through 64 bits and wraps to -2^31, the same meridian.
  return int32_t(uint32_t(uint64_t(int64_t(grados * 11930464.711111112))));
}

double Semicirculos_a_Grados(int32_t semicirculos) { return semicirculos * 8.381903171539307e-08; }

void Coord_a_Posicion_Garmin(int32_t* lat_lon, const TPuntoCoord& c) {
  TPuntoGrados g;
  c.A_Grados(g);
  DString error;  // one per call: several ports convert at once
  // From the configured datum (-1) to WGS 84 (0); the reader below goes the other way. In degrees
  // x is the longitude and y the latitude, hence the swapped order in the output.
  if (!Transforma_Grados_Datum(g, -1, 0, error)) Lanza_ErrorPr(true, error.Texto(), "");
  lat_lon[0] = Grados_a_Semicirculos(g.y);
  lat_lon[1] = Grados_a_Semicirculos(g.x);
}

bool Posicion_Garmin_a_Coord(int32_t lat, int32_t lon, TPuntoCoord& c) {
  TPuntoGrados g(Semicirculos_a_Grados(lon), Semicirculos_a_Grados(lat), 0);
  DString error;
  if (!Transforma_Grados_Datum(g, 0, -1, error)) return false;
  g.Altitud = 0;  // the readers set the record's own altitude afterwards
  c.Asigna_Grados(g);
  return std::fabs(g.x) <= 180 && std::fabs(g.y) <= 90;
}

// With a width of 6, "Lau.1" becomes "LAU" and three blanks; longer texts are cut at the width.
void Str_a_Garmin_Fijo(char* campo, int ancho, const DString& texto) {
  DString t(texto);
  t.Corta_En('.');
  t.Mayusculas();
  // The width counts the single bytes the receiver keeps.
  const std::string b = plat::UTF8_To_Win1252(t.Vista());
  const int n = int(b.size());
  for (int i = 0; i < ancho; ++i) campo[i] = i < n ? b[size_t(i)] : ' ';
}

DString Garmin_Fijo_a_Str(const char* campo, int ancho) {
  int n = 0;
  while (n < ancho && campo[n]) ++n;
  DString s(plat::To_UTF8(std::string_view(campo, size_t(n))).c_str());
  s.Quita_Espacios();
  return s;
}

// "AB" and "C" use 3 + 2 + 2 = 7 bytes, but the check asks for 9, two more than are written. On
// that error out already holds an empty string.
int Str_a_GarminVarios(char* out, int espacio, const DString& texto1, const DString& texto2) {
  if (espacio > 0) out[0] = 0;
  // Lengths count the single bytes sent.
  const std::string primero = plat::UTF8_To_Win1252(texto1.Vista());
  const std::string segundo = plat::UTF8_To_Win1252(texto2.Vista());
  const int n1 = int(primero.size()), n2 = int(segundo.size());
  if (espacio < n1 + n2 + 6) Lanza_ErrorPr(true, "Error 2 in Str_a_GarminVarios", "");
  std::memcpy(out, primero.c_str(), size_t(n1) + 1);
  std::memcpy(out + n1 + 1, segundo.c_str(), size_t(n2) + 1);
  const int usados = n1 + 1 + n2 + 1 + 2;
  out[usados - 2] = 0;
  out[usados - 1] = 0;
  if (usados >= espacio) Lanza_ErrorPr(true, "Error 1 in Str_a_GarminVarios", "");
  return usados;
}

// With primero null nothing is read, not even segundo. A first text without its NUL runs to the
// end of the data and leaves pos at n + 1, so the second becomes empty without reading past n.
void GarminVarios_a_Str(const char* in, int n, DString* primero, DString* segundo) {
  if (!primero) return;
  auto lee = [&](int& pos, DString& d) {
    int fin = pos;
    while (fin < n && in[fin]) ++fin;
    d = DString(plat::To_UTF8(std::string_view(in + pos, size_t(fin > pos ? fin - pos : 0))).c_str());
    pos = fin + 1;
  };
  int pos = 0;
  lee(pos, *primero);
  if (segundo) {
    if (pos < n)
      lee(pos, *segundo);
    else
      *segundo = DString("");
  }
}

namespace {

constexpr uint32_t COLORES[16] = {0x000000, 0x000077, 0x007700, 0x007777, 0x770000, 0x777700, 0x777700, 0x999999,
                                  0x777777, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

}  // namespace

uint32_t Color_de_Indice_Garmin(unsigned indice) { return indice >= 1 && indice <= 15 ? COLORES[indice] : 0; }

// Needs an exact match, with no search for the nearest colour: 0x0000FF gives 9, and a colour
// outside the table gives 255.
unsigned Indice_Garmin_de_Color(uint32_t color) {
  for (unsigned i = 0; i < 16; ++i)
    if (COLORES[i] == color) return i;
  return 255;
}

// Type 108 gives 48 and 165. For an unknown type it throws and leaves both outputs unchanged.
void TObjetoGarmin::Tamanyo_Estructura(int tipo, int& fijo, int& variable) {
  struct Fila {
    int tipo, fijo, variable;
  };
  static constexpr Fila TABLA[] = {
      {100, 58, 0},   {103, 60, 0},   {104, 65, 0},  {107, 65, 0},  {108, 48, 165}, {109, 52, 165}, {110, 62, 165},
      {150, 115, 0},  {151, 124, 0},  {152, 124, 0}, {154, 126, 0}, {155, 127, 0},  {201, 21, 0},   {202, 1, 30},
      {210, 20, 30},  {300, 13, 0},   {301, 21, 0},  {302, 25, 0},  {303, 20, 0},   {304, 24, 0},   {310, 2, 51},
      {311, 2, 0},    {312, 2, 51},   {600, 8, 0},   {906, 32, 0},  {1006, 22, 0},  {1007, 32, 0},
  };
  for (const Fila& f : TABLA)
    if (f.tipo == tipo) {
      fijo = f.fijo;
      variable = f.variable;
      return;
    }
  Lanza_ErrorPr(true, Formatea_Idioma(Idioma_Comunicaciones.Texto(88), tipo).Texto(), "");
}
