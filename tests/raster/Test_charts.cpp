// The chart model: calibration fits, conversions between the three spaces of a
// map, its geometry, information fields and memory estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Charts.h"
#include "Charts_util.h"
#include "Datums.h"
#include "Dib_ig.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Valor_campo.h"

namespace {

using mapas_test::Datum_Configurado;
using mapas_test::Punto_Grados;
using mapas_test::Punto_UTM;
using mapas_test::Proyeccion_UTM;

// An affine image of projected coordinates, from the top-left corner of the
// sheet (430000, 4620000): pixel = A (x - x0, y - y0) + t (y down).
struct Afin {
  // The first row (a, b, tx) gives pixel x and the second (c, d, ty) pixel y. Here d is negative
  // for an upright sheet, because northings grow upwards and pixel rows grow downwards.
  double a, b, c, d, tx, ty;
  // Subtracting the corner first keeps the products small. With {0.2, 0, 0, -0.2, 50, 50} the
  // point (445000, 4605000) is 15000 east and 15000 south of the corner, so it lands on pixel
  // (3050, 3050).
  vector2D Pixel(const vector2D& p) const {
    const double x = p.x - 430000, y = p.y - 4620000;
    return {a * x + b * y + tx, c * x + d * y + ty};
  }
};

// A fresh map holds two point slots that are not valid yet, and a size of -1 stands for unknown.
// The matrix has to refuse such points instead of building a transform from them.
TEST(Mapa, NewMapHasTwoUnusedPoints) {
  test::Carga_Idioma();
  TMapa m(nullptr);
  EXPECT_EQ(m.Ancho, -1);
  EXPECT_EQ(m.Alto, -1);
  ASSERT_EQ(m.Puntos.Num(), 2);
  EXPECT_FALSE(m.Puntos.Punto(0).Es_Valido());
  EXPECT_FALSE(m.Puntos.Punto(1).Es_Valido());
  EXPECT_TRUE(m.Esta_Vacio());
  DString error;
  EXPECT_FALSE(m.Crea_Matriz_Transformacion());
}

// Points that are an exact affine image of their projected coordinates come
// back within 0.01 px, and pixel -> coordinate -> pixel stays within 0.01 px
// anywhere on the picture; under a configured datum other than WGS 84, with
// the map in its own datum or in another.
TEST(Calibracion, ExactFitsAndRoundTrips) {
  // One row is one calibration: the configured datum, the map's own datum, how many of the six
  // points to use, and the affine image that the fit has to recover.
  struct Caso {
    const char* nombre;
    const char* datum_config;
    const char* datum_mapa;
    int n;
    Afin afin;
  };
  // Two points admit a similarity only; three and more any affine map.
  const Caso casos[] = {
      {"2 points, similarity", "European 1950", "European 1950", 2, {0.2, -0.05, -0.05, -0.2, 10, 1000}},
      {"3 points, affine", "European 1950", "European 1950", 3, {0.21, 0.03, -0.01, -0.19, 600, 200}},
      {"6 points, affine", "European 1950", "European 1950", 6, {0.21, 0.03, -0.01, -0.19, 600, 200}},
      {"3 points, other datum", "WGS 84", "European 1950", 3, {0.21, 0.03, -0.01, -0.19, 600, 200}},
      {"6 points, Tokyo map", "European 1950", "Tokyo", 6, {0.2, 0.0, 0.0, -0.2, 50, 50}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    // Declared inside the loop and ahead of the map, so each row runs under its own configured
    // datum.
    Datum_Configurado cfg(k.datum_config);
    TMapa m(nullptr);
    m.Datum = test::Indice(k.datum_mapa);
    Proyeccion_UTM(m);
    m.Ancho = 4000;
    m.Alto = 3000;
    // The first two points lie 15 km apart in both axes, enough for the two-point fit. The third
    // is off the line through them, so three points already settle a full affine map.
    const double utm[6][2] = {{430000, 4620000}, {445000, 4605000}, {432000, 4603000},
                              {441000, 4618000}, {437000, 4611000}, {444000, 4619500}};
    // The zero pixels are placeholders. The true ones can be worked out only once the projected
    // coordinates are known.
    for (int i = 0; i < k.n; ++i) Punto_UTM(m, i, 0, 0, utm[i][0], utm[i][1]);
    DString error;
    ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error)) << error.Texto();
    // Pixels are taken from Proyectado and not from the typed grid values, because the two differ
    // when the map's datum is not the configured one. This must come after the projection step and
    // before the matrix is built.
    for (int i = 0; i < k.n; ++i) m.Puntos.Punto(i).Pixel = k.afin.Pixel(m.Puntos.Punto(i).Proyectado);
    ASSERT_TRUE(m.Crea_Matriz_Transformacion());
    for (int i = 0; i < k.n; ++i) {
      const TPuntoUnion& p = m.Puntos.Punto(i);
      const vector2D px = m.Proyeccion_a_Pixel(p.Proyectado);
      EXPECT_NEAR(px.x, p.Pixel.x, 0.01);
      EXPECT_NEAR(px.y, p.Pixel.y, 0.01);
    }
    // The samples include pixel 0 and the far edges 4000 and 3000, so the inverse is also tried
    // away from the calibration points.
    for (double x : {0.0, 1234.5, 4000.0})
      for (double y : {0.0, 2000.25, 3000.0}) {
        TPuntoCoord c;
        ASSERT_TRUE(m.Pixel_a_Coordenada(vector2D(x, y), c));
        vector2D px;
        ASSERT_TRUE(m.Coordenada_a_Pixel(c, px));
        EXPECT_NEAR(px.x, x, 0.01);
        EXPECT_NEAR(px.y, y, 0.01);
      }
  }
}

// Four or more points with errors: the least-squares solution, checked
// against a separate solve of the normal equations.
TEST(Calibracion, LeastSquaresMatchesTheNormalEquations) {
  Datum_Configurado cfg("European 1950");
  TMapa m(nullptr);
  // Map and configuration share one datum here, so no datum shift enters the comparison.
  m.Datum = cfg.Indice();
  Proyeccion_UTM(m);
  const double utm[5][2] = {{430000, 4620000}, {445000, 4605000}, {432000, 4603000}, {441000, 4618000},
                            {437000, 4611000}};
  // Errors of up to 0.9 px that no affine map can absorb. Five points give ten equations for six
  // unknowns, so the result depends on the fit really minimising the squares.
  const double ruido[5][2] = {{0.7, -0.4}, {-0.3, 0.9}, {0.5, 0.2}, {-0.8, -0.6}, {0.1, 0.4}};
  for (int i = 0; i < 5; ++i) Punto_UTM(m, i, 0, 0, utm[i][0], utm[i][1]);
  DString error;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
  const Afin afin{0.2, 0.02, 0.01, -0.2, 400, 300};
  for (int i = 0; i < 5; ++i) {
    vector2D p = afin.Pixel(m.Puntos.Punto(i).Proyectado);
    m.Puntos.Punto(i).Pixel = vector2D(p.x + ruido[i][0], p.y + ruido[i][1]);
  }
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  // Normal equations of x' = a x + b y + c over centred coordinates, solved
  // by Cramer's rule, for each of the two working-pixel rows.
  double mx = 0, my = 0;
  // Centring on the mean, here (437000, 4611400), takes the constant term out of the equations and
  // keeps the sums of squares free of the huge northings.
  for (int i = 0; i < 5; ++i) {
    mx += m.Puntos.Punto(i).Proyectado.x / 5;
    my += m.Puntos.Punto(i).Proyectado.y / 5;
  }
  // Row 0 fits pixel x and row 1 fits minus pixel y, since the working pixels have y growing
  // upwards. Dropping the sign would flip the second row of the expected matrix.
  for (int fila = 0; fila < 2; ++fila) {
    double sxx = 0, sxy = 0, syy = 0, sxt = 0, syt = 0, mt = 0;
    for (int i = 0; i < 5; ++i) {
      const TPuntoUnion& p = m.Puntos.Punto(i);
      mt += (fila == 0 ? p.Pixel.x : -p.Pixel.y) / 5;
    }
    // A second pass is needed because every term uses the means of both the coordinates and the
    // target.
    for (int i = 0; i < 5; ++i) {
      const TPuntoUnion& p = m.Puntos.Punto(i);
      const double x = p.Proyectado.x - mx, y = p.Proyectado.y - my;
      const double t = (fila == 0 ? p.Pixel.x : -p.Pixel.y) - mt;
      sxx += x * x;
      sxy += x * y;
      syy += y * y;
      sxt += x * t;
      syt += y * t;
    }
    // Zero only if the points were collinear. With these grid values sxx = 154e6, syy = 229.2e6
    // and sxy = -43e6, so det is about 3.3e16.
    const double det = sxx * syy - sxy * sxy;
    const double a = (sxt * syy - syt * sxy) / det;
    const double b = (sxx * syt - sxy * sxt) / det;
    // The constant follows from the fitted line passing through the means.
    const double c = mt - a * mx - b * my;
    SCOPED_TRACE(fila);
    // A slope that is off by 1e-7 moves a point by 0.0015 px across the 15 km of the sheet.
    EXPECT_NEAR(m.Matriz_P(fila, 0), a, 1e-7);
    EXPECT_NEAR(m.Matriz_P(fila, 1), b, 1e-7);
    // Both solutions put every point within a ten-thousandth of a pixel.
    for (int i = 0; i < 5; ++i) {
      // The constant term is compared through the fitted positions and not directly: at a northing
      // of 4.6 million, a slope difference of 1e-7 alone would change it by 0.46 px.
      const vector2D& q = m.Puntos.Punto(i).Proyectado;
      const vector2D w = m.Matriz_P.Transforma_Punto(q);
      EXPECT_NEAR(fila == 0 ? w.x : w.y, a * q.x + b * q.y + c, 1e-4);
    }
  }
}

// Each block gives the fit less than it needs for a full affine map, or a point it must ignore,
// and checks which simpler transform results.
TEST(Calibracion, FallbacksOfTheFit) {
  Datum_Configurado cfg("WGS 84");
  DString error;
  {
    SCOPED_TRACE("two geographic points: one scale per axis, no rotation");
    TMapa m(nullptr);
    ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
    Punto_Grados(m, 0, 0, 0, 2.0, 42.0);
    Punto_Grados(m, 1, 1000, 500, 3.0, 41.0);
    ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
    // The flag has to be set by the time the points are projected, before the matrix is built.
    EXPECT_TRUE(m.Ajuste_Ejes);
    ASSERT_TRUE(m.Crea_Matriz_Transformacion());
    EXPECT_DOUBLE_EQ(m.Matriz_P(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(m.Matriz_P(1, 0), 0.0);
    // Longitude runs at 1000 px per degree and latitude at 500, hence the ratio 2. It is positive
    // because the working y is negated, as is the direction of latitude down the picture.
    EXPECT_NEAR(m.Matriz_P(0, 0) / m.Matriz_P(1, 1), 2.0, 1e-9);
  }
  {
    SCOPED_TRACE("two geographic points that differ in longitude only: similarity");
    TMapa m(nullptr);
    ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
    Punto_Grados(m, 0, 0, 0, 2.0, 42.0);
    // Both points share latitude 42 and row 0, so there is nothing to derive a separate vertical
    // scale from.
    Punto_Grados(m, 1, 1000, 0, 3.0, 42.0);
    ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
    ASSERT_TRUE(m.Crea_Matriz_Transformacion());
    EXPECT_NEAR(m.Matriz_P(0, 0), m.Matriz_P(1, 1), 1e-9);
    // Equal diagonal terms and opposite off-diagonal ones are the shape of a rotation with a
    // single scale.
    EXPECT_NEAR(m.Matriz_P(0, 1), -m.Matriz_P(1, 0), 1e-9);
  }
  {
    SCOPED_TRACE("three collinear points: the two-point fit of the first two");
    TMapa m(nullptr);
    Proyeccion_UTM(m);
    Punto_UTM(m, 0, 0, 0, 430000, 4620000);
    Punto_UTM(m, 1, 1000, 1000, 440000, 4610000);
    // The first two points give 10 m per pixel, which would put this one at (2000, 2000). It is
    // stored at (2100, 1900), so a fit that took it into account would miss the first two.
    Punto_UTM(m, 2, 2100, 1900, 450000, 4600000);
    ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
    ASSERT_TRUE(m.Crea_Matriz_Transformacion());
    for (int i = 0; i < 2; ++i) {
      const vector2D px = m.Proyeccion_a_Pixel(m.Puntos.Punto(i).Proyectado);
      EXPECT_NEAR(px.x, m.Puntos.Punto(i).Pixel.x, 0.01);
      EXPECT_NEAR(px.y, m.Puntos.Punto(i).Pixel.y, 0.01);
    }
    EXPECT_NEAR(m.Matriz_P(0, 0), m.Matriz_P(1, 1), 1e-12);  // a similarity
  }
  {
    SCOPED_TRACE("four points, one disabled: the exact affine fit of three");
    TMapa m(nullptr);
    Proyeccion_UTM(m);
    Punto_UTM(m, 0, 0, 0, 430000, 4620000);
    Punto_UTM(m, 1, 3000, 2800, 445000, 4605000);
    Punto_UTM(m, 2, 400, 3300, 432000, 4603000);
    Punto_UTM(m, 3, 999, 999, 441000, 4618000);  // wrong on purpose
    // With the point left active, the fit would be a least-squares one over four points and the
    // other three would no longer be met within 1e-6 px.
    m.Puntos.Punto(3).Activo = false;
    ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
    ASSERT_TRUE(m.Crea_Matriz_Transformacion());
    for (int i = 0; i < 3; ++i) {
      const vector2D px = m.Proyeccion_a_Pixel(m.Puntos.Punto(i).Proyectado);
      EXPECT_NEAR(px.x, m.Puntos.Punto(i).Pixel.x, 1e-6);
      EXPECT_NEAR(px.y, m.Puntos.Punto(i).Pixel.y, 1e-6);
    }
  }
}

// The UTM projection is chosen without a zone. The mean longitude of -3.9 and -3.2 is -3.55, which
// falls in zone 30 (6 W to 0).
TEST(Calibracion, UtmZoneFromTheMeanOfThePoints) {
  Datum_Configurado cfg("WGS 84");
  DString error;
  TMapa m(nullptr);
  ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(0));
  Punto_Grados(m, 0, 0, 0, -3.9, 40.5);
  Punto_Grados(m, 1, 100, 100, -3.2, 40.3);
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error)) << error.Texto();
  TZonaUTM z;
  m.Proyeccion_Mapa.Zona(z);
  EXPECT_EQ(z.Numero, 30);

  // One point is set and the second slot stays invalid. Although 2.1 E would suggest zone 31, the
  // calculation must fail and leave the zone number at 0.
  TMapa uno(nullptr);
  ASSERT_TRUE(uno.Proyeccion_Mapa.Asigna_Tipo(0));
  Punto_Grados(uno, 0, 0, 0, 2.1, 41.0);
  EXPECT_FALSE(uno.Calcula_Puntos_Proyectados(error));
  uno.Proyeccion_Mapa.Zona(z);
  EXPECT_EQ(z.Numero, 0);
  EXPECT_STREQ(error.Texto(), "Map with wrong calibration points");
}

// A north-up geographic map whose corners fall on round degrees: a point on an
// edge is outside, one just inside is inside.
TEST(Calibracion, CornersBoundsAndContainment) {
  Datum_Configurado cfg("WGS 84");
  DString error;
  TMapa m(nullptr);
  m.Fichero.Asigna("/maps/sheet.imp");
  m.Fichero_Imagen.Asigna("/maps/sheet.png");
  ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
  Punto_Grados(m, 0, 0, 0, 2.0, 42.0);
  // One degree takes 1000 px across and 800 px down, so the four picture corners are the whole
  // degrees listed below.
  Punto_Grados(m, 1, 1000, 800, 3.0, 41.0);
  m.Ancho = 1000;
  m.Alto = 800;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  TPuntoCoord e[4];
  ASSERT_TRUE(m.Esquinas(e));
  // Corners run clockwise from the top left: top left, top right, bottom right, bottom left.
  const double esperadas[4][2] = {{2, 42}, {3, 42}, {3, 41}, {2, 41}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(e[i].Longitud, esperadas[i][0], 1e-9);
    EXPECT_NEAR(e[i].Latitud, esperadas[i][1], 1e-9);
  }
  TPuntoCoord medios[4];
  ASSERT_TRUE(m.Puntos_Medios(medios));
  // Midpoint 1 belongs to a vertical side, halfway between 42 and 41 degrees.
  EXPECT_NEAR(medios[1].Latitud, 41.5, 1e-9);
  EXPECT_TRUE(m.Contiene(TPuntoCoord(2.5, 41.5)));
  EXPECT_FALSE(m.Contiene(TPuntoCoord(2.5, 42.0)));  // on the top edge
  EXPECT_FALSE(m.Contiene(TPuntoCoord(3.5, 41.5)));
  TRectCoord r;
  ASSERT_TRUE(m.Anyade_Limites(r));
  EXPECT_TRUE(r.Contiene(TPuntoCoord(2.5, 41.5)));
  EXPECT_NEAR(m.Angulo_Rotacion(), 0.0, 1e-12);
  EXPECT_NEAR(m.Rotacion_Base, 0.0, 1e-12);
  // A border polygon decides containment when it has more than two points.
  m.Poligono_Pixel = {{0, 0}, {500, 0}, {500, 800}, {0, 800}};
  // The border covers the left half of the picture: pixel 500 is longitude 2.5. So 2.25 is inside
  // and 2.75 outside, although both lie on the picture. The conversion has to follow the change of
  // the pixel border.
  m.Poligono_Pixel_a_Coords();
  ASSERT_EQ(m.Poligono_Coords.Num_Puntos(), 4);
  EXPECT_TRUE(m.Contiene(TPuntoCoord(2.25, 41.5)));
  EXPECT_FALSE(m.Contiene(TPuntoCoord(2.75, 41.5)));
}

// Corners of a UTM map in European 1950 (International 1924 ellipsoid) agree
// with PROJ's inverse UTM within 2 mm.
TEST(Calibracion, UtmCornersAgreeWithProj) {
  if (!mapas_test::Hay_Programa("invproj")) GTEST_SKIP() << "PROJ's invproj is not installed";
  Datum_Configurado cfg("European 1950");
  TMapa m(nullptr);
  m.Datum = cfg.Indice();
  Proyeccion_UTM(m);
  Punto_UTM(m, 0, 0, 0, 430000, 4620000);
  Punto_UTM(m, 1, 5000, 4000, 455000, 4600000);
  // All three points fit 5 m per pixel exactly (25000 / 5000 and 20000 / 4000), so the corners
  // have the known grid values fed to PROJ below.
  Punto_UTM(m, 2, 5000, 0, 455000, 4620000);
  m.Ancho = 5000;
  m.Alto = 4000;
  DString error;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  TPuntoCoord e[4];
  ASSERT_TRUE(m.Esquinas(e));
  const double xy[4][2] = {{430000, 4620000}, {455000, 4620000}, {455000, 4600000}, {430000, 4600000}};
  std::string entrada;
  for (auto& p : xy) entrada += std::to_string(p[0]) + " " + std::to_string(p[1]) + "\n";
  // Naming just the ellipsoid makes PROJ invert the projection without any datum shift, matching a
  // map in the configured datum. Twelve decimals keep its rounding far below the 2 mm limit.
  const std::string salida =
      mapas_test::Salida("printf '" + entrada + "' | invproj -f '%.12f' +proj=utm +zone=31 +ellps=intl");
  std::istringstream in(salida);
  for (int i = 0; i < 4; ++i) {
    double lon = 0, lat = 0;
    ASSERT_TRUE(in >> lon >> lat) << salida;
    SCOPED_TRACE(i);
    // 2 mm in degrees at 41.5 degrees north.
    EXPECT_NEAR(e[i].Longitud, lon, 0.002 / (111320 * std::cos(41.5 * M_PI / 180)));
    EXPECT_NEAR(e[i].Latitud, lat, 0.002 / 110950);
  }
}

// The left and right edges are the same meridian, 180 degrees, so a ground distance measured from
// edge to edge would be zero. The scale has to come from a shorter stretch, at 10 px per degree.
TEST(Calibracion, WorldMapScaleAlongTheEquator) {
  Datum_Configurado cfg("WGS 84");
  DString error;
  TMapa m(nullptr);
  m.Fichero.Asigna("/maps/world.imp");
  m.Fichero_Imagen.Asigna("/maps/world.png");
  ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
  Punto_Grados(m, 0, 0, 0, -180, 80);
  Punto_Grados(m, 1, 3600, 1600, 180, -80);
  m.Ancho = 3600;
  m.Alto = 1600;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  m.Actualiza_Mapa_Mundo();
  EXPECT_TRUE(m.Mapa_Mundo);
  // 1800 pixels between 90 W and 90 E along the equator: half its length.
  EXPECT_NEAR(m.Pixeles_Metro(), 1800 / (M_PI * 6378137.0), 1e-15);
}

TEST(Calibracion, ScreenMatrixAndNorthAngle) {
  Datum_Configurado cfg("WGS 84");
  DString error;
  TMapa m(nullptr);
  Proyeccion_UTM(m);
  // A picture turned 10 degrees: the similarity of two points carries it.
  const double a = 10 * M_PI / 180;
  Punto_UTM(m, 0, 0, 0, 430000, 4620000);
  // The second point lies 10 km due east but is drawn 1000 px away at 10 degrees, near pixel
  // (984.8, 173.6). Grid east therefore slopes down across the picture.
  const double dx = 1000 * std::cos(a), dy = 1000 * std::sin(a);
  Punto_UTM(m, 1, dx, dy, 430000 + 10 * 1000, 4620000);
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  TMatriz3 mp;
  double angulo = 0;
  m.Matriz_Pantalla(mp, angulo);
  // The absolute value leaves the sign of the turn open, and 0.01 radians is a little over half a
  // degree.
  EXPECT_NEAR(std::fabs(angulo), a, 0.01);
  // The screen matrix gives pixels with y downwards, so dy comes back positive, unlike the working
  // pixels of Matriz_P.
  const vector2D p = mp.Transforma_Punto(m.Puntos.Punto(1).Proyectado);
  EXPECT_NEAR(p.x, dx, 0.01);
  EXPECT_NEAR(p.y, dy, 0.01);
}

TEST(Calibracion, ThreePointTexture) {
  Datum_Configurado cfg("WGS 84");
  TMapa m(nullptr);
  m.Fichero.Asigna("/maps/t.imp");
  TProyeccion p;
  ASSERT_TRUE(p.Asigna_Tipo(2));
  const TPuntoCoord c[3] = {{2, 42}, {3, 41}, {3, 42}};
  // The pixels are those of a 300 px square counted from 0. The width becomes the largest pixel
  // coordinate, 299, and not the count of 300.
  const vector2D px[3] = {{0, 0}, {299, 299}, {299, 0}};
  ASSERT_TRUE(m.Calibra_Tres_Puntos(c, px, &p));
  EXPECT_EQ(m.Ancho, 299);
  // Calibrating this way clears the file name given above.
  EXPECT_TRUE(m.Fichero.Es_Vacio());
  TPuntoCoord e[4];
  ASSERT_TRUE(m.Esquinas(e));
  EXPECT_NEAR(e[2].Longitud, 3, 1e-9);
  EXPECT_NEAR(e[2].Latitud, 41, 1e-9);
}

// ---------------------------------------------------------------------------
TEST(Informacion, MemoryEstimatesIn64Bits) {
  Datum_Configurado cfg("WGS 84");
  // In uso, -1 asks for an estimate from the picture's size, and 0 gives an estimate of 0. The
  // results need 64 bits: 40000 x 40000 x 3 bytes is 4.8e9, beyond an unsigned 32-bit integer.
  struct Caso {
    const char* imagen;
    int ancho, alto, bits;
    int64_t uso;
    int64_t esperada;
  };
  const Caso casos[] = {
      {"/m/a.jpg", 1000, 1000, 24, -1, 3000000},
      {"/m/a.jpg", 1000, 1000, 0, -1, 375000},  // three bits, not three bytes
      {"/m/a.ecw", 1000, 1000, 24, -1, 0},
      {"/m/a.jpg", 40000, 40000, 24, -1, 4800000000LL},
      {"/m/a.jpg", 1000, 1000, 24, 0, 0},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.esperada);
    TMapa m(nullptr);
    m.Fichero.Asigna("/m/a.imp");
    m.Fichero_Imagen.Asigna(k.imagen);
    m.Ancho = k.ancho;
    m.Alto = k.alto;
    m.Bits_Pixel = k.bits;
    m.Uso_Memoria = k.uso;
    EXPECT_EQ(m.Memoria_Imagen(), k.esperada);
    // The total is the picture's estimate plus a fixed 1058 bytes (772 + 286), so the first row
    // gives 3,001,058.
    EXPECT_EQ(m.Memoria_Usada(true), 772 + 2 * 143 + k.esperada);
  }
}

// Fields are asked for by number. The return value and the text are checked separately, since a
// refused field such as 899 still leaves a text behind.
TEST(Informacion, Fields) {
  Datum_Configurado cfg("WGS 84");
  TMapa m(nullptr);
  m.Fichero.Asigna("/maps/sheet.imp");
  m.Fichero_Imagen.Asigna("/maps/sheet.png");
  ASSERT_TRUE(m.Proyeccion_Mapa.Asigna_Tipo(1));
  Punto_Grados(m, 0, 0, 0, 2.0, 42.0);
  Punto_Grados(m, 1, 1200, 800, 3.0, 41.0);
  m.Ancho = 1200;
  m.Alto = 800;
  DString error;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  TValCampo v;
  EXPECT_TRUE(m.Retorna_Val_Campo_Global(813, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "1200 x 800");
  // Without a loaded picture this field is a dash. It is asked again further down, after a picture
  // is attached.
  EXPECT_TRUE(m.Retorna_Val_Campo_Global(825, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "--");
  EXPECT_TRUE(m.Retorna_Val_Campo_Global(827, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), Idioma_DorodEDE.Texto(163));
  EXPECT_FALSE(m.Retorna_Val_Campo_Global(833, v, false, false));
  EXPECT_TRUE(m.Retorna_Val_Campo_Global(836, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "0.000\xC2\xBA");
  EXPECT_TRUE(m.Retorna_Val_Campo_Global(802, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "sheet.imp");
  EXPECT_FALSE(m.Retorna_Val_Campo_Global(899, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "Internal Error");
  // A loaded 24-bit picture of 1024 x 1024: 3,145,728 bytes.
  m.Imagen = new TDibIG;
  // Both pointers share one object, which stands for a picture shown without rotation.
  m.Imagen_Girada = m.Imagen;
  ASSERT_TRUE(m.Imagen->Crea(1024, 1024, 24, 0, nullptr));
  // A row of 1024 x 3 = 3072 bytes is a multiple of four and needs no padding, so the size is
  // exactly 3 x 1048576 and prints as 3.0 Mb.
  ASSERT_EQ(m.Imagen->Tamano_Bits(), 3145728);
  EXPECT_TRUE(m.Retorna_Val_Campo_Global(807, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "3.0 Mb");
  EXPECT_TRUE(m.Retorna_Val_Campo_Global(825, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "Y up");
}

TEST(Informacion, OrderByFileNameAndSaveName) {
  TMapa a(nullptr), b(nullptr);
  a.Fichero.Asigna("/maps/A.imp");
  b.Fichero.Asigna("/maps/a.imp");
  EXPECT_FALSE(a == b);
  // Names compare with case, and capital A sorts before small a. Two maps without a name are
  // equal, and they sort before a named one.
  EXPECT_TRUE(a < b);
  TMapa vacio(nullptr), otro(nullptr);
  EXPECT_TRUE(vacio == otro);
  EXPECT_TRUE(vacio < a);
  EXPECT_STREQ(a.Nombre_Fichero_Grabar().Cadena.Texto(), "/maps/A.imp");
}

// A pixel border point that cannot be converted empties the coordinate border.
TEST(Informacion, BorderConversions) {
  Datum_Configurado cfg("WGS 84");
  TMapa m(nullptr);
  m.Fichero.Asigna("/maps/m.imp");
  Proyeccion_UTM(m);
  Punto_UTM(m, 0, 0, 0, 430000, 4620000);
  Punto_UTM(m, 1, 1000, 1000, 440000, 4610000);
  m.Ancho = m.Alto = 1000;
  DString error;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error));
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
  // The default border is the picture's outline. It fills the coordinate border too, which the
  // next call turns back into pixels.
  m.Poligono_Pixel_Defecto();
  ASSERT_EQ(m.Poligono_Coords.Num_Puntos(), 4);
  m.Poligono_Coords_a_Pixel();
  ASSERT_EQ(m.Poligono_Pixel.size(), 4u);
  EXPECT_NEAR(m.Poligono_Pixel[2].x, 1000, 0.001);
  EXPECT_NEAR(m.Poligono_Pixel[2].y, 1000, 0.001);
  // At 10 m per pixel this point lies 1e13 m away. One such point has to discard the four good
  // ones too, so that no partial border remains.
  m.Poligono_Pixel.push_back(vector2D(1e12, 1e12));
  m.Poligono_Pixel_a_Coords();
  EXPECT_EQ(m.Poligono_Coords.Num_Puntos(), 0);
}

// Each drawing thread keeps its own sub-chart.
TEST(Subcharts, OnePerThread) {
  TMapa m(nullptr);
  TGestorSubcharts& g = *m.Subcharts;
  auto* mio = new TMapa(nullptr);
  g.Pon_Submapa(mio);
  // Starts as a non-null pointer, so the null expected later proves that the other thread really
  // asked and found nothing.
  TMapa* visto_en_otro = mio;
  bool excepcion = false;
  std::thread t([&] {
    visto_en_otro = g.Submapa_Thread();
    g.Pon_Submapa(new TMapa(nullptr));
    try {
      // Taking out a map that belongs to another thread throws a C string. It is caught inside the
      // lambda because an exception leaving a thread's function ends the program.
      g.Quita_Submapa(mio);
    } catch (const char* e) {
      excepcion = std::string(e) == "GRAVE ERROR";
    }
  });
  // The captured variables are written by the thread, so they may be read only after the join.
  t.join();
  EXPECT_EQ(visto_en_otro, nullptr);
  EXPECT_TRUE(excepcion);
  EXPECT_EQ(g.Submapa_Thread(), mio);
  // The entry of the finished thread stays in the list; ending a thread does not remove it. That
  // is why one entry is left after this thread takes out its own.
  EXPECT_EQ(g.Num_Entradas(), 2);
  g.Quita_Submapa(mio);
  EXPECT_EQ(g.Num_Entradas(), 1);
  EXPECT_EQ(g.Submapa_Thread(), nullptr);
}

TEST(Mapa, SizeWithoutPicture) {
  // The map index keeps thousands of maps: keep an eye on the size.
  std::printf("sizeof(TMapa) = %zu bytes, a new map %lld bytes with its two points\n", sizeof(TMapa),
              static_cast<long long>(sizeof(TMapa) + 2 * sizeof(TPuntoUnion)));
  // The limit covers the object itself. Whatever its members hold on the heap is not part of
  // sizeof.
  EXPECT_LT(sizeof(TMapa), 2048u);
}

}  // namespace
