// Reshaping a polyline: vertex moves, inserts and deletions, freehand
// redraws, polygon set operations on areas, and the arc, helix and triangle
// generators.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Datums.h"
#include "Geodesica.h"
#include "Idc_senderix.h"
#include "Poligonos_clip.h"
#include "Polilineas.h"
#include "Proyecciones.h"

namespace {

// Nine degrees a step gives a full circle 41 vertices: 0, 9 and so on to 351, then the end point.
constexpr double Paso_Arco = 0.15707963267948966;  // 9 degrees
constexpr double Grados_A_Radianes = 0.017453292519943295;
constexpr double Radianes_A_Grados = 57.29577951308232;
// A helix beyond this many vertices is refused rather than exhausting memory.
constexpr int64_t Max_Vertices_Tornillo = 10000000;

// A new vertex of a kilometre-point line carries no kilometre value.
TPuntoCoord Nuevo_Vertice(const TPolilineaCoords& pl, TPuntoCoord c) {
  if (pl.Tipo_Dato_Aux == AUX_PK) c.Valor_Punto = -1.0f;
  return c;
}

// Vertices [desde, hasta) give way to the new ones. The block stays
// contiguous, and the ring counts follow: removed vertices leave their ring,
// new ones join the ring of the vertex before them (the first ring at the
// front); rings left empty go, and a single ring means no part list.
void Sustituye(TPolilineaCoords& pl, int desde, int hasta, const std::vector<TPuntoCoord>& nuevos) {
  const int n = pl.Num_Puntos();
  // Clamping turns a reversed range into a plain insertion: Crea_Tornillo with two neighbouring
  // vertices 4 and 5 passes [5, 5), and with c equal to d it passes [5, 4), which becomes [5, 5).
  desde = std::clamp(desde, 0, n);
  hasta = std::clamp(hasta, desde, n);
  if (pl.Partes && !pl.Partes->empty()) {
    const std::vector<int>& viejas = *pl.Partes;
    std::vector<int> cuentas(viejas.size(), 0);
    // Vertices the ring counts do not reach belong to the last ring, the same reading
    // A_Poligono_GPC uses.
    std::vector<int> parte(static_cast<size_t>(n), int(viejas.size()) - 1);
    int i = 0;
    for (size_t k = 0; k < viejas.size(); ++k)
      for (int c = 0; c < viejas[k] && i < n; ++c) parte[size_t(i++)] = int(k);
    for (int v = 0; v < n; ++v)
      if (v < desde || v >= hasta) ++cuentas[size_t(parte[size_t(v)])];
    // Rings {4, 5} with [3, 6) giving way to two new vertices: 3 and 3 remain, vertex 2 lies in
    // the first ring, so the counts become {5, 3}, which add up to the 8 vertices now held.
    cuentas[size_t(desde > 0 ? parte[size_t(desde - 1)] : 0)] += int(nuevos.size());
    cuentas.erase(std::remove(cuentas.begin(), cuentas.end(), 0), cuentas.end());
    // The reference viejas names the vector being replaced here, so it must not be read after this
    // point.
    if (cuentas.size() > 1)
      *pl.Partes = std::move(cuentas);
    else
      pl.Partes.reset();
  }
  // The new block is filled from the old one, so the old one has to stay intact until the swap.
  VectorQ<TPuntoCoord> v(0, 0, true);
  v.Reserva(n - (hasta - desde) + int(nuevos.size()), true);
  for (int k = 0; k < desde; ++k) v.Nuevo_Elem() = pl.Punto(k);
  for (const TPuntoCoord& c : nuevos) v.Nuevo_Elem() = Nuevo_Vertice(pl, c);
  for (int k = hasta; k < n; ++k) v.Nuevo_Elem() = pl.Punto(k);
  std::swap(pl.Puntos, v);
  // The projected points no longer match the vertices one to one; callers that need them must run
  // Proyecta again.
  pl.Puntos_Proy.clear();
}

const TProyeccionVirtual* Proyeccion_De(IDCcoord& dc) {
  const TProyeccion* h = dc.Get_Proyeccion();
  return h ? h->Proyeccion() : nullptr;
}

// The ellipsoid of the datum coordinates are held in; none before the datums
// are read.
const TDatum* Datum_Configurado() {
  if (Lista_Datums.Num_Datums() == 0) return nullptr;
  try {
    // Index -1 asks for the configured datum. A failure becomes null, which sends the arc
    // generators to their fallback through Desplaza.
    return &Lista_Datums.Datum(-1);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------- vertices

bool TPolilineaCoords::Mueve_a(const TPuntoCoord& c, int vertice, const TProyeccionVirtual* p) {
  // Only position and altitude are taken from c; the other data of the vertex stay as they were.
  if (vertice < 0 || vertice >= Num_Puntos()) return false;
  TPuntoCoord& v = Punto(vertice);
  v.Longitud = c.Longitud;
  v.Latitud = c.Latitud;
  v.Altitud = c.Altitud;
  Marca_Modificado();
  if (p) Proyecta(p);
  return true;
}

// On entry indice is the vertex to insert after, -1 for the front, or -2 to let the nearest
// segment decide; on success it comes back as the index of the new vertex. An empty line takes the
// point whatever the index.
bool TPolilineaCoords::Inserta_Punto(const TPuntoCoord& coord, int& indice, const TProyeccion* proyeccion,
                                     DString& error) {
  error.Vacia();
  const TProyeccionVirtual* p = proyeccion ? proyeccion->Proyeccion() : nullptr;
  const int n = Num_Puntos();
  if (n == 0) {
    Sustituye(*this, 0, 0, {coord});
    indice = 0;
    Marca_Modificado();
    Proyecta(p);
    return true;
  }
  if (Tipo_Polilinea == POLIL_PUNTO) return false;
  if (indice == -2) {
    int segmento = -1;
    // Without a segment to attach to, nothing has been changed yet and the call can simply fail.
    if (!Proyecta_Punto(coord, segmento, p, nullptr) || segmento < 0) return false;
    // The closing segment of a ring counts from the last vertex.
    indice = std::min(segmento, n - 1);
  }
  // Past the last vertex there is nowhere to put it.
  if (indice < -1 || indice >= n) return false;
  const int dado = indice;
  Sustituye(*this, dado + 1, dado + 1, {coord});
  // The second vertex of an area closes its ring at once: A, B becomes A, B, A. Later insertions
  // then fall between the ends and the ring stays closed.
  if (Tipo_Polilinea == POLIL_AREA && Num_Puntos() == 2) Sustituye(*this, 2, 2, {Punto(0)});
  indice = dado + 1;
  Marca_Modificado();
  Proyecta(p);
  return indice > 0;
}

bool TPolilineaCoords::Borra_Vertice(int indice) {
  if (indice < 0 || indice >= Num_Puntos()) return false;
  int otro = -1;
  if (Limite_Parte(indice, otro)) return false;
  // Sustituye also empties the projected points and nothing here rebuilds them, so projecting
  // again is left to the caller.
  Sustituye(*this, indice, indice + 1, {});
  Marca_Modificado();
  return true;
}

// ---------------------------------------------------------------- freehand strokes

void TPolilineaCoords::Edita_Trazo(const std::vector<vector3D>& trazo, IDCcoord& dc, int a, const TPointIG& pixel,
                                   int operacion) {
  const TProyeccionVirtual* p = Proyeccion_De(dc);
  // An area treats the stroke as a closed ring and combines it with its own polygon; other kinds
  // splice the stroke in between vertices. Without a projection an area cannot be edited.
  if (Tipo_Polilinea == POLIL_AREA) {
    if (p == nullptr) return;
    std::vector<vector2D> anillo;
    for (const vector3D& t : trazo) {
      TPuntoCoord c;
      vector2D xy;
      if (dc.Pixel_a_Coord(TPointIG(int32_t(t.x), int32_t(t.y)), c) && Proyecta_Coord(p, c, xy))
        anillo.push_back(xy);
    }
    if (anillo.empty()) return;
    Tgpc_polygon area, figura;
    A_Poligono_GPC(area, p);
    const int cuenta = int(anillo.size());
    figura.Reserva(1, &cuenta);
    for (int j = 0; j < cuenta; ++j) figura.Pon_Vertice(0, j, anillo[size_t(j)]);
    // Operation 1 cuts the stroke out of the area, 2 keeps only what both share, and other values
    // join them.
    const int codigo = operacion == 1 ? CLIP_DIFFERENCE : operacion == 2 ? CLIP_INTERSECTION : CLIP_UNION;
    Tgpc_polygon::Opera(codigo, area, figura, area);
    De_Poligono_GPC(area, p);
    Marca_Modificado();
    Proyecta(p, dc.Coordenadas_Planas);
    return;
  }

  const int n = Num_Puntos();
  // The stroke has to start on an existing vertex, or at -1 when the line is still empty.
  if (!(a >= 0 && a < n) && !(n == 0 && a == -1)) return;
  // b is the vertex under the pixel where the stroke ends, or -1 when it ends in the open.
  int b = -1;
  if (n > 0) {
    int ha = -1, hb = -1, segmento = -1;
    if (Busca_Vertice_Pixel(pixel, ha, hb, dc, segmento) && hb >= 0) b = hb;
  }
  if (b == a && a >= 0) return;

  std::vector<vector3D> t(trazo);
  int desde, hasta;  // the stretch replaced, [desde, hasta)
  // Drawn outwards from the first vertex, the stroke extends the line at its front. It is reversed
  // so that its far end becomes the new first vertex.
  if (a == 0 && b < 0) {
    std::reverse(t.begin(), t.end());
    desde = hasta = 0;
  } else if (b >= 0) {
    int s = a, e = b;
    // A stroke drawn against the line's direction is turned round first. From a = 7 to b = 3 the
    // stretch replaced is [4, 7), and vertices 3 and 7 both stay.
    if (b < a) {
      std::reverse(t.begin(), t.end());
      s = b;
      e = a;
    }
    desde = s + 1;
    hasta = e;
  } else {
    // With no vertex at the far end nothing is removed; the points go in right after a, or at
    // index 0 of an empty line.
    desde = hasta = a + 1;
  }

  std::vector<TPuntoCoord> nuevos;
  // A position far off the screen makes the first stroke point pass the spacing test when there is
  // no earlier vertex to measure from.
  TPointIG previo(-1000, -1000);
  if (desde > 0 && !dc.Coord_a_Pixel(Punto(desde - 1), previo)) previo = TPointIG(-1000, -1000);
  for (const vector3D& q : t) {
    const TPointIG px(int32_t(q.x), int32_t(q.y));
    // Points within a Manhattan distance of 10 pixels of the last one kept are thinned out: from
    // (100, 100), (106, 104) is dropped and (107, 104) is kept.
    if (std::abs(px.x - previo.x) + std::abs(px.y - previo.y) <= 10) continue;
    TPuntoCoord c;
    if (!dc.Pixel_a_Coord(px, c)) continue;
    c.Altitud = float(q.z);
    nuevos.push_back(c);
    // Spacing is measured from where the stored coordinate lands on the screen, with the raw pixel
    // as the fallback.
    if (!dc.Coord_a_Pixel(c, previo)) previo = px;
  }
  Sustituye(*this, desde, hasta, nuevos);
  Marca_Modificado();
  Proyecta(p, dc.Coordenadas_Planas);
}

// ---------------------------------------------------------------- polygons

bool TPolilineaCoords::A_Poligono_GPC(Tgpc_polygon& poligono, const TProyeccionVirtual* p) {
  const int n = Num_Puntos();
  std::vector<int> partes;
  if (Partes && !Partes->empty())
    partes = *Partes;
  else if (n > 0)
    partes.push_back(n);
  // A vertex that cannot be projected makes the result false, yet the polygon is still built from
  // the others. Crea_Agujero gives up in that case, while Edita_Trazo goes on with what there is.
  bool ok = p != nullptr;
  std::vector<std::vector<vector2D>> anillos;
  int i = 0;
  for (size_t k = 0; k < partes.size() && i < n; ++k) {
    // Counts that run past the vertices end at the last one; the last ring
    // takes any vertex the counts leave over.
    const int fin = k + 1 == partes.size() ? n : std::min(n, i + std::max(partes[k], 0));
    std::vector<vector2D> anillo;
    for (; i < fin; ++i) {
      vector2D xy;
      if (p && Proyecta_Coord(p, Punto(i), xy))
        anillo.push_back(xy);
      else
        ok = false;
    }
    if (!anillo.empty()) anillos.push_back(std::move(anillo));
  }
  // Reserva needs the size of each ring before any vertex is set, so the rings are gathered first;
  // empty ones have already been left out.
  std::vector<int> cuentas;
  for (const auto& a : anillos) cuentas.push_back(int(a.size()));
  poligono.Reserva(int(cuentas.size()), cuentas.data());
  for (size_t k = 0; k < anillos.size(); ++k)
    for (size_t j = 0; j < anillos[k].size(); ++j) poligono.Pon_Vertice(int(k), int(j), anillos[k][j]);
  return ok;
}

// Replaces the vertices with the polygon's contours, one ring each. The polygon holds only x and
// y, so the altitudes of the old vertices are lost. An empty polygon, or one with no convertible
// vertex, leaves the line as it was.
void TPolilineaCoords::De_Poligono_GPC(const Tgpc_polygon& poligono, const TProyeccionVirtual* p) {
  if (poligono.Num_Contornos() == 0 || p == nullptr) return;
  std::vector<TPuntoCoord> puntos;
  std::vector<int> cuentas;
  for (int k = 0; k < poligono.Num_Contornos(); ++k) {
    const int m = poligono.Num_Vertices(k);
    vector2D primero, ultimo;
    int cuenta = 0;
    for (int j = 0; j < m; ++j) {
      vector2D xy;
      poligono.Vertice(k, j, xy);
      TPuntoCoord c;
      if (!p->Proyeccion_a_Coord(vector3D(xy.x, xy.y, 0), c, -1)) continue;
      if (cuenta == 0) primero = xy;
      ultimo = xy;
      puntos.push_back(Nuevo_Vertice(*this, c));
      ++cuenta;
    }
    if (cuenta == 0) continue;
    // Rings are stored closed, with the first vertex repeated. A contour of 4 separate corners
    // yields 5 vertices, the fifth copied from cuenta places before the end of the list.
    if (cuenta > 1 && primero.Distancia(ultimo) > 1e-6) {
      puntos.push_back(puntos[puntos.size() - size_t(cuenta)]);
      ++cuenta;
    }
    cuentas.push_back(cuenta);
  }
  if (cuentas.empty()) return;
  // The old vertices go only once there is something to put in their place.
  Puntos.Vacia();
  Partes.reset();
  Puntos.Reserva(int(puntos.size()), true);
  for (const TPuntoCoord& c : puntos) Anyade_Punto(c);
  if (cuentas.size() > 1) Partes = std::make_unique<std::vector<int>>(std::move(cuentas));
  Puntos_Proy.clear();
}

// ---------------------------------------------------------------- generators

void TPolilineaCoords::Crea_Tornillo(int vueltas, double radio, int por_vuelta, int c, int d,
                                     const TProyeccionVirtual* p) {
  // Multiplying in 64 bits keeps large arguments from overflowing before the limits are checked.
  const int64_t total = int64_t(vueltas) * por_vuelta;
  if (total < 2 || por_vuelta < 2 || vueltas < 1 || total > Max_Vertices_Tornillo) return;
  const int n = Num_Puntos();
  if (c < 0 || d < 0 || c >= n || d >= n) return;
  if (c > d) std::swap(c, d);
  // Proyecta must run first, because the ends of the axis are read from Puntos_Proy.
  if (p == nullptr || !Proyecta(p)) return;
  const vector3D pc(Puntos_Proy[size_t(c)].x, Puntos_Proy[size_t(c)].y, Punto(c).Altitud);
  const vector3D pd(Puntos_Proy[size_t(d)].x, Puntos_Proy[size_t(d)].y, Punto(d).Altitud);
  const double f = 1.0 / double(total);
  const vector3D paso((pd.x - pc.x) * f, (pd.y - pc.y) * f, (pd.z - pc.z) * f);
  std::vector<TPuntoCoord> nuevos;
  nuevos.reserve(size_t(total));
  for (int i = 0; i < vueltas; ++i) {
    for (int j = 0; j < por_vuelta; ++j) {
      const double angulo = 2 * M_PI * j / por_vuelta;
      // The centre advances with every vertex, not once per turn. With 3 turns of 4, vertex i = 1,
      // j = 2 has m = 6 of 12: half way along the axis, at an angle of pi.
      const double m = double(int64_t(i) * por_vuelta + j);
      const vector3D centro(pc.x + m * paso.x, pc.y + m * paso.y, pc.z + m * paso.z);
      TPuntoCoord q;
      if (!p->Proyeccion_a_Coord(
              vector3D(centro.x + radio * std::cos(angulo), centro.y + radio * std::sin(angulo), 0), q, -1))
        continue;
      q.Altitud = float(centro.z);
      nuevos.push_back(q);
    }
  }
  // Vertices c and d stay as the ends of the helix; whatever lay between them is replaced.
  Sustituye(*this, c + 1, d, nuevos);
  Marca_Modificado();
  Proyecta(p);
}

// Appends the arc's vertices after those already present. Bearings are in degrees and the radius
// is in metres; equal bearings give a full circle. The caller has to project afterwards.
void TPolilineaCoords::Anade_Arco(const TPuntoCoord& centro, bool horario, double radio, double inicio,
                                  double fin, const TDatum* elipsoide) {
  // Bearings are brought into 0..360 first so an arc never turns more than
  // once, whatever numbers come in.
  inicio = std::fmod(inicio, 360.0);
  if (inicio < 0) inicio += 360.0;
  fin = std::fmod(fin, 360.0);
  if (fin < 0) fin += 360.0;
  // Clockwise from 350 to 10 the end becomes 370, giving vertices at 350, 359, 368 and 370.
  // Anticlockwise from 10 to 350 it becomes -10, giving 10, 1, -8 and -10.
  if (horario) {
    if (fin <= inicio) fin += 360;
  } else if (inicio <= fin) {
    fin -= 360;
  }
  const double s = inicio * Grados_A_Radianes, e = fin * Grados_A_Radianes;
  // Arcs are true bearings and ground distances: the points go along the
  // ellipsoid's geodesics, not the map grid's (whose scale and convergence
  // put them metres off and turn the ends).
  const TDatum* datum = elipsoide ? elipsoide : Datum_Configurado();
  auto anade = [&](double rumbo) {
    // Starting from a copy of the centre gives each vertex the centre's altitude.
    TPuntoCoord q = centro;
    double lat = 0, lon = 0;
    if (datum &&
        Geodesica_Directa(*datum, centro.Latitud, centro.Longitud, rumbo * Radianes_A_Grados, radio, lat, lon)) {
      q.Latitud = lat;
      q.Longitud = lon;
    } else {
      centro.Desplaza(q, rumbo, radio);
    }
    Anyade_Punto(Nuevo_Vertice(*this, q));
  };
  anade(s);
  // A step that lands on the end by rounding is the end itself.
  for (int i = 1;; ++i) {
    // Each bearing is computed from i rather than by repeated adding, so rounding errors do not
    // build up.
    const double b = horario ? s + i * Paso_Arco : s - i * Paso_Arco;
    if (horario ? !(b < e - 1e-9) : !(b > e + 1e-9)) break;
    anade(b);
  }
  anade(e);
  Marca_Modificado();
}

// The first point sets the radius and the start; the last one gives only a bearing, so the arc
// ends in its direction but not necessarily on it.
void TPolilineaCoords::Anade_Arco_Tres_Puntos(const TPuntoCoord& centro, bool horario, const TPuntoCoord& desde,
                                              const TPuntoCoord& hasta, const TDatum* elipsoide) {
  double radio = 0, rumbo_desde = 0, distancia_hasta = 0, rumbo_hasta = 0;
  const TDatum* datum = elipsoide ? elipsoide : Datum_Configurado();
  if (datum &&
      Geodesica_Inversa(*datum, centro.Latitud, centro.Longitud, desde.Latitud, desde.Longitud, radio, rumbo_desde) &&
      Geodesica_Inversa(*datum, centro.Latitud, centro.Longitud, hasta.Latitud, hasta.Longitud, distancia_hasta,
                        rumbo_hasta)) {
    Anade_Arco(centro, horario, radio, rumbo_desde, rumbo_hasta, datum);
    return;
  }
  // The radius is worked out afresh, since a failed geodesic attempt may already have written to
  // it.
  radio = centro.Distancia(desde, 1);
  Anade_Arco(centro, horario, radio, centro.Calcula_Rumbo(desde) * Radianes_A_Grados,
             centro.Calcula_Rumbo(hasta) * Radianes_A_Grados);
}

bool TPolilineaCoords::Crea_Agujero(const TPuntoCoord& c, IDCcoord& dc) {
  const TProyeccionVirtual* p = Proyeccion_De(dc);
  // The polygon needs at least three vertices and the centre of the hole has to lie inside it.
  if (Tipo_Polilinea != POLIL_AREA || p == nullptr || Num_Puntos() < 3 || !Contiene(c, p)) return false;
  vector2D centro;
  Tgpc_polygon area;
  if (!Proyecta_Coord(p, c, centro) || !A_Poligono_GPC(area, p)) return false;
  TRectangulo2D caja{0, 0, 0, 0};
  area.Rectangulo(caja);
  // Half the side of the square hole, taken from the shorter side of the bounding box so that the
  // hole suits narrow areas. Written as !(medio > 0), the next test rejects NaN too.
  const double medio = std::min(caja.xDer - caja.xIzq, caja.ySup - caja.yInf) * Fraccion_Agujero / 2;
  if (!(medio > 0)) return false;
  Tgpc_polygon hueco;
  hueco.Desde_Rectangulo(TRectangulo2D{centro.x - medio, centro.x + medio, centro.y + medio, centro.y - medio});
  // A square wholly inside becomes a further ring; one that reaches over the border cuts a notch
  // instead.
  Tgpc_polygon::Opera(CLIP_DIFFERENCE, area, hueco, area);
  if (area.Num_Contornos() == 0) return false;
  De_Poligono_GPC(area, p);
  Calcula_Limites();
  Marca_Modificado();
  Proyecta(p, dc.Coordenadas_Planas);
  return true;
}

// Appends a closed right triangle with legs of 1000 metres, one at bearing 0 and one at a quarter
// turn; repeating p closes the ring.
void TPolilineaCoords::Crea_Triangulo(const TPuntoCoord& p) {
  TPuntoCoord norte, este;
  p.Desplaza(norte, 0, 1000);
  p.Desplaza(este, M_PI / 2, 1000);
  for (const TPuntoCoord c : {p, norte, este, p}) Anyade_Punto(Nuevo_Vertice(*this, c));
  Calcula_Partes();
  Marca_Modificado();
}
