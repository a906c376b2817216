/*
 * Wraps one projection object, owned through proy_, and forwards work to it after choosing its
 * class by number or by name. Coordinates pass through Hacia_Fichero on the way out and
 * Desde_Fichero on the way in, so callers see the units and offset of the file while the
 * projection works in metres. The readers and writers for the text formats build on the same
 * choice by name and then fill in zone or parameters. The box methods at the end use these
 * conversions to work on rectangles in projected coordinates. The object may hold no projection,
 * and the methods test for that or give a neutral answer.
 */
#include "Proyeccion.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "Datums.h"
#include "Fichero_qor.h"
#include "Geometria.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Plat_text.h"
#include "Polilinea3d.h"
#include "Proy_albers.h"
#include "Proy_britanica.h"
#include "Proy_ecw.h"
#include "Proy_geograficas.h"
#include "Proy_lambert.h"
#include "Proy_mercator.h"
#include "Proy_nacionales.h"
#include "Proy_tm.h"
#include "Proy_utm.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Rect_coord.h"
#include "Unidades.h"

TProyeccion Proyeccion_Exportacion;
int Datum_Exportacion = -1;

namespace {

constexpr int Magnitud_Longitud = 1;

// The integer value of the text after the first n characters.
int Entero_Desde(const DString& s, int n) { return static_cast<int>(std::atol(s.Texto() + n)); }

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool Empieza(const DString& s, const char* prefijo) { return s.Vista().rfind(prefijo, 0) == 0; }

bool Es_Uno_De(const DString& s, std::initializer_list<const char*> nombres) {
  for (const char* n : nombres)
    if (s == n) return true;
  return false;
}

}  // namespace

// Without a projection the description is an empty text.
DString TProyeccion::Texto_Descripcion() const { return proy_ ? proy_->Descripcion() : DString(); }

// ---------------------------------------------------------------- creation

bool TProyeccion::Asigna_Tipo(int numero) {
  // The same number keeps the present object with its parameters: asking for 0 on a UTM projection
  // in zone 30 leaves zone 30.
  if (proy_ && proy_->Numero == numero) return true;
  // The old projection goes first, so an unknown number leaves this object empty and returns
  // false.
  proy_.reset();
  TProyeccionVirtual* p = nullptr;
  switch (numero) {
    // Zone 0 means not chosen; the caller has to give the zone afterwards, with Asigna_Zona or
    // Lee_Parametros.
    case 0: p = new TProyeccionUTM(0, true); break;
    case 1: p = new TProyeccionLatLon; break;
    case 2: p = new TProyeccionMercator; break;
    case 3: p = new TProyeccionTransversalMercator; break;
    case 4: p = new TProyeccionLambert_2SP; break;
    case 5: p = new TProyeccionLambert_1SP; break;
    case 6: p = new TProyeccion_TM_BNG; break;
    case 7: p = new TProyeccion_TM_Irish; break;
    case 8: p = new TProyeccionLambert_I; break;
    case 9: p = new TProyeccionLambert_II; break;
    case 10: p = new TProyeccionLambert_III; break;
    case 11: p = new TProyeccionLambert_IV; break;
    case 12: p = new TProyeccionLambert_II_etendu; break;
    case 14: p = new TProyeccionSuiza; break;
    case 15: p = new TProyeccionSuecia; break;
    case 17: p = new TProyeccionLatLonGrados; break;
    case 18: p = new TProyeccionPolyconic; break;
    case 19: p = new TProyeccionDefault; break;
    case 23: p = new TProyeccionECEF(TProyeccionECEF::Numero_Elipsoide); break;
    case 24: p = new TProyeccionECEF(TProyeccionECEF::Numero_Esfera); break;
    default:
      // Numbers without a case above are looked up among the listed prototypes. The clone gives
      // this object its own copy, so that edits to it do not reach the list.
      if (const TProyeccionVirtual* proto = Lista_Proyecciones.Busca_Numero(numero)) p = proto->Clona();
      break;
  }
  proy_.reset(p);
  return p != nullptr;
}

bool TProyeccion::Asigna_Nombre(const char* texto) {
  // The projection is released before the text is read, so texto must not point into a name that
  // the held projection owns. A name that is not recognised leaves the object empty.
  proy_.reset();
  if (!texto) return false;
  // Names in files written by older versions may be Windows-1252.
  std::string utf8 = plat::To_UTF8(texto);
  DString nombre(utf8.c_str());
  // The list is asked first, so a listed name wins over the aliases below.
  if (const TProyeccionVirtual* proto = Lista_Proyecciones.Busca_Nombre(nombre.Texto())) {
    proy_.reset(proto->Clona());
    return true;
  }
  DString corto(nombre);
  // The short form runs up to the first closing bracket: "(BNG) Great Britain" gives "(BNG)". It
  // must start the name to match below, and a name without a bracket is compared whole.
  int par = nombre.Busca_Caracter(')');
  if (par >= 0) corto = nombre.Subcadena(0, par + 1);

  // Some names carry the zone in their digits: "NUTM30" is zone 30 north, "SUTM19" zone 19 south
  // and "MGA55" zone 55 south, as the Australian grid is southern. Without digits the zone is 0.
  // The bracketed Lambert names are compared whole, so "(I)" does not catch "(II)".
  TProyeccionVirtual* p = nullptr;
  if (Es_Uno_De(nombre, {"(UTM) Universal Transverse Mercator", "Universal Transverse Mercator", "UTM"}) ||
      corto == "(UTM)")
    p = new TProyeccionUTM(0, true);
  else if (Empieza(nombre, "NUTM"))
    p = new TProyeccionUTM(Entero_Desde(nombre, 4), true);
  else if (Empieza(nombre, "MGA"))
    p = new TProyeccionUTM(Entero_Desde(nombre, 3), false);
  else if (Empieza(nombre, "SUTM"))
    p = new TProyeccionUTM(Entero_Desde(nombre, 4), false);
  else if (Es_Uno_De(nombre, {"Latitude/Longitude", "geographic", "GEOGRAPHIC", "GEODETIC"})) {
    p = new TProyeccionLatLon;
    // Clears the flag that Es_Metrico returns. Choosing the same projection by number leaves the
    // flag as the constructor set it.
    p->Asigna_Metrico(0);
  } else if (Es_Uno_De(nombre, {"Mercator", "MERCATOR"}))
    p = new TProyeccionMercator;
  else if (Es_Uno_De(nombre, {"Transverse Mercator", "TRANSVERSE MERCATOR"}))
    p = new TProyeccionTransversalMercator;
  else if (Es_Uno_De(nombre, {"Lambert Conformal Conic", "LAMBERT CONFORMAL CONIC"}))
    p = new TProyeccionLambert_2SP;
  else if (Es_Uno_De(nombre, {"(IG) Irish Grid", "Irish Grid"}) || corto == "(IG)")
    p = new TProyeccion_TM_Irish;
  else if (Es_Uno_De(nombre, {"(BNG) British National Grid", "BGN (British National Grid)", "TMOSGB"}) ||
           corto == "(BNG)")
    p = new TProyeccion_TM_BNG;
  else if (Es_Uno_De(nombre, {"(SUI) Swiss Grid", "Swiss Grid"}) || corto == "(SUI)")
    p = new TProyeccionSuiza;
  else if (Es_Uno_De(nombre, {"Polyconic (American)", "Polyconic"}))
    p = new TProyeccionPolyconic;
  else if (corto == "(I)")
    p = new TProyeccionLambert_I;
  else if (corto == "(II)" || Es_Uno_De(nombre, {"LM2FRANC", "LM1FRE2D", "LM1FRA2D"}))
    p = new TProyeccionLambert_II;
  else if (corto == "(III)")
    p = new TProyeccionLambert_III;
  else if (corto == "(IV)")
    p = new TProyeccionLambert_IV;
  else if (nombre == "(SG) Swedish Grid" || corto == "(SG)")
    p = new TProyeccionSuecia;
  proy_.reset(p);
  return p != nullptr;
}

void TProyeccion::Asigna_Zona(const TZonaUTM& zona) {
  // Only the UTM kinds, the automatic one included, have a zone to set; for the others the call
  // does nothing.
  if (!proy_ || !proy_->Es_UTM()) return;
  proy_->Asigna_Zona(zona);
  // A zone with a southern band letter puts the grid in the south.
  if (zona.Letra) {
    // This runs after the letter is stored, so flag and letter agree and a later Precalcula keeps
    // the exact band. A zone without a letter leaves the hemisphere as it was.
    if (auto* utm = dynamic_cast<TProyeccionUTM*>(proy_.get())) utm->Norte = zona.Es_Sur() ? 0 : 1;
  }
}

void TProyeccion::Asigna_TM(double meridiano_central) {
  // The other parameters stay at their defaults, scale 0.9996 and false easting 500000, so a
  // meridian of 9 gives the grid of UTM zone 32 north.
  auto* tm = new TProyeccionTransversalMercator;
  tm->Param.Meridiano_Central = meridiano_central;
  tm->Precalcula();
  proy_.reset(tm);
}

void TProyeccion::Zona(TZonaUTM& zona) const {
  if (proy_) proy_->Zona(zona);
  else zona = TZonaUTM();
}

void TProyeccion::Copia(const TProyeccion* otro) {
  proy_.reset();
  // With a null source the projection is gone, but units and offset keep their values.
  if (!otro) return;
  // Cloning gives each object its own projection, so a later change of zone or parameters in one
  // does not show in the other.
  if (otro->proy_) proy_.reset(otro->proy_->Clona());
  Unidad_XY = otro->Unidad_XY;
  Unidad_Z = otro->Unidad_Z;
  Offset = otro->Offset;
}

// Equal means the same number and the same parameters, compared one by one in the order in which
// Parametros lists them. Units and offset are not compared. Two separate objects without a
// projection are not equal.
bool TProyeccion::Es_Igual(const TProyeccion& otro) const {
  if (this == &otro || (proy_ && proy_.get() == otro.proy_.get())) return true;
  if (!proy_ || !otro.proy_ || proy_->Numero != otro.proy_->Numero) return false;
  TParamsProy a, b;
  // The 0 makes the automatic projection list its zone too; with 1 it would list nothing, and
  // automatic projections in different zones would compare equal.
  proy_->Parametros(a, 0);
  otro.proy_->Parametros(b, 0);
  if (a.Num_Elems() != b.Num_Elems()) return false;
  for (int i = 0; i < a.Num_Elems(); ++i)
    if (!a.Elem_Const(i).Igual(b.Elem_Const(i))) return false;
  return true;
}

// ---------------------------------------------------------------- conversions

void TProyeccion::Hacia_Fichero(double& x, double& y) const {
  // The unit changes before the offset is taken off, so Offset is in the units of the file. If
  // those were kilometres with an offset of 2, then 5000 m would become 5 and then 3.
  if (Unidad_XY != Unidad_Metros) {
    x = Unidades.Convierte(x, Magnitud_Longitud, Unidad_Metros, Unidad_XY);
    y = Unidades.Convierte(y, Magnitud_Longitud, Unidad_Metros, Unidad_XY);
  }
  x -= Offset.x;
  y -= Offset.y;
}

void TProyeccion::Desde_Fichero(double& x, double& y) const {
  // The steps of Hacia_Fichero undone in reverse order: 3 plus an offset of 2 is 5 km, then 5000
  // m. Swapping them would add the offset in the wrong unit.
  x += Offset.x;
  y += Offset.y;
  if (Unidad_XY != Unidad_Metros) {
    x = Unidades.Convierte(x, Magnitud_Longitud, Unidad_XY, Unidad_Metros);
    y = Unidades.Convierte(y, Magnitud_Longitud, Unidad_XY, Unidad_Metros);
  }
}

bool TProyeccion::Grados_a_Proyeccion(const TPuntoCoord& c, vector3D& xyz, int datum) const {
  if (!proy_) return false;
  double alt = c.Altitud * Factor_Altitud;
  // The height is set before the call because the UTM conversion writes only x and y.
  xyz.z = alt;
  TPuntoGrados g(c.Longitud, c.Latitud, alt);
  bool ok = proy_->Grados_a_Proyeccion(g, xyz, datum);
  // This runs even after a failure, so x and y mean something only when the result is true.
  Hacia_Fichero(xyz.x, xyz.y);
  return ok;
}

bool TProyeccion::Grados_a_XY(const TPuntoCoord& c, vector2D& xy, int datum) const {
  if (!proy_) {
    // Gives a defined point even when there is nothing to convert with.
    xy.x = xy.y = 0;
    return false;
  }
  return Grados_a_XY(&c, &xy, 1, datum);
}

// Converts an array in one call and returns true only when all n points succeed. The optional ok
// array tells which ones did. With no projection its entries are set to false, and the result is
// true only for an empty array.
bool TProyeccion::Grados_a_XY(const TPuntoCoord* c, vector2D* xy, size_t n, int datum, bool* ok) const {
  if (!proy_) {
    if (ok)
      for (size_t i = 0; i < n; ++i) ok[i] = false;
    return n == 0;
  }
  // Must come before the next call, which takes the address of the first elements.
  if (n == 0) return true;
  // The steps are the sizes of the structures in bytes, so the projection walks over the
  // longitudes, latitudes, x and y where they lie, without copying them.
  const size_t bien = proy_->Grados_a_XY_Lote(&c[0].Longitud, &c[0].Latitud, sizeof(TPuntoCoord), &xy[0].x,
                                              &xy[0].y, sizeof(vector2D), n, ok, datum);
  // With metres and no offset the conversion would change nothing, so the second pass over the
  // points is skipped.
  if (Unidad_XY != Unidad_Metros || Offset.x != 0 || Offset.y != 0)
    for (size_t i = 0; i < n; ++i) Hacia_Fichero(xy[i].x, xy[i].y);
  return bien == n;
}

bool TProyeccion::Coord_a_Proyeccion(const TPuntoCoordProy& p, vector3D& xyz, int datum) const {
  if (!proy_) return false;
  bool ok = proy_->Coord_a_Proyeccion(p, xyz, datum);
  xyz.z *= Factor_Altitud;
  Hacia_Fichero(xyz.x, xyz.y);
  return ok;
}

bool TProyeccion::Proyeccion_a_Grados(const vector3D& xyz, TPuntoCoord& c, int datum) const {
  vector3D copia = xyz;
  Desde_Fichero(copia.x, copia.y);
  if (!proy_) return false;
  // The height goes in first, so that it is there when the projection does not write one. It is
  // divided by Factor_Altitud afterwards, the reverse of the product in Grados_a_Proyeccion.
  c.Altitud = static_cast<float>(copia.z);
  bool ok = proy_->Proyeccion_a_Coord(copia, c, datum);
  c.Altitud = static_cast<float>(c.Altitud / Factor_Altitud);
  return ok;
}

bool TProyeccion::XY_a_Grados(const vector2D& xy, TPuntoCoord& c, int datum) const {
  return Proyeccion_a_Grados(vector3D(xy.x, xy.y, 0), c, datum);
}

bool TProyeccion::Zona_a_Coord(const TPuntoProyZona& p, TPuntoCoord& c, int datum) const {
  if (!proy_) return false;
  vector3D xyz(0, 0, 0);
  proy_->Convierte_XYZ(p, xyz);
  proy_->Proyeccion_a_Coord(xyz, c, datum);
  return true;
}

void TProyeccion::Factores_Escala(const TPuntoCoord& c, double& fx, double& fy) const {
  if (proy_) {
    proy_->Factores_Escala(c, fx, fy);
  } else {
    // Factors of 1 leave lengths unchanged when a caller multiplies or divides by them.
    fx = 1.0;
    fy = 1.0;
  }
}

void TProyeccion::Dentro_de_Rango(TRectCoord& r) const {
  if (proy_) proy_->Dentro_de_Rango(r);
}

void TProyeccion::Parametros(TParamsProy& params) const {
  // The 1 keeps the zone of the automatic projection out of the list; Es_Igual asks with 0
  // instead.
  if (proy_) proy_->Parametros(params, 1);
}

bool TProyeccion::Precalcula() { return proy_ ? proy_->Precalcula() : false; }
bool TProyeccion::Es_Predefinida() const { return proy_ ? proy_->Es_Predefinida() : false; }
bool TProyeccion::Es_Seleccionable(uint8_t selector) const {
  return proy_ ? proy_->Es_Seleccionable(selector) : false;
}

void TProyeccion::Asigna_Metrico(uint8_t metrico) {
  // Only the latitude/longitude projection takes the flag. For the others the call has no effect,
  // and Es_Metrico answers 1.
  if (proy_ && proy_->Numero == TProyeccionLatLon::Numero_Proyeccion) proy_->Asigna_Metrico(metrico);
}

uint8_t TProyeccion::Es_Metrico() const {
  if (proy_ && proy_->Numero == TProyeccionLatLon::Numero_Proyeccion) return proy_->Metrico;
  return 1;
}

int TProyeccion::Datum_Propio() const { return proy_ ? proy_->Datum : -1; }

// ---------------------------------------------------------------- texts

void TProyeccion::Escribe_Texto(DString& texto) const {
  if (!proy_) return;
  // The text is built apart, so the number of decimals set here does not change the caller's
  // texto. UTM in zone 30 south gives "0,UTM,30,S,".
  DString t;
  t.Pon_Decimales(8);
  t.Anade_Entero(proy_->Numero).Anade_Caracter(',').Anade(proy_->Nombre_Corto()).Anade_Caracter(',');
  proy_->Escribe_Parametros(t);
  texto.Anade(t.Texto());
}

// Accepts a number alone, as in "3", a number and a name, as in "0,UTM,30,S,", or a name first, as
// in "UTM,30,S".
bool TProyeccion::Lee_Texto(const char* texto, DString& error) {
  DString t(texto ? texto : "");
  Vector<DString> campos;
  t.Trocea(",", campos);
  bool digito = t.Caracter(0) >= '0' && t.Caracter(0) <= '9';
  if (campos.Num_Elems() <= 1 && digito) return Asigna_Tipo(static_cast<int>(t.Entero()));
  // Once the number is gone, the name is field 0 and the parameters start at field 1, as
  // Lee_Parametros expects. When both are present it is the name that chooses the projection.
  if (digito) campos.Borra_Elem(0);
  if (campos.Num_Elems() == 0) {
    proy_.reset();
    error = "Error reading IMP file, projection not accepted: ";
    return false;
  }
  const DString nombre = campos.Elem_Const(0);
  if (!Asigna_Nombre(nombre.Texto())) {
    error = "Error reading IMP file, projection not accepted: ";
    error.Anade(nombre.Texto());
    return false;
  }
  // If the parameters are refused, the projection chosen by name stays in place, so a false result
  // does not mean an empty object.
  if (!proy_->Lee_Parametros(campos)) {
    error = "Error reading IMP file: ";
    error.Anade(nombre.Texto());
    return false;
  }
  return true;
}

bool TProyeccion::Lee_Ozi(const char* linea_proyeccion, const char* linea_setup, DString& error) {
  Vector<DString> campos;
  DString(linea_proyeccion ? linea_proyeccion : "").Trocea(",", campos);
  // Field 0 is the label of the line and the name follows it, so at least two fields are needed.
  if (campos.Num_Elems() < 2) {
    error = "Error reading MAP file.";
    return false;
  }
  const DString nombre = campos.Elem_Const(1);
  if (!Asigna_Nombre(nombre.Texto())) {
    error = "Error reading MAP file: projection not compatible with Senderix: ";
    error.Anade(nombre.Texto());
    return false;
  }
  Vector<DString> setup;
  DString(linea_setup ? linea_setup : "").Trocea(",", setup, -1, true);
  return proy_->Lee_Parametros_Ozi(setup);
}

bool TProyeccion::Escribe_Ozi(DString& nombre, DString& setup, DString& error) const {
  setup = ",,,,,,,,,";
  // The automatic projection has number 19 and is refused here, although it derives from the UTM
  // class.
  if (Tipo() == TProyeccionUTM::Numero_Proyeccion) {
    nombre = "(UTM) Universal Transverse Mercator";
    return true;
  }
  error = "This Senderix version does not accept saving this proyection for Ozi";
  return false;
}

bool TProyeccion::Lee_DEM(const char* nombre, DString& error) {
  // Only the name is read. In a PRJ file the zone of a UTM projection comes later, from the Zone
  // line.
  if (Asigna_Nombre(nombre)) return true;
  error = "Error reading DEM, projection not accepted: ";
  error.Anade(nombre ? nombre : "");
  return false;
}

bool TProyeccion::Lee_ECW(const char* nombre, DString& error) {
  DString tipo, parametros, error_tablas;
  // The tables are tried first, because the two Lambert types need parameters that the name alone
  // does not give. Other types go on to the search by name, and so does a Lambert whose parameters
  // cannot be read.
  if (Busca_Proyeccion_ECW(nombre, error_tablas, tipo, parametros) && (tipo == "lamcon2" || tipo == "lambert2")) {
    auto lambert = std::make_unique<TProyeccionLambert_2SP>();
    if (lambert->Lee_ECW(nombre, tipo.Texto(), parametros.Texto(), error)) {
      // The held projection is replaced only once the new one has read its parameters.
      proy_ = std::move(lambert);
      return true;
    }
  }
  if (Asigna_Nombre(nombre)) {
    // The Lambert attempt may have left a message, which no longer applies once the name is
    // accepted.
    error = "";
    return true;
  }
  error = "Error reading ECW, projection not accepted: ";
  error.Anade(nombre ? nombre : "");
  return false;
}

bool TProyeccion::Nombre_ECW(DString& texto) const {
  switch (Tipo()) {
    case TProyeccionUTM::Numero_Proyeccion: {
      TZonaUTM z;
      proy_->Zona(z);
      // The hemisphere goes into the name: a southern map read back as
      // northern would lie 10,000 km off.
      bool sur = static_cast<const TProyeccionUTM*>(proy_.get())->Norte == 0;
      // Two digits give "NUTM05" for zone 5 north. Asigna_Nombre reads it back as 5, since the
      // conversion is decimal and ignores the leading zero.
      texto.Formatea(sur ? "SUTM%02d" : "NUTM%02d", static_cast<int>(z.Numero));
      return true;
    }
    case TProyeccionLatLon::Numero_Proyeccion: texto = "GEOGRAPHIC"; return true;
    case TProyeccion_TM_BNG::Numero_Proyeccion: texto = "TMOSGB"; return true;
    default: return false;
  }
}

// Only the number is stored; zone and parameters have to be kept elsewhere.
bool TProyeccion::Graba_Numero(TFicheroQOR& f) const { return f.Graba_Entero(Tipo()); }

// If the number read is that of the present projection, Asigna_Tipo keeps the object and its
// parameters.
bool TProyeccion::Lee_Numero(TFicheroQOR& f) { return Asigna_Tipo(f.Lee_Entero()); }

// ---------------------------------------------------------------- PRJ files

bool TProyeccion::Graba_PRJ(const char* fichero, DString& error, int datum) const {
  TStringNomFitx nombre(fichero ? fichero : "");
  nombre.Cambia_Extension("PRJ");
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  bool ok = Escribe_PRJ(f, error, datum);
  // The file is closed whether or not the writing succeeded. A failure to close is reported only
  // after a good write, so that it does not replace the first message.
  if (!f.Cierra() && ok) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  return ok;
}

bool TProyeccion::Escribe_PRJ(TFicheroQOR& f, DString& error, int datum) const {
  DString t;
  int tipo = Tipo();
  if (tipo == TProyeccionUTM::Numero_Proyeccion) {
    TZonaUTM z;
    proy_->Zona(z);
    // Southern zones are negative, as other programs write them; northern
    // ones stay as older versions wrote and read them.
    int zona = z.Numero;
    if (static_cast<const TProyeccionUTM*>(proy_.get())->Norte == 0) zona = -zona;
    t.Anade("Projection    UTM\r\n");
    t.Anade("Zone          ").Anade_Entero(zona).Anade("\r\n");
  } else if (tipo == TProyeccionLatLon::Numero_Proyeccion) {
    t.Anade("Projection    GEOGRAPHIC\r\n");
  } else {
    // Other projections are written as the comma-separated text of Escribe_Texto. The commas are
    // what makes Lee_PRJ try Lee_Texto on the value.
    DString texto;
    Escribe_Texto(texto);
    t.Anade("Projection    ").Anade(texto.Texto()).Anade("\r\n");
  }
  t.Anade("Datum         ").Anade(Lista_Datums.Nombre_Datum(datum).Texto()).Anade("\r\n");
  t.Anade("Zunits        METERS\r\n");
  t.Anade("Units         ").Anade(tipo == TProyeccionLatLon::Numero_Proyeccion ? "DD" : "METERS").Anade("\r\n");
  // An offset too small to matter is left out. Others are written with one decimal, so 12.34 is
  // stored as 12.3.
  if (Offset.Modulo() > 1e-6) {
    DString x, y;
    x.Formatea("Xshift        %.1f\r\n", Offset.x);
    y.Formatea("Yshift        %.1f\r\n", Offset.y);
    t.Anade(x.Texto()).Anade(y.Texto());
  }
  if (!f.Graba_Bytes(t.Texto(), t.Longitud())) {
    error = "Error writing PRJ file";
    return false;
  }
  return true;
}

// Reads key and value lines until the end of the file and passes over keys that it does not know,
// such as Units. The Projection line must come before the Zone line: Asigna_Zona does nothing
// without a UTM projection, and a UTM name read later would start again at zone 0. Without a Datum
// line, datum keeps the caller's value.
bool TProyeccion::Lee_PRJ(TFicheroQOR& f, DString& error, int& datum) {
  while (!f.Fin_Fichero()) {
    DString linea;
    f.Lee_Linea_Cruda(linea);
    Vector<DString> campos;
    // A tab separates key and value if there is one, otherwise the first space does. The limit of
    // two fields keeps a value with spaces, such as a datum name, in one piece.
    linea.Trocea("\t", campos, 2);
    if (campos.Num_Elems() < 2) linea.Trocea(" ", campos, 2);
    if (campos.Num_Elems() < 2) continue;
    DString clave = campos.Elem_Const(0);
    clave.Quita_Espacios();
    DString valor = campos.Elem_Const(1);
    valor.Quita_Espacios();
    if (clave == "Projection") {
      // A plain name such as "UTM" is accepted by the first test. Only a value with commas, which
      // carries parameters, goes on to Lee_Texto.
      if (!Lee_DEM(valor.Texto(), error) && !(valor.Busca_Caracter(',') >= 0 && Lee_Texto(valor.Texto(), error)))
        return false;
    } else if (clave == "Datum") {
      datum = Lista_Datums.Busca_Nombre(valor.Texto());
      if (datum < 0) {
        error = Idioma_DorodEDE.Texto(56);
        error.Anade(valor.Texto());
        return false;
      }
    } else if (clave == "Zone") {
      int zona = static_cast<int>(valor.Entero());
      // A negative zone is southern; older files hold only northern zones.
      TZonaUTM z(std::abs(zona), zona < 0 ? 'G' : 'T');
      Asigna_Zona(z);
    } else if (clave == "Xshift") {
      Offset.x = valor.Real();
    } else if (clave == "Yshift") {
      Offset.y = valor.Real();
    }
  }
  return true;
}

// ---------------------------------------------------------------- boxes in a projection

void TRectCoord::Asigna_Rectangulo_Proyeccion(const TRectangulo2D& r, const TProyeccion& proy, int datum) {
  TPuntoCoord a, b;
  // Two opposite corners stand for the whole rectangle; points along its edges are not converted.
  proy.XY_a_Grados(vector2D(r.xIzq, r.ySup), a, datum);
  proy.XY_a_Grados(vector2D(r.xDer, r.yInf), b, datum);
  TPuntoCoordProy pa(a), pb(b);
  pa.Cambia_Datum(datum, -1);
  pb.Cambia_Datum(datum, -1);
  // Emptied first, so that the box spans the two new corners and nothing that it held before.
  Vacia();
  Anyade_Punto(pa.Coord_Grados(), 0);
  Anyade_Punto(pb.Coord_Grados(), 0);
}

void TRectCoord::Rect_Proyeccion(TRectangulo2D& r, const TProyeccion& proy) const {
  vector3D a(0, 0, 0), b(0, 0, 0);
  proy.Grados_a_Proyeccion(Esquina1.Coord_Grados(), a, -1);
  proy.Grados_a_Proyeccion(Esquina2.Coord_Grados(), b, -1);
  // Which corner has the smaller x or y is not assumed. ySup takes the larger y, as northings grow
  // upwards: 4400000 and 4500000 give a ySup of 4500000.
  r.xIzq = std::min(a.x, b.x);
  r.xDer = std::max(a.x, b.x);
  r.ySup = std::max(a.y, b.y);
  r.yInf = std::min(a.y, b.y);
}

void TRectCoord::Contorno_Proyeccion(TPolilinea3D& contorno, const TProyeccion& proy) const {
  vector3D a(0, 0, 0), b(0, 0, 0);
  proy.Grados_a_Proyeccion(Esquina1.Coord_Grados(), a, -1);
  proy.Grados_a_Proyeccion(Esquina2.Coord_Grados(), b, -1);
  contorno.Vacia();
  // The corners combine the x and y of the two projected points, so the sides run parallel to the
  // axes of the projection. The first point is repeated at the end to close the outline.
  contorno.Anyade_Punto(vector3D(a.x, a.y, 0));
  contorno.Anyade_Punto(vector3D(b.x, a.y, 0));
  contorno.Anyade_Punto(vector3D(b.x, b.y, 0));
  contorno.Anyade_Punto(vector3D(a.x, b.y, 0));
  contorno.Anyade_Punto(vector3D(a.x, a.y, 0));
}

void TRectCoord::Interseccion_Proyeccion(TRectCoord& out, const TRectCoord& A, const TRectCoord& B,
                                         const TProyeccion& proy) {
  // The result is built apart and copied at the end, so out may be the same object as A or B.
  TRectCoord r;
  if (A.Valido && B.Valido) {
    TRectangulo2D ra, rb;
    A.Rect_Proyeccion(ra, proy);
    B.Rect_Proyeccion(rb, proy);
    double x1 = std::max(ra.xIzq, rb.xIzq), x2 = std::min(ra.xDer, rb.xDer);
    double y1 = std::max(ra.yInf, rb.yInf), y2 = std::min(ra.ySup, rb.ySup);
    // Boxes that only touch still intersect: x from 0 to 10 and from 10 to 20 gives x1 = x2 = 10,
    // a valid box without width. When they are apart, r stays as constructed.
    if (x1 <= x2 && y1 <= y2) {
      TPuntoCoord c1, c2;
      proy.Proyeccion_a_Grados(vector3D(x1, y1, 0), c1, -1);
      proy.Proyeccion_a_Grados(vector3D(x2, y2, 0), c2, -1);
      r.Esquina1 = TPuntoCoordProy(c1);
      r.Esquina2 = TPuntoCoordProy(c2);
      r.Valido = true;
    }
  }
  out = r;
}

bool TRectCoord::Corte_Segmento(const TPuntoCoord& p, const TPuntoCoord& q, TPuntoCoord& out,
                                const TProyeccion& proy) const {
  if (!Valido) return false;
  vector2D a, b, pp, qq;
  proy.Grados_a_XY(Esquina1.Coord_Grados(), a, -1);
  proy.Grados_a_XY(Esquina2.Coord_Grados(), b, -1);
  proy.Grados_a_XY(p, pp, -1);
  proy.Grados_a_XY(q, qq, -1);
  // Sorting the corners lets the outline below start at the lowest x and y, whichever corner they
  // came from.
  double x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
  double y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
  // The outline is closed by repeating its first point. The leading :: is needed because the class
  // has its own Anyade_Punto, which would hide the function for outlines.
  TPoliLinea2D contorno;
  ::Anyade_Punto(contorno, vector2D(x1, y1));
  ::Anyade_Punto(contorno, vector2D(x2, y1));
  ::Anyade_Punto(contorno, vector2D(x2, y2));
  ::Anyade_Punto(contorno, vector2D(x1, y2));
  ::Anyade_Punto(contorno, vector2D(x1, y1));
  TRecta2D recta;
  Crea_Recta_Dos_Puntos(recta, pp, qq);
  vector2D corte;
  // Any result other than 1 counts as no usable crossing, and out is then left as it was.
  if (Corte_Con_Recta(contorno, recta, corte) != 1) return false;
  return proy.XY_a_Grados(corte, out, -1);
}
