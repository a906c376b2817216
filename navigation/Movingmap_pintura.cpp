// The mobile on the map view: its icon turned to the direction of travel and
// its label, the newest part of its own track, the followed route and home,
// and the auxiliary lines (heading line and parallels, distance rings, turn
// circle, speed and acceleration arrows, target line, elastic line, wind
// arrow, the terrain look-ahead's collision mark). Also the fleet's status
// icon bands and the recent speed the view's automatic zoom reads.
//
// Between map repaints the live display moves the mobile as a sprite: the
// pixels under the icon are kept (TGrabador) and the lines are recorded, so
// that Borra puts the map back without repainting it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Angulos.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Idc_senderix.h"
#include "Movingmap.h"
#include "Plat_audio.h"
#include "Plat_folders.h"
#include "Registra.h"

namespace {

// Paints a mobile over the map and takes it off again. Pinta guards Pinta_Interno, which finds the
// position and heading, stores the screen point in Pixel_Pantalla and then draws track, icon and
// lines in a fixed order; the auxiliary painters start from that stored point, so it must be set
// first. In sprite mode the area under the icon is saved before drawing and the lines are
// recorded, and Borra undoes the two in reverse. The mobile's icon is loaded when the wanted name
// differs from the loaded one.
constexpr int kMedio_Sprite = 35;             // half size of the area kept under the icon
constexpr double kEdad_Sin_Fix = 600.0;       // seconds of silence of a fleet member
constexpr int kRadio_Seleccion = 15;

bool Sprite_Activo() { return config && !config->Pintar_en_BitmapBase.Valor(); }

// The screen angle of a course (radians clockwise from north) in a view
// rotated by r; a length along it is the pixel offset (cos a L, -sin a L).
double Angulo_Pantalla(double rumbo, double r) { return Complementario(rumbo) - r; }

// Screen y grows downwards, hence the minus. From (100, 100) with a = pi/2 and a length of 20 the
// result is (100, 80). A negative length steps backwards, which the acceleration arrows and the
// turn circle rely on.
TPointIG Avanza(const TPointIG& p, double a, double largo) {
  return TPointIG(int(p.x + std::cos(a) * largo), int(p.y - std::sin(a) * largo));
}

void Anota_Pintura(const DString& texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto.Texto(), true);
}

DString Carpeta_Internos() {
  TStringNomFitx f;
  f.Compone(plat::Program_Folder().c_str(), "symbols/internal");
  return f.Cadena;
}

using movingmap::Carpeta_Iconos;

void Cruces(IDC& dc, const TPointIG& p, TColorIG primero) {
  dc.Set_Pluma(primero, 7);
  dc.Pinta_Linea(p.x - 25, p.y, p.x + 25, p.y);
  dc.Pinta_Linea(p.x, p.y - 25, p.x, p.y + 25);
  dc.Set_Pluma(TColorIG::Blanco(), 3);
  dc.Pinta_Linea(p.x - 20, p.y, p.x + 20, p.y);
  dc.Pinta_Linea(p.x, p.y - 20, p.x, p.y + 20);
}

// Band b (0..2) of the status icon's rectangle.
TRectIG Banda(const TRectIG& r, int b) {
  // Integer division: a height of 50 gives three bands of 16 and leaves the last 2 rows untouched.
  const int h = (r.bottom - r.top) / 3;
  return TRectIG(r.left, r.top + b * h, r.right, r.top + (b + 1) * h);
}

void Pinta_Banda(IDC& dc, const TRectIG& banda, TColorIG color, const std::string& texto) {
  dc.Set_Pluma(color, 1);
  dc.Set_Brocha(color);
  dc.Pinta_Rectangulo(banda);
  dc.Set_Color_Fondo(color);
  dc.Set_Fuente("Arial", 11);
  dc.Set_Color_Texto(TColorIG::Negro());
  TRectIG r(banda.left + 1, banda.top, banda.right, banda.bottom - 1);
  dc.Escribe_Texto_Rect(texto.c_str(), r, DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

DString movingmap::Carpeta_Iconos() {
  DString v = config ? config->dir_icons__movingmap_2.Copia() : DString(".");
  // An empty value and "." both mean the program's own icon folder, and a missing configuration is
  // mapped to "." to end up here too. Received icon names are looked up in the folder this
  // returns.
  if (v.Es_Vacia() || v == ".") {
    TStringNomFitx f;
    f.Compone(plat::Program_Folder().c_str(), "symbols/movingmap");
    return f.Cadena;
  }
  return v;
}

// ---- status icon ----

void Icono_Estado_Movil(IDC& dc, const TRectIG& rect, const TDatosGPSActual& registro, int banda) {
  std::string texto;
  if (registro.Hay_Vario) texto += "V";
  if (registro.Diferencial) texto += "D";
  std::string dispositivo = registro.Textos[TEXTO_DISPOSITIVO].Texto();
  if (registro.Diferencial)
    std::transform(dispositivo.begin(), dispositivo.end(), dispositivo.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
  texto += dispositivo;
  // Cut before the satellite count is added, so the count is not lost: V, D and a device gps1 give
  // VDgp, and 9 satellites make it VDgp9.
  if (texto.size() > 4) texto.resize(4);
  TColorIG color;
  if (registro.Estado_Enlace == ENLACE_SIN_POSICION) {
    color = TColorIG::Rojo();
  } else if (registro.Estado_Enlace == ENLACE_CONECTANDO) {
    color = TColorIG::Blanco();
  } else {
    color = registro.Fix ? TColorIG::Verde() : TColorIG::Amarillo();
    if (registro.Satelites >= 0) texto += std::to_string(registro.Satelites);
  }
  Pinta_Banda(dc, Banda(rect, banda), color, texto);
}

void Icono_Estado_Texto(IDC& dc, const TRectIG& rect, const char* texto, const char* error) {
  const bool hay_error = error && *error;
  Pinta_Banda(dc, Banda(rect, 2), hay_error ? TColorIG::Rojo() : TColorIG::Cian(), texto ? texto : "");
}

// ---- directions ----

double TDatosMovilMovingMap::Rumbo_Icono() {
  // The delayed state comes first when there is one; Complementario turns its heading from a
  // mathematical angle into a course. Otherwise Rumbo_Proa is preferred to Rumbo, a negative value
  // meaning there is none.
  TEstadoTrack e;
  e.Peticion = ESTADO_RUMBO;
  if (Estado_Retardado(e, nullptr)) return Angulo_0_2Pi(Complementario(e.Rumbo));
  return Rumbo_Proa >= 0 ? Rumbo_Proa : Rumbo;
}

double TDatosMovilMovingMap::Rumbo_Linea_Proa() {
  // Unlike Rumbo_Icono this leaves Rumbo_Proa out, because Pinta_Linea_Proa draws that heading as
  // a separate dotted line.
  TEstadoTrack e;
  e.Peticion = ESTADO_RUMBO;
  if (Estado_Retardado(e, nullptr)) return Angulo_0_2Pi(Complementario(e.Rumbo));
  return Rumbo;
}

double TDatosMovilMovingMap::Velocidad_Reciente() {
  TThreadBlockElem bloqueo(&Cola, true);
  const int n = Cola.Num_Puntos();
  // Four legs need five points, n - 5 to n - 1. Legs of 20, 20, 30 and 30 m over 4 s give 25 m/s.
  // A time span near zero returns 0 instead of dividing.
  if (n <= 4) return 0.0;
  double metros = 0.0;
  for (int i = n - 4; i < n; ++i) {
    const double d = Cola.Punto(i - 1).Coord.Distancia(Cola.Punto(i).Coord, 1);
    if (d > 0) metros += d;
  }
  const double segundos = Cola.Punto(n - 1).Hora.Diferencia(Cola.Punto(n - 5).Hora).Seg;
  return segundos > 0.001 ? metros / segundos : 0.0;
}

// ---- painting ----

bool TDatosMovilMovingMap::Pinta(IDC_Senderix& dc, bool seleccionado, bool varios) {
  // Pinta_Interno raises etapa by reference as it goes, so the value survives an exception. At -1
  // nothing has been drawn and the caller gets false; from 0 on the failure is logged with its
  // stage and the mobile counts as painted.
  int etapa = -1;
  try {
    return Pinta_Interno(dc, seleccionado, varios, etapa);
  } catch (...) {
    // A recording left open would keep the context drawing into it.
    if (Lineas_Sprite.Get_HDC()) {
      dc.Set_ROP2(R2_COPYPEN);
      dc.Fin_Graba_Metafile(Lineas_Sprite);
    }
    if (etapa < 0) return false;
    DString texto("catch(...) en  TDatosMovilMovingMap::Pinta ");
    texto.Anade_Texto(" ").Anade_Entero(etapa);
    Anota_Pintura(texto);
    plat::Audio().Default_Beep();
    return true;
  }
}

bool TDatosMovilMovingMap::Pinta_Interno(IDC_Senderix& dc, bool seleccionado, bool varios, int& etapa) {
  Hora_Pintado = Ultimo_Punto().Hora;
  if (!Conectado || !Hay_Posicion || !Es_Visible()) return false;

  double d = Rumbo_Icono();
  TEstadoTrack estado;
  // Position and heading are asked for in one request so that they belong together. Without a
  // delayed state, d keeps the value from Rumbo_Icono.
  estado.Peticion = ESTADO_POSICION | ESTADO_RUMBO;
  TPuntoCoord c;
  if (Estado_Retardado(estado, nullptr)) {
    c = estado.Posicion;
    d = Angulo_0_2Pi(Complementario(estado.Rumbo));
  } else {
    Posicion_Actual(c, true, nullptr);
  }
  TPointIG p;
  if (!dc.Coord_a_Pixel(c, p)) return false;
  // In road mode the icon is drawn on the route when the mobile is slightly off it: at 12 m it
  // moves to Punto_Ruta, the projection left by Actualiza_Navegacion, and at 25 m it stays at its
  // own position.
  const int modo_carretera = config ? config->OffRoadOnRoadMode.Valor() : 0;
  if (modo_carretera != 0 && Ruta && Distancia_Transversal > 1 && Distancia_Transversal < 20) {
    TPointIG q;
    if (dc.Coord_a_Pixel(Punto_Ruta.Coord, q)) p = q;
  }
  Pixel_Pantalla[0] = p.x;
  Pixel_Pantalla[1] = p.y;

  etapa = 0;
  // Read once, so that a setting changed during the painting cannot open a recording without
  // closing it. The zone must be saved before home, route, track and icon are drawn, or Borra
  // would put them back with the map.
  const bool sprite = Sprite_Activo();
  if (sprite)
    Sprite.Guarda_Zona(dc, TRectIG(p.x - kMedio_Sprite, p.y - kMedio_Sprite, p.x + kMedio_Sprite,
                                   p.y + kMedio_Sprite));
  if (Casa) Casa->Pinta(dc, 0, -1);
  if (Ruta) Ruta->Pinta_Ruta(dc, 0, 0, std::max(0, int(Posicion_Ruta)), -1, true);
  etapa = 1;
  Pinta_Track_Propio(dc);
  if (Track_Extra && Track_Extra->Num_Puntos() > 0) Track_Extra->Pinta_Track(0, dc, 0, -1, nullptr, false, 0, true);
  etapa = 2;
  Pinta_Icono(p, dc, seleccionado, d, -dc.Rotacion(), varios);
  etapa = 3;

  // The lines: recorded in sprite mode (their erasing puts back what they
  // covered), drawn inverted when asked.
  if (sprite) dc.Inicia_Dibujo_XOR_En(Lineas_Sprite);
  dc.Set_Pluma(TColorIG::Negro(), 1);
  etapa = 4;
  const bool noche = config && config->Vision_Nocturna.Valor();
  const TColorIG aux = noche ? TColorIG::Blanco()
                             : TColorIG(uint32_t(config ? config->Color_Lineas_Aux_MovingMap.Valor() : 0));
  dc.Set_Pluma(aux, config ? config->Grosor_Lineas_Aux_MovingMap.Valor() : 1);
  dc.Set_Brocha(TColorIG::Ninguno());
  const bool invierte = config && config->Color_Lineas_Aux_MovingMap_Invert.Valor() != 0;
  if (invierte) dc.Set_ROP2(R2_NOTXORPEN);
  // The result is false when a variable ring already has the fixed ring's radius. In inverted mode
  // drawing the same circle twice would cancel it.
  if (Pinta_Anillos_Variables(dc)) Pinta_Anillo_Fijo(dc);
  etapa = 5;
  Pinta_Linea_Proa(dc);
  Pinta_Radio_Giro(dc);
  Pinta_Linea_Destino(dc);
  Pinta_Vectores(dc);
  etapa = 6;
  Pinta_Linea_Elastica(dc);
  etapa = 7;
  Pinta_Colision(dc);
  Pinta_Flecha_Viento(dc);
  etapa = 8;
  dc.Set_ROP2(R2_COPYPEN);
  if (sprite) dc.Fin_Dibujo_XOR_En(Lineas_Sprite);
  return true;
}

void TDatosMovilMovingMap::Pinta(IDC_Senderix& dc, int flags, int) {
  // Reuses the pixel of the last painting without converting the position again, so the circle
  // fits only the view that painting was made in.
  if (!(flags & 2) || !Conectado || !Hay_Posicion) return;
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  dc.Set_Brocha(TColorIG::Ninguno());
  dc.Pinta_Circunferencia_XY(Pixel_Pantalla[0], Pixel_Pantalla[1], kRadio_Seleccion);
}

void TDatosMovilMovingMap::Repinta(IDC_Senderix& dc, bool seleccionado, bool varios) {
  // The order matters. The map is restored first, then the track is drawn on it before Pinta saves
  // the area, so the new stretch belongs to the saved background and survives the next Borra.
  Borra(dc);
  Pinta_Track_Propio(dc);
  Pinta(dc, seleccionado, varios);
}

void TDatosMovilMovingMap::Borra(IDC_Senderix& dc) {
  if (!Sprite_Activo()) return;
  // The lines were drawn over the icon, so they are undone first; restoring the icon's area then
  // brings back the map below it.
  dc.Borra_Dibujo_XOR_En(Lineas_Sprite);
  Sprite.Restaura_Zona(dc);
  Sprite.Olvida();
}

// ---- icon and label ----

void TDatosMovilMovingMap::Carga_Iconos() {
  Angulo_Icono = 0;
  Icono_Movil.Libera();
  const DString defecto = config ? config->Nom_Bitmap_MovingMap.Copia() : DString("A1_red.bmp");
  if (Fichero_Icono.Es_Vacio() || Identificador.Es_Vacia()) Fichero_Icono = TStringNomFitx(defecto);
  // Noted before the path is completed and whether or not the file loads. Pinta_Icono compares
  // this name, so a missing file is not tried again at each painting.
  Nombre_Icono_Cargado = Fichero_Icono.Cadena;
  TStringNomFitx f = Fichero_Icono;
  if (f.Es_Vacio()) f = TStringNomFitx("arrow.bmp");
  if (!f.Es_Absoluto()) {
    TStringNomFitx completo;
    completo.Compone(Carpeta_Iconos().Texto(), f.Texto());
    f = completo;
  }
  f.Cambia_Extension("bmp");
  DString error;
  Icono_Movil.Lee(f.Texto(), error);
  if (Es_Edicion_Vuelo()) {
    TStringNomFitx c;
    c.Compone(Carpeta_Internos().Texto(), "colision.bmp");
    Icono_Colision.Lee(c.Texto(), error);
  }
}

bool TDatosMovilMovingMap::Pinta_Icono(const TPointIG& p, IDC_Senderix& dc, bool seleccionado, double d,
                                       double rotacion_negada, bool varios) {
  bool sin_fix = !Ultimo_Dato.Fix || Ultimo_Dato.Estado_Enlace == ENLACE_SIN_POSICION;
  if (!Es_Propio() && Edad_Ultimo_Punto().Seg > kEdad_Sin_Fix) sin_fix = true;

  DString buscado = config ? config->Nom_Bitmap_MovingMap.Copia() : DString("A1_red.bmp");
  if (!Fichero_Icono.Es_Vacio() && !Identificador.Es_Vacia()) buscado = Fichero_Icono.Cadena;
  // A remotely changed icon takes effect here: Aplica_Campo_Remoto only stores the name, and the
  // load happens at the next painting.
  if (!(buscado == Nombre_Icono_Cargado)) Carga_Iconos();

  if (Icono_Movil.Esta_Vacia()) {
    const TColorIG primero = sin_fix ? TColorIG::Rojo() : TColorIG::Negro();
    dc.Set_Brocha(TColorIG::Ninguno());
    Cruces(dc, p, primero);
    dc.Set_Pluma(primero, 1);
    dc.Pinta_Circunferencia(p, 25);
  } else {
    Calcula_Bitmap_Girado(d, rotacion_negada);
    Pinta_Bitmap(dc, p);
    if (sin_fix) Pinta_Simbolo_Interno(dc, p, "error.bmp");
  }

  std::string etiqueta;
  if (Es_Propio()) {
    if (varios) {
      etiqueta = "MyGPS";
      const DString nick = config ? config->GPRS_Sending_Nick.Copia() : DString();
      if (!nick.Es_Vacia()) etiqueta += std::string(":") + nick.Texto();
    }
  } else {
    etiqueta = Alias.Es_Vacia() ? Identificador.Texto() : Alias.Texto();
  }
  if (!etiqueta.empty()) {
    // 0.6 of the longer side puts the label a little beyond half the icon: 32 pixels at p.y = 300
    // give 321.
    const int mayor = Icono_Movil.Esta_Vacia() ? 0 : std::max(Icono_Movil.Ancho(), Icono_Movil.Alto());
    const int y = int(0.6 * mayor + 2.0 + p.y);
    if (seleccionado) {
      dc.Set_Fuente("Arial", 14 * dc.factor, 10);
      dc.Set_Color_Fondo(TColorIG::Amarillo());
    } else {
      dc.Set_Fuente("Arial", 13 * dc.factor);
      dc.Set_Color_Fondo(TColorIG::Blanco());
    }
    dc.Set_Modo_Fondo(OPAQUE);
    dc.Set_Color_Texto(TColorIG::Negro());
    dc.Set_Alineacion_Texto(TA_CENTER | TA_TOP);
    dc.Escribe_Texto(p.x, y, etiqueta.c_str());
    if (seleccionado && !Descripcion.Es_Vacia()) dc.Escribe_Texto(p.x, y + 12, Descripcion.Texto());
    dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
    dc.Set_Modo_Fondo(TRANSPARENT);
  }
  return sin_fix;
}

void TDatosMovilMovingMap::Calcula_Bitmap_Girado(double d, double rotacion_negada) {
  try {
    // The rotation arrives negated, so this adds it: a course of 1.0 rad in a view turned by 0.5
    // gives 1.5. The angle is stored only after Rota succeeds, and a failure lets the painting go
    // on.
    const double angulo = Gira_Icono ? d - rotacion_negada : 0.0;
    Icono_Movil.Rota(-angulo);
    Angulo_Icono = angulo;
  } catch (...) {
    Anota_Pintura(DString("Error girando icono, en TDatosMovilMovingMap::Calcula_Bitmap_Girado"));
  }
}

void TDatosMovilMovingMap::Pinta_Bitmap(IDC_Senderix& dc, const TPointIG& p) {
  const double escala = config ? config->Cursor_Size.Valor() : 1.0;
  const int w = int(escala * Icono_Movil.Ancho()) * dc.factor;
  const int h = int(escala * Icono_Movil.Alto()) * dc.factor;
  const TRectIG destino(p.x - w / 2, p.y - h / 2, p.x + w / 2, p.y + h / 2);
  Icono_Movil.Pinta(dc, destino, TRectIG(0, 0, Icono_Movil.Ancho(), Icono_Movil.Alto()));
}

void TDatosMovilMovingMap::Pinta_Simbolo_Interno(IDC_Senderix& dc, const TPointIG& p, const char* fichero) {
  TStringNomFitx f;
  f.Compone(Carpeta_Internos().Texto(), fichero);
  TDibIGyMask* s = Cache_Simbolos.Busca_o_Carga(f.Texto());
  if (!s || s->Esta_Vacia()) return;
  const int w = s->Ancho() * dc.factor, h = s->Alto() * dc.factor;
  s->Pinta(dc, TRectIG(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h), TRectIG(0, 0, s->Ancho(), s->Alto()));
}

// ---- own track ----

void TDatosMovilMovingMap::Pinta_Track_Propio(IDC_Senderix& dc) {
  if (!Es_Propio() || !Track || Track->Num_Puntos() == 0) return;
  TVolGPS& t = *Track;
  const int n = t.Num_Puntos();
  int s = t.Punto_Con_Datos_Anterior(n - 1);
  if (s < n - 2) ++s;
  if (!config || config->Usar_MultiColor_MovingMap.Valor()) {
    const int tramo = t.Punto_Con_Datos_Anterior(n - 1);
    // The first painting of a track keeps its colour; after that a new random one is taken
    // whenever the start of the current stretch changes.
    if (Track_Color_Variable != &t) {
      Track_Color_Variable = &t;
      Tramo_Color_Variable = tramo;
      Color_Variable = t.Color;
    } else if (Tramo_Color_Variable != tramo) {
      Tramo_Color_Variable = tramo;
      Color_Variable =
          TColorIG::TColorIG_RGB(uint8_t(Aleatorio(255)), uint8_t(Aleatorio(255)), uint8_t(Aleatorio(255)));
    }
    const TColorIG color = Color_Variable;
    t.Color = color;
    if (t.Existe_Punto(s) && t.Punto(s).Datos_Tramo) t.Punto(s).Datos_Tramo->Color = color.valor;
  } else {
    s = t.Ultimo_Pintado_Movil;
  }
  int g = s >= 0 ? t.Punto_Con_Datos_Anterior(s) : -1;
  if (s < 0 && g < 0) s = g = 0;
  if (g < 0) return;
  int ancho = t.Grosor;
  if (t.Existe_Punto(g) && t.Punto(g).Datos_Tramo && t.Punto(g).Datos_Tramo->Ancho >= 0)
    ancho = t.Punto(g).Datos_Tramo->Ancho;
  // One point back, so the new piece joins the part already drawn. In single-colour mode a
  // painting with 10 points stores 8, and the next one with 11 begins at 7. The minimum below
  // covers a track that has become shorter since.
  if (s > 0) --s;
  t.Pinta_Tramo_Incremental(g, std::min(s, n - 1), ancho, dc, nullptr, false);
  t.Ultimo_Pintado_Movil = n - 2;
}

// ---- auxiliary lines ----

bool TDatosMovilMovingMap::Pinta_Anillos_Variables(IDC_Senderix& dc) {
  if (!config || !config->Usar_Anillo_Variable.Valor()) return true;
  bool resultado = true;
  const int k = config->Numero_Anillos_Variable.Valor();
  const double R = config->Radio_Anillo_Variable.Valor();
  const double F = config->Radio_Anillo_Fijo.Valor();
  const TPointIG p(Pixel_Pantalla[0], Pixel_Pantalla[1]);
  for (int i = 1; i <= k; ++i) {
    const double radio = i * R * dc.Escala();
    if (radio > 1) dc.Pinta_Circunferencia(p, radio);
    // Rings of 500 m match a fixed ring of 1000 m at i = 2; a difference under 1 m counts as
    // equal.
    if (std::fabs(i * R - F) < 1) resultado = false;
  }
  return resultado;
}

void TDatosMovilMovingMap::Pinta_Anillo_Fijo(IDC_Senderix& dc) {
  const double F = config ? config->Radio_Anillo_Fijo.Valor() : 0.0;
  // Without a configuration F is 0, and this first test returns before config is dereferenced, so
  // the two conditions must stay in this order.
  if (F < 1 || !config->Usar_Anillo_Fijo.Valor()) return;
  dc.Pinta_Circunferencia_XY(Pixel_Pantalla[0], Pixel_Pantalla[1], F * dc.Escala());
}

void TDatosMovilMovingMap::Pinta_Linea_Proa(IDC_Senderix& dc) {
  if (!config || config->OffRoadOnRoadMode.Valor() != 0) return;
  const TPointIG p(Pixel_Pantalla[0], Pixel_Pantalla[1]);
  double L = config->Pixels_Linea_Proa.Valor();
  // A negative setting is a length in metres: -2000 at 0.05 pixels per metre gives 100 pixels. A
  // positive one is in pixels and does not change with the zoom.
  if (L < 0) L = -L * dc.Escala();
  const double a = Angulo_Pantalla(Rumbo_Linea_Proa(), dc.Rotacion());
  const double vx = std::cos(a) * L, vy = -std::sin(a) * L;
  const bool linea = config->Usar_Linea_Proa.Valor();
  if (linea) dc.Pinta_Linea(p.x, p.y, int(p.x + vx), int(p.y + vy));
  const double F = config->Radio_Anillo_Fijo.Valor();
  if (config->Usar_Anillo_Fijo.Valor() && config->Usar_Paralelas_Proa.Valor() && F > 0.5) {
    // The offset is at right angles to the heading line, F metres to each side: with the heading
    // up the screen, a = pi/2, it is purely horizontal.
    const int qx = int(std::cos(std::numbers::pi / 2 - a) * F * dc.Escala() + 0.5);
    const int qy = int(std::sin(std::numbers::pi / 2 - a) * F * dc.Escala() + 0.5);
    dc.Pinta_Linea(p.x + qx, p.y + qy, int(p.x + qx + vx), int(p.y + qy + vy));
    dc.Pinta_Linea(p.x - qx, p.y - qy, int(p.x - qx + vx), int(p.y - qy + vy));
  }
  if (Rumbo_Proa >= 0 && linea) {
    dc.Set_Pluma(TColorIG::Negro(), 1, PS_DOT);
    const TPointIG q = Avanza(p, Angulo_Pantalla(Rumbo_Proa, dc.Rotacion()), L);
    dc.Pinta_Segmento(p, q);
  }
}

void TDatosMovilMovingMap::Pinta_Radio_Giro(IDC_Senderix& dc) {
  if (!config || !config->Mostrar_Radio_Giro.Valor() || Velocidad <= 1) return;
  const double rho = Radio_Giro[0];
  if (std::fabs(rho) <= 0.0001) return;
  const double R = std::fabs(rho) * dc.Escala();
  if (R >= 10000) return;
  const TPointIG p(Pixel_Pantalla[0], Pixel_Pantalla[1]);
  const double b = Angulo_Pantalla(Rumbo, dc.Rotacion()) + std::numbers::pi / 2;
  // b points to the left of travel, and the minus sends a positive radius to the right: going up
  // the screen with rho = 100 at 0.5 pixels per metre, the centre lies 50 pixels to the right.
  const TPointIG centro = Avanza(p, b, -rho * dc.Escala());
  dc.Pinta_Circunferencia(centro, R);
  dc.Pinta_Circunferencia(centro, R - 1);
}

void TDatosMovilMovingMap::Pinta_Vectores(IDC_Senderix& dc) {
  if (!config || !config->Mostrar_Vectores_Vel_Accel.Valor()) return;
  const TPointIG p(Pixel_Pantalla[0], Pixel_Pantalla[1]);
  const double a = Angulo_Pantalla(Rumbo, dc.Rotacion());
  if (Velocidad > 2) {
    dc.Set_Pluma(TColorIG::Cian(), 2);
    dc.Pinta_Flecha(p, Avanza(p, a, Velocidad * 4), 8, false);
  }
  dc.Set_Pluma(TColorIG::Rojo(), 2);
  const double l = std::fabs(Acel_Longitudinal);
  // Scaled to 50 pixels per unit. Braking gives a negative length, so the arrow points backwards;
  // the lateral arrow points right when positive.
  if (l > 0.2 && l < 100000) dc.Pinta_Flecha(p, Avanza(p, a, Acel_Longitudinal * 50), 8, false);
  if (std::fabs(Acel_Lateral) > 0.2)
    dc.Pinta_Flecha(p, Avanza(p, a - std::numbers::pi / 2, Acel_Lateral * 50), 8, false);
}

void TDatosMovilMovingMap::Pinta_Linea_Destino(IDC_Senderix& dc) {
  if (!Destino) return;
  const TPointIG p(Pixel_Pantalla[0], Pixel_Pantalla[1]);
  TPointIG t;
  if (dc.Coord_a_Pixel(Destino->Coord, t)) {
    dc.Set_Pluma(TColorIG::Amarillo(), 4);
    dc.Pinta_Segmento(t, p);
    // Drawn over the wider yellow line, which remains as an edge. On a route Destino may be the
    // projected point, and the line then shows the way back to it.
    dc.Set_Pluma(Fuera_Ruta != 0 ? TColorIG::Rojo() : TColorIG::Negro(), 2);
    dc.Pinta_Segmento(t, p);
  }
  if (!Es_Edicion_Vuelo() || !Ruta) return;
  // The waypoint after the next one: at 2.4 the next is 3 and the arrow points to 4, which shows
  // the coming turn early.
  const int k = int(Posicion_Ruta) + 2;
  if (k < 0 || !Ruta->Existe_Baliza(k)) return;
  TPointIG q;
  if (!dc.Coord_a_Pixel(Ruta->Elem(k).Coord, q)) return;
  double vx = double(q.x) - p.x, vy = double(q.y) - p.y;
  const double largo = std::hypot(vx, vy);
  if (largo < 1e-9) return;
  if (largo > 20) {
    vx *= 20 / largo;
    vy *= 20 / largo;
  }
  dc.Set_Pluma(TColorIG::Gris_Oscuro(), 2);
  dc.Set_Brocha(TColorIG::Gris_Oscuro());
  dc.Pinta_Flecha(p, TPointIG(int(p.x + vx), int(p.y + vy)), 10, true);
  dc.Set_Brocha(TColorIG::Ninguno());
}

void TDatosMovilMovingMap::Pinta_Linea_Elastica(IDC_Senderix& dc) {
  if (!config || !config->Elastic_Line.Valor() || !Coord_Referencia.Es_Valida_Grados()) return;
  TPointIG r;
  if (!dc.Coord_a_Pixel(Coord_Referencia, r)) return;
  Pixel_Referencia[0] = r.x;
  Pixel_Referencia[1] = r.y;
  dc.Pinta_Segmento(TPointIG(Pixel_Pantalla[0], Pixel_Pantalla[1]), r);
}

void TDatosMovilMovingMap::Pinta_Flecha_Viento(IDC_Senderix& dc) {
  if (!Es_Edicion_Vuelo() || !config || !config->View_Wind_Arrow.Valor() || Vel_Viento <= 1) return;
  const TPointIG p(Pixel_Pantalla[0], Pixel_Pantalla[1]);
  const double a = Angulo_Pantalla(Dir_Viento, dc.Rotacion());
  const TPointIG p1 = Avanza(p, a, 20);
  // The arrow lies on the Dir_Viento side with its tip at p1, 20 pixels from the mobile, so it
  // points at the mobile. Its length is 16 pixels per unit of wind speed: 5 gives 80, with the
  // tail 100 pixels away.
  const TPointIG p2 = Avanza(p1, a, Vel_Viento * 16);
  dc.Set_Pluma(TColorIG::Negro(), 6);
  dc.Set_Brocha(TColorIG::Negro());
  dc.Pinta_Flecha(p2, p1, 16, true);
  dc.Set_Pluma(TColorIG::Cian(), 3);
  dc.Set_Brocha(TColorIG::Cian());
  dc.Pinta_Flecha(p2, p1, 16, true);
  dc.Set_Brocha(TColorIG::Ninguno());
}

// Shows the result of the last Calcula_Colision and computes nothing itself, so the mark keeps its
// map position until that runs again.
void TDatosMovilMovingMap::Pinta_Colision(IDC_Senderix& dc) {
  // Only where the last computation found an impact: otherwise the point is
  // stale or was never set.
  if (!Colision.Valido || Colision.Distancia_Impacto < 0) return;
  TPointIG p;
  if (!dc.Coord_a_Pixel(Colision.Punto_Impacto, p)) return;
  if (!Icono_Colision.Esta_Vacia()) {
    const int w = Icono_Colision.Ancho(), h = Icono_Colision.Alto();
    Icono_Colision.Pinta(dc, TRectIG(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h), TRectIG(0, 0, w, h));
    return;
  }
  Cruces(dc, p, TColorIG::Negro());
}
