/*
 * Prepares lines for triangulation: closed ones are cut into two open halves, self-crossings stop
 * the run, pending crossings become fixed vertices, and close vertices are then thinned around
 * them. The fixed flags run parallel to the vertices, so code that adds or removes a vertex must
 * shift the flags too. Geometry faults leave as a TErrorTriang with their position.
 */
#include "Polilineas_3d.h"

#include <cmath>
#include <vector>

#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Stopper_relieve.h"

namespace {
double Dist_H_Pol(const vector3D& a, const vector3D& b) { return std::hypot(a.x - b.x, a.y - b.y); }
vector3D Medio_Pol(const vector3D& a, const vector3D& b) {
  return vector3D((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}
}  // namespace

void Pinta_Polilinea3D(const TPolilinea3D& linea, IDCcoord& contexto) {
  std::vector<TPointIG> puntos;
  for (int i = 0; i < linea.Num_Puntos(); ++i) {
    TPointIG p{0, 0};
    contexto.Proyectado_a_Pixel(vector2D(linea.Punto(i).x, linea.Punto(i).y), p);
    puntos.push_back(p);
  }
  contexto.Set_Pluma(TColorIG::Verde(), 1);
  if (!puntos.empty()) contexto.Pinta_Polilinea(puntos.data(), int(puntos.size()));
}

// ---------------------------------------------------------------------------
void TPolilinea3Drel::Ajusta_Marcas() {
  while (Fijos.size() < size_t(Num_Puntos())) Fijos.push_back(false);
}

void TPolilinea3Drel::Borra_Punto(int i) {
  Puntos.Borra_Elem(i);
  // Fijos may be shorter than the line, since flags are only filled up by Ajusta_Marcas.
  if (size_t(i) < Fijos.size()) Fijos.erase(Fijos.begin() + i);
  Obsoleta = true;
}

// Expects the last vertex to repeat the first. With n = 5, h is 2: a lies between vertices 0 and
// 3, b between 1 and 2, so this line keeps a, 0, 1, b and nueva gets b, 2, 3, a.
void TPolilinea3Drel::Parte_En_Dos(TPolilinea3Drel& nueva, IDCcoord* contexto) {
  const int n = Num_Puntos();
  const int h = n / 2;
  nueva.Vacia();
  nueva.Limite = Limite;
  nueva.Tipo = Tipo;
  const vector3D a = Medio_Pol(Punto(0), Punto(n - 2));
  const vector3D b = Medio_Pol(Punto(h - 1), Punto(h));
  if (contexto) {
    TPointIG pa{0, 0}, pb{0, 0};
    contexto->Proyectado_a_Pixel(vector2D(a.x, a.y), pa);
    contexto->Proyectado_a_Pixel(vector2D(b.x, b.y), pb);
    contexto->Pinta_Linea(pa.x, pa.y, pb.x, pb.y);
  }
  nueva.Anyade_Punto(b);
  for (int k = h; k <= n - 2; ++k) nueva.Anyade_Punto(Punto(k));
  nueva.Anyade_Punto(a);
  // Deleting from the end keeps the lower indices valid; the repeated closing vertex goes too.
  for (int k = n - 1; k >= h; --k) Borra_Punto(k);
  Anyade_Punto(a, 0);
  if (!Fijos.empty()) Fijos.insert(Fijos.begin(), false);
  Anyade_Punto(b);
  Obsoleta = true;
}

void TPolilinea3Drel::Inserta_Intersecciones(IDCcoord* contexto, double tolerancia) {
  Ajusta_Marcas();
  for (int k = Pendientes.Num_Elems() - 1; k >= 0; --k) {
    const vector3D q = Pendientes.Elem(k);
    const int d = Indice_Segmento(q, tolerancia);
    if (d < 0) {
      if (contexto) Pinta_Polilinea3D(*this, *contexto);
      throw TErrorTriang(Idioma_Relieves.Texto(61), vector2D(q.x, q.y));
    }
    const double da = Dist_H_Pol(q, Punto(d));
    // Past the last vertex there is no neighbour; 10 is far above the 0.1 limit, so d + 1 is not
    // chosen below.
    const double db = d + 1 < Num_Puntos() ? Dist_H_Pol(q, Punto(d + 1)) : 10;
    if (da < 0.1 || db < 0.1) {
      const int v = da < 0.1 ? d : d + 1;
      Fijos[size_t(v)] = true;
      // A crossing with z of -1 or less brings no altitude, and the vertex keeps its own.
      if (q.z > -1) Punto(v).z = q.z;
    } else if (da > 0.1 && db > 0.1) {
      Anyade_Punto(q, d + 1);
      Fijos.insert(Fijos.begin() + (d + 1), true);
    }
    Obsoleta = true;
    Pendientes.Borra_Elem(k);
  }
}

bool TPolilinea3Drel::Simplifica(double m) {
  Ajusta_Marcas();
  bool quitado = false;
  int i = 0;
  while (i < Num_Puntos() - 1) {
    if (Dist_H_Pol(Punto(i), Punto(i + 1)) < m) {
      const bool fi = Fijos[size_t(i)], fj = Fijos[size_t(i + 1)];
      if (!fi && !fj) {
        // The index stays put so the merged vertex is compared with its new neighbour. With m = 5,
        // free vertices at x = 0, 4 and 20 become 2 and 20.
        Punto(i) = Medio_Pol(Punto(i), Punto(i + 1));
        Borra_Punto(i + 1);
        quitado = true;
        continue;
      }
      if (fi && !fj) {
        Borra_Punto(i + 1);
        quitado = true;
        continue;
      }
      if (!fi && fj) {
        Borra_Punto(i);
        quitado = true;
        continue;
      }
    }
    ++i;
  }
  return quitado;
}

// ---------------------------------------------------------------------------
void TCjtoPolilineas3D::Parte_Cerradas(IDCcoord* contexto) {
  // Counted before the loop, so the halves appended to the set are not visited.
  const int n = Num();
  for (int i = 0; i < n; ++i) {
    TPolilinea3Drel& p = Polilinea(i);
    if (p.Es_Cerrada()) {
      auto* nueva = new TPolilinea3Drel;
      p.Parte_En_Dos(*nueva, contexto);
      Anyade(nueva);
    }
    Stopper_Relieve.Comprueba();
  }
}

void TCjtoPolilineas3D::Comprueba_Autocruces() {
  for (int i = 0; i < Num(); ++i) {
    vector2D x(0, 0);
    if (Polilinea(i).Autocruce(x)) throw TErrorTriang(Idioma_Relieves.Texto(58), x);
    Stopper_Relieve.Comprueba();
  }
}

void TCjtoPolilineas3D::Inserta_Intersecciones(IDCcoord* contexto, double tolerancia) {
  for (int i = 0; i < Num(); ++i) Polilinea(i).Inserta_Intersecciones(contexto, tolerancia);
}

// Belongs after Inserta_Intersecciones: crossings still pending are not protected, and merging
// moves the segments they are looked up on.
void TCjtoPolilineas3D::Simplifica(double espaciado) {
  for (int i = 0; i < Num(); ++i) Polilinea(i).Simplifica(espaciado);
}
