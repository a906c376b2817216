// How a waypoint shows on the map: symbol or Garmin icon, label, marks and
// proximity circle, within its zoom limit.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "Baliza.h"
#include "Cache_bmp.h"
#include "Config_gps.h"
#include "Dibmask_ig.h"
#include "Dibujo_gps.h"
#include "Idc_senderix.h"
#include "Plat_datafile.h"
#include "Plat_folders.h"
#include "Punt_utm.h"

namespace balizas {
namespace {
// Relaxed order is enough: the flag stands alone and no other data is published through it.
std::atomic<bool> ver_todas{false};
}
bool Ver_Todas() { return ver_todas.load(std::memory_order_relaxed); }
void Pon_Ver_Todas(bool si) { ver_todas.store(si, std::memory_order_relaxed); }
}  // namespace balizas

namespace {

// Radius in metres for a waypoint that has attachments but no radius of its own; 400 when there is
// no configuration.
double Radio_Defecto_Ruta() { return config ? config->Radio_Default_Balizas_Ruta.Valor() : 400.0; }

// Hidden by its zoom limit at s pixels per metre.
bool Oculta_Por_Zoom(float nivel_zoom, double s) {
  // 100 / s is metres per 100 pixels: at s = 0.5 that is 200, so a limit of 150 hides the waypoint
  // and one of 250 shows it. A scale near zero skips the division and hides nothing.
  return nivel_zoom > 0 && !balizas::Ver_Todas() && s > 1e-7 && 100.0 / s > nivel_zoom;
}

// A margin in pixels for the visibility test; huge radii at large scales
// must not overflow.
int Margen(double r) { return r >= 1e6 ? 1000000 : int(r); }

}  // namespace

bool TBaliza::Carga_Icono_Garmin(TDibIGyMask*& icono) {
  icono = nullptr;
  DString carpeta = config ? config->IconsPlay.Copia() : DString();
  if (carpeta.Es_Vacia())
    carpeta = plat::Program_Folder().c_str();
  const std::string nombre = "iconGarmin" + std::to_string(Simbolo_Garmin) + ".ico";
  const std::string fichero = plat::Find_Data_File(carpeta.Texto(), nombre);
  if (fichero.empty()) return false;
  icono = Cache_Simbolos.Busca_o_Carga(fichero.c_str());
  return icono != nullptr;
}

bool TBaliza::Es_Visible(IDC_Senderix& dc) {
  const double s = dc.Escala();
  if (Oculta_Por_Zoom(Nivel_Zoom, s)) return false;
  double r = 0;
  // The radius widens the test, so a waypoint just outside the view still counts while its circle
  // may reach in.
  if (Radio > 0.1)
    r = Radio * s;
  else if (Adjuntos)
    r = Radio_Defecto_Ruta() * s;
  TPointIG p;
  if (!dibujo_gps::Pixel_Dibujo(dc, Coord, p)) return false;
  return dc.Punto_Visible(p, Margen(r));
}

TRectIG TBaliza::Rect_Etiqueta(int posicion, const TPointIG& p, const TPointIG& tamanyo, int g) {
  // Two fallbacks: code 0 takes the configured position, and if that is also 0 or there is no
  // configuration, the label goes right (4).
  if (posicion == 0) {
    posicion = config ? config->TextPos.Valor() : 0;
    if (posicion == 0) posicion = 4;
  }
  const int w = tamanyo.x, h = tamanyo.y;
  int x, y;
  switch (posicion) {
    case 1:
      // With p = (100, 100), a 40 x 12 label and g = 9, the box runs from (80, 79) to (120, 91),
      // leaving 9 pixels above the point.
      x = p.x - w / 2;
      y = p.y - g - h;
      break;
    case 2:
      x = p.x - w / 2;
      y = p.y + g;
      break;
    case 3:
      x = p.x - g - w;
      y = p.y - h / 2;
      break;
    case 5:
      x = p.x - w / 2;
      y = p.y - h / 2;
      break;
    default:
      x = p.x + g;
      y = p.y - h / 2;
      break;
  }
  return TRectIG(x, y, x + w, y + h);
}

bool TBaliza::Pinta_Simbolo(IDC& dc, const TPointIG& p) {
  if (!Carga_Simbolo()) return false;
  int w = Bitmap_Simbolo->Ancho(), h = Bitmap_Simbolo->Alto();
  // A larger picture is squeezed to 16 x 16 whatever its proportions, unless Simbolo_Garmin is 0,
  // which keeps its own size.
  if ((w > 16 || h > 16) && Simbolo_Garmin != 0) w = h = 16;
  w *= dc.factor;
  h *= dc.factor;
  // The far edges are the near ones plus the full size, so an odd width of 15 gives p.x - 7 to p.x
  // + 8 and loses no pixel to the halving.
  const TRectIG destino(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h);
  return Bitmap_Simbolo->Pinta(dc, destino, TRectIG(0, 0, Bitmap_Simbolo->Ancho(), Bitmap_Simbolo->Alto()));
}

void TBaliza::Pinta_Circulo_Proximidad(IDC_Senderix& dc) {
  const double rs = Radio * dc.Escala();
  // Written as a negation so that a NaN radius also leaves here.
  if (!(rs > 4)) return;
  TPuntoUTM centro;
  if (!Coord.A_UTM(centro)) return;
  // One side per two pixels of radius, about 12 pixels long: a radius of 100 pixels gives 50
  // sides. The inner minimum keeps the cast within int.
  const int n = std::clamp(int(std::min(rs / 2, 1e6)), 8, 2500);
  TPointIG* puntos = dc.Buffer_Puntos(n + 1);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    // The offsets are metres in the centre's own zone, even where the circle crosses into the next
    // one.
    TPuntoUTM u(centro.x + std::cos(a) * Radio, centro.y + std::sin(a) * Radio, centro.Zona);
    TPuntoCoord c;
    // A point that cannot be placed breaks the outline: nothing is drawn
    // rather than a line to a stale pixel.
    if (!c.Asigna_UTM(u) || !dc.Coord_a_Pixel(c, puntos[k])) return;
  }
  puntos[n] = puntos[0];
  dc.Set_Pluma(TColorIG(uint32_t(config ? config->Circle_Color.Valor() : 0xFF0000)),
               config ? config->Circle_Thinkness.Valor() : 1);
  dc.Pinta_Polilinea(puntos, n + 1);
}

void TBaliza::Pinta_Baliza(IDC_Senderix& dc, bool nombre, bool descripcion, int marcas, bool completa) {
  const double s = dc.Escala();
  if (Oculta_Por_Zoom(Nivel_Zoom, s)) return;
  const int f = dc.factor;
  TPointIG p;
  // On the pixel of the legs and roads through it, so that a manoeuvre's
  // picture sits on its crossing.
  if (!dibujo_gps::Pixel_Dibujo(dc, Coord, p)) return;
  double r = 0;
  if (Radio > 0.2)
    r = Radio * s;
  else if (Adjuntos && Radio < 1e-6)
    r = Radio_Defecto_Ruta() * s;
  // Above a factor of 2 the waypoint is drawn even when this test places it outside the view.
  if (!dc.Punto_Visible(p, Margen(r)) && f <= 2) return;

  // Painted before the short exit below, so a highlighted waypoint keeps its dot when only a pixel
  // is drawn, and the symbol later covers it.
  if (marcas & 2) {
    dc.Set_Brocha(TColorIG::Rojo());
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Pinta_Circulo(p, 5);
  }
  if (!completa) {
    dc.Pinta_Pixel(p, TColorIG::Negro());
    return;
  }
  dc.Set_Pluma(Color_Texto, 1);

  bool con_simbolo = false;
  // The named picture comes first and the Garmin icon is only tried when that fails; the offset of
  // 16 centres a 32-pixel icon.
  if (Presentacion & PRESENTA_SIMBOLO) {
    if (!Simbolo.Es_Vacia()) con_simbolo = Pinta_Simbolo(dc, p);
    TDibIGyMask* icono = nullptr;
    if (!con_simbolo && Carga_Icono_Garmin(icono)) con_simbolo = icono->Pinta_En(dc, p - TPointIG(16, 16));
  }
  int posicion = Posicion_Texto;
  // A wanted symbol that could not be drawn leaves a cross; an unwanted one leaves the point free,
  // so the label is centred on it whatever Posicion_Texto says.
  if (!con_simbolo) {
    if (Presentacion & PRESENTA_SIMBOLO)
      dc.Pinta_Cruz(p, 3 * f);
    else
      posicion = 5;
  }

  // With both arguments false the altitude and link are dropped too; with either true, those two
  // depend only on Presentacion.
  if (nombre || descripcion) {
    dibujo_gps::Selecciona_Fuente(dc, Fuente ? *Fuente : balizas::Fuente_Configurada(), !Enlace.Es_Vacia());
    DString texto;
    int lineas = 1, ancho = 0;
    // Breaks the line only after earlier text, so a label without name or altitude does not start
    // with an empty line.
    auto Nueva_Linea = [&]() {
      if (texto.Es_Vacia()) return;
      texto.Anade_Caracter('\n');
      ++lineas;
    };
    if ((Presentacion & PRESENTA_NOMBRE) && nombre) {
      texto.Anade_Texto(Nombre_Baliza.Texto());
      ancho = std::max(ancho, dc.Tamanyo_Texto(texto.Texto()).x);
    }
    // Shares the name's line, so the width is measured again over both; kSin_Altitud (-9999) fails
    // the test.
    if ((Presentacion & PRESENTA_ALTITUD) && Coord.Altitud > -9998) {
      if (!texto.Es_Vacia()) texto.Anade_Texto("  ");
      DString alt;
      Texto_Altitud(alt);
      texto.Anade_Texto(alt.Texto());
      ancho = std::max(ancho, dc.Tamanyo_Texto(texto.Texto()).x);
    }
    if (!Descripcion.Es_Vacia() && descripcion && (Presentacion & PRESENTA_DESCRIPCION)) {
      Nueva_Linea();
      texto.Anade_Texto(Descripcion.Texto());
      ancho = std::max(ancho, dc.Tamanyo_Texto(Descripcion.Texto()).x);
    }
    if (!Enlace.Es_Vacia() && (Presentacion & PRESENTA_ENLACE)) {
      Nueva_Linea();
      texto.Anade_Texto(Enlace.Texto());
      ancho = std::max(ancho, dc.Tamanyo_Texto(Enlace.Texto()).x);
    }
    if (!texto.Es_Vacia()) {
      const TPointIG tamanyo(ancho, dc.Tamanyo_Texto(texto.Texto()).y * lineas);
      TRectIG caja = Rect_Etiqueta(posicion, p, tamanyo, 9 * f);
      dc.Set_Color_Texto(Color_Texto);
      if (Texto_Transparente) {
        dc.Set_Modo_Fondo(TRANSPARENT);
      } else {
        dc.Set_Modo_Fondo(OPAQUE);
        dc.Set_Color_Fondo(Color_Fondo);
      }
      dc.Escribe_Texto_Rect(texto.Texto(), caja, DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
    }
  }

  // Black and white rings alternate, so the selection stands out on light and dark maps alike.
  if (marcas & 1) {
    dc.Set_Pluma(TColorIG::Negro(), 1);
    dc.Pinta_Circunferencia(p, 10 * f);
    dc.Pinta_Circunferencia(p, 14 * f);
    dc.Set_Pluma(TColorIG::Blanco(), 1);
    dc.Pinta_Circunferencia(p, 12 * f);
    dc.Pinta_Circunferencia(p, 16 * f);
  }

  // The default radius only served the margin: the circle is computed from Radio again, so a
  // waypoint without its own radius gets none.
  if (r > 1 && (!config || config->Draw_Circle.Valor())) Pinta_Circulo_Proximidad(dc);
}

void TBaliza::Pinta(IDC_Senderix& dc, int flags, int) { Pinta_Baliza(dc, true, true, flags, true); }

void TBaliza::Punto_Pantalla(IDC_Senderix& dc, TPointIG& punto) {
  TPointIG p;
  if (!dibujo_gps::Pixel_Dibujo(dc, Coord, p)) return;
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Pinta_Segmento(p, punto);
}
