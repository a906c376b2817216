#pragma once
// The triangulation of a contour by an advancing front over its own outline
// vertices: no point is added and no edge exchanged. Open edges wait in a
// first-in, first-out queue; for each, the outline vertex on its inner side
// with the smallest sum of distances to its two ends is taken, provided the
// two new edges stay inside the contour and cross no nearby outline edge and
// no waiting edge. Triangles are linked to their neighbours as they are
// made, and the smooth vertex normals of the whole set are computed at the
// end. Progress is drawn on the 2D view's context when one is given; the
// regeneration stop is checked at every triangle.
#include <deque>
#include <vector>

#include "Triangulos_3d.h"
#include "Vectorq.h"

class IDCcoord;
class TContorno;
class TCjtoTriangulos3D;

// The open edges of one contour.
class TPilaAristas {
 public:
  explicit TPilaAristas(IDCcoord* contexto = nullptr) : contexto_(contexto) {}
  // Queues the edge, or closes it against its queued reverse (linking the
  // triangles on both sides); an outline edge is not queued unless forced
  // (true then). An edge already queued is left alone.
  bool Anyade_Arista(const TArista& a, bool forzada, TCjtoTriangulos3D& triangulos);
  bool Saca_Arista(TArista& a);
  int Busca(const TArista& a) const;
  int Num() const { return int(aristas_.size()); }
  TArista& Arista(int i) { return aristas_[size_t(i)]; }

 private:
  std::deque<TArista> aristas_;
  IDCcoord* contexto_;
};

// The outline vertex next to p (step +1 or -1), vertex n - 1 standing for
// vertex 0; false for a point that is no outline vertex.
bool Punto_Vecino_Contorno(const TPuntTr& p, int paso, const TContorno& contorno, TPuntTr& salida);
// The outline edges from each end of the edge to its neighbours.
void Aristas_Contorno_Adyacentes(const TArista& e, std::vector<TArista>& salida, const TContorno& contorno);

class TCjtoTriangulos3D {
 public:
  TCjtoTriangulos3D() : Triangulos(1000, 1000, true) {}
  int Num() const { return Triangulos.Num_Elems(); }
  TTriangulo3D& Triangulo(int i) { return Triangulos.Elem(i); }

  // Fills the contour with triangles appended to the set; parts no edge can
  // reach stay uncovered. Only the regeneration stop's exception leaves it.
  void Triangula_Contorno(const TContorno& contorno, IDCcoord* contexto);
  // The vertex normals of every triangle: the mean of the normals of the
  // triangles meeting within 2 units (x and y).
  void Calcula_Normales();
  // Links the two triangles across the side they share.
  void Enlaza_Vecinos(int a, int b);

  VectorP<TTriangulo3D> Triangulos;

 private:
  bool Busca_Punto(TArista& e, TPilaAristas& cola, const TContorno& contorno, TPuntTr& q);
  void Evalua_Candidato(const TPuntTr& c, const TArista& e, std::vector<TArista>& cercanas, TPilaAristas& cola,
                        const TContorno& contorno, double& mejor, TPuntTr& q);
  static bool Arista_Valida(const TArista& a, const TContorno& contorno);
  void Anyade_Triangulo(const TTriangulo3D& t, const TArista& e, TPilaAristas& cola);
  void Pinta_Arista(const TArista& a, TColorIG color);
  void Pinta_Triangulo(const TTriangulo3D& t, TColorIG relleno);

  IDCcoord* contexto_ = nullptr;
};
