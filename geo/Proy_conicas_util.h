#pragma once
// Set-up shared by the sources of the conic projections (Lambert, Albers);
// not for use outside geo/.
#include <algorithm>

#include "Datums.h"
#include "Proyecciones.h"
#include "Rect_coord.h"

namespace conicas {

inline constexpr double Pi = 3.141592653589793;
inline double Rad(double g) { return g * Pi * (1.0 / 180); }
inline double Deg(double r) { return r * 180 * (1.0 / Pi); }

inline double Campo(const Vector<DString>& campos, int i) { return campos.Elem_Const(i).Real(); }

// The datum record of an index (negative = configured); null when the list
// has none such.
inline const TDatum* Datum_De(int datum) {
  try {
    return &Lista_Datums.Datum(datum < 0 ? -1 : datum);
  } catch (...) {
    return nullptr;
  }
}

inline void Escribe(DString& texto, double v) { texto.Anade_Real(v).Anade_Caracter(','); }

// Limits a rectangle to 45 degrees either side of the mean standard parallel.
inline void Limita_Banda(TRectCoord& r, double std1, double std2) {
  double mid = (std1 + std2) / 2;
  r.Limita_Latitud(std::max(mid - 45, -90.0), std::min(mid + 45, 90.0));
}

// The six parameters of a cone on two standard parallels, for any projection
// with the members Paralelo_1, Paralelo_2, Latitud_Origen, Longitud_Origen,
// Falso_Este and Falso_Norte (degrees and metres), in their stored order.
template <class P>
void Pon_Parametros_Cono(P& p, double std1, double std2, double lat0, double lon0, double fe, double fn) {
  p.Paralelo_1 = std1;
  p.Paralelo_2 = std2;
  p.Latitud_Origen = lat0;
  p.Longitud_Origen = lon0;
  p.Falso_Este = fe;
  p.Falso_Norte = fn;
}

template <class P>
void Copia_Parametros_Cono(P& p, const P& o) {
  Pon_Parametros_Cono(p, o.Paralelo_1, o.Paralelo_2, o.Latitud_Origen, o.Longitud_Origen, o.Falso_Este,
                      o.Falso_Norte);
}

template <class P>
void Escribe_Parametros_Cono(DString& texto, const P& p) {
  for (double v : {p.Paralelo_1, p.Paralelo_2, p.Latitud_Origen, p.Longitud_Origen, p.Falso_Este, p.Falso_Norte})
    Escribe(texto, v);
}

// Fields 1 to 6 of a stored line; false when it has fewer.
template <class P>
bool Lee_Parametros_Cono(const Vector<DString>& campos, P& p) {
  if (campos.Num_Elems() < 7) return false;
  Pon_Parametros_Cono(p, Campo(campos, 1), Campo(campos, 2), Campo(campos, 3), Campo(campos, 4),
                      Campo(campos, 5), Campo(campos, 6));
  return true;
}

template <class P>
void Anyade_Parametros_Cono(TParamsProy& params, P& p) {
  params.Anyade_Angulo(&p.Paralelo_1, "Lat Standard 1", 1);
  params.Anyade_Angulo(&p.Paralelo_2, "Lat Standard 2", 1);
  params.Anyade_Angulo(&p.Latitud_Origen, "Origin Lat:", 1);
  params.Anyade_Angulo(&p.Longitud_Origen, "Origin Lon:", 0);
  params.Anyade_Real(&p.Falso_Este, "False Easting");
  params.Anyade_Real(&p.Falso_Norte, "False Northing");
}

// A copy with the same parameters, its constants computed again.
template <class P>
TProyeccionVirtual* Clona_Cono(const P& o) {
  auto* c = new P;
  Copia_Parametros_Cono(*c, o);
  c->Precalcula();
  return c;
}

}  // namespace conicas
