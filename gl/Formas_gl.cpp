// IDCOpenGL's shapes: lines, polygons, lit cylinders and spheres, axes,
// circles and rings, and a timed line cut to a time window.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "Idc_opengl.h"
#include "Texturas_gl.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSectores_Cilindro = 16;

}  // namespace

// v is the elevation above the xy plane and u the turn from the x axis, both in radians: v = 0, u
// = pi/2, r = 2 gives (0, 2, 0), and v = pi/2 gives the pole (0, 0, r).
vector3D Esfericas_a_Cartesianas(double v, double u, double r) {
  return vector3D(r * std::cos(v) * std::cos(u), r * std::cos(v) * std::sin(u), r * std::sin(v));
}

vector3D Esfericas_a_Elipsoide(double v, double u, double a, double b, double c) {
  vector3D p = Esfericas_a_Cartesianas(v, u, a);
  // The point on a sphere of radius a is stretched along y and z: with a = 2 and b = 4, (0, 2, 0)
  // becomes (0, 4, 0). An a near zero skips the division.
  if (std::fabs(a) > 0.00001) {
    p.y *= b / a;
    p.z *= c / a;
  }
  return p;
}

// Interpolates between points i and i + 1. When one is missing, or their times are less than a
// millionth apart or run backwards, it returns false and leaves salida untouched. t is not
// clamped, so callers pass a time within the segment. Times 10 and 20 with t = 12.5 give f = 0.25,
// and a red of 0 and 200 gives 50.
bool Interpola_Punto_Tiempo(const VectorI<vector3Dex>& puntos, int i, double t, vector3Dex& salida) {
  if (!puntos.Existe(i) || !puntos.Existe(i + 1)) return false;
  const vector3Dex& a = puntos.Elem_Const(i);
  const vector3Dex& b = puntos.Elem_Const(i + 1);
  const double dt = b.Tiempo - a.Tiempo;
  if (dt < 0.000001) return false;
  const double f = (t - a.Tiempo) / dt;
  salida.x = a.x + (b.x - a.x) * f;
  salida.y = a.y + (b.y - a.y) * f;
  salida.z = a.z + (b.z - a.z) * f;
  auto canal = [f](int x, int y) { return uint8_t(int(x + (y - x) * f)); };
  salida.Color = TColorIG::TColorIG_RGB(canal(a.Color.GetR(), b.Color.GetR()), canal(a.Color.GetG(), b.Color.GetG()),
                                        canal(a.Color.GetB(), b.Color.GetB()));
  salida.Tiempo = t;
  return true;
}

void IDCOpenGL::Vertice(const vector3D& v) { glVertex3f(GLfloat(v.x), GLfloat(v.y), GLfloat(v.z)); }

void IDCOpenGL::Pinta_Linea(const vector3D& a, const vector3D& b) {
  glBegin(GL_LINES);
  Vertice(a);
  Vertice(b);
  glEnd();
}

void IDCOpenGL::Pinta_Polilinea(const vector3D* p, int n) {
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < n; ++i) Vertice(p[i]);
  glEnd();
}

// In mode 3 it draws an open outline in the current colour and ignores colores: the side from the
// last vertex back to the first is left out. In other modes a null colores also means the current
// colour. Four vertices become the triangles (1, 2, 0) and (2, 3, 0).
void IDCOpenGL::Pinta_Poligono(const vector3D* v, int n, const TColorIG* colores, int modo) {
  if (modo != 3 && (n == 3 || n == 4)) {
    // Sent as the triangles Mesa cuts a polygon into, in its vertex order
    // (i + 1, i + 2, 0), so the picture is the same to the bit; unlike
    // polygons, consecutive triangles merge into one draw, in display lists
    // too.
    glBegin(GL_TRIANGLES);
    for (int i = 0; i + 2 < n; ++i)
      for (const int k : {i + 1, i + 2, 0}) {
        if (colores) Asigna_Color(colores[k]);
        Vertice(v[k]);
      }
    glEnd();
    return;
  }
  glBegin(modo == 3 ? GL_LINE_STRIP : GL_POLYGON);
  for (int i = 0; i < n; ++i) {
    if (colores && modo != 3) Asigna_Color(colores[i]);
    Vertice(v[i]);
  }
  glEnd();
}

// The shape is built along its own z axis from 0 to L, and the matrices move and turn it into
// place; r1 = 0 gives a cone. Luz.Direccion is changed meanwhile, so an early return added here
// would leave the light turned and the matrix stacks unbalanced.
void IDCOpenGL::Pinta_Cilindro(const vector3D& base, const vector3D& tope, double r0, double r1, TColorIG color,
                               int modo, TTexturaIG* textura) {
  const vector3D luz = Luz.Direccion;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (textura) Activa_Textura(*textura);
  glTranslatef(GLfloat(base.x), GLfloat(base.y), GLfloat(base.z));
  vector3D s = tope - base;
  const double L = s.Modulo();
  s.Normaliza();
  const vector3D z(0, 0, 1);
  vector3D k = z.Producto_Vectorial(s);
  const double d = k.Modulo();
  // The length of the cross product is the sine of the angle; rounding can take it just over 1,
  // where asin would give NaN.
  double angulo = d >= 1 ? kPi / 2 : std::asin(d);
  // asin stops at 90 degrees, so an axis pointing downwards needs the supplement: s = (0.6, 0,
  // -0.8) gives d = 0.6, asin 36.87 degrees and a final angle of 143.13.
  if (z.Producto_Escalar(s) < 0) angulo = kPi - angulo;
  if (d > 1e-12) {
    glRotatef(GLfloat(angulo * 180 / kPi), GLfloat(k.x), GLfloat(k.y), GLfloat(k.z));
    // The light turned into the cylinder's own frame.
    vector3D eje = k;
    eje.Normaliza();
    Luz.Direccion = TMatriz4::Rotacion_Vector(eje, -angulo).Transforma_Punto(luz);
  }
  for (int i = 0; i < kSectores_Cilindro; ++i) {
    const double a0 = i * 2 * kPi / kSectores_Cilindro, a1 = (i + 1) * 2 * kPi / kSectores_Cilindro;
    const vector3D q[4] = {{r0 * std::cos(a0), r0 * std::sin(a0), 0},
                           {r0 * std::cos(a1), r0 * std::sin(a1), 0},
                           {r1 * std::cos(a1), r1 * std::sin(a1), L},
                           {r1 * std::cos(a0), r1 * std::sin(a0), L}};
    // The normals stay in the cylinder's own frame, which is why the light was turned instead of
    // them.
    vector3D n0(std::cos(a0), std::sin(a0), 0), n1(std::cos(a1), std::sin(a1), 0);
    const vector3D normales[4] = {n0, n1, n1, n0};
    TColorIG c[4];
    for (int j = 0; j < 4; ++j) {
      c[j] = color;
      Color_Luz(c[j], normales[j], false);
    }
    if (textura) {
      // The image goes once round the side and runs from base to top: sector 4 of 16 covers 0.25
      // to 0.3125 of its width.
      const vector2D st[4] = {{double(i) / kSectores_Cilindro, 0},
                              {double(i + 1) / kSectores_Cilindro, 0},
                              {double(i + 1) / kSectores_Cilindro, 1},
                              {double(i) / kSectores_Cilindro, 1}};
      const vector3D* pv[4] = {&q[0], &q[1], &q[2], &q[3]};
      const vector2D* ps[4] = {&st[0], &st[1], &st[2], &st[3]};
      float f[4][3];
      for (int j = 0; j < 4; ++j)
        f[j][0] = c[j].GetR() / 255.0f, f[j][1] = c[j].GetG() / 255.0f, f[j][2] = c[j].GetB() / 255.0f;
      Pinta_Quad_Colores(pv, ps, *textura, modo, f);
    } else {
      Pinta_Poligono(q, 4, c, modo);
    }
  }
  if (textura) Desactiva_Textura(*textura);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  Luz.Direccion = luz;
}

void IDCOpenGL::Pinta_Ejes(const vector3D& o, double L) {
  const vector3D ejes[3] = {o + vector3D(L, 0, 0), o + vector3D(0, L, 0), o + vector3D(0, 0, L)};
  for (const vector3D& e : ejes) Pinta_Linea(o, e);
  const TColorIG colores[3] = {TColorIG::Rojo(), TColorIG::Verde(), TColorIG::Azul()};
  for (int i = 0; i < 3; ++i) {
    const vector3D dir = (ejes[i] - o) * (1.0 / (L != 0 ? L : 1));
    // The arrowhead is a cone over the last fifth of the axis: with L = 10 it runs from 8 to 10
    // and narrows from radius 1 to 0. The axis lines drawn earlier take whatever colour was
    // current.
    Pinta_Cilindro(o + dir * (0.8 * L), ejes[i], 0.1 * L, 0, colores[i], 2, nullptr);
  }
  Asigna_Color(TColorIG::Negro());
  const char* nombres[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) Pinta_Texto_3D(ejes[i], nombres[i]);
}

void IDCOpenGL::Pinta_Esfera(const vector3D& centro, double R, TColorIG color, int modo, int n) {
  if (n < 1) n = 1;
  glPushMatrix();
  glTranslatef(GLfloat(centro.x), GLfloat(centro.y), GLfloat(centro.z));
  // n counts the steps in a quarter turn, so n = 4 gives patches of 22.5 degrees both ways.
  const double paso = (kPi / 2) / n;
  for (double e = -kPi / 2; e < kPi / 2; e += paso)
    for (double a = -kPi; a < kPi; a += paso) {
      const vector3D q[4] = {Esfericas_a_Cartesianas(e, a, R), Esfericas_a_Cartesianas(e, a + paso, R),
                             Esfericas_a_Cartesianas(e + paso, a + paso, R), Esfericas_a_Cartesianas(e + paso, a, R)};
      TColorIG c[4];
      for (int j = 0; j < 4; ++j) {
        // The sphere is centred on the origin of the translated frame, so a vertex's own direction
        // is its normal.
        vector3D nn = q[j];
        nn.Normaliza();
        c[j] = color;
        Color_Luz(c[j], nn, false);
      }
      Pinta_Poligono(q, 4, c, modo);
    }
  glPopMatrix();
}

void IDCOpenGL::Pinta_Esfera_Textura(const vector3D& centro, double a, double b, double c, TColorIG color, int modo,
                                     TTexturaIG* textura, bool iluminada, int n, const double* rangos) {
  if (n < 1) n = 1;
  glPushMatrix();
  glTranslatef(GLfloat(centro.x), GLfloat(centro.y), GLfloat(centro.z));
  const double paso = (kPi / 2) / n;
  if (textura) Activa_Textura(*textura);
  double e0 = -kPi / 2, e1 = kPi / 2, u0 = -kPi, u1 = kPi;
  // rangos holds four angles in radians, in an order that is easy to mix up: start and end of the
  // turn, then the upper elevation before the lower one.
  if (rangos) u0 = rangos[0], u1 = rangos[1], e1 = rangos[2], e0 = rangos[3];
  const double de = e1 - e0, du = u1 - u0;
  // Stopping half a step early keeps accumulated rounding from adding an extra band. The patches
  // have a fixed size, so a range that is no whole number of steps is rounded: 1.4 steps draw one
  // patch, 1.7 draw two and pass the end.
  for (double e = e0; e1 - paso * 0.5 > e; e += paso)
    for (double u = u0; u1 - paso * 0.5 > u; u += paso) {
      const double ang[4][2] = {{e, u}, {e, u + paso}, {e + paso, u + paso}, {e + paso, u}};
      vector3D q[4];
      TColorIG col[4];
      for (int j = 0; j < 4; ++j) {
        q[j] = Esfericas_a_Elipsoide(ang[j][0], ang[j][1], a, b, c);
        col[j] = color;
        if (iluminada) {
          vector3D nn = q[j];
          nn.Normaliza();
          Color_Luz(col[j], nn, false);
        }
      }
      if (textura) {
        vector2D st[4];
        for (int j = 0; j < 4; ++j)
          st[j] = vector2D(du != 0 ? (ang[j][1] - u0) / du : 0, de != 0 ? (ang[j][0] - e0) / de : 0);
        const vector3D* pv[4] = {&q[0], &q[1], &q[2], &q[3]};
        const vector2D* ps[4] = {&st[0], &st[1], &st[2], &st[3]};
        float f[4][3];
        for (int j = 0; j < 4; ++j)
          f[j][0] = col[j].GetR() / 255.0f, f[j][1] = col[j].GetG() / 255.0f, f[j][2] = col[j].GetB() / 255.0f;
        Pinta_Quad_Colores(pv, ps, *textura, modo, f);
      } else {
        Pinta_Poligono(q, 4, col, modo);
      }
    }
  if (textura) Desactiva_Textura(*textura);
  glPopMatrix();
}

void IDCOpenGL::Pinta_Circulo(const vector3D& centro, double R, int n) {
  if (n < 16) n = 16;
  glPushMatrix();
  glTranslatef(GLfloat(centro.x), GLfloat(centro.y), GLfloat(centro.z));
  std::vector<vector3D> p;
  p.reserve(size_t(n) + 1);
  double t = 0;
  // The n + 1 points bring the last one back onto the first, which closes the line strip.
  for (int i = 0; i <= n; ++i, t += 2 * kPi / n) p.emplace_back(R * std::cos(t), R * std::sin(t), 0);
  Pinta_Polilinea(p.data(), int(p.size()));
  glPopMatrix();
}

// Each sector is a four-sided piece with ci on the inner edge and ce on the outer, which smooth
// shading blends across the ring. Its vertices run clockwise seen from +z, which matters if face
// culling is on.
void IDCOpenGL::Pinta_Anillo(const vector3D& centro, double ri, double re, TColorIG ci, TColorIG ce, int n) {
  if (n < 16) n = 16;
  glPushMatrix();
  glTranslatef(GLfloat(centro.x), GLfloat(centro.y), GLfloat(centro.z));
  const double paso = 2 * kPi / n;
  double t = 0;
  for (int i = 0; i < n; ++i, t += paso) {
    glBegin(GL_POLYGON);
    Asigna_Color(ci);
    Vertice(vector3D(ri * std::cos(t), ri * std::sin(t), 0));
    Vertice(vector3D(ri * std::cos(t + paso), ri * std::sin(t + paso), 0));
    Asigna_Color(ce);
    Vertice(vector3D(re * std::cos(t + paso), re * std::sin(t + paso), 0));
    Vertice(vector3D(re * std::cos(t), re * std::sin(t), 0));
    glEnd();
  }
  glPopMatrix();
}

// Expects times in rising order. With times 0, 10, 20, 30 and a window of 5 to 25, the strip
// passes through 5, 10, 20 and 25, the two ends being interpolated. A window inside one segment,
// such as 12 to 18, gives just its two interpolated ends.
void IDCOpenGL::Pinta_Polilinea_Tiempo(const VectorI<vector3Dex>& p, double t0, double t1) {
  const int primero = p.Primer_Indice(), fin = primero + p.Num_Elems();
  int i = primero;
  while (i < fin && !(p.Existe(i) && p.Elem_Const(i).Tiempo >= t0)) ++i;
  // No point at or after t0 means the whole line lies before the window, so nothing is drawn.
  if (i >= fin) return;
  glBegin(GL_LINE_STRIP);
  vector3Dex x;
  if (i > primero && Interpola_Punto_Tiempo(p, i - 1, t0, x)) {
    Asigna_Color(x.Color);
    Vertice(x);
  }
  int j = i;
  // The strip stops at the first missing element. The strict comparison leaves a point exactly at
  // t1 to the interpolation below, so it is not sent twice.
  for (; j < fin && p.Existe(j) && p.Elem_Const(j).Tiempo < t1; ++j) {
    Asigna_Color(p.Elem_Const(j).Color);
    Vertice(p.Elem_Const(j));
  }
  // When the loop stopped at a gap the interpolation fails, and the strip ends at the last point
  // found.
  if (j < fin && j > primero && Interpola_Punto_Tiempo(p, j - 1, t1, x)) {
    Asigna_Color(x.Color);
    Vertice(x);
  }
  glEnd();
}
