// How a track draws itself on a map context: the line with its section
// styles, live tails and outlines, on-screen thinning of long tracks,
// colouring by a data field, arrows, marks and attachment icons, and the
// moving map's incremental drawing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Cache_bmp.h"
#include "Campos.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Dibujo_gps.h"
#include "Idc_senderix.h"
#include "Logfont.h"
#include "Vol_gps.h"

namespace {

// The drawing settings, read once per drawing.
struct Ajustes {
  bool flechas = false;
  bool viento = false;
  bool centripeta = false;
  bool fina_entre = false;
  bool ignora_errores = true;
  int modo_puntos = 0;
  // A negative number means no colouring by a field; zero and above is the id of the field.
  int colorear = -1;
  int modo_movil = 0;
  // Seconds of track shown behind the live position, two hours by default.
  double cola_movil = 7200.0;
  double retardo = 0;
  double espesor_movil = 2.0;

  static Ajustes Lee();
};

Ajustes Ajustes::Lee() {
  Ajustes a;
  // Without a configuration the values given in the declaration stand.
  if (!config) return a;
  a.flechas = config->DrawTrackArrows.Valor();
  a.viento = config->ShowWindArrows.Valor();
  a.centripeta = config->Draw_Centrip_Force.Valor();
  a.fina_entre = config->Draw_ThinLine_Between.Valor();
  a.ignora_errores = config->Ignore_Error_Points2.Valor();
  a.modo_puntos = config->Modo_Pintar_Puntos_Track.Valor();
  a.colorear = config->Colorear.Valor();
  a.modo_movil = config->Modo_Pintar_Track_MovingMap.Valor();
  a.cola_movil = config->Tiempo_Cola_Track_Movingmap.Valor();
  a.espesor_movil = config->Espesor_m_Track_MovingMap.Valor();
  a.retardo = config->Animacion_Retardada.Get_Valor().Segundos();
  return a;
}

int Redondea_Int(double v) {
  // Written as a negation so that NaN also ends here, where lround would have no defined result.
  // Limiting to half the range of int leaves room for adding offsets to a coordinate without
  // overflow.
  if (!(v > INT_MIN / 2.0)) return INT_MIN / 2;
  if (v > INT_MAX / 2.0) return INT_MAX / 2;
  return static_cast<int>(std::lround(v));
}

// A top byte of FF marks a section that has no colour of its own.
bool Sin_Color(uint32_t c) { return c >= 0xFF000000u; }

struct Pluma {
  TColorIG color;
  int ancho = 1;
  int estilo = PS_SOLID;
  // Trazo compares pens with this to decide whether a polyline may go on.
  friend bool operator==(const Pluma& a, const Pluma& b) {
    return a.color == b.color && a.ancho == b.ancho && a.estilo == b.estilo;
  }
};

// Joins consecutive segments drawn with the same pen into one polyline: a
// long track costs one call of the context per run instead of one per point.
class Trazo {
 public:
  // Only a reference to the context is kept, and the destructor still draws, so the context has to
  // outlive this object.
  explicit Trazo(IDC& dc) : dc_(dc) { puntos_.reserve(1024); }
  ~Trazo() { Vacia(); }
  void Segmento(const TPointIG& a, const TPointIG& b, const Pluma& p, bool brocha_blanca) {
    // The polyline goes on only if the segment begins where the last one ended and the pen and
    // brush are the same. Segments A-B, B-C and C-D with one pen become a single call with four
    // points.
    if (puntos_.empty() || !(puntos_.back() == a) || !(p == pluma_) || brocha_blanca != blanca_) {
      // The pending points must be drawn before the new pen is stored, or they would come out in
      // the wrong colour.
      Vacia();
      pluma_ = p;
      blanca_ = brocha_blanca;
      puntos_.push_back(a);
    }
    puntos_.push_back(b);
  }
  void Vacia() {
    if (puntos_.size() >= 2) {
      dc_.Set_Pluma(pluma_.color, pluma_.ancho, pluma_.estilo);
      if (blanca_) dc_.Set_Brocha(TColorIG::Blanco());
      dc_.Pinta_Polilinea(puntos_.data(), int(puntos_.size()), nullptr, pluma_.ancho);
    }
    puntos_.clear();
  }

 private:
  IDC& dc_;
  std::vector<TPointIG> puntos_;
  Pluma pluma_;
  bool blanca_ = false;
};

// Side codes of a pixel against the view (left, right, top, bottom).
int Lados(const TPointIG& p, const TRectIG& r) {
  // Zero means inside the view. Two codes with a common bit lie beyond the same side: above left
  // is 5, above right is 6, and their common 4 shows that the segment between them cannot cross
  // the view.
  return (p.x < r.left ? 1 : 0) | (p.x > r.right ? 2 : 0) | (p.y < r.top ? 4 : 0) | (p.y > r.bottom ? 8 : 0);
}

// The arrow step: about one every `t` of the track, in whole squares.
int Paso_Cuadrado(int num_puntos, int t) {
  // Rounding the step to a perfect square keeps the arrows on the same points through small
  // changes of scale: with 10000 points, 100 and 95 arrows both give a step of 100. Callers leave
  // before this when t is zero, which would divide by zero.
  int w = std::max(1, num_puntos / t);
  const int raiz = std::max(1, int(std::lround(std::sqrt(double(w)))));
  return raiz * raiz;
}

LOGFONT Fuente_Graficas() {
  LOGFONT f = TFontConfig::Fuente_Defecto();
  if (config) config->Fuente_Graficas.Get_Fuente(f);
  return f;
}

// The thinning of a long track on screen: a point is drawn when it enters
// the view, when a segment between two outside points may cross it, and
// inside the view when it lies more than 9 pixels from the last one drawn.
class Recorte {
 public:
  explicit Recorte(const TRectIG& vista) : vista_(vista) {}
  // Has to be called once for each point in track order, as every answer depends on the point
  // before. It may move ultimo back to the previous point, so that a line entering the view starts
  // where it really comes from. The first point answers false and the caller takes it on its own
  // account.
  bool Dibuja(const TPointIG& P, TPointIG& ultimo) {
    const int lados = Lados(P, vista_);
    bool dentro = lados == 0;
    bool dibuja = false;
    if (hay_anterior_) {
      if (!dentro && !dentro_anterior_) {
        // Both outside: a segment that is not wholly beyond one side may
        // cross the view; it is drawn and counts as inside.
        if ((lados & lados_anterior_) == 0) {
          // Counting as inside makes the next point, if it is outside again, be drawn as one that
          // leaves the view.
          dibuja = dentro = true;
          ultimo = anterior_;
        }
      } else if (dentro && !dentro_anterior_) {
        dibuja = true;
        ultimo = anterior_;
      } else if (dentro) {
        // The distance is the sum of both offsets: 5 and 4 pixels are not enough, 6 and 4 are.
        dibuja = std::abs(P.x - ultimo.x) + std::abs(P.y - ultimo.y) > 9;
      } else {
        dibuja = true;
      }
    }
    anterior_ = P;
    lados_anterior_ = lados;
    dentro_anterior_ = dentro;
    hay_anterior_ = true;
    return dibuja;
  }

 private:
  const TRectIG vista_;
  TPointIG anterior_;
  int lados_anterior_ = 0;
  bool dentro_anterior_ = false, hay_anterior_ = false;
};

TPointIG Pantalla(const TVolGPS& v, int i) {
  // Reads the position stored by the last drawing, so it is valid only after the line has been
  // drawn with guarda set.
  const TPosicionesPunto& p = v.Posiciones_Punto(i);
  return TPointIG(p.Pos_Pantalla[0], p.Pos_Pantalla[1]);
}

// Direction arrows where the track moves, about one every 500 pixels of it.
void Pinta_Flechas_Direccion(const TVolGPS& v, IDCcoord& dc, int c, int d, int q, double r) {
  // Length of the track in pixels divided by 500: 10000 m at 0.25 pixels per metre are 2500 pixels
  // and give 5 arrows. A track too short on screen gets none.
  const int t = Redondea_Int(v.Distancia_2D * dc.Escala() * 0.002);
  if (t <= 0) return;
  const int w = Paso_Cuadrado(v.Num_Puntos(), t);
  dc.Set_Pluma(v.Color, v.Grosor);
  dc.Set_Brocha(v.Color);
  // Five pixels of length for each pixel of line width, with a minimum of 15, scaled like the
  // line.
  const int largo = Redondea_Int(std::max(15, q * 15 / 3) * r);
  // Starts at the next multiple of the step after c, so the arrows stay on the same points when
  // only part of the track is drawn.
  for (int B = (c / w + 1) * w; B < d - 2; B += w)
    if (v.Velocidad_Calculada(B, 2) > 5) dc.Pinta_Flecha(Pantalla(v, B), Pantalla(v, B + 1), largo, true, false, 0, 0.25);
}

// Wind arrows at the points that carry a wind, about one every 100 pixels.
void Pinta_Viento(const TVolGPS& v, IDCcoord& dc, int c, int d) {
  const int t = Redondea_Int(v.Distancia_2D * dc.Escala() * 0.01);
  if (t <= 0) return;
  const int w = Paso_Cuadrado(v.Num_Puntos(), t);
  dc.Set_Pluma(TColorIG::Azul(), 1);
  for (int B = (c / w + 1) * w; B < d - 2; B += w) {
    const TPuntVol& p = v.Punto(B);
    if (!(p.Vel_Viento > 0.5f)) continue;
    const TPointIG o = Pantalla(v, B);
    // Turns a compass direction, clockwise from north, into an angle counted anticlockwise from
    // the x axis: north becomes 90 degrees. The sines below are subtracted because screen rows
    // grow downwards.
    const double g = (90.0 - p.Dir_Viento) * M_PI / 180.0;
    const double l = p.Vel_Viento * 5.0;
    dc.Pinta_Linea(o.x, o.y, o.x + Redondea_Int(std::cos(g) * l), o.y - Redondea_Int(std::sin(g) * l));
    // Two short strokes 0.25 radians to each side of the shaft form the arrowhead, whose tip is
    // the track point.
    for (double s : {0.25, -0.25})
      dc.Pinta_Linea(o.x, o.y, o.x + Redondea_Int(std::cos(g + s) * 10), o.y - Redondea_Int(std::sin(g + s) * 10));
  }
}

// A mark at every point (a dot for the live track), and the centripetal
// acceleration as a red stroke.
void Pinta_Marcas_Puntos(TVolGPS& v, IDCcoord& dc, int c, int d, bool marcas, bool centripeta) {
  for (int i = c; i <= d; ++i) {
    const TPointIG p = Pantalla(v, i);
    if (marcas) {
      dc.Set_Pluma(TColorIG::Azul(), 1);
      if (v.Es_Track_Movil) {
        dc.Set_Brocha(TColorIG::Negro());
        dc.Pinta_Circulo(p, 4);
      } else {
        dc.Pinta_Linea(p.x, p.y - 6, p.x, p.y + 6);
        dc.Pinta_Linea(p.x - 6, p.y, p.x + 6, p.y);
      }
    }
    if (centripeta) {
      // Twenty pixels for each unit of acceleration, with y turned for the screen.
      const vector3D& acc = v.Punto(i).Aceleracion();
      dc.Set_Pluma(TColorIG::Rojo(), 1);
      dc.Pinta_Linea(p.x, p.y, p.x + Redondea_Int(acc.x * 20), p.y - Redondea_Int(acc.y * 20));
    }
  }
}

}  // namespace

void TVolGPS::Proyecta_Puntos(const TProyeccion* p) {
  if (!p || p->Esta_Vacia()) return;
  const int n = Num_Puntos();
  // Points appended since the last projection need theirs as well. The last
  // one is done again every time: the live recorder replaces its provisional
  // last point in place, which leaves the count as it was, and an unprojected
  // slot would draw a line to the projection's origin.
  const bool misma = !Proyeccion.Esta_Vacia() && Proyeccion.Es_Igual(*p);
  // With 100 points already projected and 101 present, the work starts at index 99. Another
  // projection starts again from 0.
  const int desde = misma ? std::max(0, std::min(Puntos_Proyectados, n) - 1) : 0;
  TPosicionesPunto* pos = Puntos.Posiciones_Todas();
  for (int i = desde; i < n; ++i) {
    vector3D xyz(0, 0, 0);
    // A point that cannot be projected is sent far away, so that it does not keep a wrong position
    // near the map.
    if (!p->Grados_a_Proyeccion(Punto(i).Coord, xyz, -1)) xyz = vector3D(1e30, 1e30, 0);
    pos[i].Pos_Proyectada = xyz;
  }
  Proyeccion.Copia(p);
  Puntos_Proyectados = n;
}

void TVolGPS::Olvida_Pos_Pantalla() {
  const int n = Num_Puntos();
  TPosicionesPunto* pos = Puntos.Posiciones_Todas();
  // Setting x alone is enough to put the point off the screen.
  for (int i = 0; i < n; ++i) pos[i].Pos_Pantalla[0] = -10000;
}

// Bit 0x02 marks point k with a dot, 0x01 draws the track as selected and 0x04 draws it plain.
// Selected means one pixel wider and dotted, which the last call asks for with its first argument
// and the e of 1.
void TVolGPS::Pinta(IDC_Senderix& dc, int flags, int k) {
  // Beyond this the viewer leaves a track to the line painters.
  if (Num_Puntos() > 9999) return;
  if (k >= 0 && Existe_Punto(k) && (flags & 0x02)) {
    TPointIG p;
    dc.Coord_a_Pixel(Punto(k).Coord, p);
    dc.Set_Pluma(TColorIG::Negro(), 1);
    dc.Set_Brocha(TColorIG::Negro());
    dc.Pinta_Circulo(p, 4);
  }
  if (!(flags & 0x01) && !(flags & 0x04)) return;
  const bool seleccionado = (flags & 0x01) != 0;
  Pinta_Track(seleccionado ? 1 : 0, dc, -1, -1, nullptr, true, seleccionado ? 1 : -1, false);
}

// Decides range, width and outline, and leaves the line to Pinta_Linea_Track. Here a widens the
// line, b and c limit the points with negative values for the ends, and e is 2 for an outline in
// the given colour and odd for a selected track.
void TVolGPS::Pinta_Track(int a, IDCcoord& dc, int b, int c, const TColorIG* color, bool guarda, int e, bool rapido) {
  if (!Es_Visible()) return;
  TThreadBlockElem bloqueo(this, false);
  if (Num_Puntos() == 0) return;
  const Ajustes aj = Ajustes::Lee();
  int q = Grosor + (a > 0 ? a : 0);
  double m0 = Grosor_Metros;
  bool marcas = false;
  if (Es_Track_Movil) {
    if (Movil && !Movil->Es_Visible()) return;
    if (aj.modo_movil == 3) return;
    // Modes 1 and 2 show only the tail of the live track; mode 2 adds a mark at each point.
    if (aj.modo_movil == 1 || aj.modo_movil == 2) {
      TTempsUTC t;
      t.Pon_Ahora();
      t.Resta(TDifTemps(aj.cola_movil));
      const int h = Indice_Punto_Tiempo(t, false);
      // The tail can only shorten the range that the caller asked for, never lengthen it.
      if (h >= 0 && h > b) b = h;
      if (aj.modo_movil == 2) marcas = true;
    }
    // With a delay set, drawing ends at the point that belongs to that many seconds ago.
    if (aj.retardo > 0.5) {
      TTempsUTC t;
      t.Pon_Ahora();
      t.Resta(TDifTemps(aj.retardo));
      const int h = Indice_Punto_Tiempo(t, true);
      c = c < 0 ? h : std::min(c, h);
    }
    if (m0 < 0) m0 = aj.espesor_movil;
  }
  const double m = dc.Escala() * m0 / std::max(1, dc.factor);
  // The width in metres replaces the one in pixels only when it is larger and exceeds 2 pixels: 10
  // m at 0.5 pixels per metre turn a line of 3 into one of 5.
  if (q < m && m > 2) q = Redondea_Int(m);
  if (!dc.Rect_Visible(Limites)) {
    // Positions left from an earlier drawing would no longer match this view.
    Olvida_Pos_Pantalla();
    return;
  }
  if (Es_Track_Movil || e == 2) {
    const TColorIG contorno = (e == 2 && color) ? *color : TColorIG::Negro();
    int s = aj.colorear > 0 ? 3 : 2;
    if (q > 0) s = q;
    // The outline shows 1.5 pixels on each side of a thin line and grows with a thick one: 3 gives
    // 6, and 10 gives 15.
    const int ancho_contorno = s > 5 ? Redondea_Int(s * 1.5) : s + 3;
    // The wide line goes first so that the narrower one covers its middle. It leaves out the
    // arrows and the field colours, which the second pass draws on top.
    Pinta_Linea_Track(ancho_contorno, dc, marcas, b, c, &contorno, true, false, false, -1, rapido);
    Pinta_Linea_Track(s, dc, marcas, b, c, Es_Track_Movil ? nullptr : color, guarda, true, true, -1, rapido);
    return;
  }
  Pinta_Linea_Track(q, dc, marcas, b, c, color, guarda, true, true, e, rapido);
}

void TVolGPS::Pinta_Linea_Track(int a, IDCcoord& dc, bool marcas, int c, int d, const TColorIG* color, bool guarda,
                                bool extras, bool por_campo, int e, bool rapido) {
  Proyecta_Puntos(dc.Get_Proyeccion());
  const int n = Num_Puntos();
  if (n == 0) return;
  // Long tracks are thinned on screen even if the caller did not ask for it.
  if (n > 2000) rapido = true;
  if (Ruta_Tarea) Pinta_Ruta_Tarea(dc);
  const Ajustes aj = Ajustes::Lee();

  TColorIG col = color ? *color : Color;
  const int q = a > 0 ? a : Grosor;
  const bool seleccionado = e > 0 && (e & 1);
  const int estilo_track = seleccionado ? PS_DOT : Estilo_Linea;
  // Contexts with a factor above 2 get wider pens in proportion: a factor of 4 doubles them.
  const double r = dc.factor > 2 ? dc.factor / 2.0 : 1.0;
  Pluma principal{col, Redondea_Int(q * r), estilo_track};
  Pluma fina{col, Redondea_Int(r), PS_DASH};
  if (c < 0) c = 0;
  if (d < 0 || d > n - 1) d = n - 1;
  const bool por_color = Escala_Color && aj.colorear >= 0 && por_campo;

  const TRectIG vista = dc.Get_Rect();
  // The view is widened by 10 pixels on each side so that lines just outside it, whose width may
  // reach in, are still drawn.
  Recorte recorte(TRectIG(vista.left - 10, vista.top - 10, vista.right + 10, vista.bottom + 10));
  const double escala = dc.Escala();
  Trazo trazo(dc);
  bool hay_dibujado = false;
  TPointIG ultimo;
  int ultimo_adjunto = -1;
  for (int h = c; h <= d; ++h) {
    TPuntVol& pt = Punto(h);
    if (pt.Adjuntos) ultimo_adjunto = h;
    TPosicionesPunto& pp = Posiciones_Punto(h);
    TPointIG P;
    dc.Transforma_Pixel(pp.Pos_Proyectada.x, pp.Pos_Proyectada.y, P);
    if (!(pt.Estado & ESTADO_PUNTO_POSICION) && aj.ignora_errores) {
      // The pending line has to go out before the pen changes. The point is then left out without
      // touching ultimo, so the line joins its neighbours.
      trazo.Vacia();
      dc.Set_Pluma(TColorIG::Rojo(), 1);
      dc.Pinta_Circunferencia(P, 3);
      if (guarda) {
        pp.Pos_Pantalla[0] = P.x;
        pp.Pos_Pantalla[1] = P.y;
      }
      continue;
    }
    // Has to run for every valid point, including those skipped further down, because the thinning
    // remembers the previous point.
    const bool dibuja = !rapido || recorte.Dibuja(P, ultimo);
    if (guarda) {
      pp.Pos_Pantalla[0] = P.x;
      pp.Pos_Pantalla[1] = P.y;
    }
    // At the start of a section the pen is renewed from the section's data and then holds until
    // the next start. Colouring by a field sets the pen for each segment instead.
    if ((h == 0 || !pt.Continua) && !por_color) {
      // A colour given by the caller goes before the colours of the sections.
      if (pt.Datos_Tramo && !Sin_Color(pt.Datos_Tramo->Color) && !color) col = TColorIG(pt.Datos_Tramo->Color);
      int ancho = a >= 1 ? a : Grosor;
      int estilo = estilo_track;
      if (const TDatosTramoTrack* t = pt.Datos_Tramo) {
        if (t->Ancho > 0) ancho = t->Ancho;
        const int metros = Redondea_Int(t->Ancho_Metros * escala / std::max(1, dc.factor));
        if (metros > ancho) ancho = metros;
        // A selected track keeps its dotted look over every section.
        if (t->Estilo >= 0 && !seleccionado) estilo = t->Estilo;
      }
      principal = Pluma{col, Redondea_Int(ancho * r), estilo};
      fina.color = col;
    }
    // The first point passes even when the thinning rejects it, since the line needs a beginning.
    // Skipping before the colour lookup spares computing a field value for points that are not
    // drawn.
    if (!dibuja && hay_dibujado) continue;
    if (por_color) {
      TValCampo v;
      // A segment takes the colour of the value at its first point.
      Retorna_Val_Campo_Punto(aj.colorear, h > 0 ? h - 1 : 0, v, false, false);
      const TColorIG cc = Escala_Color->Get_Color(v.Valor());
      principal = Pluma{cc, Redondea_Int(q * r), PS_SOLID};
      fina = Pluma{cc, Redondea_Int(r), PS_SOLID};
    }
    if (hay_dibujado) {
      // A normal line joins points of one section, and also a section start to a previous point
      // that was itself a start. Any other gap between sections gets the thin line, or nothing if
      // that setting is off.
      if (pt.Continua || !Punto(h - 1).Continua)
        trazo.Segmento(ultimo, P, principal, false);
      else if (aj.fina_entre)
        trazo.Segmento(ultimo, P, fina, true);
    }
    ultimo = P;
    hay_dibujado = true;
  }
  // The line must be on the context before the arrows and marks, which lie on top of it and change
  // the pen.
  trazo.Vacia();
  // What follows reads the stored screen positions, so it needs a drawing that has saved them.
  if (!extras || !guarda) return;

  if (aj.flechas) Pinta_Flechas_Direccion(*this, dc, c, d, q, r);
  if (aj.viento && Es_Edicion_Vuelo()) Pinta_Viento(*this, dc, c, d);
  if (marcas || aj.centripeta) Pinta_Marcas_Puntos(*this, dc, c, d, marcas, aj.centripeta);
  if (ultimo_adjunto >= 0) Pinta_Adjuntos(dc, c, d);
}

void TVolGPS::Pinta_Adjuntos(IDCcoord& dc, int c, int d) {
  const int n = Num_Puntos();
  if (c < 0) c = 0;
  if (d < 0 || d > n - 1) d = n - 1;
  bool fuente = false;
  for (int i = c; i <= d; ++i) {
    TPuntVol& p = Punto(i);
    if (!p.Adjuntos) continue;
    const TFitxCont* icono = p.Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO);
    // The search may hand back a file of another type, which is not used as a symbol.
    if (icono && icono->Tipo_Fichero != ADJUNTO_SIMBOLO) icono = nullptr;
    TDibIGyMask* bmp = icono ? Cache_Simbolos.Busca_o_Carga(icono->Fichero.Texto()) : nullptr;
    const TPosicionesPunto& pp = std::as_const(*this).Posiciones_Punto(i);
    const TPointIG centro(pp.Pos_Pantalla[0], pp.Pos_Pantalla[1]);
    TPointIG esquina = centro;
    if (bmp && !bmp->Esta_Vacia()) {
      const int w = bmp->Ancho(), h = bmp->Alto();
      // The right and bottom edges are counted from the left and top ones so that odd sizes keep
      // their full extent: a width of 15 runs from -7 to +8.
      const TRectIG r(centro.x - w / 2, centro.y - h / 2, centro.x - w / 2 + w, centro.y - h / 2 + h);
      bmp->Pinta(dc, r, TRectIG(0, 0, w, h));
      esquina = TPointIG(r.right, r.top);
    }
    if (!icono || icono->Descripcion.Es_Vacia() || !(dc.Escala() > 0.2)) continue;
    // The font is selected only once, and only if some description is really written.
    if (!fuente) {
      dibujo_gps::Selecciona_Fuente(dc, Fuente_Graficas(), false);
      fuente = true;
    }
    dc.Set_Color_Texto(TColorIG::Negro());
    dc.Set_Color_Fondo(TColorIG::Blanco());
    dc.Set_Modo_Fondo(OPAQUE);
    dc.Escribe_Texto(esquina.x + 10, esquina.y, icono->Descripcion.Texto());
  }
}

void TVolGPS::Pinta_Intervalo(int a, IDCcoord& dc, const TIntervaloTrack& intervalo, const TColorIG* color) {
  int desde = -1, hasta = -1;
  if (!Indices_Intervalo(intervalo, desde, hasta)) return;
  Pinta_Track(a, dc, desde, hasta, color, true, -1, false);
}

void TVolGPS::Pinta_Extremos_Intervalo(IDCcoord& dc, const TIntervaloTrack& intervalo) {
  int desde = -1, hasta = -1;
  if (!Indices_Intervalo(intervalo, desde, hasta)) return;
  dc.Set_Pluma(TColorIG::Negro(), 2);
  dc.Set_Brocha(Color);
  for (int i : {desde, hasta}) {
    if (!Existe_Punto(i)) continue;
    TPointIG p;
    // The pixel is computed afresh and not read from the stored positions, so the ends can be
    // marked without drawing the track first.
    dc.Coord_a_Pixel(Punto(i).Coord, p);
    dc.Pinta_Circulo(p, 5);
  }
}

// Draws from point b to the end of the section that holds a, and answers the index where the next
// call should go on, or -1 when the track is finished or an index is not valid. The pen comes from
// the section data of point a.
int TVolGPS::Pinta_Tramo_Incremental(int a, int b, int ancho, IDCcoord& dc, const TColorIG* color, bool guarda) {
  TThreadBlockElem bloqueo(this, false);
  const int n = Num_Puntos();
  if (n == 0 || a < 0 || b < 0 || a >= n || b >= n) return -1;
  // The last section's end is answered as one past the last point.
  const int e = std::min(std::max(Fin_Tramo(a), b), n - 1);
  const TDatosTramoTrack* t = Punto(a).Datos_Tramo;
  TColorIG col = color ? *color : Color;
  int w = ancho, estilo = PS_SOLID;
  if (t) {
    if (t->Color != 0 && !Sin_Color(t->Color)) col = TColorIG(t->Color);
    if (t->Ancho > 0) {
      w = t->Ancho;
      w = std::max(w, Redondea_Int(t->Ancho_Metros * dc.Escala()));
    }
    if (t->Estilo >= 0) estilo = t->Estilo;
  }
  dc.Set_Pluma(col, w * std::max(1, dc.factor), estilo);
  Proyecta_Puntos(dc.Get_Proyeccion());
  // Marks are left out when the points lie 7 pixels or less apart on average, as they would run
  // together.
  const bool marcas = config && config->Modo_Pintar_Puntos_Track.Valor() > 0 && Paso_Medio * dc.Escala() > 7;

  constexpr int kTrozo = 1000;
  TPointIG* buf = dc.Buffer_Puntos(kTrozo);
  bool adjuntos = false;
  for (int desde = b;;) {
    // From 0 to 2500 the pieces are 0 to 999, 999 to 1998 and 1998 to 2500. Sharing the end point
    // keeps the line without gaps, and the same buffer serves each piece.
    const int hasta = std::min(desde + kTrozo - 1, e);
    int k = 0;
    for (int i = desde; i <= hasta; ++i) {
      adjuntos = adjuntos || Punto(i).Adjuntos;
      TPosicionesPunto& pp = Posiciones_Punto(i);
      dc.Transforma_Pixel(pp.Pos_Proyectada.x, pp.Pos_Proyectada.y, buf[k]);
      if (guarda) {
        pp.Pos_Pantalla[0] = buf[k].x;
        pp.Pos_Pantalla[1] = buf[k].y;
      }
      ++k;
    }
    // The pen is set again for each piece because marks may have been drawn since the previous
    // one.
    dc.Set_Pluma(col, w * std::max(1, dc.factor), estilo);
    dc.Pinta_Polilinea(buf, k, nullptr, w);
    if (marcas) Pinta_Marcas(dc, buf, k, nullptr, nullptr);
    if (hasta >= e) break;
    desde = hasta;  // the chunks share their end point
  }
  if (adjuntos && guarda) Pinta_Adjuntos(dc, b, e);
  return e < n - 1 ? e + 1 : -1;
}

void TVolGPS::Pinta_Ruta_Tarea(IDCcoord& dc) {
  // The task route draws itself as the viewer draws routes.
  if (auto* visor = dynamic_cast<IDC_Senderix*>(&dc)) Ruta_Tarea->Pinta(*visor, 0, -1);
}
