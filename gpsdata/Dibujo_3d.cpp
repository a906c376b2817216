// Polylines and track sections in the 3D view.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Attr_lineas.h"
#include "Config_gps.h"
#include "Idc_3d_coords.h"
#include "Polilineas.h"
#include "Proyeccion.h"
#include "Tiras_triangulos.h"
#include "Tramos_track.h"
#include "Tramos_vuelo.h"
#include "Valor_campo.h"

namespace {

// An unset colour (0xFF000000 and above) draws black.
TColorIG Color_Atributo(uint32_t c) { return TColorIG(c >= 0xFF000000u ? 0u : c); }

}  // namespace

// Draws the right triangle between the two ends of the section. Both ends are dropped to the lower
// altitude: from 1500 down to 900, A2 lies at 900 under the start and B2 falls on B, so the line
// from B to B2 has no length. The slope itself is drawn only when cuerda is set.
void TTramoTrack::Pinta_Distancias_3D(IDC_3D_Coords& dc, TColorIG color_linea, TColorIG color_texto, bool cuerda) {
  if (!config || !config->See_3d_Distances.Valor()) return;
  dc.Asigna_Color(color_linea);
  const float h = std::min(Coord_Inicio.Altitud, Coord_Fin.Altitud);
  TPuntoCoord a2 = Coord_Inicio, b2 = Coord_Fin;
  a2.Altitud = b2.Altitud = h;
  vector3D A(0, 0, 0), B(0, 0, 0), A2(0, 0, 0), B2(0, 0, 0);
  // All four corners are converted before any line is drawn, so a failure leaves no partial
  // triangle.
  if (!dc.Coord_a_3D(Coord_Inicio, A) || !dc.Coord_a_3D(Coord_Fin, B) || !dc.Coord_a_3D(a2, A2) ||
      !dc.Coord_a_3D(b2, B2))
    return;
  dc.Grosor_Linea(1);
  if (cuerda) dc.Pinta_Linea(A, B);
  dc.Pinta_Linea(A, A2);
  dc.Pinta_Linea(B, B2);
  dc.Pinta_Linea(A2, B2);
  if (dc.Sin_Textos) return;
  vector2D pa, pb, pa2, pb2;
  bool v = false;
  dc.Proyecta_Pantalla(A, pa, v, true);
  dc.Proyecta_Pantalla(B, pb, v, true);
  dc.Proyecta_Pantalla(A2, pa2, v, true);
  dc.Proyecta_Pantalla(B2, pb2, v, true);
  auto texto = [this](int id, double x, DString& t) {
    TValCampo valor;
    valor.Pon_Valor(x);
    Formatea_Valor_Campo(id, valor, false, true);
    t = valor.Texto;
  };
  DString distancia, desnivel, planeo;
  texto(107, Distancia_Directa, distancia);
  // The label gives the height difference without its sign.
  texto(122, std::fabs(Desnivel), desnivel);
  texto(209, Planeo, planeo);
  dc.Asigna_Color(color_texto);
  auto medio = [](const vector3D& p, const vector3D& q) { return (p + q) * 0.5; };
  // A label is drawn only when its side is longer than 100 on the screen, so short sides are not
  // covered by their text.
  if (pa2.Distancia(pb2) > 100) dc.Pinta_Texto_3D(medio(A2, B2), distancia.Texto());
  // Only the higher end has a vertical side with any length, so the height label goes there. At
  // equal heights the other branch finds a length of zero and draws none.
  if (A.z > B.z) {
    if (pa.Distancia(pa2) > 100) dc.Pinta_Texto_3D(medio(A, A2), desnivel.Texto());
  } else if (pb.Distancia(pb2) > 100) {
    dc.Pinta_Texto_3D(medio(B, B2), desnivel.Texto());
  }
  if (cuerda && pa.Distancia(pb) > 100) dc.Pinta_Texto_3D(medio(A, B), planeo.Texto());
}

// On a context without 3D coordinates nothing is drawn.
void TTransicion::Pinta_3D(IDCOpenGL& dc) {
  if (auto* d = dynamic_cast<IDC_3D_Coords*>(&dc)) Pinta_Distancias_3D(*d, TColorIG::Azul(), TColorIG::Negro(), true);
}

// Draws either a plain line through the points or, for an area with a positive upper altitude, a
// solid made of a flat roof and upright walls. A point that cannot be placed ends the drawing
// before anything of the shape is painted.
void TPolilineaCoords::Pinta_3D(IDC_3D_Coords& dc) {
  const int n = Num_Puntos();
  if (n == 0 || !dc.Proyeccion_Vista || !Proyecta(dc.Proyeccion_Vista->Proyeccion())) return;
  if (!Atributos) return;
  const TAttrLines& at = *Atributos;
  dc.Asigna_Color(Color_Atributo(at.Color_Linea));
  std::vector<vector3D> p(size_t(n), vector3D(0, 0, 0));
  const bool techo = Tipo_Polilinea == POLIL_AREA && at.Altitud_Superior > 0;
  if (!techo) {
    for (int i = 0; i < n; ++i)
      if (!dc.Coord_a_3D(Punto(i), p[size_t(i)])) return;
    dc.Pinta_Polilinea(p.data(), n);
    return;
  }
  // Values of -9998 or lower put the base at 0: -9999 gives 0, while 450 stays 450.
  const double abajo = at.Altitud_Inferior > -9998 ? at.Altitud_Inferior : 0.0;
  std::vector<vector3D> arriba(size_t(n), vector3D(0, 0, 0)), base(size_t(n), vector3D(0, 0, 0));
  for (int i = 0; i < n; ++i) {
    TPuntoCoord c = Punto(i);
    c.Altitud = at.Altitud_Superior;
    if (!dc.Coord_a_3D(c, arriba[size_t(i)])) return;
    c.Altitud = float(abajo);
    if (!dc.Coord_a_3D(c, base[size_t(i)])) return;
  }
  // The roof may be concave: filled by the even-odd triangle strips of its outline.
  std::vector<ClipVertex> contorno(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) contorno[size_t(i)] = {arriba[size_t(i)].x, arriba[size_t(i)].y};
  ClipContour c{n, contorno.data()};
  ClipPolygon poligono{1, nullptr, &c};
  ClipTristrip tiras{0, nullptr};
  Polygon_To_Tristrips(&poligono, &tiras);
  // The strips carry only x and y, so the whole roof takes the height of its first corner.
  const double z = arriba[0].z;
  for (int s = 0; s < tiras.num_strips; ++s) {
    glBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k < tiras.strip[s].num_vertices; ++k)
      dc.Vertice(vector3D(tiras.strip[s].vertex[k].x, tiras.strip[s].vertex[k].y, z));
    glEnd();
  }
  // The strips are allocated by Polygon_To_Tristrips and must be released once drawn.
  Free_Tristrip(&tiras);
  const TColorIG relleno = Color_Atributo(at.Color_Relleno);
  // Each wall joins two neighbouring points, so n points give n - 1 walls.
  for (int i = 0; i + 1 < n; ++i) {
    const vector3D q[4] = {arriba[size_t(i)], arriba[size_t(i) + 1], base[size_t(i) + 1], base[size_t(i)]};
    vector3D normal = (q[1] - q[0]).Producto_Vectorial(q[3] - q[0]);
    normal.Normaliza();
    // The light is applied to a fresh copy, so the shading of one wall does not carry over to the
    // next.
    TColorIG c = relleno;
    dc.Color_Luz(c, normal, true);
    const TColorIG colores[4] = {c, c, c, c};
    dc.Pinta_Poligono(q, 4, colores, 0);
  }
}
