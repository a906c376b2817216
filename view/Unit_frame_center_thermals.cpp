/*
 * Keeps a ring of vertical speeds around the circle a glider is flying and paints it. Actualiza
 * reads the current mobile and the field texts from the viewer and hands plain numbers to
 * Actualiza_Con, which places the glider on the ring, records the speed in its sector and finds
 * the extremes. Pinta only reads that state, so a change shows at the next paint after an update.
 * Panel_Termicas supplies the single panel, which keeps its ring between calls.
 */
#include "Unit_frame_center_thermals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Control_flota.h"
#include "Idc_vector.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"

namespace {

constexpr double kDosPi = 2 * M_PI;
constexpr double kSector = kDosPi / TFrameCenterThermals::kSectores;

// Brings an angle into one positive turn. fmod keeps the sign of its argument, hence the
// correction: -90 degrees becomes 270.
double En_0_2Pi(double a) {
  a = std::fmod(a, kDosPi);
  return a < 0 ? a + kDosPi : a;
}

// Gives the same angle as a signed turn of at most half a circle: 350 degrees becomes -10.
double En_Pi(double a) {
  a = En_0_2Pi(a);
  return a > M_PI ? a - kDosPi : a;
}

// A BMP of the program folder with the colour of its top-left pixel as the
// transparent one; false when it cannot be read.
bool Carga_Flecha(const char* nombre, TDibIGyMask& destino) {
  const TLectoresImagen* lectores = Lectores_Imagen();
  if (!lectores || !lectores->lee_bmp) return false;
  TStringNomFitx f;
  f.Compone(Directorio_Programa().Texto(), nombre);
  TDibIG dib;
  DString error;
  if (!lectores->lee_bmp(dib, f.Cadena.Texto(), error) || dib.Ancho() <= 0 || dib.Alto() <= 0) return false;
  const int w = dib.Ancho(), h = dib.Alto();
  std::vector<uint32_t> pixeles(size_t(w) * size_t(h));
  auto rgb = [](TColorIG c) {
    // Exchanges the lowest and third bytes of the colour value and keeps the middle one: 0x0000FF
    // becomes 0xFF0000.
    return (c.valor & 0xFF) << 16 | (c.valor & 0xFF00) | (c.valor >> 16 & 0xFF);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixeles[size_t(y) * w + x] = rgb(dib.Get_Pixel(x, y));
  destino.Asigna_Pixeles(w, h, pixeles.data(), dib.Get_Pixel(0, 0));
  return true;
}

}  // namespace

TFrameCenterThermals::TFrameCenterThermals() {
  // The ring is filled here, so Elem(i) is valid for every sector before the first update.
  for (int i = 0; i < kSectores; ++i) Sectores.Nuevo_Elem();
  Rampa.Pon_Colores_Signo();
  Rampa.Set_Rango(-3.0, 3.0);
}

TFrameCenterThermals::~TFrameCenterThermals() = default;

// Screen y grows downwards, so the sine is subtracted. With centre (100, 100), radius 50 and a
// quarter turn, the point is (100, 50), straight above.
TPointIG TFrameCenterThermals::Punto(const TPointIG& c, double r, double a) {
  return TPointIG{int(c.x + r * std::cos(a)), int(c.y - r * std::sin(a))};
}

void TFrameCenterThermals::Menu_Contextual(TVectorComandas& comandas) {
  comandas.Anyade_Comanda(kComanda_Opcion, false, Idioma_MovingMap.Texto(75));
}

// Returns false for an unknown id, leaving the command to the caller. The option shows outside
// through Valor_Opcion, which changes between 100 and 1000.
bool TFrameCenterThermals::Ejecuta_Comanda(int id) {
  if (id != kComanda_Opcion) return false;
  Opcion = !Opcion;
  return true;
}

// Without a viewer or a current mobile it returns at once, and the last texts and ring remain.
void TFrameCenterThermals::Actualiza() {
  if (!Visor) return;
  TDatosMovilMovingMap* m = Visor->Flota.Movil_Actual();
  if (!m) return;
  TValCampo v;
  Visor->Retorna_Val_Campo_Global(62, v, false, true);
  Texto_Vario = v.Texto;
  // The sectors keep metres per second whatever unit the text is in.
  TValCampo base;
  Visor->Retorna_Val_Campo_Global(62, base, true, false);
  TValCampo alt;
  Visor->Retorna_Val_Campo_Global(41, alt, false, true);
  Texto_Altitud = alt.Texto;
  Actualiza_Con(m->Rumbo_Icono(), m->Sentido_Giro, base.Valor());
}

void TFrameCenterThermals::Actualiza_Con(double rumbo, int sentido, double vario) {
  // Taken before the angle is overwritten, since the accumulated turn needs the difference.
  const double anterior = Angulo_Planeador;
  Rumbo = rumbo;
  // Converts a bearing to a ring angle: north, 0, becomes a quarter turn and east, 90 degrees,
  // becomes 0.
  const double a = M_PI / 2 - rumbo;
  bool reinicia = false;
  if (sentido != 0) {
    Sin_Giro = 0;
    // Any change of sense clears the ring, including the start of a turn after Giro was 0.
    reinicia = sentido != Giro;
    Giro = sentido;
  } else if (++Sin_Giro > kMax_Sin_Giro) {
    // Reached at the sixth update in a row without turning. Up to the fifth the old sense is kept,
    // so a short straight stretch does not lose the ring.
    reinicia = true;
    Giro = 0;
  }
  // The glider sits at right angles to its course as seen from the centre. Flying north in a left
  // turn, the angle is 90 - 90 = 0 degrees, east of the centre.
  Angulo_Planeador = En_0_2Pi(a + (Giro < 0 ? M_PI / 2 : Giro > 0 ? -M_PI / 2 : 0.0));
  // The signed difference keeps the sum continuous across east: from 350 to 10 degrees adds 20
  // rather than subtracting 340.
  Giro_Acumulado += En_Pi(Angulo_Planeador - anterior);
  if (reinicia)
    for (int i = 0; i < kSectores; ++i) {
      TDatoSectorCirculo& s = Sectores.Elem(i);
      s.Vario = s.Angulo = s.Giro = 0;
    }
  if (Giro == 0) return;
  // Turns the angle into a sector index: 3.5 radians gives 8.9, so sector 8. The clamp covers an
  // angle that rounds to a full turn, which would give 16.
  const int d = std::clamp(int(Angulo_Planeador * kSectores / kDosPi), 0, kSectores - 1);
  TDatoSectorCirculo& sd = Sectores.Elem(d);
  sd.Vario = vario;
  sd.Angulo = Angulo_Planeador;
  sd.Giro = Giro_Acumulado;
  int k = 0;
  // Visits the other sectors backwards from the current one, wrapping at zero: from sector 2 the
  // order is 1, 0, 15 and so on down to 3.
  for (int i = (d + kSectores - 1) % kSectores; i != d; i = (i + kSectores - 1) % kSectores, ++k) {
    TDatoSectorCirculo& s = Sectores.Elem(i);
    if (s.Giro < Giro_Acumulado - kDosPi) {
      s.Vario = vario;
      s.Giro = Giro_Acumulado + k * kSector;
    }
  }
  for (int i = 0; i < kSectores; ++i) {
    const double v = Sectores.Elem(i).Vario;
    // Sector 0 seeds both extremes, so values of earlier updates do not linger. On a tie the
    // lowest sector wins, and the angle kept is the sector's starting edge.
    if (i == 0 || v > Maximo) {
      Maximo = v;
      Angulo_Maximo = i * kSector;
    }
    if (i == 0 || v < Minimo) {
      Minimo = v;
      Angulo_Minimo = i * kSector;
    }
  }
}

// A wide rectangle gives its left 40 percent to the texts, any other a strip 30 pixels high at the
// top. For 200 by 100 the circle area is 120 by 100 and the radius 48.
void TFrameCenterThermals::Areas(int w, int h, TRectIG& texto, TRectIG& circulo, TPointIG& centro, int& radio) {
  if (w > h) {
    const int x = int(0.4 * w);
    texto = TRectIG(0, 0, x, h);
    circulo = TRectIG(x, 0, w, h);
  } else {
    texto = TRectIG(0, 0, w, 30);
    circulo = TRectIG(0, 30, w, h);
  }
  const int lado = std::min(circulo.Ancho(), circulo.Alto());
  centro = circulo.Centro();
  radio = lado / 2 - 2;
}

bool TFrameCenterThermals::Carga_Flechas() {
  // The arrows are read from disk once and then reused. If either fails both are released, so the
  // next call tries the pair again.
  if (!Flecha_Izquierda.Esta_Vacia() && !Flecha_Derecha.Esta_Vacia()) return true;
  if (!Carga_Flecha("left.bmp", Flecha_Izquierda) || !Carga_Flecha("right.bmp", Flecha_Derecha)) {
    Flecha_Izquierda.Libera();
    Flecha_Derecha.Libera();
    return false;
  }
  return true;
}

// Draws everything in an image of the rectangle's size and copies it to the target once at the
// end. Coordinates inside are therefore relative to the image, not to rect.
void TFrameCenterThermals::Pinta(IDC& destino, const TRectIG& rect, bool) {
  const int w = rect.Ancho(), h = rect.Alto();
  if (w <= 0 || h <= 0) return;
  TImagenIG imagen;
  if (!imagen.Crea(w, h)) return;
  IDCdir dc(w, h);
  TCanvasIG lienzo(imagen.Get_HDC());
  dc.Set_Canvas(&lienzo);

  TRectIG texto, circulo;
  TPointIG c;
  int R = 0;
  Areas(w, h, texto, circulo, c, R);
  const TColorIG gris_texto = TColorIG::TColorIG_RGB(200, 200, 200);
  dc.Set_Brocha(gris_texto);
  dc.Set_Pluma(gris_texto, 1);
  dc.Pinta_Rectangulo(texto);
  dc.Set_Fuente("Arial", 20, FW_BOLD);
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Color_Texto(TColorIG::Negro());
  dc.Escribe_Texto(texto.left + 5, texto.top + 10, Texto_Vario.Texto());
  if (w > h)
    dc.Escribe_Texto(texto.left + 5, texto.top + 40, Texto_Altitud.Texto());
  else
    dc.Escribe_Texto(texto.left + 205, texto.top + 10, Texto_Altitud.Texto());

  const TColorIG gris = TColorIG::TColorIG_RGB(230, 230, 230);
  dc.Set_Brocha(gris);
  dc.Set_Pluma(gris, 1);
  dc.Pinta_Rectangulo(circulo);
  const int interior = int(0.8 * R), o = int(0.45 * R);
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Set_Fuente("Arial", 13);
  const TPointIG tw = dc.Tamanyo_Texto("W");
  const int lw = int(0.4 * tw.x), lh = tw.y / 2;
  dc.Escribe_Texto(c.x - lw, c.y - lh - o, "N");
  dc.Escribe_Texto(c.x - lw, c.y + o - lh, "S");
  dc.Escribe_Texto(c.x + o - lw, c.y - lh, "E");
  dc.Escribe_Texto(c.x - lw - o, c.y - lh, "W");

  TDatosMovilMovingMap* movil = Visor ? Visor->Flota.Movil_Actual() : nullptr;
  if (movil && Giro != 0 && Carga_Flechas()) {
    const TDibIGyMask& f = Giro > 0 ? Flecha_Izquierda : Flecha_Derecha;
    f.Pinta_En(dc, TPointIG{c.x - f.Ancho() / 2, c.y - f.Ancho() / 2});
  }

  for (int i = 0; i < kSectores; ++i) {
    const double b1 = i * kSector, b2 = (i + 1) * kSector;
    // Each sector is a flat-sided piece between two radii; the fifth point repeats the first to
    // close it.
    const TPointIG p[5] = {Punto(c, R, b1), Punto(c, R, b2), Punto(c, interior, b2), Punto(c, interior, b1),
                           Punto(c, R, b1)};
    const TColorIG color = Rampa.Get_Color(Sectores.Elem(i).Vario);
    dc.Set_Pluma(color, 1);
    dc.Set_Brocha(color);
    dc.Pinta_Poligono(p, 5);
  }
  dc.Set_Fuente("Arial", 12);
  dc.Set_Color_Texto(TColorIG::Negro());
  const int L = int(0.95 * interior);
  // The angles start at -1, so no value is written until an update with turning has set them.
  if (Angulo_Maximo >= 0) {
    DString t;
    if (Maximo > 0) t.Anade_Caracter('+');
    DString n;
    n.Formatea("%.1f", Maximo);
    t.Anade(n);
    dc.Escribe_Texto(int(c.x + L * std::cos(Angulo_Maximo) - 6), int(c.y - L * std::sin(Angulo_Maximo) - 6),
                     t.Texto());
  }
  if (Angulo_Minimo >= 0) {
    DString n;
    n.Formatea("%.1f", Minimo);
    dc.Escribe_Texto(int(c.x + L * std::cos(Angulo_Minimo) - 6), int(c.y - L * std::sin(Angulo_Minimo) - 6),
                     n.Texto());
  }

  // Without turning the point is the centre itself, so the line has no length and only the dot
  // shows.
  const TPointIG p = Giro != 0 ? Punto(c, int(0.7 * R), Angulo_Planeador) : c;
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Set_Brocha(TColorIG::Negro());
  dc.Pinta_Segmento(c, p);
  // The mobile's own icon needs the mobile's drawing; the dot stands for it.
  dc.Pinta_Circulo(p, 4);

  // Detached while lienzo still exists: it is destroyed before dc, which would otherwise hold a
  // pointer to a dead canvas.
  dc.Set_Canvas(nullptr);
  destino.Pinta_Imagen(imagen, rect);
}

// Only the first call's viewer is assigned; later calls return the same panel and ignore their
// argument. The panel is not deleted here and lasts as long as the process.
TFrameCenterThermals& Panel_Termicas(TVisor_Senderix* visor) {
  static TFrameCenterThermals* panel = nullptr;
  if (!panel) {
    panel = new TFrameCenterThermals;
    panel->Asigna_Visor(visor);
  }
  return *panel;
}
