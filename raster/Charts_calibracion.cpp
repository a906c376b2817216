// The transform pair of a map and every conversion between its three spaces:
// picture pixels (y down), projected coordinates of its projection and degrees
// of the configured datum. The fits work in a y-up pixel space (the working
// pixel), so that a north-up picture has no reflection.
#include <cmath>
#include <exception>

#include "Charts.h"
#include "Datums.h"
#include "Idc_senderix.h"
#include "Mapa_vectorial_interfaz.h"
#include "Punt_grados.h"
#include "Transformaciones.h"

namespace {

// Compared with what Proyeccion_Mapa.Tipo() returns, so they must follow the numbering used there.
constexpr int kUTM = 0;
constexpr int kGeografica = 1;
constexpr int kMercator = 2;
constexpr int kAutomatica = 19;

// The given coordinate in degrees of the map's datum.
bool Grados_Dados(const TPuntoCoordProy& c, int datum, TPuntoCoord& out) {
  TPuntoGrados g;
  // On failure out is left as it was.
  if (!c.Calcula_Grados(g, datum)) return false;
  out.Asigna_Grados(g);
  return true;
}

}  // namespace

bool TMapa::Calcula_Puntos_Proyectados(DString& error) { return Calcula_Puntos_Datum(Datum_Configurado_Mapas(), error); }

// Takes the calibration points from the coordinates given, in the datum of the map, to projected
// ones in the working datum, in three steps: complete a missing UTM zone, change the datum,
// project. Crea_Matriz_Transformacion uses the result, so this has to run before it. One valid
// point that fails to project fails the whole call, and at least two must succeed.
bool TMapa::Calcula_Puntos_Datum(int datum_trabajo, DString& error) {
  try {
    int usados = 0;
    for (int i = 0; i < Puntos.Num(); ++i)
      if (Puntos.Hay(i) && Puntos.Punto(i).Es_Valido()) ++usados;
    if (Puntos.Num() <= 1) return false;
    const int tipo = Proyeccion_Mapa.Tipo();
    if (tipo == kUTM || tipo == kAutomatica) {
      TZonaUTM zona;
      Proyeccion_Mapa.Zona(zona);
      // Zone 0 means not given. It is worked out from the mean of the valid points: longitudes -3
      // and -4 average -3.5, which falls in zone 30. It has to be set before any point is
      // projected below.
      if (zona.Numero == 0 && usados >= 2) {
        double lon = 0, lat = 0;
        int n = 0;
        for (int i = 0; i < Puntos.Num(); ++i) {
          if (!Puntos.Hay(i) || !Puntos.Punto(i).Es_Valido()) continue;
          TPuntoCoord g;
          if (!Grados_Dados(Puntos.Punto(i).Coordenada, Datum, g)) continue;
          lon += g.Longitud;
          lat += g.Latitud;
          ++n;
        }
        if (n > 0) {
          TPuntoUTM u;
          if (TPuntoCoord(lon / n, lat / n).A_UTM(u, Datum)) Proyeccion_Mapa.Asigna_Zona(u.Zona);
        }
      }
    }
    // Ajuste_Ejes is passed on to the fit in Crea_Matriz_Transformacion, so it must be settled
    // before the matrix is built.
    if (tipo == kGeografica && Puntos.Num() == 2) Ajuste_Ejes = true;

    // The coordinates of a flat picture are plain plane values, so no datum change applies to
    // them.
    const bool mismo_datum = Datum == datum_trabajo || Imagen_Plana;
    for (int i = 0; i < Puntos.Num(); ++i) {
      if (!Puntos.Hay(i)) continue;
      TPuntoUnion& p = Puntos.Punto(i);
      if (mismo_datum) {
        p.Coordenada_Trabajo = p.Coordenada;
      } else {
        TPuntoCoord g;
        if (Grados_Dados(p.Coordenada, Datum, g)) {
          g.Cambia_Datum(Datum, datum_trabajo);
          p.Coordenada_Trabajo.Asigna_Grados(g);
        } else {
          // A point that does not convert to degrees keeps its given coordinate; if it counts as
          // valid, the projection loop below has the last word on it.
          p.Coordenada_Trabajo = p.Coordenada;
        }
      }
    }
    // Must be set before the next loop, because Coordenada_a_Proyeccion reads this field to know
    // the datum of the points.
    datum_trabajo_ = datum_trabajo;
    int proyectados = 0;
    for (int i = 0; i < Puntos.Num(); ++i) {
      if (!Puntos.Hay(i) || !Puntos.Punto(i).Es_Valido()) continue;
      TPuntoUnion& p = Puntos.Punto(i);
      if (!Coordenada_a_Proyeccion(p.Coordenada_Trabajo, p.Proyectado)) {
        DString texto;
        Proyeccion_Mapa.Escribe_Texto(texto);
        error.Formatea("Error calculating projection point: %d  Projection: %s", i, texto.Texto());
        return false;
      }
      ++proyectados;
    }
    if (proyectados >= 2) return true;
    error = "Map with wrong calibration points";
    return false;
  } catch (const std::exception& e) {
    error.Formatea("Error calculating projection points: %s", e.what());
  } catch (...) {
    error = "Undef Error calculating projection points.";
  }
  return false;
}

// Fills in the degrees of points that were given as projected coordinates and then projects all of
// them by the common way. A map with submaps only passes the request on to them.
bool TMapa::Deriva_Coordenadas(DString& error) {
  if (Num_Submapas() > 0) {
    bool ok = true;
    for (TMapa* m : Submapas->Mapas)
      if (m) ok = m->Deriva_Coordenadas(error) && ok;
    return ok;
  }
  if (Calibracion_Proyectada) {
    for (int i = 0; i < Puntos.Num(); ++i) {
      if (!Puntos.Hay(i)) continue;
      TPuntoUnion& p = Puntos.Punto(i);
      TPuntoCoord c;
      // The inverse projection works in the datum of the map, as Coordenada is expected to be; the
      // change to the working datum comes later in Calcula_Puntos_Datum.
      if (!Proyeccion_Mapa.XY_a_Grados(p.Proyectado_Dado, c, Datum)) {
        error.Formatea("Error calculating coordinate point: %d", i);
        return false;
      }
      p.Coordenada.Asigna_Grados(c);
    }
  }
  return Calcula_Puntos_Proyectados(error);
}

void TMapa::Reinicia_Matrices() {
  // A default TMatriz3 is the identity, which Matriz_Pantalla also relies on.
  Matriz_P = TMatriz3();
  Matriz_Q = TMatriz3();
}

// Fits Matriz_P, from projected coordinates to working pixels, and its inverse Matriz_Q. The
// members change only once both are known, so after a failure the former pair is still in place
// and still matches.
bool TMapa::Crea_Matriz_Transformacion() {
  std::vector<vector2D> origen, destino;
  for (int i = 0; i < Puntos.Num(); ++i) {
    if (!Puntos.Hay(i)) continue;
    TPuntoUnion& p = Puntos.Punto(i);
    // The sign of y changes from down to up: pixel (120, 80) becomes (120, -80). It is done for
    // invalid points too, though they take no part in the fit.
    p.Pixel_Trabajo = vector2D(p.Pixel.x, -p.Pixel.y);
    if (!p.Es_Valido()) continue;
    // The offset moves the points of the fit and so ends up inside the matrix; a change to it has
    // no effect until the matrix is built again.
    origen.push_back(p.Proyectado.Suma(Offset_Calibracion));
    destino.push_back(p.Pixel_Trabajo);
  }
  const int n = int(origen.size());
  if (n < 2) return false;
  // Fitted about the centroids: projected coordinates of millions of metres
  // would otherwise cost the normal equations most of their digits.
  vector2D mo(0, 0), md(0, 0);
  for (int i = 0; i < n; ++i) {
    mo = mo.Suma(origen[size_t(i)].Divide(n));
    md = md.Suma(destino[size_t(i)].Divide(n));
  }
  for (int i = 0; i < n; ++i) {
    origen[size_t(i)] = origen[size_t(i)].Resta(mo);
    destino[size_t(i)] = destino[size_t(i)].Resta(md);
  }
  TMatriz3 centrada;
  if (!Calcula_Transformacion(n, origen.data(), destino.data(), Ajuste_Ejes, centrada)) return false;
  // Read from right to left: take away the projected centroid, apply the centred fit, add the
  // pixel centroid. A point at mo therefore lands exactly on md.
  TMatriz3 p = TMatriz3::Producto(TMatriz3::Traslacion(md), TMatriz3::Producto(centrada, TMatriz3::Traslacion(mo.Opuesto())));
  TMatriz3 q;
  if (!p.Inversa(q)) return false;
  Matriz_P = p;
  Matriz_Q = q;
  double angulo = 0;
  TMatriz3 m;
  // Reads Matriz_P, so it has to follow the assignment above. Only the angle is wanted here.
  Matriz_Pantalla(m, angulo);
  Rotacion_Base = angulo;
  return true;
}

bool TMapa::Coordenada_a_Proyeccion(const TPuntoCoordProy& c, vector2D& p) const {
  // On a flat picture the coordinate already is the plane position, and Proyeccion_a_Coordenada
  // undoes it in the same way, with x in the longitude and y in the latitude.
  if (Imagen_Plana) {
    p = vector2D(c.X(), c.Y());
    return true;
  }
  vector3D xyz(0, 0, 0);
  if (!Proyeccion_Mapa.Coord_a_Proyeccion(c, xyz, datum_trabajo_)) return false;
  p = vector2D(xyz.x, xyz.y);
  return true;
}

bool TMapa::Proyeccion_a_Coordenada(const vector2D& p, TPuntoCoordProy& c) const {
  if (Imagen_Plana) {
    c.Asigna_Grados(TPuntoCoord(p.x, p.y));
    return true;
  }
  TPuntoCoord g;
  if (!Proyeccion_Mapa.XY_a_Grados(p, g, datum_trabajo_)) return false;
  c.Asigna_Grados(g);
  return true;
}

// The matrix gives a working pixel with y up; the change of sign brings it back to the picture,
// where y goes down. Pixel_a_Proyeccion has to change the sign before its matrix instead.
vector2D TMapa::Proyeccion_a_Pixel(const vector2D& p) const {
  vector2D r = Matriz_P.Transforma_Punto(p);
  r.y = -r.y;
  return r;
}

vector3D TMapa::Pixel_a_Proyeccion(const vector2D& pixel) const {
  const vector2D r = Matriz_Q.Transforma_Punto(vector2D(pixel.x, -pixel.y));
  return vector3D(r.x, r.y, 0);
}

bool TMapa::Coordenada_a_Pixel(const TPuntoCoord& c, vector2D& pixel) const {
  vector2D p;
  if (!Coordenada_a_Proyeccion(TPuntoCoordProy(c), p)) return false;
  pixel = Proyeccion_a_Pixel(p);
  return true;
}

bool TMapa::Pixel_a_Coordenada(const vector2D& pixel, TPuntoCoord& c) const {
  const vector3D p = Pixel_a_Proyeccion(pixel);
  TPuntoCoordProy r;
  if (!Proyeccion_a_Coordenada(vector2D(p.x, p.y), r)) return false;
  c = r.Coord;
  return true;
}

// The corners run clockwise from the top left one, an order that the side test in Contiene depends
// on.
bool TMapa::Esquinas(TPuntoCoord e[4]) const {
  const vector2D px[4] = {{0, 0}, {double(Ancho), 0}, {double(Ancho), double(Alto)}, {0, double(Alto)}};
  for (int i = 0; i < 4; ++i) {
    if (!Pixel_a_Coordenada(px[i], e[i])) return false;
    // Pictures with a margin around the world run past the limits, so a longitude of -180.4
    // becomes -180. The values of a flat picture are not degrees and stay as they are.
    if (!Imagen_Plana) {
      e[i].Latitud = std::clamp(e[i].Latitud, -90.0, 90.0);
      e[i].Longitud = std::clamp(e[i].Longitud, -180.0, 180.0);
    }
  }
  return true;
}

bool TMapa::Puntos_Medios(TPuntoCoord e[4]) const {
  // Integer halves: a width of 301 gives 150.
  const double w2 = double(Ancho / 2), h2 = double(Alto / 2);
  const vector2D px[4] = {{w2, 0}, {double(Ancho), h2}, {w2, double(Alto)}, {0, h2}};
  for (int i = 0; i < 4; ++i) {
    if (!Pixel_a_Coordenada(px[i], e[i])) return false;
    e[i].Latitud = std::clamp(e[i].Latitud, -90.0, 90.0);
  }
  return true;
}

// Asks the most precise source available: the submaps, the vector data, the border and lastly the
// four picture corners. A conversion that fails or an exception counts as outside. The projection
// passed in serves the border test and the submaps; the corners use the map's own.
bool TMapa::Contiene(const TPuntoCoord& c, const TProyeccion* proyeccion) const {
  try {
    if (Num_Submapas() > 0) {
      for (TMapa* m : Submapas->Mapas)
        if (m && m->Contiene(c, proyeccion)) return true;
      return false;
    }
    if (Mapa_Vectorial) return Mapa_Vectorial->Contiene_Coord(c);
    const TProyeccion& pr = proyeccion ? *proyeccion : Proyeccion_Mapa;
    if (Poligono_Coords.Num_Puntos() > 2) {
      vector2D p;
      if (!pr.Grados_a_XY(c, p, datum_trabajo_)) return false;
      // Even-odd rule over the projected border.
      bool dentro = false;
      const int n = Poligono_Coords.Num_Puntos();
      vector2D a;
      // Starting from the last point closes the ring, so the first edge runs from there to point
      // 0.
      if (!pr.Grados_a_XY(Poligono_Coords.Punto(n - 1), a, datum_trabajo_)) return false;
      for (int i = 0; i < n; ++i) {
        vector2D b;
        if (!pr.Grados_a_XY(Poligono_Coords.Punto(i), b, datum_trabajo_)) return false;
        // The first half holds only for edges that cross the height of p, so a.y - b.y is never
        // zero in the division. For a (0,0), b (10,10) and p (2,5) the crossing is at x = 5; as 2
        // < 5, the state flips.
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) dentro = !dentro;
        a = b;
      }
      return dentro;
    }
    TPuntoCoord e[4];
    if (!Esquinas(e)) return false;
    vector2D q[4], p;
    for (int i = 0; i < 4; ++i)
      if (!Proyeccion_Mapa.Grados_a_XY(e[i], q[i], datum_trabajo_)) return false;
    if (!Proyeccion_Mapa.Grados_a_XY(c, p, datum_trabajo_)) return false;
    for (int i = 0; i < 4; ++i) {
      const vector2D borde = q[(i + 1) % 4].Resta(q[i]);
      // A side of almost no length has no direction to test against, so such a map contains
      // nothing.
      if (borde.Modulo2() < 0.00001) return false;
      // Going clockwise with y up, the inside lies to the right of each side and the cross product
      // is negative. A point exactly on a side gives 0 and counts as outside.
      if (!(borde.Producto_Vectorial(p.Resta(q[i])) < 0)) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Widens rect with the extent of the map, from the border if there is one, then the vector data,
// then the picture. An empty map adds nothing and still returns true.
bool TMapa::Anyade_Limites(TRectCoord& rect) {
  if (Esta_Vacio() && !Imagen_Plana) return true;
  if (Poligono_Coords.Num_Puntos() > 0) {
    Poligono_Coords.Anyade_Limites(rect);
    return true;
  }
  if (Mapa_Vectorial) {
    Mapa_Vectorial->Anyade_Limites(rect);
    if (rect.Valido) return true;
  }
  const vector2D px[4] = {{0, 0}, {double(Ancho), 0}, {double(Ancho), double(Alto)}, {0, double(Alto)}};
  bool alguno = false;
  for (const vector2D& v : px) {
    TPuntoCoord c;
    const bool ok = Pixel_a_Coordenada(v, c);
    if (ok || Imagen_Plana) {
      if (!Imagen_Plana) {
        c.Latitud = std::clamp(c.Latitud, -90.0, 90.0);
        c.Longitud = std::clamp(c.Longitud, -180.0, 180.0);
      }
      rect.Anyade_Punto(c);
      alguno = true;
    }
  }
  if (!alguno) return false;
  TPuntoCoord m[4];
  // In many projections the edges of the picture are curves in degrees and can reach beyond the
  // corners, so the middles of the sides are added too. If they fail, the corners alone stand.
  if (Puntos_Medios(m))
    for (const TPuntoCoord& c : m) rect.Anyade_Punto(c);
  return true;
}

void TMapa::Actualiza_Mapa_Mundo() {
  // Cleared first, so each early return leaves the map as not being of the world.
  Mapa_Mundo = false;
  const int tipo = Proyeccion_Mapa.Tipo();
  if (tipo != kGeografica && tipo != kMercator) return;
  TPuntoCoord e[4];
  if (!Esquinas(e)) return;
  bool oeste = false, este = false, sur = false, norte = false;
  // All four sides have to be reached, by any of the corners: 180 degrees each way with latitudes
  // of 85 qualifies, with latitudes of 60 it does not.
  for (const TPuntoCoord& c : e) {
    oeste |= c.Longitud < -175;
    este |= c.Longitud > 175;
    sur |= c.Latitud < -70;
    norte |= c.Latitud > 70;
  }
  Mapa_Mundo = oeste && este && sur && norte;
}

double TMapa::Pixeles_Metro_Calibracion() const {
  if (Imagen_Plana) return 1;
  // On a world map, longitudes 90 and -90 on the equator lie half a circumference apart, pi times
  // the semi-major axis. With 1800 pixels between them and an axis of 6378137 m, that is about
  // 0.00009 pixels per metre.
  if (Mapa_Mundo) {
    vector2D a, b;
    if (Coordenada_a_Pixel(TPuntoCoord(90, 0), a) && Coordenada_a_Pixel(TPuntoCoord(-90, 0), b) &&
        Lista_Datums.Num_Datums() > 0)
      return a.Resta(b).Modulo() / (M_PI * Lista_Datums.Datum(0).a);
  }
  if (!Puntos.Hay(0) || !Puntos.Hay(1)) return 1;
  const TPuntoUnion& p0 = Puntos.Punto(0);
  const TPuntoUnion& p1 = Puntos.Punto(1);
  const double d_pix = p0.Pixel.Resta(p1.Pixel).Modulo();
  // Otherwise the scale comes from the first two points: 500 pixels over 1000 projected metres
  // with scale factors of 1 gives 0.5.
  double d_proj = p0.Proyectado.Resta(p1.Proyectado).Modulo();
  double fx = 1, fy = 1;
  Proyeccion_Mapa.Factores_Escala(p0.Coordenada_Trabajo.Coord_Grados(), fx, fy);
  // The mean of the two axis factors at the first point turns the projected distance into ground
  // metres. The minimum of 1 below prevents a division by zero when both points coincide.
  if (!Mapa_Mundo) d_proj *= (fx + fy) / 2;
  if (d_proj < 1) d_proj = 1;
  const double r = d_pix / d_proj;
  return std::fabs(r) < 1e-7 ? 1 : r;
}

double TMapa::Pixeles_Metro() const {
  if (Imagen_Plana) return 1;
  // Escala is in metres per pixel, hence the reciprocal. It is used only while no picture is
  // loaded; with one, the calibration rules.
  if (!Imagen && Mapa_Vectorial && Mapa_Vectorial->Escala() > 1e-7) return 1 / Mapa_Vectorial->Escala();
  return Pixeles_Metro_Calibracion();
}

double TMapa::Metros_Pixel() const {
  if (Imagen_Plana) return 1;
  if (Mapa_Vectorial && Mapa_Vectorial->Tiene_Escala_Propia()) return Mapa_Vectorial->Escala();
  const double r = Pixeles_Metro_Calibracion();
  return r > 1e-7 ? 1 / r : r;
}

// Compares where the matrix puts each point from the third on with its working coordinate, both in
// the working datum. The mean distance is divided by the longer side of the map in metres: 20 m
// off on 4000 pixels at 0.5 pixels per metre, or 8000 m, gives 0.0025. With two points or fewer
// nothing is measured and the stored value stays.
bool TMapa::Calcula_Error_Calibracion(DString& error) {
  if (Puntos.Num() <= 2) return true;
  try {
    double suma = 0;
    int n = 0;
    for (int i = 2; i < Puntos.Num(); ++i) {
      if (!Puntos.Hay(i)) continue;
      const TPuntoUnion& p = Puntos.Punto(i);
      TPuntoCoord c;
      if (!Pixel_a_Coordenada(p.Pixel, c)) {
        error = "Error in the projection calculations. (proy=>coords)";
        return false;
      }
      TPuntoGrados a(c.Longitud, c.Latitud, 0), b;
      const TPuntoCoord w = p.Coordenada_Trabajo.Coord_Grados();
      b = TPuntoGrados(w.Longitud, w.Latitud, 0);
      suma += a.Distancia(b, 1);
      ++n;
    }
    const double ppm = Pixeles_Metro();
    const double lado = std::max(double(Ancho), double(Alto)) / (ppm > 0 ? ppm : 1);
    Error_Calibracion = n > 0 && lado > 0 ? suma / n / lado : 0;
    return true;
  } catch (...) {
    return false;
  }
}

// Gives the matrix from projected coordinates to picture pixels with y down, and the turn of the
// map: the angle between the vertical and the direction in which projected north points in working
// pixels. It is 0 for a north-up picture and positive when north leans to the left.
void TMapa::Matriz_Pantalla(TMatriz3& m, double& angulo) const {
  TMatriz3 flip;
  flip.m[4] = -1;
  m = TMatriz3::Producto(flip, Matriz_P);
  angulo = 0;
  vector2D v = Matriz_P.Transforma_Punto(vector2D(0, 1)).Resta(Matriz_P.Transforma_Punto(vector2D(0, 0)));
  const double l = v.Modulo();
  // Written as a negation so that a NaN length is caught as well as zero.
  if (!(l > 0) || !std::isfinite(l)) return;
  v = v.Divide(l);
  const double cruz = vector2D(0, 1).Producto_Vectorial(v);
  if (std::fabs(cruz) < 1) angulo = std::asin(cruz);
}

int TMapa::Punto_Calibracion_En(IDC_Senderix& dc, int distancia, const TPointIG& punto) {
  for (int i = 0; i < Puntos.Num(); ++i) {
    if (!Puntos.Hay(i)) continue;
    TPointIG d;
    if (!dc.Coord_a_Pixel(Puntos.Punto(i).Coordenada_Trabajo.Coord_Grados(), d)) continue;
    // The distance is the sum of both offsets: 3 across and 4 down count as 7, so distancia must
    // be at least 8. The first point within reach is returned, not the nearest, and -1 means none.
    if (std::abs(d.x - punto.x) + std::abs(d.y - punto.y) < distancia) return i;
  }
  return -1;
}

// Replaces the calibration with three given pairs and detaches the map from its files. Datum and
// projection are set before the points are projected, and the matrix is built last from the
// result. Taking the configured datum as that of the map means the points need no datum change.
bool TMapa::Calibra_Tres_Puntos(const TPuntoCoord c[3], const vector2D pixeles[3], const TProyeccion* proyeccion) {
  Fichero.Cadena.Vacia();
  Ajuste_Ejes = true;
  Datum = Datum_Configurado_Mapas();
  Proyeccion_Mapa.Copia(proyeccion);
  while (Puntos.Num() < 3) Puntos.Nuevo();
  for (int i = 0; i < 3; ++i) {
    Puntos.Punto(i).Coordenada.Asigna_Grados(c[i]);
    Puntos.Punto(i).Pixel = pixeles[i];
  }
  DString error;
  if (!Calcula_Puntos_Proyectados(error)) return false;
  Ancho = Alto = 299;
  Fichero_Imagen.Cadena.Vacia();
  return Crea_Matriz_Transformacion();
}
