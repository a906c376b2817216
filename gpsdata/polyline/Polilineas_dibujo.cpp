// How a coordinate polyline draws itself on a map context: its style from its
// own attributes, its layer and its kind; thinning of long lines; fills,
// symbols and labels; and the look of a selected or edited polyline.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Cache_bmp.h"
#include "Capas_polilineas.h"
#include "Config_gps.h"
#include "Dibujo_gps.h"
#include "Idc_senderix.h"
#include "Polilineas.h"

namespace {

// Colours from this value up count as not set. The Estilo defaults of 0xFFFFFFFF lie above it, so
// a layer can fill them in.
constexpr uint32_t kSin_Color = 0xFF000000u;

int Trunca_Int(double v) {
  // Written as a negated comparison so that NaN also lands here, since converting it to int would
  // be undefined. The limits are half the int range, which leaves room to add offsets and widths
  // to a result: 3e9 gives 1073741823.
  if (!(v > INT_MIN / 2.0)) return INT_MIN / 2;
  if (v > INT_MAX / 2.0) return INT_MAX / 2;
  return static_cast<int>(v);
}

// Selected polylines show in the contrasting colour; black and white, which
// have no useful contrast, become dark grey.
uint32_t Contraste(uint32_t c) { return TColorIG::Color_Contraste(TColorIG(c)).valor; }

// Puts an arrow on each long enough segment and the name once, on the first segment over 70
// pixels. Its signature must match Pintor_Flechas_Nombre, which is why it takes a segment length
// it does not use.
void Flechas_Nombre_Defecto(IDC& dc, const TPointIG* pts, int n, int ancho, double, TColorIG color, bool flechas,
                            const char* nombre) {
  if (n < 2) return;
  if (flechas) {
    // The arrow grows with the line width. At width 3 and factor 1 it is max(10, 12) = 12 pixels,
    // and segments under 24 pixels get none.
    const int largo = std::max(10, ancho * 4) * std::max(1, dc.factor);
    dc.Set_Pluma(color, 1);
    dc.Set_Brocha(color);
    for (int i = 1; i < n; ++i) {
      const double dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y;
      if (std::hypot(dx, dy) < 2.0 * largo) continue;
      // The arrow ends at the middle of the segment, away from the vertices.
      const TPointIG medio((pts[i].x + pts[i - 1].x) / 2, (pts[i].y + pts[i - 1].y) / 2);
      dc.Pinta_Flecha(pts[i - 1], medio, largo, true, true, 0, 0.25);
    }
  }
  if (nombre && *nombre) {
    for (int i = 1; i < n; ++i) {
      const double dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y;
      if (std::hypot(dx, dy) <= 70) continue;
      // Text reads left to right whichever way the line runs.
      double ang = -std::atan2(dy, dx) * 180.0 / M_PI;
      // Screen y grows downwards, hence the minus sign above. A segment with dx = -100 and dy =
      // -100 gives 135 degrees, which this turns into -45, so the text is not upside down.
      if (ang > 90) ang -= 180;
      if (ang < -90) ang += 180;
      dc.Set_Fuente("Arial", 13 * std::max(1, dc.factor), FW_NORMAL, false, false, ang);
      dc.Set_Color_Texto(color);
      dc.Set_Modo_Fondo(TRANSPARENT);
      dc.Set_Alineacion_Texto(TA_CENTER | TA_BOTTOM);
      dc.Escribe_Texto((pts[i].x + pts[i - 1].x) / 2, (pts[i].y + pts[i - 1].y) / 2, nombre);
      // The alignment is put back because later text on the same context, such as vertex
      // altitudes, does not set its own.
      dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
      break;
    }
  }
}

// The one painter shared by all polylines, called at the end of Pinta_Ex. It is never null, so the
// call needs no test.
polilineas::Pintor_Flechas_Nombre pintor_flechas = Flechas_Nombre_Defecto;

// The resolved style of one drawing.
struct Estilo {
  // Each default means "left open": colours lie above kSin_Color, and widths and styles are -1.
  // Completa_Con_Capa relies on this to see what the polyline has set.
  uint32_t linea = 0xFFFFFFFFu;
  uint32_t relleno = 0xFFFFFFFFu;
  int ancho_px = -1;
  double ancho_m = -1.0;
  int pluma = -1;
  int brocha = -1;
};

// The layer fills in what the polyline leaves open.
void Completa_Con_Capa(Estilo& e, const TAttrLines& capa) {
  // A value set by the polyline wins over the layer's. For pixel width and the two styles, 0
  // counts as open just like -1: an own width of 0 with a layer width of 4 gives 4, while an own
  // width of 2 stays 2.
  if (capa.Color_Linea < kSin_Color && e.linea >= kSin_Color) e.linea = capa.Color_Linea;
  if (capa.Color_Relleno < kSin_Color && e.relleno >= kSin_Color) e.relleno = capa.Color_Relleno;
  if (capa.Ancho_Metros > 0 && !(e.ancho_m > 0)) e.ancho_m = capa.Ancho_Metros;
  if (capa.Ancho_Pixels > 0 && e.ancho_px < 1) e.ancho_px = capa.Ancho_Pixels;
  if (capa.Estilo_Linea > 0 && e.pluma < 1) e.pluma = capa.Estilo_Linea;
  if (capa.Estilo_Relleno >= 0 && e.brocha < 1) e.brocha = capa.Estilo_Relleno;
}

// A layer style passed by the caller takes precedence over the line's own layer. The result is
// null when there is neither.
const TAttrLines* Atributos_Capa(const TPolilineaCoords& p, const TAttrLines* capa) {
  if (capa) return capa;
  return p.Capa ? &p.Capa->Atributos : nullptr;
}

TDibIGyMask* Simbolo_De(const TAttrLines* propios, const TAttrLines* capa) {
  // The polyline's own symbol name hides the layer's, even if that name is then not found. The
  // result may be null, so callers must test it.
  const DString* nombre = nullptr;
  if (propios && !propios->Simbolo.Es_Vacia())
    nombre = &propios->Simbolo;
  else if (capa && !capa->Simbolo.Es_Vacia())
    nombre = &capa->Simbolo;
  if (!nombre) return nullptr;
  if (TDibIGyMask* s = Cache_Simbolos.Busca_Nombre(nombre->Texto())) return s;
  return Cache_Simbolos.Busca_Simbolo(nombre->Texto());
}

TPointIG Truncado(const IDCcoord& dc, const vector2D& mundo) {
  vector2D d;
  // The point is transformed in floating point and then clamped, so a place far off the screen
  // gives a large but valid pixel instead of an overflow.
  dc.Transforma_Dispositivo(mundo, d);
  return {Trunca_Int(d.x), Trunca_Int(d.y)};
}

}  // namespace

void polilineas::Pon_Pintor_Flechas_Nombre(Pintor_Flechas_Nombre f) {
  // Passing null brings back the default painter, which keeps pintor_flechas callable.
  pintor_flechas = f ? f : Flechas_Nombre_Defecto;
}

bool TPolilineaCoords::Es_Visible_Escala(const IDCcoord& dc) const {
  if (!Atributos || !(Atributos->Max_Metros_Pixel > 0)) return true;
  // Escala is in pixels per metre, so its inverse is metres per pixel. At 0.1 a pixel covers 10 m:
  // a limit of 5 hides the line and a limit of 20 shows it. Scales under 1e-8 count as hidden and
  // never reach the division.
  const double e = dc.Escala();
  return !(e < 1e-8 || 1.0 / e > Atributos->Max_Metros_Pixel);
}

void TPolilineaCoords::Pinta(IDC_Senderix& dc, int flags, int seleccionado) {
  // Flag 1 wins over flag 2, so flags of 3 draw in mode 1.
  const int modo = (flags & 1) ? 1 : (flags & 2) ? 2 : 0;
  Pinta_Ex(dc, modo, seleccionado, -1, nullptr, true);
}

namespace {

// The line's colours, widths and styles: its kind's colour, its own attributes,
// then what its layer adds.
Estilo Estilo_Polilinea(const TPolilineaCoords& l, const TAttrLines* capa) {
  // The steps go from weakest source to strongest, with the layer filling gaps. Attributes
  // overwrite the kind's colour even when their own is unset, so that colour shows only on lines
  // without attributes.
  Estilo e;
  if (l.Tipo_Polilinea == POLIL_NIVEL)
    e.linea = config ? uint32_t(config->Color_Linea_Nivel.Valor()) : TColorIG::Marron().valor;
  else if (l.Tipo_Polilinea == POLIL_ARISTA)
    e.linea = 0;
  else if (l.Tipo_Polilinea == POLIL_RIO)
    e.linea = 0xFF0000;
  if (l.Atributos) {
    e.linea = l.Atributos->Color_Linea;
    e.relleno = l.Atributos->Color_Relleno;
    e.ancho_px = l.Atributos->Ancho_Pixels;
    e.ancho_m = l.Atributos->Ancho_Metros;
    e.pluma = l.Atributos->Estilo_Linea;
    e.brocha = l.Atributos->Estilo_Relleno;
  }
  if (capa) Completa_Con_Capa(e, *capa);
  // The final defaults must come after the layer, which would otherwise take them for values set
  // by the polyline. An open width becomes 1, but a width of 0 stays 0 and Pinta_Trazo then draws
  // nothing unless the width in metres gives at least a pixel.
  if (e.linea >= kSin_Color) e.linea = 0;
  if (e.relleno >= kSin_Color) e.relleno = 0;
  if (e.pluma < 0) e.pluma = 0;
  if (e.ancho_px < 0) e.ancho_px = 1;
  return e;
}

// A line of one point is a place: its symbol and name, or a cross.
void Pinta_Punto_Suelto(IDCcoord& dc, const TPolilineaCoords& l, const Estilo& e, const TAttrLines* capa, int modo) {
  const TPointIG p = Truncado(dc, l.Puntos_Proy[0]);
  TPointIG ancla = p;
  dc.Set_Pluma(TColorIG::Negro(), 1);
  TDibIGyMask* simbolo = Simbolo_De(l.Atributos.get(), capa);
  if (simbolo && !simbolo->Esta_Vacia()) {
    const int w = simbolo->Ancho() * dc.factor, h = simbolo->Alto() * dc.factor;
    // The right and bottom edges are built from the left and top plus the full size, so an odd
    // width is not cut: 15 pixels run from x - 7 to x + 8.
    const TRectIG r(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h);
    simbolo->Pinta(dc, r, TRectIG(0, 0, simbolo->Ancho(), simbolo->Alto()));
    ancla.x += simbolo->Ancho() / 2;
  } else {
    // An empty image counts as no symbol, so a point without a name still gets its cross.
    simbolo = nullptr;
  }
  const DString nombre(l.Fichero.Texto());
  if (!nombre.Es_Vacia()) {
    bool escribe = true;
    if (l.Fuente) {
      // With a font of its own the name scales with the map. Size 10 at scale 0.5 gives 8 pixels
      // and is written; at 0.4 it gives 6 and is left out, as is any height up to 7.
      const int alto = Trunca_Int(dc.Escala() * l.Fuente->Tamano * 1.6);
      escribe = alto > 7;
      if (escribe)
        dc.Set_Fuente(l.Fuente->Nombre.Es_Vacia() ? nullptr : l.Fuente->Nombre.Texto(), alto, FW_NORMAL, false, false,
                      l.Fuente->Angulo);
    } else {
      dc.Set_Fuente("Arial", 13 * dc.factor, FW_NORMAL, false, modo != 0);
    }
    if (escribe) {
      dc.Set_Color_Texto(TColorIG(e.linea));
      dc.Set_Alineacion_Texto(TA_BASELINE | TA_LEFT);
      dc.Set_Color_Fondo(TColorIG::Blanco());
      dc.Set_Modo_Fondo(TRANSPARENT);
      dc.Escribe_Texto_Punto(ancla, nombre.Texto());
      dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
    }
  } else if (!simbolo) {
    // The cross is only for points with neither symbol nor name. A name left out for being too
    // small does not bring it back.
    dc.Pinta_Cruz(p, 10);
    dc.Set_Brocha(TColorIG::Negro());
    dc.Pinta_Rectangulo(TRectIG(p.x - 2, p.y - 2, p.x + 3, p.y + 3));
  }
  if (modo == 1 || modo == 2) {
    dc.Set_Pluma(TColorIG::Rojo(), modo == 1 ? 2 : 1);
    dc.Pinta_Circunferencia(p, 5);
  }
}

// Densely drawn lines need no more than a point every two pixels, and very
// long ones no more than about 3000 points. pix_segmento: the mean pixels a
// segment takes.
int Paso_Dibujo(const TPolilineaCoords& l, const IDCcoord& dc, int n, int modo, double& pix_segmento) {
  int paso = 1;
  pix_segmento = 0;
  if (l.Longitud > 0) {
    pix_segmento = double(l.Longitud) / n * dc.Escala();
    // For 10000 m in 5000 points at scale 0.1, a segment takes 0.2 pixels and the step is 10.
    // Segments of almost no length keep the step at 1.
    if (pix_segmento > 1e-6) paso = std::max(1, Trunca_Int(2.0 / pix_segmento));
  }
  const bool con_partes = l.Partes && !l.Partes->empty();
  if (n < 3000 && l.Partes) {
    // The part counts refer to all the points, so skipping any would move the breaks between
    // parts.
    if (con_partes) paso = 1;
  } else {
    // The whole division gives 0 under 3000 points and leaves the first step alone; 9000 points
    // give at least 3.
    paso = std::max(paso, n / 3000);
    // Modes 1 and 23 also mark vertices, so the line has to pass through every one of them.
    if (modo == 1 || modo == 23) paso = 1;
  }
  return paso;
}

void Pinta_Trazo(IDCcoord& dc, const TPolilineaCoords& l, const TPointIG* pts, int m, int w, int n) {
  if (w <= 0) return;
  // The limit of 3000 is the one in Paso_Dibujo, below which a line with parts is not thinned. The
  // two must change together, or the counts would no longer fit the points.
  if (l.Partes && !l.Partes->empty() && n < 3000) {
    // Counts beyond the points drawn (a damaged record) are cut short.
    std::vector<int> cuentas;
    int usados = 0;
    for (int c : *l.Partes) {
      const int k = std::min(c, m - usados);
      // A zero or negative count ends the list too, and the parts after it are not drawn.
      if (k <= 0) break;
      cuentas.push_back(k);
      usados += k;
    }
    dc.Pinta_PoliPolilinea(pts, cuentas.data(), int(cuentas.size()));
  } else {
    dc.Pinta_Polilinea(pts, m, nullptr, w);
  }
}

// The kilometre marks of a line that carries them in its points.
void Pinta_Marcas_PK(IDCcoord& dc, TPolilineaCoords& l) {
  // Marks appear only when a pixel covers less than 10 m.
  if (l.Tipo_Dato_Aux != AUX_PK || !(dc.Escala() > 0.1)) return;
  DString texto;
  for (int i = 0; i < l.Num_Puntos(); ++i) {
    const float v = l.Punto(i).Valor_Punto;
    // A point at -0.5 or below carries no mark, while kilometre 0 does.
    if (!(v > -0.5f)) continue;
    TPointIG p;
    dc.Transforma_Pixel(l.Puntos_Proy[size_t(i)], p);
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Set_Brocha(TColorIG::Rojo());
    dc.Pinta_Circulo(p, 4);
    dc.Set_Color_Fondo(TColorIG::Blanco());
    // The small addition makes up for values stored slightly low: 3.95 gives pk4, while 3.5 still
    // gives pk3.
    texto.Formatea("pk%d", Trunca_Int(double(v) + 0.1));
    dc.Escribe_Texto(p.x + 3, p.y + 3, texto.Texto());
  }
}

// A selected line: the chosen segment, a dashed middle on wide lines, and
// its vertices, those from a to b marked.
void Pinta_Seleccion(IDCcoord& dc, TPolilineaCoords& l, const Estilo& e, int w, const TPointIG* pts, int m, int a,
                     int b) {
  const int n = l.Num_Puntos();
  // A segment is highlighted only when a single vertex is chosen and it has a next one. A range,
  // with b different from a, marks vertices only.
  if (a >= 0 && a + 1 < n && (b == a || b < 0)) {
    TPointIG p1, p2;
    dc.Coord_a_Pixel(l.Punto(a), p1);
    dc.Coord_a_Pixel(l.Punto(a + 1), p2);
    // On a wide line the segment is an inverted stripe inside it, 4 pixels for a width of 8. A
    // narrow line has no room for that, so the segment is drawn one pixel wider than the line.
    if (w > 3)
      dc.Set_Pluma(TColorIG(e.linea ^ 0xFFFFFFu), w / 2);
    else
      dc.Set_Pluma(TColorIG(e.linea), w + 1);
    dc.Pinta_Segmento(p1, p2);
  }
  if (w > 5) {
    dc.Set_Pluma(TColorIG(e.linea), 1, PS_DASHDOT);
    dc.Pinta_Polilinea(pts, m);
  }
  const bool altitudes = l.Tipo_Polilinea == POLIL_ARISTA || l.Tipo_Polilinea == POLIL_RIO;
  // The starting point lies far from any screen position, so the first vertex passes the distance
  // test in Pinta_Vertice.
  TPointIG anterior(INT_MIN / 4, INT_MIN / 4);
  l.Pinta_Vertice(dc, 0, (a == -1 || a == 0) ? 2 : 1, altitudes, anterior);
  // With a = 3 and b = -1 only vertex 3 is marked. With a = -1 the next line reduces the range to
  // vertex 0, whatever b was.
  if (b < 0) b = a;
  if (a == -1) a = b = 0;
  for (int i = 1; i < n; ++i) l.Pinta_Vertice(dc, i, (a <= i && i <= b) ? 2 : 1, altitudes, anterior);
}

}  // namespace

// Mode 0 is plain drawing, 1 the selected line, 2 a thin contrasting outline, and 23 shows an area
// with its outside hatched. With comprobar false the scale test and the projection are skipped, so
// Puntos_Proy must already be up to date.
void TPolilineaCoords::Pinta_Ex(IDCcoord& dc, int modo, int a, int b, const TAttrLines* capa, bool comprobar) {
  capa = Atributos_Capa(*this, capa);
  if (comprobar) {
    // The scale limit hides a line only in mode 0; the other modes show it at every scale.
    if (!Es_Visible_Escala(dc) && modo == 0) return;
    const TProyeccion* holder = dc.Get_Proyeccion();
    if (!Proyecta(holder ? holder->Proyeccion() : nullptr, dc.Coordenadas_Planas)) return;
  }
  const int n = Num_Puntos();
  // The code below uses one index for points and projected points, so nothing is drawn unless both
  // have the same number.
  if (n == 0 || Puntos_Proy.size() != size_t(n)) return;
  Estilo e = Estilo_Polilinea(*this, capa);
  if (n == 1) {
    Pinta_Punto_Suelto(dc, *this, e, capa, modo);
    return;
  }

  const bool area = Tipo_Polilinea == POLIL_AREA || Tipo_Polilinea == POLIL_POLIGTRANGS;
  if (area) {
    // Modes 1 and 2 draw only the outline of an area, so the map beneath stays visible.
    if (modo == 1 || modo == 2) e.brocha = bsClear;
    if (e.brocha != bsClear) {
      Pinta_Relleno(dc, capa, modo);
      // Pinta_Relleno has drawn the border as well, so plain drawing ends here. The kilometre
      // marks, arrows and name further down are not drawn for a filled area.
      if (modo == 0) return;
    }
  }
  if (modo == 23) {
    // The hatching covers the drawing rectangle minus the polygon, so the area itself stands out.
    TRegionIG fuera(dc.Get_Rect()), dentro;
    Region(dc, dentro);
    fuera.Combina(fuera, dentro, RGN_DIFF);
    dc.Set_Brocha_Estilo(TColorIG::Azul(), bsFDiagonal);
    dc.Pinta_Region(fuera);
    e.ancho_px = 3;
  }
  if (modo == 1 && e.ancho_px > 0) e.ancho_px += 2;
  if (modo == 2) {
    e.ancho_px = 1;
    e.linea = Contraste(e.linea);
    e.relleno = Contraste(e.relleno);
  }

  double pix_segmento = 0;
  const int paso = Paso_Dibujo(*this, dc, n, modo, pix_segmento);
  const bool cierra = Tipo_Polilinea == POLIL_LINEA_CERRADA || Tipo_Polilinea == POLIL_AREA;
  // Room for the thinned points, the last point and the closing one. With n = 10 and a step of 4,
  // points 0, 4, 8, the last and the closing one make 5, and 9 / 4 + 3 is also 5.
  TPointIG* pts = dc.Buffer_Puntos((n - 1) / paso + 3);
  int m = 0;
  for (int i = 0; i < n - 1; i += paso) dc.Transforma_Pixel(Puntos_Proy[size_t(i)], pts[m++]);
  // The last point is added apart, because the step may jump over it and the line would then end
  // short.
  dc.Transforma_Pixel(Puntos_Proy[size_t(n - 1)], pts[m++]);
  if (cierra) pts[m++] = pts[0];

  // The wider of the two widths wins: 20 m at scale 0.5 gives 10 pixels and beats a pixel width of
  // 2.
  const int w = std::max(Trunca_Int(dc.Escala() * e.ancho_m), e.ancho_px);
  // Styles from ESTILO_DOBLE up need at least 3 pixels. A thinner line becomes solid, and a double
  // one takes its fill colour unless that is white.
  if (w < 3 && e.pluma >= ESTILO_DOBLE) {
    if (e.pluma == ESTILO_DOBLE && e.relleno != 0xFFFFFF) e.linea = e.relleno;
    e.pluma = PS_SOLID;
  }
  dc.Set_Pluma(TColorIG(e.linea), w, e.pluma);
  if (e.pluma >= ESTILO_DOBLE) dc.Set_Brocha(TColorIG(e.relleno));
  Pinta_Trazo(dc, *this, pts, m, w, n);
  Pinta_Marcas_PK(dc, *this);

  // Long segments carry arrows and the line's name along them.
  if ((Con_Flecha || !Fichero.Es_Vacio()) && m >= 2 && pix_segmento > 20)
    pintor_flechas(dc, pts, m, w, pix_segmento, TColorIG(e.linea), Con_Flecha != 0, Fichero.Texto());
  // Drawn last so that the marks lie on top of the line.
  if (modo == 1 || modo == 23) Pinta_Seleccion(dc, *this, e, w, pts, m, a, b);
}

void TPolilineaCoords::Pinta_Relleno(IDCcoord& dc, const TAttrLines* capa, int) {
  const int n = Num_Puntos();
  if (n < 3 || Puntos_Proy.size() != size_t(n)) return;
  double opacidad = -1;
  // The style is gathered again from the attributes, because the layer rules for an area differ
  // from those in Completa_Con_Capa.
  Estilo e;
  if (Atributos) {
    opacidad = Atributos->Opacidad;
    e.linea = Atributos->Color_Linea;
    e.relleno = Atributos->Color_Relleno;
    e.brocha = Atributos->Estilo_Relleno;
    e.ancho_px = Atributos->Ancho_Pixels;
    e.ancho_m = std::trunc(double(Atributos->Ancho_Metros));
    e.pluma = Atributos->Estilo_Linea;
  }
  if (capa) {
    // Only a clearly partial opacity of its own resists the layer: 0.5 stays, while 1, 0 or the
    // unset -1 give way to a layer's 0.4.
    if (capa->Opacidad >= 0 && (opacidad < 0.01 || opacidad > 0.99)) opacidad = capa->Opacidad;
    if (capa->Color_Linea < kSin_Color && e.linea >= kSin_Color) e.linea = capa->Color_Linea;
    if (capa->Color_Relleno < kSin_Color && e.relleno >= kSin_Color) e.relleno = capa->Color_Relleno;
    // Unlike the line, an area takes these from its layer whenever it sets them.
    if (capa->Estilo_Relleno >= 0) e.brocha = capa->Estilo_Relleno;
    if (capa->Ancho_Metros > 0) e.ancho_m = capa->Ancho_Metros;
    if (capa->Ancho_Pixels > 0) e.ancho_px = capa->Ancho_Pixels;
    if (capa->Estilo_Linea > 0 && e.pluma < 1) e.pluma = capa->Estilo_Linea;
  }
  if (e.relleno == 0xFFFFFFFFu) e.relleno = 0xFFFFFF;
  if (e.brocha < 0) e.brocha = bsSolid;
  const int pluma = std::max(e.pluma, 0);

  TPointIG* pts = dc.Buffer_Puntos(n + 1);
  int m = 0;
  const bool sin_partes = !Partes || Partes->empty();
  for (int i = 0; i < n; ++i) {
    const TPointIG p = Truncado(dc, Puntos_Proy[size_t(i)]);
    // Points falling on the same pixel are dropped only when there are no parts, since the part
    // counts would no longer match the points.
    if (Tipo_Polilinea == POLIL_AREA && sin_partes && m > 0 && p == pts[m - 1]) continue;
    pts[m++] = p;
  }
  // The closing copy uses the extra place asked of the buffer and is not counted in m.
  pts[m] = pts[0];
  if (Tipo_Polilinea == POLIL_AREA) {
    const int w = std::max({Trunca_Int(dc.Escala() * e.ancho_m), e.ancho_px, 0});
    dc.Set_Pluma(TColorIG(e.linea), w, pluma);
    dc.Set_Brocha_Estilo(TColorIG(e.relleno), e.brocha);
    // An area that shrinks to a single pixel is left out.
    if (m > 1) Rellena_Poligono(dc, pts, m, opacidad, Partes.get(), TColorIG(e.linea), w, pluma);
  } else if (Tipo_Polilinea == POLIL_POLIGTRANGS) {
    dc.Set_Pluma(TColorIG(e.linea), 1, PS_SOLID);
    dc.Set_Brocha_Estilo(TColorIG(e.relleno), e.brocha);
    for (int c = 0; c < m - 4; c += 4) dc.Pinta_Poligono(pts + c, 4);
  }
}

void TPolilineaCoords::Rellena_Poligono(IDC& dc, const TPointIG* pts, int n, double opacidad,
                                        const std::vector<int>* partes, TColorIG color_linea, int ancho, int estilo) {
  if (!pts || n < 1) return;
  // Part counts that run past the points (a damaged record) are cut short.
  std::vector<int> cuentas;
  if (partes) {
    int usados = 0;
    for (int c : *partes) {
      const int k = std::min(c, n - usados);
      if (k <= 0) break;
      cuentas.push_back(k);
      usados += k;
    }
  }
  const bool con_partes = !cuentas.empty();
  // From 0.999 up the polygon is drawn with the pen and brush set by the caller and nothing more
  // is needed. Below that the border is drawn separately after the fill.
  if (opacidad >= 0.999) {
    if (con_partes)
      dc.Pinta_PoliPoligono(pts, cuentas.data(), int(cuentas.size()));
    else
      dc.Pinta_Poligono(pts, n);
    return;
  }
  if (con_partes)
    dc.Pinta_PoliPoligono_Transparente(pts, cuentas.data(), int(cuentas.size()), opacidad);
  else
    dc.Pinta_Poligono_Transparente(pts, n, opacidad);
  dc.Set_Pluma(color_linea, ancho, estilo);
  std::vector<TPointIG> anillo;
  auto contorno = [&](const TPointIG* p, int k) {
    if (k < 2) return;
    anillo.assign(p, p + k);
    // Each ring is closed with its own first point. The closing point in the caller's buffer
    // belongs to the first ring only, so it would not serve for the others.
    anillo.push_back(p[0]);
    dc.Pinta_Polilinea(anillo.data(), int(anillo.size()), nullptr, ancho);
  };
  if (con_partes) {
    int desde = 0;
    for (int c : cuentas) {
      // Rings lie one after another in pts, so each starts where the counts before it end.
      contorno(pts + desde, c);
      desde += c;
    }
  } else {
    contorno(pts, n);
  }
}

void TPolilineaCoords::Pinta_Vertice(IDCcoord& dc, int vertice, int tipo, bool con_altitud, TPointIG& anterior) {
  if (tipo == 0 || vertice < 0 || size_t(vertice) >= Puntos_Proy.size() || vertice >= Num_Puntos()) return;
  const TPointIG p = Truncado(dc, Puntos_Proy[size_t(vertice)]);
  // The distance is the sum of both axes, taken as double because the starting value of anterior
  // is so large. As anterior moves on even when nothing is drawn, each vertex is measured against
  // the one before it: after the first, a run spaced 5 pixels apart shows no marks.
  const bool lejos = std::abs(double(p.x) - anterior.x) + std::abs(double(p.y) - anterior.y) > 7;
  anterior = p;
  if (!lejos) return;
  const int n = Num_Puntos();
  int otro = -1;
  TColorIG borde, relleno;
  // Vertices at the limit of a part are red, which sets them apart from the ordinary ones.
  if (Limite_Parte(vertice, otro)) {
    borde = relleno = TColorIG::Rojo();
  } else {
    borde = vertice == n - 1 ? TColorIG::Gris_Oscuro() : TColorIG::Gris_Claro();
    relleno = TColorIG::Negro();
  }
  // Type 1 is a small mark and type 2 a larger one with a white centre. In type 2 the two ends of
  // the line get a wider centre than the vertices between them.
  if (tipo == 1) {
    dc.Set_Pluma(borde, 1);
    for (int k = -2; k <= 2; ++k) dc.Pinta_Linea(p.x - 2, p.y + k, p.x + 2, p.y + k);
  } else if (vertice == 0 || vertice == n - 1) {
    dc.Set_Pluma(relleno, 1);
    dc.Set_Brocha(relleno);
    dc.Pinta_Rectangulo(TRectIG(p.x - 4, p.y - 4, p.x + 4, p.y + 4));
    dc.Set_Pluma(TColorIG::Blanco(), 1);
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Pinta_Rectangulo(TRectIG(p.x - 2, p.y - 2, p.x + 2, p.y + 2));
  } else {
    dc.Set_Pluma(borde, 1);
    dc.Set_Brocha(borde);
    dc.Pinta_Rectangulo(TRectIG(p.x - 4, p.y - 4, p.x + 4, p.y + 4));
    dc.Set_Pluma(TColorIG::Blanco(), 1);
    for (int k = -1; k <= 1; ++k) dc.Pinta_Linea(p.x - 1, p.y + k, p.x + 1, p.y + k);
  }
  // An altitude of -0.5 or less counts as unknown, while 0 is written as 0.0.
  if (con_altitud && Punto(vertice).Altitud > -0.5f) {
    DString texto;
    texto.Formatea("%.1f", double(Punto(vertice).Altitud));
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Escribe_Texto(p.x + 7, p.y, texto.Texto());
  }
}

void TPolilineaCoords::Region(IDCcoord& dc, TRegionIG& region) {
  const int n = Num_Puntos();
  std::vector<TPointIG> pts(size_t(std::max(n, 0)));
  // Works from the points themselves and not from Puntos_Proy, so it does not depend on an earlier
  // projection.
  for (int i = 0; i < n; ++i) dc.Coord_a_Pixel(Punto(i), pts[size_t(i)]);
  TRegionIG r(pts.data(), n);
  region.Toma(r);
}

// Draws how the line would look with vertex a at screen point p, by joining p to its neighbours.
// An end vertex has one neighbour, and a line of one point is joined to its own present position.
void TPolilineaCoords::Punto_Pantalla(IDCcoord& dc, const TPointIG& p, int a) {
  const int n = Num_Puntos();
  if (a < 0 || a >= n) return;
  dc.Set_Pluma(TColorIG::Negro(), 1);
  TPointIG q;
  if (n == 1) {
    dc.Coord_a_Pixel(Punto(a), q);
    dc.Pinta_Segmento(q, p);
    return;
  }
  if (a > 0) {
    dc.Coord_a_Pixel(Punto(a - 1), q);
    dc.Pinta_Segmento(q, p);
  }
  if (a < n - 1) {
    dc.Coord_a_Pixel(Punto(a + 1), q);
    dc.Pinta_Segmento(q, p);
  }
}

void TPolilineaCoords::Vertices_En_Rect(const TRectIG& r, int& primero, int& ultimo, IDCcoord& dc) {
  // Both stay at -1 when no vertex is inside. Otherwise they are the first and last found, and
  // vertices between them may lie outside: with 2 and 7 inside the result is 2 to 7, whatever 4
  // does. Points on the edge of the rectangle count as inside.
  primero = ultimo = -1;
  for (size_t i = 0; i < Puntos_Proy.size(); ++i) {
    TPointIG p;
    dc.Transforma_Pixel(Puntos_Proy[i], p);
    if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom) continue;
    if (primero < 0) primero = int(i);
    ultimo = int(i);
  }
}
