/*
 * Fills outlines with triangles built on their own vertices and then smooths the normals of the
 * whole set. Triangula_Contorno seeds a queue with one forced edge and takes edges until none
 * wait: Busca_Punto picks the third vertex, Arista_Valida checks the two new edges, and
 * Anyade_Triangulo stores the triangle and queues its free sides. An edge arriving in reverse of a
 * waiting one closes it and links the triangles on both sides. Edges are matched by outline vertex
 * index, so indices have meaning only within one contour. Calcula_Normales has to follow the last
 * contour, as it adds up over all triangles.
 */
#include "Triangulacion.h"

#include <algorithm>
#include <cmath>

#include "Contornos.h"
#include "Idc_senderix.h"
#include "Stopper_relieve.h"

namespace {

TPointIG Pixel_Tr(IDCcoord& c, const vector3D& p) {
  TPointIG q{0, 0};
  c.Proyectado_a_Pixel(vector2D(p.x, p.y), q);
  return q;
}

void Pinta_Arista_En(IDCcoord* c, const TArista& a, TColorIG color) {
  if (!c) return;
  const TPointIG p = Pixel_Tr(*c, a.P0), q = Pixel_Tr(*c, a.P1);
  c->Set_Pluma(color, 1);
  c->Pinta_Linea(p.x, p.y, q.x, q.y);
}

// The three index pairs of a triangle's sides, in neighbour-slot order.
void Lados_Indices(const TTriangulo3D& t, int l[3][2]) {
  l[0][0] = t.p0.Indice, l[0][1] = t.p1.Indice;
  l[1][0] = t.p1.Indice, l[1][1] = t.p2.Indice;
  l[2][0] = t.p2.Indice, l[2][1] = t.p0.Indice;
}

}  // namespace

// ---------------------------------------------------------------------------
bool TPilaAristas::Anyade_Arista(const TArista& a, bool forzada, TCjtoTriangulos3D& triangulos) {
  // An edge between consecutive outline vertices has nothing beyond it to fill. The seed is such
  // an edge too, which is why it must be forced.
  if (a.Es_Lado_Contorno() && !forzada) return true;
  if (Busca(a) >= 0) return false;
  const int k = Busca(a.Invertida());
  if (forzada || k < 0) {
    aristas_.push_back(a);
    Pinta_Arista_En(contexto_, a, TColorIG::Verde());
    return false;
  }
  // The triangles on either side meet here.
  const int otro = aristas_[size_t(k)].Triangulo;
  // The seed carries triangle -1, and closing against it leaves nothing to link.
  if (a.Triangulo >= 0 && otro >= 0) triangulos.Enlaza_Vecinos(a.Triangulo, otro);
  aristas_.erase(aristas_.begin() + k);
  Pinta_Arista_En(contexto_, a, TColorIG::Negro());
  return false;
}

bool TPilaAristas::Saca_Arista(TArista& a) {
  if (aristas_.empty()) return false;
  // Taking from the front while new edges join at the back makes the front grow evenly around the
  // seed.
  a = aristas_.front();
  aristas_.pop_front();
  return true;
}

// Direction matters here: an edge queued the other way round is found only by searching for
// Invertida().
int TPilaAristas::Busca(const TArista& a) const {
  for (size_t i = 0; i < aristas_.size(); ++i)
    if (aristas_[i].Igual(a)) return int(i);
  return -1;
}

// ---------------------------------------------------------------------------
bool Punto_Vecino_Contorno(const TPuntTr& p, int paso, const TContorno& contorno, TPuntTr& salida) {
  if (p.Indice < 0) return false;
  const TPolilinea3D& l = contorno.Linea_Contorno();
  const int n = l.Num_Puntos();
  // The last point repeats the first. With n = 5 the distinct vertices are 0 to 3: index 4 is read
  // as 0, a step back from 0 gives 3, and a step forward from 3 gives 0.
  int i = p.Indice == n - 1 ? 0 : p.Indice;
  int j = i + paso;
  if (j < 0) j = n - 2;
  if (j >= n - 1) j = 0;
  salida.Asigna(l.Punto(j), j);
  return true;
}

void Aristas_Contorno_Adyacentes(const TArista& e, std::vector<TArista>& salida, const TContorno& contorno) {
  for (const TPuntTr* p : {&e.P0, &e.P1})
    for (int paso : {1, -1}) {
      TPuntTr v;
      if (Punto_Vecino_Contorno(*p, paso, contorno, v)) salida.emplace_back(*p, v);
    }
}

// ---------------------------------------------------------------------------
void TCjtoTriangulos3D::Enlaza_Vecinos(int ia, int ib) {
  // Both triangles must already have their Indice, since that is what goes into the neighbour
  // slots. The index pairs are compared in both directions because two triangles may run along the
  // shared side in opposite senses.
  TTriangulo3D& a = Triangulo(ia);
  TTriangulo3D& b = Triangulo(ib);
  int la[3][2], lb[3][2];
  Lados_Indices(a, la);
  Lados_Indices(b, lb);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if ((la[i][0] == lb[j][0] && la[i][1] == lb[j][1]) || (la[i][0] == lb[j][1] && la[i][1] == lb[j][0])) {
        a.Vecinos[i] = b.Indice;
        b.Vecinos[j] = a.Indice;
        return;
      }
}

void TCjtoTriangulos3D::Pinta_Arista(const TArista& a, TColorIG color) { Pinta_Arista_En(contexto_, a, color); }

void TCjtoTriangulos3D::Pinta_Triangulo(const TTriangulo3D& t, TColorIG relleno) {
  if (!contexto_) return;
  const TPointIG p[3] = {Pixel_Tr(*contexto_, t.p0), Pixel_Tr(*contexto_, t.p1), Pixel_Tr(*contexto_, t.p2)};
  contexto_->Set_Pluma(TColorIG::Negro(), 1);
  contexto_->Set_Brocha(relleno);
  contexto_->Pinta_Poligono(p, 3);
}

void TCjtoTriangulos3D::Triangula_Contorno(const TContorno& contorno, IDCcoord* contexto) {
  contexto_ = contexto;
  const TPolilinea3D& l = contorno.Linea_Contorno();
  if (l.Num_Puntos() < 3) return;
  TPilaAristas cola(contexto);
  // Candidates are taken only from the right of an edge. For an outline running counterclockwise
  // the interior lies to the right of 1 to 0, hence the reversed first side.
  TArista semilla(TPuntTr(l.Punto(1), 1), TPuntTr(l.Punto(0), 0));
  cola.Anyade_Arista(semilla, true, *this);
  TArista e;
  while (cola.Saca_Arista(e)) {
    Pinta_Arista(e, TColorIG::Negro());
    Pinta_Arista(e, TColorIG::Rojo());
    TPuntTr q;
    // With no usable vertex the edge is simply given up; it has already left the queue, so the
    // loop still ends.
    if (!Busca_Punto(e, cola, contorno, q)) continue;
    TTriangulo3D t;
    TArista e1, e2;
    // Num() is a provisional index; Anyade_Triangulo sets the final one from the insertion.
    t.Asigna_Arista_Punto(e, q, e1, e2, Num());
    Pinta_Triangulo(t, TColorIG::Azul());
    const bool valida = Arista_Valida(e1, contorno) && Arista_Valida(e2, contorno);
    Pinta_Triangulo(t, valida ? TColorIG::Azul() : TColorIG::Rojo());
    if (!valida) continue;
    Anyade_Triangulo(t, e, cola);
  }
}

bool TCjtoTriangulos3D::Busca_Punto(TArista& e, TPilaAristas& cola, const TContorno& contorno, TPuntTr& q) {
  std::vector<TArista> cercanas;
  cercanas.reserve(20);
  Aristas_Contorno_Adyacentes(e, cercanas, contorno);
  // Gathers the outline edges touching the ends of e and of the waiting edges, a short list that
  // rejects most bad candidates before the whole outline is consulted.
  for (int i = 0; i < cola.Num(); ++i) Aristas_Contorno_Adyacentes(cola.Arista(i), cercanas, contorno);
  double mejor = -1;
  const TPolilinea3D& l = contorno.Linea_Contorno();
  // The closing point has the same distance as vertex 0, so once index 0 has been taken the d >=
  // mejor test keeps index n - 1 from replacing it.
  for (int k = 0; k < l.Num_Puntos(); ++k)
    Evalua_Candidato(TPuntTr(l.Punto(k), k), e, cercanas, cola, contorno, mejor, q);
  return mejor >= 0;
}

void TCjtoTriangulos3D::Evalua_Candidato(const TPuntTr& c, const TArista& e, std::vector<TArista>& cercanas,
                                         TPilaAristas& cola, const TContorno& contorno, double& mejor, TPuntTr& q) {
  const double d = e.Distancia_Suma(c);
  // Distancia_Suma gives -1 for a point that is not to the right of the edge; written this way the
  // test also turns away a NaN.
  if (!(d > 0)) return;
  // Comparing distances first spares the crossing tests for a candidate that could not win. On a
  // tie the earlier vertex stays.
  if (mejor >= 0 && d >= mejor) return;
  TArista r(e.P0, c), s(e.P1, c);
  // Only code 1, a crossing inside both segments, disqualifies. Edges that meet at a common vertex
  // give 2 and are allowed, as neighbouring edges always do so.
  for (TArista& a : cercanas)
    if (r.Interseccion(a) == 1 || s.Interseccion(a) == 1) return;
  for (int i = 0; i < cola.Num(); ++i)
    if (r.Interseccion(cola.Arista(i)) == 1 || s.Interseccion(cola.Arista(i)) == 1) return;
  for (const TArista* a : {&r, &s}) {
    if (contorno.Es_Lado(a->P0, a->P1)) continue;
    // A chord over a notch of the outline may cross no side and still lie outside; its midpoint
    // reveals that.
    const vector2D m = a->Punto_Medio();
    if (contorno.Cruza_Segmento(a->P0, a->P1) || !contorno.Contiene(vector3D(m.x, m.y, 0))) return;
  }
  mejor = d;
  q = c;
}

bool TCjtoTriangulos3D::Arista_Valida(const TArista& a, const TContorno& contorno) {
  if (contorno.Es_Lado(a.P0, a.P1)) return true;
  if (contorno.Cruza_Segmento(a.P0, a.P1)) return false;
  const vector2D m = a.Punto_Medio();
  return contorno.Contiene(vector3D(m.x, m.y, 0));
}

void TCjtoTriangulos3D::Anyade_Triangulo(const TTriangulo3D& t, const TArista& e, TPilaAristas& cola) {
  // The stop is checked before anything is inserted, so its exception never leaves a
  // half-registered triangle in the set.
  Stopper_Relieve.Comprueba();
  auto* nuevo = new TTriangulo3D(t);
  const int indice = Triangulos.Inserta(nuevo);
  // Set before any linking, because Enlaza_Vecinos copies this index into the neighbour.
  nuevo->Indice = indice;
  TArista lados[3];
  const int n = nuevo->Lados_Sin(e, lados[0], lados[1], lados[2], indice);
  // Two remaining sides mean that e was recognised as a side of the new triangle; the seed's -1
  // has no triangle to link.
  if (e.Triangulo != -1 && n == 2) Enlaza_Vecinos(e.Triangulo, indice);
  for (int i = 0; i < n; ++i) cola.Anyade_Arista(lados[i], false, *this);
}

// ---------------------------------------------------------------------------
namespace {

// Gathers the triangles that meet at one position. The two lists run in parallel: entry k says
// that vertex Vertices[k] of triangle Triangulos[k] takes this normal.
struct TVector3Dnorm {
  vector3D Posicion{0, 0, 0};
  vector3D Normal{0, 0, 0};
  std::vector<int> Triangulos;
  std::vector<int> Vertices;
};

// A before b: by y, then (within 2 in y) by x, with a tolerance of 2.
bool Antes_Norm(const vector3D& a, const vector3D& b) {
  // With a = (5,10) and b = (8,11) the y values differ by only 1, so x decides: 5 - 8 = -3 puts a
  // first. With b = (0,12) the y difference of -2 is enough by itself.
  if (a.y - b.y <= -2) return true;
  return std::fabs(a.y - b.y) < 2 && a.x - b.x <= -2;
}

bool Misma_Posicion_Norm(const vector3D& a, const vector3D& b) {
  return std::fabs(a.x - b.x) <= 2 && std::fabs(a.y - b.y) <= 2;
}

}  // namespace

void TCjtoTriangulos3D::Calcula_Normales() {
  std::vector<TVector3Dnorm> acumuladores;
  for (int i = 0; i < Num(); ++i) {
    const TTriangulo3D& t = Triangulo(i);
    vector3D n(0, 0, 1);
    // A degenerate triangle contributes the vertical (0,0,1).
    t.Normal(n);
    for (int l = 0; l < 3; ++l) {
      vector3D v;
      t.Vertice(l, v);
      // Lookup walks the ordered accumulators while they come before the
      // position; a new one is inserted at the place bisection finds.
      size_t k = 0;
      while (k < acumuladores.size() && Antes_Norm(acumuladores[k].Posicion, v)) ++k;
      if (k < acumuladores.size() && Misma_Posicion_Norm(acumuladores[k].Posicion, v)) {
        acumuladores[k].Triangulos.push_back(i);
        acumuladores[k].Vertices.push_back(l);
        // Unit normals are summed, so a large triangle weighs no more than a small one.
        acumuladores[k].Normal = acumuladores[k].Normal + n;
      } else {
        TVector3Dnorm a;
        a.Posicion = v;
        a.Normal = n;
        a.Triangulos.push_back(i);
        a.Vertices.push_back(l);
        auto it = std::partition_point(acumuladores.begin(), acumuladores.end(),
                                       [&](const TVector3Dnorm& x) { return Antes_Norm(x.Posicion, v); });
        acumuladores.insert(it, std::move(a));
      }
    }
  }
  // The normals are handed out only after all triangles have been added, when the sums are
  // complete.
  for (TVector3Dnorm& a : acumuladores) {
    a.Normal.Normaliza();
    for (size_t k = 0; k < a.Triangulos.size(); ++k) Triangulo(a.Triangulos[k]).Normales[a.Vertices[k]] = a.Normal;
  }
}
