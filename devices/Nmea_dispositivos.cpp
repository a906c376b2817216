// Sentences of particular receivers and instruments: the Magellan route
// sentence as devices send it, the MLR waypoint, track point and route
// sentences, and the Galileo waypoint sentences. Names sent to a device are
// made plain (accents replaced, other non-ASCII characters "-"), so fixed
// widths count characters.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Garmin_icons.h"
#include "Idioma_gps.h"
#include "Nmea_tx.h"
#include "Punt_vol.h"
#include "Ruta.h"

namespace {

double Real(const char* s) { return s && *s ? std::strtod(s, nullptr) : 0.0; }

// Plain upper-case text that cannot break a sentence apart.
std::string Plano(const DString& t, bool mayusculas) {
  // Accents go first and the case change after, so the capitals are made from letters that are
  // already plain.
  DString s(t);
  s.Quita_Acentos();
  if (mayusculas) s.Mayusculas();
  std::string r(s.Vista());
  // Each separator becomes one blank instead of being dropped, so the text keeps its length and
  // the columns cut from it later stay in place: "A,B" gives "A B".
  for (char& c : r)
    if (c == ',' || c == '*' || c == '$' || c == '\r' || c == '\n') c = ' ';
  return r;
}

std::string Recorta(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Characters [desde, desde + n) of a packed field (1-based), as an integer;
// 0 beyond its end.
int Digitos(const char* s, size_t desde, size_t n) {
  const size_t l = std::strlen(s);
  // Counting starts at 1, so a field of 12 characters has nothing at desde 13 and gives 0; at
  // desde 11 with n = 6 just the last 2 are converted.
  if (desde - 1 >= l) return 0;
  return std::atoi(std::string(s + desde - 1, std::min(n, l - (desde - 1))).c_str());
}

// Copies of the named waypoints of the list at the end of the route; a name
// that is not there ends the read.
void Anyade_Baliza_Ruta(TRuta& r, const TBalizas& lista, const std::string& nombre, const char* equipo) {
  const int j = lista.Busca_Nombre(nombre.c_str());
  // The lookup comes before the new waypoint is allocated, so a name that is not found throws with
  // nothing to free. Names added by earlier calls stay in the route.
  if (j < 0) Lanza_ErrorPr(false, Texto_Error_Nmea(equipo, 76).Texto(), "");
  auto* b = new TBaliza(&r);
  b->Copia(lista.Baliza(j));
  r.Inserta_Baliza(b, -1, true);
}

}  // namespace

DString Texto_Error_Nmea(const char* equipo, int n) {
  DString t(equipo);
  t.Anade(": ");
  t.Anade(Idioma_Comunicaciones.Texto(n));
  return t;
}

// ---------------------------------------------------------------- Magellan

void TComandaNMEA::Escribe_PMGNRTE(const TRuta& r, int total, int numero) {
  // Fields are appended, not replaced: the address must already be in Campos when this is called.
  Campos.push_back(std::to_string(total));
  Campos.push_back(std::to_string(numero));
  Campos.push_back("c");
  Campos.push_back(std::to_string(r.Num_Ruta_GPS > 0 ? r.Num_Ruta_GPS : 1));
  // Route indices start at Primer_Indice, not necessarily at 0, and an index without a waypoint
  // adds no field.
  for (int i = r.Primer_Indice(); i < r.Primer_Indice() + r.Num_Balizas(); ++i)
    if (r.Existe_Baliza(i)) Campos.push_back(Plano(r.Baliza(i).Nombre_Baliza, true));
}

// ---------------------------------------------------------------- MLR

void TComandaNMEA::Escribe_WPL_MLR(const TBaliza& b) {
  Escribe_Coordenada(b.Coord, -1);
  // Blanks are added before the cut so the name fills 6 columns: "LAGO" becomes "LAGO" and two
  // blanks. Lee_WPL_MLR finds the symbol by that width.
  std::string nombre = (Plano(b.Nombre_Baliza, true) + "        ").substr(0, 6);
  // Symbols the receiver has no character for (-1 in the table) go out as its
  // default one, never as a 0xFF byte.
  const int simbolo = TGarminIcons::Codigo_MLR_de_Nombre(b.Simbolo.Texto());
  nombre.push_back(simbolo < 0 ? '5' : char(simbolo));
  Campos.push_back(nombre + Plano(b.Descripcion, false));
}

void TComandaNMEA_Rx::Lee_WPL_MLR(TBaliza& b) const {
  if (Num_Palabras() < 6) Lanza_ErrorPr(true, Texto_Error_Nmea("NMEA-MLR", 77).Texto(), Cuerpo.Texto());
  // The position is read into a copy and stored after the last check, so a sentence that throws
  // leaves the waypoint unchanged.
  TPuntoCoord c = b.Coord;
  if (!Lee_Coordenada(c, 1, -1)) Lanza_ErrorPr(true, "NMEA-MLR: Position syntax Error", Cuerpo.Texto());
  const std::string f = Palabra(5);
  // At least 10 characters are required, which also makes f[6] and substr(7) valid below.
  if (f.size() <= 9) Lanza_ErrorPr(true, Texto_Error_Nmea("NMEA-MLR", 78).Texto(), Cuerpo.Texto());
  b.Coord = c;
  b.Nombre_Baliza = Recorta(f.substr(0, 6)).c_str();
  b.Simbolo = TGarminIcons::Nombre_de_Codigo_MLR(static_cast<unsigned char>(f[6]));
  // Everything after the symbol is the description, less its trailing '-': "LAGO  5Orilla--" gives
  // the name "LAGO", symbol code '5' and "Orilla".
  std::string d = f.substr(7);
  while (!d.empty() && d.back() == '-') d.pop_back();
  b.Descripcion = d.c_str();
}

void TComandaNMEA_Rx::Lee_Punto_Track_MLR(TPuntVol& p, int& numero) const {
  if (Num_Palabras() < 6) Lanza_ErrorPr(true, Texto_Error_Nmea("NMEA-MLR", 79).Texto(), Cuerpo.Texto());
  TPuntoCoord c = p.Coord;
  if (!Lee_Coordenada(c, 1, -1)) Lanza_ErrorPr(true, "NMEA-MLR:Position syntax Error", Cuerpo.Texto());
  const char* f = Palabra(5);
  if (std::strlen(f) <= 9) Lanza_ErrorPr(true, Texto_Error_Nmea("NMEA-MLR", 78).Texto(), Cuerpo.Texto());
  p.Coord = c;
  // Digitos counts columns from 1 while f[7] counts from 0, so the flag is column 8. Columns past
  // the end of a short field read as 0.
  numero = Digitos(f, 3, 4);
  p.Continua = f[7] == 'A' ? 1 : 0;
  const float alt = float(Digitos(f, 10, 6));
  p.Coord.Altitud = alt;
  p.Alt_GPS = alt;
  p.Hora.Hora = Digitos(f, 17, 2);
  p.Hora.Minuto = Digitos(f, 19, 2);
  p.Hora.Segundo = float(Digitos(f, 21, 2));
  p.Hora.Dia = Digitos(f, 24, 2);
  p.Hora.Mes = Digitos(f, 26, 2);
  p.Hora.Anyo = Digitos(f, 28, 2) + 2000;
}

void TComandaNMEA_Rx::Lee_RTE_MLR(TRuta& r, const TBalizas& lista, int& total, int& numero) const {
  // Nine words mean fields 0 to 8, so the fifth name, field 9, may be absent; the loop below
  // checks for it.
  if (Num_Palabras() < 9) Lanza_ErrorPr(true, Texto_Error_Nmea("NMEA-MLR", 80).Texto(), Cuerpo.Texto());
  total = int(Real(Palabra(1)));
  numero = int(Real(Palabra(2)));
  r.Num_Ruta_GPS = int32_t(Real(Palabra(4)));
  r.Fichero.Asigna((std::string("RTE") + std::to_string(r.Num_Ruta_GPS)).c_str());
  for (int i = 5; i <= 9 && i < Num_Palabras(); ++i) {
    const std::string n = Recorta(Palabra(i));
    if (!n.empty()) Anyade_Baliza_Ruta(r, lista, n, "NMEA-MLR");
  }
}

void TComandaNMEA::Escribe_RTE_MLR(const TRuta& r, int total, int indice) {
  Campos.push_back(std::to_string(total));
  Campos.push_back(std::to_string(indice + 1));
  Campos.push_back("C");
  char n[16];
  std::snprintf(n, sizeof n, "%02d", r.Num_Ruta_GPS < 0 ? 0 : r.Num_Ruta_GPS);
  Campos.push_back(n);
  // Each sentence takes its own block of five: with 12 waypoints, indice 1 sends k 5 to 9 and
  // indice 2 sends 10 and 11.
  for (int k = 5 * indice; k < 5 * indice + 5 && k < r.Num_Balizas(); ++k) {
    const int i = r.Primer_Indice() + k;
    if (r.Existe_Baliza(i)) Campos.push_back(Plano(r.Baliza(i).Nombre_Baliza, true));
  }
}

// ---------------------------------------------------------------- Galileo

void TComandaNMEA_Rx::Lee_PBRWPS(TBaliza& b) const {
  if (Num_Palabras() <= 5) Lanza_ErrorPr(true, "NMEA-Compeo: Error in message WPR", Cuerpo.Texto());
  TPuntoCoord c = b.Coord;
  if (!Lee_Coordenada(c, 1, 0)) Lanza_ErrorPr(true, "NMEA-Compeo: Position syntax Error", Cuerpo.Texto());
  // Without field 7 the altitude is -9999, the value used here for unknown. atol drops decimals,
  // so "350.7" gives 350.
  c.Altitud = Num_Palabras() >= 8 ? float(std::atol(Palabra(7))) : -9999.f;
  b.Coord = c;
  b.Nombre_Baliza = Palabra(5);
  if (Num_Palabras() > 6) b.Descripcion = Palabra(6);
}

DString TComandaNMEA::Nombre_Envio(const TBaliza& b) {
  int modo = 0;
  DString v;
  // Without a configuration or this entry the mode stays 0, which joins name and description with
  // a blank.
  if (config && config->Lee_Valor(v, "Balizas", "Mode_Sending_Names")) modo = std::atoi(v.Texto());
  if (modo == 1) return b.Nombre_Baliza;
  if (modo == 2) return b.Descripcion;
  DString t(b.Nombre_Baliza);
  t.Anade_Texto(" ");
  t.Anade(b.Descripcion);
  return t;
}

void TComandaNMEA::Escribe_PBRWPR(const TBaliza& b) {
  Escribe_Coordenada(b.Coord, 0);
  Campos.push_back("");
  // Padding before the cut gives exactly 17 characters: a text "LAGO" is followed by 13 blanks.
  Campos.push_back((Plano(Nombre_Envio(b), false) + std::string(38, ' ')).substr(0, 17));
  char a[16];
  // Negative altitudes, -9999 included, go out as "0000"; 350.7 becomes "0350".
  std::snprintf(a, sizeof a, "%04d", b.Coord.Altitud < 0 ? 0 : int(b.Coord.Altitud));
  Campos.push_back(a);
}
