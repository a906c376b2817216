// The graph frame's selection and context menu: a drag across the chart
// becomes the viewer's subtrack interval (which the map highlights) and is
// shaded on the graph; the menu plays from a point, analyses, saves, deletes
// or zooms to the stretch, and switches the X axis.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "Avisos_graficas.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_frame_graficas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// Navy, the selection's colour.
constexpr TColorIG kMarino(0x800000);

double Redondea_5(double x) { return std::round(x * 100000) * 0.00001; }
double Redondea_4(double x) { return std::round(x * 10000) * 0.0001; }

}  // namespace

TGanchosGraficas& Ganchos_Graficas() {
  static TGanchosGraficas ganchos;
  return ganchos;
}

// ---------------------------------------------------------------------------
// Selection

namespace {

double Valor_Campo_X(TVolGPS& t, int campo, int i) {
  TValCampo v;
  v.Sin_Texto = true;
  t.Retorna_Val_Campo_Punto(campo, i, v, false, false);
  return v.Valor();
}

// The first index whose value is at or above x, values rising with the index.
template <class F>
int Primero_Desde(int lo, int hi, double x, F valor) {
  while (lo < hi) {
    const int m = lo + (hi - lo) / 2;
    if (valor(m) < x)
      lo = m + 1;
    else
      hi = m;
  }
  return lo;
}

}  // namespace

void TFrame_Graficas_2005::Extremos_Arrastre(TVolGPS& t, double& S, double& E) {
  S = std::max(S, 0.0);
  E = std::max(E, 0.0);
  const double lo = std::min(S, E), hi = std::max(S, E);
  bool hay_lo = false;
  for (int i = 0; i < t.Num_Puntos(); ++i) {
    const double x = Valor_Campo_X(t, Campo_X, i);
    if (!hay_lo && std::fabs(x - lo) <= 1) {
      S = Valor_X_Punto(t, i);
      hay_lo = true;
    }
    if (std::fabs(x - hi) <= 1) {
      E = Valor_X_Punto(t, i);
      break;
    }
  }
}

// The viewer's interval: its ends give the times and the pixels. The first
// point at or after its start and the last at or before its end (the points
// of those times when the track has them).
bool TFrame_Graficas_2005::Extremos_Intervalo(TVolGPS& t, int& a, int& b, double& S, double& E, double& eje_S,
                                              double& eje_E) {
  const TIntervaloTracks& iv = Visor->Intervalo;
  const int n = t.Num_Puntos();
  int ia = -1, ib = -1;
  for (int i = 0; i < n; ++i) {
    const double v = iv.Por_Distancia ? t.Distancia_Punto(i) : double(t.Punto(i).Hora.Segundos());
    if (ia < 0 && v >= iv.Inicio) ia = i;
    if (v <= iv.Fin) ib = i;
  }
  if (ia < 0 || ib < ia) return false;
  const bool distancia = Campo_X == 14;
  TGrafico& g = Grafico();
  S = Valor_X_Punto(t, ia);
  eje_S = distancia ? Valor_Campo_X(t, Campo_X, ia) : S;
  a = int(std::lround(g.Inferior.Valor_a_Pixel(eje_S)));
  E = Valor_X_Punto(t, ib);
  eje_E = distancia ? Valor_Campo_X(t, Campo_X, ib) : E;
  b = int(std::lround(g.Inferior.Valor_a_Pixel(eje_E)));
  return true;
}

// A drag past the end of the active track makes the one that reaches
// furthest active (past the start: the one that starts first).
int TFrame_Graficas_2005::Track_Mas_Alla(int a, int b, double fin_eje, const TSerieGrafico& s0) const {
  const bool adelante = a < b && fin_eje > s0.X.back();
  const bool atras = b < a && s0.X.front() > fin_eje;
  if (!adelante && !atras) return -1;
  int mejor = -1;
  double m = 0;
  for (size_t i = 0; i < Vols_Series.size(); ++i) {
    const auto& ss = Vols_Series[i]->Series;
    if (ss.empty() || ss[0]->X.empty()) continue;
    const double x = adelante ? ss[0]->X.back() : ss[0]->X.front();
    if (mejor < 0 || (adelante ? x > m : x < m)) {
      m = x;
      mejor = int(i);
    }
  }
  return mejor;
}

// The times of the points at the two ends: the first point at or past the
// first end, then the first at or past the other. Times that never fall along
// the track are bisected: the first point at or after a value is then the one
// the scan would find.
void TFrame_Graficas_2005::Horas_Seleccion(TVolGPS& t, const TSerieGrafico& s0, bool adelante, double T1, double T2,
                                           TTempsUTC& inicio, TTempsUTC& fin, bool& hay_inicio, bool& hay_fin) {
  TThreadBlockElem bloqueo(&t, false);
  const int n = t.Num_Puntos();
  auto J_de = [&](int i) { return Redondea_5(Valor_X_Punto(t, i)); };
  bool creciente = s0.X_Creciente() && n > 0;
  for (int k = 1; creciente && k < 64 && k < n; ++k)
    if (J_de(n * k / 64) < J_de(n * (k - 1) / 64)) creciente = false;
  const int desde = creciente ? std::max(0, Primero_Desde(0, n, adelante ? T1 : T2, J_de) - 1) : 0;
  double previo = desde > 0 ? J_de(desde - 1) : 0;
  for (int i = desde; i < n && !hay_fin; ++i) {
    const double J = J_de(i);
    if (adelante) {
      if (!hay_inicio && J >= T1) {
        inicio = t.Punto(i).Hora;
        hay_inicio = true;
      }
      if (hay_inicio && J >= T2) {
        fin = t.Punto(i).Hora;
        hay_fin = true;
      }
    } else {
      if (!hay_inicio && J >= T2 && T2 >= previo) {
        inicio = t.Punto(i).Hora;
        hay_inicio = true;
      }
      if (hay_inicio && J >= T1) {
        fin = t.Punto(i).Hora;
        hay_fin = true;
      }
    }
    previo = J;
    // The end by bisection too, past the start.
    if (creciente && hay_inicio && !hay_fin) {
      const int lo = Primero_Desde(i + 1, n, adelante ? T2 : T1, J_de);
      if (lo < n) {
        fin = t.Punto(lo).Hora;
        hay_fin = true;
      }
      break;
    }
  }
}

// The shading: a navy area under the main curve between the two ends, under
// the curves; the ground under everything.
void TFrame_Graficas_2005::Sombrea_Seleccion(const TSerieGrafico& s0, double S, double E, bool distancia) {
  TGrafico& g = Grafico();
  if (Serie_Seleccion) {
    g.Quita_Serie(Serie_Seleccion);
    Serie_Seleccion = nullptr;
  }
  DString nombre(Idioma_Vuelos.Texto(263));
  nombre.Quita_Acentos();
  Paso_Traza = 1990;
  TSerieGrafico* sel = g.Anyade_Serie(nombre.Texto());
  Serie_Seleccion = sel;
  sel->Titulo = nombre.Texto();
  sel->Area = true;
  sel->Base_Eje = true;
  sel->Color = kMarino;
  sel->Color_Borde = kMarino;
  sel->Pluma_Visible = true;
  sel->Ancho = 3;
  sel->X_Fecha = !distancia;
  sel->Eje_Vertical = s0.Eje_Vertical;
  if (!s0.X.empty()) {
    Paso_Traza = 1991;
    double lo = std::min(S, E), hi = std::max(S, E);
    const double primero = s0.X.front(), ultimo = s0.X.back();
    lo = std::clamp(lo, std::min(primero, ultimo), std::max(primero, ultimo));
    hi = std::clamp(hi, std::min(primero, ultimo), std::max(primero, ultimo));
    const double resta = distancia ? 10 : 0;
    int i0 = 0, i1 = -1;
    if (g.Puntos_En_X(s0, lo, hi, i0, i1)) {
      sel->Reserva(i1 - i0 + 1);
      for (int i = i0; i <= i1; ++i) sel->Anyade(s0.X[i], s0.Y[i] - resta, kMarino);
    }
  }
  Paso_Traza = 193;
  g.Al_Fondo(sel);
  if (Serie_Terreny && Con_Terreny && Hay_Terreny) g.Al_Fondo(Serie_Terreny);
}

void TFrame_Graficas_2005::Redibuja_Seleccion(int a, int b) {
  try {
    Paso_Traza = 15;
    if (!Visor || !Vol_Actiu || Vols_Series.empty()) return;
    TGrafico& g = Grafico();
    TSerieGrafico* s0 = Serie_Activa();
    double xa, xb, y;
    g.Pixel_a_Valores(*s0, TPointIG(a, 0), xa, y);
    g.Pixel_a_Valores(*s0, TPointIG(b, 0), xb, y);
    const double da = xa * 1000, db = xb * 1000;
    const bool distancia = Campo_X == 14;
    const bool nueva = a != 0 || b != 0;
    TVolGPS* t = Vol_Actiu;
    double S = xa, E = xb;
    // The axis values of the two ends (distances in distance mode).
    double eje_S = xa, eje_E = xb;
    Paso_Traza = 151;
    {
      TThreadBlockElem bloqueo(t, false);
      if (nueva && distancia) {
        Paso_Traza = 152;
        Extremos_Arrastre(*t, S, E);
      } else if (!nueva) {
        Paso_Traza = 153;
        if (!Extremos_Intervalo(*t, a, b, S, E, eje_S, eje_E)) {
          // The stretch lies outside the active track: nothing to shade.
          if (Serie_Seleccion) g.Quita_Serie(Serie_Seleccion);
          Serie_Seleccion = nullptr;
          Redibujando = 0;
          Chart2->update();
          return;
        }
      }
    }
    Paso_Traza = 154;
    if (!Redibujando && nueva && !s0->X.empty()) {
      const int mejor = Track_Mas_Alla(a, b, distancia ? xb : E, *s0);
      if (mejor >= 0) {
        Index_Vol_Actiu = mejor;
        Vol_Actiu = Vols_Series[mejor]->Vol;
        Redibujando = 1;
        Redibuja_Seleccion(a, b);
        return;
      }
    }
    Paso_Traza = 155;
    if (distancia && nueva && xb < xa) std::swap(S, E);
    const double T1 = Redondea_5(S), T2 = Redondea_5(E);
    TTempsUTC inicio, fin;
    bool hay_inicio = false, hay_fin = false;
    Paso_Traza = 16;
    Horas_Seleccion(*t, *s0, a < b, T1, T2, inicio, fin, hay_inicio, hay_fin);
    Paso_Traza = 17;
    // A stretch that runs past the last point ends there, in either direction.
    if (hay_inicio && !hay_fin) hay_fin = Hora_Ultimo_Punto(fin);
    if (nueva) {
      TIntervaloSubtrack local;
      local.Inicio = inicio;
      local.Fin = fin;
      if (a < b) {
        local.Desde = da;
        local.Hasta = db;
      } else if (b < a) {
        local.Desde = db;
        local.Hasta = da;
      }
      local.Por_Distancia = distancia ? 1 : 0;
      Intervalo_Grafica = local;
      // The viewer keeps the stretch by its times in both modes: the times
      // were found from the distances, and they name the same points on
      // every track whatever the distance unit.
      TIntervaloTracks& iv = Visor->Intervalo;
      iv.Por_Distancia = false;
      iv.Inicio = hay_inicio ? double(inicio.Segundos()) : -1.0;
      iv.Fin = hay_inicio && hay_fin ? double(fin.Segundos()) : -1.0;
      Visor->Cambio_Intervalo();
      Visor->Repinta(nullptr);
      if (Ganchos_Graficas().Refresca_Tramo && t->Num_Puntos() > 0) Ganchos_Graficas().Refresca_Tramo();
    }
    Paso_Traza = 19;
    if (distancia) {
      S = eje_S;
      E = eje_E;
    }
    Sombrea_Seleccion(*s0, S, E, distancia);
    Paso_Traza = 194;
    Chart2->update();
    Redibujando = 0;
    Paso_Traza = 20;
  } catch (...) {
    Redibujando = 0;
    Avisa_Grafica(19005, Texto_Excepcion_Grafica("Redibuja_Seleccion", Paso_Traza));
  }
}

// ---------------------------------------------------------------------------
// Context menu

bool TFrame_Graficas_2005::PaintBoxGraficasContextPopup(int x, int y) {
  if (!Popup_Permitido) return false;
  for (QAction* a : {AnalisisTramo, EliminarSubtrack, GuardarSubtrackComo, MenuGraficasZoomAqui}) a->setEnabled(true);
  // The analysis window lives above the graphs: without it the item stays disabled.
  if (!Ganchos_Graficas().Analisis_Tramo) AnalisisTramo->setEnabled(false);
  // Without a chosen stretch the analysis would show only empty values.
  if (!Visor || Visor->Intervalo_Track().Vacio()) AnalisisTramo->setEnabled(false);
  Tancarmodeedicio1->setEnabled(Modo_Edicion != 0);
  Editarpunts->setEnabled(Modo_Edicion == 0);
  PlayAqui->setVisible(Receptor_Comandos && Campo_X == 2);
  Punto_Popup = TPointIG(x, y);
  TGrafico& g = Grafico();
  NombrarPuntoAqu1->setEnabled(g.Inferior.Pixel_Inicio < x && x < g.Inferior.Pixel_Fin &&
                               g.Izquierdo.Pixel_Inicio < y && y < g.Izquierdo.Pixel_Fin);
  const bool ejes = !SpeedButtonGrafiquesSolapades->isChecked() && Campos.Num_Elems() <= 1;
  InsertarEje->setEnabled(ejes);
  Eliminarejes->setEnabled(false);
  if (ejes)
    for (const TCreueta& c : Cursors)
      if (c.Ancho == 2) Eliminarejes->setEnabled(true);
  if (Campo_X == 14) DesplaamentHoritzontal->setEnabled(false);
  DesplaamentVertical->setEnabled(true);
  return true;
}

void TFrame_Graficas_2005::PlayAquiClick() {
  Sobre_Cursor_Play = 0;
  PaintBoxGraficasDblClick();
}

void TFrame_Graficas_2005::PaintBoxGraficasDblClick() {
  if (OnPlayAqui) {
    OnPlayAqui(this);
    return;
  }
  Play_Aqui();
}

void TFrame_Graficas_2005::Play_Aqui() {
  if (!Vol_Actiu || Vols_Series.empty()) return;
  TGrafico& g = Grafico();
  TSerieGrafico& s = *Serie_Activa();
  const TPointIG p = Usar_Punto_Raton ? Punto_Raton : Punto_Popup;
  double x, y;
  g.Pixel_a_Valores(s, p, x, y);
  Valor_X_Cursor = x;
  TVolGPS* t = Vol_Actiu;
  const int n = t->Num_Puntos();
  if (n == 0) return;
  {
    TThreadBlockElem bloqueo(t, false);
    // The first point in the same 0.0001 day (about 8.6 s) as the mouse.
    const double buscado = Redondea_4(x);
    int elegido = -1;
    for (int i = 0; i < n && elegido < 0; ++i)
      if (Redondea_4(Valor_X_Punto(*t, i)) == buscado) elegido = i;
    // None there: the nearest point before the end, the last one past it
    // (between two sparse points playback would otherwise jump to the end).
    if (elegido < 0) {
      double mejor = 0;
      for (int i = 0; i < n; ++i)
        if (const double d = std::fabs(Valor_X_Punto(*t, i) - x); elegido < 0 || d < mejor) {
          mejor = d;
          elegido = i;
        }
      if (x > Valor_X_Punto(*t, n - 1)) elegido = n - 1;
    }
    Temps_Cursor = t->Punto(std::clamp(elegido, 0, n - 1)).Hora;
  }
  Chart2->update();
  Pinta_Separadores();
  if (Receptor_Comandos) Receptor_Comandos->Comanda_Grafica(5599, &Temps_Cursor, 0);
}

void TFrame_Graficas_2005::AnalisisTramoClick() {
  if (Ganchos_Graficas().Analisis_Tramo) Ganchos_Graficas().Analisis_Tramo(this, Visor);
}

std::string TFrame_Graficas_2005::Nombre_Subtrack(const std::string& nombre) {
  std::string base = nombre;
  const size_t barra = base.find_last_of("/\\");
  const size_t punto = base.rfind('.');
  if (punto != std::string::npos && (barra == std::string::npos || punto > barra)) base.erase(punto);
  // The copy is already named after the stretch: the ending goes on once.
  static const std::string fin = "_subtrack";
  if (base.size() >= fin.size() && base.compare(base.size() - fin.size(), fin.size(), fin) == 0)
    base.erase(base.size() - fin.size());
  return base + "_subtrack.TRK";
}

void TFrame_Graficas_2005::GuardarSubtrackComoClick() {
  if (!Visor) return;
  double distancia = 0;
  int track = -1, punto = -1;
  Visor->Busca_Punto_Track_Cercano(Visor->Ultima_Posicion, distancia, track, punto);
  if (track < 0 || !Visor->Vuelos.Existe_Track(track)) return;
  TVolGPS& t = Visor->Vuelos.Track(track);
  TVolGPS copia(nullptr);
  {
    TThreadBlockElem bloqueo(&t, false);
    if (!t.Crea_Subtrack(copia, Visor->Intervalo_Track())) return;
  }
  TStringNomFitx nombre(Nombre_Subtrack(copia.Fichero.Texto()).c_str());
  if (!Dialogo_Fichero(0, nombre, DIALOGO_GUARDAR, Idioma_Menu.Texto(93))) return;
  copia.Fichero = nombre;
  TElementoIO::Global().Guarda(copia);
}

void TFrame_Graficas_2005::EliminarSubtrackClick() {
  if (!Visor) return;
  double distancia = 0;
  int track = -1, punto = -1;
  Visor->Busca_Punto_Track_Cercano(Visor->Ultima_Posicion, distancia, track, punto);
  if (track < 0) return;
  const TIntervaloTrack iv = Visor->Intervalo_Track();
  const std::vector<TVolGPS*> tracks = Tracks();
  const bool solo_activo = ComboBox_Grafiques->currentIndex() == 1;
  for (int i = 0; i < int(tracks.size()); ++i) {
    if (solo_activo) i = Index_Vol_Actiu;
    if (i < 0 || i >= int(tracks.size())) break;
    TVolGPS* t = tracks[i];
    DString nombre;
    t->Nombre(nombre);
    const DString texto = Formatea_Idioma(Idioma_Vuelos.Texto(95), nombre.Texto());
    if (plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
      break;
    if (!Visor->Pregunta_Perder_Firma(t, false)) break;
    // Removes the points and recalculates the track.
    t->Borra_Intervalo(iv);
    if (solo_activo) break;
  }
  Envia_Refresco();
}

void TFrame_Graficas_2005::MenuGraficasZoomAquiClick() {
  if (Visor) Visor->Zoom_Intervalo();
}

void TFrame_Graficas_2005::Envia_Refresco() {
  if (Receptor_Comandos) Receptor_Comandos->Comanda_Grafica(5598, nullptr, 0);
}
