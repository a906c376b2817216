/*
 * Converts between the track, route, waypoint and polyline models by building new points or lines
 * in the target and carrying the style across, with a fallback where a colour or width is unset.
 * Joining polylines and joining tracks by position share one nearest-end measure, whose result
 * from 0 to 3 tells both which end of the chain grows and whether the newcomer is reversed.
 * Kilometre values live as "PK n" text on track points and as the vertex value on polylines, and
 * are translated in both directions. The one thing kept between calls is the closing function,
 * which has to be installed before Une_Tracks can close the tracks it has absorbed.
 */
#include "Conversiones.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Contenedor.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Poligonos_clip.h"
#include "Polilineas.h"
#include "Proyeccion.h"
#include "Punt_vol.h"
#include "Rect_coord.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// Empty until Pon_Cierre_Elemento fills it. Une_Tracks tests it first, because calling an empty
// std::function throws.
conversiones::TCierraElemento cierre_elemento;

// Colours from 0xFF000000 up mean "none".
bool Color_Definido(uint32_t c) { return c < 0xFF000000u; }

// The four distances between the ends of a chain (S..E) and of a candidate
// (s..e), in the order the joins are numbered.
int Extremo_Mas_Cercano(const TPuntoCoord& S, const TPuntoCoord& E, const TPuntoCoord& s, const TPuntoCoord& e,
                        double& distancia) {
  // The position in this array is the join code the callers rely on: 0 and 1 grow the chain at its
  // start, 2 and 3 at its end, and the even codes need the candidate reversed because two like
  // ends meet. Reordering the entries would break both joins.
  const double d[4] = {S.Distancia(s, 1), S.Distancia(e, 1), E.Distancia(e, 1), E.Distancia(s, 1)};
  const int k = Indice_Minimo(d, 4);
  distancia = d[k];
  return k;
}

// Takes an element out of a caller's list and deletes it exactly once,
// whether the list owns it or not.
template <class T>
void Quita_Y_Borra(VectorP<T>& lista, T* elem) {
  const int i = lista.Busca(elem);
  // An element that is not in the list is left untouched, so nothing is deleted through a pointer
  // the list no longer holds.
  if (i < 0) return;
  if (lista.Propietario()) {
    lista.Borra_Elem(i);
  } else {
    lista.Quita_Elem(i);
    delete elem;
  }
}

// Copies the settings of a layer and rebuilds its sub-layers by recursion, so the copy shares no
// sub-layer object with the source. Layer numbers are copied as they are, which lets Copia_Capa
// match a polyline to its sub-layer by number. No polylines are copied here.
void Copia_Datos_Capa(const TCapaPolilineas& o, TCapaPolilineas& d) {
  d.Id = o.Id;
  d.Nombre_Capa = o.Nombre_Capa;
  d.Activa = o.Activa;
  d.Atributos = o.Atributos;
  d.Zoom_Inferior = o.Zoom_Inferior;
  d.Zoom_Superior = o.Zoom_Superior;
  d.Fichero_Simbolo = o.Fichero_Simbolo;
  d.Velocidad = o.Velocidad;
  d.Rutable = o.Rutable;
  d.Tipo_Global = o.Tipo_Global;
  d.Flags = o.Flags;
  // The old sub-layers go first, so a source without any leaves the destination without any too.
  d.Subcapas.reset();
  if (o.Subcapas) {
    d.Subcapas = std::make_unique<TCapasPolilineas>(&d, o.Subcapas->Tipo_Capas, false);
    for (int i = 0; i < o.Subcapas->Num_Capas(); ++i) {
      auto* s = new TCapaPolilineas(d.Subcapas.get(), false);
      Copia_Datos_Capa(o.Subcapas->Capa(i), *s);
      d.Subcapas->Capas.Inserta(s);
    }
  }
}

// Both joins need a first and a last point to measure from, and a single point makes no stretch.
bool Tiene_Vertices_Validos(const TVolGPS& t) { return t.Num_Puntos() >= 2; }

// Where a segment with both ends outside the rectangle runs through it
// (entry and exit, in the plane of the projection); false when it misses.
bool Cruza_Rectangulo(const TRectCoord& rect, const TPuntoCoord& a, const TPuntoCoord& b, const TProyeccion& proy,
                      TPuntoCoord& entrada, TPuntoCoord& salida) {
  // Clips the segment as a + t * (b - a), with t from 0 to 1. Each side of the rectangle narrows
  // the range t0..t1 that lies inside, and what is left gives entry and exit. A failed projection
  // counts as a miss.
  TPuntoCoord esquinas[4];
  rect.Esquinas(esquinas);
  vector2D e1, e2, pa, pb;
  if (!proy.Grados_a_XY(esquinas[0], e1, -1) || !proy.Grados_a_XY(esquinas[2], e2, -1) ||
      !proy.Grados_a_XY(a, pa, -1) || !proy.Grados_a_XY(b, pb, -1))
    return false;
  // Corners 0 and 2 are used as opposite ones. Taking the minimum and maximum makes it unimportant
  // which of them has the smaller coordinates.
  const double x1 = std::min(e1.x, e2.x), x2 = std::max(e1.x, e2.x);
  const double y1 = std::min(e1.y, e2.y), y2 = std::max(e1.y, e2.y);
  const double dx = pb.x - pa.x, dy = pb.y - pa.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {pa.x - x1, x2 - pa.x, pa.y - y1, y2 - pa.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it is either wholly outside it, or the side sets no
    // limit. Dividing by zero is avoided as well.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    // For x limits 0 to 10 and a segment from x = -5 to x = 15, dx is 20: the left side gives t =
    // -5 / -20 = 0.25 as entry and the right side 15 / 20 = 0.75 as exit, which are x = 0 and x =
    // 10.
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  // A touch at a corner is no stretch inside.
  if (t1 - t0 < 1e-9) return false;
  if (!proy.XY_a_Grados(vector2D(pa.x + t0 * dx, pa.y + t0 * dy), entrada, -1) ||
      !proy.XY_a_Grados(vector2D(pa.x + t1 * dx, pa.y + t1 * dy), salida, -1))
    return false;
  // The projection only deals with the plane, so the height is interpolated along the segment with
  // the same t.
  entrada.Altitud = float(a.Altitud + t0 * (b.Altitud - a.Altitud));
  salida.Altitud = float(a.Altitud + t1 * (b.Altitud - a.Altitud));
  return true;
}

}  // namespace

void conversiones::Pon_Cierre_Elemento(TCierraElemento cierre) { cierre_elemento = std::move(cierre); }

// ---------------------------------------------------------------- tracks to polylines

void Atributos_Track_a_Polilinea(const TVolGPS& track, int punto, TPolilineaCoords& pl) {
  // The track's own style is written first, and the section starting at this point then overrides
  // only what it defines. A section with a colour but no width therefore keeps the track's width.
  pl.Tipo_Polilinea = POLIL_PK;
  pl.Crea_Atributos();
  TAttrLines& at = *pl.Atributos;
  at.Color_Linea = track.Color.valor;
  at.Ancho_Pixels = track.Grosor;
  at.Ancho_Metros = float(track.Grosor_Metros);
  pl.Fichero = track.Fichero.Nombre_Sin_Extension();
  if (track.Existe_Punto(punto) && track.Punto(punto).Datos_Tramo) {
    // A section leaves unset what it does not define.
    const TDatosTramoTrack& d = *track.Punto(punto).Datos_Tramo;
    if (Color_Definido(d.Color)) at.Color_Linea = d.Color;
    if (d.Ancho > 0) at.Ancho_Pixels = d.Ancho;
    if (!d.Nombre.Es_Vacia()) pl.Fichero = d.Nombre;
  }
  // Has to come after the general setting above, since it replaces the line kind with an area.
  if (track.Ozi_Tipo_Track == 10 || track.Ozi_Tipo_Track == 20) {
    pl.Tipo_Polilinea = POLIL_AREA;
    at.Estilo_Relleno = int8_t(track.Ozi_Estilo_Relleno);
    at.Color_Relleno = track.Ozi_Color_Relleno;
  }
}

void Convierte_Track_a_Polilineas(const TVolGPS& track, TCjtoPolilineasCoords& cjto) {
  if (track.Num_Puntos() < 2) return;
  const int capa = cjto.Capas.Id_Capa_Activa();
  TPolilineaCoords* actual = nullptr;
  for (int i = 0; i < track.Num_Puntos(); ++i) {
    if (!track.Existe_Punto(i)) continue;
    const TPuntVol& p = track.Punto(i);
    // The first point found opens a line even if it is marked as continuing, as there is nothing
    // before it to continue.
    if (actual == nullptr || !p.Continua) {
      actual = new TPolilineaCoords(&cjto);
      actual->Num_Capa = capa;
      cjto.Anyade_Polilinea(actual);
      // The number and the layer link are set together and must name the same layer.
      actual->Capa = cjto.Capas.Busca_Capa(capa);
      Atributos_Track_a_Polilinea(track, i, *actual);
    }
    actual->Anyade_Punto(p.Coord);
  }
  cjto.Recalcula_Capas();
}

void Track_a_Polilinea_PK(const TVolGPS& track, TPolilineaCoords& pl, int primero, int ultimo) {
  const int n = track.Num_Puntos();
  if (n < 2) return;
  // Out-of-range limits are clamped: with 100 points, a last index of -1 or 250 becomes 99.
  if (primero < 0) primero = 0;
  if (ultimo < 0 || ultimo > n - 1) ultimo = n - 1;
  pl.Num_Capa = 0;
  Atributos_Track_a_Polilinea(track, primero, pl);
  bool con_pk = false;
  for (int i = primero; i <= ultimo; ++i) {
    if (!track.Existe_Punto(i)) continue;
    const TPuntVol& p = track.Punto(i);
    double km = -1.0;
    bool tiene = false;
    if (p.Adjuntos && p.Adjuntos->Num_Elems() > 0) {
      const DString texto = p.Adjuntos->Texto_Descripcion();
      // The number is read from just after the three matched characters, so "PK 12.5" gives 12.5.
      if (std::strncmp(texto.Texto(), "PK ", 3) == 0) {
        km = Texto_A_Real(texto.Texto() + 3);
        tiene = true;
      }
    }
    // The kilometre values are switched on only at the first marked point, so a track without
    // marks yields a plain line.
    if (tiene && !con_pk) {
      pl.Activa_PK(AUX_PK);
      con_pk = true;
    }
    TPuntoCoord c = p.Coord;
    // Once switched on, points without a mark carry -1. Polilinea_a_Track skips such values on the
    // way back, so no false kilometre marks appear.
    if (con_pk) c.Valor_Punto = float(km);
    pl.Anyade_Punto(c);
  }
  pl.Puntos_Proy.clear();
  pl.Calcula_Limites();
}

// ---------------------------------------------------------------- polylines to tracks

void Atributos_Polilinea_a_Track(const TPolilineaCoords& pl, TVolGPS& track) {
  if (pl.Atributos) {
    const TAttrLines& at = *pl.Atributos;
    // An undefined colour becomes 0 here, because values from 0xFF000000 up are markers and not
    // colours to draw with.
    track.Color = TColorIG(Color_Definido(at.Color_Linea) ? at.Color_Linea : 0u);
    // An unset width leaves the track's own.
    if (at.Ancho_Pixels > 0) track.Grosor = at.Ancho_Pixels;
    if (at.Ancho_Metros > 0) track.Grosor_Metros = at.Ancho_Metros;
  }
  if (!pl.Fichero.Es_Vacio()) track.Fichero = pl.Fichero;
}

void Asigna_PK_Punto(TVolGPS& track, int punto, double km) { track.Pon_PK(punto, km); }

void Polilinea_a_Track(const TPolilineaCoords& pl, const TCapaPolilineas* capa, TVolGPS& track, bool como_tramo,
                       bool recalcula) {
  // Holds the section data until the first vertex takes it over. If the polyline has no vertices,
  // it is freed on return.
  std::unique_ptr<TDatosTramoTrack> tramo;
  if (como_tramo) {
    tramo = std::make_unique<TDatosTramoTrack>();
    uint32_t color = 0xFFFFFFFFu;
    if (pl.Atributos) {
      color = pl.Atributos->Color_Linea;
      tramo->Ancho = int16_t(pl.Atributos->Ancho_Pixels);
    }
    // The colour comes from the polyline, then from the layer, and is 0 when neither defines one.
    if (!Color_Definido(color) && capa) color = capa->Atributos.Color_Linea;
    if (!Color_Definido(color)) color = 0;
    tramo->Color = color;
    tramo->Nombre = pl.Fichero.Texto();
  } else {
    Atributos_Polilinea_a_Track(pl, track);
  }
  const bool pk = pl.Tipo_Dato_Aux == AUX_PK;
  for (int i = 0; i < pl.Num_Puntos(); ++i) {
    auto* p = new TPuntVol(&track);
    p->Coord = pl.Punto(i);
    // The vertex value is cleared because the kilometre is kept on a track point as an attachment,
    // written further down.
    p->Coord.Valor_Punto = 0;
    p->Pon_Altitudes(pl.Punto(i).Altitud);
    p->Continua = 1;
    if (tramo) {
      // The release leaves the pointer null, so only the first vertex carries the section and
      // breaks the segment. The later ones keep Continua at 1 and follow on from it.
      p->Datos_Tramo = tramo.release();
      p->Continua = 0;
    }
    const int k = track.Inserta_Punto(p, -1, false);
    // The limit of -0.1 lets a true kilometre 0 through and drops the -1 that means no mark. The
    // point must already be in the track, since the mark is set by its index.
    if (pk && pl.Punto(i).Valor_Punto > -0.1f) Asigna_PK_Punto(track, k, pl.Punto(i).Valor_Punto);
  }
  track.Calcula_Limites();
  track.Marca_Modificado();
  // A caller that adds several lines passes false and recalculates once at the end, as
  // Capa_a_Track does.
  if (recalcula) track.Recalculate(true);
  track.Pon_Flag(FLAG_ELEM_NUEVO, true);
}

bool Capa_a_Track(TCjtoPolilineasCoords& cjto, int capa, TVolGPS& track) {
  std::vector<TPolilineaCoords*> usadas;
  for (int i = 0; i < cjto.Num_Polilineas(); ++i) {
    TPolilineaCoords& p = cjto.Polilinea(i);
    if (p.Num_Capa == capa && p.Num_Puntos() > 1) usadas.push_back(&p);
  }
  if (usadas.empty()) return false;
  const TCapaPolilineas* c = cjto.Capas.Busca_Capa(capa);
  // A single line gives its style and name to the track itself. With several, each becomes a
  // section with its own style and the track is named after the layer.
  if (usadas.size() == 1) {
    Polilinea_a_Track(*usadas[0], c, track, false, true);
    return true;
  }
  if (c) track.Fichero = c->Nombre_Capa;
  for (TPolilineaCoords* p : usadas) Polilinea_a_Track(*p, c, track, true, false);
  track.Recoge_Estilo_de_Punto0();
  track.Marca_Modificado();
  track.Recalculate(true);
  return true;
}

// ---------------------------------------------------------------- waypoints

void Baliza_a_Polilinea(TBaliza& baliza, TPolilineaCoords& pl, int capa) {
  // The polyline may have been used before, so old vertices and parts are dropped: a point
  // polyline has exactly one vertex.
  pl.Puntos.Vacia();
  pl.Partes.reset();
  pl.Anyade_Punto(baliza.Coord);
  pl.Puntos_Proy.clear();
  pl.Fichero = baliza.Nombre_Baliza;
  pl.Crea_Atributos();
  if (baliza.Carga_Simbolo()) pl.Atributos->Simbolo = TStringNomFitx(baliza.Simbolo).Nombre_Sin_Extension();
  if (baliza.Nivel_Zoom > 1e-10) pl.Atributos->Max_Metros_Pixel = baliza.Nivel_Zoom;
  pl.Tipo_Polilinea = POLIL_PUNTO;
  pl.Num_Capa = capa;
  pl.Calcula_Limites();
}

void Balizas_a_Polilineas(TBalizas& balizas, TCjtoPolilineasCoords& cjto, int capa) {
  if (balizas.Num_Balizas() == 0) return;
  if (capa < 0) capa = cjto.Capas.Id_Capa_Activa();
  // Looked up once, after a negative number has been replaced by the active layer, and shared by
  // all the new points.
  TCapaPolilineas* enlace = cjto.Capas.Busca_Capa(capa);
  const int base = balizas.Primer_Indice();
  for (int i = base; i < base + balizas.Num_Balizas(); ++i) {
    if (!balizas.Existe_Baliza(i)) continue;
    auto* pl = new TPolilineaCoords(&cjto);
    cjto.Anyade_Polilinea(pl);
    Baliza_a_Polilinea(balizas.Elem(i), *pl, capa);
    pl->Capa = enlace;
  }
}

bool Puntos_Capa_a_Balizas(TCjtoPolilineasCoords& cjto, int capa, TBalizas& balizas) {
  bool alguna = false;
  for (int i = 0; i < cjto.Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = cjto.Polilinea(i);
    if (p.Num_Capa != capa || p.Num_Puntos() != 1) continue;
    auto* b = new TBaliza(&balizas);
    b->Nombre_Baliza = p.Fichero.Texto();
    b->Coord = p.Punto(0);
    b->Coord.Valor_Punto = 0;
    if (p.Atributos && !p.Atributos->Simbolo.Es_Vacia()) b->Simbolo = p.Atributos->Simbolo;
    balizas.Inserta_Baliza(b, -1, false);
    alguna = true;
  }
  // Without a matching polyline the list is not marked as modified.
  if (!alguna) return false;
  balizas.Marca_Modificado();
  return balizas.Num_Balizas() > 0;
}

// ---------------------------------------------------------------- routes

void Ruta_a_Polilinea(TRuta& ruta, TPolilineaCoords& pl) {
  if (ruta.Num_Balizas() < 2) return;
  pl.Crea_Atributos();
  pl.Atributos->Color_Linea = ruta.Color.valor;
  pl.Atributos->Ancho_Pixels = ruta.Ancho;
  pl.Tipo_Polilinea = POLIL_PK;
  const int base = ruta.Primer_Indice();
  for (int i = base; i < base + ruta.Num_Balizas(); ++i) {
    if (!ruta.Existe_Baliza(i)) continue;
    const TBaliza& b = ruta.Baliza(i);
    pl.Anyade_Punto(b.Coord);
    // A leg hangs on the waypoint it starts from, so its vertices go in between that waypoint and
    // the next. The vertices are appended to whatever the polyline already holds.
    if (b.Tramo) pl.Anade_Puntos(*b.Tramo);
  }
  pl.Puntos_Proy.clear();
  pl.Calcula_Limites();
}

// Draws straight lines from waypoint to waypoint: unlike Ruta_a_Polilinea, the legs are not
// followed. The width of -1 is left unset, as only widths above 0 count when styles are carried
// over.
void Ruta_a_Polilinea_Conjunto(TRuta& ruta, TCjtoPolilineasCoords& cjto) {
  if (ruta.Num_Balizas() < 2) return;
  auto* pl = new TPolilineaCoords(&cjto);
  pl->Tipo_Polilinea = POLIL_PK;
  pl->Crea_Atributos();
  pl->Atributos->Color_Linea = ruta.Color.valor;
  pl->Atributos->Ancho_Pixels = -1;
  const int base = ruta.Primer_Indice();
  for (int i = base; i < base + ruta.Num_Balizas(); ++i)
    if (ruta.Existe_Baliza(i)) pl->Anyade_Punto(ruta.Baliza(i).Coord);
  pl->Calcula_Limites();
  cjto.Anyade_Polilinea(pl);
  cjto.Recalcula_Capas();
}

void Polilinea_a_Ruta(const TPolilineaCoords& pl, TRuta& ruta) {
  if (pl.Num_Puntos() < 2) return;
  // Runs only after the length check, so a line that is too short leaves the route as it was.
  ruta.Vacia();
  ruta.Anyade_Baliza(pl.Punto(0), "Start");
  ruta.Anyade_Baliza(pl.Punto(pl.Num_Puntos() - 1), "End");
  ruta.Ancho = 5;
  // The route gets its own copy, so the caller's polyline can change or go without affecting the
  // leg.
  auto* tramo = new TPolilineaCoords(nullptr);
  tramo->Copia(pl);
  ruta.Asigna_Tramo(tramo, ruta.Primer_Indice());
}

// ---------------------------------------------------------------- chains, copies, cuts

int Indice_Minimo(const double* v, int n) {
  if (n <= 0) return -1;
  int k = 0;
  for (int i = 1; i < n; ++i)
    if (v[i] < v[k]) k = i;
  return k;
}

// Greedy join: every pass measures all the remaining candidates again, because the ends of the
// chain move with each join. With a chain 0..10 and candidates 30..20 and 12..18, the second is
// appended at distance 2, giving 0..18. The first then lies 2 away by its far end, so it is
// reversed and appended, giving 0..30.
void Une_Polilineas_Cadena(VectorP<TPolilineaCoords>& lista) {
  std::vector<TPolilineaCoords*> candidatas;
  TPolilineaCoords* base = nullptr;
  // The first non-null entry becomes the chain. A repeated entry of that same polyline is skipped,
  // or it would be joined to itself.
  for (TPolilineaCoords* p : lista) {
    if (p == nullptr) continue;
    if (base == nullptr)
      base = p;
    else if (p != base)
      candidatas.push_back(p);
  }
  if (base == nullptr) return;
  while (!candidatas.empty()) {
    size_t mejor = 0;
    int union_mejor = -1;
    double d_mejor = 0;
    for (size_t c = 0; c < candidatas.size(); ++c) {
      const TPolilineaCoords& r = *candidatas[c];
      double d = 0;
      int k = 0;
      if (base->Num_Puntos() > 0 && r.Num_Puntos() > 0)
        k = Extremo_Mas_Cercano(base->Punto(0), base->Punto(base->Num_Puntos() - 1), r.Punto(0),
                                r.Punto(r.Num_Puntos() - 1), d);
      else
        k = 3;  // nothing to measure: appended as it is
      if (union_mejor < 0 || d < d_mejor) {
        mejor = c;
        union_mejor = k;
        d_mejor = d;
      }
    }
    // The candidate stays in the list unchanged: a reversed copy joins.
    TPolilineaCoords invertida(nullptr);
    const TPolilineaCoords* r = candidatas[mejor];
    if (union_mejor == 0 || union_mejor == 2) {
      invertida.Copia(*r);
      invertida.Invierte();
      r = &invertida;
    }
    // Codes 0 and 1 met the start of the chain, so the points go in before it, and the others go
    // after its end.
    if (union_mejor <= 1)
      base->Inserta_Puntos(*r);
    else
      base->Anade_Puntos(*r);
    candidatas.erase(candidatas.begin() + long(mejor));
  }
  base->Marca_Modificado();
}

bool Copia_Capa(TCjtoPolilineasCoords& origen, TCapaPolilineas& capa_origen, TCjtoPolilineasCoords& destino,
                TCapaPolilineas* capa_destino) {
  // The new layer joins the destination set, which keeps it. It is added as not active, so the
  // copy does not compete with the active layer already there.
  if (capa_destino == nullptr) {
    auto* nueva = new TCapaPolilineas(&destino.Capas, false);
    Copia_Datos_Capa(capa_origen, *nueva);
    // The copy must not take the number of a layer already there.
    if (destino.Capas.Busca_Capa(nueva->Id)) nueva->Id = destino.Capas.Id_Capa_Libre();
    nueva->Activa = 0;
    destino.Capas.Capas.Inserta(nueva);
    capa_destino = nueva;
  }
  for (int i = 0; i < origen.Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = origen.Polilinea(i);
    const bool propia = p.Num_Capa == capa_origen.Id;
    if (!propia && !(capa_origen.Subcapas && capa_origen.Subcapas->Busca_Capa(p.Num_Capa))) continue;
    auto* copia = new TPolilineaCoords(nullptr);
    copia->Copia(p);
    // A polyline of a sub-layer goes to the destination sub-layer with the same number, and to the
    // destination layer itself when there is none.
    TCapaPolilineas* enlace = capa_destino;
    if (!propia && capa_destino->Subcapas)
      if (TCapaPolilineas* s = capa_destino->Subcapas->Busca_Capa(p.Num_Capa)) enlace = s;
    copia->Capa = enlace;
    copia->Num_Capa = enlace->Id;
    destino.Anyade_Polilinea(copia);
  }
  destino.Marca_Modificado();
  return true;
}

// Areas and lines are cut differently. An area is intersected as a polygon with the rectangle and
// stays one closed shape, possibly with several contours, while a line is walked vertex by vertex
// and may yield several pieces. Both work in the same projection, and nothing is added if it
// cannot be set up.
void Recorta_Polilinea(const TPolilineaCoords& pl, const TRectCoord& rect, VectorP<TPolilineaCoords>& salida) {
  const int n = pl.Num_Puntos();
  if (n < 2) return;
  TProyeccion geo;
  if (!geo.Asigna_Tipo(1) || geo.Proyeccion() == nullptr) return;
  const TProyeccionVirtual* p = geo.Proyeccion();
  std::vector<TPolilineaCoords*> piezas;

  if (pl.Tipo_Polilinea == POLIL_AREA) {
    TPolilineaCoords copia(nullptr);
    copia.Copia(pl);
    Tgpc_polygon area, marco;
    copia.A_Poligono_GPC(area, p);
    TPuntoCoord esquinas[4];
    rect.Esquinas(esquinas);
    const int cuatro = 4;
    marco.Reserva(1, &cuatro);
    for (int j = 0; j < 4; ++j) {
      vector2D xy;
      if (!geo.Grados_a_XY(esquinas[j], xy, -1)) return;
      marco.Pon_Vertice(0, j, xy);
    }
    Tgpc_polygon::Opera(CLIP_INTERSECTION, area, marco, area);
    if (area.Num_Contornos() > 0) {
      // The piece keeps the area's kind and style.
      auto* pieza = new TPolilineaCoords(nullptr);
      pieza->Copia_Atributos(pl);
      pieza->De_Poligono_GPC(area, p);
      salida.Inserta(pieza);
      piezas.push_back(pieza);
    }
  } else {
    TPolilineaCoords* actual = nullptr;
    bool dentro_antes = false;
    // Closes the open piece and drops it if it has fewer than two points. The open piece is the
    // last one in piezas, because pass-through pieces are added only while none is open, so
    // pop_back removes the right one.
    auto termina = [&]() {
      if (actual && actual->Num_Puntos() < 2) {
        piezas.pop_back();
        Quita_Y_Borra(salida, actual);
      }
      actual = nullptr;
    };
    // A piece is open exactly while the previous vertex was inside. For vertices at x = -5, 5, 15
    // and a rectangle from 0 to 10, the second vertex opens a piece with the crossing at 0 and
    // then 5. The third adds the crossing at 10 and closes it, giving 0, 5, 10.
    for (int i = 0; i < n; ++i) {
      const TPuntoCoord& v = pl.Punto(i);
      const bool dentro = rect.Contiene(v);
      TPuntoCoord corte;
      if (dentro && i > 0 && dentro_antes) {
        actual->Anyade_Punto(v);
      } else if (dentro) {
        actual = new TPolilineaCoords(nullptr);
        actual->Copia_Atributos(pl);
        salida.Inserta(actual);
        piezas.push_back(actual);
        if (i > 0 && rect.Corte_Segmento(pl.Punto(i - 1), v, corte, geo)) actual->Anyade_Punto(corte);
        actual->Anyade_Punto(v);
      } else if (i > 0 && dentro_antes) {
        if (rect.Corte_Segmento(pl.Punto(i - 1), v, corte, geo)) actual->Anyade_Punto(corte);
        termina();
      } else if (i > 0) {
        // A segment that runs through without a vertex inside is a piece too.
        TPuntoCoord entrada;
        if (Cruza_Rectangulo(rect, pl.Punto(i - 1), v, geo, entrada, corte)) {
          auto* pieza = new TPolilineaCoords(nullptr);
          pieza->Copia_Atributos(pl);
          pieza->Anyade_Punto(entrada);
          pieza->Anyade_Punto(corte);
          salida.Inserta(pieza);
          piezas.push_back(pieza);
        }
      }
      dentro_antes = dentro;
    }
    // A line that ends inside the rectangle still has its piece open here.
    termina();
  }
  // Only the pieces made here are looked at: the caller's earlier entries stay.
  for (TPolilineaCoords* pieza : piezas) {
    if (salida.Busca(pieza) < 0) continue;
    if (pieza->Num_Puntos() < 2) {
      Quita_Y_Borra(salida, pieza);
      continue;
    }
    pieza->Puntos_Proy.clear();
    pieza->Calcula_Limites();
    pieza->Calcula_Longitud();
  }
}

// ---------------------------------------------------------------- tracks

bool Une_Tracks(VectorP<TVolGPS>& lista, DString& error, bool cierra_otros) {
  std::vector<TVolGPS*> tracks;
  for (TVolGPS* t : lista)
    if (t) tracks.push_back(t);
  const size_t n = tracks.size();
  if (n < 2) {
    error = Idioma_Vuelos.Texto(243);
    return false;
  }
  // All the tracks are checked before any join, and recalculated so that the times and durations
  // used below are up to date.
  for (TVolGPS* t : tracks) {
    if (!Tiene_Vertices_Validos(*t)) {
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(252), t->Fichero.Nombre());
      return false;
    }
    t->Recalculate(true);
  }
  bool por_posicion = false;
  for (TVolGPS* t : tracks)
    if (t->Sin_Horas || t->Duracion().Segundos() < 1.0) por_posicion = true;

  TVolGPS& base = *tracks[0];
  bool refirma = false;
  if (por_posicion) {
    std::vector<TVolGPS*> candidatos(tracks.begin() + 1, tracks.end());
    while (!candidatos.empty()) {
      size_t mejor = 0;
      int union_mejor = -1;
      double d_mejor = 0;
      for (size_t c = 0; c < candidatos.size(); ++c) {
        const TVolGPS& r = *candidatos[c];
        double d = 0;
        const int k = Extremo_Mas_Cercano(base.Punto(0).Coord, base.Ultimo_Punto().Coord, r.Punto(0).Coord,
                                          r.Punto(r.Num_Puntos() - 1).Coord, d);
        if (union_mejor < 0 || d < d_mejor) {
          mejor = c;
          union_mejor = k;
          d_mejor = d;
        }
      }
      TVolGPS& r = *candidatos[mejor];
      const bool al_final = union_mejor >= 2;
      const bool invertida = union_mejor == 0 || union_mejor == 2;
      // Uses the same join codes as the polylines: 2 and 3 append at the end, and the even ones go
      // in reversed.
      base.Inserta_Track(r, 0, r.Num_Puntos() - 1, al_final, invertida);
      candidatos.erase(candidatos.begin() + long(mejor));
    }
  } else {
    // In order of start: the earliest of the rest is swapped into each place.
    for (size_t i = 0; i + 1 < n; ++i) {
      size_t k = i;
      for (size_t j = i + 1; j < n; ++j)
        if (tracks[j]->Hora_Inicio_UTC().Menor(tracks[k]->Hora_Inicio_UTC())) k = j;
      std::swap(tracks[i], tracks[k]);
    }
    // A new signature is allowed only if every track has signature state 1 and no gap exceeds
    // Hueco_Max_Firma: a gap of 600 seconds still passes, one of 601 does not.
    refirma = true;
    for (size_t i = 0; i < n; ++i) {
      if (tracks[i]->Estado_Firma() != 1) refirma = false;
      // The last track has no successor to compare with, but its signature state has already been
      // checked above.
      if (i + 1 == n) break;
      const TTempsUTC fin = tracks[i]->Hora_Fin_UTC();
      const TTempsUTC inicio = tracks[i + 1]->Hora_Inicio_UTC();
      // Overlapping tracks are refused, while one starting at the very second the previous one
      // ends is accepted. This loop finishes before the caller's list is reordered or a point is
      // added, so a refusal leaves both as they were.
      if (fin.Mayor(inicio)) {
        error = Formatea_Idioma(Idioma_Vuelos.Texto(234), tracks[i]->Fichero.Nombre(),
                                tracks[i + 1]->Fichero.Nombre());
        return false;
      }
      if (inicio.Diferencia(fin).Segundos() > conversiones::Hueco_Max_Firma) refirma = false;
    }
    // The caller's list follows the time order too.
    std::vector<int> lugares;
    // Collects the occupied places of the list, so that the sorted tracks are spread over those
    // and empty slots stay where they are. With the second of three slots empty, the places are 0
    // and 2.
    for (int i = 0; i < lista.Num_Elems(); ++i)
      if (lista.Existe(i + lista.Primer_Indice())) lugares.push_back(i);
    for (size_t i = 0; i < n; ++i) {
      const int actual = lista.Busca(tracks[i]) - lista.Primer_Indice();
      if (actual != lugares[i]) lista.Intercambia_Elems(actual, lugares[i]);
    }
    // Taken after sorting, so this is the earliest track and not necessarily the one that came
    // first in the list. It receives copies of the points, and the other tracks keep their own.
    TVolGPS& primero = *tracks[0];
    for (size_t i = 1; i < n; ++i) {
      const TVolGPS& t = *tracks[i];
      for (int j = 0; j < t.Num_Puntos(); ++j)
        if (t.Existe_Punto(j)) primero.Inserta_Punto(new TPuntVol(&primero, t.Punto(j)), -1, false);
    }
    // Without a new signature the old one no longer matches the points.
    if (!refirma) primero.Anula_Firma(2);
  }
  TVolGPS& unido = *tracks[0];
  unido.Calcula_Limites();
  unido.Marca_Modificado();
  unido.Fichero.Anade_Al_Nombre("_unified");
  unido.Pon_Flag(FLAG_ELEM_NUEVO, true);
  if (refirma) unido.Marca_Para_Firmar_IGC();
  unido.Recalculate(true);
  // The pointers come from the local vector, so the loop does not depend on the caller's list if
  // closing a track changes it. Stopping at 1 spares the joined track and keeps the unsigned index
  // from wrapping below zero.
  if (cierra_otros && cierre_elemento)
    for (size_t i = n - 1; i >= 1; --i) cierre_elemento(*tracks[i]);
  return true;
}
