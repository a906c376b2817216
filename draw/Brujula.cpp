/*
 * Draws the compass, the scale bar and the arrow-key cursor over a map view, and builds the list
 * of scale choices. The viewer's paint call draws the bar first, because that step also yields the
 * rectangle in which the compass is placed. Directions and distances are measured by converting
 * between pixels and map coordinates, so they follow the projection and rotation of the view. When
 * a conversion fails, the drawing or update that depends on it is skipped.
 */
#include "Brujula.h"

#include <cmath>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Unidades.h"

namespace {

using rect_ig_detalle::Trunca;

bool Lee_Bool_Config(const char* seccion, const char* clave, bool defecto) {
  if (!config) return defecto;
  return TboolConfig(true, seccion, clave, config, defecto).Valor();
}

int Lee_Int_Config(const char* seccion, const char* clave, int defecto) {
  if (!config) return defecto;
  return TintConfig(true, seccion, clave, config, defecto).Valor();
}

// A scale denominator from a double, truncated and kept within range.
int64_t Entero_Escala(double x) {
  // Written as a negated test so that NaN also gives 0. The upper limit stays below the int64_t
  // maximum of about 9.22e18, beyond which the cast would be undefined.
  if (!(x > 0)) return 0;
  if (x >= 9e18) return int64_t(9e18);
  return static_cast<int64_t>(x);
}

}  // namespace

// ---------------------------------------------------------------------------
// Compass.

void TBrujula::Pinta(IDC& dc, double angulo, const TRectIG& r) {
  if (Imagen.Esta_Vacia()) {
    if (Fallo_Carga) return;
    TStringNomFitx f;
    f.Compone(Directorio_Programa().Texto(), Tipo == 0 ? "symbols/internal/brujula.bmp"
                                                       : "symbols/internal/brujula128.bmp");
    DString error;
    if (!Imagen.Lee(f.Cadena.Texto(), error)) {
      Fallo_Carga = true;
      return;
    }
  }
  Imagen.Rota(angulo);
  const int w = Imagen.Ancho(), h = Imagen.Alto();
  // Turning can enlarge the picture's bounds, and the target grows by the same ratio so that the
  // rose keeps its size. If a 64-wide picture becomes 90 wide, f is 1.406 and, in a 64-wide
  // rectangle, s is 45: the target is 90 wide.
  const double f = double(w) / Imagen.Ancho_Original();
  const double s = r.Ancho() * f * 0.5;
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  TRectIG destino(Trunca(cx - s), Trunca(cy - s), Trunca(cx + s), Trunca(cy + s));
  dc.Set_Modo_Stretch(COLORONCOLOR);
  Imagen.Pinta(dc, destino, TRectIG(0, 0, w, h));
}

void TBrujulaEscala::Pinta(TVistaMapaIG& v) {
  // Switching the bar off also hides the compass, since this returns before either is drawn.
  if (!Lee_Bool_Config("Vistas", "Map_Scale_Roler", true)) return;
  TRectIG r;
  Pinta_Escala(v, r);
  int modo = Lee_Int_Config("Mapa", "PintarBrujula", 0);
  // Mode 0 draws no compass, 2 draws it at any angle, and other values draw it only when the map
  // is visibly turned.
  if (modo != 0) Pinta_Brujula(v, r, modo == 2);
}

void TBrujulaEscala::Pinta_Brujula(TVistaMapaIG& v, const TRectIG& r, bool siempre) {
  TPointIG c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  TPuntoCoord coord;
  vector2D p, q;
  try {
    if (!v.Pixel_a_Coord(c, coord)) return;
    if (!v.Coord_a_Vector2D(coord, p)) return;
    TPuntoCoord sur = coord;
    // The direction of south is found by projecting a point one degree of latitude below the
    // centre. With dx = 0 and dy > 0 the angle is 0; with dx > 0 and dy = 0 it is a quarter turn.
    sur.Latitud -= 1.0;
    if (!v.Coord_a_Vector2D(sur, q)) return;
  } catch (...) {
    return;
  }
  const double dx = q.x - p.x, dy = q.y - p.y;
  // Two points that practically coincide give no usable direction.
  if (std::fabs(dx) < 0.1 && std::fabs(dy) < 0.1) return;
  const double angulo = std::atan2(dx, dy);
  // 0.1 radians is about 5.7 degrees; smaller turns count as north up.
  if (std::fabs(angulo) < 0.1 && !siempre) return;
  TBrujula::Pinta(v.Dc(), angulo, r);
}

// ---------------------------------------------------------------------------
// Scale bar.

bool TBrujulaEscala::Distancia_Escala(TVistaMapaIG& v, const TPointIG& inicio, TPointIG& fin, DString& texto,
                                      double& distancia) {
  TPuntoCoord a, b;
  try {
    v.Pixel_a_Coord(inicio, a);
    v.Pixel_a_Coord(fin, b);
  } catch (...) {
    return false;
  }
  const double d = a.Distancia(b, 1);
  // The negated comparison also rejects NaN, and it keeps the division by d below valid.
  if (!(d > 0.0001)) return false;
  double mostrada = d;
  int codigo = 0;
  Unidades.Texto_Distancia(mostrada, codigo, texto, true, 1, true);
  // The displayed number is converted back from the user's unit, so the bar length matches the
  // text and not the raw measurement. If 100 pixels measure 480 m and the text says 500 m, the bar
  // becomes 104 pixels long.
  distancia = Unidades.De_Unidad_Usuario(mostrada, 1, codigo);
  fin.x = inicio.x + Trunca((fin.x - inicio.x) * distancia / d);
  return true;
}

int64_t Tres_Cifras_Escala(int64_t n) {
  if (n <= 0) return n;
  // The exponent leaves three digits before the cut: 56789 has a logarithm of about 4.75, so g is
  // 2, the power is 100 and 567 x 100 gives 56700.
  int g = static_cast<int>(std::log(double(n)) / std::log(10.0) - 2);
  double potencia = std::pow(10.0, g);
  return static_cast<int64_t>(static_cast<int64_t>(n / potencia) * potencia);
}

void TBrujulaEscala::Pinta_Escala(TVistaMapaIG& v, TRectIG& rect_brujula) {
  IDC& dc = v.Dc();
  const int k = dc.factor;
  const TRectIG rv = v.Rect_Vista();
  const int largo = 100 * k, margen = 20 * k, celda = 4 * k, filas = 2, pico = 5 * k;
  TPointIG s(rv.left + margen, rv.bottom - margen - celda);
  TPointIG e(s.x + largo, s.y);
  TPointIG t(s.x, s.y + celda - margen);
  const int cx = (s.x + e.x) / 2;
  const int fondo = s.y - margen;
  // Taken from the nominal bar length, before Distancia_Escala moves the end, so the compass does
  // not shift sideways as the zoom changes.
  rect_brujula = TRectIG(cx - 32 * k, fondo - 64 * k, cx + 32 * k, fondo);

  DString texto;
  double distancia = 0;
  if (!Distancia_Escala(v, s, e, texto, distancia)) return;
  const int l = e.x - s.x;
  for (int j = 0; j < filas; ++j)
    for (int i = 0; i < 4; ++i) {
      TColorIG c = (i + j) % 2 == 0 ? TColorIG::Negro() : TColorIG::Blanco();
      dc.Set_Pluma(c, 1, PS_SOLID);
      dc.Set_Brocha(c);
      // Each edge is computed from the whole length, so neighbouring cells meet and the last ends
      // exactly at the bar's end. A length of 103 puts the edges at 0, 25, 51, 77 and 103.
      dc.Pinta_Rectangulo(TRectIG(s.x + i * l / 4, s.y + j * celda, s.x + (i + 1) * l / 4, s.y + (j + 1) * celda));
    }
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  for (int j = 0; j <= filas; ++j) dc.Pinta_Linea(s.x, s.y + j * celda, e.x, e.y + j * celda);
  dc.Pinta_Linea(s.x, s.y - pico, s.x, s.y + filas * celda + pico);
  dc.Pinta_Linea(e.x, e.y - pico, e.x, e.y + filas * celda + pico);

  dc.Set_Fuente("Arial", 14 * k, FW_BOLD);
  dc.Set_Color_Fondo(TColorIG::Blanco());
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
  dc.Set_Color_Texto(TColorIG::Negro());
  TPointIG tam = dc.Tamanyo_Texto(texto.Texto());
  const int lx = t.x + l / 2 - tam.x / 2, ly = t.y;
  dc.Escribe_Texto(lx, ly, texto.Texto());

  const double p = dc.Pixeles_por_Milimetro();
  // Without a usable resolution the bar has no length in millimetres, so the scale texts are left
  // out while the bar and its distance remain.
  if (p < 1) return;
  const double mm = l / p;
  const int64_t n = Tres_Cifras_Escala(Entero_Escala(distancia * 1002 / mm));
  DString escala;
  escala.Formatea("1:%lld", static_cast<long long>(n));
  // At factor 1 the ratio goes 150 pixels to the right, because the metres-per-pixel text takes
  // the row below the distance. At larger factors that row holds the ratio instead.
  const bool pantalla = k < 1.1;
  dc.Escribe_Texto(pantalla ? lx + 150 : lx, ly + 25 * k, escala.Texto());
  if (pantalla) {
    double ppm = v.Escala();
    if (ppm > 0.00001) {
      DString mpp;
      mpp.Formatea("%.2fm/pix", 1.0 / ppm);
      dc.Escribe_Texto(lx, ly + 25, mpp.Texto());
    }
  }
}

// ---------------------------------------------------------------------------
// Normalised scales.

void Texto_Escala(int64_t n, DString& texto, double m, bool invertido, bool vista) {
  // For n = 50000 this is 5, written without decimals; for n = 5000 it is 0.5, written as 0.50.
  const double b = n * 0.0001;
  texto.Formatea(b > 1 ? "%.0f" : "%.2f", b);
  texto.Anade_Texto(" m/pix   ");
  if (vista) {
    texto.Anade_Texto(Idioma_DorodEDE.Texto(185));
    return;
  }
  DString escala;
  escala.Formatea("1:%lld", static_cast<long long>(n));
  texto.Anade(escala);
  if (m > 0.00001) {
    // True when the entry covers fewer metres per pixel than the view.
    bool w = m > b;
    if (invertido) w = !w;
    texto.Anade_Texto(" (");
    texto.Anade_Texto(w ? Idioma_DorodEDE.Texto(145) : Idioma_DorodEDE.Texto(144));
    texto.Anade_Texto(")");
  }
}

void Lista_Escalas_Normalizadas(TVistaMapaIG& v, Vector<TEscalaNormalizada>& lista, int& actual, double a,
                                bool invertido) {
  const double ppm = v.Escala();
  const double m = ppm > 0.000001 ? 1.0 / ppm : ppm;
  lista.Vacia();
  auto anade = [&lista](double numero, const DString& texto) {
    TEscalaNormalizada& e = lista.Nuevo_Elem();
    e.Numero = numero;
    e.Texto = texto;
  };
  DString texto(Idioma_DorodEDE.Texto(143));
  anade(0, texto);
  // The "none" entry is current unless a value was given, which then takes index 1. The view's own
  // scale is offered but not marked as current.
  actual = 0;
  if (a > 0.00000001) {
    Texto_Escala(Entero_Escala(a * 10000), texto, m, invertido, false);
    anade(a, texto);
    actual = 1;
  }
  if (m > 0.0000001) {
    Texto_Escala(Entero_Escala(m * 10000), texto, m, invertido, true);
    anade(m, texto);
  }
  // Four decades with three factors each give twelve entries, from 5000000, 2000000 and 1000000
  // down to 5000, 2000 and 1000.
  for (int64_t q = 1000000; q > 999; q /= 10)
    for (int64_t f : {5, 2, 1}) {
      // The value is in metres per pixel like the entries above (1:N is
      // N x 0.0001 m/pix), so that a chosen entry means what its text says.
      Texto_Escala(f * q, texto, m, invertido, false);
      anade(double(f * q) * 0.0001, texto);
    }
}

// ---------------------------------------------------------------------------
// Arrow-key cursor.

void TCursorFlechas::Activa(TVistaMapaIG& v) {
  TRectIG r = v.Dc().Get_Rect();
  Pixel = TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  bool ok = false;
  try {
    ok = v.Pixel_a_Coord(Pixel, Coordenada_Cursor);
  } catch (...) {
    ok = false;
  }
  // A centre without a coordinate leaves the cursor inactive, and Pinta then draws nothing.
  Activo = ok ? 1 : 0;
}

void TCursorFlechas::Pinta(IDC& dc) {
  if (!Activo) return;
  TRectIG r = dc.Get_Rect();
  dc.Set_Pluma(TColorIG::Gris_Oscuro(), 1, PS_SOLID);
  dc.Pinta_Linea(r.left, Pixel.y, r.right, Pixel.y);
  dc.Pinta_Linea(Pixel.x, r.top, Pixel.x, r.bottom);
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  dc.Set_Brocha(TColorIG::Negro());
  dc.Pinta_Rectangulo(TRectIG(Pixel.x - 1, Pixel.y - 1, Pixel.x + 2, Pixel.y + 2));
}

bool TCursorFlechas::Mueve(TVistaMapaIG& v, int tecla) {
  switch (tecla) {
    case 0x25: Pixel.x -= 5; break;
    case 0x26: Pixel.y -= 5; break;
    case 0x27: Pixel.x += 5; break;
    case 0x28: Pixel.y += 5; break;
    default: return false;
  }
  TPuntoCoord c;
  try {
    // The pixel has already moved; where it has no coordinate, the last valid one is kept. The key
    // still counts as handled.
    if (v.Pixel_a_Coord(Pixel, c)) Coordenada_Cursor = c;
  } catch (...) {
  }
  return true;
}
