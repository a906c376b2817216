// The graph frame and the mouse: activating the track under a click, the
// readout of the values under the pointer (labels, hint and the point shown
// on the map), the selection band, the 3D rotation and the play cursor, and
// the overlays they draw over the chart after each paint.
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Avisos_graficas.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Unit_frame_graficas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Diagonal offsets of the curve hit test: j from 0 to 6 in each direction.
constexpr int kAlcance_Raton = 6;

// Runs inside the catch (...) of the three mouse handlers, so a failure there becomes a notice
// carrying the last Paso_Traza value instead of an exception passing into Qt's event loop.
void Informa_Raton(int codigo, const char* operacion) {
  Avisa_Grafica(codigo, Texto_Excepcion_Grafica(operacion, Paso_Traza));
}

// The first point whose X is not below v, for X values that grow along the
// track (time or distance); the nearest of it and the one before.
template <class FX>
int Punto_Mas_Cercano_X(int n, double v, FX&& x_de) {
  // -1 means there is no point at all; Chart2MouseMove turns it into index 0.
  if (n <= 0) return -1;
  // Half-open bisection: X is below v before a, and at or above v from b on. With X = 0, 10, 20
  // and v = 14 it stops at a = 2, and the next test returns 1 because 10 is nearer than 20.
  int a = 0, b = n;
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (x_de(m) < v)
      a = m + 1;
    else
      b = m;
  }
  // A value past the last point gives the last point; on a tie the earlier neighbour wins.
  if (a >= n) return n - 1;
  if (a > 0 && std::fabs(x_de(a - 1) - v) <= std::fabs(x_de(a) - v)) return a - 1;
  return a;
}

}  // namespace

// Probes an X-shaped pattern of pixels around the mouse, which makes a thin curve easier to hit.
// For (100, 50), j = 6 tries (106, 56), (94, 44), (106, 44) and (94, 56).
bool TFrame_Graficas_2005::Serie_Cerca(const TSerieGrafico& serie, int x, int y) {
  TGrafico& g = Grafico();
  for (int j = 0; j <= kAlcance_Raton; ++j)
    for (const TPointIG& p : {TPointIG(x + j, y + j), TPointIG(x - j, y - j), TPointIG(x + j, y - j),
                              TPointIG(x - j, y + j)})
      if (g.Clicked(serie, p) >= 0) return true;
  return false;
}

// Takes the 3D displacement off the mouse position before comparing it with the plot rectangle;
// the borders count as inside.
bool TFrame_Graficas_2005::En_Grafica(int x, int y) const {
  TGrafico& g = Chart2->Grafico;
  const TPointIG d = g.Desplazamiento_3D();
  const TRectIG& r = g.Rect_Grafica();
  const int px = x - d.x, py = y - d.y;
  return px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
}

// Makes the track whose first curve lies under the mouse the active one. The loop does not stop at
// a hit, so where curves cross, the last one in Vols_Series stays active.
void TFrame_Graficas_2005::Selecciona_Serie_Raton(int x, int y) {
  for (size_t i = 0; i < Vols_Series.size(); ++i) {
    if (Vols_Series[i]->Series.empty()) continue;
    if (!Serie_Cerca(*Vols_Series[i]->Series[0], x, y)) continue;
    Index_Vol_Actiu = int(i);
    TVolGPS* track = Vols_Series[i]->Vol;
    if (Visor) Visor->Set_Polilinea_Editada(track);
    // The rebuild makes new holders for the same tracks: the loop goes on by index.
    if (!Desplaz_Horizontal && !Desplaz_Vertical) Repintate();
  }
}

// Decides what the press starts, in order of priority: nothing in the shifting modes, then point
// editing, then a zoom or pan drag, and last a 3D rotation or a new selection. Chart2MouseMove and
// Chart2MouseUp go on from the flags left here.
void TFrame_Graficas_2005::Chart2MouseDown(int boton, bool shift, int x, int y) {
  try {
    Paso_Traza = 4;
    // Stored before any return, because the pan, the rotation and the release measure their
    // distance from the press.
    X_Raton_Pulsar = x;
    Y_Raton_Pulsar = y;
    if (Desplaz_Horizontal || Desplaz_Vertical) return;
    // The point editing tools take the press while they are installed: a
    // Shift-click picks the start, then the end of a run of points.
    if (Herramientas_Edicion) {
      if (!shift && boton == 1) Punto_Arrastrado = Grafico().Punto_En(*Series1, TPointIG(x, y), 4);
      if (shift && boton == 1) {
        const int i = Grafico().Punto_En(*Series1, TPointIG(x, y), 4);
        if (i > 0) {
          const int k = Grafico().Punto_En(*Serie_Activa(), TPointIG(x, y), 4);
          if (Punto_Edit_Inicio == -1)
            Punto_Edit_Inicio = k;
          else
            Punto_Edit_Fin = k;
          Selecciona_Puntos_Shift();
          Chart2->update();
        }
      }
      return;
    }
    // Pan and zoom rectangle drags.
    if (boton == 1 && En_Grafica(x, y) && (SpeedButtonLupa->isChecked() || SpeedButtonMou->isChecked())) {
      TGrafico& g = Grafico();
      Arrastre_Zoom = SpeedButtonLupa->isChecked();
      Arrastre_Pan = SpeedButtonMou->isChecked();
      // The axis range at the press is the fixed reference for the whole pan; Chart2MouseMove
      // works from it and not from the range it has already moved.
      Pan_Min = g.Inferior.Min_Actual;
      Pan_Max = g.Inferior.Max_Actual;
      X_Raton_Actual = x;
      return;
    }
    Ajusta_Eje_Tiempo();
    // Both flags go down first, so a press outside the plot leaves Seleccion_Iniciada at 0 and its
    // release selects nothing.
    Seleccion_Terminada = 0;
    Seleccion_Iniciada = 0;
    if (En_Grafica(x, y)) {
      if (boton != 1) {
        if (SpeedButton_3D->isChecked()) {
          Rotando_3D = 1;
          Chart2->setCursor(Qt::ClosedHandCursor);
        } else {
          Rotando_3D = 0;
        }
      } else {
        // The previous selection's series goes with a new press.
        DString titulo(Idioma_Vuelos.Texto(263));
        // Sombrea_Seleccion strips the accents from the same text before using it as the title;
        // the comparison below would miss the series without this.
        titulo.Quita_Acentos();
        TGrafico& g = Grafico();
        // Curves of the tracks and the ground are kept even if their title happens to equal the
        // selection's.
        auto propia = [&](const TSerieGrafico* s) {
          if (s == Series1 || s == Serie_Terreny) return true;
          for (const auto& h : Vols_Series)
            if (std::find(h->Series.begin(), h->Series.end(), s) != h->Series.end()) return true;
          return false;
        };
        // Goes backwards because Quita_Serie shortens the list. An empty text stops the loop at
        // once, as it would match any untitled series.
        for (int i = g.Num_Series() - 1; i >= 0 && titulo.Longitud() > 0; --i) {
          TSerieGrafico* s = g.Serie(i);
          if (s->Titulo == titulo.Texto() && !propia(s)) {
            // The pointer is dropped together with the series; otherwise Sombrea_Seleccion would
            // try to remove it again.
            if (s == Serie_Seleccion) Serie_Seleccion = nullptr;
            s->Titulo.clear();
            g.Quita_Serie(s);
          }
        }
        Seleccion_Iniciada = 1;
      }
      Selecciona_Serie_Raton(x, y);
    }
    // A press that rotates the chart must not open the context menu too:
    // PaintBoxGraficasContextPopup returns false while this is 0.
    Popup_Permitido = !Rotando_3D;
    // A press on the play triangle grabs it: until the release, moves call Play_Aqui, and the
    // release plays instead of selecting.
    Usar_Punto_Raton = Sobre_Cursor_Play;
    Chart2->update();
  } catch (...) {
    Informa_Raton(19006, "TFrame_Graficas MouseDown");
  }
}

// Point editing and zoom or pan drags are dealt with first and return. Otherwise the move updates
// the cursor lines and the readout, and then the selection, the rotation or the play cursor.
// botones is a bit mask: 1 is the left button, 2 the right.
void TFrame_Graficas_2005::Chart2MouseMove(int botones, bool shift, int x, int y) {
  try {
    Paso_Traza = 5;
    Hay_Desplazamiento = shift;
    // Shifting points belongs to the point editor.
    if (Modo_Edicion && shift && !Seleccion_Terminada) Desplaza_Puntos_Shift(x, y);
    // The point editor's drag moves the point on the chart only.
    if (Herramientas_Edicion && Punto_Arrastrado >= 0 && (botones & 1) && Punto_Arrastrado < Series1->Num_Puntos()) {
      double vx, vy;
      Grafico().Pixel_a_Valores(*Series1, TPointIG(x, y), vx, vy);
      // Tipo_Edicion 3 keeps the point's X and 2 keeps its Y; other values let both follow the
      // mouse.
      if (Tipo_Edicion != 3) Series1->X[Punto_Arrastrado] = vx;
      if (Tipo_Edicion != 2) Series1->Y[Punto_Arrastrado] = vy;
      Chart2->update();
      return;
    }
    if (Desplaz_Horizontal || Desplaz_Vertical || Modo_Edicion) return;
    if (Vols_Series.empty()) return;
    TGrafico& g = Grafico();
    if (Arrastre_Zoom || Arrastre_Pan) {
      // No left button during a drag means its release never arrived here, so the drag is dropped
      // without changing the axis.
      if (!(botones & 1)) {
        Arrastre_Zoom = Arrastre_Pan = 0;
      } else if (Arrastre_Pan) {
        // The axis follows the hand: the value under the press stays under the mouse.
        const double por_pixel = (Pan_Max - Pan_Min) / std::max(1, g.Inferior.Longitud());
        // Dragging right shows earlier values. With a range of 0 to 100 over 500 pixels, 50 pixels
        // give d = 10 and the axis becomes -10 to 90.
        const double d = (x - X_Raton_Pulsar) * por_pixel;
        g.Zoom(Pan_Min - d, Pan_Max - d);
        Chart2->update();
        return;
      } else {
        X_Raton_Actual = x;
        Chart2->update();
        return;
      }
    }
    // The cursor line under the mouse is drawn wider (and "Eliminar eje" takes it).
    bool cambio_cursor = false;
    for (TCreueta& c : Cursors) {
      const int px = Pixel_Activo(c.X, c.Y).x;
      // Width 2 is also the mark that PaintBoxGraficasContextPopup looks for when it enables
      // Eliminarejes.
      const int ancho = std::abs(px - x) <= 3 ? 2 : 1;
      if (ancho != c.Ancho) {
        c.Ancho = ancho;
        cambio_cursor = true;
      }
    }
    if (cambio_cursor) Chart2->update();
    // The track under the mouse, the last one if several match; with none there, the first track
    // serves for the readout.
    int q = 0;
    for (size_t i = 0; i < Vols_Series.size(); ++i)
      if (!Vols_Series[i]->Series.empty() && Serie_Cerca(*Vols_Series[i]->Series[0], x, y)) q = int(i);
    TVol_Serie& hq = *Vols_Series[q];
    if (hq.Series.empty()) return;
    const TSerieGrafico& sq = *hq.Series[0];
    const int activa = std::clamp(Index_Vol_Actiu, 0, int(Vols_Series.size()) - 1);
    // The labels read Y on the active track's axis, while the point index comes from the track
    // under the mouse.
    const TSerieGrafico* sa = Vols_Series[activa]->Series.empty() ? &sq : Vols_Series[activa]->Series[0];
    Punto_Raton = TPointIG(x, y);
    X_Raton_Actual = x;
    Ajusta_Eje_Tiempo();
    const double v = g.Inferior.Pixel_a_Valor(x);
    if (En_Grafica(x, y)) {
      if (SpeedButtonMou->isChecked())
        Chart2->setCursor(Qt::ClosedHandCursor);
      else if (SpeedButtonLupa->isChecked())
        Chart2->setCursor(Qt::CrossCursor);
      X_Raton_Anterior = x;
      double vx, vy;
      g.Pixel_a_Valores(*sa, TPointIG(x, y), vx, vy);
      const std::string tx = g.Inferior.Texto(vx), ty = g.Eje_De(*sa).Texto(vy);
      LabelCoordX->setText(QString::fromStdString(tx));
      LabelCoordY->setText(QString::fromStdString(ty));
      // The track point under the mouse: the nearest in X (the curve holds
      // every step-th point; the track's X values grow along it).
      TVolGPS* t = hq.Vol;
      int idx = 0;
      // The search bisects, so it needs X values that grow. Otherwise idx stays 0, which further
      // down means that no point is sent to the map.
      if (t && t->Num_Puntos() > 0 && sq.X_Creciente()) {
        TThreadBlockElem bloqueo(t, false);
        // The search must use the unit of the axis value v: Valor_X_Punto for field 2, the field's
        // own value for the others.
        if (Campo_X == 2) {
          idx = Punto_Mas_Cercano_X(t->Num_Puntos(), v, [&](int i) { return Valor_X_Punto(*t, i); });
        } else {
          idx = Punto_Mas_Cercano_X(t->Num_Puntos(), v, [&](int i) {
            TValCampo c;
            t->Retorna_Val_Campo_Punto(Campo_X, i, c, false, false);
            return c.Valor();
          });
        }
        if (idx < 0) idx = 0;
      }
      const bool cerca = Serie_Cerca(sq, x, y);
      if (!cerca) {
        if (!SpeedButtonMou->isChecked() && !SpeedButtonLupa->isChecked()) Chart2->setCursor(Qt::ArrowCursor);
        Hint_Visible = false;
        Chart2->setToolTip(QString());
      } else {
        Hint = " X: " + tx + "  Y: " + ty;
        Hint_Visible = true;
        Chart2->setToolTip(QString::fromStdString(Hint));
        // Index 0 stands both for no point found and for the track's first point, so neither is
        // shown on the map.
        if (config->Ver_Hints_Mapa.Valor() && !SpeedButtonLupa->isChecked() && idx != 0 && Visor) {
          Visor->Pon_Senyalado(nullptr);
          Visor->Punto_Senyalado = idx;
          Visor->Selecciona_Elemento(t);
        }
      }
    }
    double x_max = 0;
    // The last value is the largest only when X grows; otherwise all of them are scanned.
    if (!sq.X.empty()) x_max = sq.X_Creciente() ? sq.X.back() : *std::max_element(sq.X.begin(), sq.X.end());
    // Selection, rotation and the play cursor react only while the mouse is strictly between 0 and
    // the curve's largest X.
    if (v > 0 && v < x_max) {
      if ((botones & 1) && SpeedButtonSelect->isChecked()) {
        Moviendo = 1;
        Chart2->update();
      } else if ((botones & 2) && Rotando_3D) {
        Chart2->setCursor(Qt::ClosedHandCursor);
        g.Ortogonal = false;
        bool cambio = false;
        // Each angle moves only while it stays strictly between 275 and 360 degrees.
        if (y != Y_Raton_Pulsar) {
          // Truncation ignores drags under 20 pixels. The distance from the press is applied to
          // the current angle at each move: 45 pixels down takes off 2 degrees per event.
          const int e = g.Elevacion - int(std::trunc((y - Y_Raton_Pulsar) * 0.05));
          if (e > 275 && e < 360 && e != g.Elevacion) {
            g.Elevacion = e;
            cambio = true;
          }
        }
        if (x != X_Raton_Pulsar) {
          const int r = g.Rotacion + int(std::trunc((x - X_Raton_Pulsar) * 0.05));
          if (r > 275 && r < 360 && r != g.Rotacion) {
            g.Rotacion = r;
            cambio = true;
          }
        }
        if (cambio) Chart2->update();
      }
      if (Play_Activo && Campo_X == 2 && Hay_Triangulo) {
        const TPointIG& a = Triangulo_Play[0];
        const TPointIG& b = Triangulo_Play[1];
        const TPointIG& c = Triangulo_Play[2];
        // The triangle's bounding box with a margin of 7 pixels. Corners (100, 60), (108, 52) and
        // (100, 44) accept x from 94 to 114 and y from 38 to 66.
        const uint8_t sobre = a.x - 7 < x && x < b.x + 7 && c.y - 7 < y && y < a.y + 7;
        if (sobre != Sobre_Cursor_Play) {
          Sobre_Cursor_Play = sobre;
          Chart2->update();
        }
        // While the triangle is held, playback follows the mouse; Play_Aqui reads Punto_Raton,
        // already updated above.
        if (Usar_Punto_Raton) Play_Aqui();
      }
    }
  } catch (...) {
    Informa_Raton(19007, "TFrame_Graficas MouseMove");
  }
}

// Ends whatever the press began: a shift of points, a zoom or pan, a drag of the play cursor, or a
// selection.
void TFrame_Graficas_2005::Chart2MouseUp(int boton, bool, int x, int y) {
  try {
    Paso_Traza = 6;
    X_Soltar = x;
    Y_Soltar = y;
    Punto_Arrastrado = -1;
    if (Modo_Edicion) {
      Desplaza_Puntos_Shift(x, y);
      // A drag (not the click that picked a point) carries the run's move into the track.
      if (std::abs(x - X_Raton_Pulsar) > 2 || std::abs(y - Y_Raton_Pulsar) > 2) Aplica_Puntos_Shift();
    }
    if (Modo_Edicion || Desplaz_Horizontal || Desplaz_Vertical) return;
    if (Arrastre_Zoom || Arrastre_Pan) {
      TGrafico& g = Grafico();
      // Copied before both flags are cleared, since the steps below still need to know which drag
      // it was.
      const bool zoom = Arrastre_Zoom;
      Arrastre_Zoom = Arrastre_Pan = 0;
      // A zoom drag of 2 pixels or less counts as a click and leaves the axis alone.
      if (zoom && std::abs(x - X_Raton_Pulsar) > 2) {
        // A drag to the right zooms into its span; to the left undoes the zoom.
        if (x > X_Raton_Pulsar) {
          g.Zoom(g.Inferior.Pixel_a_Valor(X_Raton_Pulsar), g.Inferior.Pixel_a_Valor(x));
        } else {
          g.Deshaz_Zoom();
          Ajusta_Eje_Tiempo();
        }
      }
      Chart2Zoom();
      Chart2->update();
      return;
    }
    if (Usar_Punto_Raton) {
      Play_Aqui();
    } else if (!Vols_Series.empty()) {
      Moviendo = 0;
      // Together with Seleccion_Terminada this freezes the band: Pinta_Banda_Seleccion then ends
      // it here and not at the moving mouse.
      X_Raton_Final = x;
      Seleccion_Terminada = 1;
      if (boton == 1) {
        Chart2->update();
        if (!SpeedButtonLupa->isChecked() && !SpeedButtonMou->isChecked()) {
          // Redibuja_Seleccion receives the ends in drag order, so a leftward drag arrives with a
          // > b. It reserves the pair 0, 0 for redrawing the viewer's own interval.
          X_Raton_Pulsar = std::max(X_Raton_Pulsar, Grafico().Rect_Grafica().left);
          // A press and release at the same X, while Inicializado is still 0, sets up the series
          // first; if that fails, no selection is made.
          if (X_Raton_Pulsar == x && !Inicializado) {
            if (!Init_Series()) return;
            Inicializado = 1;
          }
          // The dragged stretch becomes the viewer's subtrack.
          if (Seleccion_Iniciada) Redibuja_Seleccion(X_Raton_Pulsar, x);
        }
      }
      // The band is painted only under the arrow cursor, so this also lets the finished one show.
      Chart2->setCursor(Qt::ArrowCursor);
    }
    // Cleared after Play_Aqui, which needs it to choose Punto_Raton over Punto_Popup.
    Usar_Punto_Raton = 0;
  } catch (...) {
    Informa_Raton(19008, "TFrame_Graficas MouseUP");
  }
}

// Looks at every point for the earliest time, so the points need not be in time order. Without a
// track or points it returns false and leaves t as it was.
bool TFrame_Graficas_2005::Hora_Primer_Punto(TTempsUTC& t) {
  if (!Vol_Actiu || Vol_Actiu->Num_Puntos() == 0) return false;
  TThreadBlockElem bloqueo(Vol_Actiu, false);
  t = Vol_Actiu->Punto(0).Hora;
  for (int i = 1; i < Vol_Actiu->Num_Puntos(); ++i)
    if (Vol_Actiu->Punto(i).Hora.Segundos() < t.Segundos()) t = Vol_Actiu->Punto(i).Hora;
  return true;
}

// The latest time by the same full scan; Redibuja_Seleccion uses it to close a stretch that runs
// past the last point.
bool TFrame_Graficas_2005::Hora_Ultimo_Punto(TTempsUTC& t) {
  if (!Vol_Actiu || Vol_Actiu->Num_Puntos() == 0) return false;
  TThreadBlockElem bloqueo(Vol_Actiu, false);
  t = Vol_Actiu->Punto(Vol_Actiu->Num_Puntos() - 1).Hora;
  for (int i = 0; i < Vol_Actiu->Num_Puntos(); ++i)
    if (Vol_Actiu->Punto(i).Hora.Segundos() > t.Segundos()) t = Vol_Actiu->Punto(i).Hora;
  return true;
}

// Marks a point of a track on the graph. A null element, one that is not a track, or a point below
// 1 clears the mark.
void TFrame_Graficas_2005::Senyala_Punto(TElementoGPS* elemento, int punto) {
  const int antes_vol = Vol_Senyalado, antes_punto = Punto_Senyalado;
  Vol_Senyalado = -1;
  Punto_Senyalado = -1;
  auto* track = dynamic_cast<TVolGPS*>(elemento);
  if (track && punto >= 1) {
    const DString nombre = track->Fichero.Nombre();
    int p = 0;
    for (size_t i = 0; i < Vols_Series.size(); ++i) {
      // Tracks are matched by file name, not by pointer. The last match wins, and without a match
      // p stays 0, the first track.
      if (strcmp(Vols_Series[i]->Vol->Fichero.Nombre().Texto(), nombre.Texto()) == 0) p = int(i);
    }
    if (p < int(Vols_Series.size())) {
      Vol_Senyalado = p;
      Punto_Senyalado = punto;
    }
  }
  // Repaints only when the mark really changed, as repeated calls with the same point are cheap
  // that way.
  if (antes_vol != Vol_Senyalado || antes_punto != Punto_Senyalado) Chart2->update();
}

// ---------------------------------------------------------------------------
// Overlays

void TFrame_Graficas_2005::Pinta_Punto_Senyalado(IDC& dc) {
  if (Vol_Senyalado < 0 || Vol_Senyalado >= int(Vols_Series.size()) || Punto_Senyalado < 1) return;
  TVol_Serie& h = *Vols_Series[Vol_Senyalado];
  if (h.Series.empty() || !h.Vol) return;
  TVolGPS* t = h.Vol;
  const int a = Punto_Senyalado;
  // The mark is a stored index, so it is checked again in case the track now has fewer points.
  if (a >= t->Num_Puntos()) return;
  // The main field's id, with the index clamped to the list, or 6 when there are no fields. With 3
  // fields, first index 1 and Index_Campo_Principal 5, it reads Elem(3).
  const int principal = Campos.Num_Elems() > 0
                            ? Campos.Elem(Campos.Primer_Indice() + std::clamp(Index_Campo_Principal, 0, Campos.Num_Elems() - 1)).Id
                            : 6;
  double x, y;
  {
    TThreadBlockElem bloqueo(t, false);
    TValCampo vy;
    t->Retorna_Val_Campo_Punto(principal, a, vy, false, false);
    y = vy.Valor();
    if (Campo_X == 2) {
      x = Valor_X_Punto(*t, a);
    } else {
      TValCampo vx;
      t->Retorna_Val_Campo_Punto(Campo_X, a, vx, false, false);
      x = vx.Valor();
    }
  }
  TGrafico& g = Grafico();
  const TPointIG p = g.Punto_a_Pixel(*h.Series[0], x, y);
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Set_Brocha(TColorIG::Negro());
  dc.Pinta_Circulo(p, 4);
  // With several curves, or several overlaid tracks, a vertical line ties the dot to the bottom of
  // the axis.
  if (h.Series.size() > 1 || (Vols_Series.size() > 1 && Solapadas))
    dc.Pinta_Linea(p.x, g.Eje_De(*h.Series[0]).Pixel_Fin, p.x, p.y);
}

void TFrame_Graficas_2005::Pinta_Banda_Seleccion(IDC& dc, int x1, int top, int x2) {
  if (SpeedButtonLupa->isChecked() || SpeedButtonMou->isChecked() || !Seleccion_Iniciada) return;
  // Any other cursor shape, such as the closed hand of a rotation, means that the drag is not a
  // selection.
  if (Chart2->cursor().shape() != Qt::ArrowCursor) return;
  if (Seleccion_Terminada) x2 = X_Raton_Final;
  TGrafico& g = Grafico();
  // The band starts no further left than the plot.
  x1 = std::max(x1, g.Rect_Grafica().left);
  int bottom = g.Izquierdo.Pixel_Fin;
  // The band then spans (bottom - 15) for each track: 215 with 3 tracks gives 600.
  if (SpeedButtonGrafiquesSolapades->isChecked()) bottom = (bottom - 15) * int(Vols_Series.size());
  const TColorIG marino(0x800000);
  dc.Set_Pluma(TColorIG::Ninguno(), 3);
  dc.Set_Brocha_Estilo(marino, bsBDiagonal);
  // The ends are put in order because a leftward drag has x2 < x1.
  dc.Pinta_Rectangulo(TRectIG(std::min(x1, x2), top, std::max(x1, x2), bottom));
  dc.Set_Brocha(TColorIG::Blanco());
}

// Draws the play line with its triangle, and stores the corners that Chart2MouseMove uses to tell
// whether the mouse is over it.
void TFrame_Graficas_2005::Pinta_Cursor_Play(IDC& dc, double valor, const TTempsUTC& t) {
  if (!Play_Activo || Campo_X != 2 || !Vol_Actiu || Vols_Series.empty()) return;
  // A cursor outside the axis leaves no triangle to grab.
  Hay_Triangulo = false;
  TGrafico& g = Grafico();
  // The axis position is computed from the track's local time, so the UTC time is converted first.
  TTempsLocal l = TTempsLocal::TTempsLocal_UTC(t, Vol_Actiu->Diferencia_Horaria());
  const int inicio = g.Inferior.Pixel_Inicio, fin = g.Inferior.Pixel_Fin;
  auto pixel = [&] { return int(std::lround(g.Inferior.Valor_a_Pixel(Valor_X_Tiempo(l)))); };
  int x = pixel();
  Offset_Cursor = x - inicio;
  const int limite = fin - (fin * 10) / 100;
  // Near the right end, up to 3 seconds are taken off so that the cursor can stay inside the axis,
  // unless the mouse is in the last tenth. Segundo stops at 1, so the minute never changes: 30 can
  // become 27, but 2 only 1.
  for (int n = 0; n < 3 && fin - 3 < x && x < fin + 3 && Punto_Raton.x < limite; ++n) {
    if (l.Segundo > 1) l.Segundo -= 1;
    x = pixel();
  }
  // Returning here leaves Hay_Triangulo false and the stored cursor value and time untouched.
  if (!(inicio < x && x < fin && X_Raton_Pulsar < fin)) return;
  const int top = g.Izquierdo.Pixel_Inicio, bottom = g.Izquierdo.Pixel_Fin;
  const TPointIG a(x, top), b(x + 8, top - 8), c(x, top - 16);
  Triangulo_Play[0] = a;
  Triangulo_Play[1] = b;
  Triangulo_Play[2] = c;
  Hay_Triangulo = true;
  Valor_X_Cursor = valor;
  Temps_Cursor = t;
  dc.Set_Pluma(TColorIG::Negro(), 2);
  // Red while the mouse is over the triangle or holding it, green otherwise.
  dc.Set_Brocha(Sobre_Cursor_Play || Usar_Punto_Raton ? TColorIG::Rojo() : TColorIG::Verde());
  dc.Pinta_Poligono(Triangulo_Play, 3);
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Pinta_Linea(x, bottom, x, top);
}
