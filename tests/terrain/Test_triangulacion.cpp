// Contours and their triangulation by the advancing front: the square of
// the worked example with its two linked triangles, a triangle, concave and
// hand-drawn outlines covered exactly without crossings, smooth normals
// shared within 2 units, the regeneration stop between triangles, and the
// progress drawn on the 2D view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "Contornos.h"
#include "Datums_util.h"
#include "Dem_util.h"
#include "Idc_senderix.h"
#include "Proyeccion.h"
#include "Stopper_relieve.h"
#include "Triangulacion.h"

namespace {

// A closed counter-clockwise outline.
void Contorno(TContorno& c, std::initializer_list<vector2D> puntos) {
  for (const vector2D& p : puntos) c.Linea_Contorno().Anyade_Punto(vector3D(p.x, p.y, 100));
  c.Linea_Contorno().Anyade_Punto(c.Linea_Contorno().Punto(0));
}

bool Vertice_En(const TPuntTr& p, double x, double y, int indice) {
  return p.x == x && p.y == y && p.Indice == indice;
}

// Inside the outline, by crossings of a ray to the right (the outline's own
// test counts from the coordinate origin and misses a ray through a vertex).
bool Dentro(const TPolilinea3D& l, double x, double y) {
  bool dentro = false;
  for (int i = 1; i < l.Num_Puntos(); ++i) {
    const vector3D &a = l.Punto(i - 1), &b = l.Punto(i);
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) dentro = !dentro;
  }
  return dentro;
}

// The triangles cover the outline exactly: their areas add up to its area,
// none crosses another, every centre lies inside, and links are mutual.
void Comprueba_Cobertura(TCjtoTriangulos3D& t, const TContorno& c) {
  double area = 0;
  for (int i = 0; i < t.Num(); ++i) {
    const TTriangulo3D& a = t.Triangulo(i);
    EXPECT_EQ(a.Indice, i);
    area += a.Area();
    EXPECT_TRUE(Dentro(c.Linea_Contorno(), (a.p0.x + a.p1.x + a.p2.x) / 3, (a.p0.y + a.p1.y + a.p2.y) / 3)) << i;
    for (int j = i + 1; j < t.Num(); ++j) EXPECT_FALSE(a.Se_Cruza_Con(t.Triangulo(j))) << i << " " << j;
    for (int v : a.Vecinos) {
      if (v < 0) continue;
      const int* w = t.Triangulo(v).Vecinos;
      EXPECT_TRUE(w[0] == i || w[1] == i || w[2] == i) << i << " " << v;
    }
  }
  EXPECT_NEAR(area, Area_Poligono(c.Linea_Contorno()), 1e-6);
}

TEST(Triangulacion, TheSquareOfTheWorkedExample) {
  TContorno c;
  Contorno(c, {{1000, 2000}, {1010, 2000}, {1010, 2010}, {1000, 2010}});
  TCjtoTriangulos3D t;
  t.Triangula_Contorno(c, nullptr);
  ASSERT_EQ(t.Num(), 2);
  const TTriangulo3D &a = t.Triangulo(0), &b = t.Triangulo(1);
  EXPECT_TRUE(Vertice_En(a.p0, 1010, 2000, 1));
  EXPECT_TRUE(Vertice_En(a.p1, 1000, 2000, 0));
  EXPECT_TRUE(Vertice_En(a.p2, 1010, 2010, 2));
  EXPECT_TRUE(Vertice_En(b.p0, 1010, 2010, 2));
  EXPECT_TRUE(Vertice_En(b.p1, 1000, 2000, 0));
  EXPECT_TRUE(Vertice_En(b.p2, 1000, 2010, 3));
  // Neighbours across the common side (vertices 0 and 2) only.
  EXPECT_EQ(a.Vecinos[0], -1);
  EXPECT_EQ(a.Vecinos[1], 1);
  EXPECT_EQ(a.Vecinos[2], -1);
  EXPECT_EQ(b.Vecinos[0], 0);
  EXPECT_EQ(b.Vecinos[1], -1);
  EXPECT_EQ(b.Vecinos[2], -1);
  Comprueba_Cobertura(t, c);
}

TEST(Triangulacion, TrianglesConcaveAndHandDrawnOutlines) {
  struct Caso {
    const char* nombre;
    std::vector<vector2D> puntos;
    int triangulos;
  };
  const Caso casos[] = {
      {"triangle", {{0, 0}, {100, 0}, {50, 80}}, 1},
      // A U: the notch's vertices lie right of edges whose triangles would
      // leave the contour.
      {"U", {{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}}, 6},
      {"star",
       {{0, -100}, {30, -30}, {100, 0}, {30, 30}, {0, 100}, {-30, 30}, {-100, 0}, {-30, -30}},
       6},
      {"hand-drawn",
       {{0, 0}, {120, -20}, {250, 10}, {260, 90}, {180, 70}, {150, 160}, {220, 230}, {90, 260}, {40, 180},
        {-30, 150}, {10, 90}},
       9},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    TContorno c;
    for (const vector2D& p : k.puntos) c.Linea_Contorno().Anyade_Punto(vector3D(p.x, p.y, 100));
    c.Linea_Contorno().Anyade_Punto(c.Linea_Contorno().Punto(0));
    ASSERT_GT(Area_Poligono(c.Linea_Contorno()), 0);
    TCjtoTriangulos3D t;
    t.Triangula_Contorno(c, nullptr);
    EXPECT_EQ(t.Num(), k.triangulos);
    Comprueba_Cobertura(t, c);
  }
}

TEST(Triangulacion, NormalsAreSharedWithinTwoUnits) {
  TCjtoTriangulos3D t;
  // A flat triangle and a tilted one meeting at (0, 0) and, 1.5 apart in x,
  // at (10, 0) / (11.5, 0); a third vertex of each is its own.
  t.Triangulos.Inserta(new TTriangulo3D(vector3D(0, 0, 0), vector3D(10, 0, 0), vector3D(0, -10, 0)));
  t.Triangulos.Inserta(new TTriangulo3D(vector3D(0, 0, 0), vector3D(11.5, 0, 0), vector3D(0, 10, 10)));
  t.Calcula_Normales();
  const vector3D plano(0, 0, 1), inclinada(0, -1 / std::sqrt(2.0), 1 / std::sqrt(2.0));
  vector3D media = plano + inclinada;
  media.Normaliza();
  const TTriangulo3D &a = t.Triangulo(0), &b = t.Triangulo(1);
  for (const vector3D* n : {&a.Normales[0], &a.Normales[1], &b.Normales[0], &b.Normales[1]}) {
    EXPECT_NEAR(n->y, media.y, 1e-12);
    EXPECT_NEAR(n->z, media.z, 1e-12);
  }
  EXPECT_NEAR(a.Normales[2].z, 1, 1e-12);
  EXPECT_NEAR(b.Normales[2].y, inclinada.y, 1e-12);
  // 2.5 apart: no longer the same vertex.
  t.Triangulo(1).p1.x = 12.5;
  t.Calcula_Normales();
  EXPECT_NEAR(t.Triangulo(0).Normales[1].z, 1, 1e-12);
}

TEST(Triangulacion, TheStopEndsTheRunAndKeepsTheTrianglesMade) {
  TContorno c;
  Contorno(c, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  TCjtoTriangulos3D t;
  t.Triangula_Contorno(c, nullptr);
  ASSERT_EQ(t.Num(), 2);
  Stopper_Relieve.Para();
  const char* texto = nullptr;
  try {
    t.Triangula_Contorno(c, nullptr);
  } catch (const char* e) {
    texto = e;
  }
  Stopper_Relieve.Reinicia();
  ASSERT_NE(texto, nullptr);
  EXPECT_STREQ(texto, "Regeneracion abortada tras pulsar ESC");
  EXPECT_EQ(t.Num(), 2);
  t.Triangula_Contorno(c, nullptr);
  EXPECT_EQ(t.Num(), 4);
}

TEST(Contornos, PointsClosingCentresAndFaults) {
  EXPECT_DOUBLE_EQ(Medida_Angulo(vector2D(1, 0), vector2D(0, 1)), 0);
  EXPECT_DOUBLE_EQ(Medida_Angulo(vector2D(1, 0), vector2D(1, 0)), -3);
  EXPECT_DOUBLE_EQ(Medida_Angulo(vector2D(1, 0), vector2D(0, -1)), -2);
  TContorno c;
  c.Anyade_Punto(vector3D(0, 0, 0), false);
  c.Anyade_Punto(vector3D(0, 100, 0), false);  // clockwise
  c.Anyade_Punto(vector3D(5, 105, 0), true);   // within 10 of the last: the last is a crossing
  c.Anyade_Punto(vector3D(100, 100, 0), false);
  c.Anyade_Punto(vector3D(100, 0, 0), true);
  c.Anyade_Punto(vector3D(3, 0, 0), false);
  c.Anyade_Punto(vector3D(1, 1, 0), false);  // within 10: dropped
  ASSERT_EQ(c.Linea_Contorno().Num_Puntos(), 5);
  EXPECT_TRUE(c.Cruces[1]);
  c.Cierra();
  EXPECT_DOUBLE_EQ(c.Area, 10000);
  // Reversed to counter-clockwise, the flags with the points.
  EXPECT_EQ(c.Linea_Contorno().Punto(1).x, 100);
  EXPECT_EQ(c.Linea_Contorno().Punto(1).y, 0);
  EXPECT_TRUE(c.Cruces[1]);
  EXPECT_TRUE(c.Cruces[3]);
  EXPECT_EQ(c.Linea_Contorno().Punto(4).x, 0);
  TCjtoContornos cjto;
  auto* primero = new TContorno;
  Contorno(*primero, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  ASSERT_TRUE(cjto.Anyade_Si_Nuevo(primero));
  EXPECT_DOUBLE_EQ(primero->Centro.x, 50);
  TContorno otra_vez;
  Contorno(otra_vez, {{1, 1}, {101, 1}, {101, 101}, {1, 101}});  // centre 1.4 away
  EXPECT_FALSE(cjto.Anyade_Si_Nuevo(&otra_vez));
  auto* ocho = new TContorno;
  Contorno(*ocho, {{200, 0}, {300, 100}, {300, 0}, {200, 100}});
  ASSERT_TRUE(cjto.Anyade_Si_Nuevo(ocho));
  // The reason in the chosen language.
  for (const auto& [idioma, texto] :
       {std::pair{1, "Contorno con cruce interno"}, std::pair{0, "A contour crosses itself"}}) {
    ASSERT_TRUE(test::Pon_Idioma(idioma));
    cjto.Errores.clear();
    try {
      cjto.Comprueba_Cruces();
      ADD_FAILURE();
    } catch (const TErrorTriang& e) {
      EXPECT_STREQ(e.Texto.Texto(), texto);
      EXPECT_DOUBLE_EQ(e.Posicion.x, 250);
    }
  }
  ASSERT_EQ(cjto.Errores.size(), 1u);
  EXPECT_EQ(cjto.Errores[0], 1);
}

// The 2D view's context over UTM 31, 1 m per pixel, centred on (x, y).
class Vista2D : public IDC_Senderix {
 public:
  Vista2D(int ancho, int alto, double x, double y) {
    imagen.Crea(ancho, alto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    TProyeccion p;
    dem_test::Utm31(p);
    Set_Proyeccion(p);
    Calcula_Transformacion();
    TPuntoCoord c;
    EXPECT_TRUE(p.XY_a_Grados(vector2D(x, y), c, -1));
    Zoom_Escala_Centro(c, 1.0);
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, ancho + 2, alto + 2));
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

TEST(Triangulacion, ProgressIsDrawnOnTheViewsContext) {
  test::Carga_Datums();
  Vista2D vista(100, 100, 430050, 4580050);
  TContorno contorno;
  Contorno(contorno, {{430020, 4580020}, {430080, 4580020}, {430080, 4580080}, {430020, 4580080}});
  TCjtoTriangulos3D t;
  t.Triangula_Contorno(contorno, &vista);
  ASSERT_EQ(t.Num(), 2);
  // Both triangles were accepted: filled blue, outlined black; outside the
  // square the picture stays white.
  EXPECT_EQ(vista.Pixel(40, 30), TColorIG::Azul());
  EXPECT_EQ(vista.Pixel(60, 70), TColorIG::Azul());
  EXPECT_EQ(vista.Pixel(50, 50), TColorIG::Negro());  // the diagonal
  EXPECT_EQ(vista.Pixel(5, 5), TColorIG::Blanco());
  // Without a context nothing is drawn and the result is the same.
  TCjtoTriangulos3D u;
  u.Triangula_Contorno(contorno, nullptr);
  ASSERT_EQ(u.Num(), 2);
  EXPECT_EQ(u.Triangulo(1).p2.Indice, t.Triangulo(1).p2.Indice);
}

}  // namespace
