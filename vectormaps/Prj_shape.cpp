/*
 * Reads a shapefile's coordinate system from WKT text and writes such text back for geographic
 * data. Lee takes the file name from Nombre_Prj and passes the whole text to Interpreta, where
 * TParser turns it into a tree of TNodo and Busca_Datum matches the tree's datum against
 * Lista_Datums. Escribe goes the other way, with the text that Texto_Geografico makes from an
 * index of the same list. The tree lives for one call, so the results must be copied out of it
 * before Interpreta returns.
 */
#include "Prj_shape.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "Datums.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Punt_utm.h"

namespace {

// One WKT node: its keyword, its quoted name and its numbers and children.
struct TNodo {
  std::string clave, nombre;
  std::vector<double> numeros;
  std::vector<TNodo> hijos;
  // Exact comparison: the parser stores keywords in upper case, so clave_hijo must be upper case
  // too. The pointer goes into hijos and holds only while that vector is unchanged.
  const TNodo* Hijo(const char* clave_hijo) const {
    for (const TNodo& h : hijos)
      if (h.clave == clave_hijo) return &h;
    return nullptr;
  }
  // PARAMETER["name",value], by name ignoring case.
  bool Parametro(const char* nombre_parametro, double& valor) const {
    // valor is left alone when nothing matches; Interpreta counts on this for its defaults. The
    // equal length tested first lets the inner loop index both names.
    for (const TNodo& h : hijos) {
      if (h.clave != "PARAMETER" || h.numeros.empty() || h.nombre.size() != std::strlen(nombre_parametro)) continue;
      bool igual = true;
      for (size_t i = 0; i < h.nombre.size() && igual; ++i)
        igual = std::tolower(static_cast<unsigned char>(h.nombre[i])) ==
                std::tolower(static_cast<unsigned char>(nombre_parametro[i]));
      if (igual) {
        valor = h.numeros[0];
        return true;
      }
    }
    return false;
  }
};

class TParser {
 public:
  explicit TParser(const std::string& s) : s_(s) {}
  bool Nodo(TNodo& n, int profundidad = 0) {
    // Bounds the recursion on hostile nesting: the root is depth 0, so a node at depth 17 fails,
    // and with it the whole parse.
    if (profundidad > 16) return false;
    Blancos();
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_'))
      n.clave += char(std::toupper(static_cast<unsigned char>(s_[i_++])));
    Blancos();
    if (n.clave.empty() || i_ >= s_.size() || (s_[i_] != '[' && s_[i_] != '(')) return false;
    // WKT allows both bracket pairs, but a node must close with the kind it opened with; the other
    // kind falls to the last branch and fails.
    const char cierre = s_[i_] == '[' ? ']' : ')';
    ++i_;
    for (;;) {
      Blancos();
      if (i_ >= s_.size()) return false;
      const char c = s_[i_];
      if (c == cierre) {
        ++i_;
        return true;
      }
      if (c == ',') {
        ++i_;
      } else if (c == '"') {
        const size_t fin = s_.find('"', i_ + 1);
        if (fin == std::string::npos) return false;
        // Only the first non-empty quoted text is kept, so AUTHORITY["EPSG","4326"] has the name
        // EPSG.
        if (n.nombre.empty()) n.nombre = s_.substr(i_ + 1, fin - i_ - 1);
        i_ = fin + 1;
      } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
        char* fin = nullptr;
        const double v = std::strtod(s_.c_str() + i_, &fin);
        // A lone sign or point converts nothing; going on would leave i_ in place and loop for
        // ever.
        if (fin == s_.c_str() + i_) return false;
        n.numeros.push_back(v);
        i_ = size_t(fin - s_.c_str());
      } else if (std::isalpha(static_cast<unsigned char>(c))) {
        TNodo h;
        // A bare word (an axis direction) is no node.
        const size_t antes = i_;
        // The failed attempt has moved i_, so it goes back and just the word is skipped. NORTH in
        // AXIS["Y",NORTH] passes this way, while a broken child leaves its bracket next, which
        // ends the parse with false.
        if (!Nodo(h, profundidad + 1)) {
          i_ = antes;
          while (i_ < s_.size() && std::isalnum(static_cast<unsigned char>(s_[i_]))) ++i_;
          continue;
        }
        n.hijos.push_back(std::move(h));
      } else {
        return false;
      }
    }
  }

 private:
  void Blancos() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // A reference, not a copy: the text must outlive the parser.
  const std::string& s_;
  size_t i_ = 0;
};

// "D_European_1950", "European 1950" -> "european1950".
std::string Normaliza(std::string s) {
  // The prefix must go while the underscore still stands, as the loop below drops it.
  if (s.size() > 2 && (s[0] == 'D' || s[0] == 'd') && s[1] == '_') s.erase(0, 2);
  std::string r;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c))) r += char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool Mismo_Elipsoide(const TDatum& d, double a, double inv_f) {
  if (std::fabs(d.a - a) > 0.5) return false;
  // A sphere's 1/f is written 0.
  if (inv_f == 0 || d.Inv_Aplanamiento == 0) return inv_f == d.Inv_Aplanamiento;
  // The tolerance joins near twins: GRS 80 (298.257222101) and WGS 84 (298.257223563) differ by
  // about 0.0000015 and count as one ellipsoid.
  return std::fabs(d.Inv_Aplanamiento - inv_f) < 1e-4;
}

bool Es_WGS84(const TDatum& d) {
  return Mismo_Elipsoide(d, 6378137.0, 298.257223563) && d.dx == 0 && d.dy == 0 && d.dz == 0;
}

// The list's datum for a GEOGCS node, or -1.
int Busca_Datum(const TNodo& geogcs) {
  const TNodo* datum = geogcs.Hijo("DATUM");
  const TNodo* esferoide = datum ? datum->Hijo("SPHEROID") : nullptr;
  if (!esferoide || esferoide->numeros.size() < 2) return -1;
  const double a = esferoide->numeros[0], inv_f = esferoide->numeros[1];
  const int n = Lista_Datums.Num_Datums();
  if (const TNodo* t = datum->Hijo("TOWGS84"); t && t->numeros.size() >= 3) {
    // Values 3 to 6 are the rotations and the scale. The list is compared by its three shifts
    // alone, so a datum with any of these set is looked up by name instead.
    const bool rotaciones = t->numeros.size() >= 7 && (t->numeros[3] != 0 || t->numeros[4] != 0 ||
                                                       t->numeros[5] != 0 || t->numeros[6] != 0);
    if (!rotaciones)
      for (int i = 0; i < n; ++i) {
        const TDatum& d = Lista_Datums.Datum(i);
        if (Mismo_Elipsoide(d, a, inv_f) && std::fabs(d.dx - t->numeros[0]) < 0.5 &&
            std::fabs(d.dy - t->numeros[1]) < 0.5 && std::fabs(d.dz - t->numeros[2]) < 0.5)
          return i;
      }
  }
  // Reached when the shift is absent, has rotations or matches no entry. WGS 84 is recognised by
  // the entry's ellipsoid and zero shift, so its spelling in the list does not matter.
  const std::string nombre = Normaliza(datum->nombre);
  if (nombre == "wgs1984" || nombre == "wgs84")
    for (int i = 0; i < n; ++i)
      if (Es_WGS84(Lista_Datums.Datum(i))) return i;
  for (int i = 0; i < n; ++i) {
    const TDatum& d = Lista_Datums.Datum(i);
    // A name alone is not enough: the same name on another ellipsoid is passed over.
    if (!Mismo_Elipsoide(d, a, inv_f)) continue;
    if (Normaliza(d.Nombre.Texto()) == nombre) return i;
    for (int k = 0; k < d.Alias.Num_Elems(); ++k)
      if (Normaliza(d.Alias.Elem_Const(k).Texto()) == nombre) return i;
  }
  return -1;
}

// Replaces whatever could break the quoted text, such as a quote. "European 1950" becomes
// "European_1950", which Normaliza brings back to the list's form on reading. Null gives an empty
// name.
std::string Nombre_Wkt(const char* nombre) {
  std::string r;
  for (const char* p = nombre; p && *p; ++p) r += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return r;
}

}  // namespace

// When neither case exists, the name in the extension's own case is returned, so the result is a
// name and no proof of a file.
std::string prj_shape::Nombre_Prj(const char* shp) {
  TStringNomFitx n(shp ? shp : "");
  const DString ext = n.Extension();
  const bool minusculas = ext.Longitud() > 0 && std::islower(static_cast<unsigned char>(ext.Caracter(0)));
  TStringNomFitx prj = n;
  prj.Cambia_Extension(minusculas ? "prj" : "PRJ");
  if (!std::filesystem::exists(prj.Texto())) {
    TStringNomFitx otro = n;
    otro.Cambia_Extension(minusculas ? "PRJ" : "prj");
    if (std::filesystem::exists(otro.Texto())) return otro.Texto();
  }
  return prj.Texto();
}

// datum and proyeccion are set only with Leido, and error only with No_Admitido.
prj_shape::TLectura prj_shape::Interpreta(const std::string& texto, int& datum, TProyeccion& proyeccion,
                                          DString& error) {
  TNodo raiz;
  TParser parser(texto);
  if (!parser.Nodo(raiz)) {
    error = Idioma_Mapas.Texto(216);
    return TLectura::No_Admitido;
  }
  if (raiz.clave == "GEOGCS") {
    datum = Busca_Datum(raiz);
    proyeccion.Asigna_Tipo(1);
    return TLectura::Leido;
  }
  if (raiz.clave == "PROJCS") {
    const TNodo* geogcs = raiz.Hijo("GEOGCS");
    const TNodo* metodo = raiz.Hijo("PROJECTION");
    const TNodo* unidad = raiz.Hijo("UNIT");
    double este = 0, norte = 0, meridiano = 0, factor = 0, origen = 0;
    // The latitude of origin may be missing, but the other four parameters must be there.
    const bool tm = metodo && Normaliza(metodo->nombre) == "transversemercator" &&
                    raiz.Parametro("False_Easting", este) && raiz.Parametro("False_Northing", norte) &&
                    raiz.Parametro("Central_Meridian", meridiano) && raiz.Parametro("Scale_Factor", factor) &&
                    (!raiz.Parametro("Latitude_Of_Origin", origen) || origen == 0);
    const bool metros = !unidad || unidad->numeros.empty() || unidad->numeros[0] == 1.0;
    // Central meridian 3 gives zone 31, -177 gives 1 and 177 gives 60; meridian 4 gives 31.17,
    // which the whole-number test rejects.
    const double zona = (meridiano + 183) / 6;
    const bool utm = tm && metros && este == 500000 && (norte == 0 || norte == 10000000) && factor == 0.9996 &&
                     zona >= 1 && zona <= 60 && zona == std::floor(zona);
    if (geogcs && utm) {
      datum = Busca_Datum(*geogcs);
      proyeccion.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
      // N is the first latitude band north of the equator and M the last one south of it, so the
      // letter carries the hemisphere told by the false northing.
      proyeccion.Asigna_Zona(TZonaUTM(int(zona), norte == 0 ? 'N' : 'M'));
      return TLectura::Leido;
    }
  }
  error = Formatea_Idioma(Idioma_Mapas.Texto(217), raiz.nombre.c_str());
  return TLectura::No_Admitido;
}

prj_shape::TLectura prj_shape::Lee(const char* shp, int& datum, TProyeccion& proyeccion, DString& error) {
  const std::string nombre = Nombre_Prj(shp);
  std::ifstream f(nombre, std::ios::binary);
  if (!f) return TLectura::Sin_Fichero;
  std::ostringstream s;
  s << f.rdbuf();
  const TLectura r = Interpreta(s.str(), datum, proyeccion, error);
  if (r == TLectura::No_Admitido) {
    error.Anade_Texto(" (");
    error.Anade_Texto(nombre.c_str());
    error.Anade_Texto(")");
  }
  return r;
}

// An index outside the list, such as -1, gets the WGS 84 text. Other datums carry a TOWGS84 with
// zero rotations, so that Busca_Datum can find them again by shift.
std::string prj_shape::Texto_Geografico(int datum) {
  const char* unidad = "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  if (!Lista_Datums.Es_Indice(datum) || Es_WGS84(Lista_Datums.Datum(datum)))
    return std::string("GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
                       "298.257223563]],") + unidad;
  const TDatum& d = Lista_Datums.Datum(datum);
  const std::string n = Nombre_Wkt(d.Nombre.Texto());
  char numeros[256];
  std::snprintf(numeros, sizeof numeros, "%.3f,%.9f],TOWGS84[%.3f,%.3f,%.3f,0,0,0,0]],", d.a, d.Inv_Aplanamiento,
                d.dx, d.dy, d.dz);
  return "GEOGCS[\"GCS_" + n + "\",DATUM[\"D_" + n + "\",SPHEROID[\"" + n + "\"," + numeros + unidad;
}

bool prj_shape::Escribe(const char* shp, int datum, DString& error) {
  TStringNomFitx n(shp ? shp : "");
  const DString ext = n.Extension();
  n.Cambia_Extension(ext.Longitud() > 0 && std::islower(static_cast<unsigned char>(ext.Caracter(0))) ? "prj" : "PRJ");
  const std::string texto = Texto_Geografico(datum);
  TFicheroQOR f;
  // The close is part of the test: a save counts only once the file has closed without error.
  if (!f.Abre(n, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO) ||
      !f.Graba_Bytes(texto.data(), int64_t(texto.size())) || !f.Cierra()) {
    error = Texto_Fallo_Grabar(f, n.Cadena.Texto(), Idioma_DorodEDE.Texto(51));
    return false;
  }
  return true;
}
