/*
 * Draws coordinate grids over a map view: a graticule in degrees, and a metric grid in UTM or in
 * another projection. Each grid takes sample pixels of the view, turns them into a range of
 * coordinates, steps lines across that range and sends the points back to pixels through the
 * context, which draws them as polylines. UTM is drawn zone by zone, because every zone has its
 * own eastings. Labels are gathered in a TGestorTags while the lines are drawn and painted
 * afterwards, so that later lines do not cross them.
 */
#include "Rejillas.h"

#include <algorithm>
#include <cmath>

#include "Config_gps.h"
#include "Elipsoide.h"
#include "Geometria.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Proyeccion.h"
#include "Proyecciones.h"
#include "Punt_grados.h"
#include "Rect_coord.h"

namespace {

// A graticule of more lines than this across the view is drawn at whole
// degrees: a tiny interval would otherwise never finish.
constexpr double Max_Lineas_Grados = 500;

constexpr double Lat_Polo = 89.9999;

// The degree mark of the language file (line 97 of its coordinate section).
const char* Marca_Grados() {
  if (Idioma_DorodEDE.Existe(97)) return Idioma_DorodEDE.Texto(97);
  return "\xC2\xBA";
}

bool Dentro(const TRectIG& r, const TPointIG& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The tolerance absorbs the drift of a value reached by repeated steps: 41.0004 still takes the
// colour of whole degrees, 41.25 that of minutes.
TColorIG Color_Linea(double v, const TAjustesRejillas& a) {
  return std::fabs(v - std::round(v)) < 0.001 ? a.Color_Malla_Grados : a.Color_Malla_Minutos;
}

// A line of constant latitude (paralelo) or longitude sampled every paso
// degrees from desde to past hasta; points that cannot be placed are left out.
void Pinta_Linea_Grados(TContextoRejillas& ctx, bool paralelo, double valor, double desde, double hasta,
                        double paso, TGestorTags& tags, int datum, const TAjustesRejillas& a) {
  // One extra step carries the line past hasta. From 0 to 10 in steps of 1, fin is 11 and cuenta
  // 13, while the loop makes 11 points. The negated test below also turns away a NaN, which would
  // pass a plain comparison with 1.
  double fin = hasta + paso;
  double cuenta = std::trunc((fin - desde) / paso + 2);
  if (!(cuenta >= 1) || cuenta > 100000) return;
  TPointIG* pts = ctx.Dc.Buffer_Puntos(static_cast<int>(cuenta));
  int n = 0;
  for (double v = desde; v < fin && n < cuenta; v += paso) {
    TPuntoCoord c = paralelo ? TPuntoCoord(v, valor) : TPuntoCoord(valor, v);
    c.Cambia_Datum(datum, -1);
    // The index moves on only when the point was placed, so a failed one is overwritten by the
    // next and its neighbours are joined by a straight line.
    if (ctx.Coord_a_Pixel(c, pts[n])) ++n;
  }
  ctx.Pinta_Polilinea(pts, n);
  if (a.Pinta_Labels_Rejilla_Grad) {
    DString texto;
    Texto_Etiqueta_Grados(valor, paralelo ? "NS" : "EW", texto);
    tags.Anyade_Etiquetas(pts, n, texto.Texto());
  }
}

}  // namespace

// ---------------------------------------------------------------------------

TAjustesRejillas TAjustesRejillas::De_Configuracion() {
  TAjustesRejillas a;
  // Without a configuration the defaults of the struct stand.
  if (!config) return a;
  a.Pinta_Rejilla_Grados = config->Pinta_Rejilla_Grados.Valor();
  a.Escala_Rejilla_Grados = config->Escala_Rejilla_Grados.Valor();
  a.Pinta_Labels_Rejilla_Grad = config->Pinta_Labels_Rejilla_Grad.Valor();
  a.Pinta_Rejilla_UTM = config->Pinta_Rejilla_UTM.Valor();
  a.Escala_Rejilla_UTM = config->Escala_Rejilla_UTM.Valor();
  a.Pinta_Labels_Rejilla_Proy = config->Pinta_Labels_Rejilla_Proy.Valor();
  a.Color_Malla_Grados = TColorIG::TColorIG_Valor(static_cast<uint32_t>(config->Color_Malla_Grados.Valor()));
  a.Color_Malla_Minutos = TColorIG::TColorIG_Valor(static_cast<uint32_t>(config->Color_Malla_Minutos.Valor()));
  a.Color_Malla_UTM = TColorIG::TColorIG_Valor(static_cast<uint32_t>(config->Color_Malla_UTM.Valor()));
  a.Sistema = config->Sistema.Valor();
  a.Vision_Nocturna = config->Vision_Nocturna.Valor();
  return a;
}

void TContextoRejillas::Pinta_Polilinea(const TPointIG* puntos, int n) {
  if (n <= 0) return;
  Dc.Mueve_a(puntos[0]);
  for (int i = 1; i < n; ++i) Dc.Linea_a(puntos[i]);
}

// ---------------------------------------------------------------------------
// Labels

TGestorTags::TGestorTags(const TRectIG& rect, const char* muestra, IDC& dc, bool nocturna)
    : left_(rect.left), top_(rect.top), right_(rect.right), bottom_(rect.bottom), nocturna_(nocturna),
      etiquetas_(100, 100, true) {
  // The font has to be selected before the sample text is measured. Half its size plus 2 gives the
  // distance from the border at which labels are centred: a sample 40 wide gives 22, so such a
  // label starts 2 pixels inside the left border.
  Prepara_Estilo(dc);
  TPointIG t = dc.Tamanyo_Texto(muestra);
  medio_ancho_ = t.x / 2 + 2;
  medio_alto_ = t.y / 2 + 2;
}

void TGestorTags::Prepara_Estilo(IDC& dc) const {
  dc.Set_Fuente("Arial", 13 * dc.factor);
  dc.Set_Alineacion_Texto(0);
  dc.Set_Color_Texto(nocturna_ ? TColorIG::Blanco() : TColorIG::Negro());
  dc.Set_Color_Fondo(nocturna_ ? TColorIG::Negro() : TColorIG::Blanco());
  dc.Set_Modo_Fondo(OPAQUE);
}

// Finds where the polyline passes from one side of x = c to the other and puts a label there by
// linear interpolation. From (10,100) to (30,200) with c = 22, x0 is -12 and x1 is 8, which gives
// y = 100 + 12 * 100 / 20 = 160.
void TGestorTags::Cruces_Vertical(const TPointIG* p, int n, double c, const char* texto) {
  for (int i = 1; i < n; ++i) {
    double x0 = p[i - 1].x - c, x1 = p[i].x - c;
    if (!(x0 * x1 < 0) || p[i].x == p[i - 1].x) continue;
    double y = std::trunc(p[i - 1].y - x0 * (p[i].y - p[i - 1].y) / double(p[i].x - p[i - 1].x));
    if (y > 0 && y < bottom_) {
      auto* e = new TLabelsTag;
      e->x = static_cast<int>(c);
      e->y = static_cast<int>(y);
      e->text = texto;
      etiquetas_.Inserta(e);
    }
  }
}

// The same search with the axes swapped: the crossings are with the horizontal y = c, and x is
// interpolated.
void TGestorTags::Cruces_Horizontal(const TPointIG* p, int n, double c, const char* texto) {
  for (int i = 1; i < n; ++i) {
    double y0 = p[i - 1].y - c, y1 = p[i].y - c;
    if (!(y0 * y1 < 0) || p[i].y == p[i - 1].y) continue;
    double x = std::trunc(p[i - 1].x - y0 * (p[i].x - p[i - 1].x) / double(p[i].y - p[i - 1].y));
    if (x > 0 && x < right_) {
      auto* e = new TLabelsTag;
      e->x = static_cast<int>(x);
      e->y = static_cast<int>(c);
      e->text = texto;
      etiquetas_.Inserta(e);
    }
  }
}

// Looks for crossings along four inner lines, one near each border, so a grid line is labelled
// close to where it enters and leaves the view. A single point has no segment that could cross.
void TGestorTags::Anyade_Etiquetas(const TPointIG* p, int n, const char* texto) {
  if (n <= 1) return;
  Cruces_Horizontal(p, n, top_ + medio_alto_, texto);
  Cruces_Horizontal(p, n, bottom_ - medio_alto_, texto);
  Cruces_Vertical(p, n, left_ + medio_ancho_, texto);
  Cruces_Vertical(p, n, right_ - medio_ancho_, texto);
}

void TGestorTags::Pinta(TContextoRejillas& ctx) {
  // Set again because the context may have been used with other settings since the constructor
  // ran, and the text must be measured in the font it is painted with.
  Prepara_Estilo(ctx.Dc);
  // On reaching the maximum no label at all is painted, rather than an arbitrary part of them.
  if (etiquetas_.Num_Elems() >= Maximo_Etiquetas) return;
  for (int i = 0; i < etiquetas_.Num_Elems(); ++i) {
    const TLabelsTag& e = etiquetas_.Elem_Const(i);
    // Centred by its own size, not by that of the sample.
    TPointIG t = ctx.Dc.Tamanyo_Texto(e.text.Texto());
    ctx.Escribe_Texto(TPointIG(e.x - t.x / 2, e.y - t.y / 2), e.text.Texto());
  }
}

void Texto_Etiqueta_Grados(double valor, const char* letras, DString& out) {
  // Loop values carry rounding error: a whole degree reached as 40.99999 is
  // still 41 degrees, not "0'".
  double entero = std::round(valor);
  if (std::fabs(valor - entero) >= 0.01) {
    // Only the minutes are written, without degrees or letter: 41.25 gives 2475 and then 15'. The
    // added 0.01 keeps a value just short of a minute from losing it: 40.33333 * 60 is 2419.9998,
    // which would truncate to 19' instead of 20'.
    long minutos = static_cast<long>(std::trunc(std::fabs(valor) * 60 + 0.01)) % 60;
    out.Formatea("%ld'", minutos);
    return;
  }
  out.Formatea("%ld%s", static_cast<long>(std::fabs(entero)), Marca_Grados());
  // The sign becomes a letter, the first for positive and the second for negative: -3 with "EW" is
  // written as 3 and W. Zero belongs to neither side and gets none.
  if (entero > 0) out.Anade_Caracter(letras[0]);
  if (entero < 0) out.Anade_Caracter(letras[1]);
}

void Texto_Etiqueta_Norte(double norte, DString& out) {
  long long n = static_cast<long long>(norte);
  // Northings run negative south of the equator here, while UTM writes them there with 10000000
  // added: -100000 is labelled 9900000.
  if (n < 0) n += 10000000;
  out.Formatea("%lld", n);
}

// ---------------------------------------------------------------------------
// Entry

void Pinta_Rejillas(TContextoRejillas& ctx, int datum) { Pinta_Rejillas(ctx, datum, TAjustesRejillas::De_Configuracion()); }

// The metric grid goes first, so the graticule lies over it. Each has its own try block: an
// exception in one neither stops the other nor reaches the caller.
void Pinta_Rejillas(TContextoRejillas& ctx, int datum, const TAjustesRejillas& a) {
  if (a.Escala_Rejilla_UTM > 0 && a.Pinta_Rejilla_UTM) {
    try {
      Pinta_Malla_UTM(ctx, datum, a);
    } catch (...) {
    }
  }
  if (a.Escala_Rejilla_Grados > 0 && a.Pinta_Rejilla_Grados) {
    try {
      Pinta_Malla_Grados(ctx, datum, a);
    } catch (...) {
    }
  }
}

// ---------------------------------------------------------------------------
// Graticule

void Pinta_Malla_Grados(TContextoRejillas& ctx, int datum, const TAjustesRejillas& a) {
  const TProyeccionVirtual* proy = ctx.Proyeccion();
  if (!proy || !(a.Escala_Rejilla_Grados > 0) || !std::isfinite(a.Escala_Rejilla_Grados)) return;
  TRectIG cliente = ctx.Dc.Get_Rect();
  // Sampling 10 pixels outside the view makes the range a little larger than what is seen. The
  // middles of the sides are taken as well as the corners, because in a projection with curved
  // meridians or parallels the extremes need not lie at a corner.
  TRectIG m(cliente.left - 10, cliente.top - 10, cliente.right + 10, cliente.bottom + 10);
  int cx = (m.left + m.right) / 2, cy = (m.top + m.bottom) / 2;
  const TPointIG muestras[8] = {{m.left, m.top}, {m.right, m.top}, {m.left, m.bottom}, {m.right, m.bottom},
                                {cx, m.top},     {cx, m.bottom},   {m.left, cy},      {m.right, cy}};
  // A coordinate box holds latitudes short of the poles only: clamping to
  // exactly 90 would drop the point, and the pole would never be seen.
  TRectCoord r;
  for (const TPointIG& p : muestras) {
    TPuntoCoord c;
    if (!ctx.Pixel_a_Coord(p, c)) continue;
    c.Latitud = std::clamp(c.Latitud, -Lat_Polo, Lat_Polo);
    c.Longitud = std::clamp(c.Longitud, -180.0, 180.0);
    r.Anyade_Punto(c, 0);
  }
  // Meridians of all longitudes meet at a pole, so when one of these points is in view the box is
  // opened to the full -180 to 180. The samples on the border cannot show this when the pole lies
  // well inside.
  const double polos[2] = {88, -Lat_Polo};
  for (double lat : polos) {
    TPointIG p;
    if (ctx.Coord_a_Pixel(TPuntoCoord(0, lat), p) && Dentro(cliente, p)) {
      r.Anyade_Punto(TPuntoCoord(-180, lat), 0);
      r.Anyade_Punto(TPuntoCoord(180, lat), 0);
    }
  }
  if (!r.Valido) return;
  proy->Dentro_de_Rango(r);
  TPuntoGrados g1, g2;
  if (!r.Esquina1.Calcula_Grados(g1, -1) || !r.Esquina2.Calcula_Grados(g2, -1)) return;
  double lon_min = g1.x, lat_min = g1.y, lon_max = g2.x, lat_max = g2.y;

  double h = a.Escala_Rejilla_Grados;
  double lado = std::max(lon_max - lon_min, lat_max - lat_min);
  // With a side of 4 degrees, an interval of 0.01 means 400 lines and is kept, but 0.005 means 800
  // and becomes 1. Above 5 degrees any interval under one degree is raised.
  if (h < 1 && (lado > 5 || lado / h > Max_Lineas_Grados)) h = 1;
  // Truncation goes towards zero, so one more interval is taken off to start at or below the
  // minimum for either sign: with h = 1, 40.3 starts at 39 and -3.5 at -4.
  double lat_ini = (std::trunc(lat_min / h) - 1) * h;
  double lon_ini = (std::trunc(lon_min / h) - 1) * h;
  double limite = proy->Numero == 2 ? 85 : 90;
  if (lat_max > limite) lat_max = limite;
  double lat_desde = std::max(lat_ini, -limite);
  double lon_desde = std::max(lon_ini, -180.0);

  TGestorTags tags(cliente, "129\xC2\xBA", ctx.Dc, a.Vision_Nocturna);
  for (double lat = lat_ini; lat <= lat_max; lat += h) {
    // The start may lie below the limit, so such lines are skipped until the range is reached. The
    // small margin lets through a line at the limit that rounding has pushed slightly beyond it.
    if (lat < -(limite + 0.00001)) continue;
    ctx.Dc.Set_Pluma(Color_Linea(lat, a), 1, PS_SOLID);
    Pinta_Paralelo(ctx, lat, lon_desde, lon_max, tags, datum, a);
  }
  for (double lon = lon_ini; lon <= lon_max; lon += h) {
    if (lon < -180.00001) continue;
    ctx.Dc.Set_Pluma(Color_Linea(lon, a), 1, PS_SOLID);
    Pinta_Meridiano(ctx, lon, lat_desde, lat_max, tags, datum, a);
  }
  // Painted once both families of lines are done.
  if (a.Pinta_Labels_Rejilla_Grad) tags.Pinta(ctx);
}

void Pinta_Paralelo(TContextoRejillas& ctx, double lat, double desde, double hasta, TGestorTags& tags, int datum,
                    const TAjustesRejillas& a) {
  // A twentieth of the length, but at least half a degree: 100 degrees are sampled every 5, and a
  // stretch of 4 degrees every 0.5.
  double paso = std::max(0.5, 0.05 * (hasta - desde));
  Pinta_Linea_Grados(ctx, true, lat, desde, hasta, paso, tags, datum, a);
}

void Pinta_Meridiano(TContextoRejillas& ctx, double lon, double desde, double hasta, TGestorTags& tags, int datum,
                     const TAjustesRejillas& a) {
  // A tenth of the length here, so a long meridian takes about half the samples of a parallel of
  // equal span: 80 degrees go in steps of 8.
  double paso = std::max(0.5, 0.1 * (hasta - desde));
  Pinta_Linea_Grados(ctx, false, lon, desde, hasta, paso, tags, datum, a);
}

// ---------------------------------------------------------------------------
// Metric grid

void Pinta_Malla_UTM(TContextoRejillas& ctx, int datum, const TAjustesRejillas& a) {
  TRectIG cliente = ctx.Dc.Get_Rect();
  const TPointIG esquinas[4] = {{cliente.left, cliente.bottom},
                                {cliente.right, cliente.bottom},
                                {cliente.left, cliente.top},
                                {cliente.right, cliente.top}};
  TRectCoord r;
  for (const TPointIG& p : esquinas) {
    TPuntoCoord c;
    ctx.Pixel_a_Coord(p, c);
    // The range comes from all four corners, so a single invalid one leaves the view without a
    // metric grid.
    if (!c.Es_Valida_Grados()) return;
    r.Anyade_Punto(c, 0);
  }
  if (!r.Valido) return;
  TPuntoCoord c1, c2;
  r.Esquina_1(c1);
  r.Esquina_2(c2);
  double diagonal = c1.Distancia(c2, 1);
  if (!(diagonal >= 0) || diagonal > 700000) return;
  double f = a.Escala_Rejilla_UTM * 1000;
  // Skips a grid whose lines would crowd together. A setting of 1 gives f = 1000, which needs a
  // scale of at least 0.02 to reach 20.
  if (!std::isfinite(f) || !(f * ctx.Escala() >= 20)) return;

  // Systems 0 and 1 use the UTM zones below; any other number is looked up as a projection.
  if (a.Sistema != 0 && a.Sistema != 1) {
    Pinta_Malla_Proyeccion(ctx, r, datum, a);
    return;
  }
  TPuntoUTM ua, ub;
  if (!r.Esquina1.A_UTM(ua, -1) || !r.Esquina2.A_UTM(ub, -1)) return;
  // The zones draw in northings from the equator (negative in the south),
  // whatever hemisphere each corner's own zone letter gives it.
  const double na = Norte_Verdadero(ua.y, ua.Zona), nb = Norte_Verdadero(ub.y, ub.Zona);
  int za = ua.Zona.Numero, zb = ub.Zona.Numero;
  if (za == zb) {
    Pinta_Malla_Zona_UTM(ctx, za, na, nb, ua.x, ub.x, datum, a);
    return;
  }
  // Across a zone change, the western zone starts at the easting of the first corner and the
  // eastern one ends at that of the second. The limits 900000 and 100000 lie beyond the edges of a
  // zone six degrees wide, so on the inner side the zone edge itself ends the lines.
  Pinta_Malla_Zona_UTM(ctx, za, na, nb, ua.x, 900000, datum, a);
  Pinta_Malla_Zona_UTM(ctx, zb, na, nb, 100000, ub.x, datum, a);
  // Zones 30 and 32 give 31, which is drawn at full width. Neighbours such as 30 and 31 give 30
  // again, so nothing is added.
  int medio = (za + zb) / 2;
  if (medio != za && medio != zb) Pinta_Malla_Zona_UTM(ctx, medio, na, nb, 100000, 900000, datum, a);
}

namespace {

// UTM of the zone (band T, so that the south has negative northings) to a
// pixel, through the grid datum.
bool UTM_a_Pixel(TContextoRejillas& ctx, const TZonaUTM& zona, double e, double n, int datum, TPointIG& p) {
  TPuntoUTM u(e, n, zona);
  TPuntoCoord c;
  if (!c.Asigna_UTM(u)) return false;
  c.Cambia_Datum(datum, -1);
  return ctx.Coord_a_Pixel(c, p);
}

// The first crossing of a zone edge with the northing. The edge has a vertex
// at every whole degree, so the equator's northing 0 falls on one: a vertex on
// the line counts, or the northing lines would stop at the equator.
bool Corte_Borde(const TPoliLinea2D& borde, double norte, vector2D& out) {
  for (int i = 1; i < borde.Num_Elems(); ++i) {
    const vector2D& p = borde.Elem_Const(i - 1);
    const vector2D& q = borde.Elem_Const(i);
    // Segments level in y are passed over, since the interpolation divides by their height.
    if ((p.y - norte) * (q.y - norte) > 0 || p.y == q.y) continue;
    out = vector2D(p.x + (norte - p.y) * (q.x - p.x) / (q.y - p.y), norte);
    return true;
  }
  return false;
}

}  // namespace

void Pinta_Malla_Zona_UTM(TContextoRejillas& ctx, int zona, double n_desde, double n_hasta, double e_desde,
                          double e_hasta, int datum, const TAjustesRejillas& a) {
  // The lines step in whole metres: a finer interval would never advance.
  const double f = a.Escala_Rejilla_UTM * 1000;
  if (!(f >= 1) || !std::isfinite(f)) return;
  const TZonaUTM z(zona, 'T');
  // Zone 30 runs from -6 to 0 degrees.
  const double oeste = 6.0 * zona - 186, este = 6.0 * zona - 180;

  TPoliLinea2D borde_oeste, borde_este;
  TPointIG pix_oeste[125], pix_este[125];
  int n_oeste = 0, n_este = 0;
  DString error;
  // From 60 down to -59 there are 120 vertices per edge, which fit in the 125 pixel slots. Both
  // edges are converted with z given, because the eastern meridian is also the western edge of the
  // next zone. A failed conversion gives up the whole zone, as the lines below are cut against
  // complete edges.
  for (int lat = 60; lat > -60; --lat) {
    TPuntoUTM uo, ue;
    if (!Grados_a_UTM(TPuntoGrados(oeste, lat), uo, datum, -1, error, &z)) return;
    if (!Grados_a_UTM(TPuntoGrados(este, lat), ue, datum, -1, error, &z)) return;
    Anyade_Punto(borde_oeste, uo);
    Anyade_Punto(borde_este, ue);
    TPuntoCoord c;
    if (c.Asigna_UTM(uo) && ctx.Coord_a_Pixel(c, pix_oeste[n_oeste])) ++n_oeste;
    if (c.Asigna_UTM(ue) && ctx.Coord_a_Pixel(c, pix_este[n_este])) ++n_este;
  }
  ctx.Dc.Set_Pluma(a.Color_Malla_UTM, 1, PS_SOLID);
  ctx.Pinta_Polilinea(pix_oeste, n_oeste);
  ctx.Pinta_Polilinea(pix_este, n_este);

  // Widened by at least one interval on each side so that lines reach past the view. With f =
  // 1000, 4523400 starts at 4522000 and -3500 at -4000.
  n_desde = (std::trunc(n_desde / f) - 1) * f;
  n_hasta = n_hasta + f;
  // Both start at the central meridian's easting and are widened by the northing lines to the
  // eastings they cover, which then bound the vertical lines.
  double lo = 500000, hi = 500000;
  TGestorTags tags(ctx.Dc.Get_Rect(), "4524000", ctx.Dc, a.Vision_Nocturna);
  ctx.Dc.Set_Pluma(a.Color_Malla_UTM, 1, PS_SOLID);

  for (double n = std::trunc(n_desde); n <= n_hasta; n = std::trunc(n + f)) {
    vector2D w, e;
    if (!Corte_Borde(borde_oeste, n, w) || !Corte_Borde(borde_este, n, e)) break;
    // The line spans the zone at this northing, cut to the eastings asked for.
    if (w.x < e_desde) w.x = e_desde;
    if (e.x > e_hasta) e.x = e_hasta;
    TPointIG seg[2];
    bool ok = UTM_a_Pixel(ctx, z, w.x, w.y, datum, seg[0]) && UTM_a_Pixel(ctx, z, e.x, e.y, datum, seg[1]);
    // Done before the check on ok, so a line whose ends cannot be placed still counts towards the
    // easting range.
    lo = std::min(lo, w.x);
    hi = std::max(hi, e.x);
    if (!ok) continue;
    ctx.Pinta_Polilinea(seg, 2);
    if (a.Pinta_Labels_Rejilla_Proy) {
      DString texto;
      Texto_Etiqueta_Norte(n, texto);
      tags.Anyade_Etiquetas(seg, 2, texto.Texto());
    }
  }

  lo = std::max(lo, e_desde);
  hi = std::min(hi, e_hasta);
  lo = (std::trunc(lo / f) - 1) * f;

  TPoliLinea2D contorno;
  Anyade_Puntos(contorno, borde_oeste);
  {
    TPoliLinea2D invertido;
    Anyade_Puntos(invertido, borde_este);
    // The west edge was stored from north to south, so the east edge has to run from south to
    // north for the two to form one outline that does not cross itself.
    Invierte_Puntos(invertido);
    Anyade_Puntos(contorno, invertido);
  }
  Cierra_Puntos(contorno);

  // A range of 800000 with f = 20000 makes 40 lines and is drawn; with f = 10000 it makes 80, and
  // neither the vertical lines nor the labels of this zone are painted.
  if (std::trunc((e_hasta - e_desde) / f) <= 50) {
    for (double e = std::trunc(lo); e < hi; e = std::trunc(e + f)) {
      TRecta2D recta(vector2D(e, -10000000), vector2D(0, 20000000));
      vector2D c1, c2;
      // An easting outside the zone does not give two crossings and is skipped. This matters
      // because lo was moved down by an interval and can fall beyond the edge.
      if (Cortes_Con_Recta(contorno, recta, c1, c2) != 2) continue;
      // Puts the southern crossing first, as the vertices between are added northwards.
      if (c2.y < c1.y) std::swap(c1, c2);
      double ini = std::trunc(c1.y);
      if (ini < std::trunc(n_desde - f)) ini = std::trunc(n_desde - f);
      // Moves up to a multiple of f, so that vertices fall on the northing lines: 4500300 with f =
      // 1000 gives 4501000. An end at 4533700 gives 4534000, and the test in the loop drops
      // whatever lies past the crossing.
      ini = (std::trunc(ini / f) + 1) * f;
      double fin = std::trunc(c2.y);
      if (fin > std::trunc(n_hasta)) fin = std::trunc(n_hasta);
      fin = std::trunc(fin / f) * f + f;
      // Leaves room for the multiples and both crossings. From 4501000 to 4534000 with f = 1000
      // this is 37, and the loop stops at cuenta - 1 to keep a slot for c2.
      double cuenta = std::trunc((fin - ini) / f + 4);
      if (!(cuenta >= 2) || cuenta > 100000) continue;
      TPointIG* pts = ctx.Dc.Buffer_Puntos(static_cast<int>(cuenta));
      int n = 0;
      if (UTM_a_Pixel(ctx, z, c1.x, c1.y, datum, pts[n])) ++n;
      // Only the vertices inside the zone: the line ends at its crossings.
      for (double k = ini; k <= fin && n < cuenta - 1; k += f)
        if (k > c1.y && k < c2.y && UTM_a_Pixel(ctx, z, e, k, datum, pts[n])) ++n;
      if (UTM_a_Pixel(ctx, z, c2.x, c2.y, datum, pts[n])) ++n;
      ctx.Pinta_Polilinea(pts, n);
      if (a.Pinta_Labels_Rejilla_Proy) {
        DString texto;
        texto.Formatea("%lld", static_cast<long long>(e));
        tags.Anyade_Etiquetas(pts, n, texto.Texto());
      }
    }
    if (a.Pinta_Labels_Rejilla_Proy) tags.Pinta(ctx);
  }
}

// ---------------------------------------------------------------------------
// Grid of another projection

namespace {

// Samples a line on which one plane coordinate stays fixed, the northing when norte is true and
// the easting otherwise. The step is a tenth of the length but at least 30000, so 500000 is
// covered by 11 points. The label is the fixed coordinate as it stands, without the shift that UTM
// northings get in the south.
void Pinta_Linea_Plana(TContextoRejillas& ctx, bool norte, double fijo, double desde, double hasta,
                       TGestorTags& tags, const TProyeccionVirtual& proy, const TAjustesRejillas& a) {
  double paso = std::max(30000.0, 0.1 * (hasta - desde));
  double fin = hasta + paso;
  double cuenta = std::trunc((fin - desde) / paso + 2);
  if (!(cuenta >= 1) || cuenta > 100000) return;
  TPointIG* pts = ctx.Dc.Buffer_Puntos(static_cast<int>(cuenta));
  int n = 0;
  for (double v = desde; v < fin && n < cuenta; v += paso) {
    vector3D xyz = norte ? vector3D(v, fijo, 0) : vector3D(fijo, v, 0);
    TPuntoCoord c;
    if (proy.Proyeccion_a_Coord(xyz, c, -1) && ctx.Coord_a_Pixel(c, pts[n])) ++n;
  }
  ctx.Pinta_Polilinea(pts, n);
  if (a.Pinta_Labels_Rejilla_Proy) {
    DString texto;
    texto.Formatea("%lld", static_cast<long long>(std::trunc(fijo)));
    tags.Anyade_Etiquetas(pts, n, texto.Texto());
  }
}

}  // namespace

void Pinta_Malla_Proyeccion(TContextoRejillas& ctx, const TRectCoord& r, int datum, const TAjustesRejillas& a) {
  // An unknown system number draws nothing.
  const TProyeccionVirtual* proy = Lista_Proyecciones.Busca_Numero(a.Sistema);
  if (!proy) return;
  vector3D p1, p2;
  // The ranges in the plane are taken from these two corners alone.
  if (!proy->Coord_a_Proyeccion(r.Esquina1, p1, datum) || !proy->Coord_a_Proyeccion(r.Esquina2, p2, datum)) return;
  double f = a.Escala_Rejilla_UTM * 1000;
  if (!(f > 0)) return;
  // Starts at or below the corner for either sign, as truncation goes towards zero.
  double y_ini = (std::trunc(p1.y / f) - 1) * f;
  double x_ini = (std::trunc(p1.x / f) - 1) * f;
  ctx.Dc.Set_Pluma(a.Color_Malla_UTM, 1, PS_SOLID);
  TGestorTags tags(ctx.Dc.Get_Rect(), "4231000", ctx.Dc, a.Vision_Nocturna);
  for (double y = y_ini; y <= p2.y; y += f) Pinta_Linea_Norte(ctx, y, x_ini, p2.x, tags, *proy, a);
  for (double x = x_ini; x <= p2.x; x += f) Pinta_Linea_Este(ctx, x, y_ini, p2.y, tags, *proy, a);
  if (a.Pinta_Labels_Rejilla_Proy) tags.Pinta(ctx);
}

void Pinta_Linea_Norte(TContextoRejillas& ctx, double y, double desde, double hasta, TGestorTags& tags,
                       const TProyeccionVirtual& proy, const TAjustesRejillas& a) {
  Pinta_Linea_Plana(ctx, true, y, desde, hasta, tags, proy, a);
}

void Pinta_Linea_Este(TContextoRejillas& ctx, double x, double desde, double hasta, TGestorTags& tags,
                      const TProyeccionVirtual& proy, const TAjustesRejillas& a) {
  Pinta_Linea_Plana(ctx, false, x, desde, hasta, tags, proy, a);
}

// ---------------------------------------------------------------------------
// Map view contexts

TContextoRejillasIDC::TContextoRejillasIDC(IDCcoord& dc) : TContextoRejillas(dc), coord_(dc) {}

const TProyeccionVirtual* TContextoRejillasIDC::Proyeccion() const {
  const TProyeccion* p = coord_.Get_Proyeccion();
  // A null result makes Pinta_Malla_Grados return without drawing.
  return p ? p->Proyeccion() : nullptr;
}

bool TContextoRejillasIDC::Pixel_a_Coord(const TPointIG& p, TPuntoCoord& c) const { return coord_.Pixel_a_Coord(p, c); }

bool TContextoRejillasIDC::Coord_a_Pixel(const TPuntoCoord& c, TPointIG& p) const { return coord_.Coord_a_Pixel(c, p); }

double TContextoRejillasIDC::Escala() const { return coord_.Escala(); }

void Pinta_Rejillas(IDCcoord& dc, int datum) {
  // The context is built for this one call and works on dc, so the lines and labels go straight to
  // the caller's view.
  TContextoRejillasIDC ctx(dc);
  Pinta_Rejillas(ctx, datum);
}
