// The text formats a zone map reads: DBX keyword files and OpenAir airspace
// files.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "Datums.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Plat_text.h"
#include "Proyeccion.h"
#include "Vectorq.h"
#include "Zona_mapa.h"

namespace {

// Both factors give metres: heights read in feet and radii read in nautical miles are multiplied
// by them before they are stored or used.
constexpr double Metros_Pie = 0.3048;
constexpr double Metros_Milla_Nautica = 1852.0;
// Airspaces of classes A to D with a floor below this many feet go to their
// own layer.
constexpr double Pies_Suelo_Bajo = 555;

// Red goes in the low byte, so Rgb(128, 64, 0) is 0x004080. The top byte stays zero for byte-sized
// inputs, so no colour built here can equal the 0xFFFFFFFF that Lee_TXT tests for in a layer.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

int Datum_Configurado() { return Indice_Datum_Configurado(); }

// Older files are in Windows-1252.
DString Texto_Fichero(const DString& s) {
  // Plain ASCII is valid UTF-8 and passes through. A lone accented byte such as 0xE9 before an
  // ASCII letter is not, so that text is converted.
  if (plat::Is_Valid_UTF8(s.Vista())) return s;
  return DString(std::string_view(plat::Win1252_To_UTF8(s.Vista())));
}

DString Sin_Comillas(const DString& s) {
  DString t = s;
  t.Quita_Comillas();
  return Texto_Fichero(t);
}

// ---------------------------------------------------------------------------
// DBX

struct TCapaDBX {
  int id;
  uint32_t color;
  double zoom;
};

constexpr uint32_t Blanco = Rgb(255, 255, 255), Azul = Rgb(0, 0, 255), Rojo = Rgb(255, 0, 0), Negro = 0,
                   Gris_Oscuro = Rgb(64, 64, 64);

// The ids match what Capa_Linea_DBX and Capa_Area_DBX return, except 7000 and 0, which have no row
// and so get no colour or zoom from here. A new id in those functions needs a row too.
constexpr TCapaDBX Capas_DBX[] = {
    {15000, Rgb(255, 255, 230), 0}, {101, Rgb(230, 230, 230), 1000}, {6000, Blanco, 0},
    {13000, Rgb(128, 128, 128), 0}, {11000, Rgb(156, 243, 189), 0},  {12000, Rgb(106, 181, 255), 0},
    {8001, Azul, 0},                {3002, Azul, 0},                 {3010, Rojo, 1000},
    {3020, Negro, 500},             {3030, Negro, 200},              {3040, Gris_Oscuro, 100},
    {3050, Gris_Oscuro, 100},       {3090, Gris_Oscuro, 100},        {3070, Negro, 100},
    {4000, Negro, 2000},            {5000, Rgb(128, 64, 0), 100},    {16000, Rojo, 0},
};

int Capa_Linea_DBX(int tipo) {
  // Only the low six bits select the layer: type 65 is 64 + 1, so it is handled as 1 and gives
  // 3002.
  switch (tipo & 0x3F) {
    case 1: case 2: return 3002;
    case 3: return 3010;
    case 4: return 3020;
    case 5: return 3030;
    case 6: return 3040;
    case 7: return 7000;
    case 8: case 9: case 11: return 3090;
    case 10: return 3050;
    case 12: return 3070;
    case 20: return 4000;
    case 21: case 22: case 39: return 6000;
    case 24: case 31: return 8001;
    case 28: case 29: case 30: return 16000;
    case 32: case 33: case 34: return 5000;
    default: return 0;
  }
}

int Capa_Area_DBX(int tipo) {
  // Area codes run up to 75, so seven bits are kept here where lines keep six; 129 becomes 1 and
  // gives 101.
  const int t = tipo & 0x7F;
  if (t >= 1 && t <= 3) return 101;
  if (t >= 4 && t <= 13) return 6000;
  if (t == 14) return 13000;
  if ((t >= 20 && t <= 26) || (t >= 30 && t <= 32)) return 11000;
  if (t == 40) return 12000;
  if (t >= 60 && t <= 73) return 8001;
  if (t == 75) return 15000;
  return 0;
}

// The file puts latitude before longitude, while the TPuntoCoord constructor takes longitude
// first, hence the swap. The division turns file units into degrees.
TPuntoCoord Coordenada_DBX(const DString& lat, const DString& lon, float altitud) {
  return TPuntoCoord(lon.Real() / zona::Unidades_Grado_DBX, lat.Real() / zona::Unidades_Grado_DBX, altitud);
}

enum class TSeccionDBX { Ninguna, Def, Punkte, Orte, Linien, Flaechen };

// The quotes belong to the match because the lines are compared raw. An unknown section name gives
// Ninguna, which makes Lee_DBX skip its lines.
TSeccionDBX Seccion_DBX(const DString& linea) {
  static const struct {
    const char* texto;
    TSeccionDBX seccion;
  } secciones[] = {{"\"[DEF]\"", TSeccionDBX::Def},
                   {"\"[Punkte]\"", TSeccionDBX::Punkte},
                   {"\"[Orte]\"", TSeccionDBX::Orte},
                   {"\"[Linien]\"", TSeccionDBX::Linien},
                   {"\"[Flaechen]\"", TSeccionDBX::Flaechen}};
  for (const auto& s : secciones)
    if (linea == s.texto) return s.seccion;
  return TSeccionDBX::Ninguna;
}

// ---------------------------------------------------------------------------
// OpenAir

struct TClaseAerea {
  const char* clase;
  const char* nombre;
  // 0 stands for a class with no layer of its own.
  int capa;
};

constexpr TClaseAerea Clases_Aereas[] = {
    {"R", "restricted", 10020}, {"Q", "danger", 10050},  {"P", "prohibited", 10060},
    {"A", "Class A", 10031},    {"B", "Class B", 10032}, {"C", "Class C", 10033},
    {"D", "Class D", 10034},    {"GP", "glider prohibited", 0}, {"CTR", "CTR", 10010},
    {"W", "Wave Window", 0},
};

constexpr int Capa_Aerea_Baja = 10040;
// Lee_TXT adds these without colours, then lets the airspaces on each layer supply the fill.
constexpr int Capas_Aereas_Sin_Color[] = {10020, 10010, 10031, 10032, 10033, 10034, 10050, 10060};

// Reads degrees:minutes with optional seconds. "39:29.9" gives 39 + 29.9/60 = 39.4983 and
// "39:30:36" gives 39.51. Each part is checked before any is used, so valor is untouched on
// failure.
bool Parte_Coordenada(const DString& texto, double& valor) {
  Vector<DString> partes;
  texto.Trocea(":", partes);
  if (partes.Num_Elems() != 2 && partes.Num_Elems() != 3) return false;
  for (int i = 0; i < partes.Num_Elems(); ++i)
    if (!partes.Elem(i).Es_Numero()) return false;
  valor = double(partes.Elem(0).Entero()) + partes.Elem(1).Real() / 60;
  if (partes.Num_Elems() == 3) valor += partes.Elem(2).Real() / 3600;
  return true;
}

// A line that ends before the position gives an empty string, so a bare two-letter record does not
// read past its end.
DString Desde(const DString& linea, int posicion) {
  return linea.Longitud() > posicion ? DString(linea.Texto() + posicion) : DString();
}

}  // namespace

namespace zona {

// Expects four fields parted by blanks: "39:30:00 N 105:15:00 W" gives latitude 39.5 and longitude
// -105.25. The point is written only on success, so callers keep their old value otherwise.
bool Lee_Coordenada_Aerea(const char* texto, TPuntoCoord& c) {
  Vector<DString> campos;
  DString limpio(texto ? texto : "");
  limpio.Quita_Espacios();
  limpio.Trocea(" \t", campos);
  if (campos.Num_Elems() != 4) return false;
  double lat = 0, lon = 0;
  if (!Parte_Coordenada(campos.Elem(0), lat) || !Parte_Coordenada(campos.Elem(2), lon)) return false;
  const DString& ns = campos.Elem(1);
  const DString& ew = campos.Elem(3);
  if (ns == "S")
    lat = -lat;
  else if (ns != "N")
    return false;
  if (ew == "W")
    lon = -lon;
  else if (ew != "E")
    return false;
  c = TPuntoCoord(lon, lat, 0);
  return true;
}

// Returns true only when a height in feet was found. Unlimited returns false with sin_limite set,
// while unreadable text returns false with it clear.
bool Lee_Altitud_Aerea(const char* texto, double& pies, bool& sin_limite) {
  // Flight levels, ground and unlimited keywords and unit suffixes are all
  // common in published files: a plain number-then-letters read would turn
  // "FL100" into 0.
  std::string t;
  // Dropping blanks and raising case makes "fl 100" and "FL100" the same. The cast matters because
  // toupper is undefined for negative char values.
  for (const char* p = texto ? texto : ""; *p; ++p)
    if (*p != ' ' && *p != '\t') t.push_back(char(std::toupper(static_cast<unsigned char>(*p))));
  sin_limite = false;
  pies = 0;
  if (t.empty()) return false;
  auto empieza = [&](const char* prefijo) { return t.rfind(prefijo, 0) == 0; };
  if (empieza("UNL")) {
    sin_limite = true;
    return false;
  }
  // Ground level is a real height of 0 feet, so it counts as found, unlike unlimited.
  if (empieza("SFC") || empieza("GND")) return true;
  const bool nivel = empieza("FL");
  const char* inicio = t.c_str() + (nivel ? 2 : 0);
  char* fin = nullptr;
  const double x = std::strtod(inicio, &fin);
  // No digits were consumed, so the text holds no height.
  if (fin == inicio) return false;
  if (nivel) {
    // Flight levels count hundreds of feet: FL100 is 10000.
    pies = x * 100;
    return true;
  }
  const std::string unidad(fin);
  // "1500M" is metres and becomes 1500 / 0.3048 = 4921.3 feet, but "1500MSL" starts with M as well
  // and must stay 1500. Any other suffix is taken as feet.
  const bool metros = !unidad.empty() && unidad[0] == 'M' && unidad.rfind("MSL", 0) != 0;
  pies = metros ? x / Metros_Pie : x;
  return true;
}

}  // namespace zona

// ---------------------------------------------------------------------------

bool TZonaMapa::Lee_DBX(const char* nombre, DString& error, bool primera, TMonitorProc* monitor) {
  // With primera set, reading stops once the header has given the bounds. Without it the whole
  // file is read, then converted, given layers, measured and projected, in that order.
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  Fichero = nombre;
  const int destino = Datum_Configurado();
  double norte = 0, sur = 0, este = 0, oeste = 0;
  bool def_leida = false;
  TSeccionDBX seccion = TSeccionDBX::Ninguna;
  // The polyline under construction is owned here until it is complete; termina_polilinea then
  // hands it to the set.
  std::unique_ptr<TPolilineaCoords> actual;
  TPuntoCoord corriente;
  auto termina_polilinea = [&]() {
    if (!actual) return;
    Polilineas.Anyade_Polilinea(actual.release());
  };
  auto fin_definicion = [&]() {
    // The file's coordinates are taken as datum 0. Only the four corners are converted here; on a
    // full read the points are converted together after the loop, so Datum must stay 0 until then.
    Datum = 0;
    TPuntoCoord no(oeste, norte), ne(este, norte), se(este, sur), so(oeste, sur);
    if (destino != Datum)
      for (TPuntoCoord* p : {&no, &ne, &se, &so}) p->Cambia_Datum(Datum, destino);
    Polilineas.Limites_Conjunto = TRectCoord(so, ne);
    Polilineas.Limites_Conjunto.Normaliza();
    Polilineas.Limites_Conjunto.Valido = true;
    Rectangulo = Polilineas.Limites_Conjunto;
    Memoria_Estimada = 0;
    Escala_Inversa = 0.1;
    Contorno.Vacia();
    for (const TPuntoCoord* p : {&no, &ne, &se, &so}) Contorno.Anyade_Punto(*p);
    Contorno.Calcula_Limites();
    Polilineas.Proyeccion.Asigna_Tipo(2);
    def_leida = true;
  };
  // A section met before the header ends a first look (false, no text).
  bool aborta = false;
  // Closes the section being left before the new one is stored: a pending polyline joins the set,
  // and leaving the header sets the bounds. The tests read the old value of seccion, so the
  // assignment must come last.
  auto cambia_seccion = [&](TSeccionDBX nueva) {
    if (seccion == TSeccionDBX::Linien || seccion == TSeccionDBX::Flaechen) termina_polilinea();
    if (seccion == TSeccionDBX::Def) fin_definicion();
    if (primera && seccion != TSeccionDBX::Def && seccion != TSeccionDBX::Ninguna && !def_leida) aborta = true;
    seccion = nueva;
  };
  DString linea;
  Vector<DString> campos;
  for (;;) {
    f.Lee_Linea(linea);
    if (linea.Es_Vacia()) {
      // A blank line also reads as empty, so the loop ends only when the file is exhausted as
      // well.
      if (f.Fin_Fichero()) break;
      continue;
    }
    // Character 1 is tested because character 0 is the opening quote. Outside a known section
    // every line is tried as a heading, which also skips whatever comes before the first one.
    if (linea.Caracter(1) == '[' || seccion == TSeccionDBX::Ninguna) {
      const TSeccionDBX nueva = Seccion_DBX(linea);
      if (nueva != TSeccionDBX::Ninguna || seccion != TSeccionDBX::Ninguna) {
        cambia_seccion(nueva);
        if (aborta) return false;
        if (primera && def_leida) return true;
      }
      continue;
    }
    linea.Trocea(",", campos);
    const int n = campos.Num_Elems();
    switch (seccion) {
      case TSeccionDBX::Def: {
        if (n != 2) break;
        const DString& clave = campos.Elem(0);
        const double valor = campos.Elem(1).Real();
        // Keys are compared with their quotes and exact spacing; the one for east has a blank
        // before the equals sign.
        if (clave == "\"Max Nord=\"") norte = valor;
        else if (clave == "\"Max Sued=\"") sur = valor;
        else if (clave == "\"Max Ost =\"") este = valor;
        else if (clave == "\"Max West=\"") oeste = valor;
        break;
      }
      case TSeccionDBX::Punkte:
      case TSeccionDBX::Orte: {
        // The name is field 6, so at least seven fields are needed.
        if (n <= 6) break;
        const TPuntoCoord c = Coordenada_DBX(campos.Elem(1), campos.Elem(2), float(campos.Elem(3).Real()));
        if (seccion == TSeccionDBX::Orte) {
          TLabelCoord label;
          label.Posicion = c;
          label.Texto = Sin_Comillas(campos.Elem(6));
          Polilineas.Anyade_Label(label);
        }
        break;
      }
      case TSeccionDBX::Linien:
      case TSeccionDBX::Flaechen: {
        if (n <= 2) break;
        const char letra = campos.Elem(0).Caracter(1);
        // L and F start a new polyline and so end the previous one. With just three fields the
        // position moves but nothing is opened, and the D lines that follow are ignored.
        if (letra == 'L' || letra == 'F') {
          termina_polilinea();
          corriente = Coordenada_DBX(campos.Elem(1), campos.Elem(2), 0);
          if (n > 3) {
            actual = std::make_unique<TPolilineaCoords>(&Polilineas);
            const int tipo = int(campos.Elem(3).Entero());
            actual->Tipo_Polilinea = letra == 'L' ? POLIL_PK : POLIL_AREA;
            actual->Num_Capa = letra == 'L' ? Capa_Linea_DBX(tipo) : Capa_Area_DBX(tipo);
            if (n > 6) actual->Fichero.Cadena = Sin_Comillas(campos.Elem(6));
            actual->Anyade_Punto(corriente);
          }
        } else if (letra == 'D' && actual) {
          // D lines hold offsets from the previous point, latitude first: a start at 100000
          // followed by 50 and -20 gives latitudes 100050 and 100030. The running position must
          // therefore be updated for each one.
          corriente.Latitud += campos.Elem(1).Real() / zona::Unidades_Grado_DBX;
          corriente.Longitud += campos.Elem(2).Real() / zona::Unidades_Grado_DBX;
          actual->Anyade_Punto(corriente);
        }
        break;
      }
      case TSeccionDBX::Ninguna: break;
    }
  }
  // No heading follows the last section, so this call closes its polyline, or the header if that
  // came last.
  cambia_seccion(TSeccionDBX::Ninguna);
  if (aborta) return false;
  if (primera) return true;
  if (Datum != destino) {
    Cambia_Datum(Datum, destino);
    Datum = destino;
  }
  // The layers go in before the extents are recomputed, which would add a
  // bare layer of each id still missing.
  for (const TCapaDBX& c : Capas_DBX) Polilineas.Capas.Anyade_Capa(c.id, true, c.zoom, &c.color, &c.color, 1.0);
  Recalcula_Extremos(monitor);
  Polilineas.Proyeccion.Asigna_Tipo(1);
  Polilineas.Proyecta_Todas(Polilineas.Proyeccion.Proyeccion());
  Polilineas.Ordena_Por_Area();
  return true;
}

bool TZonaMapa::Lee_TXT(const char* nombre, DString& error, bool primera, TMonitorProc* monitor) {
  // The first call reads the whole file, so a second one has nothing left to do.
  if (!primera) return true;
  Datum = 0;
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  Fichero = nombre;
  // The airspace being read joins the set only once its record ends: each
  // arc marks its polyline modified, and a polyline in the set would have
  // the whole set's bounds recomputed for it.
  std::unique_ptr<TPolilineaCoords> abierto;
  // Points to the same object as abierto and owns nothing. Null means no AC record has been met
  // yet, and records that need an airspace are then ignored.
  TPolilineaCoords* espacio = nullptr;
  auto cierra = [&] {
    if (abierto) Polilineas.Anyade_Polilinea(abierto.release());
  };
  // The centre carries over from one airspace to the next until another V X record, whereas the
  // direction is reset at each AC.
  TPuntoCoord centro(0, 0, 0);
  bool horario = true;
  // The file's coordinates are WGS 84 until the end: so are its arcs.
  const TDatum* elipsoide = Lista_Datums.Es_Indice(Datum) ? &Lista_Datums.Datum(Datum) : nullptr;
  DString bruta, linea;
  Vector<DString> campos;
  auto anade_nombre = [&](const char* texto) {
    if (!espacio->Fichero.Cadena.Es_Vacia()) espacio->Fichero.Cadena.Anade_Caracter(' ');
    espacio->Fichero.Cadena.Anade_Texto(texto);
  };
  for (;;) {
    f.Lee_Linea(bruta);
    if (bruta.Es_Vacia()) {
      if (f.Fin_Fichero()) break;
      continue;
    }
    linea = Texto_Fichero(bruta);
    // A trailing comment is cut off. A line that starts with the asterisk is left whole and
    // matches no record below.
    if (linea.Caracter(0) != '*') linea.Corta_En('*');
    if (linea.Longitud() < 2) continue;
    const char c0 = linea.Caracter(0), c1 = linea.Caracter(1);
    // Skips the two-letter code and one separator: "AC R" leaves "R".
    const DString resto = Desde(linea, 3);
    if (c0 == 'A' && c1 == 'C') {
      cierra();
      abierto = std::make_unique<TPolilineaCoords>(nullptr);
      espacio = abierto.get();
      espacio->Tipo_Polilinea = POLIL_PK;
      horario = true;
      for (const TClaseAerea& clase : Clases_Aereas)
        if (resto == clase.clase) {
          espacio->Fichero.Cadena = clase.nombre;
          espacio->Num_Capa = clase.capa;
          break;
        }
    } else if (c0 == 'A' && c1 == 'N') {
      if (espacio) anade_nombre(resto.Texto());
    } else if (c0 == 'A' && (c1 == 'H' || c1 == 'L')) {
      if (!espacio) continue;
      double pies = 0;
      bool sin_limite = false;
      // When no height is found the limit stays unset, but the line still joins the label, so "AH
      // UNL" remains readable there.
      const bool hay = zona::Lee_Altitud_Aerea(resto.Texto(), pies, sin_limite);
      if (c1 == 'H') {
        if (hay) {
          espacio->Crea_Atributos();
          // Limits are stored in metres: FL100 is 10000 feet, stored as 3048.
          espacio->Atributos->Altitud_Superior = float(pies * Metros_Pie);
        }
      } else if (hay) {
        // Depends on AC having set the layer already. Class D with "AL SFC" has a floor of 0 and
        // moves from 10034 to 10040; with a floor of 1200 it stays on 10034.
        if (pies < Pies_Suelo_Bajo && espacio->Num_Capa >= 10031 && espacio->Num_Capa <= 10034)
          espacio->Num_Capa = Capa_Aerea_Baja;
        espacio->Crea_Atributos();
        espacio->Atributos->Altitud_Inferior = float(pies * Metros_Pie);
      }
      DString texto = " ";
      texto.Anade(linea);
      espacio->Fichero.Cadena.Anade(texto);
    } else if (c0 == 'S' && c1 == 'B') {
      resto.Trocea(",", campos, 3);
      if (campos.Num_Elems() != 3 || !espacio) continue;
      // Read as signed because a negative red means no fill: the airspace then stays an outline
      // type instead of becoming an area.
      const int r = int(campos.Elem(0).Entero()), g = int(campos.Elem(1).Entero()), b = int(campos.Elem(2).Entero());
      espacio->Crea_Atributos();
      espacio->Atributos->Color_Relleno = Rgb(uint32_t(r) & 0xFF, uint32_t(g) & 0xFF, uint32_t(b) & 0xFF);
      espacio->Atributos->Color_Linea = 0;
      espacio->Tipo_Polilinea = r < 0 ? POLIL_PK : POLIL_AREA;
    } else if (c0 == 'V' && c1 == ' ') {
      // The code here is a single letter and a blank, so the key starts at position 2 and not 3.
      Desde(linea, 2).Trocea_Limpio("=", campos, 2);
      if (campos.Num_Elems() != 2) continue;
      const DString& clave = campos.Elem(0);
      if (clave == "X") {
        TPuntoCoord c;
        // A coordinate that cannot be read leaves the previous centre in force.
        if (zona::Lee_Coordenada_Aerea(campos.Elem(1).Texto(), c)) centro = c;
      } else if (clave == "D") {
        horario = campos.Elem(1).Caracter(0) == '+';
      }
    } else if (c0 == 'D' && c1 == 'A') {
      resto.Trocea(",", campos, 3);
      if (campos.Num_Elems() != 3 || !espacio) continue;
      // The radius comes in nautical miles: 5 becomes 9260 metres.
      espacio->Anade_Arco(centro, horario, campos.Elem(0).Real() * Metros_Milla_Nautica, campos.Elem(1).Real(),
                          campos.Elem(2).Real(), elipsoide);
    } else if (c0 == 'D' && c1 == 'B') {
      resto.Trocea(",", campos, 2);
      if (campos.Num_Elems() != 2 || !espacio) continue;
      TPuntoCoord a, b;
      campos.Elem(0).Quita_Espacios();
      campos.Elem(1).Quita_Espacios();
      if (zona::Lee_Coordenada_Aerea(campos.Elem(0).Texto(), a) && zona::Lee_Coordenada_Aerea(campos.Elem(1).Texto(), b))
        espacio->Anade_Arco_Tres_Puntos(centro, horario, a, b, elipsoide);
    } else if (c0 == 'D' && c1 == 'C') {
      // Equal start and end angles stand for the full circle, so the direction is fixed and a V D
      // record has no effect on it.
      if (espacio) espacio->Anade_Arco(centro, true, resto.Real() * Metros_Milla_Nautica, 0, 0, elipsoide);
    } else if (c0 == 'D' && (c1 == 'P' || c1 == 'Y')) {
      TPuntoCoord c;
      if (espacio && zona::Lee_Coordenada_Aerea(resto.Texto(), c)) espacio->Anyade_Punto(c);
    }
  }
  // The last airspace has no AC after it to close it.
  cierra();
  // The layers go in before the extents are recomputed (see Lee_DBX).
  const uint32_t rojo = Rojo;
  Polilineas.Capas.Anyade_Capa(Capa_Aerea_Baja, true, 0, &rojo, &rojo, 0.5);
  for (int id : Capas_Aereas_Sin_Color) Polilineas.Capas.Anyade_Capa(id, true, 0, nullptr, nullptr, 0.5);
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilineas.Polilinea(i);
    TCapaPolilineas* capa = Polilineas.Capas.Busca_Capa(p.Num_Capa);
    // The first airspace with a non-zero fill sets the colour of a layer that has none. Later ones
    // find it taken, and a fill of 0 counts as absent, so the search goes on.
    if (!capa || !p.Atributos || capa->Atributos.Color_Relleno != 0xFFFFFFFFu) continue;
    if (p.Atributos->Color_Relleno != 0) capa->Atributos.Color_Relleno = p.Atributos->Color_Relleno;
  }
  // Conversion waits until here because the arcs were built on the ellipsoid of the file's datum.
  // It must still precede the extents and the projection, which work on the final coordinates.
  const int destino = Datum_Configurado();
  if (Datum != destino) {
    Cambia_Datum(Datum, destino);
    Datum = destino;
  }
  Recalcula_Extremos(monitor);
  Polilineas.Proyeccion.Asigna_Tipo(1);
  Polilineas.Proyecta_Todas(Polilineas.Proyeccion.Proyeccion());
  Polilineas.Ordena_Por_Area();
  Escala_Inversa = std::min(Calcula_Escala_Derivada(), 500.0);
  Flag_Bloque = true;
  return true;
}
