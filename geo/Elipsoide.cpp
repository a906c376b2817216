#include "Elipsoide.h"

#include <cmath>

#include "Datums.h"
#include "Punt_grados.h"
#include "Punt_utm.h"

namespace {

constexpr double Rad = 3.141592653589793 * (1.0 / 180.0);
constexpr double Grados = 57.29577951308232;

// The meridian arc from sin φ and cos φ; the multiple angles come from the
// double-angle identities, which is much cheaper than three more sines.
double Arco(const TDatum& d, double phi, double s, double c) {
  double e2 = d.e2, e4 = e2 * e2, e6 = e4 * e2;
  double s2 = 2 * s * c, c2 = c * c - s * s;
  double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  double s6 = s4 * c2 + c4 * s2;
  return d.a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * s2 +
                (15 * e4 / 256 + 45 * e6 / 1024) * s4 - (35 * e6 / 3072) * s6);
}

double Arco(const TDatum& d, double phi) {
  if (phi == 0) return 0;
  return Arco(d, phi, std::sin(phi), std::cos(phi));
}

double Rectificada(const TDatum& d, double M) {
  double e2 = d.e2;
  return M / (d.a * (1 - e2 / 4 - 3 * e2 * e2 / 64 - 5 * e2 * e2 * e2 / 256));
}

double Pie(const TDatum& d, double mu) {
  double n = d.n, n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  double s = std::sin(mu), c = std::cos(mu);
  double s2 = 2 * s * c, c2 = c * c - s * s;
  double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  double s6 = s4 * c2 + c4 * s2;
  double s8 = 2 * s4 * c4;
  return mu + (3 * n / 2 - 27 * n3 / 32) * s2 + (21 * n2 / 16 - 55 * n4 / 32) * s4 +
         (151 * n3 / 96) * s6 + (1097 * n4 / 512) * s8;
}

bool Directa(const TDatum& d, double lon, double lat, double& x, double& y, const ParametrosTM& p) {
  double phi = lat * Rad;
  double dl = (lon - p.Meridiano_Central) * Rad;
  double s = std::sin(phi), c = std::cos(phi);
  double w = 1 - d.e2 * s * s;
  if (w < 0) return false;
  double N = d.a / std::sqrt(w);
  double A = c * dl, A2 = A * A;
  double t = s / c, T = t * t;
  double ep2 = d.ep2;
  double C = ep2 * c * c;
  double k0 = p.Factor_Escala;
  x = k0 * N * A * (1 + A2 * ((1 - T + C) / 6 + A2 * (5 - 18 * T + T * T + 72 * C - 58 * ep2) / 120)) +
      p.Falso_Este;
  double M0 = Arco(d, p.Latitud_Origen * Rad);
  y = k0 * (Arco(d, phi, s, c) - M0 +
            N * t * A2 *
                (0.5 + A2 * ((5 - T + 9 * C + 4 * C * C) / 24 +
                             A2 * (61 - 58 * T + T * T + 600 * C - 330 * ep2) / 720))) +
      p.Falso_Norte;
  return true;
}

bool Inversa(const TDatum& d, double x, double y, double& lon, double& lat, const ParametrosTM& p) {
  double k0 = p.Factor_Escala;
  double M = Arco(d, p.Latitud_Origen * Rad) + (y - p.Falso_Norte) / k0;
  double phi1 = Pie(d, Rectificada(d, M));
  double s = std::sin(phi1), c = std::cos(phi1);
  double w = 1 - d.e2 * s * s;
  if (w < 0) return false;
  double N1 = d.a / std::sqrt(w);
  double ep2 = d.ep2;
  double D = (x - p.Falso_Este) / (N1 * k0), D2 = D * D;
  double t = s / c, T1 = t * t;
  double C1 = ep2 * c * c;
  double R1 = N1 * (1 - d.e2) / w;
  double lam = p.Meridiano_Central * Rad +
               D * (1 - D2 * ((1 + 2 * T1 + C1) / 6 -
                              D2 * (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * ep2 + 24 * T1 * T1) / 120)) /
                   c;
  double phi = phi1 - (N1 * t / R1) * D2 *
                          (0.5 - D2 * ((5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * ep2) / 24 -
                                       D2 * (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * ep2 - 3 * C1 * C1) /
                                           720));
  lon = lam * Grados;
  lat = phi * Grados;
  return true;
}

}  // namespace

double Arco_Meridiano(double latitud, int datum) { return Arco(Lista_Datums.Datum(datum), latitud); }

bool Radio_Normal(double latitud, int datum, double& radio) {
  const TDatum& d = Lista_Datums.Datum(datum);
  double s = std::sin(latitud);
  double w = 1 - d.e2 * s * s;
  if (w < 0) return false;
  radio = d.a / std::sqrt(w);
  return true;
}

double Latitud_Rectificada(double arco, int datum) { return Rectificada(Lista_Datums.Datum(datum), arco); }

double Latitud_Pie(double mu, int datum) { return Pie(Lista_Datums.Datum(datum), mu); }

bool Serie_TM_Directa(const TPuntoGrados& g, double& x, double& y, int datum, const ParametrosTM& p) {
  return Directa(Lista_Datums.Datum(datum), g.x, g.y, x, y, p);
}

bool Serie_TM_Inversa(double x, double y, TPuntoGrados& g, int datum, const ParametrosTM& p) {
  double lon, lat;
  if (!Inversa(Lista_Datums.Datum(datum), x, y, lon, lat, p)) return false;
  g.x = lon;
  g.y = lat;
  return true;
}

void Parametros_UTM(ParametrosTM& p, const TZonaUTM& zona) {
  p.Meridiano_Central = zona.Numero * 6 - 183;
  p.Latitud_Origen = 0;
  p.Falso_Norte = zona.Es_Sur() ? 10000000 : 0;
  p.Falso_Este = 500000;
  p.Factor_Escala = 0.9996;
}

int Zona_Por_Longitud(double longitud) {
  int z = static_cast<int>(longitud / 6);
  if (longitud < 0) --z;
  z += 31;
  // 180 (and -180) lie on the edge of the numbering; zones run 1 to 60.
  if (z > 60) z = 60;
  if (z < 1) z = 1;
  return z;
}

bool Grados_a_UTM(const TPuntoGrados& g, TPuntoUTM& u, int origen, int destino, DString& error,
                  const TZonaUTM* zona) {
  if (origen == -1) origen = Indice_Datum_Configurado();
  if (destino == -1) destino = Indice_Datum_Configurado();
  TPuntoGrados p(g);
  if (origen != destino && !Transforma_Grados_Datum(p, origen, destino, error)) return false;
  u.Altitud = static_cast<float>(p.Altitud);
  TZonaUTM z;
  if (zona) {
    z = *zona;
  } else {
    z.Numero = static_cast<int8_t>(Zona_Por_Longitud(p.x));
    z.Letra_Por_Latitud(p.y);
  }
  ParametrosTM par;
  Parametros_UTM(par, z);
  if (!Directa(Lista_Datums.Datum(destino), p.x, p.y, u.x, u.y, par)) return false;
  u.Zona = z;
  return true;
}

bool TM_a_Grados(const TPuntoUTM& u, TPuntoGrados& g, int origen, int destino, DString& error) {
  if (origen == -1) origen = Indice_Datum_Configurado();
  if (destino == -1) destino = Indice_Datum_Configurado();
  // The limit holds for the distance from the equator, not for the northing
  // with its southern false northing.
  if (std::fabs(Norte_Verdadero(u.y, u.Zona)) > Max_Norte_UTM) {
    error = "utm.y superior a 9886785";
    return false;
  }
  g.Altitud = u.Altitud;
  ParametrosTM par;
  Parametros_UTM(par, u.Zona);
  if (!Inversa(Lista_Datums.Datum(origen), u.x, u.y, g.x, g.y, par)) {
    error = "error in TM_a_Grados";
    return false;
  }
  if (origen != destino) return Transforma_Grados_Datum(g, origen, destino, error);
  return true;
}

bool UTM_Cambia_Datum(TPuntoUTM& u, int origen, int destino, DString& error) {
  if (!Lista_Datums.Es_Indice(Indice_Datum_Configurado())) Pon_Indice_Datum_Configurado(0);
  if (origen == -1) origen = Indice_Datum_Configurado();
  if (destino == -1) destino = Indice_Datum_Configurado();
  if (origen == destino) return true;
  TPuntoGrados g;
  if (!TM_a_Grados(u, g, origen, origen, error)) return false;
  if (!Transforma_Grados_Datum(g, origen, destino, error)) return false;
  return Grados_a_UTM(g, u, destino, destino, error);
}

bool UTM_Cambia_Zona(TPuntoUTM& u, const TZonaUTM& zona, DString& error) {
  if (u.Zona.Iguales(zona)) return true;
  TPuntoGrados g;
  if (!TM_a_Grados(u, g, -1, -1, error)) return false;
  return Grados_a_UTM(g, u, -1, -1, error, &zona);
}
