/*
 * Paints and edits two map overlays whose places are kept as coordinates and turned into pixels on
 * each call, so they follow the map through zooms and pans. The measuring line is driven by
 * Estado: Inicia_Punto1 opens a measure, Arrastra redraws it under the moving pointer, and
 * Fija_Punto2 closes it, after which Pinta draws the finished line. Painting the label also
 * records whether it was shown and its half size, and Parte_Bajo_Punto relies on both to tell
 * whether a click falls on the box. The part number it returns is the index that Mueve_a expects.
 */
#include "Linea_medicion.h"

#include <cmath>
#include <cstdlib>

#include "Campos.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Unidades.h"

// ---------------------------------------------------------------- pointer

void TApuntadorMapa::Pon_y_Pinta(const TPuntoCoord& c, IDCcoord& dc) {
  Pon(c);
  Pinta(dc);
}

void TApuntadorMapa::Pon_Pixel(const TPointIG& p, IDCcoord& dc) {
  TPuntoCoord c;
  // A pixel with no coordinate hides the cross but leaves Coord at its earlier value.
  if (!dc.Pixel_a_Coord(p, c)) {
    Visible = false;
    return;
  }
  Pon_y_Pinta(c, dc);
}

void TApuntadorMapa::Pinta(IDCcoord& dc) const {
  if (!Visible) return;
  TPointIG p;
  // Visible stays set when the coordinate has no pixel in this view, so a later paint can show the
  // cross again.
  if (!dc.Coord_a_Pixel(Coord, p)) return;
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Mueve_a_XY(p.x - Brazo, p.y);
  dc.Linea_a_XY(p.x + Brazo, p.y);
  dc.Mueve_a_XY(p.x, p.y - Brazo);
  dc.Linea_a_XY(p.x, p.y + Brazo);
}

// ---------------------------------------------------------------- distance line

TLineaMedicionDistancia::TLineaMedicionDistancia() : TElementoGPS(TIPO_ELEM_OTRO, nullptr) {}

TLineaMedicionDistancia::~TLineaMedicionDistancia() { Zona_Guardada.Olvida(); }

void TLineaMedicionDistancia::Fuente_Etiqueta(IDC& dc) {
  dc.Set_Fuente("Arial", Alto_Fuente);
  dc.Set_Modo_Fondo(OPAQUE);
}

void TLineaMedicionDistancia::Pinta_Extremo(IDC& dc, const TPointIG& p) {
  // A dot as wide as a pen of 5 (a line of no length draws nothing here).
  dc.Set_Pluma(TColorIG::Verde(), 1);
  dc.Set_Brocha(TColorIG::Verde());
  dc.Pinta_Rectangulo(TRectIG(p.x - 2, p.y - 2, p.x + 3, p.y + 3));
}

void TLineaMedicionDistancia::Inicia_Punto1(IDC_Senderix& dc, const TPuntoCoord& c) {
  Punto1 = c;
  Estado = Punto1_Puesto;
  TPointIG p;
  // The state has already advanced, so a point that cannot be converted still starts the measure
  // and only its marker is left out.
  if (dc.Coord_a_Pixel(c, p) && dc.Get_Canvas()) Pinta_Extremo(dc, p);
}

// Appends to texto without emptying it, so the caller decides what comes before.
void TLineaMedicionDistancia::Texto_Medida(const TPuntoCoord& a, const TPuntoCoord& b, DString& texto) {
  double distancia = a.Distancia(b, 1);
  if (distancia < 0) return;
  const double rumbo = a.Calcula_Rumbo(b);
  DString d;
  int codigo = 0;
  Unidades.Texto_Distancia(distancia, codigo, d, false, 0, true);
  texto.Anade_Texto(Idioma_DorodEDE.Texto(7)).Anade_Texto("= ").Anade(d).Anade_Texto("\r\n");
  DString corto;
  Nombre_Corto_Campo(20, corto);
  double angulo = Unidades.A_Unidad_Usuario(rumbo, 6);
  // The distance line is already in the text and stays there; converting a bearing that is not
  // finite to int would be undefined.
  if (!std::isfinite(angulo)) return;
  // Due north may come back as a whole turn: it is written as 0.
  const double vuelta = Unidades.A_Unidad_Usuario(2 * M_PI, 6);
  if (vuelta > 0 && angulo >= vuelta) angulo -= vuelta;
  DString numero;
  // The angle is cut, not rounded: 7.9 gives 007, and 359.7 in degrees gives 359, never 360.
  numero.Formatea("%03d", int(angulo));
  texto.Anade(corto).Anade_Texto("=").Anade(numero).Anade_Texto(Idioma_DorodEDE.Texto(97));
}

void TLineaMedicionDistancia::Texto(DString& texto, bool con_coordenadas) const {
  texto.Vacia();
  if (con_coordenadas) {
    DString c;
    Punto1.Texto(c, false);
    texto.Anade_Texto(Idioma_DorodEDE.Texto(6)).Anade_Texto(" 1: ").Anade(c).Anade_Texto("\n");
    Punto2.Texto(c, false);
    texto.Anade_Texto(Idioma_DorodEDE.Texto(6)).Anade_Texto(" 2: ").Anade(c).Anade_Texto("\n");
  }
  Texto_Medida(Punto1, Punto2, texto);
}

// Measures the text line by line, taking the widest line and the sum of the heights. The font must
// already be selected in the context, because the sizes depend on it. It also leaves the half size
// in Media_Etiqueta for the hit test.
TRectIG TLineaMedicionDistancia::Rect_Etiqueta(IDC& dc, const TPointIG& centro, const char* texto) {
  int ancho = 0, alto = 0;
  const char* inicio = texto;
  for (const char* p = texto;; ++p) {
    // The terminator closes a line as well, so a last line without a newline is measured too.
    if (*p == '\n' || *p == '\0') {
      std::string linea(inicio, size_t(p - inicio));
      if (!linea.empty() && linea.back() == '\r') linea.pop_back();
      // An empty line is measured as a space so that it still takes up height.
      const TPointIG t = dc.Tamanyo_Texto(linea.empty() ? " " : linea.c_str());
      ancho = std::max(ancho, t.x);
      alto += t.y;
      if (*p == '\0') break;
      inicio = p + 1;
    }
  }
  Media_Etiqueta = TPointIG(ancho / 2, alto / 2);
  // Right and bottom are derived from left and top, so an odd size loses nothing: a width of 101
  // goes from centre - 50 to centre + 51.
  return TRectIG(centro.x - Media_Etiqueta.x, centro.y - Media_Etiqueta.y, centro.x - Media_Etiqueta.x + ancho,
                 centro.y - Media_Etiqueta.y + alto);
}

void TLineaMedicionDistancia::Pinta_Etiqueta(IDCcoord& dc, const TPointIG& p1, const TPointIG& p2, bool guia) {
  DString texto;
  Texto(texto, false);
  const TPointIG medio((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
  // Stored before the early exit so that the hit test ignores a label that was not drawn. Offsets
  // of 80 and 100 pixels hide it; 101 in either axis shows it.
  Etiqueta_Visible = std::abs(p1.x - p2.x) > Minimo_Etiqueta || std::abs(p1.y - p2.y) > Minimo_Etiqueta;
  if (!Etiqueta_Visible) return;
  TPointIG centro = medio;
  // Only a finished measure has a label position of its own; during the drag the box stays at the
  // midpoint.
  if (guia) {
    TPointIG q;
    if (dc.Coord_a_Pixel(Posicion_Etiqueta, q)) centro = q;
    // The leader joins the box to the foot of its perpendicular on the segment.
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y, l2 = dx * dx + dy * dy;
    if (l2 > 0) {
      // t places the foot along the segment, 0 at p1 and 1 at p2. With p1 (0,0), p2 (200,0) and
      // the box at (50,40), t is 10000 / 40000 = 0.25 and the foot is (50,0). Outside 0 to 1 the
      // foot would miss the segment, so no leader is drawn.
      const double t = ((centro.x - p1.x) * dx + (centro.y - p1.y) * dy) / l2;
      if (t >= 0 && t <= 1) {
        dc.Set_Pluma(TColorIG::Negro(), 1);
        dc.Pinta_Segmento(TPointIG(int(p1.x + t * dx), int(p1.y + t * dy)), centro);
      }
    }
  }
  TRectIG r = Rect_Etiqueta(dc, centro, texto.Texto());
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Set_Brocha(TColorIG::Blanco());
  dc.Set_Color_Texto(TColorIG::Negro());
  dc.Set_Color_Fondo(TColorIG::Blanco());
  dc.Pinta_Rectangulo(TRectIG(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2));
  dc.Escribe_Texto_Rect(texto.Texto(), r, DT_BOTTOM);
}

bool TLineaMedicionDistancia::Arrastra(IDC_Senderix& dc, const TPointIG& p) {
  if (Estado != Punto1_Puesto) return false;
  TPointIG p1;
  TPuntoCoord c;
  if (!dc.Coord_a_Pixel(Punto1, p1) || !dc.Pixel_a_Coord(p, c)) return false;
  Punto2 = c;
  // Without a canvas the measure still follows the pointer through Punto2; only the drawing is
  // skipped.
  if (!dc.Get_Canvas()) return true;
  // The old line goes before the saved zone comes back: an XOR erase over restored pixels would
  // draw the line into them again.
  dc.Borra_Dibujo_XOR();
  Zona_Guardada.Restaura_Zona(dc);
  Fuente_Etiqueta(dc);
  DString texto;
  Texto(texto, false);
  const TPointIG medio((p1.x + p.x) / 2, (p1.y + p.y) / 2);
  TRectIG r = Rect_Etiqueta(dc, medio, texto.Texto());
  // Saved before the new line and label are drawn, so the zone holds only what lay beneath. Its
  // margin of 5 must stay wider than the 2 that Pinta_Etiqueta adds for the border, or the border
  // would leave a trail.
  Zona_Guardada.Guarda_Zona(dc, TRectIG(r.left - 5, r.top - 5, r.right + 5, r.bottom + 5));
  dc.Inicia_Dibujo_XOR();
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Pinta_Segmento(p1, p);
  dc.Fin_Dibujo_XOR();
  Pinta_Etiqueta(dc, p1, p, false);
  return true;
}

bool TLineaMedicionDistancia::Fija_Punto2(IDC_Senderix& dc, const TPuntoCoord& c, DString& texto) {
  Punto2 = c;
  TPointIG p1, p2;
  const bool ok1 = dc.Coord_a_Pixel(Punto1, p1), ok2 = dc.Coord_a_Pixel(Punto2, p2);
  if (ok2 && dc.Get_Canvas()) Pinta_Extremo(dc, p2);
  if (dc.Get_Canvas()) dc.Descarta_Dibujo_XOR();
  // A zone kept beyond this point would be put back by the first Arrastra of the next measure,
  // over whatever the map shows by then.
  Zona_Guardada.Olvida();
  Estado = Medida;
  Texto(texto, true);
  // The label starts at the middle of the segment as seen on screen. If a conversion fails, the
  // measure is still finished, with the label position unchanged.
  if (ok1 && ok2) {
    TPuntoCoord medio;
    if (dc.Pixel_a_Coord(TPointIG((p1.x + p2.x) / 2, (p1.y + p2.y) / 2), medio)) Posicion_Etiqueta = medio;
  }
  return true;
}

bool TLineaMedicionDistancia::Parte_Bajo_Punto(IDCcoord& dc, const TPointIG& p, int& parte) const {
  if (Estado == Apagada) return false;
  auto cerca = [&](const TPuntoCoord& c) {
    TPointIG q;
    return dc.Coord_a_Pixel(c, q) && std::abs(q.x - p.x) < Tolerancia_Extremo &&
           std::abs(q.y - p.y) < Tolerancia_Extremo;
  };
  // The ends are tried before the label, so an end covered by the box can still be grabbed. parte
  // is written only on a hit.
  if (cerca(Punto1)) {
    parte = 1;
    return true;
  }
  if (Estado >= Medida && cerca(Punto2)) {
    parte = 2;
    return true;
  }
  if (Estado >= 0 && Etiqueta_Visible) {
    TPointIG q;
    if (dc.Coord_a_Pixel(Posicion_Etiqueta, q) && std::abs(q.x - p.x) <= Media_Etiqueta.x &&
        std::abs(q.y - p.y) <= Media_Etiqueta.y) {
      parte = 3;
      return true;
    }
  }
  return false;
}

// Moving an end leaves the label where it is; the next paint works out the leader again. Other
// indices are ignored.
void TLineaMedicionDistancia::Mueve_a(const TPuntoCoord& c, int indice) {
  if (indice == 1) Punto1 = c;
  else if (indice == 2) Punto2 = c;
  else if (indice == 3) Posicion_Etiqueta = c;
}

void TLineaMedicionDistancia::Punto_Pantalla(IDCcoord& dc, const TPointIG& p, int indice) {
  TPuntoCoord c;
  if (dc.Pixel_a_Coord(p, c)) Mueve_a(c, indice);
}

void TLineaMedicionDistancia::Pinta(IDC_Senderix& dc, int flags, int) {
  if (Estado == Punto1_Puesto) {
    TPointIG p1;
    if (dc.Coord_a_Pixel(Punto1, p1)) Pinta_Extremo(dc, p1);
    // A repaint during the drag makes the saved pixels out of date, so the next Arrastra must not
    // restore them.
    dc.Descarta_Dibujo_XOR();
    Zona_Guardada.Olvida();
    return;
  }
  if (Estado != Medida) return;
  TPointIG p1, p2;
  if (!dc.Coord_a_Pixel(Punto1, p1) || !dc.Coord_a_Pixel(Punto2, p2)) return;
  const TColorIG color = (flags & 2) ? TColorIG::Rojo() : TColorIG::Negro();
  dc.Set_Pluma(color, (flags & 1) ? 3 : 1);
  dc.Set_Brocha(color);
  const int f = std::max(1, dc.factor);
  const int largo = Largo_Flecha * f, ancho = Ancho_Flecha * f;
  // The heads are ancho wide: half of it on each side of a head largo long.
  const double apertura = std::atan2(ancho * 0.5, double(largo));
  // The head's length is measured along its slanted side. At factor 1, half the width over the
  // length is 2.5 / 10, the angle about 0.245 radians and l about 10.3, passed on as 10.
  const double l = largo / std::cos(apertura);
  dc.Pinta_Flecha(p1, p2, int(std::lround(l)), true, false, 0, apertura);
  dc.Pinta_Flecha(p2, p1, int(std::lround(l)), true, false, 0, apertura);
  Pinta_Extremo(dc, p1);
  Pinta_Extremo(dc, p2);
  Fuente_Etiqueta(dc);
  Pinta_Etiqueta(dc, p1, p2, true);
}
