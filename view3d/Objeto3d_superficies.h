#pragma once
// The surface elements of 3D objects: XTRUSION sweeps a profile along a path,
// scaling it at each path point (never turning it), and REVOLUTION turns a
// profile about an axis in 16 steps. Both become a grid of vertices and quads
// with smooth vertex normals (the normalised sum of the normals of the quads
// around each vertex) and, with a texture, texture coordinates by length
// along both polylines; where neighbouring scales or radii differ much, the
// textured path or profile is densified so that the texture stretches less.
#include <cstdint>
#include <vector>

#include "Objeto3d.h"

// A polyline inside a surface element; never an element of an object itself.
class TElementoPolilinea : public TElementoObj3D {
 public:
  explicit TElementoPolilinea(TObjeto3D* o) : TElementoObj3D(o, 0) {}
  void Pinta(IDCOpenGL&) override {}
  // Points separated by ':'; fewer than two append "Error reading POLYLINE \r\n".
  void Lee_Parametros(const DString& valor, DString& error) override;
  // Alternating point and number, separated by ':'; fewer than two pairs
  // append "Error reading POLYLINE Number \r\n" and give false.
  bool Lee_Puntos_Numero(const DString& valor, std::vector<double>& numeros, DString& error);
  void Copia(const TElementoPolilinea& otra) { Vertices = otra.Vertices; }
  // Every point p becomes factor · p + base + desplazamiento.
  void Transforma(const vector3D& base, const vector3D& desplazamiento, double factor);
  // p0 × p1 + p1 × p2 + ... (cross products of consecutive points).
  vector3D Suma_Productos() const;
  void Calcula_Longitudes();
  // n points evenly between points i - 1 and i, with numbers interpolated alike.
  void Inserta_Puntos(int i, int n, std::vector<double>& numeros);

  int Num_Puntos() const { return Num_Vertices(); }
  double Longitud_Total = 0;
  std::vector<double> Longitudes;  // from point i to i + 1; the last 0
};

struct TQuadExtr {
  int32_t v[4];
};

class TElementoQuads : public TElementoObj3D {
 public:
  explicit TElementoQuads(TObjeto3D* o) : TElementoObj3D(o, 0) {}
  void Pinta(IDCOpenGL& dc) override;
  // R rows of C points: vertex (r, c) is r·C + c; quad (r, c) has the corners
  // (r,c), (r,c+1), (r+1,c+1), (r+1,c). Texture coordinates by length along
  // `a_traves` (rows) and `a_lo_largo` (points of a row).
  void Crea_Malla(const std::vector<TElementoPolilinea*>& filas, TElementoPolilinea& a_lo_largo,
                  TElementoPolilinea& a_traves);
  // Inserts points where neighbouring numbers differ sharply.
  static void Densifica_Perfil(TElementoPolilinea& polilinea, std::vector<double>& numeros);

  std::vector<TQuadExtr> Quads;
  std::vector<vector3D> Normales;
  std::vector<vector2D> Coord_Textura;
  bool Invertida = false;

 protected:
  void Pinta_Quads(IDCOpenGL& dc, bool blanco_con_textura);
};

class TElementoXtrusion : public TElementoQuads {
 public:
  explicit TElementoXtrusion(TObjeto3D* o) : TElementoQuads(o), Perfil(o), Camino(o) {}
  void Pinta(IDCOpenGL& dc) override;
  // base | profile | path with scales | optional side (1 keeps, 0 turns inside out).
  void Lee_Parametros(const DString& valor, DString& error) override;

  std::vector<double> Escalas;
  TElementoPolilinea Perfil, Camino;
  vector3D Base{0, 0, 0};
};

class TElementoRevolution : public TElementoQuads {
 public:
  static constexpr int Num_Giros = 16;
  explicit TElementoRevolution(TObjeto3D* o) : TElementoQuads(o), Perfil(o) {}
  // axis point | axis point | profile.
  void Lee_Parametros(const DString& valor, DString& error) override;

  TElementoPolilinea Perfil;
  vector3D Eje1{0, 0, 0}, Eje2{0, 0, 1};
};
