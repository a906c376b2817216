// The mobile on the map view: its mark and label over the map, and the
// recent speed the view's automatic zoom reads. The mark is the plain one of
// a mobile without an icon picture: a cross in a ring, red while there is no
// fix. Its own track belongs to the viewer and is drawn with the tracks.
#include <algorithm>
#include <string>

#include "Config_gps.h"
#include "Idc_senderix.h"
#include "Movingmap.h"

double TDatosMovilMovingMap::Velocidad_Reciente() {
  TThreadBlockElem bloqueo(&Cola, true);
  const int n = Cola.Num_Puntos();
  if (n <= 4) return 0.0;
  double metros = 0.0;
  for (int i = n - 4; i < n; ++i) {
    const double d = Cola.Punto(i - 1).Coord.Distancia(Cola.Punto(i).Coord, 1);
    if (d > 0) metros += d;
  }
  const double segundos = Cola.Punto(n - 1).Hora.Diferencia(Cola.Punto(n - 5).Hora).Seg;
  return segundos > 0.001 ? metros / segundos : 0.0;
}

bool TDatosMovilMovingMap::Pinta(IDC_Senderix& dc, bool seleccionado, bool varios) {
  const TPuntVol ultimo = Ultimo_Punto();
  Hora_Pintado = ultimo.Hora;
  if (!Conectado || !Hay_Posicion || !Es_Visible()) return false;
  TPuntoCoord c;
  Posicion_Actual(c, true, nullptr);
  TPointIG p;
  if (!dc.Coord_a_Pixel(c, p)) return false;
  Pixel_Pantalla[0] = p.x;
  Pixel_Pantalla[1] = p.y;

  // No fix: the last record says so, or a fleet member fell silent.
  bool sin_fix = !Ultimo_Dato.Fix || Ultimo_Dato.Estado_Enlace == ENLACE_SIN_POSICION;
  if (!Es_Propio() && Edad_Ultimo_Punto().Seg > 600.0) sin_fix = true;
  const TColorIG primero = sin_fix ? TColorIG::Rojo() : TColorIG::Negro();
  dc.Set_Brocha(TColorIG::Ninguno());
  dc.Set_Pluma(primero, 7);
  dc.Pinta_Linea(p.x - 25, p.y, p.x + 25, p.y);
  dc.Pinta_Linea(p.x, p.y - 25, p.x, p.y + 25);
  dc.Set_Pluma(TColorIG::Blanco(), 3);
  dc.Pinta_Linea(p.x - 20, p.y, p.x + 20, p.y);
  dc.Pinta_Linea(p.x, p.y - 20, p.x, p.y + 20);
  dc.Set_Pluma(primero, 1);
  dc.Pinta_Circunferencia(p, 25);
  if (seleccionado && varios) {
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Pinta_Circunferencia(p, 15);
  }

  // The label: "MyGPS" for the own receiver among several, else the alias
  // or the identifier.
  std::string etiqueta;
  if (Es_Propio()) {
    if (varios) etiqueta = "MyGPS";
  } else {
    etiqueta = Alias.Es_Vacia() ? Identificador.Texto() : Alias.Texto();
  }
  if (!etiqueta.empty()) {
    dc.Set_Fuente(nullptr, 14, FW_BOLD);
    dc.Set_Modo_Fondo(TRANSPARENT);
    dc.Set_Color_Texto(primero);
    dc.Escribe_Texto(p.x + 28, p.y - 8, etiqueta.c_str());
  }
  return true;
}
