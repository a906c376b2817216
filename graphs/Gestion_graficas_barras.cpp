/*
 * Draws a bar graph of one field's values onto the canvas held in Contexto. Inicializa sizes the
 * arrays first, then the caller fills values and labels, and Pinta draws them in one pass. Pinta
 * takes the range from Rango_Valores, lays out fixed pixel margins, and hands range and rectangle
 * to a TEscalaGraficaCampo. That scale draws the value axis and also places each bar, so bars and
 * axis share one mapping.
 */
#include "Gestion_graficas_barras.h"

#include <algorithm>
#include <cmath>

#include "Campos.h"
#include "Escala_grafica_campos.h"
#include "Unidades.h"

namespace {

inline constexpr double kLimite_Valor = 1e12;

int Trunca_Barra(double v) { return int(std::trunc(v)); }

// Existe is asked before the element is read, so an index without a label counts as empty text.
bool Hay_Texto(const VectorP<DString>& lista, int i) {
  return lista.Existe(i) && !lista.Elem_Const(i).Es_Vacia();
}

}  // namespace

TGraficasBarras::TGraficasBarras()
    : Etiquetas_Inferiores(20, 20, true), Etiquetas_Superiores(100, 100, true), Titulo_Inferior("!!!!") {}

TGraficasBarras::~TGraficasBarras() = default;

// A negative n becomes 0, and the extra element keeps the arrays from having length zero. Labels
// and titles are left as they were, so a caller reusing the graph must replace them.
void TGraficasBarras::Inicializa(int campo, int n) {
  Campo = campo;
  n = std::max(n, 0);
  Valores.reset(new double[size_t(n) + 1]());
  Auxiliares.reset(new double[size_t(n) + 1]());
  Num_Barras = n;
}

void TGraficasBarras::Rango_Valores(double& maximo, double& minimo) const {
  if (Num_Barras < 1 || !Valores) return;
  maximo = minimo = Valores[0];
  for (int i = 1; i < Num_Barras; ++i) {
    maximo = std::max(maximo, Valores[i]);
    minimo = std::min(minimo, Valores[i]);
  }
  minimo = std::max(minimo, -kLimite_Valor);
  maximo = std::min(maximo, kLimite_Valor);
}

void TGraficasBarras::Pinta() {
  if (Num_Barras <= 0 || !Valores) return;
  IDCgraficas& dc = Contexto;
  const TRectIG r = dc.Get_Rect();
  const double w = r.right - r.left, h = r.bottom - r.top;
  bool superiores = false;
  for (int i = 0; i < Etiquetas_Superiores.Num_Elems() && !superiores; ++i)
    superiores = Hay_Texto(Etiquetas_Superiores, i);
  // Margins are in pixels; the top one grows from 20 to 30 when some bar has a text above it.
  const double izq = 80, der = w - 5, abajo = h - 50, arriba = superiores ? 30 : 20;
  double maximo = 0, minimo = 0;
  Rango_Valores(maximo, minimo);
  if (maximo - minimo < 0.0001) return;

  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  dc.Pinta_Segmento_Doble(vector2D(izq, abajo), vector2D(der, abajo));
  dc.Pinta_Segmento_Doble(vector2D(izq, abajo), vector2D(izq, arriba));

  TEscalaGraficaCampo eje;
  eje.Rect = TRectIG(Trunca_Barra(izq), Trunca_Barra(arriba), Trunca_Barra(der), Trunca_Barra(abajo));
  eje.Campo = Campo;
  eje.Minimo = minimo;
  eje.Maximo = maximo;
  eje.Orientacion = 0;
  dc.Set_Color_Texto(TColorIG::Negro());
  dc.Set_Modo_Fondo(TRANSPARENT);
  eje.Pinta(dc);

  const int magnitud = Tipo_Magnitud_Campo(Campo);
  // Each bar fills the middle 80% of its slot. With w = 485 and 8 bars, s is 50, so bar 0 is
  // centred on 105 and runs from 85 to 125.
  const double s = (der - izq) / Num_Barras;
  int fin_inferior = 0;
  dc.Alinea(TA_LEFT | TA_TOP);
  dc.Set_Color_Fondo(TColorIG::Blanco());
  for (int i = 0; i < Num_Barras; ++i) {
    const double c = izq + s * i + s * 0.5;
    const double v = Unidades.A_Unidad_Usuario(Valores[i], magnitud);
    const double y_valor = eje.Posicion(v);
    const TRectIG barra(TPointIG{Trunca_Barra(c - 0.4 * s), Trunca_Barra(y_valor)},
                        TPointIG{Trunca_Barra(c + 0.4 * s), Trunca_Barra(eje.Posicion(0))});
    dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
    dc.Set_Brocha(TColorIG::Azul_Oscuro());
    dc.Pinta_Rectangulo(barra);
    dc.Pinta_Linea(Trunca_Barra(c), Trunca_Barra(abajo), Trunca_Barra(c), Trunca_Barra(abajo) + 6);
    if (Hay_Texto(Etiquetas_Inferiores, i)) {
      const char* t = Etiquetas_Inferiores.Elem_Const(i).Texto();
      const TPointIG tam = dc.Tamanyo_Texto(t);
      const int x = Trunca_Barra(c - tam.x / 2.0);
      // A label that would touch the previous one is skipped. One 40 wide at x = 100 sets the
      // limit to 150, so the next must start at 151 or later; labelled bars get a longer tick.
      if (x > fin_inferior) {
        dc.Set_Modo_Fondo(OPAQUE);
        dc.Escribe(x, Trunca_Barra(abajo) + 15, t);
        fin_inferior = x + tam.x + 10;
        dc.Pinta_Linea(Trunca_Barra(c), Trunca_Barra(abajo), Trunca_Barra(c), Trunca_Barra(abajo) + 10);
      }
    }
    if (Hay_Texto(Etiquetas_Superiores, i)) {
      const char* t = Etiquetas_Superiores.Elem_Const(i).Texto();
      const TPointIG tam = dc.Tamanyo_Texto(t);
      if (barra.right - barra.left >= tam.x) {
        dc.Set_Modo_Fondo(OPAQUE);
        dc.Escribe(Trunca_Barra(c - tam.x / 2.0), Trunca_Barra(y_valor - 15), t);
      }
    }
  }
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Set_Color_Texto(TColorIG::Negro());
  if (!Titulo_Inferior.Es_Vacia()) {
    const TPointIG tam = dc.Tamanyo_Texto(Titulo_Inferior.Texto());
    dc.Escribe(Trunca_Barra((izq + der) / 2 - tam.x / 2.0), Trunca_Barra(abajo + 30), Titulo_Inferior.Texto());
  }
  if (!Titulo_Superior.Es_Vacia()) {
    const TPointIG tam = dc.Tamanyo_Texto(Titulo_Superior.Texto());
    dc.Escribe(Trunca_Barra((izq + der) / 2 - tam.x / 2.0), 0, Titulo_Superior.Texto());
  }
}
