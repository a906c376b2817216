/*
 * Builds and draws the ground of the 3D view and paints the viewer's 2D maps into the texture laid
 * over it. Asigna_Visor saves the 2D view and scale that the texture drawing uses later, so it
 * comes before Regenera, which empties the old lists, cuts the reliefs into quads or triangles and
 * makes one texture for the area. Drawing, height queries and the track update go to the layers
 * once these exist, and otherwise to the classic lists. Classic quads and triangles meet in
 * Pinta_Cara, which colours them and finds their texture pixels through the calibration of the
 * texture.
 */
#include "Modelo_visor_3d.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Charts.h"
#include "Dem.h"
#include "Dem_quad_proy.h"
#include "Dib_ig.h"
#include "Idc_3d_coords.h"
#include "Modelo_3d_comun.h"
#include "Monitor_proc.h"
#include "Proyeccion.h"
#include "Capas_3d.h"
#include "Relieve.h"
#include "Visor_senderix.h"

namespace {

// The steady clock has no fixed origin, so only the difference between two readings means
// anything; a change of the system time does not disturb it.
int64_t Milisegundos() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The viewer's own projection, or the saved view's when it has none.
const TProyeccion& Proyeccion_Visor(TVisor_Senderix& visor, const TVistaIDVare& vista) {
  // The reference still belongs to the viewer or to vista, so a caller that needs another metric
  // flag copies the projection first.
  const TProyeccion* p = visor.Dc ? visor.Dc->Get_Proyeccion() : nullptr;
  return p ? *p : vista.Proyeccion;
}

// The smallest Ttex / 2^k not below the need (Ttex itself when need is Ttex or
// more): a need of exactly half a side takes that half.
int Lado_Textura(int maximo, int necesario) {
  // With a maximum of 2048 and a need of 700, the side halves once to 1024 and stops there,
  // because 700 is more than 512. A need of zero or less runs down to 1, so callers set their own
  // lower limit.
  int lado = maximo;
  while (lado > 1 && necesario <= lado / 2) lado /= 2;
  return lado;
}

}  // namespace

void TEstadisticaTexturas::Suma(const TTexturaIG& t) {
  // An invalid texture adds to none of the totals, which keeps Residentes from exceeding Num.
  if (!t.Es_Valida()) return;
  ++Num;
  if (t.Residente()) ++Residentes;
  Memoria += t.Memoria();
}

// ---------------------------------------------------------------------------

TModeloVisor3D_Base::TModeloVisor3D_Base() = default;

TModeloVisor3D_Base::~TModeloVisor3D_Base() = default;

namespace {

// The reliefs under the maps of a texture. With [Mapa] Dems_as_Maps a relief
// with a relief map draws among the maps; one without (a grid too large for
// a picture, a float grid) draws as lit triangles, as the 2D view draws it,
// else the ground under it would carry only the surface colour.
void Pinta_Relieves_Textura(TVisor_Senderix& visor, IDC_Senderix& dc) {
  if (!modelo3d::Dems_Como_Mapas()) {
    visor.Pinta_Grid_Relieves(dc, nullptr);
    return;
  }
  VectorP<TRelieve>& l = visor.Relieves.Activa();
  // Goes from the last index down to the first, so where reliefs overlap the one with the lower
  // index is painted later and stays on top. The indices may have gaps, hence the Existe test.
  for (int i = l.Primer_Indice() + l.Num_Elems() - 1; i >= l.Primer_Indice(); --i) {
    if (!l.Existe(i)) continue;
    TRelieve& r = l.Elem(i);
    // The lock lasts for one turn of the loop, so one relief is held at a time and not the whole
    // set.
    TThreadBlockElem cerrojo(&r, false);
    // A relief map's grid answers nothing here (its map draws it).
    r.Pinta_DEM(dc, 1);
  }
}

}  // namespace

// Paints into a square bitmap, copies that into the DIB of textura and lets Create finish the
// texture. True with textura untouched means there was nothing to paint or the area has no size;
// false comes with a text in error. The variable tr marks the step reached and goes into that text
// when something throws, since no exception leaves this method.
bool TModeloVisor3D_Base::Crea_Textura_Chart(IDC_3D_Coords& contexto, TTexturaCoords& textura,
                                             const TRectangulo2D& area, bool inmediata, TVisor_Senderix& visor,
                                             TMonitorProc* monitor, DString& error, DString* tiempos) {
  int tr = 10;
  try {
    // Cleared before the early returns, so the retry time of an earlier texture does not survive a
    // call that draws nothing.
    hora_reintento = TTempsUTC();
    const int64_t t0 = Milisegundos();
    if (!visor.Charts.Hay_Pintura()) return true;
    tr = 20;
    const double ppm = visor.Charts.Resolucion_Maxima();
    const double w = area.xDer - area.xIzq, h = area.ySup - area.yInf;
    const double m = std::max(std::fabs(w), std::fabs(h));
    // Written as a negation so that a NaN width is turned away too, as it would fail a plain test
    // for zero or less.
    if (!(m > 0)) return true;
    const int ttex = contexto.Tamanyo_Max_Textura();
    // The cap at 1e9 comes before the cast, because converting a double beyond the range of int is
    // undefined.
    int necesario = int(std::min(m * ppm, 1e9));
    // A vector map asks for the largest side, whatever the pixel density gives.
    if (visor.Charts.Hay_Mapa_Vectorial()) necesario = ttex;
    necesario = std::max(necesario, 32);
    tr = 30;
    const int lado = Lado_Textura(ttex, necesario);
    // Pixels per metre really obtained. An area of 500 m at 0.5 pixels per metre needs 250 pixels,
    // takes a side of 256 and ends with 0.512.
    const double res = lado / m;
    // Marks a texture clearly coarser than its maps, with some tolerance. For maps of 2 pixels per
    // metre, 1.5 gives 1.95 and counts as reduced, while 1.6 gives 2.08 and does not.
    const bool corta = res * 1.3 < ppm;
    tr = 40;
    TImagenIG imagen;
    if (!imagen.Crea(lado, lado)) {
      error = "Crea_Textura_Chart >> Memory error creating DDB bitmap";
      return false;
    }
    tr = 50;
    const int64_t t1 = Milisegundos();
    IDC_Senderix dc;
    TCanvasIG canvas(imagen.Get_HDC());
    dc.Set_Canvas(&canvas);
    dc.Set_Vista(vista_2d);
    TProyeccion proyeccion;
    // A copy, since the metric flag may change on the next line and the viewer's own projection
    // must stay as it is.
    proyeccion.Copia(&Proyeccion_Visor(visor, vista_2d));
    if (!vista_2d.Proyeccion.Es_Metrico()) proyeccion.Asigna_Metrico(0);
    dc.Set_Proyeccion(proyeccion);
    dc.Pon_Escala(escala_2d);
    dc.Pon_Rect(TRectIG(0, 0, lado, lado));
    if (dc.W.m[4] > 0) dc.W.m[4] = -dc.W.m[4];  // north up in the picture
    dc.Calcula_Transformacion();
    tr = 60;
    // The area is in metres but the drawing projection may not be metric, so a second copy, forced
    // to metric, turns the middle of the area into geographic coordinates.
    TProyeccion metrica;
    metrica.Copia(&Proyeccion_Visor(visor, vista_2d));
    metrica.Asigna_Metrico(1);
    TPuntoCoord centro;
    if (!metrica.XY_a_Grados(vector2D((area.xIzq + area.xDer) / 2, (area.ySup + area.yInf) / 2), centro, -1)) {
      error = "CreateTextChart>>undef error  tr=60";
      return false;
    }
    // At this scale the longer side of the area fills the picture exactly; along the shorter side
    // the picture reaches beyond the area.
    dc.Zoom_Escala_Centro(centro, res);
    tr = 70;
    const int64_t t2 = Milisegundos();
    const TColorIG fondo = modelo3d::Color_Superficie();
    dc.Set_Pluma(fondo, 1);
    dc.Set_Brocha(fondo);
    // Goes one pixel past each edge, so the outline falls outside and the whole picture starts in
    // the ground colour.
    dc.Pinta_Rectangulo(TRectIG(-1, -1, lado + 1, lado + 1));
    double completado = 1.0;
    if (!monitor || !monitor->Cancelado()) {
      tr = 75;
      // The world background under the maps: the ground away from them is
      // the globe's picture, not the bare surface colour.
      if (TMapa* mundo = visor.Charts.Mapa_Globo.get()) {
        // The background's error text stays in this local string and does not reach the caller as
        // a failure of the texture.
        DString e;
        mundo->Pinta_Mapa(dc, e, false, true, monitor, nullptr, 2);
      }
      tr = 80;
      // The reliefs go over the world background and under the maps, so this order of the three
      // calls decides what remains visible.
      Pinta_Relieves_Textura(visor, dc);
      tr = 90;
      TParamsSubTDib params;
      params.monitor = monitor;
      visor.Charts.Pinta_Mapas(dc, false, false, monitor, true, false, false, 2, &params);
      for (int i = 0; i < visor.Charts.Num_Mapas(); ++i)
        completado = std::min(completado, visor.Charts.Mapa(i).Completado_1);
    }
    // The least complete map decides: with 1.0, 0.6 and 0.95 the value is 0.6 and a retry time a
    // little ahead of now is set. The margin below 1 absorbs rounding.
    if (completado < 0.999) {
      hora_reintento.Pon_Ahora();
      hora_reintento.Suma(TDifTemps(5));
    }
    tr = 100;
    const int64_t t3 = Milisegundos();
    textura.Imagen = std::make_unique<TDibIG>();
    if (!textura.Imagen->Lee_Bitmap(imagen.bitmap, modelo3d::Texturas_24(), true)) {
      textura.Imagen.reset();
      error = "Crea_Textura_Chart >> Memory error creating DDB bitmap";
      return false;
    }
    tr = 110;
    const int64_t t4 = Milisegundos();
    const bool ok = textura.Create(contexto, dc, inmediata, error);
    tr = 190;
    if (ok) {
      textura.Resolucion = res;
      textura.Resolucion_Reducida = corta;
      if (tiempos) {
        const int64_t t5 = Milisegundos();
        // In milliseconds: ta covers the sizing and the bitmap, tb the view and projection, tc the
        // painting, td the copy into the DIB and te the making of the texture.
        const int64_t partes[5] = {t1 - t0, t2 - t1, t3 - t2, t4 - t3, t5 - t4};
        const char* nombres[5] = {"ta=", "tb=", "tc=", "td=", "te="};
        for (int i = 0; i < 5; ++i) {
          tiempos->Anade_Texto(nombres[i]).Anade_Entero(int(partes[i])).Anade_Texto("\r\n");
        }
      }
    }
    tr = 1000;
    return ok;
  } catch (...) {
    error = "CreateTextChart>>undef error ";
    error.Anade_Texto(" tr=").Anade_Entero(tr);
    return false;
  }
}

// ---------------------------------------------------------------------------

TModeloVisor3D::TModeloVisor3D(TProyeccion* proyeccion_espacio)
    : capas(std::make_unique<TQuadsCapaTotal>(proyeccion_espacio)) {}

// Defined here because the header only declares TQuadsCapaTotal, and unique_ptr needs the complete
// type to delete it.
TModeloVisor3D::~TModeloVisor3D() {
  capas.reset();
  textura.Libera();
}

bool TModeloVisor3D::Capas_Creadas() const { return capas && capas->creada; }

int TModeloVisor3D::Num_Elementos() { return Capas_Creadas() ? capas->Num_Quads() : num_elementos; }

// The viewer is not owned. Null detaches it and leaves the saved view alone; a viewer without a
// drawing context keeps the earlier view and scale, which still go to the layers, so both models
// hold the same ones.
void TModeloVisor3D::Asigna_Visor(TVisor_Senderix* v) {
  visor = v;
  if (!visor) return;
  if (visor->Dc) {
    visor->Dc->Get_Vista(vista_2d);
    escala_2d = visor->Dc->Escala();
  }
  capas->regen_pendiente = false;
  modelo3d::Copia_Vista(capas->vista_2d, vista_2d);
  capas->escala_2d = escala_2d;
}

void TModeloVisor3D::Inicia_Escala_Colores() {
  // Both scales get the same colours and range, so an altitude looks alike in the classic model
  // and in the layers.
  for (TColorVariableParams* e : {&escala_colores, &capas->escala_colores}) {
    e->Pon_Colores_Defecto();
    e->Set_Rango(0, 4000);
  }
}

// Rebuilds the classic model from nothing. The lists and the count are emptied before the early
// return, so with no viewer, or with neither maps nor reliefs, they stay empty.
void TModeloVisor3D::Regenera(IDC_3D_Coords& contexto, const TRectCoord& area, bool inmediata) {
  zona = area;
  zona.Normaliza();
  capas->Vaciate();
  Inicia_Escala_Colores();
  quads.Vacia();
  dems.Vacia();
  triangulos.Vacia();
  paredes.Vacia();
  colores_relieves.clear();
  num_elementos = 0;
  if (!visor || (!visor->Charts.Hay_Pintura() && visor->Relieves.Num_Relieves() == 0)) return;
  TColorIG color = modelo3d::Color_Superficie();
  TRelieves& relieves = visor->Relieves;
  const int n = relieves.Num_Relieves();
  // The triangle budget is shared evenly by integer division: 100000 among 3 reliefs gives 33333
  // to each. Without reliefs the division is skipped and the maps alone can still get a texture.
  int presupuesto = modelo3d::Numero_Triangulos_DEM();
  if (n > 0) presupuesto /= n;
  for (int i = 0; i < n; ++i) {
    if (n > 1) color = TColorIG::Siguiente_Color();
    colores_relieves.push_back(color);
    Crea_Quads_Relieve(contexto, relieves.Relieve(i), color, presupuesto);
  }
  num_elementos = triangulos.Num_Elems() + quads.Num_Elems() + paredes.Num_Elems();
  textura.Libera();
  // The result is not needed here: without a valid texture Pinta_Cara falls back to plain colours.
  Crea_Textura_Zona(contexto, inmediata);
}

// A relief with a grid fills quads and paredes, and its DEM passes to dems, which owns it and
// serves Altura. One that gives no quads is cut from its tin into triangulos. False therefore
// means that no DEM was kept, not that nothing was added.
bool TModeloVisor3D::Crea_Quads_Relieve(IDC_3D_Coords& contexto, TRelieve& relieve, TColorIG color,
                                        int presupuesto) {
  auto dem = std::make_unique<Tdem>(nullptr, nullptr);
  const TProyeccion* p = contexto.Proyeccion_Vista;
  if (p && relieve.Crea_Quads(quads, zona, paredes, *p, int(color.valor), *dem, presupuesto)) {
    dems.Inserta(dem.release());
    return true;
  }
  if (relieve.tin && p) relieve.tin->Recorta(triangulos, zona, paredes, *p);
  return false;
}

// Same steps as Crea_Textura_Chart, but over the geographic zona, at the current resolution of the
// maps instead of the maximum, and with no monitor or retry time. A need below 32 pixels gives no
// texture here, where the other method raises it to 32.
bool TModeloVisor3D::Crea_Textura_Zona(IDC_3D_Coords& contexto, bool inmediata) {
  if (!visor || !visor->Charts.Hay_Pintura() || !zona.Valido) return false;
  const double w = zona.Ancho_Metros(), h = zona.Alto_Metros();
  const double m = std::max(w, h);
  if (!(m > 0)) return false;
  const double ppm = visor->Charts.Resolucion_Actual();
  const int ttex = contexto.Tamanyo_Max_Textura();
  int necesario = int(std::min(m * ppm, 1e9));
  if (visor->Charts.Hay_Mapa_Vectorial()) necesario = ttex;
  if (necesario < 32) return false;
  const int lado = Lado_Textura(ttex, necesario);
  const double res = lado / m;
  TImagenIG imagen;
  if (!imagen.Crea(lado, lado)) return false;
  IDC_Senderix dc;
  TCanvasIG canvas(imagen.Get_HDC());
  dc.Set_Canvas(&canvas);
  dc.Set_Vista(vista_2d);
  // A map picture is drawn in the map's projection, never the earth-centred one of space mode.
  if (contexto.Proyeccion_Modelo) dc.Set_Proyeccion(*contexto.Proyeccion_Modelo);
  dc.Pon_Escala(escala_2d);
  dc.Pon_Rect(TRectIG(0, 0, lado, lado));
  if (dc.W.m[4] > 0) dc.W.m[4] = -dc.W.m[4];
  dc.Calcula_Transformacion();
  TPuntoCoord centro;
  if (!zona.Centro(centro)) return false;
  dc.Zoom_Escala_Centro(centro, res);
  const TColorIG fondo = modelo3d::Color_Superficie();
  dc.Set_Pluma(fondo, 1);
  dc.Set_Brocha(fondo);
  dc.Pinta_Rectangulo(TRectIG(-1, -1, lado + 1, lado + 1));
  Pinta_Relieves_Textura(*visor, dc);
  visor->Charts.Pinta_Mapas(dc, false, false, nullptr, true, false, false, 2, nullptr);
  textura.Imagen = std::make_unique<TDibIG>();
  if (!textura.Imagen->Lee_Bitmap(imagen.bitmap, false, true)) {
    textura.Imagen.reset();
    return false;
  }
  DString error;
  if (!textura.Create(contexto, dc, inmediata, error)) return false;
  textura.Resolucion = res;
  textura.Resolucion_Reducida = res * 1.3 < ppm;
  return true;
}

// ---------------------------------------------------------------------------
// Drawing

void TModeloVisor3D::Pinta(IDC_3D_Coords& contexto) {
  // In space mode the terrain disappears above this camera altitude, the layers included.
  if (contexto.Altitud_Camara() > 500000 && modelo3d::Espacio()) return;
  contexto.Grosor_Linea(1);
  if (Capas_Creadas()) {
    capas->Pinta(contexto);
    if (modelo3d::Modo_Render() != 3 && modelo3d::Paredes()) capas->Pinta_Paredes(contexto);
    return;
  }
  for (int i = 0; i < triangulos.Num_Elems(); ++i) Pinta_Triangulo(contexto, triangulos.Elem(i));
  for (int i = 0; i < quads.Num_Elems(); ++i) {
    // A quad that throws is skipped, so the rest of the ground still appears in this frame.
    try {
      Pinta_Quad(contexto, quads.Elem(i));
    } catch (...) {
    }
  }
  Pinta_Base(contexto);
  if (modelo3d::Modo_Render() != 3 && modelo3d::Paredes())
    for (int i = 0; i < paredes.Num_Elems(); ++i) paredes.Elem(i).Pinta(contexto);
}

// The corners were projected when the quad was cut, so unlike the triangles they need no
// conversion at each draw.
void TModeloVisor3D::Pinta_Quad(IDC_3D_Coords& contexto, TQuadProy& quad) {
  vector3D puntos[4], normales[4];
  for (int k = 0; k < 4; ++k) {
    puntos[k] = quad.Esquinas[k].Punto;
    normales[k] = quad.Esquinas[k].Normal;
  }
  Pinta_Cara(contexto, 4, puntos, normales, quad.Normal);
}

void TModeloVisor3D::Pinta_Triangulo(IDC_3D_Coords& contexto, TTriangulo& t) {
  vector3D puntos[3], normales[3];
  for (int k = 0; k < 3; ++k) {
    TPuntoCoord c;
    // Triangle vertices are kept in UTM; if one cannot be converted the whole triangle is left
    // out.
    if (!c.Asigna_UTM(t.Vertices[k]) || !contexto.Coord_a_3D(c, puntos[k])) return;
    normales[k] = t.Normales[k];
  }
  vector3D normal(0, 0, 1);
  t.Normal(normal);
  Pinta_Cara(contexto, 3, puntos, normales, normal);
}

// Modes 2 and 4 start from the surface colour, mode 1 from the altitude scale and the others from
// white. With lights on, smooth shading lights each corner with its own normal, while flat shading
// lights only the first colour, with the normal of the face.
void TModeloVisor3D::Colorea_Cara(IDC_3D_Coords& contexto, int n, const vector3D* puntos, const vector3D* normales,
                                  const vector3D& normal_cara, TColorIG* colores) {
  const int modo = modelo3d::Modo_Render();
  const TColorIG base = (modo == 2 || modo == 4) ? modelo3d::Color_Superficie() : TColorIG::Blanco();
  for (int k = 0; k < n; ++k) colores[k] = base;
  if (modo == 1) {
    // Altitude colours differ from corner to corner and need smooth shading, so mode 1 switches
    // the setting on for good, not just for this face.
    if (!modelo3d::Modo_Shade()) modelo3d::Activa_Modo_Shade();
    for (int k = 0; k < n; ++k) colores[k] = escala_colores.Get_Color(puntos[k].z);
  }
  if (modelo3d::Luces()) {
    if (modelo3d::Modo_Shade()) {
      for (int k = 0; k < n; ++k) contexto.Color_Luz(colores[k], normales[k], false);
    } else {
      contexto.Color_Luz(colores[0], normal_cara, false);
    }
  }
}

// The local arrays hold four corners, so n must not exceed 4. Modes 4 and 5 are drawn as 2 and 0,
// followed by a second pass with black outlines.
void TModeloVisor3D::Pinta_Cara(IDC_3D_Coords& contexto, int n, const vector3D* puntos, const vector3D* normales,
                                const vector3D& normal_cara) {
  TColorIG colores[4];
  Colorea_Cara(contexto, n, puntos, normales, normal_cara, colores);
  int modo = modelo3d::Modo_Render();
  const bool lineas = modo == 4 || modo == 5;
  if (modo == 4) modo = 2;
  if (modo == 5) modo = 0;
  // The face takes pixels of the texture's picture.
  vector2D pixeles[4];
  const bool con_textura = modo == 0 && textura.Textura.Es_Valida() && textura.Calibracion;
  if (con_textura)
    for (int k = 0; k < n; ++k)
      pixeles[k] = textura.Calibracion->Proyeccion_a_Pixel(vector2D(puntos[k].x, puntos[k].y));
  const bool suave = modelo3d::Modo_Shade();
  contexto.Pinta_Cara(n, puntos, con_textura ? pixeles : nullptr, textura.Textura,
                      con_textura ? 0 : (modo == 3 ? 3 : 1), colores, suave, nullptr);
  if (lineas) {
    vector3D alzados[4];
    // Lifted by one unit so the lines do not compete with the face at equal depth.
    for (int k = 0; k < n; ++k) alzados[k] = vector3D(puntos[k].x, puntos[k].y, puntos[k].z + 1.0);
    TColorIG negros[4] = {TColorIG::Negro(), TColorIG::Negro(), TColorIG::Negro(), TColorIG::Negro()};
    contexto.Asigna_Color(TColorIG::Negro());
    contexto.Pinta_Cara(n, alzados, nullptr, textura.Textura, 3, negros, false, nullptr);
  }
}

// With maps but no relief there are no faces to carry the picture, so it is laid as one rectangle
// between the corners of the texture. If a corner cannot be placed, nothing is drawn.
void TModeloVisor3D::Pinta_Base(IDC_3D_Coords& contexto) {
  if (!textura.Calibracion || quads.Num_Elems() > 0 || triangulos.Num_Elems() > 0) return;
  const TRectCoord& r = textura.Rect_Coord;
  if (!r.Valido) return;
  TPuntoCoord a, b;
  r.Esquina_1(a);
  r.Esquina2.Coord_Grados(b);
  const TPuntoCoord esquinas[4] = {TPuntoCoord(a.Longitud, a.Latitud), TPuntoCoord(b.Longitud, a.Latitud),
                                   TPuntoCoord(b.Longitud, b.Latitud), TPuntoCoord(a.Longitud, b.Latitud)};
  vector3D v[4];
  vector2D st[4];
  for (int k = 0; k < 4; ++k) {
    if (!contexto.Coord_a_3D(esquinas[k], v[k])) return;
    if (!textura.Coord_Textura(vector2D(v[k].x, v[k].y), st[k])) return;
  }
  // The polygon takes pixels of the picture; the calibration gives them.
  vector2D pixeles[4];
  for (int k = 0; k < 4; ++k) pixeles[k] = textura.Calibracion->Proyeccion_a_Pixel(vector2D(v[k].x, v[k].y));
  contexto.Pinta_Poligono_Textura(v, pixeles, 4, textura.Textura);
}

// ---------------------------------------------------------------------------
// Queries

double TModeloVisor3D::Altura(const TPuntoCoord& c, double defecto) {
  if (Capas_Creadas()) return capas->Altura(c, defecto);
  // The DEMs kept by Regenera are asked in relief order and the first height of zero or more wins.
  // A negative answer, such as the -1 given as default, moves on to the next DEM and at last to
  // the viewer's own reliefs.
  for (int i = 0; i < dems.Num_Elems(); ++i) {
    const double a = dems.Elem(i).Altura_Coord(c, 3, -1.0);
    if (a >= 0) return a;
  }
  if (!visor) return defecto;
  return visor->Relieves.Altura_Coord(c, defecto);
}

void TModeloVisor3D::Actualiza_Alturas_Tracks() {
  if (!visor) return;
  if (Capas_Creadas()) {
    capas->Actualiza_Alturas_Tracks(*visor);
    return;
  }
  for (int t = 0; t < visor->Vuelos.Num_Tracks(); ++t) {
    if (!visor->Vuelos.Existe_Track(t)) continue;
    TVolGPS& track = visor->Vuelos.Track(t);
    for (int i = 0; i < track.Num_Puntos(); ++i) {
      if (!track.Existe_Punto(i)) continue;
      TPuntVol& p = track.Punto(i);
      const double a = Altura(p.Coord, -1);  // -1: outside keeps the point's own
      p.Alt_Suelo_3D = a >= 0 ? float(a) : p.Altitud();
    }
  }
}

// The classic model adds nothing: texto and estadistica stay as they came unless the layers exist.
void TModeloVisor3D::Informe_Memoria(DString& texto, TEstadisticaTexturas* estadistica) {
  if (Capas_Creadas()) capas->Informe_Memoria(texto, estadistica);
}
