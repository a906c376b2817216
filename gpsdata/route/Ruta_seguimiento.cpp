// Following a route while navigating: where a fix stands along the route and
// when a waypoint counts as passed.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Config_gps.h"
#include "Geometria.h"
#include "Polilineas.h"
#include "Ruta.h"

namespace {

constexpr double kTolerancia_Tramo = 1000.0;  // metres around a leg polyline
constexpr int kVentana_Tramos = 3;            // legs searched ahead of the current one
constexpr double kImpacto_Exacto = 2.0;       // a hit this close ends the search
constexpr double kRadio_Minimo = 0.01;
constexpr double kRadio_Defecto = 400.0;
constexpr double kRadio_Paso = 20.0;          // passed whatever the side of the line
constexpr double kResincroniza = 0.1;         // share of the default radius (rule 2)
constexpr double kMarca_Alcanzada = 0.001;
constexpr double kMarca_Recta = 0.0001;
constexpr double kMarca_Tramo = 0.5;
constexpr double kTolerancia_Lado = 1e-9;

// The whole part of a route position; -1 before the start.
int Parte_Entera(double p) { return static_cast<int>(std::trunc(p)); }

double Radio_Defecto_Configurado() {
  double r = config ? config->Radio_Default_Balizas_Ruta.Valor() : kRadio_Defecto;
  return r < kRadio_Minimo ? kRadio_Defecto : r;
}

int Algoritmo_Configurado() { return config ? config->Algoritmo_Rutas.Valor() : 1; }

vector2D Perpendicular(const vector2D& v) { return {v.y, -v.x}; }

bool A_La_Derecha(const TRecta2D& r, const vector2D& q) {
  return r.direccion.Producto_Vectorial(q.Resta(r.origen)) < -kTolerancia_Lado;
}

}  // namespace

bool TRuta::Linea_Paso(int n, TRecta2D& linea) {
  const int cuenta = Num_Balizas();
  if (cuenta < 2 || n < 0 || n >= cuenta) return false;
  TPuntoUTM P;
  if (!Elem(n).Coord.A_UTM(P)) return false;
  // Neighbours are measured in P's zone, so that a leg across a zone border
  // keeps its true direction.
  auto desde_vecina = [&](int k, vector2D& v) {
    v = vector2D(0, 0);
    if (k < 0 || k >= cuenta) return true;
    TPuntoUTM Q;
    vector2D hacia;
    if (!Elem(k).Coord.A_UTM(Q) || !P.Vector(Q, hacia)) return false;
    v = hacia.Opuesto();
    return true;
  };
  vector2D a, b;
  if (!desde_vecina(n - 1, a) || !desde_vecina(n + 1, b)) return false;
  linea.origen = P;
  if (n == 0) {
    linea.direccion = Perpendicular(b);
  } else if (n == cuenta - 1) {
    linea.direccion = Perpendicular(a);
  } else {
    a.Normaliza();
    b.Normaliza();
    const double giro = std::asin(std::clamp(a.Producto_Vectorial(b), -1.0, 1.0));
    // The bisector separates the incoming leg from the outgoing one for a
    // turn either way; legs nearly in line take the perpendicular.
    linea.direccion = std::fabs(giro) >= 0.0001 ? a.Suma(b) : Perpendicular(a);
  }
  return true;
}

bool TRuta::Posicion_En_Tramos(double& p, double& s, const TPuntoCoord& c, bool& z, TPuntoCoord& punto,
                               const TProyeccionVirtual* proyeccion) {
  const int cuenta = Num_Balizas();
  const int anterior = Parte_Entera(p);
  const int inicio = p < 0 ? 0 : anterior;
  int limite = inicio + kVentana_Tramos;
  double mejor = -1;
  for (int j = inicio; j < cuenta && j < limite; ++j) {
    TPolilineaCoords* tramo = Elem(j).Tramo;
    if (!tramo) continue;
    int a = -1, b = -1, segmento = -1;
    TPuntoCoord hallado;
    double a_lo_largo = 0;
    if (!tramo->Busca_Punto_Cercano(c, a, b, segmento, kTolerancia_Tramo, &hallado, &a_lo_largo, proyeccion,
                                    BUSCA_VERTICES | BUSCA_SEGMENTOS | BUSCA_COORD | BUSCA_DISTANCIA)) {
      ++limite;
      continue;
    }
    const double d = c.Distancia(hallado, 1);
    if (z && d >= mejor) continue;
    z = true;
    p = j + kMarca_Tramo;
    s = Distancia_Hasta(j) + a_lo_largo;
    punto = hallado;
    mejor = d;
    if (d < kImpacto_Exacto) break;
  }
  // Before the start the whole part is -1, so the first hit counts as a change.
  return Parte_Entera(p) != anterior;
}

bool TRuta::Posicion_En_Ruta(double& p, double& s, const TPuntoCoord& c, bool& z, TPuntoCoord& punto,
                             const TProyeccionVirtual* proyeccion) {
  z = false;
  const int cuenta = Num_Balizas();
  if (cuenta == 0 || !c.Es_Valida()) return false;
  if (Elem(0).Tramo) return Posicion_En_Tramos(p, s, c, z, punto, proyeccion);

  const double defecto = Radio_Defecto_Configurado();
  auto radio = [&](int k) {
    const double r = k >= 0 && k < cuenta ? double(Elem(k).Radio) : 0.0;
    return r < kRadio_Minimo ? defecto : r;
  };
  const int algoritmo = Algoritmo_Configurado();
  bool resultado = false;

  if (p < 0) {
    if (c.Distancia(Elem(0).Coord, 1) >= radio(0)) {
      p = -1;
      s = -1;
    } else {
      p = kMarca_Alcanzada;
      s = kMarca_Alcanzada;
      resultado = true;
    }
  }

  if (algoritmo == 2) {
    int k = -1;
    double dk = 0;
    for (int j = 0; j < cuenta; ++j) {
      const double d = c.Distancia(Elem(j).Coord, 1);
      if (d >= 0 && (k < 0 || d < dk)) {
        k = j;
        dk = d;
      }
    }
    const int actual = Parte_Entera(p);
    if (k > 0 && dk < kResincroniza * defecto && k != actual && k != actual + 1) p = k - 1;
  }

  if (p < 0) return resultado;
  int i = Parte_Entera(p);
  if (i >= cuenta - 1) return resultado;

  const int t = i + 1;
  const double dt = c.Distancia(Elem(t).Coord, 1);
  bool sigue = true;
  // The cylinder is the target's own, also right after a start or a
  // resynchronisation moved the target.
  if (dt < radio(t)) {
    bool pasada = false;
    if (algoritmo == 0) {
      pasada = true;
      sigue = false;
    } else if (algoritmo == 1 || algoritmo == 2) {
      pasada = dt < kRadio_Paso;
      TRecta2D linea;
      TPuntoUTM previa, objetivo, fix;
      if (!pasada && Linea_Paso(t, linea) && Elem(t - 1).Coord.A_UTM(previa) && Elem(t).Coord.A_UTM(objetivo) &&
          c.A_UTM(fix) && previa.Cambia_Zona(objetivo.Zona) && fix.Cambia_Zona(objetivo.Zona))
        pasada = A_La_Derecha(linea, previa) != A_La_Derecha(linea, fix);
    }
    if (pasada) {
      p = t + kMarca_Alcanzada;
      i = t;
      s = Distancia_Hasta(t);
      resultado = true;
    }
  }

  if (sigue && Elem(i).Tramo) {
    int a = -1, b = -1, segmento = -1;
    TPuntoCoord hallado;
    double a_lo_largo = 0;
    if (Elem(i).Tramo->Busca_Punto_Cercano(c, a, b, segmento, kTolerancia_Tramo, &hallado, &a_lo_largo,
                                           proyeccion, BUSCA_SEGMENTOS | BUSCA_COORD | BUSCA_DISTANCIA) &&
        (segmento >= 0 || b >= 0)) {
      s = Distancia_Hasta(i) + a_lo_largo;
      p = i + kMarca_Tramo;
      z = true;
      punto = hallado;
      sigue = false;
    }
  }

  if (sigue) {
    // Right after a passing i = t: no length, so the fraction is 0.
    const double li = Distancia_Tramo(i, t);
    const double cubierto = std::max(0.0, li - dt);
    const double fraccion = li > 0.001 ? cubierto / li : 0.0;
    // Never past the end of the leg: only a passing moves on to the next one.
    p = i + std::min(fraccion + kMarca_Recta, 0.9999);
    s = Distancia_Hasta(i) + cubierto;
  }
  return resultado;
}
