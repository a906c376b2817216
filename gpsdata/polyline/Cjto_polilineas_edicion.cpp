// Interactive editing of the polylines of a set: the edited polyline and its
// selected vertices, new polylines, moving and inserting vertices with
// snapping, splitting and joining, reversing, the drawing order and picking.
// The viewer turns mouse events into these calls and repaints.
#include <cmath>
#include <complex>
#include <vector>

#include "Cjto_polilineas.h"
#include "Vectores_auxiliares.h"
#include "Idc_senderix.h"
#include "Proyecciones.h"
#include "Punt_grados.h"

namespace {

// Ends closer than this join.
constexpr double Max_Distancia_Union = 5.0;

// The view is optional in most editing calls, so a null one simply skips the drawing and the set
// can be edited without a window.
void Repinta(IDCcoord* vista) {
  if (vista) vista->Pide_Repintado(nullptr);
}

// Only the edited polyline is drawn again, over what the view shows.
void Redibuja(TCjtoPolilineasCoords& s, IDCcoord* vista) {
  if (vista) s.Pinta_Edicion(*vista, 1);
}

// Called before vertices are moved or inserted and before a new band is drawn, so that at most one
// rubber band is pending on the view.
void Borra_Goma(IDCcoord* vista) {
  if (vista && vista->Hay_Dibujo_XOR()) vista->Borra_Dibujo_XOR();
}

// Puts a vertex at the index; the block stays contiguous.
void Inserta_Vertice(TPolilineaCoords& p, int indice, const TPuntoCoord& c) {
  // The index is clamped to 0..n: on a polyline of 4 vertices, -1 inserts in front and 9 appends
  // as vertex 4.
  const int n = p.Num_Puntos();
  if (indice < 0) indice = 0;
  if (indice > n) indice = n;
  VectorQ<TPuntoCoord> nuevos(0, 0, true);
  nuevos.Reserva(n + 1, true);
  for (int i = 0; i < indice; ++i) nuevos.Nuevo_Elem() = p.Punto(i);
  nuevos.Nuevo_Elem() = c;
  for (int i = indice; i < n; ++i) nuevos.Nuevo_Elem() = p.Punto(i);
  std::swap(p.Puntos, nuevos);
  // The stored projected vertices no longer match the new list, so they are dropped.
  p.Puntos_Proy.clear();
}

// First and last vertex of the polyline inside the pixel rectangle.
bool Vertices_En_Rect(TPolilineaCoords& p, const TRectIG& rect, IDCcoord& vista, int& primero, int& ultimo) {
  // The two results are the outermost hits, not a solid run: with vertices 2 and 5 inside, the
  // range is 2 to 5 even if 3 and 4 lie outside. Vertices the view cannot convert to a pixel are
  // skipped.
  primero = ultimo = -1;
  for (int i = 0; i < p.Num_Puntos(); ++i) {
    TPointIG px;
    if (!vista.Coord_a_Pixel(p.Punto(i), px) || !rect.Contiene(px)) continue;
    if (primero < 0) primero = i;
    ultimo = i;
  }
  return primero >= 0;
}

// Zero is a valid altitude; NaN, infinite and negative ones are not, and Inserta_Punto replaces
// them with the polyline's own level.
bool Altitud_Valida(float a) { return std::isfinite(a) && a >= 0; }

}  // namespace

TPolilineaCoords* TCjtoPolilineasCoords::Editada() {
  // The index is checked on each call, so callers get null instead of a stale polyline when
  // Pol_Editada no longer fits the set.
  return Pol_Editada >= 0 && Pol_Editada < Num_Polilineas() ? &Polilinea(Pol_Editada) : nullptr;
}

int TCjtoPolilineasCoords::Indice_Polilinea(const TPolilineaCoords* p) { return Indice_Hijo(p); }

int TCjtoPolilineasCoords::Nueva_Polilinea(const TPuntoCoord& posicion, bool con_punto, IDCcoord* vista,
                                           double altitud, int tipo) {
  // Closes the previous edit first, which also clears the old range and drag vertices before the
  // new indices are set.
  Fin_Edicion(vista);
  auto* p = new TPolilineaCoords(this);
  p->Tipo_Polilinea = static_cast<int8_t>(tipo);
  if (con_punto) {
    TPuntoCoord c = posicion;
    c.Altitud = static_cast<float>(altitud);
    p->Anyade_Punto(c);
  }
  // A contour also keeps its level in its attributes, so it has one even when it is created
  // without a first vertex.
  if (tipo == POLIL_NIVEL) {
    p->Crea_Atributos();
    p->Atributos->Altitud_Inferior = static_cast<float>(altitud);
  }
  p->Calcula_Limites();
  const int indice = Anyade_Polilinea(p);
  p->Pon_Flag(FLAG_ELEM_MODIFICADO, true);
  Pol_Editada = indice;
  // Also 0 when there is no vertex yet: Inserta_Punto then clamps it to -1 and adds the first
  // vertex normally.
  Vertice_Desde = 0;
  Vertice_Ancla = -1;
  Redibuja(*this, vista);
  Marca_Modificado();
  return indice;
}

void TCjtoPolilineasCoords::Fin_Edicion(IDCcoord* vista) {
  if (Pol_Editada >= 0) Repinta(vista);
  Pol_Editada = Vertice_Desde = Vertice_Hasta = Vertice_Ancla = Vertice_Arrastre = -1;
}

// The polyline stays the edited one. With Vertice_Desde at -1 the next inserted vertex goes in
// front of the first, while Mueve_Seleccion takes -1 as vertex 0.
void TCjtoPolilineasCoords::Deselecciona_Vertices(IDCcoord* vista) {
  Vertice_Desde = Vertice_Hasta = Vertice_Ancla = -1;
  Redibuja(*this, vista);
}

void TCjtoPolilineasCoords::Selecciona_Vertice(int pol, int vertice, IDCcoord* vista) {
  // The old edit ends before the index is checked, so an invalid polyline index leaves nothing
  // edited.
  Fin_Edicion(vista);
  if (pol < 0 || pol >= Num_Polilineas()) return;
  Pol_Editada = pol;
  Vertice_Desde = Vertice_Ancla = vertice;
  Vertice_Hasta = -1;
  Redibuja(*this, vista);
}

void TCjtoPolilineasCoords::Extiende_Seleccion(int pol, int vertice, IDCcoord* vista) {
  // A range needs a fixed end on the same polyline; without one the click becomes a plain
  // selection, which sets the anchor for the next extension.
  if (pol != Pol_Editada || Vertice_Ancla < 0) {
    Selecciona_Vertice(pol, vertice, vista);
    return;
  }
  // The anchor does not move, so the range can flip around it: with anchor 5, vertex 2 selects 2
  // to 5, and then vertex 8 selects 5 to 8.
  Vertice_Desde = std::min(Vertice_Ancla, vertice);
  Vertice_Hasta = std::max(Vertice_Ancla, vertice);
  Redibuja(*this, vista);
}

int TCjtoPolilineasCoords::Busca_Vertices_En_Rect(const TRectIG& rect, IDCcoord& vista, int& vertice) {
  vertice = -1;
  for (int i = 0; i < Num_Polilineas(); ++i) {
    int primero = -1, ultimo = -1;
    if (Vertices_En_Rect(Polilinea(i), rect, vista, primero, ultimo)) {
      vertice = primero;
      return i;
    }
  }
  return -1;
}

void TCjtoPolilineasCoords::Selecciona_En_Rect(const TRectIG& rect, IDCcoord& vista) {
  // While a polyline is being edited only its own vertices are tested, and a rectangle that
  // catches none leaves the selection as it was.
  if (TPolilineaCoords* p = Editada()) {
    int primero = -1, ultimo = -1;
    if (Vertices_En_Rect(*p, rect, vista, primero, ultimo)) {
      Vertice_Desde = primero;
      Vertice_Hasta = ultimo;
      // A range taken from a rectangle has no fixed end, so a later Extiende_Seleccion starts a
      // new selection instead of stretching this one.
      Vertice_Ancla = -1;
    }
  } else {
    int vertice = -1;
    const int pol = Busca_Vertices_En_Rect(rect, vista, vertice);
    if (pol >= 0) {
      Pol_Editada = pol;
      Vertice_Desde = Vertice_Hasta = vertice;
    }
  }
  Pinta_Edicion(vista, 1);
}

bool TCjtoPolilineasCoords::Mueve_Seleccion(const TPointIG& puntero, int pol_destino, int vertice_destino,
                                            IDCcoord& vista, bool pegar) {
  Borra_Goma(&vista);
  if (Vertice_Desde == -1) Vertice_Desde = 0;
  TPolilineaCoords* p = Editada();
  if (p == nullptr || Vertice_Desde < 0 || Vertice_Desde >= p->Num_Puntos()) return false;
  const int desde = Vertice_Desde;
  // Vertice_Hasta at 0 or -1 means a single vertex. The end is held to the last vertex so that the
  // loops below stay inside the polyline.
  const int hasta = std::min(Vertice_Hasta > 0 ? Vertice_Hasta : desde, p->Num_Puntos() - 1);

  // A ring's closing vertex and its twin move together, alone.
  for (int i = desde; i <= hasta; ++i) {
    int gemelo = -1;
    if (!p->Limite_Parte(i, gemelo)) continue;
    // This check runs before the loop that moves vertices, so a range that includes a closing
    // vertex is refused with nothing changed.
    if (hasta > desde || gemelo < 0 || gemelo >= p->Num_Puntos()) return false;
    TPuntoCoord c;
    if (!vista.Pixel_a_Coord(puntero, c)) return false;
    for (int k : {i, gemelo}) {
      // Only the position is written; each of the two vertices keeps its own altitude and point
      // value.
      p->Punto(k).Longitud = c.Longitud;
      p->Punto(k).Latitud = c.Latitud;
    }
    p->Marca_Modificado();
    Pinta_Edicion(vista, 1);
    return true;
  }

  // The shift is measured from Vertice_Arrastre, so it must be set before the move; Pinta_Arrastre
  // does so for a single vertex by copying Vertice_Desde into it.
  if (Vertice_Arrastre < 0 || Vertice_Arrastre >= p->Num_Puntos()) return false;
  TPointIG origen;
  if (!vista.Coord_a_Pixel(p->Punto(Vertice_Arrastre), origen)) return false;
  // One pixel shift serves the whole range: a drag vertex at (100, 80) and a pointer at (110, 75)
  // move each vertex by (10, -5). It is computed before the loop because the drag vertex may
  // itself be moved there.
  const int dx = puntero.x - origen.x, dy = puntero.y - origen.y;
  for (int i = desde; i <= hasta; ++i) {
    TPointIG px;
    TPuntoCoord c;
    if (!vista.Coord_a_Pixel(p->Punto(i), px)) return false;
    if (!vista.Pixel_a_Coord(TPointIG(px.x + dx, px.y + dy), c)) return false;
    // The coordinate made from the pixel replaces the whole vertex, so the altitude and point
    // value are carried over first.
    c.Altitud = p->Punto(i).Altitud;
    c.Valor_Punto = p->Punto(i).Valor_Punto;
    p->Punto(i) = c;
  }
  // Snapping a single vertex onto another vertex.
  if (hasta == desde && pol_destino >= 0 && pol_destino < Num_Polilineas() && vertice_destino >= 0 &&
      vertice_destino < Polilinea(pol_destino).Num_Puntos() && (pol_destino != Pol_Editada || pegar)) {
    const TPuntoCoord& t = Polilinea(pol_destino).Punto(vertice_destino);
    p->Punto(desde).Longitud = t.Longitud;
    p->Punto(desde).Latitud = t.Latitud;
    p->Punto(desde).Altitud = static_cast<float>(p->Altitud_Nivel());
  }
  p->Marca_Modificado();
  Pinta_Edicion(vista, 1);
  return true;
}

bool TCjtoPolilineasCoords::Inserta_Punto(const TPuntoCoord& posicion, int pol_destino, int vertice_destino,
                                          IDCcoord* vista, bool pegar) {
  Borra_Goma(vista);
  TPolilineaCoords* p = Editada();
  if (p == nullptr || Vertice_Desde < -1) return false;
  if (p->Tipo_Polilinea == POLIL_PUNTO && p->Num_Puntos() > 0) return false;
  const int ultimo = p->Num_Puntos() - 1;
  // Brings a stale index back to the last vertex; on an empty polyline this gives -1.
  if (Vertice_Desde >= ultimo) Vertice_Desde = ultimo;

  TPuntoCoord v = posicion;
  if (!Altitud_Valida(v.Altitud)) v.Altitud = static_cast<float>(p->Altitud_Nivel());

  // Inserted after Vertice_Desde, which follows it (a new first vertex leaves it at -1).
  auto inserta = [&](bool avanza_desde_menos_uno) {
    // With Vertice_Desde at 2 the vertex lands at 3 and the selection moves to 3. At -1 it lands
    // at 0, and when the selection stays at -1, successive points extend the line backwards from
    // its start.
    const int en = Vertice_Desde + 1;
    Inserta_Vertice(*p, en, v);
    if (Vertice_Desde >= 0 || avanza_desde_menos_uno) ++Vertice_Desde;
    // A vertex between two others replaces a segment already on screen, which drawing the polyline
    // again on top would not remove, so the view is repainted. At either end the line only grows.
    if (en > 0 && en < p->Num_Puntos() - 1) Repinta(vista);
  };

  if (pol_destino < 0) {
    if (p->Num_Puntos() == 0) {
      p->Anyade_Punto(v);
      Vertice_Desde = 0;
    } else {
      inserta(false);
    }
    // An area starts closed.
    if (p->Tipo_Polilinea == POLIL_AREA && p->Num_Puntos() == 2) {
      const TPuntoCoord primero = p->Punto(0);
      p->Anyade_Punto(primero);
    }
  } else if (pol_destino == Pol_Editada) {
    if (Vertice_Desde == -1 && vertice_destino == ultimo && ultimo >= 0) {
      // Copied by value, because the insertion replaces the vertex block that a reference would
      // point into.
      const TPuntoCoord copia = p->Punto(ultimo);
      Inserta_Vertice(*p, 0, copia);  // closes at its start
    } else if (Vertice_Desde == ultimo && ultimo >= 0 && vertice_destino <= 0) {
      const TPuntoCoord copia = p->Punto(0);
      p->Anyade_Punto(copia);  // closes at its end
    } else {
      // Any other vertex of the same polyline is accepted only with pegar: the line then gets a
      // new vertex at that position and touches itself there.
      if (!pegar || vertice_destino < 0 || vertice_destino > ultimo) return false;
      const TPuntoCoord& t = p->Punto(vertice_destino);
      v.Longitud = t.Longitud;
      v.Latitud = t.Latitud;
      v.Altitud = static_cast<float>(p->Altitud_Nivel());
      inserta(true);
      Repinta(vista);
    }
  } else {
    if (pol_destino >= Num_Polilineas()) return false;
    TPolilineaCoords& otra = Polilinea(pol_destino);
    // Without a valid target vertex the given position is kept, but the altitude is still set to
    // the edited polyline's level.
    if (vertice_destino >= 0 && vertice_destino < otra.Num_Puntos()) {
      v.Longitud = otra.Punto(vertice_destino).Longitud;
      v.Latitud = otra.Punto(vertice_destino).Latitud;
    }
    v.Altitud = static_cast<float>(p->Altitud_Nivel());
    inserta(true);
    Repinta(vista);
  }
  Redibuja(*this, vista);
  p->Marca_Modificado();
  return true;
}

bool TCjtoPolilineasCoords::Inserta_En_Tramo(const TPuntoCoord& posicion, int pol, IDCcoord* vista, bool pegar) {
  if (pol < 0 || pol >= Num_Polilineas()) return false;
  TPolilineaCoords& p = Polilinea(pol);
  TProyeccion* proy = vista ? vista->Get_Proyeccion() : nullptr;
  const TProyeccionVirtual* pv = proy ? proy->Proyeccion() : nullptr;
  int segmento = -1;
  TPuntoCoord pie;
  if (!p.Proyecta_Punto(posicion, segmento, pv, &pie) || segmento < 0 || segmento >= p.Num_Puntos()) return false;
  // Set only once the foot has been found, so a failed call leaves the current edit untouched.
  Pol_Editada = pol;
  // At the very start the vertex goes in front.
  Vertice_Desde = pie.Distancia(p.Punto(0), 1) < 0.00001 ? -1 : segmento;
  return Inserta_Punto(posicion, -1, -1, vista, pegar);
}

int TCjtoPolilineasCoords::Parte_Polilinea(int pol, int vertice) {
  if (pol < 0 || pol >= Num_Polilineas()) return -1;
  TPolilineaCoords& p = Polilinea(pol);
  if (vertice < 0 || vertice >= p.Num_Puntos()) return -1;
  auto* nueva = new TPolilineaCoords(this);
  p.Divide(vertice, *nueva);
  // Both halves need new bounds, since the vertices are now shared out between them.
  p.Calcula_Limites();
  nueva->Calcula_Limites();
  const int indice = Anyade_Polilinea(nueva);
  Marca_Modificado();
  return indice;
}

int TCjtoPolilineasCoords::Une_Extremo(int pol, int vertice, bool consulta) {
  if (pol < 0 || pol >= Num_Polilineas()) return -1;
  TPolilineaCoords& a = Polilinea(pol);
  const int ultimo = a.Num_Puntos() - 1;
  // Only an end vertex can join; on a one-vertex polyline vertex 0 counts as both ends.
  if (ultimo < 0 || (vertice != 0 && vertice != ultimo)) return -1;
  const TPuntoCoord x = a.Punto(vertice);
  int mejor = -1;
  bool por_el_final = false;
  double distancia = 0;
  for (int r = 0; r < Num_Polilineas(); ++r) {
    if (r == pol) continue;
    TPolilineaCoords& o = Polilinea(r);
    if (o.Num_Puntos() < 2) continue;
    for (bool final : {false, true}) {
      const double d = x.Distancia(o.Punto(final ? o.Num_Puntos() - 1 : 0), 1);
      // The strict comparison keeps the first of equal candidates: the lower index, and its start
      // before its end.
      if (mejor < 0 || d < distancia) {
        mejor = r;
        por_el_final = final;
        distancia = d;
      }
    }
  }
  if (mejor < 0 || distancia > Max_Distancia_Union) return -1;
  if (consulta) return mejor;
  TPolilineaCoords& r = Polilinea(mejor);
  // Appending needs the other polyline to start at the join and this one to end there. Joining at
  // vertex 0 therefore reverses this one, and the second reversal below restores its original
  // direction.
  if (por_el_final) r.Invierte();
  if (vertice == 0) a.Invierte();
  // Starts at 1 because the other's end vertex is merged into this one's: 4 and 3 vertices give 6.
  for (int i = 1; i < r.Num_Puntos(); ++i) a.Anyade_Punto(r.Punto(i));
  if (vertice == 0) a.Invierte();
  a.Puntos_Proy.clear();
  a.Calcula_Limites();
  a.Calcula_Longitud();
  Borra_Polilinea(mejor);
  Recalcula_Capas();
  // Deleting a lower index shifts this polyline down: joining 7 with 3 returns 6, joining 7 with 9
  // returns 7.
  const int nuevo = mejor < pol ? pol - 1 : pol;
  if (Pol_Editada == pol) Pol_Editada = nuevo;
  return nuevo;
}

bool TCjtoPolilineasCoords::Mismo_Nivel(int a, int b) {
  if (a < 0 || a >= Num_Polilineas() || b < 0 || b >= Num_Polilineas()) return false;
  TPolilineaCoords& pa = Polilinea(a);
  TPolilineaCoords& pb = Polilinea(b);
  // Only two contours are compared by height; a pair with any other kind counts as the same level.
  if (pa.Tipo_Polilinea != POLIL_NIVEL || pb.Tipo_Polilinea != POLIL_NIVEL) return true;
  // Truncation drops the fraction whatever the sign: 100 and 100.9 match, 100 and 101 do not.
  return std::trunc(pa.Altitud_Nivel() - pb.Altitud_Nivel()) == 0;
}

bool TCjtoPolilineasCoords::Busca_Polilinea(const TPuntoCoord& c, int& pol, int& a, int& b, int& segmento,
                                            const TProyeccionVirtual* proy, double tolerancia, double escala,
                                            bool areas) {
  pol = a = b = segmento = -1;
  if (proy == nullptr) return false;
  vector3D xyz{0, 0, 0};
  if (!proy->Grados_a_Proyeccion(TPuntoGrados(c.Longitud, c.Latitud, c.Altitud), xyz, -1)) return false;
  const vector2D q(xyz.x, xyz.y);
  // At 2 metres per pixel the default is 20 metres; when the scale gives nothing positive, 100
  // metres.
  if (tolerancia < 0) tolerancia = 10 * escala;
  if (tolerancia <= 0) tolerancia = 100;
  const double grados = tolerancia * polilineas::Metros_A_Grados;
  // In a projection that is not metric the search runs in degrees. The degree value is also kept
  // for the bounds test below, which works on coordinates.
  if (!proy->Metrico) tolerancia = grados;
  const double tol2 = tolerancia * tolerancia;
  auto prueba = [&](int i) {
    int va = -1, vb = -1, s = -1;
    if (!Polilinea(i).Busca_Punto_Cercano_XY(q, va, vb, s, tol2, nullptr, nullptr, proy,
                                             BUSCA_VERTICES | BUSCA_SEGMENTOS_SI_NO_VERTICE))
      return false;
    pol = i;
    a = va;
    b = vb;
    segmento = s;
    return true;
  };
  // The edited polyline is tried without the layer, category and bounds tests, so it can be picked
  // even where its layer is hidden.
  if (Editada() && prueba(Pol_Editada)) return true;
  for (int i = 0; i < Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilinea(i);
    if (p.Capa && !p.Capa->Visible_En_Escala(escala)) continue;
    if (p.Subtipo < 10 && !Capas_Categoria.Visible_Categoria(escala, p.Subtipo, nullptr)) continue;
    if (!p.Limites.Es_Valida()) p.Calcula_Limites();
    // A cheap rejection before the vertex search, with the bounds widened by the tolerance so that
    // near misses still count.
    if (!p.Limites.Contiene(c, grados)) continue;
    if (prueba(i)) return true;
  }
  if (areas) {
    const int i = Busca_Poligono_Contiene(c, proy);
    if (i >= 0) {
      // An area hit sets only the polyline; a, b and segmento stay at -1, which tells it apart
      // from a hit on a vertex or segment.
      pol = i;
      return true;
    }
  }
  return false;
}

void TCjtoPolilineasCoords::Edita_Trazo_Editada(const std::vector<vector3D>& trazo, IDCcoord& vista,
                                                const TPointIG& pixel, int modo) {
  if (TPolilineaCoords* p = Editada()) p->Edita_Trazo(trazo, vista, Vertice_Desde, pixel, modo);
}

void TCjtoPolilineasCoords::Invierte_Editada() {
  TPolilineaCoords* p = Editada();
  if (p == nullptr) return;
  p->Invierte();
  Marca_Modificado();
}

void TCjtoPolilineasCoords::Mueve_Editada(bool al_principio) {
  TPolilineaCoords* p = Editada();
  if (p == nullptr) return;
  // The same pointer goes back in at the front or, with -1, at the end, and Pol_Editada follows
  // it: of 5 polylines, index 2 becomes 0 or 4.
  Polilineas.Quita_Elem(Pol_Editada);
  Polilineas.Inserta(p, al_principio ? 0 : -1);
  Pol_Editada = al_principio ? 0 : Num_Polilineas() - 1;
  Marca_Modificado();
}

void TCjtoPolilineasCoords::Pinta_Arrastre(IDCcoord& vista, const TPointIG& puntero, bool moviendo, int pol_destino,
                                           int vertice_destino, bool rango) {
  Borra_Goma(&vista);
  TPolilineaCoords* p = Editada();
  if (p == nullptr) return;
  const int n = p->Num_Puntos();
  if (Vertice_Desde < -1 || Vertice_Desde >= n) Vertice_Desde = -1;
  if (n == 1 || Vertice_Arrastre < 0 || Vertice_Arrastre >= n) rango = false;
  // Records the vertex that Mueve_Seleccion will measure the pointer's shift from.
  if (!rango) Vertice_Arrastre = Vertice_Desde;
  const bool cerrada = n > 1 && (p->Tipo_Polilinea == POLIL_LINEA_CERRADA || p->Tipo_Polilinea == POLIL_AREA);
  vista.Inicia_Dibujo_XOR();
  try {
    vista.Set_Pluma(TColorIG::Negro(), 1);
    TPointIG origen{0, 0};
    if (rango && !vista.Coord_a_Pixel(p->Punto(Vertice_Arrastre), origen)) rango = false;
    if (n == 1 || moviendo || rango) {
      std::vector<TPointIG> banda;
      auto anyade = [&](int v) {
        TPointIG px;
        if (v >= 0 && v < n && vista.Coord_a_Pixel(p->Punto(v), px)) banda.push_back(px);
      };
      // A shifted range starts from the vertex before it. Otherwise the band runs from
      // Vertice_Desde through the pointer to the vertex after the selection, as an insertion there
      // would.
      int inicio = rango ? Vertice_Desde - 1 : Vertice_Desde;
      // On a closed shape the vertex before the first is the last one; on an open line -1 adds
      // nothing to the band.
      if (inicio == -1 && cerrada) inicio = n - 1;
      anyade(inicio);
      if (rango) {
        const int hasta = Vertice_Hasta > 0 ? Vertice_Hasta : Vertice_Desde;
        for (int v = std::max(Vertice_Desde, 0); v <= hasta && v < n; ++v) {
          TPointIG px;
          if (vista.Coord_a_Pixel(p->Punto(v), px))
            banda.emplace_back(px.x + puntero.x - origen.x, px.y + puntero.y - origen.y);
        }
      } else {
        banda.push_back(puntero);
      }
      const int fin_seleccion = Vertice_Hasta > 0 ? Vertice_Hasta : Vertice_Desde;
      if (fin_seleccion + 1 < n)
        anyade(fin_seleccion + 1);
      else if (cerrada)
        anyade(0);
      if (banda.size() > 1) vista.Pinta_Polilinea(banda.data(), int(banda.size()));
    }
    if (pol_destino >= 0 && pol_destino < Num_Polilineas() && vertice_destino >= 0 &&
        vertice_destino < Polilinea(pol_destino).Num_Puntos()) {
      TPointIG px;
      if (vista.Coord_a_Pixel(Polilinea(pol_destino).Punto(vertice_destino), px)) {
        TRectIG marco(px.x, px.y, px.x, px.y);
        marco.Agranda(4, 4);
        vista.Pinta_Marco_Rect(marco);
        marco.Agranda(1, 1);
        vista.Pinta_Marco_Rect(marco);
      }
    }
  } catch (...) {
    // A rubber band that cannot be drawn is just not shown.
  }
  // Outside the try block, so the XOR drawing is ended even when something in it threw.
  vista.Fin_Dibujo_XOR();
}

// Takes each auxiliary vector as a pair, its first vertex moving to its last, and picks the
// transformation by their number: a least-squares affine fit from three, a similarity from two, a
// plain shift from one. Longitude and latitude are treated as plane x and y.
bool Desplaza_Con_Vectores(TCjtoPolilineasCoords& cjto) {
  using C = std::complex<double>;
  std::vector<std::pair<C, C>> pares;
  for (int i = 0; i < cjto.Num_Polilineas(); ++i) {
    const TPolilineaCoords& v = cjto.Polilinea(i);
    // A vector with a single vertex still counts: it maps the point onto itself and so helps to
    // hold that place fixed.
    if (v.Tipo_Polilinea != POLIL_VECTOR_AUX || v.Num_Puntos() == 0) continue;
    const TPuntoCoord& a = v.Punto(0);
    const TPuntoCoord& b = v.Punto(v.Num_Puntos() - 1);
    pares.emplace_back(C(a.Longitud, a.Latitud), C(b.Longitud, b.Latitud));
  }
  if (pares.empty()) return false;
  // x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5].
  double m[6] = {1, 0, 0, 0, 1, 0};
  auto similar = [&](const std::pair<C, C>& p, const std::pair<C, C>& q) {
    const C d = q.first - p.first;
    // Two vectors starting at the same point define no rotation or scale; the caller then falls
    // back to the shift.
    if (std::abs(d) < 1e-12) return false;
    // As complex numbers, s holds rotation and scale and t the shift. For (0,0) to (1,1) and (1,0)
    // to (1,3), s is 2i and t is 1+i: a quarter turn, doubled, then moved by (1,1).
    const C s = (q.second - p.second) / d;
    const C t = p.second - s * p.first;
    m[0] = s.real(), m[1] = -s.imag(), m[2] = t.real();
    m[3] = s.imag(), m[4] = s.real(), m[5] = t.imag();
    return true;
  };
  bool hecho = false;
  if (pares.size() >= 3) {
    // Normal equations of the six unknowns: one 3 x 3 system per axis.
    double a[3][3] = {}, bx[3] = {}, by[3] = {};
    for (const auto& [de, a_] : pares) {
      const double f[3] = {de.real(), de.imag(), 1.0};
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) a[r][c] += f[r] * f[c];
        bx[r] += f[r] * a_.real();
        by[r] += f[r] * a_.imag();
      }
    }
    auto det3 = [](const double k[3][3]) {
      return k[0][0] * (k[1][1] * k[2][2] - k[1][2] * k[2][1]) - k[0][1] * (k[1][0] * k[2][2] - k[1][2] * k[2][0]) +
             k[0][2] * (k[1][0] * k[2][1] - k[1][1] * k[2][0]);
    };
    const double d = det3(a);
    // Points in a line leave the fit undetermined: the similarity of the first two then.
    if (std::fabs(d) > 1e-18) {
      // Cramer's rule: column c is replaced by the right-hand side and the determinant divided by
      // d. Axis 0 fills m[0] to m[2], axis 1 fills m[3] to m[5].
      for (int eje = 0; eje < 2; ++eje) {
        const double* b = eje == 0 ? bx : by;
        for (int c = 0; c < 3; ++c) {
          double k[3][3];
          for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 3; ++j) k[r][j] = j == c ? b[r] : a[r][j];
          m[3 * eje + c] = det3(k) / d;
        }
      }
      hecho = true;
    }
  }
  if (!hecho && pares.size() >= 2) hecho = similar(pares[0], pares[1]);
  if (!hecho) {
    // The matrix is still the identity here, so only the two shift terms are set, from the first
    // vector alone.
    const C t = pares[0].second - pares[0].first;
    m[2] = t.real(), m[5] = t.imag();
  }
  for (int i = 0; i < cjto.Num_Polilineas(); ++i) {
    TPolilineaCoords& p = cjto.Polilinea(i);
    // The vectors themselves are not moved, so a second call would transform the drawing again.
    if (p.Tipo_Polilinea == POLIL_VECTOR_AUX) continue;
    for (int j = 0; j < p.Num_Puntos(); ++j) {
      TPuntoCoord& c = p.Punto(j);
      // Both old values are read first, because the new latitude also depends on the old
      // longitude.
      const double x = c.Longitud, y = c.Latitud;
      c.Longitud = m[0] * x + m[1] * y + m[2];
      c.Latitud = m[3] * x + m[4] * y + m[5];
    }
    p.Calcula_Limites();
    p.Marca_Modificado();
  }
  cjto.Recalcula_Limites();
  cjto.Marca_Modificado();
  return true;
}
