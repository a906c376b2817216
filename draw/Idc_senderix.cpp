#include "Idc_senderix.h"

#include <algorithm>
#include <cmath>

namespace {

using rect_ig_detalle::Trunca;

const vector2D kFuera(-10000.0, -10000.0);

// How much a geographic projection's world x shrinks at a place so that a
// metre east takes the pixels of a metre north: its scale factors' ratio,
// 0 when they give none. World x, not y, is the one scaled, so that the zoom
// scale stays pixels per metre on the ground at the place shown (the scale
// bar's and every size in metres'); near the poles the squeeze would grow
// without bound and stops at a third.
double Estiramiento_Geografico(const TProyeccion& proy, const TPuntoCoord& lugar) {
  double fx = 1.0, fy = 1.0;
  proy.Factores_Escala(lugar, fx, fy);
  const double c = std::max(fx / fy, 1.0 / 3.0);
  return std::isfinite(c) && c > 0 ? c : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------
// IDCcoord

double IDCcoord::Escala_Fila(int fila) const {
  if (proyectiva_) return fila * Pendiente_Escala + Escala_Fila_Superior;
  return Escala();
}

TProyeccion* IDCcoord::Get_Proyeccion() const {
  if (!proyeccion_ || proyeccion_->Esta_Vacia()) return nullptr;
  return proyeccion_.get();
}

void IDCcoord::Set_Proyeccion(const TProyeccion& p) {
  if (proyeccion_ && proyeccion_->Es_Igual(p)) return;
  auto nueva = std::make_unique<TProyeccion>();
  nueva->Copia(&p);
  nueva->Asigna_Metrico(1);
  if (proyeccion_) {
    if (antiguas_.Num_Elems() > Max_Proyecciones_Antiguas - 1) antiguas_.Borra_Elem(0);
    antiguas_.Inserta(proyeccion_.release());
  }
  proyeccion_ = std::move(nueva);
}

bool IDCcoord::Coord_a_Vector2D(const TPuntoCoord& c, vector2D& d) const {
  const TProyeccion* proy = Get_Proyeccion();
  // Plain coordinates are world points as they are: no projection needed.
  bool ok = proy != nullptr || Coordenadas_Planas;
  vector2D mundo;
  if (Coordenadas_Planas) {
    mundo = {c.Longitud, c.Latitud};
  } else {
    if (!c.Es_Valida()) return false;
    // Without a projection nothing can be placed.
    if (proy) {
      vector3D xyz(0, 0, 0);
      ok = proy->Grados_a_Proyeccion(c, xyz, -1);
      mundo = {xyz.x, xyz.y};
    }
  }
  if (ok)
    Punto_a_Dispositivo(mundo, d);
  else
    d = kFuera;
  return ok;
}

bool IDCcoord::Coord_a_Pixel(const TPuntoCoord& c, TPointIG& p) const {
  vector2D d = kFuera;
  const bool ok = Coord_a_Vector2D(c, d);
  p = {Trunca(d.x), Trunca(d.y)};
  return ok;
}

bool IDCcoord::Proyectado_a_Pixel(const vector2D& mundo, TPointIG& p) const {
  if (!Get_Proyeccion()) {
    p = {-10000, -10000};
    return false;
  }
  Punto_a_Pixel(mundo, p);
  return true;
}

bool IDCcoord::Vector2D_a_Coord(const vector2D& d, TPuntoCoord& c) const {
  vector2D mundo;
  Dispositivo_a_Vector2D(d, mundo);
  const TProyeccion* proy = Get_Proyeccion();
  if (!proy || Coordenadas_Planas) {
    c.Longitud = mundo.x;
    c.Latitud = mundo.y;
    return true;
  }
  if (proy->XY_a_Grados(mundo, c, -1)) return c.Es_Valida_Grados();
  c = TPuntoCoord();
  return false;
}

double IDCcoord::Metros_por_Pixel() const {
  const double e = Escala();
  return e < 0.00001 ? 0.0 : 1.0 / e;
}

bool IDCcoord::Rect_Visible(const TRectCoord& r) const {
  if (!r.Valido) return false;
  TPuntoCoord esquinas[4];
  r.Esquinas(esquinas);
  const TRectIG v = Get_Rect();
  bool der = true, izq = true, arr = true, aba = true;
  for (const TPuntoCoord& e : esquinas) {
    TPointIG p;
    Coord_a_Pixel(e, p);
    der = der && p.x >= v.right;
    izq = izq && p.x <= v.left;
    arr = arr && p.y <= v.top;
    aba = aba && p.y >= v.bottom;
  }
  return !(der || izq || arr || aba);
}

bool IDCcoord::Rect_a_RectCoord(const TRectIG& r, TRectCoord& out) const {
  try {
    TPuntoCoord a, b;
    Pixel_a_Coord(r.Esquina_Sup_Izq(), a);
    Pixel_a_Coord(r.Esquina_Inf_Der(), b);
    out.Vacia();
    out.Anyade_Punto(a, 0);
    out.Anyade_Punto(b, 0);
    return true;
  } catch (...) {
    return false;
  }
}

bool IDCcoord::RectCoord_a_Rect(const TRectCoord& r, TRectIG& out) const {
  if (!r.Valido) return false;
  try {
    TPointIG a, b;
    Coord_a_Pixel(r.Esquina1.Coord_Grados(), a);
    Coord_a_Pixel(r.Esquina2.Coord_Grados(), b);
    out = TRectIG(a, b);
    return true;
  } catch (...) {
    return false;
  }
}

void IDCcoord::Caja_Vista(TRectCoordf& caja) const {
  int w = 0, h = 0;
  Tamanyo(w, h);
  const TPointIG esquinas[4] = {{0, 0}, {w, h}, {0, h}, {w, 0}};
  for (const TPointIG& p : esquinas) {
    TPuntoCoord c;
    Pixel_a_Coord(p, c);
    caja.Amplia_Punto(c);
  }
}

// ---------------------------------------------------------------------------
// IDC_Senderix: size and saved views

void IDC_Senderix::Tamanyo(int& ancho, int& alto) const {
  ancho = Rect_Pantalla.Ancho();
  alto = Rect_Pantalla.Alto();
}

TRectIG IDC_Senderix::Get_Rect() const {
  if (Hay_Rect_Pantalla) return Rect_Pantalla;
  int w = 0, h = 0;
  Tamanyo(w, h);
  return {0, 0, w, h};
}

void IDC_Senderix::Pon_Rect(const TRectIG& r) {
  Rect_Pantalla = r;
  Rect_Vista = r;
  Hay_Rect_Pantalla = true;
}

void IDC_Senderix::Get_Vista(TVistaIDC& vista) const {
  TInterfaceGraficoCVAR::Get_Vista(vista);
  auto* v = dynamic_cast<TVistaIDVare*>(&vista);
  if (!v) return;
  v->Proyeccion.Copia(Get_Proyeccion());
  v->Zona = Zona;
  v->Escala = Escala_Zoom;
  v->Multiplicador_Escala = Multiplicador_Escala;
  v->Rotacion = Rotacion_Usuario;
  v->Rotacion_Efectiva = Rotacion_Efectiva;
  v->Rect_Zona = Rect_Zona;
  v->Desplazamiento = Desplazamiento;
  v->Centro_Mundo = Centro_Mundo;
  v->Rect_Vista = Rect_Vista;
  v->Rect_Seleccion = Rect_Seleccion;
  v->W = W;
  v->S = S;
  v->C = C;
  v->T = T;
  v->R = R;
  v->Factor_Aspecto = Factor_Aspecto;
}

void IDC_Senderix::Set_Vista(const TVistaIDC& vista) {
  TInterfaceGraficoCVAR::Set_Vista(vista);
  const auto* v = dynamic_cast<const TVistaIDVare*>(&vista);
  if (!v) return;
  Zona = v->Zona;
  Escala_Zoom = v->Escala;
  Multiplicador_Escala = v->Multiplicador_Escala;
  Rotacion_Usuario = v->Rotacion;
  Rotacion_Efectiva = v->Rotacion_Efectiva;
  Rect_Zona = v->Rect_Zona;
  Desplazamiento = v->Desplazamiento;
  Centro_Mundo = v->Centro_Mundo;
  Rect_Vista = v->Rect_Vista;
  Rect_Seleccion = v->Rect_Seleccion;
  W = v->W;
  S = v->S;
  C = v->C;
  T = v->T;
  R = v->R;
  Factor_Aspecto = v->Factor_Aspecto;
}

// ---------------------------------------------------------------------------
// The view transform

bool IDC_Senderix::Calcula_Transformacion() {
  TMatriz3 A;
  Aspecto_Corregido = false;
  const TProyeccion* proy = Get_Proyeccion();
  TPuntoCoord centro;
  if (proy && proy->Tipo() == 1 && proy->XY_a_Grados(Centro_Mundo, centro, -1)) {
    const double c = Estiramiento_Geografico(*proy, centro);
    if (c > 0) {
      A.m[0] = c;
      Aspecto_Corregido = true;
    }
  }
  S = TMatriz3::Escala(Escala_Zoom);
  S.m[8] = 1.0;
  Rotacion_Efectiva = Rotacion_Usuario - Rotacion_Base;
  R = TMatriz3::Rotacion(Rotacion_Efectiva);
  // The stretch scales world x about the prime meridian: a new one (the
  // world centre moved, or the view was resized) would throw the picture far
  // off the place shown, by thousands of pixels away from it. The offset
  // follows, so that the world centre keeps its pixel.
  if (A.m[0] != Factor_Aspecto) {
    TMatriz3 antes;
    antes.m[0] = Factor_Aspecto;
    const TMatriz3 sr = TMatriz3::Producto(S, R);
    const vector2D a = TMatriz3::Producto(sr, TMatriz3::Producto(antes, W)).Transforma_Punto(Centro_Mundo);
    const vector2D b = TMatriz3::Producto(sr, TMatriz3::Producto(A, W)).Transforma_Punto(Centro_Mundo);
    Desplazamiento = Desplazamiento + (b - a);
    Factor_Aspecto = A.m[0];
  }

  const TPointIG centro_pantalla = Get_Rect().Centro();
  const double cx = centro_pantalla.x, cy = centro_pantalla.y;
  if (proyectiva_) {
    // A context of no height has no horizon to tilt towards.
    const double k = cy > 0 ? std::sin(Inclinacion) * 0.41421356237309503 / cy : 0.0;
    const double ci = std::cos(Inclinacion);
    TMatriz3 inclina;
    inclina.m[0] = ci;
    inclina.m[4] = ci * ci;
    inclina.m[5] = 0.0;
    inclina.m[7] = -k;
    inclina.m[8] = 1.0;
    P = TMatriz3::Producto(TMatriz3::Traslacion({cx, cy}),
                           TMatriz3::Producto(inclina, TMatriz3::Traslacion({-cx, -cy})));
  }

  T = TMatriz3::Traslacion(-Desplazamiento);

  TMatriz3 f = TMatriz3::Producto(C, T);
  f.Multiplica(S).Multiplica(R).Multiplica(A).Multiplica(W);
  if (proyectiva_) f = TMatriz3::Producto(P, f);
  directa_ = f;
  if (!directa_.Inversa(inversa_)) return false;

  if (proyectiva_) {
    TPuntoCoord abajo1, abajo2, arriba1, arriba2;
    Vector2D_a_Coord({cx, 2 * cy}, abajo1);
    Vector2D_a_Coord({cx + 100, 2 * cy}, abajo2);
    Vector2D_a_Coord({cx, 0}, arriba1);
    Vector2D_a_Coord({cx + 100, 0}, arriba2);
    const double d_arriba = arriba1.Distancia(arriba2, 1);
    const double d_abajo = abajo1.Distancia(abajo2, 1);
    double e_arriba = Escala_Zoom, e_abajo = Escala_Zoom;
    if (d_arriba > 0.000001 && d_abajo > 0.000001) {
      e_arriba = 100.0 / d_arriba;
      e_abajo = 100.0 / d_abajo;
    }
    Escala_Fila_Superior = e_arriba;
    Pendiente_Escala = cy > 0 ? (e_abajo - e_arriba) / (2 * cy) : 0.0;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Zoom

bool IDC_Senderix::Zoom(double factor, const TOpcionesRepintado* peticion) {
  Escala_Zoom *= factor;
  if (Limita_Zoom) Escala_Zoom = std::clamp(Escala_Zoom, Escala_Minima, Escala_Maxima);
  // The centre is placed on the flat view; the tilt then turns about it.
  const bool inclinada = proyectiva_;
  proyectiva_ = false;
  Calcula_Transformacion();
  Calcula_Centro();
  Calcula_Transformacion();
  Actualiza_Scrolls();
  if (inclinada) {
    proyectiva_ = true;
    Calcula_Transformacion();
  }
  Redibujado_Total = true;
  Pide_Repintado(peticion);
  Pon_Escala(Escala_Zoom);
  return true;
}

void IDC_Senderix::Zoom_Escala_Centro(const TPuntoCoord& c, double escala) {
  const double actual = Escala();
  if (actual == 0) return;
  Zoom(escala / actual, nullptr);
  TPointIG p;
  // A position that cannot be placed moves nothing.
  if (Coord_a_Pixel(c, p)) {
    const TPointIG centro = Rect_Vista.Centro();
    C.Multiplica(TMatriz3::Traslacion({-double(p.x - centro.x), -double(p.y - centro.y)}));
    Calcula_Transformacion();
    // A geographic view takes the stretch of the place now at its centre at
    // once, not at the next zoom or resize: the picture has its final shape
    // and the scale is pixels per metre there.
    Prepara_Vista();
    Calcula_Transformacion();
  }
  Calcula_Zona();
  Actualiza_Scrolls();
  Pide_Repintado(nullptr);
  Pon_Escala(Escala_Zoom);
}

bool IDC_Senderix::Extension_Geografica(const TRectCoord& r, const TPuntoCoord& centro, double& ex,
                                        double& ey) const {
  const TProyeccion* proy = Get_Proyeccion();
  if (!proy || proy->Tipo() != 1 || Coordenadas_Planas) return false;
  const double c = Estiramiento_Geografico(*proy, centro);
  if (c <= 0) return false;
  TPuntoCoord esquinas[4];
  r.Esquinas(esquinas);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const TPuntoCoord& e : esquinas) {
    vector3D xyz(0, 0, 0);
    if (!e.Es_Valida() || !proy->Grados_a_Proyeccion(e, xyz, -1)) return false;
    x0 = std::min(x0, xyz.x);
    x1 = std::max(x1, xyz.x);
    y0 = std::min(y0, xyz.y);
    y1 = std::max(y1, xyz.y);
  }
  ex = (x1 - x0) * c;
  ey = y1 - y0;
  return std::isfinite(ex) && std::isfinite(ey);
}

void IDC_Senderix::Zoom_Rect_Coord(const TRectCoord& r, bool margen) {
  TPuntoCoord centro;
  if (!r.Centro(centro)) return;
  double ex, ey;
  if (proyectiva_) {
    ex = std::fabs(r.Esquina2.Coord.GetX() - r.Esquina1.Coord.GetX());
    ey = std::fabs(r.Esquina2.Coord.GetY() - r.Esquina1.Coord.GetY());
  } else if (!Extension_Geografica(r, centro, ex, ey)) {
    ex = r.Ancho_Metros();
    ey = r.Alto_Metros();
  }
  Prepara_Vista();
  const double w = Rect_Vista.Ancho(), h = Rect_Vista.Alto();
  if (ex < 1 && ey < 1) return;
  double escala;
  if (ex < 1)
    escala = h / ey;
  else if (ey < 1)
    escala = w / ex;
  else
    escala = std::min(w / ex, h / ey);
  if (margen) escala *= 0.9;
  Zoom_Escala_Centro(centro, escala);
  // The size above is the zone's on the ground (or in degrees), which a
  // projection that stretches away from its origin does not keep: Mercator
  // draws it 1 / cos(latitude) times larger, and the zone would overflow the
  // view. The zone is fitted again as it is drawn; a second pass takes the
  // stretch of a geographic view at the new centre.
  if (!proyectiva_)
    for (int paso = 0; paso < 2; ++paso)
      if (!Ajusta_Zona_Dibujada(r, margen ? 0.9 : 1.0)) break;
  Pide_Repintado(nullptr);
}

bool IDC_Senderix::Caja_Zona_Dibujada(const TRectCoord& r, double& x0, double& y0, double& x1, double& y1) const {
  TPuntoCoord a, b;
  r.Esquina_1(a);
  r.Esquina_2(b);
  // Its edges sampled: a projection may bend them.
  constexpr int kPasos = 8;
  x0 = y0 = 1e300;
  x1 = y1 = -1e300;
  for (int i = 0; i <= kPasos; ++i) {
    const double f = double(i) / kPasos;
    const double lon = a.Longitud + (b.Longitud - a.Longitud) * f;
    const double lat = a.Latitud + (b.Latitud - a.Latitud) * f;
    const TPuntoCoord borde[4] = {{lon, a.Latitud}, {lon, b.Latitud}, {a.Longitud, lat}, {b.Longitud, lat}};
    for (const TPuntoCoord& c : borde) {
      vector2D d;
      if (!Coord_a_Vector2D(c, d)) return false;
      x0 = std::min(x0, d.x);
      y0 = std::min(y0, d.y);
      x1 = std::max(x1, d.x);
      y1 = std::max(y1, d.y);
    }
  }
  return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

bool IDC_Senderix::Ajusta_Zona_Dibujada(const TRectCoord& r, double relleno) {
  double x0, y0, x1, y1;
  if (!Caja_Zona_Dibujada(r, x0, y0, x1, y1)) return false;
  const double w = Rect_Vista.Ancho(), h = Rect_Vista.Alto();
  const double bw = x1 - x0, bh = y1 - y0;
  if (w < 1 || h < 1 || (bw < 1 && bh < 1) || Escala() <= 0) return false;
  const double factor = relleno * std::min(bw < 1 ? 1e300 : w / bw, bh < 1 ? 1e300 : h / bh);
  TPuntoCoord centro;
  if (!Vector2D_a_Coord(vector2D((x0 + x1) / 2, (y0 + y1) / 2), centro)) return false;
  Zoom_Escala_Centro(centro, Escala() * factor);
  return true;
}

void IDC_Senderix::Centra_Si_Fuera(const TPuntoCoord& c) {
  TPointIG p;
  Coord_a_Pixel(c, p);
  if (Punto_Visible(p, 0)) return;
  Zoom_Escala_Centro(c, Escala());
}

void IDC_Senderix::Centro_y_Escala(TPuntoCoord& c, double& escala) const {
  const TProyeccion* proy = Get_Proyeccion();
  if (!proy) {
    c.Longitud = 0;
    c.Latitud = 0;
    escala = 0;
    return;
  }
  escala = Escala();
  proy->XY_a_Grados(Centro_Mundo, c, -1);
}

void IDC_Senderix::Marca_Vista_Cambiada() {
  Vista_Cambiada = true;
  Limite_Vista_Cambiada.Pon_Ahora();
  Limite_Vista_Cambiada.Suma(TDifTemps(10.0));
}

// ---------------------------------------------------------------------------
// Hooks of the interaction

void IDC_Senderix::Prepara_Vista() {
  Rect_Vista = Hay_Rect_Pantalla ? Rect_Pantalla : Get_Rect();
  Pixel_a_Mundo(Rect_Vista.Centro(), Centro_Mundo);
}

void IDC_Senderix::Calcula_Zona() {
  if (!Zona.Valido) return;
  TPuntoCoord esquinas[4];
  Zona.Esquinas(esquinas);
  bool hay = false;
  TRectIG r;
  for (const TPuntoCoord& e : esquinas) {
    TPointIG p;
    if (!Coord_a_Pixel(e, p)) continue;
    if (!hay)
      r = TRectIG(p, p);
    else
      r.Anyade_Punto(p);
    hay = true;
  }
  if (hay) Rect_Zona = r;
}

void IDC_Senderix::Vista_Movida() {
  Calcula_Transformacion();
  Moviendo = true;
  if (Modo_Arrastre_Desplazado)
    Desplazamiento_Arrastre = {Trunca(Ultimo_Arrastre.x - Inicio_Arrastre.x),
                               Trunca(Ultimo_Arrastre.y - Inicio_Arrastre.y)};
  else
    Redibujado_Total = true;
  Pide_Repintado(nullptr);
  Marca_Vista_Cambiada();
}

void IDC_Senderix::Fin_Movimiento(bool repinta) {
  Moviendo = false;
  Redibujado_Total = true;
  Desplazamiento_Arrastre = {0, 0};
  if (repinta) Pide_Repintado(nullptr);
  Marca_Vista_Cambiada();
}

void IDC_Senderix::Rota(const vector2D& paso) {
  Rotacion_Usuario += paso.x * 0.01;
  Zoom(1.0, nullptr);
}

void IDC_Senderix::Inclina(const vector2D& paso) {
  if (!proyectiva_) return;
  Inclinacion = std::clamp(Inclinacion + paso.y * 0.001, 0.0, Inclinacion_Maxima);
  Zoom(1.0, nullptr);
}
