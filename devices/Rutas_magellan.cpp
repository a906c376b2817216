#include "Rutas_magellan.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Enteros.h"
#include "Errores_qor.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Garmin_icons.h"
#include "Idioma_gps.h"
#include "Lineas_texto.h"
#include "Nmea_tx.h"
#include "Ruta.h"

namespace {

// Text inside a sentence field: a ',' would start a new field and a '*' or
// '$' would cut the sentence.
std::string Campo_Texto(const DString& t) {
  std::string s(t.Vista());
  for (char& c : s)
    if (c == ',' || c == '*' || c == '$' || c == '\r' || c == '\n') c = ' ';
  return s;
}

// An icon field of a route sentence: empty or a Magellan icon code
// (one or two lower-case letters).
bool Es_Icono(const char* t) {
  const size_t n = std::strlen(t);
  if (n > 2) return false;
  for (size_t i = 0; i < n; ++i)
    if (t[i] < 'a' || t[i] > 'z') return false;
  return true;
}

// The layout of a $PMGNRTE sentence: 1 when field 5 names the route and the
// waypoint names and icons pair up from field 6 (the program's own files,
// newer devices), 0 when the pairs start at field 5 (the common layout of
// Magellan's own files and of other programs). Told by the icon letters,
// else by the count of fields.
int Formato_PMGNRTE(const TComandaNMEA_Rx& s) {
  const int n = s.Num_Palabras();
  auto pares_desde = [&](int i) {
    if (n < i || (n - i) % 2 != 0) return false;
    for (int k = i + 1; k < n; k += 2)
      if (!Es_Icono(s.Palabra(k))) return false;
    return true;
  };
  if (pares_desde(6)) return 1;
  if (pares_desde(5)) return 0;
  return (n - 6) % 2 == 0 ? 1 : 0;
}

DString Mayusculas(const DString& t) {
  DString s(t);
  s.Quita_Acentos();
  s.Mayusculas();
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sentences

void TComandaNMEA::Escribe_PMGNWPL(const TBaliza& b) {
  Campos.clear();
  Campos.push_back("PMGNWPL");
  Escribe_Coordenada(b.Coord, 0);
  Campos.push_back(std::to_string(b.Coord.Altitud < -200.f ? 0 : Entero_O(b.Coord.Altitud, 0)));
  Campos.push_back("M");
  Campos.push_back(Campo_Texto(b.Nombre_Mayusculas()));
  Campos.push_back(Campo_Texto(b.Descripcion));
  Campos.push_back(TGarminIcons::Codigo_Magellan_de_Nombre(b.Simbolo.Texto()).Texto());
}

void TComandaNMEA::Desde_Ruta_PMGNRTE(TRuta& r, int total, int numero) {
  Campos.clear();
  Campos.push_back("PMGNRTE");
  Campos.push_back(std::to_string(total));
  Campos.push_back(std::to_string(numero));
  Campos.push_back("c");
  Campos.push_back(std::to_string(r.Num_Ruta_GPS > 0 ? r.Num_Ruta_GPS : 1));
  Campos.push_back(Campo_Texto(Mayusculas(r.Fichero.Nombre_Sin_Extension())));
  for (int i = 0; i < r.Num_Balizas(); ++i) {
    Campos.push_back(Campo_Texto(r.Elem(i).Nombre_Mayusculas()));
    Campos.push_back("a");
  }
}

void TComandaNMEA_Rx::Lee_PMGNWPL(TBaliza& b) const {
  if (Num_Palabras() < 8) Lanza_ErrorPr(true, Texto_Error_Nmea("NMEA-Mag", 77).Texto(), Cuerpo.Texto());
  TPuntoCoord c = b.Coord;
  if (!Lee_Coordenada(c, 1, 0)) Lanza_ErrorPr(true, "NMEA-Mag: Position syntax Error", Cuerpo.Texto());
  double alt = Texto_A_Real(Palabra(5));
  if (Palabra(6)[0] == 'F' || Palabra(6)[0] == 'f') alt *= 0.3048;
  // Past what a float holds the field is damaged.
  if (!(std::fabs(alt) <= 1e7)) Lanza_ErrorPr(true, Texto_Error_Nmea("NMEA-Mag", 77).Texto(), Cuerpo.Texto());
  c.Altitud = float(alt);
  b.Coord = c;
  b.Nombre_Baliza = Palabra(7);
  b.Descripcion = Palabra(8);
  const DString simbolo = TGarminIcons::Nombre_de_Codigo_Magellan(Palabra(9));
  if (!simbolo.Es_Vacia()) b.Simbolo = simbolo;
}

void TComandaNMEA_Rx::Lee_PMGNRTE(TRuta& r, const TBalizas& lista, int& total, int& numero, int formato) const {
  if (Num_Palabras() < 6) Lanza_ErrorPr(true, "NMEA-Mag: Error in the $PMGNRTE sentence", Cuerpo.Texto());
  // Counts and numbers out of an int's range are a damaged sentence.
  int ruta = 0;
  if (!Entero_En_Rango(Texto_A_Real(Palabra(1)), total) || !Entero_En_Rango(Texto_A_Real(Palabra(2)), numero) ||
      (DString(Palabra(3)) == "c" && !Entero_En_Rango(Texto_A_Real(Palabra(4)), ruta)))
    Lanza_ErrorPr(true, "NMEA-Mag: Error in the $PMGNRTE sentence", Cuerpo.Texto());
  if (DString(Palabra(3)) != "c") return;
  r.Num_Ruta_GPS = ruta;
  // A name from a device becomes a file name: no folders in it.
  r.Fichero.Copia(rutas::Nombre_Fichero_Seguro(Palabra(formato ? 5 : 4)));
  // Name and icon pairs: an icon is any letter, not only "a".
  for (int i = formato ? 6 : 5; i < Num_Palabras(); i += 2) {
    const DString w(Palabra(i));
    if (w.Es_Vacia()) continue;
    const int j = lista.Busca_Nombre(w.Texto());
    if (j < 0) Lanza_ErrorPr(false, Texto_Error_Nmea("NMEA-Mag", 76).Texto(), "");
    auto* b = new TBaliza(&r);
    b->Copia(lista.Baliza(j));
    r.Inserta_Baliza(b, -1, false);
  }
}

// ---------------------------------------------------------------------------
// Files

bool Graba_Magellan(TRuta& r, const char* fichero, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero);
    return false;
  }
  f.Pon_Separador_Salida(0);
  DString s(
      "$PMGNFMT,%RTE,NUM_MSG,ID,FLAG,NUM,NAME,WPT_NAME1,ICON1,WPT_NAME2,ICON2,CHKSUM%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,"
      "NAME,MSG,ICON,CHKSUM,%META,ASCII\r\n");
  DString linea;
  for (int i = 0; i < r.Num_Balizas(); ++i) {
    TComandaNMEA c;
    c.Escribe_PMGNWPL(r.Elem(i));
    c.Compone_Linea(linea);
    s.Anade(linea);
  }
  TComandaNMEA c;
  c.Desde_Ruta_PMGNRTE(r, 1, 1);
  c.Compone_Linea(linea);
  s.Anade(linea).Anade_Texto("$PMGNCMD,END*3D\r\n");
  bool ok = f.Graba_Bloque(s.Texto(), s.Longitud());
  if (!ok) f.Marca_Error_Escritura();
  ok = f.Cierra() && ok;
  if (!ok) error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero);
  return ok;
}

bool Lee_Magellan(TRuta& r, const DString& primera, TFicheroQOR& f, DString& error) {
  TBalizas lista(nullptr);
  VectorP<TRuta> leidas(10, 10, true);
  DString linea(primera);
  while (!linea.Es_Vacia()) {
    TComandaNMEA_Rx s;
    TErrorPr e;
    if (!s.Analiza(linea.Texto(), e)) {
      error = e.Mensaje;
      return false;
    }
    try {
      const std::string_view v = linea.Vista();
      if (v.substr(0, 8) == "$PMGNWPL") {
        auto* b = new TBaliza(&lista);
        try {
          s.Lee_PMGNWPL(*b);
        } catch (...) {
          delete b;
          throw;
        }
        lista.Inserta_Baliza(b, -1, false);
      } else if (v.substr(0, 8) == "$PMGNRTE") {
        auto* nueva = new TRuta(nullptr);
        int total = 0, numero = 0;
        try {
          s.Lee_PMGNRTE(*nueva, lista, total, numero, Formato_PMGNRTE(s));
        } catch (...) {
          delete nueva;
          throw;
        }
        if (numero == 1) {
          leidas.Inserta(nueva, -1);
        } else {
          // A continuation with no route before it has nothing to extend.
          if (leidas.Num_Elems() > 0) leidas.Elem(leidas.Num_Elems() - 1).Anyade_Copias(*nueva);
          delete nueva;
        }
      }
    } catch (const TErrorPr& t) {
      error = t.Mensaje;
      return false;
    }
    // Sentences have no comments: a ';' belongs to a name.
    if (!Lee_Linea_Entera(f, linea, false)) break;
  }
  return r.Toma_Rutas_Leidas(leidas, error);
}
