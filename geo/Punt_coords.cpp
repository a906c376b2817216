/*
 * Implements the two coordinate types: a point in degrees, and a point that carries a projection
 * number, 0 for UTM, 1 for degrees and others looked up in the prototype list. Conversions between
 * projections pass through degrees, while distances, offsets and comparisons mostly go through
 * UTM. The projected type reuses the longitude and latitude fields for x and y, so its values mean
 * nothing without the projection number and, for UTM, the zone. Southern UTM northings are stored
 * with a false northing of 10,000,000, which is removed before northings are compared or limited.
 * Text and binary records exist in a geographic and a UTM form, and the caller chooses which.
 */
#include "Punt_coords.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>

#include "Config_gps.h"
#include "Datums.h"
#include "Elipsoide.h"
#include "Fichero_qor.h"
#include "Proyecciones.h"
#include "Punt_grados.h"

namespace {

constexpr double Falso_Norte_Sur = 10000000.0;

// The UTM northing of a point re-expressed for another zone letter's hemisphere.
double Norte_En_Hemisferio(double norte_verdadero, const TZonaUTM& zona) {
  // The input is negative south of the equator: -1000 becomes 9,999,000 in a southern zone and
  // stays -1000 in a northern one.
  return zona.Es_Sur() ? norte_verdadero + Falso_Norte_Sur : norte_verdadero;
}

// Gives 0 also when either value is NaN, since both comparisons are then false.
int Compara_Num(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int Sistema_Configurado() {
  if (config) return config->Sistema.Valor();
  // Degrees, used while no configuration object exists yet.
  return 1;
}

double Lee_Numero_Hemisferio(const char* texto) {
  if (!texto) return 0;
  const char* p = texto;
  while (*p && !Es_Digito(*p) && *p != '-' && *p != '+' && *p != '.') ++p;
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over. It also ignores
  // the locale, so the decimal mark is a point whatever the system settings.
  if (*p == '+') ++p;
  double v = 0;
  const char* fin = p + std::strlen(p);
  if (std::from_chars(p, fin, v).ec != std::errc()) v = 0;
  const char* s = std::strchr(texto, 'S');
  const char* w = std::strchr(texto, 'W');
  // A hemisphere letter counts only after the first character and only in upper case: "12.5W"
  // gives -12.5, whereas "W12.5" stays 12.5.
  if ((s && s != texto) || (w && w != texto)) v = -v;
  return v;
}

// ---------------------------------------------------------------- TPuntoCoord

bool TPuntoCoord::Es_Valida() const { return std::fabs(Longitud) < 190 && std::fabs(Latitud) < 90; }

bool TPuntoCoord::Es_Valida_Grados() const { return TPuntoGrados(Longitud, Latitud).Es_Valida(); }

bool TPuntoCoord::A_Grados(TPuntoGrados& g) const {
  g.x = Longitud;
  g.y = Latitud;
  g.Altitud = Altitud;
  return true;
}

void TPuntoCoord::Asigna_Grados(const TPuntoGrados& g) {
  Longitud = g.x;
  Latitud = g.y;
  // The altitude narrows from double to float here, so it keeps about seven significant digits.
  Altitud = static_cast<float>(g.Altitud);
}

bool TPuntoCoord::A_UTM(TPuntoUTM& u, int datum) const {
  TPuntoGrados g;
  A_Grados(g);
  DString error;
  // The same datum fills both datum arguments. The error text is dropped, so callers learn only
  // whether it worked.
  return Grados_a_UTM(g, u, datum, datum, error);
}

bool TPuntoCoord::Asigna_UTM(const TPuntoUTM& u) {
  TPuntoGrados g;
  DString error;
  // The fields are assigned only after this succeeds, so a failed conversion leaves the point as
  // it was.
  if (!TM_a_Grados(u, g, -1, -1, error)) return false;
  Longitud = g.x;
  Latitud = g.y;
  Altitud = u.Altitud;
  return true;
}

void TPuntoCoord::Cambia_Datum(int de, int a) {
  // An undefined point keeps its marker.
  if (de == a || !Es_Valida() || std::fabs(Latitud) > 89.9) return;
  TPuntoGrados g;
  A_Grados(g);
  DString error;
  if (!Transforma_Grados_Datum(g, de, a, error)) return;
  // Only the horizontal position moves to the new datum; the altitude keeps its old value.
  Longitud = g.x;
  Latitud = g.y;
}

void TPuntoCoord::Limita_Latitud() {
  if (Latitud < -90) Latitud = -90;
  if (Latitud > 90) Latitud = 90;
}

void TPuntoCoord::Limita_Longitud() {
  if (Longitud < -180) Longitud = -180;
  if (Longitud > 180) Longitud = 180;
}

double TPuntoCoord::Distancia(const TPuntoCoord& otro, int metodo) const {
  // A negative distance means that it could not be computed, so callers must test for it before
  // adding distances up.
  if (!Es_Valida() || !otro.Es_Valida()) return -1;
  // Method 0 measures between UTM positions; other values are handed on to the calculation on
  // degrees.
  if (metodo != 0) {
    TPuntoGrados a, b;
    A_Grados(a);
    otro.A_Grados(b);
    return a.Distancia(b, metodo);
  }
  TPuntoUTM a, b;
  if (!A_UTM(a) || !otro.A_UTM(b)) return -1;
  return a.Distancia(b);
}

double TPuntoCoord::Calcula_Rumbo(const TPuntoCoord& otro) const {
  TPuntoGrados a, b;
  A_Grados(a);
  otro.A_Grados(b);
  return a.Rumbo(b);
}

bool TPuntoCoord::Vector_Metros(const TPuntoCoord& otro, vector2D& v) const {
  v = vector2D(0, 0);
  if (!Es_Valida_Grados() || !otro.Es_Valida_Grados()) return false;
  try {
    TPuntoUTM a, b;
    if (!A_UTM(a) || !otro.A_UTM(b)) return false;
    if (!a.Vector(b, v)) {
      // Cleared again because the call may have written part of a result before failing. Every
      // false return thus leaves a zero vector.
      v = vector2D(0, 0);
      return false;
    }
    return true;
  } catch (...) {
    v = vector2D(0, 0);
    return false;
  }
}

void TPuntoCoord::Desplaza(TPuntoCoord& out, double rumbo, double distancia) const {
  // Copied first, so the output is the unmoved point if either conversion fails.
  out = *this;
  TPuntoUTM u;
  if (!A_UTM(u)) return;
  // Turns a bearing in radians, clockwise from north, into an angle counterclockwise from east.
  // Bearing 0 gives pi/2 and adds the whole distance to y; bearing pi/2 gives 0 and adds it to x.
  // The shift is made on the grid of the starting point's zone, even if it crosses the zone's
  // edge.
  double a = M_PI / 2 - rumbo;
  u.x += std::cos(a) * distancia;
  u.y += std::sin(a) * distancia;
  out.Asigna_UTM(u);
}

bool TPuntoCoord::Desplaza_XYZ(const TPuntoGrados& d) {
  TPuntoUTM u;
  if (!A_UTM(u)) return false;
  u.Suma(d);
  // This point changes only if the way back to degrees succeeds.
  return Asigna_UTM(u);
}

// ---------------------------------------------------------------- texts

void TPuntoCoord::Texto_Sistema(int sistema, DString& out, bool tabulador) const {
  // Emptied before the checks, so an invalid point yields an empty text, whereas a failed
  // conversion to another projection yields "---".
  out.Vacia();
  if (!Es_Valida()) return;
  if (sistema == 0) {
    TPuntoUTM u;
    if (!A_UTM(u)) return;
    DString t;
    out.Anade(u.Zona.Texto());
    out.Anade_Texto(tabulador ? "\t" : "  x=");
    u.Texto_X(t);
    out.Anade(t);
    out.Anade_Texto(tabulador ? "\t" : "  y=");
    u.Texto_Y(t);
    out.Anade(t);
    return;
  }
  if (sistema == 1) {
    TPuntoGrados g;
    A_Grados(g);
    g.Texto(out, tabulador);
    return;
  }
  TPuntoCoordProy p(*this);
  if (!p.Cambia_Proyeccion(sistema, true, -1)) {
    out.Anade_Texto("---");
    return;
  }
  double x = p.X(), y = p.Y();
  // The prototype may show other x and y than the projected ones, together with a zone text, which
  // goes in front when it is not empty.
  if (const TProyeccionVirtual* proy = Lista_Proyecciones.Busca_Numero(sistema)) {
    TPuntoProyZona z;
    if (!proy->Convierte_XY(vector3D(x, y, 0), z)) {
      out.Anade_Texto("---");
      return;
    }
    x = z.x;
    y = z.y;
    if (!z.Zona.Es_Vacia()) out.Anade(z.Zona).Anade_Texto(tabulador ? "\t" : "  ");
  }
  if (!tabulador) out.Anade_Texto("x=");
  // Adding one half before the cast rounds instead of truncating: 123.6 becomes 124.1 and prints
  // as 124.
  out.Anade_Entero(static_cast<int>(x + 0.5));
  out.Anade_Texto(tabulador ? "\t" : "  y=");
  out.Anade_Entero(static_cast<int>(y + 0.5));
}

void TPuntoCoord::Texto_X(DString& out) const {
  if (Sistema_Configurado() != 0) {
    TPuntoGrados(Longitud, Latitud).Texto_Longitud(out);
    return;
  }
  TPuntoUTM u;
  if (!Es_Valida() || !A_UTM(u)) return;
  DString t;
  // Truncates to whole metres: zone 30 with x 431234.9 gives "30  431234". This text is appended,
  // so a point that can't be converted leaves the caller's text untouched, while Texto_Y empties
  // it first.
  t.Formatea("%02d  %06d", u.Zona.Numero, static_cast<int>(u.x));
  out.Anade(t);
}

void TPuntoCoord::Texto_Y(DString& out) const {
  if (Sistema_Configurado() != 0) {
    TPuntoGrados(Longitud, Latitud).Texto_Latitud(out);
    return;
  }
  out.Vacia();
  TPuntoUTM u;
  if (!Es_Valida() || !A_UTM(u)) return;
  out.Formatea("%07d", static_cast<int>(u.y));
}

// ---------------------------------------------------------------- line fields

bool TPuntoCoord::Campos(int modo, DString& zona, double& x, double& y) const {
  // Mode 1 is the geographic form, marked by the letter "A" in the zone field; mode 0 is UTM and
  // other modes are refused.
  if (modo == 1) {
    zona = "A";
    x = Longitud;
    y = Latitud;
    return true;
  }
  if (modo != 0) return false;
  TPuntoUTM u;
  if (!A_UTM(u)) return false;
  zona = u.Zona.Texto();
  x = u.x;
  y = u.y;
  // Southern lines carry a second 10,000,000 on top of the false northing;
  // readers take it off again.
  if (u.Zona.Es_Sur()) y += Falso_Norte_Sur;
  return true;
}

void TPuntoCoord::Escribe_Linea(DString& out, const char* separador, int modo) const {
  DString zona;
  double x = 0, y = 0;
  // Nothing has been appended yet at this point, so a failure leaves the line without a partial
  // field.
  if (!Campos(modo, zona, x, y)) return;
  // Only the first character of the separator text is used; null or empty gives a blank.
  char sep = separador && *separador ? *separador : ' ';
  // The number of decimals belongs to the caller's string, so it is saved here and put back at the
  // end.
  int decimales = out.Decimales();
  out.Anade(zona).Anade_Caracter(sep);
  if (modo == 0) {
    out.Pon_Decimales(1);
    out.Anade_Real(x).Anade_Caracter(sep).Anade_Real(y);
  } else {
    out.Pon_Decimales(10);
    // Magnitudes are written with hemisphere letters, latitude first. Latitude 40.4 and longitude
    // -3.7 become 40.4 with N, then 3.7 with W, and Lee_Tres uses those letters to restore sign
    // and order.
    out.Anade_Real(std::fabs(Latitud)).Anade_Texto(Signo_Grado).Anade_Caracter(Latitud < 0 ? 'S' : 'N');
    out.Anade_Caracter(sep);
    out.Anade_Real(std::fabs(Longitud)).Anade_Texto(Signo_Grado).Anade_Caracter(Longitud < 0 ? 'W' : 'E');
  }
  out.Pon_Decimales(decimales);
}

bool TPuntoCoord::Lee_Linea(const char* texto, const char* separadores, int modo) {
  DString t(texto);
  Vector<DString> campos;
  t.Trocea(separadores, campos, 3);
  return Lee_Campos(campos, 0, modo);
}

bool TPuntoCoord::Lee_Campos(const Vector<DString>& campos, int i, int modo) {
  // Three consecutive fields are needed: zone and two coordinates.
  if (i < 0 || i + 2 >= campos.Num_Elems()) return false;
  return Lee_Tres(campos.Elem_Const(i).Texto(), campos.Elem_Const(i + 1).Texto(), campos.Elem_Const(i + 2).Texto(),
                  modo);
}

bool TPuntoCoord::Lee_Tres(const char* zona, const char* c1, const char* c2, int modo) {
  double a = Lee_Numero_Hemisferio(c1);
  double b = Lee_Numero_Hemisferio(c2);
  const char* n = std::strchr(c1, 'N');
  const char* s = std::strchr(c1, 'S');
  // An N or S after the first character marks the first text as a latitude, so the pair is swapped
  // into x, y order. For 40.4 N and 3.7 W, a = 40.4 and b = -3.7 become a = -3.7 and b = 40.4.
  // Without such a letter the first text is taken as longitude or easting.
  if ((n && n != c1) || (s && s != c1)) std::swap(a, b);
  return Asigna_Campos(modo, zona, a, b);
}

bool TPuntoCoord::Asigna_Campos(int modo, const char* zona, double a, double b) {
  if (modo == 1) {
    Longitud = a;
    Latitud = b;
    Altitud = 0;
    return true;
  }
  if (modo != 0) return false;
  TPuntoUTM u(a, b, TZonaUTM(), 0.0f);
  Lee_Zona_UTM(u.Zona, zona);
  // The zone starts from its default and is then read from the text, so this range check is what
  // stops an unusable zone field before the conversion.
  if (u.Zona.Numero < 1 || u.Zona.Numero > 60) return false;
  // Undoes the second false northing that Campos adds: 19,999,000 in the line becomes the stored
  // 9,999,000, which is 1000 m south of the equator.
  if (u.Zona.Es_Sur()) u.y -= Falso_Norte_Sur;
  return Asigna_UTM(u);
}

// ---------------------------------------------------------------- binary

bool TPuntoCoord::Lee_Binario(TFicheroQOR& f, bool geografico) {
  if (geografico) {
    TPuntoGrados g;
    if (!g.Lee_Binario(f)) return false;
    Asigna_Grados(g);
    return true;
  }
  TPuntoUTM u;
  if (!u.Lee_Binario(f)) return false;
  return Asigna_UTM(u);
}

bool TPuntoCoord::Graba_Binario(TFicheroQOR& f, bool geografico) const {
  // No marker for the chosen form is written here, so whoever reads the record must pass the same
  // flag.
  if (geografico) {
    TPuntoGrados g;
    A_Grados(g);
    return g.Graba_Binario(f);
  }
  TPuntoUTM u;
  A_UTM(u);
  u.Altitud = Altitud;
  return u.Graba_Binario(f);
}

// ---------------------------------------------------------------- TPuntoCoordProy

double Norte_Desde_Ecuador(const TPuntoCoordProy& p) { return Norte_Verdadero(p.Y(), p.Zona); }

void TPuntoCoordProy::Asigna_TPuntoGrados(const TPuntoGrados& g) {
  Coord.Longitud = g.x;
  Coord.Latitud = g.y;
  Coord.Altitud = static_cast<float>(g.Altitud);
  Proyeccion = 1;
}

void TPuntoCoordProy::Asigna_UTM(const TPuntoUTM& u) {
  Proyeccion = 0;
  // For projection 0 the longitude field holds the easting and the latitude field the northing,
  // both in metres.
  Coord.Longitud = u.x;
  Coord.Latitud = u.y;
  Zona = u.Zona;
  Coord.Altitud = u.Altitud;
}

bool TPuntoCoordProy::Asigna_Zona(const TZonaUTM& zona, bool convertir) {
  // Without conversion the zone is merely relabelled and x and y stay, so the point then denotes
  // another place. With conversion the point ends up in UTM whatever its projection was.
  if (!convertir) {
    Zona = zona;
    return true;
  }
  TPuntoUTM u;
  if (!A_UTM(u, -1)) return false;
  if (!u.Cambia_Zona(zona)) return false;
  Asigna_UTM(u);
  return true;
}

bool TPuntoCoordProy::Es_Valida() const {
  if (Proyeccion == 1) return Coord.Es_Valida();
  // Outside degrees, x and y both within 0.001 of zero mark an undefined point; one larger
  // coordinate is enough to make it valid.
  return std::fabs(X()) > 0.001 || std::fabs(Y()) > 0.001;
}

bool TPuntoCoordProy::Calcula_Grados(TPuntoGrados& g, int datum) const {
  if (Proyeccion == 1) {
    g.x = X();
    g.y = Y();
  } else if (Proyeccion == 0) {
    TPuntoUTM u(X(), Y(), Zona, Coord.Altitud);
    DString error;
    if (!TM_a_Grados(u, g, datum, datum, error)) return false;
  } else {
    const TProyeccionVirtual* p = Lista_Proyecciones.Busca_Numero(Proyeccion);
    if (!p) return false;
    try {
      // The height goes in as 0 because the altitude is copied separately below, the same way for
      // all three kinds of projection.
      if (!p->Proyeccion_a_Grados(vector3D(X(), Y(), 0), g, datum)) return false;
    } catch (const std::exception&) {
      return false;
    } catch (const char*) {
      return false;
    }
  }
  g.Altitud = Coord.Altitud;
  return true;
}

void TPuntoCoordProy::Coord_Grados(TPuntoCoord& out) const {
  if (Proyeccion == 1) {
    out = Coord;
    return;
  }
  // Converts a copy, so this point keeps its own projection.
  TPuntoCoordProy c(*this);
  c.Cambia_Proyeccion(1, true, -1);
  out = c.Coord;
}

bool TPuntoCoordProy::A_UTM(TPuntoUTM& u, int datum) const {
  // Already UTM: the values and zone are copied as stored, without using the datum.
  if (Proyeccion == 0) {
    u.x = X();
    u.y = Y();
    u.Altitud = Coord.Altitud;
    u.Zona = Zona;
    return true;
  }
  TPuntoGrados g;
  if (!Calcula_Grados(g, datum)) return false;
  DString error;
  return Grados_a_UTM(g, u, datum, datum, error);
}

bool TPuntoCoordProy::Cambia_Proyeccion(int proyeccion, bool convertir, int datum) {
  // Only the label changes here; x and y keep their numbers. This suits a caller that has set, or
  // is about to set, coordinates of the new projection.
  if (!convertir) {
    Proyeccion = static_cast<int8_t>(proyeccion);
    return true;
  }
  if (proyeccion == Proyeccion) return true;
  TPuntoGrados g;
  if (!Calcula_Grados(g, -1)) return false;
  if (proyeccion == 0) {
    TPuntoUTM u;
    if (!A_UTM(u, datum)) return false;
    Coord.Longitud = u.x;
    Coord.Latitud = u.y;
    Zona = u.Zona;
  } else if (proyeccion == 1) {
    Coord.Longitud = g.x;
    Coord.Latitud = g.y;
  } else {
    // With no prototype of that number, x and y stay 0, which Es_Valida treats as undefined.
    double x = 0, y = 0;
    if (const TProyeccionVirtual* p = Lista_Proyecciones.Busca_Numero(proyeccion)) {
      vector3D xyz(0, 0, 0);
      try {
        if (!p->Grados_a_Proyeccion(g, xyz, datum)) return false;
      } catch (const std::exception&) {
        return false;
      } catch (const char*) {
        return false;
      }
      x = xyz.x;
      y = xyz.y;
    }
    Coord.Longitud = x;
    Coord.Latitud = y;
  }
  // Set last, so every failed conversion above leaves the old number with the old coordinates. It
  // is kept in eight bits, so projection numbers must lie between -128 and 127.
  Proyeccion = static_cast<int8_t>(proyeccion);
  return true;
}

void TPuntoCoordProy::Cambia_Datum(int de, int a) {
  if (de == a) return;
  int proyeccion = Proyeccion;
  TPuntoGrados g;
  // Positions within 0.1 degrees of a pole are left alone, as in TPuntoCoord::Cambia_Datum.
  if (!Calcula_Grados(g, de) || std::fabs(g.y) > 89.9) return;
  DString error;
  if (!Transforma_Grados_Datum(g, de, a, error)) return;
  TPuntoCoordProy p(*this);
  // The shifted position is stored as degrees first. Degrees are read back without using a datum,
  // so the new datum affects only the return to the original projection. All this happens in a
  // copy, and a failure leaves the point unchanged.
  p.Asigna_TPuntoGrados(g);
  if (!p.Cambia_Proyeccion(proyeccion, true, a)) return;
  *this = p;
}

void TPuntoCoordProy::Limita() {
  if (Proyeccion == 0) {
    // The limit is on the distance from the equator: a southern point near the
    // equator has a stored northing close to 10,000,000 and is no pole.
    double n = Norte_Verdadero(Y(), Zona);
    // Lands one metre inside the limit, so a repeated call changes nothing more. The limit is put
    // back into the stored form of the point's own hemisphere.
    if (n > Max_Norte_UTM) Pon_Y(Norte_En_Hemisferio(Max_Norte_UTM - 1, Zona));
    if (n < -Max_Norte_UTM) Pon_Y(Norte_En_Hemisferio(-(Max_Norte_UTM - 1), Zona));
  } else if (Proyeccion == 1) {
    Coord.Limita_Latitud();
  }
}

int TPuntoCoordProy::Compara_X(const TPuntoCoordProy& o) const {
  if (Proyeccion == 1 && o.Proyeccion == 1) return Compara_Num(X(), o.X());
  // Only the other point is in degrees, so this one is converted and longitudes are compared.
  if (o.Proyeccion == 1) {
    TPuntoCoordProy c(*this);
    c.Cambia_Proyeccion(1, true, -1);
    return Compara_Num(c.X(), o.X());
  }
  if (Proyeccion == o.Proyeccion && Proyeccion != 0) return Compara_Num(X(), o.X());
  // Reached by two UTM points and by other mixed pairs. Eastings repeat in every zone, so the
  // comparison takes whole UTM points rather than x alone.
  TPuntoUTM a, b;
  A_UTM(a, -1);
  o.A_UTM(b, -1);
  return a.Compara(b);
}

int TPuntoCoordProy::Compara_Y(const TPuntoCoordProy& o) const {
  // Equal projections other than UTM compare directly; for two points in degrees that means their
  // latitudes.
  if (Proyeccion == o.Proyeccion && Proyeccion != 0) return Compara_Num(Y(), o.Y());
  TPuntoUTM a, b;
  A_UTM(a, -1);
  o.A_UTM(b, -1);
  // Northings of both hemispheres compare by their distance from the equator.
  return Compara_Num(Norte_Verdadero(a.y, a.Zona), Norte_Verdadero(b.y, b.Zona));
}

TPuntoCoordProy TPuntoCoordProy::Extremo_X(const TPuntoCoordProy& p, const TPuntoCoordProy& q0, bool maximo) {
  TPuntoCoordProy q(q0);
  // The result is always in the projection of p; if q can't be brought into it, p wins by default.
  if (q.Proyeccion != p.Proyeccion && !q.Cambia_Proyeccion(p.Proyeccion, true, -1)) return p;
  if (p.Proyeccion != 0) {
    bool q_gana = maximo ? q.X() > p.X() : q.X() < p.X();
    return q_gana ? q : p;
  }
  int c = TPuntoUTM(p.X(), p.Y(), p.Zona).Compara(TPuntoUTM(q.X(), q.Y(), q.Zona));
  // The comparisons are strict, so p is kept on a tie.
  bool q_gana = maximo ? c < 0 : c > 0;
  TPuntoCoordProy r(p);
  r.Proyeccion = 0;
  if (q_gana) {
    // Easting and zone number travel together, as an easting means nothing without its zone. The
    // northing and zone letter stay those of p, so the result may be a mix of both points.
    r.Pon_X(q.X());
    r.Zona.Numero = q.Zona.Numero;
  }
  return r;
}

TPuntoCoordProy TPuntoCoordProy::Minimo_X(const TPuntoCoordProy& p, const TPuntoCoordProy& q) {
  return Extremo_X(p, q, false);
}

TPuntoCoordProy TPuntoCoordProy::Maximo_X(const TPuntoCoordProy& p, const TPuntoCoordProy& q) {
  return Extremo_X(p, q, true);
}

double TPuntoCoordProy::Extremo_Y(const TPuntoCoordProy& p, const TPuntoCoordProy& q0, bool maximo) {
  TPuntoCoordProy q(q0);
  if (q.Proyeccion != p.Proyeccion && !q.Cambia_Proyeccion(p.Proyeccion, true, -1)) return p.Y();
  if (p.Proyeccion != 0) return maximo ? std::fmax(p.Y(), q.Y()) : std::fmin(p.Y(), q.Y());
  // Both northings are taken from the equator first, since stored values of opposite hemispheres
  // can't be compared.
  double a = Norte_Desde_Ecuador(p), b = Norte_Desde_Ecuador(q);
  double n = maximo ? std::fmax(a, b) : std::fmin(a, b);
  // The answer is expressed for the hemisphere of p. With p southern at 9,999,000 and q northern
  // at 500, the distances are -1000 and 500; the maximum comes back as 10,000,500 and the minimum
  // as 9,999,000.
  return Norte_En_Hemisferio(n, p.Zona);
}

// The returned number is only meaningful with the projection and zone letter of p, so swapping the
// arguments can change it.
double TPuntoCoordProy::Minimo_Y(const TPuntoCoordProy& p, const TPuntoCoordProy& q) {
  return Extremo_Y(p, q, false);
}

double TPuntoCoordProy::Maximo_Y(const TPuntoCoordProy& p, const TPuntoCoordProy& q) {
  return Extremo_Y(p, q, true);
}
