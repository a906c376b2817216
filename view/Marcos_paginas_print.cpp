/*
 * Lays out the sheets of a map print and outlines them over the view. Prepara_Paginas_Print must
 * have the printer context at its final zoom before it adds sheets, because Anyade_Pagina converts
 * page corners through the transformation in force at that moment. The corners are kept as
 * coordinates, which lets Pinta place the same sheets on the screen context at another zoom.
 */
#include "Marcos_paginas_print.h"

#include <cmath>
#include <string>

#include "Idioma_gps.h"
#include "Visor_senderix.h"

void TMarcosPaginasPrint::Anyade_Pagina(const TPuntoCoord& centro, IDC_Senderix& dc, int ancho, int alto) {
  TPaginaPrint p;
  p.Centro = centro;
  TPointIG c{0, 0};
  dc.Coord_a_Pixel(centro, c);
  const int w2 = ancho / 2, h2 = alto / 2;
  // Pinta relies on this order: it takes the first two corners as the top edge, to measure the
  // width and place the label.
  const TPointIG desplazamientos[4] = {{-w2, -h2}, {w2, -h2}, {w2, h2}, {-w2, h2}};
  for (const TPointIG& o : desplazamientos) {
    TPuntoCoord e;
    dc.Pixel_a_Coord(TPointIG{c.x + o.x, c.y + o.y}, e);
    p.Esquinas.push_back(e);
  }
  Paginas.push_back(std::move(p));
}

void TMarcosPaginasPrint::Pinta(IDC_Senderix& dc) {
  if (dc.factor > 1.1 || !Area.Valido) return;
  TPuntoCoord esquinas[4];
  Area.Esquinas(esquinas);
  TPointIG area[5];
  for (int i = 0; i < 4; ++i) dc.Coord_a_Pixel(esquinas[i], area[i]);
  area[4] = area[0];
  dc.Set_Pluma(TColorIG::Negro(), 3);
  dc.Pinta_Polilinea(area, 5);
  dc.Set_Fuente("Arial", 13);
  const int total = int(Paginas.size());
  for (int n = 0; n < total; ++n) {
    const TPaginaPrint& p = Paginas[size_t(n)];
    if (p.Esquinas.size() < 4) continue;
    TPointIG esq[5];
    for (int i = 0; i < 4; ++i) dc.Coord_a_Pixel(p.Esquinas[size_t(i)], esq[i]);
    esq[4] = esq[0];
    dc.Set_Pluma(TColorIG::Azul(), 3);
    dc.Pinta_Polilinea(esq, 5);
    if (esq[1].x - esq[0].x > Ancho_Minimo_Etiqueta) {
      std::string t = Idioma_Printer.Texto(4);
      t += " " + std::to_string(n + 1) + " ";
      dc.Set_Modo_Fondo(OPAQUE);
      dc.Set_Color_Fondo(TColorIG::Azul());
      dc.Set_Color_Texto(TColorIG::Blanco());
      dc.Set_Alineacion_Texto(0);
      dc.Escribe_Texto(esq[0].x + 1, esq[0].y, t.c_str());
      dc.Set_Modo_Fondo(TRANSPARENT);
    }
  }
}

bool Prepara_Paginas_Print(TVisor_Senderix& visor, IDC_Senderix& dc, int ancho, int alto,
                           TMarcosPaginasPrint& marcos, double escala, bool multiples, int& columnas,
                           int& filas, double& zoom, TRectIG& pagina) {
  TPuntoCoord centro;
  if (!marcos.Area.Centro(centro)) return false;
  pagina = TRectIG(0, 0, ancho, alto);
  IDC_Senderix& pantalla = *visor.Dc;
  if (TProyeccion* p = pantalla.Get_Proyeccion()) dc.Set_Proyeccion(*p);
  TVistaIDVare vista;
  pantalla.Get_Vista(vista);
  dc.Set_Vista(vista);
  dc.Coordenadas_Planas = pantalla.Coordenadas_Planas;
  dc.Pon_Escala(pantalla.Escala());
  dc.Pon_Rect(pagina);
  dc.Calcula_Transformacion();
  dc.Zoom_Rect_Coord(marcos.Area, false);
  // One unit of line thickness for every 800 dots of page width, cut to a whole number: 4960 dots
  // give 6, while 700 give 0 and are raised to 1.
  dc.factor = int(ancho * 0.00125);
  if (dc.factor < 1) dc.factor = 1;
  const double puntos_mm = dc.Pixeles_por_Milimetro();
  columnas = 1;
  filas = 1;
  zoom = 1.0;
  marcos.Vacia_Paginas();
  if (escala < 0) {
    marcos.Anyade_Pagina(centro, dc, ancho, alto);
    return true;
  }
  // Metres of ground per printer dot at 1:N.
  const double m = escala / (1000.0 * puntos_mm);
  const double r = visor.Charts.Resolucion_Actual();
  // The old sheets are already gone here, so a refusal leaves marcos without pages.
  if (r < 1e-6 || m * r < 1e-6) return false;
  // The view's scale is in pixels per metre.
  zoom = 1.0 / m;
  dc.Zoom_Escala_Centro(centro, zoom);
  if (!multiples) {
    marcos.Anyade_Pagina(centro, dc, ancho, alto);
    return true;
  }
  TRectIG area;
  if (!dc.RectCoord_a_Rect(marcos.Area, area)) return false;
  area.Normaliza();
  // The extra one covers the remainder: an area 5000 dots wide on pages of 2000 gives 2 + 1 = 3
  // columns.
  columnas = area.Ancho() / ancho + 1;
  filas = area.Alto() / alto + 1;
  const double x0 = area.left, y0 = area.top;
  for (int i = 0; i < filas; ++i)
    for (int j = 0; j < columnas; ++j) {
      // Sheets are laid edge to edge from the area's top-left corner, so any excess falls to the
      // right and below. With pages 2000 wide, the centre of column 1 is at x0 + 1000 + 2000.
      const TPointIG p{int(x0 + ancho / 2 + double(j) * ancho), int(y0 + alto / 2 + double(i) * alto)};
      TPuntoCoord c;
      dc.Pixel_a_Coord(p, c);
      marcos.Anyade_Pagina(c, dc, ancho, alto);
    }
  return true;
}
