/*
 * Draws the alternative roads at a junction as arrows and finds the one under the mouse. Flecha
 * turns the start of a road into two screen points, and both painting and hit testing rely on it,
 * so what is drawn is also what can be picked. The selected index is shared: picking changes it
 * and repaints, painting uses it to decide what goes on top, and emptying the list resets it.
 */
#include "Alternativas_ruta.h"

#include <cmath>
#include <cstdlib>

#include "Attr_lineas.h"
#include "Color_ig.h"
#include "Idc_senderix.h"
#include "Rect_ig.h"

namespace {
constexpr double kTramo_Metros = 100;
constexpr double kTramo_Pixeles = 100;
constexpr double kLargo_Flecha = 40;
constexpr int kCabeza_Flecha = 15;
constexpr double kApertura_Flecha = 0.7853981633974483;
constexpr int kAlcance_Raton = 20;

double Modulo(double x, double y) { return std::sqrt(x * x + y * y); }
}  // namespace

bool TAlternativaRuta::Flecha(IDCcoord& dc, TPointIG& inicio, TPointIG& punta) const {
  const int n = Carretera.Num_Puntos();
  if (n < 2 || !dc.Coord_a_Pixel(Carretera.Punto(0), inicio)) return false;
  // Far enough along the road, on the ground and on the screen, that the
  // arrow shows the road's direction and not a kink at its start.
  double suelo = 0, pantalla = 0;
  TPointIG direccion = inicio;
  int i = 1;
  // Walks on until the road covers both 100 metres on the ground and 100 pixels on the screen, or
  // runs out of points.
  do {
    suelo += Carretera.Punto(i - 1).Distancia(Carretera.Punto(i), 1);
    TPointIG q;
    // A point that cannot be placed on the screen leaves the last usable direction standing.
    if (dc.Coord_a_Pixel(Carretera.Punto(i), q)) direccion = q;
    pantalla = Modulo(double(direccion.x) - inicio.x, double(direccion.y) - inicio.y);
    ++i;
  } while ((suelo < kTramo_Metros || pantalla < kTramo_Pixeles) && i < n);
  const double dx = double(direccion.x) - inicio.x, dy = double(direccion.y) - inicio.y;
  const double m = Modulo(dx, dy);
  // With both points practically on the same pixel there is no direction to scale, and the
  // division would blow up.
  if (m < 0.1) {
    punta = direccion;
  } else {
    // The arrow has a fixed length of 40 pixels: a direction of (30, 40) has length 50, so the tip
    // lies at (+24, +32) from the start.
    punta = TPointIG(int(std::trunc(inicio.x + dx * kLargo_Flecha / m)),
                     int(std::trunc(inicio.y + dy * kLargo_Flecha / m)));
  }
  return true;
}

void TAlternativaRuta::Pinta(IDCcoord& dc, bool resaltada) {
  TPointIG inicio, punta;
  // A road without an arrow is not drawn at all, since it could not be picked either.
  if (!Flecha(dc, inicio, punta)) return;
  if (!Carretera.Atributos) Carretera.Crea_Atributos();
  Carretera.Atributos->Ancho_Pixels = 1;
  Carretera.Atributos->Ancho_Metros = 0.1f;
  Carretera.Pinta_Ex(dc, resaltada ? 2 : 0, -1, -1, nullptr, true);
  const TColorIG color = resaltada ? TColorIG::Rojo() : TColorIG::Negro();
  // A wider white arrow goes underneath so the coloured one keeps a 1 pixel rim on any map.
  dc.Set_Pluma(TColorIG::Blanco(), 5);
  dc.Set_Brocha(TColorIG::Negro());
  dc.Pinta_Flecha(inicio, punta, kCabeza_Flecha, true, false, 0, kApertura_Flecha);
  dc.Set_Pluma(color, 3);
  dc.Set_Brocha(color);
  dc.Pinta_Flecha(inicio, punta, kCabeza_Flecha, true, false, 0, kApertura_Flecha);
}

void TAlternativasRuta::Borra_Todas() {
  Alternativas.Vacia();
  // The old index would otherwise point into the next list that is filled.
  Seleccionada = -1;
}

void TAlternativasRuta::Pinta_Alternativas(IDCcoord& dc) {
  for (int i = 0; i < Num_Alternativas(); ++i)
    if (i != Seleccionada && Alternativas.Existe(i)) Alternativa(i).Pinta(dc, false);
  if (Existe(Seleccionada)) Alternativa(Seleccionada).Pinta(dc, true);
  TPointIG c;
  if (!dc.Coord_a_Pixel(Centro, c)) return;
  dc.Set_Pluma(TColorIG::Blanco(), 1);
  dc.Set_Brocha(TColorIG::Negro());
  dc.Pinta_Circulo(c, 7);
  dc.Set_Brocha(TColorIG::Blanco());
  dc.Pinta_Circulo(c, 4);
}

int TAlternativasRuta::Alternativa_En_Punto(IDCcoord& dc, const TPointIG& p) {
  for (int i = 0; i < Num_Alternativas(); ++i) {
    if (!Alternativas.Existe(i)) continue;
    TPointIG inicio, punta;
    if (!Alternativa(i).Flecha(dc, inicio, punta)) continue;
    // Only the tip counts, not the shaft; where tips lie close together, the lowest index wins.
    if (std::abs(punta.x - p.x) + std::abs(punta.y - p.y) < kAlcance_Raton) return i;
  }
  return -1;
}

void TAlternativasRuta::Selecciona_En_Punto(IDCcoord& dc, const TPointIG& p) {
  const int i = Alternativa_En_Punto(dc, p);
  // Most mouse moves change nothing, and stopping here avoids a repaint for each of them.
  if (i == Seleccionada) return;
  Seleccionada = i;
  Pinta_Alternativas(dc);
}

void TAlternativasRuta::Cambia_Datum_Alternativas(int de, int a) {
  // The centre, the roads and their far ends have to change together, or the arrows would part
  // from the centre mark.
  Centro.Cambia_Datum(de, a);
  for (int i = 0; i < Num_Alternativas(); ++i) {
    if (!Alternativas.Existe(i)) continue;
    TAlternativaRuta& r = Alternativa(i);
    r.Carretera.Cambia_Datum(de, a);
    r.Extremo.Cambia_Datum(de, a);
  }
}
