// How a route shows on the map: legs with arrows or their own polylines, its
// waypoints, FAI leg dimensions, the closed-task overlay, the selected
// waypoint and the rubber band while a waypoint is moved or inserted.
#include <cmath>
#include <vector>

#include "Alternativas_ruta.h"
#include "Attr_lineas.h"
#include "Config_gps.h"
#include "Dibujo_gps.h"
#include "Idc_senderix.h"
#include "Polilineas.h"
#include "Rect_coord.h"
#include "Ruta.h"
#include "Unidades.h"

namespace {

constexpr TColorIG kVerde_Tarea(0x00AA00);

}  // namespace

namespace rutas {

DString Texto_Cota_FAI(double distancia, double distancia_fai) {
  double d = distancia;
  int codigo = 0;
  DString texto;
  Unidades.Texto_Distancia(d, codigo, texto, false, 0, true);
  const double razon = distancia_fai > 0 ? distancia / distancia_fai : 0;
  DString porcentaje;
  porcentaje.Formatea(" (%d%%)", int(razon * 100));
  texto.Anade_Texto(porcentaje.Texto());
  return texto;
}

}  // namespace rutas

void TRuta::Pinta(IDC_Senderix& dc, int flags, int seleccionado) {
  Pinta_Ruta(dc, flags, seleccionado, 0, -1, true);
}

void TRuta::Pinta_Flecha_Tramo(IDC& dc, const TPointIG& p, const TPointIG& q) {
  const int m = dc.factor;
  const long long d = std::llabs(static_cast<long long>(q.x) - p.x) + std::llabs(static_cast<long long>(q.y) - p.y);
  const int largo = d < 20LL * m ? 10 * m : 20 * m;
  dc.Pinta_Flecha(p, q, largo, false, false, 0, 0.25);
}

void TRuta::Pinta_Ruta(IDC_Senderix& dc, int s, int h, int b, int e, bool con_balizas) {
  const int n = Num_Balizas();
  if (!Es_Visible() || n == 0) return;
  if (con_balizas) Elem(0).Pinta_Baliza(dc, true, false, h == 0 ? s : 0, true);

  const int m = dc.factor;
  const int w = (s ? Ancho + 2 : Ancho) * m;
  double fai = 0;
  bool lado = true;
  if (Tipo_Ruta == 1) {
    fai = Distancia_FAI();
    lado = Area() < 0;
  }
  const bool flechas = Datos_OnRoad == nullptr;
  if (e < 0 || e >= n) e = n - 1;
  if (b < 0) b = 0;

  const TRectIG vista = dc.Get_Rect();
  TRectCoordf caja;
  dc.Caja_Vista(caja);
  if (b < n) {
    TPuntoCoord c0 = Elem(b).Coord;
    TPointIG p0;
    // A waypoint the view cannot place has no pixel: its legs are left out.
    // Its legs meet at the pixel its picture is drawn at.
    bool ok0 = dibujo_gps::Pixel_Dibujo(dc, c0, p0);
    // The first leg remembers its start as well, or a route leaving the view
    // would lose its first leg.
    bool dentro_anterior = ok0 && vista.Contiene(p0);
    for (int i = b + 1; i <= e; ++i) {
      TBaliza& baliza = Elem(i);
      TPointIG p1;
      const bool ok1 = dibujo_gps::Pixel_Dibujo(dc, baliza.Coord, p1);
      bool dentro = true;
      TPolilineaCoords* tramo = Elem(i - 1).Tramo;
      if (tramo) {
        if (tramo->Limites.Es_Valida() && caja.Solapa(tramo->Limites)) {
          // The leg takes the route's width; a selected route draws it wider.
          tramo->Crea_Atributos();
          tramo->Atributos->Ancho_Pixels = s ? Ancho + 2 : Ancho;
          tramo->Pinta_Ex(dc, 0, 0, -1, nullptr, true);
          tramo->Atributos->Ancho_Pixels = Ancho;
        }
      } else if (!ok0 || !ok1) {
        dentro = false;
      } else if (Tipo_Ruta != 0 && fai >= 2.0) {
        const TBaliza& anterior = Elem(i - 1);
        dc.Set_Pluma(Color, 1, PS_SOLID);
        dc.Pinta_Segmento(p1, p0);
        const double rumbo = c0.Calcula_Rumbo(baliza.Coord);
        TPuntoCoord q1, q0;
        baliza.Coord.Desplaza(q1, rumbo + M_PI, baliza.Radio);
        c0.Desplaza(q0, rumbo, anterior.Radio);
        TPointIG pq0 = p0, pq1 = p1;
        dc.Coord_a_Pixel(q0, pq0);
        dc.Coord_a_Pixel(q1, pq1);
        dc.Set_Pluma(Color, w + 2, PS_SOLID);
        Pinta_Flecha_Tramo(dc, pq0, pq1);
        const double d = q1.Distancia(q0, 1);
        const TColorIG k = d / fai < 0.28 ? TColorIG::Rojo() : TColorIG::Negro();
        dc.Set_Fuente("Arial", 14 * m, FW_DONTCARE);
        dc.Set_Pluma(k, 1);
        dc.Set_Brocha(k);
        dc.Set_Color_Texto(k);
        dc.Set_Color_Fondo(TColorIG::Blanco());
        dc.Set_Modo_Fondo(OPAQUE);
        const DString texto = rutas::Texto_Cota_FAI(d, fai);
        dc.Pinta_Cota(pq1, pq0, 10 * m, true, texto.Texto(), 20 * m, lado);
      } else {
        dentro = vista.Contiene(p1);
        if (dentro || dentro_anterior) {
          dc.Set_Pluma(Color, w, PS_SOLID);
          if (flechas)
            Pinta_Flecha_Tramo(dc, p0, p1);
          else
            dc.Pinta_Segmento(p0, p1);
        }
      }
      c0 = baliza.Coord;
      p0 = p1;
      ok0 = ok1;
      dentro_anterior = dentro;
    }
  }

  if (con_balizas) {
    Pinta_Balizas(dc, config && config->Ver_Mapa_Miniatura.Valor());
    // The rings go on the waypoint that is highlighted (the selected one, or
    // the one under the pointer), not on the one whose index happens to equal
    // the drawing flags.
    if (h >= 0 && Existe_Baliza(h)) Elem(h).Pinta_Baliza(dc, true, false, 1, true);
  }

  if (Tarea_Cerrada != 0 && n >= 4) {
    // As many points as the route has waypoints, however long it is.
    std::vector<TPointIG> p(static_cast<size_t>(n));
    bool todos = true;
    for (int i = 0; i < n; ++i) todos = dibujo_gps::Pixel_Dibujo(dc, Elem(i).Coord, p[size_t(i)]) && todos;
    if (!todos) return;
    dc.Set_Pluma(kVerde_Tarea, w + 2, PS_SOLID);
    for (int j = 1; j <= n - 3; ++j) Pinta_Flecha_Tramo(dc, p[size_t(j)], p[size_t(j + 1)]);
    Pinta_Flecha_Tramo(dc, p[size_t(n - 2)], p[1]);
    dc.Set_Pluma(TColorIG::Rojo(), w + 1, PS_SOLID);
    dc.Pinta_Segmento(p[0], p[size_t(n - 1)]);
  }
}

void TRuta::Pinta_Seleccion(IDC_Senderix& dc, int t, TAlternativasRuta* alternativas) {
  if (!Existe_Baliza(t)) return;
  TPointIG p;
  if (!dibujo_gps::Pixel_Dibujo(dc, Elem(t).Coord, p)) return;
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  for (int r : {3, 6, 9, 12}) dc.Pinta_Circunferencia(p, r);
  if (alternativas) alternativas->Pinta_Alternativas(dc);
  if (t == Num_Balizas() - 1 || t < 1 || Elem(t).Tramo) return;
  TPointIG q;
  if (!dibujo_gps::Pixel_Dibujo(dc, Elem(t + 1).Coord, q)) return;
  dc.Set_Pluma(Color, 3, PS_SOLID);
  dc.Pinta_Segmento(p, q);
  dc.Set_Brocha(TColorIG::Blanco());
  dc.Set_Pluma(Color, 1, PS_DOT);
  dc.Pinta_Segmento(p, q);
}

void TRuta::Pinta_Edicion(IDC_Senderix& dc, int n, const TPointIG& puntero, const TBaliza* destino, bool inserta,
                          bool mueve) {
  if (n == 0 && Num_Balizas() > 1 && !mueve) n = -1;
  if (!Existe_Baliza(n)) n = -1;
  dc.Borra_Dibujo_XOR();
  if (!inserta && !mueve) return;
  if (mueve && n >= 0) {
    TPointIG p = puntero;
    dibujo_gps::Pixel_Dibujo(dc, Elem(n).Coord, p);
    const double dx = double(p.x) - puntero.x, dy = double(p.y) - puntero.y;
    if (dx * dx + dy * dy < 400) return;
  }
  dc.Inicia_Dibujo_XOR();
  dc.Set_Pluma(TColorIG::Negro(), 1);
  TPointIG objetivo = puntero;
  if (destino) dibujo_gps::Pixel_Dibujo(dc, destino->Coord, objetivo);
  if (Num_Balizas() > 0) {
    const int k = mueve ? n - 1 : n;
    TPointIG p;
    if (Existe_Baliza(k) && dibujo_gps::Pixel_Dibujo(dc, Elem(k).Coord, p)) dc.Pinta_Segmento(p, objetivo);
    if (Existe_Baliza(n + 1) && dibujo_gps::Pixel_Dibujo(dc, Elem(n + 1).Coord, p)) dc.Pinta_Segmento(p, objetivo);
  }
  if (destino) {
    for (int l : {4, 5}) dc.Pinta_Marco_Rect(TRectIG(objetivo.x - l, objetivo.y - l, objetivo.x + l, objetivo.y + l));
  }
  dc.Fin_Dibujo_XOR();
}
