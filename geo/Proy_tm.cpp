/*
 * Keeps a transverse Mercator projection as five parameters in Param and leaves the arithmetic to
 * Serie_TM_Directa and Serie_TM_Inversa, which receive Param on each call. The parameters come
 * from built-in values, from comma-separated fields or from a user's text file. For a user's file
 * the constructor sets starting values, and Lee must then succeed before the name and parameters
 * are those of the file.
 */
#include "Proy_tm.h"

#include <fstream>
#include <iterator>
#include <string>

#include "Datums.h"
#include "Plat_text.h"
#include "Punt_grados.h"
#include "Rect_coord.h"

namespace {

// These are the values of UTM zone 31 north, whose central meridian is 31 * 6 - 183 = 3 degrees
// east.
ParametrosTM Parametros_Defecto() {
  ParametrosTM p;
  p.Meridiano_Central = 3.0;
  p.Latitud_Origen = 0.0;
  p.Falso_Norte = 0.0;
  p.Falso_Este = 500000.0;
  p.Factor_Escala = 0.9996;
  return p;
}

// What a user file starts with for the keys that it omits.
ParametrosTM Parametros_Fichero() {
  // Lee_Lineas overwrites just the keys that it meets, so a file that gives LON_ORIGIN alone keeps
  // the false northing, false easting and scale set here.
  ParametrosTM p;
  p.Meridiano_Central = 5.38763;
  p.Latitud_Origen = 0.0;
  p.Falso_Norte = -5316592.0;
  p.Falso_Este = 155000.0;
  p.Factor_Escala = 0.9999079;
  return p;
}

}  // namespace

TProyeccionTransversalMercator::TProyeccionTransversalMercator()
    : TProyeccionTransversalMercator(Numero_Proyeccion, Parametros_Defecto()) {}

TProyeccionTransversalMercator::TProyeccionTransversalMercator(int numero, const ParametrosTM& p)
    : TProyeccionVirtual(numero), Param(p) {}

void TProyeccionTransversalMercator::Escribe_Parametros(DString& texto) const {
  // Eight decimals keep a scale such as 0.9999079 whole. The order of the values must match fields
  // 1 to 5 of Lee_Parametros.
  texto.Pon_Decimales(8);
  for (double v : {Param.Meridiano_Central, Param.Latitud_Origen, Param.Falso_Norte, Param.Falso_Este,
                   Param.Factor_Escala})
    texto.Anade_Real(v).Anade_Caracter(',');
}

bool TProyeccionTransversalMercator::Lee_Parametros(const Vector<DString>& campos) {
  // Six fields are needed because field 0 holds the name. A shorter list returns before Param is
  // touched.
  if (campos.Num_Elems() < 6) return false;
  Param.Meridiano_Central = campos.Elem_Const(1).Real();
  Param.Latitud_Origen = campos.Elem_Const(2).Real();
  Param.Falso_Norte = campos.Elem_Const(3).Real();
  Param.Falso_Este = campos.Elem_Const(4).Real();
  Param.Factor_Escala = campos.Elem_Const(5).Real();
  Precalcula();
  return true;
}

bool TProyeccionTransversalMercator::Lee_Parametros_Ozi(const Vector<DString>& campos) {
  if (campos.Num_Elems() < 6) return false;
  Param.Latitud_Origen = campos.Elem_Const(1).Real();
  Param.Meridiano_Central = campos.Elem_Const(2).Real();
  Param.Factor_Escala = campos.Elem_Const(3).Real();
  Param.Falso_Este = campos.Elem_Const(4).Real();
  Param.Falso_Norte = campos.Elem_Const(5).Real();
  return true;
}

bool TProyeccionTransversalMercator::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  if (!Serie_TM_Directa(g, xyz.x, xyz.y, datum, Param)) return false;
  xyz.z = g.Altitud;
  return true;
}

bool TProyeccionTransversalMercator::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  g.Altitud = xyz.z;
  return Serie_TM_Inversa(xyz.x, xyz.y, g, datum, Param);
}

// The caller owns the copy. It has number 3 and this class, so a derived class must override this
// to keep its own type.
TProyeccionVirtual* TProyeccionTransversalMercator::Clona() const {
  return new TProyeccionTransversalMercator(Numero_Proyeccion, Param);
}

void TProyeccionTransversalMercator::Parametros(TParamsProy& params, uint8_t) {
  // The list receives the addresses of the fields, so an edit through it changes Param itself.
  params.Anyade_Angulo(&Param.Meridiano_Central, "Lon Origin", 0);
  params.Anyade_Angulo(&Param.Latitud_Origen, "Lat Origin", 1);
  params.Anyade_Real(&Param.Falso_Norte, "False Northing");
  params.Anyade_Real(&Param.Falso_Este, "False Easting");
  params.Anyade_Real(&Param.Factor_Escala, "Scale Factor");
}

void TProyeccionTransversalMercator::Dentro_de_Rango(TRectCoord& r) const {
  // A central meridian of 3 gives the range -87.5 to 93.5.
  r.Limita_Longitud(Param.Meridiano_Central - 90.5, Param.Meridiano_Central + 90.5);
}

// ---------------------------------------------------------------- user files

TProyeccion_TM_File::TProyeccion_TM_File(const char* fichero, int numero)
    : TProyeccionTransversalMercator(numero, Parametros_Fichero()), Fichero(fichero ? fichero : "") {
  Datum = -1;
}

TProyeccionVirtual* TProyeccion_TM_File::Clona() const {
  auto* p = new TProyeccion_TM_File(Fichero.Texto(), Numero);
  p->Nombre_Proy = Nombre_Proy;
  p->Param = Param;
  return p;
}

bool TProyeccion_TM_File::Lee() {
  // Binary mode leaves the line ends as they are; Lee_Lineas splits on CR and LF itself.
  std::ifstream f(Fichero.Texto(), std::ios::binary);
  if (!f) return false;
  std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return false;
  return Lee_Lineas(texto);
}

bool TProyeccion_TM_File::Lee_Lineas(std::string_view texto) {
  // Files saved by editors that mark UTF-8 start with its byte-order mark.
  if (texto.substr(0, 3) == "\xEF\xBB\xBF") texto.remove_prefix(3);
  // The position of a key here is its case number in the switch below, so both must change
  // together, along with the bound of 8 in the search loop.
  static constexpr const char* Claves[] = {"VERSION", "PROJECTION", "NAME", "LON_ORIGIN",
                                           "LAT_ORIGIN", "SCALE_FACTOR", "FN", "FE"};
  bool vista = false;
  size_t i = 0;
  while (i < texto.size()) {
    // CR and LF each end a line. In "A=1\r\nB=2" the CR at 3 ends the first line, the LF at 4
    // gives an empty line that is skipped, and the next starts at 5.
    size_t fin = texto.find_first_of("\r\n", i);
    if (fin == std::string_view::npos) fin = texto.size();
    std::string_view linea = texto.substr(i, fin - i);
    i = fin + 1;
    if (linea.empty()) continue;
    size_t igual = linea.find('=');
    if (igual == std::string_view::npos || igual == 0) return false;
    DString clave(linea.substr(0, igual));
    clave.Mayusculas();
    std::string valor(linea.substr(igual + 1));
    // This key does not set vista, so a file that holds nothing else is still refused.
    if (clave == "PREFERED_DATUM") {
      Datum = Lista_Datums.Busca_Nombre(valor.c_str());
      continue;
    }
    int k = 0;
    while (k < 8 && clave != Claves[k]) ++k;
    switch (k) {
      case 0:
        if (DString(valor).Entero() != 1) return false;
        break;
      case 1:
        if (valor != "Transveral Mercator") return false;
        break;
      case 2:
        Nombre_Proy = plat::To_UTF8(valor);
        break;
      case 3:
        Param.Meridiano_Central = Texto_A_Real(valor.c_str(), true);
        break;
      case 4:
        Param.Latitud_Origen = Texto_A_Real(valor.c_str(), true);
        break;
      case 5:
        Param.Factor_Escala = Texto_A_Real(valor.c_str(), true);
        break;
      case 6:
        Param.Falso_Norte = Texto_A_Real(valor.c_str(), true);
        break;
      case 7:
        Param.Falso_Este = Texto_A_Real(valor.c_str(), true);
        break;
      default:
        return false;
    }
    vista = true;
  }
  return vista;
}
