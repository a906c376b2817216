// The graph frame's tool bar (pan, zoom rectangle, selection, 3D), its zoom
// steps within fixed ratios of the data, the point step after a zoom, point
// editing on the chart, and the chart as an image file, an SVG file, a print
// and the 3D view's graph picture.
#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>
#ifdef SENDERIX_SVG
#include <QSvgGenerator>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Avisos_graficas.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Plat_dialogs.h"
#include "Unit_frame_graficas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// The visible range of the bottom axis (the zoomed one, or the automatic one
// of the last layout).
void Rango_X(const TGrafico& g, double& minimo, double& maximo) {
  if (g.Inferior.Automatico) {
    minimo = g.Inferior.Min_Actual;
    maximo = g.Inferior.Max_Actual;
  } else {
    minimo = g.Inferior.Minimo;
    maximo = g.Inferior.Maximo;
  }
}

// Visible time ranges below this many days install the point editor (207 s in, 208 s out).
constexpr double kRango_Edicion_Tiempo = 0.0024;
// Counterpart for a bottom axis that is not time, in that axis's own units. A range of exactly 13
// already counts as too wide, since Ajusta_Edicion_Zoom compares with >=.
constexpr double kRango_Edicion_Distancia = 13;

}  // namespace

// ---------------------------------------------------------------------------
// Tool buttons

void TFrame_Graficas_2005::Actualiza_Botones(uint8_t* e, int tipo) {
  // The array e holds, in order, 3D, pan, zoom rectangle, selection, Solapadas, distance axis and
  // time axis, and tipo says which button changed. The cases clear the entries that cannot stand
  // beside the new one; the tail then writes the whole array to the buttons, so both agree on
  // return.
  switch (tipo) {
    case 1:
      // For 3D the button is the source and the array follows. Switching it on also picks pan and
      // drops the rectangle and the selection; switching it off clears only e[0], so pan stays the
      // chosen tool.
      if (SpeedButton_3D->isChecked()) {
        e[0] = e[1] = 1;
        e[2] = e[3] = 0;
      } else {
        e[0] = 0;
      }
      break;
    case 2:
      if (e[1]) e[2] = e[3] = 0;
      break;
    case 3:
      if (e[2]) e[1] = e[3] = 0;
      break;
    case 4:
      if (e[3]) e[1] = e[2] = 0;
      break;
    case 6:
      e[4] = SpeedButtonGrafiquesSolapades->isChecked();
      break;
    case 7:
      if (e[5]) e[6] = 0;
      break;
    case 8:
      if (e[6]) e[5] = 0;
      break;
    default:
      break;
  }
  SpeedButton_3D->setChecked(e[0]);
  SpeedButtonMou->setChecked(e[1]);
  SpeedButtonLupa->setChecked(e[2]);
  SpeedButtonSelect->setChecked(e[3]);
  SpeedButtonGrafiquesSolapades->setChecked(e[4]);
  SpeedButtonXDistancia->setChecked(e[5]);
  SpeedButtonXTemps->setChecked(e[6]);
}

// Starts with 3D off and selection as the mouse tool. Since e[4] has just been cleared, the
// Solapades button shows Solapadas alone, and the axis button follows Campo_X, where 14 means
// distance.
void TFrame_Graficas_2005::Inicia_Botones(uint8_t* e) {
  e[0] = e[1] = e[2] = e[4] = 0;
  e[3] = 1;
  SpeedButton_3D->setChecked(false);
  SpeedButtonMou->setChecked(e[1]);
  SpeedButtonLupa->setChecked(e[2]);
  SpeedButtonSelect->setChecked(e[3]);
  SpeedButtonGrafiquesSolapades->setChecked(Solapadas ? true : e[4] != 0);
  if (Campo_X == 14)
    SpeedButtonXDistancia->setChecked(true);
  else
    SpeedButtonXTemps->setChecked(true);
}

void TFrame_Graficas_2005::Pon_Glifos_Botones() {
  // The icons come from an optional hook; without it, or when it returns a null icon for a number,
  // the button keeps what it already shows.
  if (!Ganchos_Graficas().Glifo) return;
  const std::pair<QToolButton*, int> glifos[] = {
      {SpeedButton_3D, 8},          {SpeedButton_ZoomIn, 4},   {SpeedButton_ZoomOut, 3},
      {SpeedButton_ZoomUndo, 7},    {SpeedButtonMou, 6},       {SpeedButtonLupa, 5},
      {SpeedButtonSelect, 49},      {SpeedButtonGrafiquesSolapades, 217}, {SpeedButtonImprimir, 43},
      {SpeedButtonXDistancia, 264}, {SpeedButtonXTemps, 265},
  };
  for (const auto& [boton, glifo] : glifos) {
    const QIcon icono = Ganchos_Graficas().Glifo(glifo);
    if (!icono.isNull()) boton->setIcon(icono);
  }
}

void TFrame_Graficas_2005::SpeedButtonMouClick() {
  // Set before the call because case 2 clears the other tools only when e[1] is on. It also keeps
  // the button pressed when the tool already in use is clicked again.
  Estado_Botones[1] = 1;
  Actualiza_Botones(Estado_Botones, 2);
  Chart2->setCursor(Qt::OpenHandCursor);
}

void TFrame_Graficas_2005::SpeedButtonLupaClick() {
  Estado_Botones[2] = 1;
  Actualiza_Botones(Estado_Botones, 3);
  Chart2->setCursor(Qt::CrossCursor);
}

void TFrame_Graficas_2005::SpeedButtonSelectClick() {
  Estado_Botones[3] = 1;
  Actualiza_Botones(Estado_Botones, 4);
  Chart2->setCursor(Qt::ArrowCursor);
}

void TFrame_Graficas_2005::SpeedButton_3DClick() {
  try {
    // Goes first: it copies the button's state into Estado_Botones[0], which the next line reads
    // for Vista_3D.
    Actualiza_Botones(Estado_Botones, 1);
    Grafico().Vista_3D = Estado_Botones[0] != 0;
    Rotando_3D = SpeedButton_3D->isChecked();
    // Paso_Traza is the step number that the catch block below puts in its message.
    Paso_Traza = 14;
    Repintate();
    if (SpeedButton_3D->isChecked()) {
      // The outlines go; the active curve keeps a black one.
      TGrafico& g = Grafico();
      // The outlines are changed after Repintate, and all are cleared before the active curve gets
      // its own; in the reverse order the loop would wipe that one too.
      for (int i = 0; i < g.Num_Series(); ++i) g.Serie(i)->Borde_Visible = false;
      TSerieGrafico* s = Serie_Activa();
      s->Borde_Visible = true;
      s->Color_Borde = TColorIG::Negro();
    }
    Chart2->update();
  } catch (...) {
    Avisa_Grafica(19009, "Senderix Undefined Exception (...) in TFrame_Graficas  trace: " + std::to_string(Paso_Traza));
  }
}

// ---------------------------------------------------------------------------
// Zoom

void TFrame_Graficas_2005::SpeedButton_ZoomInMouseDown() {
  // Holding the button zooms continuously: the flag gives the direction and Timer1 the rhythm.
  // Both zoom buttons share this timer, so releasing either one stops it.
  Zoom_In_Pulsado = 1;
  Timer1->start();
}

void TFrame_Graficas_2005::SpeedButton_ZoomInMouseUp() {
  Zoom_In_Pulsado = 0;
  Timer1->stop();
}

void TFrame_Graficas_2005::SpeedButton_ZoomOutMouseDown() {
  Zoom_Out_Pulsado = 1;
  Timer1->start();
}

void TFrame_Graficas_2005::SpeedButton_ZoomOutMouseUp() {
  Zoom_Out_Pulsado = 0;
  Timer1->stop();
}

void TFrame_Graficas_2005::Timer1Timer() {
  // Each tick changes the scale by about one percent, if Limite_Zoom does not block that
  // direction. Zooming out is tested first and wins should both flags be set.
  if (Zoom_Out_Pulsado) {
    if (!Limite_Zoom(-120)) Zoom_Porcentaje(99);
  } else if (Zoom_In_Pulsado) {
    if (!Limite_Zoom(120)) Zoom_Porcentaje(101);
  }
}

bool TFrame_Graficas_2005::FrameMouseWheel(int delta) {
  const double porcentaje = delta > 0 ? 105 : delta < 0 ? 95 : 1;
  if (!Limite_Zoom(delta)) Zoom_Porcentaje(porcentaje);
  return true;
}

// Zooms about the centre of the visible range; above 100 narrows it, below 100 widens it. For a
// range of 0 to 100, 105 gives a half width of 50 * 100 / 105 = 47.62, so 2.38 to 97.62, while 95
// gives -2.63 to 102.63. The negated comparisons also turn away NaN.
void TFrame_Graficas_2005::Zoom_Porcentaje(double porcentaje) {
  if (!(porcentaje > 0) || Vols_Series.empty()) return;
  TGrafico& g = Grafico();
  double minimo, maximo;
  Rango_X(g, minimo, maximo);
  if (!(maximo > minimo)) return;
  const double centro = (minimo + maximo) / 2, mitad = (maximo - minimo) / 2 * 100 / porcentaje;
  g.Zoom(centro - mitad, centro + mitad);
  // The new range may call for another point step or switch the editing tools, so the same handler
  // runs as for a zoom made on the chart.
  Chart2Zoom();
  Chart2->update();
}

// Returns true when a step in this direction must be blocked, positive being inwards. The visible
// range may lie between 1/300 and 100 times the data's extent. Outside those bounds only the step
// that leads back is allowed, so the user cannot get stuck at either end.
bool TFrame_Graficas_2005::Limite_Zoom(int direccion) {
  TGrafico& g = Grafico();
  double minimo, maximo;
  Rango_X(g, minimo, maximo);
  // The visible range and the data's extent in the same unit (days or distance).
  const double f = maximo - minimo;
  double e = 0, d = 0;
  // With time on the axis the first range found must replace the initial 0 of d. Times are large
  // day numbers, so a minimum taken against 0 would stay 0 and make the extent far too long.
  bool primero = true;
  for (const auto& h : Vols_Series) {
    // The inner max keeps the upper bound at 0 for an empty list, because std::clamp needs its
    // bounds in order. The index is used only after the empty check that follows.
    const int k = std::clamp(Index_Campo_Principal, 0, std::max(0, int(h->Series.size()) - 1));
    if (h->Series.empty()) continue;
    double a, b;
    if (!h->Series[k]->Rango(false, a, b)) continue;
    e = std::max(e, b);
    // Distances start at 0; times start where the data starts.
    d = Campo_X == 2 ? (primero ? a : std::min(d, a)) : std::min(d, a);
    primero = false;
  }
  const double G = e - d;
  // For three hours of data, G is 0.125 days: H is 300 hours and M is 36 seconds.
  const double H = 100 * G, M = G * 0.0033333333333333335;
  if (f > H) return direccion < 1;
  if (f >= M) return false;
  return direccion >= 0;
}

// Steps back in the zoom history, then fits the time axis and asks for new X margins. The visible
// range has changed, so in edit mode the tools are judged again.
void TFrame_Graficas_2005::SpeedButton_ZoomUndoClick() {
  Grafico().Deshaz_Zoom();
  Ajusta_Eje_Tiempo();
  Ajustar_Margenes_X = 1;
  if (Modo_Edicion) Ajusta_Edicion_Zoom();
  Chart2->update();
}

void TFrame_Graficas_2005::Chart2Zoom() {
  // The curves are rebuilt only when the new range calls for another point step; otherwise the
  // zoom keeps the points already loaded.
  if (Calcula_Paso_Puntos() != Paso_Puntos) Repintate();
  if (Modo_Edicion) Ajusta_Edicion_Zoom();
}

// ---------------------------------------------------------------------------
// Point editing

void TFrame_Graficas_2005::EditarpuntsClick() {
  Tipo_Edicion = 1;
  Entra_Modo_Edicion();
}

// Edit mode and its tools are separate states. The tools are installed first, and
// Ajusta_Edicion_Zoom takes them away again if the range is too wide; Modo_Edicion stays on, so a
// later zoom inwards can bring them back.
void TFrame_Graficas_2005::Entra_Modo_Edicion() {
  Tancarmodeedicio1->setEnabled(true);
  Editarpunts->setEnabled(false);
  Modo_Edicion = 1;
  Activa_Edicion_Puntos();
  Ajusta_Edicion_Zoom();
}

void TFrame_Graficas_2005::Tancarmodeedicio1Click() { Sal_Modo_Edicion(); }

void TFrame_Graficas_2005::Sal_Modo_Edicion() {
  // Editing ends: the tools go and the mouse selects and reads out again.
  Modo_Edicion = 0;
  // The run and its indices are emptied before Desactiva_Edicion_Puntos, which ends in a repaint,
  // so no red circles of the old run are left to draw.
  Punts_Shift.clear();
  Punts_Shift_Origen.clear();
  Punto_Edit_Inicio = Punto_Edit_Fin = -1;
  Tancarmodeedicio1->setEnabled(false);
  Editarpunts->setEnabled(true);
  Desactiva_Edicion_Puntos();
}

// Chooses between installing and removing the tools by the visible range. On a time axis, 5
// minutes is 0.00347 days and removes them; 3 minutes is 0.00208 and installs them.
void TFrame_Graficas_2005::Ajusta_Edicion_Zoom() {
  double minimo, maximo;
  Rango_X(Grafico(), minimo, maximo);
  const double r = maximo - minimo;
  if ((Campo_X == 2 && r >= kRango_Edicion_Tiempo) || (Campo_X != 2 && r >= kRango_Edicion_Distancia))
    Desactiva_Edicion_Puntos();
  else
    Activa_Edicion_Puntos();
}

void TFrame_Graficas_2005::Activa_Edicion_Puntos() {
  Herramientas_Edicion = 1;
  Series1->Marcas_Puntos = true;
  Series1->Estilo_Marcas = 1;
  Series1->Color_Marcas = TColorIG::Amarillo();
  Series1->Tam_Marcas = 5;
  Chart2->setCursor(Qt::PointingHandCursor);
  Chart2->update();
}

void TFrame_Graficas_2005::Desactiva_Edicion_Puntos() {
  // The arrow cursor is set only if the tools were really installed. Otherwise a zoom in edit mode
  // over a wide range would replace the cursor of the pan or rectangle tool.
  const bool habia = Herramientas_Edicion;
  Herramientas_Edicion = 0;
  Series1->Estilo_Marcas = 0;
  Series1->Marcas_Puntos = false;
  Series1->Color_Marcas = TColorIG::Negro();
  Series1->Tam_Marcas = 1;
  if (habia) Chart2->setCursor(Qt::ArrowCursor);
  Repintate();
}

// Turns the run from Punto_Edit_Inicio to Punto_Edit_Fin into pixel positions for drawing and
// dragging. An end of -1 means a single point; without an active flight or a start, both lists end
// up empty.
void TFrame_Graficas_2005::Selecciona_Puntos_Shift() {
  Punts_Shift.clear();
  if (Punto_Edit_Fin == -1) Punto_Edit_Fin = Punto_Edit_Inicio;
  if (!Vol_Actiu || Punto_Edit_Inicio < 0) {
    Punts_Shift_Origen.clear();
    return;
  }
  TVolGPS* t = Vol_Actiu;
  const int campo = Campo_Principal();
  double x = 0, y = 0;
  TThreadBlockElem bloqueo(t, false);
  for (int i = Punto_Edit_Inicio; i <= Punto_Edit_Fin; ++i) {
    // An index past the last point keeps the x and y of the turn before. Its entry stays in the
    // list, but Aplica_Puntos_Shift skips it by its index.
    if (i < t->Num_Puntos()) {
      TValCampo v;
      v.Sin_Texto = true;
      t->Retorna_Val_Campo_Punto(campo, i, v, false, false);
      y = v.Valor();
      if (Campo_X == 2) {
        x = Valor_X_Punto(*t, i);
      } else {
        TValCampo vx;
        vx.Sin_Texto = true;
        t->Retorna_Val_Campo_Punto(Campo_X, i, vx, false, false);
        x = vx.Valor();
      }
    }
    const TPointIG p = Grafico().Punto_a_Pixel(*Series1, x, y);
    Punts_Shift.push_back({i, p.x, p.y});
  }
  // The untouched copy is what Aplica_Puntos_Shift measures the drag against, so both lists must
  // keep the same length and order.
  Punts_Shift_Origen = Punts_Shift;
}

void TFrame_Graficas_2005::Pinta_Puntos_Shift(IDC& dc) {
  if (Punts_Shift.empty()) return;
  dc.Set_Pluma(TColorIG::Rojo(), 3);
  dc.Set_Brocha(TColorIG::Rojo());
  for (const TPunts_shift& p : Punts_Shift) dc.Pinta_Circulo(TPointIG(p.X, p.Y), 4);
}

// Moves only the pixel positions; the flight stays unchanged until Aplica_Puntos_Shift. A run of
// fewer than two points is not moved.
void TFrame_Graficas_2005::Desplaza_Puntos_Shift(int x, int y) {
  if (Punts_Shift.size() < 2) return;
  // Measured from the last point, which therefore lands under the mouse. With it at 200,100 and
  // the mouse at 210,90, the whole run moves by +10,-10. Both must be computed before the loop,
  // since the loop moves that last point too.
  const int dx = x - Punts_Shift.back().X, dy = y - Punts_Shift.back().Y;
  for (TPunts_shift& p : Punts_Shift) {
    p.X += dx;
    p.Y += dy;
  }
  Chart2->update();
}

// Writes the finished drag into the flight. It needs a run of two or more points, an allowed
// direction and a real movement, and returns without changes otherwise.
void TFrame_Graficas_2005::Aplica_Puntos_Shift() {
  if (Punts_Shift.size() < 2 || Punts_Shift.size() != Punts_Shift_Origen.size() || !Vol_Actiu) return;
  if (!Desplaz_Horizontal && !Desplaz_Vertical) return;
  TGrafico& g = Grafico();
  const TPunts_shift& a = Punts_Shift_Origen.back();
  const TPunts_shift& b = Punts_Shift.back();
  if (a.X == b.X && a.Y == b.Y) return;
  // The run moved as one: the shift of its last point in values.
  double x0, y0, x1, y1;
  g.Pixel_a_Valores(*Series1, TPointIG(a.X, a.Y), x0, y0);
  g.Pixel_a_Valores(*Series1, TPointIG(b.X, b.Y), x1, y1);
  TVolGPS* t = Vol_Actiu;
  // Height can change only while the main curve is field 6, and time only while the bottom axis is
  // field 2. With other fields the shift in chart values would not be an altitude or a time.
  const bool vertical = Desplaz_Vertical && Campo_Principal() == 6;
  const bool horizontal = Desplaz_Horizontal && Campo_X == 2;
  if (!vertical && !horizontal) return;
  // Asked before the first point is touched, so a refusal leaves the flight as it was.
  if (Visor && !Visor->Pregunta_Perder_Firma(t, false)) return;
  {
    TThreadBlockElem bloqueo(t, true);
    for (const TPunts_shift& p : Punts_Shift) {
      if (p.Indice < 0 || p.Indice >= t->Num_Puntos() || !t->Existe_Punto(p.Indice)) continue;
      TPuntVol& q = t->Punto(p.Indice);
      if (vertical) q.Pon_Altitudes(float(q.Alt_GPS + (y1 - y0)));
      // The axis counts in days and the shift is rounded to whole seconds: 0.0001 days is 8.64 s,
      // so the points move by 9 s.
      if (horizontal) q.Hora.Suma(TDifTemps(std::round((x1 - x0) * 86400.0)));
    }
  }
  // Reached after the block above has destroyed its lock object, so the recalculation does not run
  // inside it.
  t->Marca_Modificado();
  t->Recalculo_Pendiente = true;
  t->Recalculate(false);
  Repintate();
  // The points have new values and the chart may have a new scale, so the run's pixels are
  // computed again after the repaint. This also makes the new place the origin of the next drag.
  Selecciona_Puntos_Shift();
  Chart2->update();
}

// ---------------------------------------------------------------------------
// Export and printing

bool TFrame_Graficas_2005::Pinta_En_Dispositivo(void* dispositivo, int ancho, int alto) {
  // Draws the chart on a foreign paint device through a temporary HDC. Scale and label space are
  // set before Pinta because the layout depends on them, and Despues_Pintar adds its part on top.
  if (!dispositivo || ancho <= 0 || alto <= 0) return false;
  HDCIG hdc = Crea_HDC_Externo(dispositivo);
  if (!hdc) return false;
  {
    IDCdir dc(ancho, alto);
    TCanvasIG lienzo(hdc);
    dc.Set_Canvas(&lienzo);
    Pon_Escala_Eje_X();
    Reserva_Espacio_Etiquetas();
    Grafico().Pinta(dc, TRectIG(0, 0, ancho - 1, alto - 1));
    Despues_Pintar(dc);
    // The canvas is destroyed before dc, being declared later, so dc must let go of it here. The
    // block closes before Libera_HDC so that the canvas is gone when its HDC is released.
    dc.Set_Canvas(nullptr);
  }
  Libera_HDC(hdc);
  return true;
}

bool TFrame_Graficas_2005::Guarda_Imagen(const char* fichero, std::string& error) {
  TImagenIG imagen;
  // The size is held to at least one pixel, so a chart widget without a size still asks for a
  // valid image.
  if (!Pinta_En_Imagen(std::max(1, Chart2->width()), std::max(1, Chart2->height()), imagen)) {
    error = "The graph could not be drawn";
    return false;
  }
  TDibIGformat dib(imagen.bitmap, true);
  DString e;
  if (!dib.Graba(fichero, e)) {
    error = e.Texto();
    return false;
  }
  return true;
}

bool TFrame_Graficas_2005::Guarda_SVG(const char* fichero, std::string& error) {
#ifdef SENDERIX_SVG
  const int w = std::max(1, Chart2->width()), h = std::max(1, Chart2->height());
  QSvgGenerator svg;
  svg.setFileName(QString::fromUtf8(fichero));
  svg.setSize(QSize(w, h));
  svg.setViewBox(QRect(0, 0, w, h));
  svg.setTitle("Senderix");
  if (!Pinta_En_Dispositivo(&svg, w, h)) {
    error = "The graph could not be drawn";
    return false;
  }
  if (!QFileInfo::exists(QString::fromUtf8(fichero))) {
    error = std::string("The file could not be written: ") + fichero;
    return false;
  }
  return true;
#else
  error = "This build writes no vector files";
  return false;
#endif
}

void TFrame_Graficas_2005::Guardarimagencomo1Click() {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(30, nombre, DIALOGO_GUARDAR, Idioma_Mapas.Texto(12))) return;
  std::string error;
  if (!Guarda_Imagen(nombre.Texto(), error))
    plat::Message_Box(error, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

void TFrame_Graficas_2005::ExportMetafileClick() {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(30, nombre, DIALOGO_GUARDAR, Idioma_Mapas.Texto(12))) return;
  // No metafile writer here: the vector picture is SVG, whatever was typed.
  QString q = QString::fromUtf8(nombre.Texto());
  const QFileInfo info(q);
  // Drops the last suffix with its dot: "ruta.emf" and plain "ruta" both become "ruta.svg", and
  // "ruta.1.emf" becomes "ruta.1.svg".
  if (!info.suffix().isEmpty()) q.chop(info.suffix().size() + 1);
  q += ".svg";
  std::string error;
  if (!Guarda_SVG(q.toUtf8().constData(), error))
    plat::Message_Box(error, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

bool TFrame_Graficas_2005::Imprime(QPaintDevice& dispositivo) {
  // The chart at twice its screen size, fitted to the page's width.
  const int w = std::max(1, Chart2->width()) * 2, h = std::max(1, Chart2->height()) * 2;
  TImagenIG imagen;
  {
    TGrafico& g = Grafico();
    const int alto_fuente = g.Alto_Fuente;
    // The font is doubled with the picture so that the text keeps its proportion to the chart. It
    // is restored before the result is checked, so a failed drawing does not leave the screen with
    // large letters.
    g.Alto_Fuente = alto_fuente * 2;
    const bool ok = Pinta_En_Imagen(w, h, imagen);
    g.Alto_Fuente = alto_fuente;
    if (!ok) return false;
  }
  const TDatosDib d = imagen.Datos_Dib();
  if (!d.bits) return false;
  // This QImage uses the pixels of imagen without copying them, so imagen must live until the
  // drawing is done.
  const QImage q(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32);
  QPainter p;
  if (!p.begin(&dispositivo)) return false;
  const QRect pagina = p.viewport();
  // The smaller ratio wins, so neither side leaves the page. A chart of 800 x 400 is drawn at 1600
  // x 800; on a page of 4800 x 6000 the ratios are 3 and 7.5, giving 4800 x 2400 from the top left
  // corner.
  const double escala = std::min(double(pagina.width()) / w, double(pagina.height()) / h);
  p.drawImage(QRectF(0, 0, w * escala, h * escala), q);
  p.end();
  Chart2->update();
  return true;
}

void TFrame_Graficas_2005::ImprimirGraficas1Click() {
  QPrinter impresora(QPrinter::HighResolution);
  impresora.setDocName("Senderix Graph");
  QPrintPreviewDialog vista(&impresora, nullptr);
  // The dialog asks for its pages through this signal whenever it needs them, so the chart is
  // drawn anew for the preview and again for the printer.
  connect(&vista, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { Imprime(*p); });
  vista.exec();
}

// Draws the chart without titles on white for the 3D view, notes the measures X_Cursor_Imagen
// needs, and puts the screen's settings back. A size of zero or less leaves destino untouched.
void TFrame_Graficas_2005::Exporta_Imagen(int a, int b, TDibIG& destino) {
  if (a <= 0 || b <= 0) return;
  TGrafico& g = Grafico();
  const std::vector<std::string> titulo = g.Titulo;
  const bool titulo_x = g.Inferior.Titulo_Visible, titulo_y = g.Izquierdo.Titulo_Visible;
  g.Titulo.clear();
  g.Inferior.Titulo_Visible = false;
  g.Izquierdo.Titulo_Visible = false;
  g.Color_Fondo = TColorIG::Blanco();
  if (config->Gradient.Valor())
    g.Degradado_Inicio = g.Degradado_Medio = g.Degradado_Fin = TColorIG::Blanco();
  // The play cursor is kept out of the picture; X_Cursor_Imagen gives its place on it instead.
  if (Play_Activo) Pintar_Cursor_Play = 0;
  TImagenIG imagen;
  if (Pinta_En_Imagen(a, b, imagen)) {
    const TRectIG& r = g.Rect_Grafica();
    // These belong to the layout of the image just drawn and must be read before the chart is laid
    // out again for the screen below.
    Ancho_Grafica = r.right - r.left;
    Ancho_Imagen = a;
    Alto_Imagen = b;
    Inicio_Eje_X = g.Inferior.Pixel_Inicio;
    Fin_Eje_X = a - g.Inferior.Pixel_Fin;
    destino.Lee_Bitmap(imagen.bitmap, true, true);
    destino.Convierte_Bits_Pixel(24);
  }
  g.Titulo = titulo;
  g.Inferior.Titulo_Visible = titulo_x;
  g.Izquierdo.Titulo_Visible = titulo_y;
  if (Play_Activo) Pintar_Cursor_Play = 1;
  // The screen's colours and gradient come back at once (not white until
  // the next build), and the layout of the screen's size.
  Pon_Colores_Grafica();
  const int w = std::max(1, Chart2->width()), h = std::max(1, Chart2->height());
  TImagenIG medida;
  // A bitmap of one pixel is enough, as it only supplies an HDC to measure text with. Dispon then
  // lays the chart out at screen size, so Rect_Grafica no longer describes the exported image.
  if (medida.Crea(1, 1)) {
    IDCdir dc(w, h);
    TCanvasIG lienzo(medida.Get_HDC());
    dc.Set_Canvas(&lienzo);
    Reserva_Espacio_Etiquetas();
    g.Dispon(dc, TRectIG(0, 0, w - 1, h - 1));
    dc.Set_Canvas(nullptr);
  }
  Chart2->update();
}

// Converts the cursor's offset on the screen plot into an x on the exported image. With plots 800
// pixels wide on screen and 400 in the image, an offset of 200 and an axis starting at 30, the
// result is 400 * 200 / 800 + 30 = 130. Before an export, or without a plot width, it is 0.
double TFrame_Graficas_2005::X_Cursor_Imagen() const {
  if (Ancho_Imagen <= 0) return 0;
  const TRectIG& r = Chart2->Grafico.Rect_Grafica();
  const int ancho = r.right - r.left;
  if (ancho <= 0) return 0;
  return double(Ancho_Grafica) * Offset_Cursor / ancho + Inicio_Eje_X;
}
