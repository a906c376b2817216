/*
 * Turns the text of an extrusion or a revolution into a lit, optionally textured quad grid. Each
 * surface's Lee_Parametros reads its polylines, densifies one of them if there is a texture,
 * builds a row of points per path point or turn, and hands the rows to Crea_Malla, which fills the
 * vertices, normals and texture coordinates that Pinta_Quads later draws. Textura therefore has to
 * be set before the parameters are read. A reading error returns before the mesh is built.
 */
#include "Objeto3d_superficies.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Geometria.h"
#include "Idc_opengl.h"

namespace obj3d_sup {

constexpr double kPi_Superficie = 3.14159265358979323846;

}  // namespace obj3d_sup

using obj3d_sup::kPi_Superficie;

// ===================================================================== polyline

void TElementoPolilinea::Lee_Parametros(const DString& valor, DString& error) {
  std::vector<DString> campos;
  valor.Trocea(":", campos, -1, true);
  Vertices.clear();
  if (campos.size() > 1) {
    Vertices.resize(campos.size());
    for (size_t i = 0; i < campos.size(); ++i) Lee_Punto_3DI(Vertices[i], campos[i]);
  } else {
    error.Anade_Texto("Error reading POLYLINE \r\n");
  }
}

// Points are replaced but numbers are appended, so they match by index only when numeros comes in
// empty. An unpaired last field is ignored: five fields give two pairs.
bool TElementoPolilinea::Lee_Puntos_Numero(const DString& valor, std::vector<double>& numeros, DString& error) {
  std::vector<DString> campos;
  valor.Trocea(":", campos, -1, true);
  const size_t n = campos.size() / 2;
  Vertices.clear();
  if (n > 1) {
    Vertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
      Lee_Punto_3DI(Vertices[i], campos[2 * i]);
      numeros.push_back(campos[2 * i + 1].Real());
    }
    return true;
  }
  error.Anade_Texto("Error reading POLYLINE Number \r\n");
  return false;
}

void TElementoPolilinea::Transforma(const vector3D& base, const vector3D& desplazamiento, double factor) {
  for (vector3D& p : Vertices) p = p * factor + base + desplazamiento;
}

// For a closed profile the sum is twice its area vector, so its direction tells which way round
// the points run; the extrusion uses it to find the outside.
vector3D TElementoPolilinea::Suma_Productos() const {
  vector3D s(0, 0, 0);
  for (size_t i = 0; i + 1 < Vertices.size(); ++i) s.Suma_En(Vertices[i].Producto_Vectorial(Vertices[i + 1]));
  return s;
}

void TElementoPolilinea::Calcula_Longitudes() {
  Longitudes.assign(Vertices.size(), 0.0);
  Longitud_Total = 0;
  for (size_t i = 0; i + 1 < Vertices.size(); ++i) {
    Longitudes[i] = Vertices[i].Distancia(Vertices[i + 1]);
    Longitud_Total += Longitudes[i];
  }
}

void TElementoPolilinea::Inserta_Puntos(int i, int n, std::vector<double>& numeros) {
  const int cuenta = Num_Puntos();
  if (n <= 0 || i <= 0 || i > cuenta - 1 || int(numeros.size()) != cuenta) return;
  const vector3D a = Vertices[size_t(i - 1)], b = Vertices[size_t(i)];
  const double na = numeros[size_t(i - 1)], nb = numeros[size_t(i)];
  std::vector<vector3D> puntos;
  std::vector<double> valores;
  for (int k = 1; k <= n; ++k) {
    // With n = 2 the fractions are 1/3 and 2/3, so the end points are not repeated; between
    // numbers 1 and 0.4 go 0.8 and 0.6.
    const double f = double(k) / (n + 1);
    puntos.push_back(a + (b - a) * f);
    valores.push_back(na + (nb - na) * f);
  }
  Vertices.insert(Vertices.begin() + i, puntos.begin(), puntos.end());
  numeros.insert(numeros.begin() + i, valores.begin(), valores.end());
}

// ===================================================================== quad mesh

void TElementoQuads::Crea_Malla(const std::vector<TElementoPolilinea*>& filas, TElementoPolilinea& a_lo_largo,
                                TElementoPolilinea& a_traves) {
  Quads.clear();
  Vertices.clear();
  Normales.clear();
  Coord_Textura.clear();
  if (filas.empty()) return;
  const int R = int(filas.size());
  // The first row sets the width: extra points of longer rows are dropped, and missing ones of
  // shorter rows leave their vertex at the origin.
  const int C = filas[0]->Num_Puntos();
  Vertices.assign(size_t(R) * size_t(C), vector3D(0, 0, 0));
  Normales.assign(Vertices.size(), vector3D(0, 0, 0));
  if (Textura) {
    Coord_Textura.assign(Vertices.size(), vector2D(0, 0));
    // Measured again here because densifying may have added points since the last measurement.
    a_lo_largo.Calcula_Longitudes();
    a_traves.Calcula_Longitudes();
  }
  double U_r = 0;
  for (int r = 0; r < R; ++r) {
    double V_c = 0;
    for (int c = 0; c < C; ++c) {
      const size_t i = size_t(r) * size_t(C) + size_t(c);
      if (c < filas[size_t(r)]->Num_Puntos()) Vertices[i] = filas[size_t(r)]->Vertices[size_t(c)];
      if (Textura) {
        const double U = a_traves.Longitud_Total, V = a_lo_largo.Longitud_Total;
        // Written before the next length is added, so coordinates run from 0 to 1: path segments
        // of 2 and 6 give rows at U = 0, 0.25 and 1.
        Coord_Textura[i] = vector2D(U > 0 ? U_r / U : 0, V > 0 ? V_c / V : 0);
        if (c < int(a_lo_largo.Longitudes.size())) V_c += a_lo_largo.Longitudes[size_t(c)];
      }
    }
    if (Textura && r < int(a_traves.Longitudes.size())) U_r += a_traves.Longitudes[size_t(r)];
  }
  for (int r = 0; r + 1 < R; ++r)
    for (int c = 0; c + 1 < C; ++c) {
      const TQuadExtr q{{r * C + c, r * C + c + 1, (r + 1) * C + c + 1, (r + 1) * C + c}};
      Quads.push_back(q);
      const vector3D& v0 = Vertices[size_t(q.v[0])];
      const vector3D& v1 = Vertices[size_t(q.v[1])];
      const vector3D& v2 = Vertices[size_t(q.v[2])];
      vector3D n = (v1 - v0).Producto_Vectorial(v2 - v1);
      if (Invertida) n = -n;
      // A nearly collapsed quad keeps its tiny normal, which avoids dividing by almost zero and
      // hardly sways the sums at its corners.
      if (n.Modulo() > 0.001) n.Normaliza();
      for (int k = 0; k < 4; ++k) Normales[size_t(q.v[k])].Suma_En(n);
    }
  for (vector3D& n : Normales) n.Normaliza();
}

void TElementoQuads::Densifica_Perfil(TElementoPolilinea& pl, std::vector<double>& numeros) {
  if (pl.Num_Puntos() < 2) return;
  pl.Calcula_Longitudes();
  // The shortest piece allowed, a fifth of the mean segment, fixed before anything is inserted: a
  // length of 10 over two segments gives 1.
  const double a = 0.2 * pl.Longitud_Total / (pl.Num_Puntos() - 1);
  if (a < 0.00001) return;
  for (int b = 1; b < pl.Num_Puntos() && b < int(numeros.size());) {
    const double c = numeros[size_t(b - 1)], d = numeros[size_t(b)];
    const double m = std::max(c, d);
    int insertados = 0;
    if (m > 0.001) {
      const double razon = std::min(c, d) / m;
      if (razon < 0.7) {
        const int k = razon >= 0.6 ? 1 : razon >= 0.4 ? 2 : razon >= 0.3 ? 3 : razon >= 0.2 ? 4 : 5;
        const double longitud = pl.Vertices[size_t(b - 1)].Distancia(pl.Vertices[size_t(b)]);
        // The limit keeps the n + 1 pieces at least a long: numbers 1 and 0.5 ask for 2 points,
        // but with a = 1 a segment of 2.5 allows 1.5, cut to 1.
        const int n = int(std::min(double(k), longitud / a - 1));
        if (n > 0) {
          pl.Inserta_Puntos(b, n, numeros);
          insertados = n;
        }
      }
    }
    // Steps over the inserted points to the next original segment, so that new pieces are not
    // divided again: b = 1 with 2 inserted goes on at 4.
    b += insertados + 1;
  }
}

void TElementoQuads::Pinta_Quads(IDCOpenGL& dc, bool blanco_con_textura) {
  // Without one coordinate per vertex, as when the texture came after the mesh was built, the
  // quads are painted in plain colours.
  const bool con_textura = Textura != nullptr && Coord_Textura.size() == Vertices.size();
  TColorIG base = Color;
  if (con_textura) {
    Textura->Prepara(dc);
    dc.Activa_Textura(Textura->Textura);
    if (blanco_con_textura) base = TColorIG::Blanco();
  }
  for (const TQuadExtr& q : Quads) {
    TColorIG colores[4];
    float f[4][3];
    const vector3D* v[4];
    const vector2D* st[4];
    vector3D esquinas[4];
    for (int k = 0; k < 4; ++k) {
      const size_t i = size_t(q.v[k]);
      colores[k] = base;
      dc.Color_Luz(colores[k], Normales[i], false);
      colores[k].valor |= 0xFF000000u;
      f[k][0] = colores[k].GetR() / 255.0f;
      f[k][1] = colores[k].GetG() / 255.0f;
      f[k][2] = colores[k].GetB() / 255.0f;
      esquinas[k] = Vertices[i];
      v[k] = &Vertices[i];
      st[k] = con_textura ? &Coord_Textura[i] : nullptr;
    }
    if (con_textura)
      dc.Pinta_Quad_Colores(v, st, Textura->Textura, 0, f);
    else
      dc.Pinta_Poligono(esquinas, 4, colores, 2);
  }
  if (con_textura) dc.Desactiva_Textura(Textura->Textura);
}

void TElementoQuads::Pinta(IDCOpenGL& dc) { Pinta_Quads(dc, false); }

// ===================================================================== extrusion

void TElementoXtrusion::Lee_Parametros(const DString& valor, DString& error) {
  std::vector<DString> campos;
  valor.Trocea("|", campos, 4, true);
  const int antes = error.Longitud();
  if (!campos.empty()) Lee_Punto_3DI(Base, campos[0]);
  if (campos.size() >= 2) Perfil.Lee_Parametros(campos[1], error);
  if (campos.size() >= 3)
    Camino.Lee_Puntos_Numero(campos[2], Escalas, error);
  else
    error.Anade_Texto("XTRUSION: Needs three fields separated by | \r\n");
  if (error.Longitud() != antes) return;
  if (Textura) Densifica_Perfil(Camino, Escalas);
  if (campos.size() >= 4) {
    Invertida = std::atol(campos[3].Texto()) <= 0;
  } else {
    const vector3D S = Perfil.Suma_Productos();
    // The error check above guarantees two path points, and densifying only adds points on the
    // first segment's own line, so its direction is unchanged.
    const vector3D d = Camino.Vertices[1] - Camino.Vertices[0];
    // A profile (0,0,0), (1,0,0), (1,1,0) sums to (0,0,1); with a path rising in z the product is
    // positive and the normals already face outwards. A zero product inverts.
    Invertida = !(S.Producto_Escalar(d) > 0);
  }
  std::vector<std::unique_ptr<TElementoPolilinea>> filas;
  // These pointers only borrow the rows that filas owns; Crea_Malla copies the points, so the rows
  // can go when the function ends.
  std::vector<TElementoPolilinea*> punteros;
  for (int i = 0; i < Camino.Num_Puntos(); ++i) {
    auto fila = std::make_unique<TElementoPolilinea>(Propietario);
    fila->Copia(Perfil);
    fila->Transforma(Base, Camino.Vertices[size_t(i)], Escalas[size_t(i)]);
    punteros.push_back(fila.get());
    filas.push_back(std::move(fila));
  }
  Crea_Malla(punteros, Perfil, Camino);
}

// A textured extrusion shows the texture's own colours, lit white.
void TElementoXtrusion::Pinta(IDCOpenGL& dc) { Pinta_Quads(dc, true); }

// ===================================================================== revolution

void TElementoRevolution::Lee_Parametros(const DString& valor, DString& error) {
  std::vector<DString> campos;
  valor.Trocea("|", campos, 3, true);
  const int antes = error.Longitud();
  if (!campos.empty()) Lee_Punto_3DI(Eje1, campos[0]);
  if (campos.size() >= 2) Lee_Punto_3DI(Eje2, campos[1]);
  if (campos.size() >= 3)
    Perfil.Lee_Parametros(campos[2], error);
  else
    error.Anade_Texto("REVOLUTION: Needs three fields separated by | \r\n");
  if (error.Longitud() != antes) return;
  if (Textura) {
    TRecta3D eje;
    Crea_Recta3D_Dos_Puntos(eje, Eje1, Eje2);
    std::vector<double> radios;
    for (const vector3D& p : Perfil.Vertices) radios.push_back(Distancia_Punto_Recta3D(p, eje));
    Densifica_Perfil(Perfil, radios);
  }
  std::vector<std::unique_ptr<TElementoPolilinea>> filas;
  std::vector<TElementoPolilinea*> punteros;
  TElementoPolilinea giro(Propietario);
  // Seventeen rows, 22.5 degrees apart: the last falls on the first again but needs its own
  // vertices, since the texture is at U = 1 there and not 0.
  for (int j = 0; j <= Num_Giros; ++j) {
    const TMatriz4 m = TMatriz4::Rotacion_Recta(Eje1, Eje2, j * 2 * kPi_Superficie / Num_Giros);
    auto fila = std::make_unique<TElementoPolilinea>(Propietario);
    fila->Copia(Perfil);
    for (vector3D& p : fila->Vertices) p = m.Transforma_Punto(p);
    punteros.push_back(fila.get());
    filas.push_back(std::move(fila));
    giro.Vertices.push_back(vector3D(j, 0, 0));
  }
  // No side is chosen here: the order of the profile's points and of the two axis points decides
  // which way the normals face.
  Invertida = false;
  Crea_Malla(punteros, Perfil, giro);
}
