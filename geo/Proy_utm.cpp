/*
 * Projects points in one UTM zone, described by a zone number, a band letter and a hemisphere
 * flag. The conversions to and from degrees turn these into a TZonaUTM and leave the arithmetic to
 * the shared transverse Mercator functions. Letter and flag can be set separately, so norte_letra_
 * remembers the flag that the letter was last matched with, and Precalcula must run after an edit
 * of the flag. The automatic projection reuses all this under its own number.
 */
#include "Proy_utm.h"

#include "Datums.h"
#include "Elipsoide.h"
#include "Idioma_gps.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Rect_coord.h"

// Members are initialised in the order of their declaration, so Norte is ready when norte_letra_
// copies it.
TProyeccionUTM::TProyeccionUTM(int zona, bool norte)
    : TProyeccionVirtual(Numero_Proyeccion),
      Numero_Zona(static_cast<uint8_t>(zona)),
      Letra_Zona(norte ? 'T' : 'D'),
      Norte(norte ? 1 : 0),
      norte_letra_(Norte) {}

void TProyeccionUTM::Escribe_Parametros(DString& texto) const {
  texto.Anade_Entero(Numero_Zona).Anade_Caracter(',');
  texto.Anade_Caracter(Norte ? 'N' : 'S').Anade_Caracter(',');
}

bool TProyeccionUTM::Lee_Parametros(const Vector<DString>& campos) {
  if (campos.Num_Elems() < 2) return false;
  long zona = campos.Elem_Const(1).Entero();
  // A zone number outside the grid would put the central meridian anywhere.
  if (zona < 0 || zona > 60) return false;
  Numero_Zona = static_cast<uint8_t>(zona);
  // The hemisphere field is optional. Without it the flag stays as it was, for example south after
  // Asigna_Nombre has read "SUTM30". With it, anything but S or s means north.
  if (campos.Num_Elems() > 2) {
    char h = campos.Elem_Const(2).Caracter(0);
    Norte = (h != 'S' && h != 's') ? 1 : 0;
    Letra_Al_Hemisferio();
  }
  Precalcula();
  return true;
}

bool TProyeccionUTM::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  double x = 0, y = 0;
  bool ok = false;
  // A batch of one point, so the steps of 0 are not used to advance. The results go through locals
  // to leave xyz untouched on failure. The height is not written here; TProyeccion sets xyz.z
  // before it calls.
  Grados_a_XY_Lote(&g.x, &g.y, 0, &x, &y, 0, 1, &ok, datum);
  if (!ok) return false;
  xyz.x = x;
  xyz.y = y;
  return true;
}

// The zone's parameters and the datum once for all the points: per point only
// the series remains.
size_t TProyeccionUTM::Grados_a_XY_Lote(const double* lon, const double* lat, size_t paso_entrada, double* x,
                                        double* y, size_t paso_salida, size_t n, bool* ok, int datum) const {
  TZonaUTM zona;
  Zona(zona);
  ParametrosTM par;
  Parametros_UTM(par, zona);
  return Serie_TM_Directa_Lote(datum, par, lon, lat, paso_entrada, x, y, paso_salida, n, ok);
}

bool TProyeccionUTM::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  TPuntoUTM u(xyz.x, xyz.y, TZonaUTM(), static_cast<float>(xyz.z));
  // Zona supplies a letter even when Letra_Zona is 0, so the point has a hemisphere.
  Zona(u.Zona);
  DString error;
  return TM_a_Grados(u, g, datum, datum, error);
}

TProyeccionVirtual* TProyeccionUTM::Clona() const { return new TProyeccionUTM(Numero_Zona, Norte != 0); }

const char* TProyeccionUTM::Nombre() const { return Idioma_Mapas.Texto(19); }

DString TProyeccionUTM::Descripcion() const {
  // The language line is a menu text with an ampersand, which must go: "&Zone" gives "UTM Zone 30
  // South" for southern zone 30.
  DString zona(Idioma_DorodEDE.Texto(12));
  DString t(Nombre());
  t.Anade_Caracter(' ').Anade_Texto(zona.Quita_Ampersand()).Anade_Caracter(' ');
  t.Anade_Entero(Numero_Zona);
  if (!Norte) t.Anade_Texto(" South");
  return t;
}

void TProyeccionUTM::Parametros(TParamsProy& params, uint8_t) {
  // The range leaves out 0, the value for a zone not chosen.
  params.Anyade_Rango(&Numero_Zona, Idioma_DorodEDE.Texto(12), 1, 60);
  params.Anyade_Byte(&Norte, "Hemisphere");
}

bool TProyeccionUTM::Coord_a_Proyeccion(const TPuntoCoordProy& p, vector3D& xyz, int datum) const {
  if (p.Proyeccion != 0 || datum != -1) return TProyeccionVirtual::Coord_a_Proyeccion(p, xyz, datum);
  TPuntoUTM u;
  if (!p.A_UTM(u, datum)) return false;
  // Zone 0 has no grid to move the point into.
  if (Numero_Zona == 0) return false;
  if (u.Zona.Numero == Numero_Zona) {
    xyz.x = u.x;
    xyz.y = u.y;
    return true;
  }
  TZonaUTM zona;
  Zona(zona);
  DString error;
  if (!UTM_Cambia_Zona(u, zona, error)) return false;
  xyz.x = u.x;
  xyz.y = u.y;
  return true;
}

bool TProyeccionUTM::Proyeccion_a_Coord(const vector3D& xyz, TPuntoCoord& c, int datum) const {
  TPuntoUTM u(xyz.x, xyz.y, TZonaUTM(Numero_Zona, 0));
  u.Zona.Letra_Por_Norte(xyz.y, Norte != 0);
  TPuntoGrados g;
  DString error;
  // c is written only after this test, so a failed conversion leaves it as it was.
  if (!TM_a_Grados(u, g, datum, datum, error) || !g.Es_Valida()) return false;
  g.Altitud = xyz.z;
  c.Asigna_Grados(g);
  return true;
}

bool TProyeccionUTM::Precalcula() {
  // With the flag unchanged the letter is left alone, which keeps an exact band given by
  // Asigna_Zona.
  if (Norte != norte_letra_) Letra_Al_Hemisferio();
  return true;
}

void TProyeccionUTM::Letra_Al_Hemisferio() {
  // Only a letter of the wrong hemisphere is replaced. With 'U', a flag of 1 keeps 'U' and a flag
  // of 0 turns it into 'D'. A letter of 0 stays 0, and Zona then derives one from the flag.
  if (Letra_Zona && TZonaUTM(Numero_Zona, static_cast<char>(Letra_Zona)).Es_Sur() != (Norte == 0))
    Letra_Zona = Norte ? 'T' : 'D';
  norte_letra_ = Norte;
}

void TProyeccionUTM::Asigna_Zona(const TZonaUTM& zona) {
  Numero_Zona = static_cast<uint8_t>(zona.Numero);
  Letra_Zona = static_cast<uint8_t>(zona.Letra);
  norte_letra_ = Norte;
}

void TProyeccionUTM::Zona(TZonaUTM& zona) const {
  zona.Numero = static_cast<int8_t>(Numero_Zona);
  zona.Letra = Letra_Zona ? static_cast<char>(Letra_Zona) : (Norte ? 'T' : 'D');
}

void TProyeccionUTM::Dentro_de_Rango(TRectCoord& r) const {
  // Zone 30 gives 30 * 6 - 183 = -3, so the range is -93.5 to 87.5.
  double l0 = Numero_Zona * 6.0 - 183.0;
  r.Limita_Longitud(l0 - 90.5, l0 + 90.5);
}

// ---------------------------------------------------------------- automatic

TProyeccionDefault::TProyeccionDefault() : TProyeccionUTM(0, true) { Numero = Numero_Proyeccion; }

TProyeccionVirtual* TProyeccionDefault::Clona() const {
  auto* p = new TProyeccionDefault;
  p->Numero_Zona = Numero_Zona;
  return p;
}

const char* TProyeccionDefault::Nombre() const { return Idioma_Mapas.Texto(74); }

void TProyeccionDefault::Parametros(TParamsProy& params, uint8_t mostrar) {
  // With mostrar 0 the zone is listed, which lets TProyeccion::Es_Igual tell two automatic
  // projections in different zones apart.
  if (!mostrar) TProyeccionUTM::Parametros(params, mostrar);
}
