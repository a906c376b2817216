// The small services of a map that others query: its information fields,
// memory and bit-depth estimates, rotation, the colour under a coordinate, the
// set-up after a picture loads, the two forms of the border polygon, the marks
// of the calibration points and the order of maps by file name.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "Balizas.h"

#include "Charts.h"
#include "Datums.h"
#include "Dib_formato.h"
#include "Dibmask_ig.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Plat_datafile.h"
#include "Valor_campo.h"

// The angle is that of the top edge, from pixel (0,0) to (Ancho,0), taken in projected units, or
// straight in degrees for projection type 1. The result is in radians: an edge with dx = 100 and
// dy = 100 gives about 0.785. Zero also stands for a corner that cannot be converted.
double TMapa::Angulo_Rotacion() const {
  TPuntoCoord a, b;
  if (!Pixel_a_Coordenada(vector2D(0, 0), a) || !Pixel_a_Coordenada(vector2D(Ancho, 0), b)) return 0;
  vector2D pa(a.Longitud, a.Latitud), pb(b.Longitud, b.Latitud);
  if (Proyeccion_Mapa.Tipo() != 1) {
    if (!Proyeccion_Mapa.Grados_a_XY(a, pa, datum_trabajo_) || !Proyeccion_Mapa.Grados_a_XY(b, pb, datum_trabajo_))
      return 0;
  }
  const double dx = pb.x - pa.x, dy = pb.y - pa.y;
  // Two ends that practically coincide give no direction, so the map counts as unrotated instead
  // of taking an angle from rounding noise.
  if (std::fabs(dx) <= 0.0001 && std::fabs(dy) <= 0.0001) return 0;
  return std::atan2(dy, dx);
}

// Gives bytes, from the best source at hand: a recorded figure, then the vector map's own count,
// then width by height by depth.
int64_t TMapa::Memoria_Imagen() {
  if (Esta_Vacio()) return 0;
  // A negative Uso_Memoria means that no figure is recorded; zero is a figure and is returned as
  // such.
  if (Uso_Memoria >= 0) return Uso_Memoria;
  if (Mapa_Vectorial) return Mapa_Vectorial->Memoria_Vectorial();
  int64_t bits = Bits_Pixel;
  const TStringNomFitx& n = Fichero_Imagen.Es_Vacio() ? Fichero : Fichero_Imagen;
  // Zero bits make the product below zero, so these three formats add nothing to the estimate,
  // whatever the picture's size.
  if (n.Es_Extension("ECW") || n.Es_Extension("SID") || n.Es_Extension("JP2"))
    bits = 0;
  else if (bits == 0)
    bits = 3;
  // 64 bits: a 40,000 x 40,000 picture of 24 bits needs 4.8 GB.
  const int64_t r = int64_t(Ancho) * int64_t(Alto) * bits / 8;
  return r < 0 ? 0 : r;
}

// Sources go from the surest to the costliest: the loaded picture, then the extension, and only
// then the header on disk.
void TMapa::Actualiza_Bits_Pixel() {
  if (Imagen) {
    Bits_Pixel = Imagen->Bits_Por_Pixel();
    return;
  }
  if (Fichero_Imagen.Es_Extension("JPG")) {
    Bits_Pixel = 24;
    return;
  }
  if (Fichero_Imagen.Es_Extension("GIF")) {
    Bits_Pixel = 8;
    return;
  }
  TStringNomFitx n;
  // If the header cannot be read, the earlier depth stays; it drops to 0 only when the file has no
  // name, is on a CD-ROM or does not exist.
  if (Nombre_Imagen(n) && !n.Es_CDROM() && n.Existe()) {
    int w = 0, h = 0, b = 0;
    if (TDibIGformat::Lee_Info(n.Cadena.Texto(), w, h, b)) Bits_Pixel = b;
    return;
  }
  Bits_Pixel = 0;
}

// 0xFFFFFF is returned for a missing picture, a failed conversion and a point outside, so a caller
// cannot tell these from a pixel that really is white.
uint32_t TMapa::Color_Pixel(const TPuntoCoord& c) const {
  vector2D p;
  if (!Imagen || !Coordenada_a_Pixel(c, p)) return 0xFFFFFF;
  const int x = int(p.x), y = int(p.y);
  // The height carries a sign, so the row limit needs its magnitude; a negative one would reject
  // every row.
  if (x < 0 || y < 0 || x >= Imagen->Ancho() || y >= std::abs(Imagen->Alto_Con_Signo())) return 0xFFFFFF;
  return Imagen->Get_Pixel(x, y).valor;
}

void TMapa::Tras_Cargar_Imagen() {
  if (!Imagen) return;
  Ancho = Imagen->Ancho();
  // A picture served by a large-image viewer has no header of its own: its
  // height is the viewer's (Alto() would read 0).
  Alto = std::abs(Imagen->Alto_Con_Signo());
  // Painting in bands helped old systems only; this platform draws pictures whole.
}

// A border already present is kept. Otherwise the whole picture becomes the border, so Ancho and
// Alto must be set first: 800 x 600 gives (0,0), (800,0), (800,600), (0,600). The coordinates are
// rebuilt in both cases.
void TMapa::Poligono_Pixel_Defecto() {
  if (Poligono_Pixel.empty())
    Poligono_Pixel = {{0, 0}, {double(Ancho), 0}, {double(Ancho), double(Alto)}, {0, double(Alto)}};
  Poligono_Pixel_a_Coords();
}

void TMapa::Poligono_Pixel_a_Coords() {
  // A map with a vector file, or one without a pixel border, keeps the coordinates it has.
  if (!Fichero_Vectorial.Es_Vacio() || Poligono_Pixel.empty()) return;
  Poligono_Coords.Puntos.Vacia();
  for (const vector2D& p : Poligono_Pixel) {
    TPuntoCoord c;
    if (!Pixel_a_Coordenada(p, c)) {
      // One corner that fails empties the whole border, since a polygon lacking a corner would
      // enclose a different area.
      Poligono_Coords.Puntos.Vacia();
      return;
    }
    c.Altitud = -1;
    Poligono_Coords.Anyade_Punto(c);
  }
  Poligono_Coords.Calcula_Limites();
  Poligono_Coords.Tipo_Polilinea = 6;
}

void TMapa::Poligono_Coords_a_Pixel() {
  if (Poligono_Coords.Num_Puntos() == 0) return;
  Poligono_Pixel.clear();
  for (int i = 0; i < Poligono_Coords.Num_Puntos(); ++i) {
    vector2D p(0, 0);
    // A point that fails becomes (0,0) instead of being skipped, so index i means the same corner
    // in both polygons.
    if (!Coordenada_a_Pixel(Poligono_Coords.Punto(i), p)) p = vector2D(0, 0);
    Poligono_Pixel.push_back(p);
  }
}

// Order is by byte value of the full name, so case counts: "Map" sorts before "map". It agrees
// with the equality below, which also looks at nothing but the name.
bool TMapa::operator<(const TMapa& o) const { return std::strcmp(Fichero.Cadena.Texto(), o.Fichero.Cadena.Texto()) < 0; }

bool TMapa::operator==(const TMapa& o) const {
  return std::strcmp(Fichero.Cadena.Texto(), o.Fichero.Cadena.Texto()) == 0;
}

// ---------------------------------------------------------------------------
namespace {

std::mutex cerrojo_marcas;
// Guarded by the mutex above. A null pointer means not loaded yet or failed to load.
std::unique_ptr<TDibIGyMask> marca_punto, marca_seleccion;

// Loads the marks once; while the point mark is missing it is tried again.
void Carga_Marcas() {
  std::lock_guard<std::mutex> l(cerrojo_marcas);
  // Only the point mark decides. Once it is loaded, a missing selection mark is not looked for
  // again.
  if (marca_punto && !marca_punto->Esta_Vacia()) return;
  auto carga = [](const char* nombre) {
    auto m = std::make_unique<TDibIGyMask>();
    const std::string f = plat::Find_Program_File(std::string("symbols/internal/") + nombre);
    DString error;
    if (f.empty() || !m->Lee(f.c_str(), error)) m.reset();
    return m;
  };
  marca_punto = carga("punto_cal.bmp");
  marca_seleccion = carga("punto_cal_select.bmp");
}

}  // namespace

// With en_coordenada the mark goes to the point's own coordinate; without it, to where the present
// calibration puts its pixel. The gap between the two shows the calibration error at that point.
void TMapa::Pinta_Punto_Calibracion(IDC_Senderix& dc, int indice, bool en_coordenada) {
  if (!Puntos.Hay(indice)) return;
  const TPuntoUnion& p = Puntos.Punto(indice);
  // Pixels below -0.5 on either axis count as not placed; the half pixel leaves room for rounding
  // around zero.
  if (p.Pixel.x < -0.5 || p.Pixel.y < -0.5) return;
  TPointIG d;
  TPuntoCoord c;
  if (en_coordenada)
    c = p.Coordenada_Trabajo.Coord_Grados();
  else if (!Pixel_a_Coordenada(p.Pixel, c))
    return;
  if (!dc.Coord_a_Pixel(c, d)) return;
  Carga_Marcas();
  TDibIGyMask* marca = nullptr;
  {
    std::lock_guard<std::mutex> l(cerrojo_marcas);
    // The selected point falls back on the ordinary mark when the selection picture did not load.
    marca = indice == Punto_Seleccionado && marca_seleccion ? marca_seleccion.get() : marca_punto.get();
  }
  if (marca && !marca->Esta_Vacia()) {
    const int w = marca->Ancho(), h = marca->Alto();
    dc.Set_Color_Fondo(marca->Color_Transparente());
    marca->Pinta(dc, TRectIG(d.x - w / 2, d.y - h / 2, d.x + w / 2, d.y + h / 2), TRectIG(0, 0, w, h));
  }
  dc.Set_Fuente("Arial", 25, FW_BOLD);
  dc.Set_Modo_Fondo(TRANSPARENT);
  DString numero;
  // Numbers shown start at 1 while indices start at 0. The number is drawn even when no mark
  // picture could be loaded.
  numero.Formatea("%d", indice + 1);
  dc.Escribe_Texto(d.x + 17, d.y - 10, numero.Texto());
}

// ---------------------------------------------------------------------------
bool TMapa::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  try {
    v.Texto.Vacia();
    v.valor = 0;
    switch (id) {
      case 801: v.Texto = Fichero.Cadena; break;
      case 802: v.Texto = Fichero.Nombre(); break;
      case 805: v.Pon_Valor(Metros_Pixel()); break;
      case 806: v.Pon_Valor(Mapa_Activo ? 1 : 0); break;
      case 807: v.Texto.Formatea("%.1f Mb", double(Memoria_Usada(false)) / 1048576.0); break;
      case 808: v.Texto = "NULL"; break;
      case 809: v.Texto = "!!!"; break;
      case 810: v.Texto = Fichero_Imagen.Cadena; break;
      case 811:
        v.Texto = Esta_Vacio()       ? Idioma_Mapas.Texto(143)
                  : Mapa_Vectorial ? Idioma_Mapas.Texto(229)
                                   : Idioma_Mapas.Texto(228);
        break;
      case 812:
        v.Texto = Proyeccion_Mapa.Texto_Descripcion();
        // This points into the map itself, so v.Data must not be used after the map is gone.
        v.Data = &Proyeccion_Mapa;
        break;
      case 813: v.Texto.Formatea("%d x %d", Ancho, Alto); break;
      case 814:
        if (Imagen) v.Texto.Formatea("%d", Imagen->Bits_Por_Pixel());
        break;
      case 815: {
        const double p = Pixeles_Metro();
        // Without a usable scale the text stays empty, which also avoids dividing by zero. At 0.5
        // pixels per metre, 4000 pixels give 8000 m.
        if (p > 0.00001) {
          const int d = v.Texto.Decimales() > 0 ? v.Texto.Decimales() : 1;
          v.Texto.Formatea("%.*fm x %.*fm", d, Ancho / p, d, Alto / p);
        }
        break;
      }
      case 816: {
        // A vector map's own datum takes precedence over the field of this class.
        const int d = Mapa_Vectorial ? int(Mapa_Vectorial->Datum) : Datum;
        if (Lista_Datums.Es_Indice(d)) v.Texto = Lista_Datums.Nombre_Datum(d);
        break;
      }
      case 817: v.Pon_Valor(Puntos.Num()); break;
      case 818: v.Pon_Valor(1.0); break;
      case 819:
      case 821:
      case 822:
      case 835:
      case 837:
        // Only a vector map can answer these; for the rest the result is false with an empty text.
        return Mapa_Vectorial && Mapa_Vectorial->Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
      case 825:
        v.Texto = !Imagen ? "--" : Imagen->Alto_Con_Signo() < 0 ? Idioma_Mapas.Texto(231) : Idioma_Mapas.Texto(230);
        break;
      case 826: v.Texto = Fichero.Directorio(); break;
      case 827:
        v.Pon_Valor(Color_Transparente);
        // -1 stands for no transparent colour. Returning here keeps the common formatter below
        // from handling this text.
        if (Color_Transparente == -1) {
          v.Texto = Idioma_DorodEDE.Texto(163);
          return true;
        }
        break;
      case 828: v.Pon_Valor(Periodo_Recarga); break;
      case 830: v.Pon_Valor(Tolerancia_Transparente); break;
      case 833:
      case 834: {
        const float z = id == 833 ? Min_Zoom : Max_Zoom;
        // A limit this close to zero counts as unset: the text is filled in, yet the result is
        // false.
        if (z < 0.0001f) {
          v.Texto = Idioma_DorodEDE.Texto(143);
          return false;
        }
        v.Pon_Valor(z);
        break;
      }
      case 836: {
        const double a = Angulo_Rotacion();
        v.Pon_Valor(a);
        // The constant is 1/pi, so 0.785398 radians reads 45.000. The numeric value handed over
        // stays in radians.
        v.Texto.Formatea("%.3f\xC2\xBA", a * 180 * 0.3183098861837907);
        return true;
      }
      default: v.Texto = "Internal Error"; return false;
    }
    Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
    return true;
  } catch (...) {
    v.Texto = "Undef. error in TMapa::Retorna_Val_Campo_Global";
    return false;
  }
}
