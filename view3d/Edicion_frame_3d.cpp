/*
 * Picks and edits waypoints, route points, tracks and maps with the mouse in the 3D view.
 * TProyector_3D joins the two drawing matrices and converts between space and window pixels:
 * picking projects items and compares pixel distances, dragging turns the mouse pixel back into a
 * ray. Prepara_Proyeccion has to refresh those matrices before either is done. Selecciona leaves
 * the chosen element and point in the visor, where the commands look for them. A waypoint move
 * starts in Empieza_Mover_Waypoint, goes on through calls of Mueve_Waypoint and reaches the
 * waypoint itself only in the call with fin set.
 */
#include "Edicion_frame_3d.h"

#include <algorithm>
#include <cmath>

#include "Baliza.h"
#include "Balizas.h"
#include "Camara_frame_3d.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Control_flota.h"
#include "Deshacer.h"
#include "Dialogo_fichero.h"
#include "Frame_3d_comandas.h"
#include "Idc_3d_coords.h"
#include "Idioma_gps.h"
#include "Movingmap.h"
#include "Proyeccion.h"
#include "Ruta.h"
#include "Texturas_frame_3d.h"
#include "Unidades.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

constexpr double kPi_Edicion = 3.141592653589793;

// c = a x b, column-major 4 x 4.
void Producto(const double a[16], const double b[16], double c[16]) {
  // c is filled while a and b are still being read, so it must not be the same array as either.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + i] * b[j * 4 + k];
      c[j * 4 + i] = s;
    }
}

// The inverse by cofactors; false for a singular matrix.
bool Inversa(const double m[16], double r[16]) {
  // The cofactors are collected in a local array, so r may be the same array as m, and a failed
  // call leaves r untouched.
  double inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expansion along the first column, reusing the cofactors that make up the first row of the
  // inverse.
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // The finite test also turns away matrices holding infinities or NaN, which would otherwise pass
  // as invertible.
  if (det == 0 || !std::isfinite(det)) return false;
  for (int i = 0; i < 16; ++i) r[i] = inv[i] / det;
  return true;
}

double Punto(const vector3D& a, const vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// ---------------------------------------------------------------------------
void TProyector_3D::Pon_Matrices(const double mv[16], const double pr[16], const int vista[4], int alto) {
  // The projection stands on the left because it acts after the model view; m_ takes a point of
  // space straight to clip coordinates.
  Producto(pr, mv, m_);
  // A singular product does not make the projector invalid: Proyecta goes on working and only
  // Desproyecta refuses.
  invertible_ = Inversa(m_, inv_);
  for (int i = 0; i < 4; ++i) vista_[i] = vista[i];
  alto_ = alto;
  valido_ = true;
}

void TProyector_3D::Desde_Contexto(const IDC_3D_Coords& dc) {
  double mv[16], pr[16];
  const int vista[4] = {0, 0, dc.Ancho(), dc.Alto()};
  // In perspective the context holds the two stages apart and the perspective itself has to be
  // built here; otherwise both matrices are multiplied together and handed over as the projection.
  if (dc.Perspectiva) {
    double cargada[16], p[16] = {};
    dc.Matriz_Proyeccion.A_OpenGL(cargada);
    // gluPerspective on the loaded matrix, with the context's own aspect.
    const double aspecto = double(float(dc.Ancho()) / float(dc.Alto() > 0 ? dc.Alto() : 1));
    // Campo_Vision is the full vertical angle in degrees; dividing by 360 both halves it and
    // converts it. For 60 degrees the tangent of 30 is 0.577 and f is 1.732.
    const double f = 1.0 / std::tan(dc.Campo_Vision * kPi_Edicion / 360.0);
    const double n = dc.Plano_Cercano, l = dc.Plano_Lejano;
    p[0] = f / aspecto;
    p[5] = f;
    // Together with p[14] this sends the near plane to depth -1 and the far plane to +1.
    p[10] = (l + n) / (n - l);
    // Makes w the distance in front of the eye, the sign of which Proyecta tests.
    p[11] = -1;
    p[14] = 2 * l * n / (n - l);
    Producto(cargada, p, pr);
    dc.Matriz_Modelo_Vista.A_OpenGL(mv);
  } else {
    TMatriz4::Producto(dc.Matriz_Proyeccion, dc.Matriz_Modelo_Vista).A_OpenGL(pr);
    TMatriz4().A_OpenGL(mv);
  }
  Pon_Matrices(mv, pr, vista, dc.Alto());
}

// True means that the point has a finite place in window coordinates, not that it lies inside the
// window or between the near and far planes. Callers compare distances in pixels, so points off
// the edge do no harm.
bool TProyector_3D::Proyecta(const vector3D& p, vector2D& ventana) const {
  if (!valido_) return false;
  const double x = m_[0] * p.x + m_[4] * p.y + m_[8] * p.z + m_[12];
  const double y = m_[1] * p.x + m_[5] * p.y + m_[9] * p.z + m_[13];
  const double w = m_[3] * p.x + m_[7] * p.y + m_[11] * p.z + m_[15];
  // A point behind the eye projects mirrored: it is nowhere on the window.
  if (!(w > 0)) return false;
  // From -1..1 to pixels: with a width of 800 and x / w = 0.5 the result is 600.
  const double wx = vista_[0] + vista_[2] * (x / w + 1) * 0.5;
  const double wy = vista_[1] + vista_[3] * (y / w + 1) * 0.5;
  // OpenGL counts rows from the bottom and the mouse from the top, hence the flip: row 450 of 600
  // becomes 150.
  ventana = vector2D(wx, alto_ - wy);
  return std::isfinite(wx) && std::isfinite(wy);
}

// The reverse of Proyecta. v carries the pixel in x and y and the depth in z, 0 on the near plane
// and 1 on the far one; two depths at one pixel give a ray. p is written only on success.
bool TProyector_3D::Desproyecta(const vector3D& v, vector3D& p) const {
  if (!valido_ || !invertible_ || vista_[2] == 0 || vista_[3] == 0) return false;
  // Undoes the viewport and the flip: pixel row 150 of 600 becomes 450 from the bottom, and 450 *
  // 2 / 600 - 1 = 0.5.
  const double e[4] = {(v.x - vista_[0]) * 2 / vista_[2] - 1, ((alto_ - v.y) - vista_[1]) * 2 / vista_[3] - 1,
                       2 * v.z - 1, 1};
  double s[4];
  for (int i = 0; i < 4; ++i) s[i] = inv_[i] * e[0] + inv_[4 + i] * e[1] + inv_[8 + i] * e[2] + inv_[12 + i] * e[3];
  // A zero here stands for a point at infinity, which has no coordinates to return.
  if (s[3] == 0) return false;
  p = vector3D(s[0] / s[3], s[1] / s[3], s[2] / s[3]);
  return true;
}

// ---------------------------------------------------------------------------
bool Corte_Rayo_Plano(const vector3D& a, const vector3D& b, const vector3D& o, const vector3D& n, vector3D& p) {
  // The line through a and b is endless in both directions: t is not limited to 0..1, so a
  // crossing behind a counts too.
  const vector3D d = b - a;
  const double den = Punto(d, n);
  const double escala = std::sqrt(Punto(d, d) * Punto(n, n));
  // den is compared with the product of both lengths, so the limit is one of angle and does not
  // depend on the units. A ray of zero length or a null normal fails here as well.
  if (escala == 0 || std::fabs(den) <= 1e-6 * escala) return false;
  // t is 0 at a and 1 at b. From height 10 to height 0 with the plane at 4, t = -6 / -10 = 0.6.
  const double t = Punto(o - a, n) / den;
  p = a + d * t;
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool Punto_Recta_Cercano_Rayo(const vector3D& a, const vector3D& b, const vector3D& o, const vector3D& d,
                              vector3D& p) {
  // Finds the point of the line o + d * s that is nearest to the line through a and b. The result
  // lies on the first line, even when the two never meet.
  const vector3D v = b - a, w0 = o - a;
  const double dd = Punto(d, d), dv = Punto(d, v), vv = Punto(v, v);
  // Equals dd * vv times the squared sine of the angle between the lines, so it vanishes when they
  // are parallel.
  const double den = dd * vv - dv * dv;
  if (dd == 0 || vv == 0 || std::fabs(den) <= 1e-6 * dd * vv) return false;
  // With o = (3, 2, 0), d pointing up, a = (0, 0, 5) and v along x, dv is 0 and s = 5, which gives
  // (3, 2, 5).
  const double s = (dv * Punto(v, w0) - vv * Punto(d, w0)) / den;
  p = o + d * s;
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// An absent value falls back to the first entry and -1 is kept for an empty list: in {3, 7, 9}, 7
// gives 1 and 8 gives 0.
int Indice_Marca_Colorear(const std::vector<int>& campos, int valor) {
  for (size_t i = 0; i < campos.size(); ++i)
    if (campos[i] == valor) return int(i);
  return campos.empty() ? -1 : 0;
}

// ---------------------------------------------------------------------------
TVisor_Senderix* TEdicion_Frame_3D::Visor() const { return Nucleo.Visor; }

// Called at the start of each search or drag step, since matrices kept from an earlier one may
// belong to another camera position. An installed Lee_Matrices takes precedence over the context.
void TEdicion_Frame_3D::Prepara_Proyeccion() {
  if (Lee_Matrices)
    Lee_Matrices(Proyector);
  else
    Proyector.Desde_Contexto(Dc);
}

void TEdicion_Frame_3D::Proyecta_Coord(const TPuntoCoord& c, vector2D& w) {
  // What cannot be seen is put far outside every search radius.
  vector3D p(0, 0, 0);
  if (!Dc.Coord_a_3D(c, p) || !Proyector.Proyecta(p, w)) w = vector2D(-1e8, -1e8);
}

// Without a Terreno_Pixel function the answer is false, as for a pixel with no ground; c may be
// used only after true.
bool TEdicion_Frame_3D::Punto_Terreno(int x, int y, TPuntoCoord& c) { return Terreno_Pixel && Terreno_Pixel(x, y, c); }

// Goes through every visible route and returns the nearest point whatever its distance; the caller
// applies the radius. A negative Distancia means that nothing was found.
TEdicion_Frame_3D::TPuntoRuta TEdicion_Frame_3D::Busca_Punto_Ruta(int x, int y) {
  TPuntoRuta r;
  TVisor_Senderix* v = Visor();
  if (!v) return r;
  for (int i = v->Rutas.Primer_Indice(); i < v->Rutas.Primer_Indice() + v->Rutas.Num_Elems(); ++i) {
    // The indices may have gaps and need not start at 0, so existence is asked before each access,
    // for routes and for their points.
    if (!v->Rutas.Existe_Ruta(i)) continue;
    TRuta& ruta = v->Rutas.Ruta(i);
    if (!ruta.Es_Visible()) continue;
    for (int j = ruta.Primer_Indice(); j < ruta.Primer_Indice() + ruta.Num_Balizas(); ++j) {
      if (!ruta.Existe_Baliza(j)) continue;
      // A copy, because the next call raises the mark over the terrain and the route must keep its
      // own altitude. The raised copy is what is projected and returned.
      TPuntoCoord c = ruta.Baliza(j).Coord;
      double h = 0;
      Camara.Eleva_Sobre_Terreno(c, Elevacion_Marca, h);
      vector2D w(0, 0);
      if (Nucleo.Proyecta_Pantalla)
        Nucleo.Proyecta_Pantalla(c, w);
      else
        Proyecta_Coord(c, w);
      const int d = Distancia_Pixeles(w, x, y);
      // The strict comparison keeps the first of two points at equal distance.
      if (r.Distancia < 0 || d < r.Distancia) {
        r.Distancia = d;
        r.Ruta = i;
        r.Punto = j;
        r.Coord = c;
      }
    }
  }
  return r;
}

// Callers must have checked that there is a visor. e may be null, as when the ground is clicked
// outside the maps, and punto is -1 when no single point is meant.
void TEdicion_Frame_3D::Selecciona(TElementoGPS* e, int punto) {
  TVisor_Senderix* v = Visor();
  v->Set_Polilinea_Editada(e);
  v->Selecciona_Elemento(e);
  v->Punto_Activo = punto;
  v->Punto_Senyalado = punto;
}

TMapa* TEdicion_Frame_3D::Mapa_En(const TPuntoCoord& c) {
  // The topmost shown map holding the point.
  TCjtoCharts& charts = Visor()->Charts;
  // Maps with higher indices lie on top, so the search runs downwards and stops at the first hit.
  for (int i = charts.Mapas.Primer_Indice() + charts.Num_Mapas() - 1; i >= charts.Mapas.Primer_Indice(); --i) {
    if (!charts.Mapas.Existe(i)) continue;
    TMapa& m = charts.Mapa(i);
    if (m.Es_Visible() && m.Contiene(c)) return &m;
  }
  return nullptr;
}

// The kinds are tried in a fixed order: route points, waypoints, moving objects, track points and
// finally the ground. The first kind with an item inside Radio_Seleccion wins, even if a later
// kind has one closer to the pixel.
bool TEdicion_Frame_3D::Selecciona_Punto(int x, int y) {
  TVisor_Senderix* v = Visor();
  if (!v) return false;
  Prepara_Proyeccion();
  // The nearest-item searches of the frame project through the same matrices.
  const auto previo = Nucleo.Proyecta_Pantalla;
  // Lent only when no projection is installed, so that an existing one keeps its priority.
  if (!previo) Nucleo.Proyecta_Pantalla = [this](const TPuntoCoord& c, vector2D& w) { Proyecta_Coord(c, w); };
  // Puts the previous function back on every return path. Otherwise the lambda, which holds this
  // object's pointer, would stay behind in Nucleo.
  struct Restaura {
    TNucleo_Frame_3D& n;
    std::function<void(const TPuntoCoord&, vector2D&)> f;
    ~Restaura() { n.Proyecta_Pantalla = f; }
  } restaura{Nucleo, previo};

  const TPuntoRuta r = Busca_Punto_Ruta(x, y);
  if (r.Distancia >= 0 && r.Distancia < Radio_Seleccion) {
    Selecciona(&v->Rutas.Ruta(r.Ruta), r.Punto);
    Posicion_Nuevo = r.Coord;
    return true;
  }
  TNucleo_Frame_3D::TCercano c = Nucleo.Baliza_Cercana(x, y);
  if (c.Distancia >= 0 && c.Distancia < Radio_Seleccion) {
    Selecciona(&v->Balizas.Elem(c.Indice).Elem(c.Punto), -1);
    Posicion_Nuevo = c.Coord;
    return true;
  }
  c = Nucleo.Movil_Cercano(x, y);
  if (c.Distancia >= 0 && c.Distancia < Radio_Seleccion) {
    Selecciona(&v->Flota.Moviles.Elem(c.Indice), -1);
    Posicion_Nuevo = c.Coord;
    return true;
  }
  c = Nucleo.Punto_Track_Cercano(x, y);
  if (c.Distancia >= 0 && c.Distancia < Radio_Seleccion) {
    Selecciona(&v->Vuelos.Track(c.Indice), c.Punto);
    Posicion_Nuevo = c.Coord;
    return true;
  }
  TPuntoCoord suelo;
  if (!Punto_Terreno(x, y, suelo)) return false;
  // Clicking bare ground selects the map under it, or passes null when no visible map holds the
  // point.
  Selecciona(Mapa_En(suelo), -1);
  Posicion_Nuevo = suelo;
  return true;
}

// ---------------------------------------------------------------------------
void TEdicion_Frame_3D::Refresca_Visor(TElementoGPS* cambiado) {
  TVisor_Senderix* v = Visor();
  // A null element means that only the selection changed: the view is redrawn but no data change
  // is announced.
  if (cambiado) v->Datos_Cambiados(cambiado);
  v->Dc->Redibujado_Total = true;
  v->Repinta(&Repintado_Normal);
}

// True says that the command belongs to this class, even if it could do nothing; false leaves the
// id to the caller.
bool TEdicion_Frame_3D::Ejecuta_Comanda(int id) {
  switch (id) {
    case 450: {
      TPuntoCoord c;
      if (Punto_Terreno(Pulsacion.x, Pulsacion.y, c)) Nuevo_Waypoint(c);
      return true;
    }
    case 351: Abre_Fichero_En_Punto(); return true;
    case 354: Propiedades_Mapa(); return true;
    case 651: Centra_En_Punto(); return true;
    case 751: Propiedades_Track(); return true;
    case 760: Edita_Punto_Track(); return true;
    case 867: Inserta_Waypoint_Ruta(); return true;
    case 1359: case 1360: Empieza_Mover_Waypoint(id == 1360); return true;
    default: return false;
  }
}

void TEdicion_Frame_3D::Nuevo_Waypoint(const TPuntoCoord& c) {
  TVisor_Senderix* v = Visor();
  if (!v) return;
  TBalizas& lista = v->Balizas_Activas();
  auto* b = new TBaliza(nullptr);
  b->Coord = c;
  lista.Asigna_Nombre_Libre(*b, nullptr);
  // b goes on being used below for the undo entry and the selection, so the list has to keep this
  // very object and not a copy.
  lista.Inserta_Baliza(b, -1, true);
  v->Undo_Elementos.Anota_Edicion(b, UNDO_ANYADIDO);
  Selecciona(b, -1);
  Refresca_Visor(b);
  if (Comanda_Host) Comanda_Host(151);
  Repinta_();
}

void TEdicion_Frame_3D::Propiedades_Mapa() {
  TVisor_Senderix* v = Visor();
  if (!v) return;
  TMapa* mapa = v->Busca_Mapa(v->Activo());
  // When the active element is not a map, a single loaded map is unambiguous and is taken; with
  // several nothing happens.
  if (!mapa && v->Charts.Num_Mapas() == 1) mapa = v->Charts.Primer_Mapa();
  if (!mapa) return;
  Selecciona(mapa, -1);
  Refresca_Visor(nullptr);
  if (Comanda_Host) Comanda_Host(151);
  Repinta_();
}

void TEdicion_Frame_3D::Propiedades_Track() {
  TVisor_Senderix* v = Visor();
  if (!v) return;
  Prepara_Proyeccion();
  const auto previo = Nucleo.Proyecta_Pantalla;
  if (!previo) Nucleo.Proyecta_Pantalla = [this](const TPuntoCoord& c, vector2D& w) { Proyecta_Coord(c, w); };
  const TNucleo_Frame_3D::TCercano c = Nucleo.Punto_Track_Cercano(Pulsacion.x, Pulsacion.y);
  Nucleo.Proyecta_Pantalla = previo;
  // No radius applies here: the nearest track point is accepted however far it is from the press,
  // and only a missing one ends the command.
  if (c.Indice < 0) return;
  Selecciona(&v->Vuelos.Track(c.Indice), c.Punto);
  Refresca_Visor(nullptr);
  if (Comanda_Host) Comanda_Host(151);
  Repinta_();
}

void TEdicion_Frame_3D::Abre_Fichero_En_Punto() {
  TPuntoCoord c;
  if (!Visor() || !Abre_Fichero_Coord || !Punto_Terreno(Pulsacion.x, Pulsacion.y, c)) return;
  const DString nombre = Abre_Fichero_Coord(c);
  if (!nombre.Es_Vacia()) Guarda_Directorio_Reciente(nombre.Texto());
}

void TEdicion_Frame_3D::Centra_En_Punto() {
  TPuntoCoord c;
  if (!Visor() || !Punto_Terreno(Pulsacion.x, Pulsacion.y, c)) return;
  Visor()->Centra_En(c);
  if (Reinicia_Vista) Reinicia_Vista();
}

void TEdicion_Frame_3D::Edita_Punto_Track() {
  TVisor_Senderix* v = Visor();
  TVolGPS* track = v ? v->Busca_Track(v->Activo()) : nullptr;
  // Punto_Activo can be -1 or refer to a point that is gone, so it is checked before the dialog
  // receives it.
  if (!track || !track->Existe_Punto(v->Punto_Activo)) return;
  // Without the dialog installed the edit answers as cancelled.
  if (Dialogo_Punto_Track && Dialogo_Punto_Track(*track, v->Punto_Activo)) track->Marca_Modificado();
  Repinta_();
}

void TEdicion_Frame_3D::Inserta_Waypoint_Ruta() {
  TVisor_Senderix* v = Visor();
  if (!v || !v->Busca_Baliza(Camara.Seguido)) return;
  TPuntoCoord c;
  if (!Punto_Terreno(Pulsacion.x, Pulsacion.y, c)) return;
  Posicion_Nuevo = c;
  Marca_Nuevo = true;
  Repinta_();
  v->Balizas_Activas();
  Marca_Nuevo = false;
  Repinta_();
}

// ---------------------------------------------------------------------------
TBaliza* TEdicion_Frame_3D::Baliza_Movida() {
  TVisor_Senderix* v = Visor();
  // The order matters. The waypoint may have been deleted during the drag, so the visor is asked
  // whether it still holds the pointer before the pointer is followed; the id then catches a
  // different element created at the same address.
  if (!movida_ || !v || !v->Contiene_Elemento(movida_) || movida_->Id_Elemento() != id_movida_) {
    movida_ = nullptr;
    return nullptr;
  }
  return movida_;
}

// Both results are cleared first, so they are null after a failure. siguiente is set only for a
// route point with an index other than 0 that has a successor.
bool TEdicion_Frame_3D::Baliza_Actual(TBaliza*& actual, TBaliza*& siguiente) {
  actual = siguiente = nullptr;
  TVisor_Senderix* v = Visor();
  if (!v) return false;
  TElementoGPS* sel = v->Activo();
  if (TRuta* ruta = v->Busca_Ruta(sel)) {
    const int i = v->Punto_Activo;
    if (!ruta->Existe_Baliza(i)) return false;
    actual = &ruta->Elem(i);
    if (i != 0 && ruta->Existe_Baliza(i + 1)) siguiente = &ruta->Elem(i + 1);
  } else {
    actual = v->Busca_Baliza(sel);
  }
  return actual != nullptr;
}

void TEdicion_Frame_3D::Empieza_Mover_Waypoint(bool vertical) {
  TVisor_Senderix* v = Visor();
  if (!v) return;
  // An active waypoint is taken directly; failing that, the active point of the active route.
  TBaliza* b = v->Busca_Baliza(v->Activo());
  if (!b) {
    TRuta* ruta = v->Busca_Ruta(v->Activo());
    if (ruta && ruta->Existe_Baliza(v->Punto_Activo)) b = &ruta->Elem(v->Punto_Activo);
  }
  if (!b) return;
  movida_ = b;
  id_movida_ = b->Id_Elemento();
  // Starting from the present position means that a move which never gets a valid ray ends where
  // it began.
  Coord_Nueva = b->Coord;
  // 1 moves at constant height, 2 moves along the vertical and 0 means that no move is under way.
  Modo_Mover = vertical ? 2 : 1;
}

void TEdicion_Frame_3D::Mueve_Waypoint(int x, int y, bool fin) {
  if (Modo_Mover == 0) return;
  // Looked up again at every step, and a waypoint that has disappeared ends the move.
  TBaliza* b = Baliza_Movida();
  if (!b) {
    Modo_Mover = 0;
    return;
  }
  Prepara_Proyeccion();
  vector3D cerca, lejos, a, arriba;
  TPuntoCoord alto = b->Coord;
  // A second point straight above the waypoint. The difference of the two in space gives the local
  // vertical, which serves as the plane's normal in mode 1 and as the line's direction in mode 2.
  alto.Altitud = float(alto.Altitud + Altura_Plomada);
  // A ray parallel to the plane or to the plumb line keeps the last valid
  // position: the waypoint never jumps to infinity.
  if (Proyector.Desproyecta(vector3D(x, y, 0), cerca) && Proyector.Desproyecta(vector3D(x, y, Profundidad_Rayo), lejos) &&
      Dc.Coord_a_3D(b->Coord, a) && Dc.Coord_a_3D(alto, arriba) && Dc.Proyeccion_Vista) {
    vector3D q;
    const bool ok = Modo_Mover == 1 ? Corte_Rayo_Plano(cerca, lejos, a, arriba - a, q)
                                    : Punto_Recta_Cercano_Rayo(cerca, lejos, a, arriba - a, q);
    TPuntoCoord g;
    if (ok && Dc.Proyeccion_Vista->Proyeccion_a_Grados(q, g, -1)) {
      // A vertical move takes only the altitude from the ray; latitude and longitude come from the
      // waypoint, so the nearest point lying off the plumb line cannot shift it sideways.
      if (Modo_Mover == 2) {
        const float altitud = g.Altitud;
        g = b->Coord;
        g.Altitud = altitud;
      }
      Coord_Nueva = g;
    }
  }
  if (fin) {
    Modo_Mover = 0;
    TVisor_Senderix* v = Visor();
    // One undo step for the whole move, as the map's drags record it.
    v->Undo_Elementos.Anota_Edicion(b, UNDO_CAMBIADO);
    // Written after the undo entry, which is noted while the waypoint still has its old position.
    b->Coord = Coord_Nueva;
    b->Marca_Modificado();
    movida_ = nullptr;
    Refresca_Visor(b);
    // The camera was following the old coordinates, so it is given the new ones.
    if (Camara.Seguido == b) Nucleo.Sigue_Objeto(b->Coord, b, true);
  }
  Repinta_();
}

void TEdicion_Frame_3D::Mueve_Punto_Ruta(int x, int y) {
  TVisor_Senderix* v = Visor();
  if (!v) return;
  TPuntoCoord c;
  TRuta* ruta = v->Busca_Ruta(v->Activo());
  // A release off the terrain leaves the route as it was, but the code after this block still ends
  // the drag.
  if (Punto_Terreno(x, y, c) && ruta) {
    Prepara_Proyeccion();
    const auto previo = Nucleo.Proyecta_Pantalla;
    if (!previo) Nucleo.Proyecta_Pantalla = [this](const TPuntoCoord& p, vector2D& w) { Proyecta_Coord(p, w); };
    const TNucleo_Frame_3D::TCercano cerca = Nucleo.Baliza_Cercana(x, y);
    Nucleo.Proyecta_Pantalla = previo;
    // Set when the point is dropped on a waypoint within the radius, and handed to the insertion
    // along with the ground position; null for a drop on open ground.
    TElementoGPS* soltada = nullptr;
    if (cerca.Distancia >= 0 && cerca.Distancia < Radio_Seleccion)
      soltada = &v->Balizas.Elem(cerca.Indice).Elem(cerca.Punto);
    v->Undo_Elementos.Anota_Edicion(ruta, UNDO_CAMBIADO);
    // A local index, so that Punto_Activo changes only if the insertion succeeds.
    int n = v->Punto_Activo;
    DString error;
    if (ruta->Inserta_Punto_Elemento(c, n, soltada, error)) v->Punto_Activo = n;
    Repinta_();
    Refresca_Visor(ruta);
  }
  Pulsacion.x = Sin_Pulsacion;
  Arrastre_Ruta = false;
  // Asked again because the insertion may have changed the active point; the camera then follows
  // whichever one is active now.
  ruta = v->Busca_Ruta(v->Activo());
  if (ruta && ruta->Existe_Baliza(v->Punto_Activo)) {
    TBaliza& b = ruta->Elem(v->Punto_Activo);
    Nucleo.Sigue_Objeto(b.Coord, &b, true);
  }
}

void TEdicion_Frame_3D::Mira_Punto_Ruta() {
  TVisor_Senderix* v = Visor();
  if (!v || v->Modo_Edicion != 15) return;
  TRuta* ruta = v->Busca_Ruta(v->Activo());
  if (!ruta || !ruta->Existe_Baliza(v->Punto_Activo)) return;
  TBaliza& b = ruta->Elem(v->Punto_Activo);
  // Already followed: returning here lets the method be called repeatedly without restarting the
  // camera or repainting.
  if (Camara.Seguido == &b) return;
  Nucleo.Sigue_Objeto(b.Coord, &b, true);
  Repinta_();
}

DString TEdicion_Frame_3D::Texto_Movimiento() {
  DString t;
  TBaliza* b = Baliza_Movida();
  if (!b) return t;
  if (Modo_Mover == 1) {
    // During the drag the waypoint keeps its old position, so this is the length of the move so
    // far.
    double distancia = std::max(0.0, b->Coord.Distancia(Coord_Nueva, 3));
    // Two equal positions have no bearing, so 0 is shown.
    const double rumbo = distancia > 0 ? b->Coord.Calcula_Rumbo(Coord_Nueva) : 0.0;
    int codigo = 0;
    Unidades.Texto_Distancia(distancia, codigo, t, true, 0, true);
    double grados = rumbo * 180 / kPi_Edicion;
    // Brings negative bearings into the compass range: -90 becomes 270. The remainder below turns
    // a full 360 into 000.
    if (grados < 0) grados += 360;
    DString r;
    r.Formatea(" %03dº", int(grados) % 360);
    t.Anade_Texto(r.Texto());
  } else {
    t = Idioma_DorodEDE.Texto(20);
    t.Anade_Texto(": ");
    DString n;
    // The conversion to int drops the decimals: 123.9 is shown as 123.
    n.Formatea("%d", int(Unidades.A_Unidad_Usuario(Coord_Nueva.Altitud, 2)));
    t.Anade_Texto(n.Texto());
    t.Anade_Texto(" ");
    t.Anade_Texto(Unidades.Nombre_Unidad_Usuario(2));
  }
  return t;
}
