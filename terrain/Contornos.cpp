/*
 * Finds the closed regions in a network of crossing lines by walking from crossing to crossing.
 * Calcula_Contornos starts walks in four directions from the eligible crossings; Recorre_Contorno
 * follows the lines and Elige_Salida picks the turn at each crossing reached. A completed outline
 * is closed, compared by centre with those already kept, and either joins the set or is deleted.
 * The walks share the Dir_Usada marks and Usos counts held in the crossings, so earlier walks
 * affect later ones. The outer loop is removed last, when all the areas are known.
 */
#include "Contornos.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <string>

#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Stopper_relieve.h"

namespace {
std::vector<TPointIG> Pixeles_Contorno(const TPolilinea3D& l, IDCcoord& contexto) {
  std::vector<TPointIG> p;
  for (int i = 0; i < l.Num_Puntos(); ++i) {
    TPointIG q{0, 0};
    contexto.Proyectado_a_Pixel(vector2D(l.Punto(i).x, l.Punto(i).y), q);
    p.push_back(q);
  }
  return p;
}
}  // namespace

// Needs a ring whose last point repeats the first, since no closing segment is added. The square
// (0,0), (1,0), (1,1), (0,1), (0,0) gives s = -1 and so the area 1.
double Area_Poligono(const TPolilinea3D& p) {
  double s = 0;
  for (int k = 1; k < p.Num_Puntos(); ++k)
    s += (p.Punto(k).x - p.Punto(k - 1).x) * (p.Punto(k - 1).y + p.Punto(k).y) / 2;
  return -s;
}

double Medida_Angulo(const vector2D& u, const vector2D& v) {
  // For u = (1,0), v = (0,1) gives 0, (-1,0) gives -1, (0,-1) gives -2 and (1,0) itself -3, so a
  // greater value means a smaller turn.
  const double c = u.x * v.y - u.y * v.x, d = u.x * v.x + u.y * v.y;
  return c > 0 ? d : -d - 2;
}

// ---------------------------------------------------------------------------
void TContorno::Anyade_Punto(const vector3D& p, bool cruce) {
  const int n = Contorno.Num_Puntos();
  if (n > 0 && (p - Contorno.Punto(n - 1)).Modulo() < 10) {
    // The flag is only raised here, never cleared, and Cruces stays as long as the outline.
    if (cruce) Cruces[size_t(n - 1)] = true;
    return;
  }
  Contorno.Anyade_Punto(p);
  Cruces.push_back(cruce);
}

void TContorno::Anyade_Tramo(TPolilinea3Drel& linea, const vector3D& a, const vector3D& b, IDCcoord* contexto) {
  TPolilinea3D tramo;
  linea.Tramo(a, b, tramo);
  if (contexto) Pinta_Polilinea3D(tramo, *contexto);
  for (int i = 0; i < tramo.Num_Puntos(); ++i) Anyade_Punto(tramo.Punto(i), false);
  if (Polilineas.Busca(&linea) < 0) Polilineas.Inserta(&linea);
}

void TContorno::Cierra() {
  const int n = Contorno.Num_Puntos();
  if (n < 3) return;
  Contorno.Punto(n - 1) = Contorno.Punto(0);
  Contorno.Obsoleta = true;
  Area = Area_Poligono(Contorno);
  if (Area < 0) {
    // Points and flags are reversed together so that an index still names the same point in both.
    for (int i = 0, j = n - 1; i < j; ++i, --j) Contorno.Puntos.Intercambia_Elems(i, j);
    std::reverse(Cruces.begin(), Cruces.end());
    Area = -Area;
  }
}

bool TContorno::Calcula_Centro() {
  const int n = Contorno.Num_Puntos();
  if (n < 2) return false;
  vector2D c(0, 0);
  // The last point repeats the first and is left out: a ring of 5 points is averaged over 4.
  for (int i = 0; i < n - 1; ++i) c = vector2D(c.x + Contorno.Punto(i).x, c.y + Contorno.Punto(i).y);
  Centro = vector2D(c.x / (n - 1), c.y / (n - 1));
  return true;
}

// Reads the Usos totals, so Comprueba_Aislados has to count them over the whole set first.
bool TContorno::Es_Aislado() const {
  if (Polilineas.Num_Elems() > 2) return false;
  for (int i = 0; i < Polilineas.Num_Elems(); ++i)
    if (Polilineas.Elem_Const(i).Usos > 1) return false;
  return true;
}

void TContorno::Pinta(IDCcoord& contexto, int indice, TColorIG brocha) const {
  const std::vector<TPointIG> p = Pixeles_Contorno(Contorno, contexto);
  contexto.Set_Pluma(TColorIG::Cian(), 1);
  contexto.Set_Brocha(brocha);
  if (p.size() >= 3) contexto.Pinta_Poligono(p.data(), int(p.size()));
  // Calcula_Contornos passes -1 while drawing a walk, before Centro has been computed.
  if (indice < 0) return;
  TPointIG c{0, 0};
  contexto.Proyectado_a_Pixel(Centro, c);
  contexto.Escribe_Texto(c.x + 5, c.y, std::to_string(indice).c_str());
}

// ---------------------------------------------------------------------------
bool TCjtoContornos::Anyade_Si_Nuevo(TContorno* c) {
  if (!c->Calcula_Centro()) return false;
  for (int i = 0; i < Num(); ++i) {
    const vector2D& o = Contorno(i).Centro;
    if (std::hypot(o.x - c->Centro.x, o.y - c->Centro.y) < 2) return false;
  }
  Contornos.Inserta(c);
  return true;
}

void TCjtoContornos::Comprueba_Cruces() {
  for (int i = 0; i < Num(); ++i) {
    vector2D x(0, 0);
    if (Contorno(i).Autocruce(x)) {
      Errores.push_back(i);
      throw TErrorTriang(Idioma_Relieves.Texto(142), x);
    }
  }
}

void TCjtoContornos::Pinta(IDCcoord& contexto) const {
  for (int i = 0; i < Contornos.Num_Elems(); ++i)
    Contornos.Elem_Const(i).Pinta(contexto, i, TColorIG::TColorIG_RGB(21, 123, 69));
}

void TCjtoContornos::Pinta_Errores(IDCcoord& contexto) const {
  for (int i : Errores)
    if (i >= 0 && i < Contornos.Num_Elems()) Contornos.Elem_Const(i).Pinta(contexto, i, TColorIG::Rojo());
}

void TCjtoContornos::Quita_Exterior() {
  const int n = Num();
  if (n < 3) return;
  double suma = 0, maximo = 0;
  int e = -1;
  for (int i = 0; i < n; ++i) {
    suma += Contorno(i).Area;
    if (e < 0 || Contorno(i).Area > maximo) maximo = Contorno(i).Area, e = i;
  }
  // The outer loop has about the area of all the others together. Areas 10, 20 and 70 give 0.7 and
  // the largest goes at once; 30, 20 and 50 give 0.5, so it goes only if it contains the first
  // point of another contour. If all areas are 0 the quotient is NaN and nothing is removed.
  bool quita = maximo / suma > 0.502;
  if (!quita && maximo > 0.4 * suma)
    for (int i = 0; i < n && !quita; ++i)
      if (i != e && Contorno(i).Linea_Contorno().Num_Puntos() > 0)
        quita = Contorno(e).Contiene(Contorno(i).Linea_Contorno().Punto(0));
  if (quita) Contornos.Borra_Elem(e);
}

void TCjtoContornos::Comprueba_Aislados() {
  for (int i = 0; i < Num(); ++i)
    for (int j = 0; j < Contorno(i).Polilineas.Num_Elems(); ++j) ++Contorno(i).Polilineas.Elem(j).Usos;
  for (int i = 0; i < Num(); ++i)
    if (Contorno(i).Es_Aislado()) {
      Errores.push_back(i);
      Error = Idioma_Relieves.Texto(56);
    }
}

// ---------------------------------------------------------------------------
bool Elige_Salida(TCjtoIntersecciones& cruces, int n, int p, int linea, int r, int& salida) {
  TInterseccion& x = cruces.Interseccion(n);
  if (x.Dir_Usada[r]) return false;
  // Marking the arrival stops a later walk from tracing the same side again; the mark stays even
  // if this walk fails.
  x.Dir_Usada[r] = true;
  vector2D u(0, 0);
  x.Direccion(r, u);
  double mejor = -10;
  int elegida = -1;
  for (int k = 0; k < 4; ++k) {
    int sig = -1, llegada = -1, l = -1;
    if (!cruces.Siguiente(n, k, 1, sig, llegada, l)) continue;
    // Only the way back is barred; another line to the same crossing p remains a valid exit.
    if (sig == p && l == linea) continue;
    vector2D v(0, 0);
    x.Direccion(k, v);
    const double m = Medida_Angulo(u, v);
    if (m >= mejor) mejor = m, elegida = k;
  }
  if (elegida < 0) return false;
  salida = elegida;
  return true;
}

bool Recorre_Contorno(TCjtoIntersecciones& cruces, int s, int d, TContorno& c, IDCcoord* contexto) {
  TInterseccion& inicio = cruces.Interseccion(s);
  c.Anyade_Punto(inicio.Punto, true);
  c.Anyade_Interseccion(&inicio);
  int a = s;
  for (int paso = 1;; ++paso) {
    if (paso > 100) return false;
    int n = -1, r = -1, linea = -1;
    if (!cruces.Siguiente(a, d, 1, n, r, linea)) return false;
    TInterseccion& x = cruces.Interseccion(n);
    if (n != s) {
      c.Anyade_Interseccion(&x);
      // Writes the next direction into d, while a and linea still describe the piece just walked,
      // which is added below.
      if (!Elige_Salida(cruces, n, a, linea, r, d)) return false;
    }
    c.Anyade_Tramo(*cruces.Interseccion(a).Polilinea_Inter(linea), cruces.Interseccion(a).Punto, x.Punto, contexto);
    a = n;
    c.Anyade_Punto(x.Punto, true);
    c.Anyade_Interseccion(&x);
    if (a == s) return true;
  }
}

void Calcula_Contornos(TCjtoPolilineas3D& polilineas, TCjtoIntersecciones& cruces, TCjtoContornos& contornos,
                       IDCcoord* contexto, bool limite) {
  (void)polilineas;
  // Every step of a walk looks for the next crossing along a line: the
  // crossings are ordered along each line once for the whole run.
  cruces.Indexa_Lineas();
  struct TQuitaIndice {
    TCjtoIntersecciones& c;
    ~TQuitaIndice() { c.Quita_Indice(); }
  } quita{cruces};
  for (int i = 0; i < cruces.Num(); ++i) {
    TInterseccion& x = cruces.Interseccion(i);
    if (x.Usos > 4 || (limite && !x.Limite)) continue;
    for (int j = 0; j < 4; ++j) {
      Stopper_Relieve.Comprueba();
      auto c = std::make_unique<TContorno>();
      if (!Recorre_Contorno(cruces, i, j, *c, contexto)) continue;
      c->Cierra();
      if (contexto) c->Pinta(*contexto, -1, TColorIG::Azul());
      // From here the set keeps the contour if it accepts it; otherwise it is deleted below. A
      // loop of two crossings can be found from both, because a walk does not mark the arrival at
      // its own start.
      TContorno* nuevo = c.release();
      if (contornos.Anyade_Si_Nuevo(nuevo)) {
        for (int k = 0; k < nuevo->Intersecciones.Num_Elems(); ++k) ++nuevo->Intersecciones.Elem(k).Usos;
        if (contexto) nuevo->Pinta(*contexto, -1, TColorIG::Amarillo());
      } else {
        delete nuevo;
      }
    }
  }
  contornos.Quita_Exterior();
}
