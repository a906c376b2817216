// The graph frame's annotations: marks (a flag per waypoint of the viewer's
// first route, or named by the user), cursor lines with their readout, and
// labels of the active track's pictured points and of its points near
// waypoints. All are drawn over the chart after every paint, placed through
// the active track's first series.
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "Baliza.h"
#include "Cache_bmp.h"
#include "Contenedor.h"
#include "Dibmask_ig.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Tabla_proximidad_wpts_tracks.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_frame_graficas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Kind of attachment that is a symbol picture.
constexpr int kAdjunto_Simbolo = 3;

// One decimal, so 12.34 reads "12.3"; snprintf cuts a longer number to the buffer instead of
// writing past it.
std::string Numero_1(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

}  // namespace

// The active index is clamped into the list: with three tracks, -1 gives the first and 7 the
// third. Series1 stands in when there is no track or the chosen one has no series yet, so callers
// can dereference the first series without checking the lists themselves.
TSerieGrafico* TFrame_Graficas_2005::Serie_Activa() {
  if (Vols_Series.empty()) return Series1;
  const int i = std::clamp(Index_Vol_Actiu, 0, int(Vols_Series.size()) - 1);
  return Vols_Series[i]->Series.empty() ? Series1 : Vols_Series[i]->Series[0];
}

// Annotations are kept as data values and turned into pixels here at paint time, so they stay on
// their place in the data when the chart's scale or size changes.
TPointIG TFrame_Graficas_2005::Pixel_Activo(double x, double y) {
  return Grafico().Punto_a_Pixel(*Serie_Activa(), x, y);
}

// The index counts from zero while the list has its own first index, hence the sum. With three
// fields an index of 5 is clamped to 2, the last one; with none the answer is field 6.
int TFrame_Graficas_2005::Campo_Principal() {
  const int n = Campos.Num_Elems();
  if (n == 0) return 6;
  return Campos.Elem(Campos.Primer_Indice() + std::clamp(Index_Campo_Principal, 0, n - 1)).Id;
}

// ---------------------------------------------------------------------------
// Marks

void TFrame_Graficas_2005::NombrarPuntoAqu1Click() {
  TGrafico& g = Grafico();
  // Both comparisons are strict: a click on the border columns of the plot, or outside it, adds no
  // mark.
  if (!(g.Inferior.Pixel_Inicio < Punto_Popup.x && Punto_Popup.x < g.Inferior.Pixel_Fin)) return;
  DString nombre;
  if (!Pregunta_Texto(Idioma_Graphs.Texto(16), "Senderix", nombre)) return;
  TSerieGrafico& s = *Serie_Activa();
  TMarkPoint m;
  double y = 0;
  // Only X is taken from the click. The y read here is discarded, because the mark's height is
  // looked up on the curve below.
  g.Pixel_a_Valores(s, Punto_Popup, m.X, y);
  // The lowest pixel row of the column through which the curve passes.
  m.Y = 0;
  // The scan runs downwards and does not stop at a hit, so the last one wins: with hits at rows
  // 80, 81 and 82 the mark takes the value of row 82. A column without a hit leaves Y at 0.
  for (int i = 0; i <= g.Izquierdo.Pixel_Fin; ++i)
    if (g.Clicked(s, TPointIG(Punto_Popup.x, i)) >= 0) {
      double x;
      g.Pixel_a_Valores(s, TPointIG(Punto_Popup.x, i), x, m.Y);
    }
  m.Nombre = nombre;
  // An estimate of 7 pixels per character, not a measurement: a name of length 4 counts as 28.
  m.Ancho_Texto = nombre.Longitud() * 7;
  m.Alto = 50;
  m.Desplazamiento = 0;
  Marks.push_back(m);
  Chart2->update();
}

void TFrame_Graficas_2005::ListaPuntosClick() {}

void TFrame_Graficas_2005::Pinta_Marcas(IDC& dc) {
  // The marks stay in the list while no track is loaded; they are only not drawn, as there is no
  // track to give them a scale.
  if (Marks.empty() || Vols_Series.empty()) return;
  TGrafico& g = Grafico();
  const int top = g.Izquierdo.Pixel_Inicio, bottom = g.Izquierdo.Pixel_Fin;
  dc.Set_Fuente("Arial", 11);
  dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
  for (const TMarkPoint& m : Marks) {
    const TPointIG p = Pixel_Activo(m.X, m.Y);
    // The offset lifts the text, the flag and the upper end of the line together, while the circle
    // stays on the value. Alto_Etiquetas reserves room for the same offset, so the two must change
    // together.
    const int D = m.Desplazamiento;
    dc.Set_Pluma(TColorIG::Negro(), 2);
    dc.Set_Color_Texto(TColorIG::Negro());
    dc.Set_Modo_Fondo(OPAQUE);
    dc.Set_Color_Fondo(TColorIG(0xC0C0C0));
    // The background is opaque for this text only, so the name stays legible on its grey box; it
    // goes back to transparent straight after.
    dc.Escribe_Texto(p.x - 10, top - kAltura_Etiqueta - D, m.Nombre.Texto());
    dc.Set_Modo_Fondo(TRANSPARENT);
    dc.Set_Pluma(TColorIG::Negro(), 1);
    dc.Set_Brocha(TColorIG::Rojo());
    // A triangle standing on its tip. With p.x 100, top 60 and no offset the corners are (100,60),
    // (107,53) and (93,53), and the vertical line continues down from the tip.
    const TPointIG bandera[3] = {TPointIG(p.x, top - D), TPointIG(p.x + 7, top - 7 - D), TPointIG(p.x - 7, top - 7 - D)};
    dc.Pinta_Poligono(bandera, 3);
    dc.Pinta_Linea(p.x, bottom, p.x, top - D);
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Pinta_Circulo(p, 4);
  }
}

// Finds the point nearest to a waypoint and gives its chart values. The search and y use the first
// track, x uses the active one at the same index. Returns the index, or -1 without tracks or an
// active track; values that cannot be read stay 0.
int TFrame_Graficas_2005::Valores_Baliza(const TPuntoCoord& c, double radio, double& x, double& y) {
  x = y = 0;
  if (Vols_Series.empty() || !Vol_Actiu) return -1;
  TVolGPS* primero = Vols_Series[0]->Vol;
  // A waypoint without a radius of its own counts with the proximity table's.
  if (radio < TTablaProximidades::Radio_Minimo) radio = TTablaProximidades::Radio_Defecto;
  int idx;
  {
    // The guard ends with this block, before the one for the active track is made, so the function
    // does not hold two at once, even when both are the same track.
    TThreadBlockElem bloqueo(primero, false);
    idx = primero->Punto_Mas_Cercano(0, c, radio);
  }
  TVolGPS* a = Vol_Actiu;
  {
    TThreadBlockElem bloqueo(a, false);
    // Field 2 is the time axis, whose x comes from Valor_X_Punto instead of a field value. The
    // index was found in another track, so both branches check it against this track's number of
    // points.
    if (Campo_X == 2) {
      if (0 < idx && idx < a->Num_Puntos()) x = Valor_X_Punto(*a, idx);
    } else if (idx >= 0 && idx < a->Num_Puntos()) {
      TValCampo v;
      v.Sin_Texto = true;
      a->Retorna_Val_Campo_Punto(Campo_X, idx, v, false, false);
      x = v.Valor();
    }
  }
  if (idx > 0) {
    TThreadBlockElem bloqueo(primero, false);
    TValCampo v;
    v.Sin_Texto = true;
    primero->Retorna_Val_Campo_Punto(Campo_Principal(), idx, v, false, false);
    y = v.Valor();
  }
  return idx;
}

void TFrame_Graficas_2005::Anyade_Marca_Baliza(const TPuntoCoord& c, int n, double radio) {
  TMarkPoint m;
  Valores_Baliza(c, radio, m.X, m.Y);
  // n counts from zero: waypoint 0 is labelled "Wpt1".
  m.Nombre.Asigna_Texto(("Wpt" + std::to_string(n + 1)).c_str());
  m.Ancho_Texto = m.Nombre.Longitud() * 7;
  m.Alto = 50;
  m.Desplazamiento = 0;
  Marks.push_back(m);
  Chart2->update();
}

// ---------------------------------------------------------------------------
// Cursor lines

void TFrame_Graficas_2005::InsertarEjeClick() {
  Eje_Insertado = 1;
  TCreueta c;
  Grafico().Pixel_a_Valores(*Serie_Activa(), Punto_Popup, c.X, c.Y);
  c.Color = TColorIG::Azul();
  Cursors.push_back(c);
  Chart2->update();
}

// The text beside a cursor. On the time axis it gives the hour of the first point whose x is
// strictly greater than the cursor's: with points at 10, 20 and 30 and the cursor at 20, that of
// the point at 30. On other axes it prints the x value itself.
std::string TFrame_Graficas_2005::Lectura_Cursor(const TCreueta& c) {
  const int campo = Campo_Principal();
  DString nombre;
  Nombre_Campo(campo, nombre);
  const std::string campo_texto = std::string(nombre.Texto()) + " [" + Nombre_Unidad_Campo(campo) + "]";
  const std::string valor_y = " / " + campo_texto + ": " + Numero_1(c.Y);
  if (Campo_X == 2 && Vol_Actiu) {
    TThreadBlockElem bloqueo(Vol_Actiu, false);
    for (int i = 0; i < Vol_Actiu->Num_Puntos(); ++i)
      if (Valor_X_Punto(*Vol_Actiu, i) > c.X) {
        const TTempsLocal h = Vol_Actiu->Hora_Local_Punto(i);
        char b[32];
        // Seconds are rounded down, so 59.7 prints as 59 and not as 60.
        std::snprintf(b, sizeof b, "%02d:%02d:%02d", int(h.Hora), int(h.Minuto), int(std::floor(h.Segundo)));
        return "Time:" + std::string(b) + valor_y;
      }
  }
  return "Distance: " + Numero_1(c.X) + valor_y;
}

void TFrame_Graficas_2005::Pinta_Lectura_Cursores(IDC& dc) {
  if (Cursors.empty() || Vols_Series.empty()) return;
  TGrafico& g = Grafico();
  const TRectIG& r = g.Rect_Grafica();
  if (Campo_X == 2) Serie_Activa()->X_Fecha = true;
  dc.Set_Fuente("Arial", 11);
  dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
  for (const TCreueta& c : Cursors) {
    const TPointIG p = Pixel_Activo(c.X, c.Y);
    dc.Set_Pluma(c.Color, c.Ancho);
    // The two lines span the whole plot and cross at the cursor's value; the readout starts at the
    // crossing.
    dc.Pinta_Linea(p.x, r.top, p.x, r.bottom);
    dc.Pinta_Linea(r.left, p.y, r.right, p.y);
    dc.Set_Modo_Fondo(TRANSPARENT);
    dc.Set_Color_Texto(TColorIG::Negro());
    dc.Escribe_Texto(p.x, p.y, Lectura_Cursor(c).c_str());
  }
}

// ---------------------------------------------------------------------------
// Point labels

void TFrame_Graficas_2005::Valores_Punto(int a, double& x, double& y) {
  // Zeroed first because Pinta_Etiquetas_Puntos passes uninitialised variables: an index out of
  // range, or no active track, then gives 0, 0.
  x = y = 0;
  if (!Vol_Actiu) return;
  TVolGPS* t = Vol_Actiu;
  TThreadBlockElem bloqueo(t, false);
  if (Campo_X == 2) {
    if (0 < a && a < t->Num_Puntos()) x = Valor_X_Punto(*t, a);
  } else if (a >= 0 && a < t->Num_Puntos()) {
    TValCampo v;
    v.Sin_Texto = true;
    t->Retorna_Val_Campo_Punto(Campo_X, a, v, false, false);
    x = v.Valor();
  }
  if (a >= 0 && a < t->Num_Puntos()) {
    TValCampo v;
    v.Sin_Texto = true;
    t->Retorna_Val_Campo_Punto(Campo_Principal(), a, v, false, false);
    y = v.Valor();
  }
}

// Collects labels from two sources: points with an attached symbol picture, and waypoints the
// proximity table pairs with the track. Without that table the list is empty, pictures included.
// The list is built anew on each call.
std::vector<TFrame_Graficas_2005::TEtiquetaPunto> TFrame_Graficas_2005::Etiquetas_Puntos() {
  std::vector<TEtiquetaPunto> etiquetas;
  if (!Visor || !Visor->Tabla_Proximidad || !Vol_Actiu) return etiquetas;
  const std::string activo = Vol_Actiu->Fichero.Texto();
  for (const auto& h : Vols_Series) {
    TVolGPS* t = h->Vol;
    if (!t) continue;
    // Tracks are matched by file name without regard to case, so two loaded tracks of the same
    // file both give labels.
    const bool es_activo = strcasecmp(t->Fichero.Texto(), activo.c_str()) == 0;
    if (!es_activo) continue;
    {
      TThreadBlockElem bloqueo(t, false);
      for (int j = 0; j < t->Num_Puntos(); ++j) {
        if (!t->Existe_Punto(j) || !t->Punto(j).Adjuntos) continue;
        TFitxCont* f = t->Punto(j).Adjuntos->Busca_Tipo(kAdjunto_Simbolo);
        if (!f) continue;
        etiquetas.push_back({f->Descripcion.Texto(), f->Fichero.Texto(), j, false});
      }
    }
    VectorP<TBaliza> balizas(10, 10, false);
    Vector<int> indices(10, 10);
    Visor->Tabla_Proximidad->Balizas_De_Track(*t, balizas, indices);
    // The two lists run in parallel: entry i of one is the waypoint, entry i of the other its
    // point in the track. Each adds its own first index, and the loop ends with the shorter list.
    for (int i = 0; i < balizas.Num_Elems() && i < indices.Num_Elems(); ++i) {
      const TBaliza& b = balizas.Elem(balizas.Primer_Indice() + i);
      etiquetas.push_back({b.Nombre_Baliza.Texto(), "", indices.Elem(indices.Primer_Indice() + i), true});
    }
  }
  return etiquetas;
}

int TFrame_Graficas_2005::Alto_Etiquetas() {
  int alto = 0;
  if (!Vols_Series.empty())
    for (const TMarkPoint& m : Marks) alto = std::max(alto, kAltura_Etiqueta + std::max(0, m.Desplazamiento) + 1);
  // Labels are looked up only when no mark has reserved room. A mark already reserves at least the
  // height a label needs, and this spares a walk over the track's points.
  if (alto == 0 && !Etiquetas_Puntos().empty()) alto = kAltura_Etiqueta + 1;
  return alto;
}

// Also assigns 0, which gives the room back once the last mark and label are gone.
void TFrame_Graficas_2005::Reserva_Espacio_Etiquetas() { Grafico().Alto_Minimo_Superior = Alto_Etiquetas(); }

void TFrame_Graficas_2005::Pinta_Etiquetas_Puntos(IDC& dc) {
  for (const TEtiquetaPunto& e : Etiquetas_Puntos()) {
    double x, y;
    Valores_Punto(e.Punto, x, y);
    if (e.Baliza) {
      // A null picture and index 0 make Pinta_Etiqueta draw the plain circle.
      Pinta_Etiqueta(dc, e.Texto.c_str(), nullptr, 0, x, y);
    } else {
      TDibIGyMask* imagen = Cache_Simbolos.Busca_o_Carga(e.Fichero.c_str());
      Pinta_Etiqueta(dc, e.Texto.c_str(), imagen, e.Punto, x, y);
    }
  }
}

void TFrame_Graficas_2005::Pinta_Etiqueta(IDC& dc, const char* texto, const TDibIGyMask* imagen, int j, double x,
                                          double y) {
  TGrafico& g = Grafico();
  const int top = g.Izquierdo.Pixel_Inicio, bottom = g.Izquierdo.Pixel_Fin;
  const TPointIG p = Pixel_Activo(x, y);
  dc.Set_Fuente("Arial", 11);
  dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Set_Color_Fondo(TColorIG(0xC0C0C0));
  dc.Set_Color_Texto(TColorIG::Negro());
  dc.Escribe_Texto(p.x - 10, top - kAltura_Etiqueta, texto ? texto : "");
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Set_Brocha(TColorIG::Rojo());
  const TPointIG bandera[3] = {TPointIG(p.x, top), TPointIG(p.x + 7, top - 7), TPointIG(p.x - 7, top - 7)};
  dc.Pinta_Poligono(bandera, 3);
  dc.Pinta_Linea(p.x, bottom, p.x, top);
  if (j != 0 && imagen && !imagen->Esta_Vacia()) {
    const int w = imagen->Ancho(), h = imagen->Alto();
    // Centred on the point. The right side is the left plus w, so an odd size is not stretched: 15
    // pixels wide at x 100 runs from 93 to 108.
    imagen->Pinta(dc, TRectIG(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h), TRectIG(0, 0, w, h));
  } else {
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Pinta_Circulo(p, 4);
  }
}
