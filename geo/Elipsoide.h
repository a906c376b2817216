#pragma once
// Transverse Mercator on a datum's ellipsoid and the UTM conversions built on
// it. The meridian arc, radii and footpoint latitude are the classic series
// (e⁶ in the arc, n⁴ in the footpoint latitude); the forward and inverse
// conversions use Krüger's series in n to n⁶, exact to the millimetre
// thousands of kilometres from the central meridian. Datums are indices into
// the global list; -1 means the configured datum.
#include <cstddef>

#include "Dstring.h"

class TPuntoGrados;
class TPuntoUTM;
struct TZonaUTM;

// The parameters of one transverse Mercator conversion, in this order.
struct ParametrosTM {
  double Meridiano_Central = 0;  // degrees
  double Latitud_Origen = 0;     // degrees
  double Falso_Norte = 0;        // metres added to y
  double Falso_Este = 0;         // metres added to x
  double Factor_Escala = 1;      // k0 on the central meridian
};

// Latitudes in radians.
double Arco_Meridiano(double latitud, int datum);
bool Radio_Normal(double latitud, int datum, double& radio);
double Latitud_Rectificada(double arco, int datum);
double Latitud_Pie(double mu, int datum);
bool Serie_TM_Directa(const TPuntoGrados& g, double& x, double& y, int datum, const ParametrosTM& p);
bool Serie_TM_Inversa(double x, double y, TPuntoGrados& g, int datum, const ParametrosTM& p);
// Many points of one datum under one set of parameters, as Serie_TM_Directa
// each (strides in bytes); ok[i] tells whether point i converted. The number
// converted.
size_t Serie_TM_Directa_Lote(int datum, const ParametrosTM& p, const double* lon, const double* lat,
                             size_t paso_entrada, double* x, double* y, size_t paso_salida, size_t n, bool* ok);

void Parametros_UTM(ParametrosTM& p, const TZonaUTM& zona);
// The zone of a longitude (1-60).
int Zona_Por_Longitud(double longitud);

// Degrees in datum origen to UTM in datum destino, in the given zone or in the
// zone of the position.
bool Grados_a_UTM(const TPuntoGrados& g, TPuntoUTM& u, int origen, int destino, DString& error,
                  const TZonaUTM* zona = nullptr);
bool TM_a_Grados(const TPuntoUTM& u, TPuntoGrados& g, int origen, int destino, DString& error);
bool UTM_Cambia_Datum(TPuntoUTM& u, int origen, int destino, DString& error);
bool UTM_Cambia_Zona(TPuntoUTM& u, const TZonaUTM& zona, DString& error);

// The largest distance from the equator, in metres, that a UTM northing may have.
inline constexpr double Max_Norte_UTM = 9886785;
