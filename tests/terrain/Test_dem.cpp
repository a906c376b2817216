// The elevation grid in memory and paged: cell reads in both byte orders,
// clamping and offsets, interpolation modes, normals, the elevation range,
// data fields and contour tracing over a real grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Cjto_polilineas.h"
#include "Curvas_nivel.h"
#include "Dem.h"
#include "Dem_util.h"
#include "Polilineas.h"
#include "Valor_campo.h"

namespace {

using dem_test::Rejilla;

class DemRejilla : public ::testing::Test {
 protected:
  void SetUp() override { dem_test::Carga_Entorno(); }
};

// A bare one-row grid over raw bytes.
std::unique_ptr<Tdem> Cruda(const std::string& bytes, int bytes_muestra) {
  auto d = std::make_unique<Tdem>(nullptr, nullptr);
  d->Bytes_Muestra = bytes_muestra;
  d->Num_Filas = 1;
  d->Num_Columnas = static_cast<int32_t>(bytes.size()) / std::max(1, bytes_muestra);
  d->Bytes_Fila = int64_t(bytes.size());
  d->Tam_Datos = int64_t(bytes.size());
  DString e;
  EXPECT_TRUE(d->Reserva_Datos(e));
  std::memcpy(d->Datos, bytes.data(), bytes.size());
  return d;
}

TEST_F(DemRejilla, SamplesReadInTheGridsByteOrderAndWidth) {
  auto d = Cruda(std::string("\x01\x02", 2), 2);
  d->Orden_Intel = 0;
  EXPECT_EQ(d->Altura_Celda(0, 0, 1), 258);
  d->Orden_Intel = 1;
  EXPECT_EQ(d->Altura_Celda(0, 0, 1), 513);

  const float f = 12.5f;
  auto flotante = Cruda(std::string(reinterpret_cast<const char*>(&f), 4), 4);
  EXPECT_EQ(flotante->Altura_Celda(0, 0, 1), 12.5);
  auto tres = Cruda(std::string(3, '\x01'), 3);
  EXPECT_EQ(tres->Altura_Celda(0, 0, 1), -1.0);
  Tdem vacia(nullptr, nullptr);
  EXPECT_EQ(vacia.Altura_Celda(0, 0, 1), 0.0);
  // A buffer shorter than the rows say: the sample past it reads -1.
  d->Num_Filas = 2;
  EXPECT_EQ(d->Altura_Celda(0, 1, 1), -1.0);
}

TEST_F(DemRejilla, WrittenHeightsAreTruncatedSaturatedAndStoredInTheGridsOrder) {
  struct Caso {
    double altura;
    int leida;
  };
  const Caso casos[] = {{12.9, 12}, {-12.9, -12}, {40000, 32767}, {-1e9, -32768}, {std::nan(""), -32768}};
  for (uint8_t intel : {0, 1}) {
    auto d = Cruda(std::string(2, '\0'), 2);
    d->Orden_Intel = intel;
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::to_string(intel) + " " + std::to_string(c.altura));
      d->Asigna_Altura(0, 0, c.altura);
      EXPECT_EQ(d->Altura_Celda(0, 0, 1), c.leida);
    }
    d->Asigna_Altura(0, 0, 0x0102);
    EXPECT_EQ(d->Datos[0], intel ? 0x02 : 0x01);
    // Outside the buffer nothing is written.
    d->Asigna_Altura(1, 0, 5);
    d->Asigna_Altura(-1, 0, 5);
    EXPECT_EQ(d->Altura_Celda(0, 0, 1), 0x0102);
    EXPECT_FALSE(d->Asigna_Muestra(1, 0, 5));
    EXPECT_TRUE(d->Asigna_Muestra(0, 0, 0x0304));
    EXPECT_EQ(d->Datos[0], 0x04);  // the machine's order, whatever the grid's
  }
  const float f = 7.0f;
  auto flotante = Cruda(std::string(reinterpret_cast<const char*>(&f), 4), 4);
  flotante->Asigna_Altura(0, 0, 99);
  EXPECT_EQ(flotante->Altura_Celda(0, 0, 1), 7.0);
}

TEST_F(DemRejilla, IndicesTakeTheGridOffsetsAndAreClamped) {
  auto d = Rejilla(4, 3, 500000, 4600000, 10, 10, [](int c, int r) { return 100 * r + c; });
  struct Caso {
    int dx, dy, c, r, esperada;
  };
  const Caso casos[] = {
      {0, 0, 2, 1, 102},  {0, 0, -5, -5, 0},  {0, 0, 9, 9, 203},
      {-1, 0, 0, 0, 0},   {-1, 0, 1, 0, 0},   {-1, 0, 2, 0, 1},  // W020N40: columns 0 and 1 read column 0
      {2, 1, 0, 0, 102},  {2, 1, 3, 2, 203},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " " + std::to_string(c.c));
    d->Offset_Grid_X = c.dx;
    d->Offset_Grid_Y = c.dy;
    EXPECT_EQ(d->Altura_Celda(c.c, c.r, 1), c.esperada);
  }
}

TEST_F(DemRejilla, PointsUpToOneCellOutsideAreClampedAndFurtherOnesGetTheDefault) {
  auto d = Rejilla(4, 3, 500000, 4600000, 10, 10, [](int c, int r) { return 10 * c + 100 * r; });
  struct Caso {
    double fx, fy, esperada;
  };
  const Caso casos[] = {
      {3, 1, 130},     {4, 1, 130},       {4.5, 1, -7},  // at Num_Columnas the last column, beyond it the default
      {-1, 1, 100},    {-1.5, 1, -7},     {1.5, 0.25, 40},
      {1, 3, 210},     {1, 3.2, -7},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.fx) + " " + std::to_string(c.fy));
    EXPECT_NEAR(d->Altura_XY(d->Celda_a_XY(c.fx, c.fy), 0, -7, 1), c.esperada, 1e-6);
  }
  // Reduced levels do not interpolate.
  EXPECT_EQ(d->Altura_XY(d->Celda_a_XY(1.9, 0.9), 0, -7, 2), 10);
}

TEST_F(DemRejilla, BilinearAndTriangleModesAndCornersWithoutData) {
  // Corners: h0 (0, 0), h1 (1, 0), h2 (1, 1), h3 (0, 1).
  struct Caso {
    int h0, h1, h2, h3;
    double ax, ay;
    int modo;
    double esperada;
  };
  const Caso casos[] = {
      {0, 0, 8, 0, 0.25, 0.5, 0, 1},   // bilinear
      {0, 0, 8, 0, 0.25, 0.5, 1, 2},   // triangle h0-h3-h2
      {0, 0, 8, 0, 0.25, 0.5, 2, 0},   // triangle h0-h1-h3
      {0, 0, 8, 0, 0.25, 0.5, 3, 2},   // the higher of the two
      {0, 0, 8, 0, 0.75, 0.25, 1, 2},  // triangle h0-h1-h2
      {0, 0, 8, 0, 0.75, 0.5, 2, 2},   // triangle h1-h2-h3
      {-9999, 10, 20, 20, 0.5, 0.5, 0, 15},     // one valid corner gives its row
      {-32768, -9999, 30, 10, 0.5, 0.5, 0, 20},  // a row without data gives the other
      {-9999, -9999, -9999, -9999, 0.5, 0.5, 0, -5},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.h0) + " mode " + std::to_string(c.modo) + " at " + std::to_string(c.ax));
    const int h[2][2] = {{c.h0, c.h1}, {c.h3, c.h2}};
    auto d = Rejilla(2, 2, 500000, 4600000, 10, 10, [&](int col, int fila) { return h[fila][col]; });
    EXPECT_NEAR(d->Altura_XY(d->Celda_a_XY(c.ax, c.ay), c.modo, -5, 1), c.esperada, 1e-9);
  }
}

TEST_F(DemRejilla, ElevationAtACoordinateGoesThroughTheGridProjection) {
  auto d = Rejilla(20, 20, 430000, 4581000, 30, 30, [](int c, int r) { return 200 + 3 * c - 2 * r; });
  TPuntoCoord p;
  ASSERT_TRUE(d->Celda_a_Grados(7, 11, p));
  EXPECT_NEAR(d->Altura_Coord(p, 0, -1), 200 + 21 - 22, 1e-5);
  EXPECT_FALSE(d->Celda_a_Grados(-1, 0, p));
  // Far away: the default.
  EXPECT_EQ(d->Altura_Coord(TPuntoCoord(10, 50), 0, -77), -77);
  // No projection: the default.
  Tdem sin(nullptr, nullptr);
  EXPECT_EQ(sin.Altura_Coord(TPuntoCoord(2, 41), 0, -3), -3);
}

TEST_F(DemRejilla, NormalsOfPlanesWithEveryStencil) {
  // Slopes of 0.1 on 10 m cells sampled every 10 m.
  struct Caso {
    const char* nombre;
    double pe, pn;  // rise per metre east and north
  };
  const Caso casos[] = {{"east", 0.1, 0}, {"north", 0, 0.1}, {"south-west", -0.1, -0.2}, {"flat", 0, 0}};
  for (const Caso& c : casos) {
    auto d = Rejilla(9, 9, 500000, 4600000, 10, 10,
                     [&](int col, int fila) { return 500 + 10 * (c.pe * col + c.pn * (8 - fila)); });
    vector3D esperada(-c.pe, -c.pn, 1);
    esperada.Normaliza();
    for (int plantilla : {0, 1, 3}) {
      SCOPED_TRACE(std::string(c.nombre) + " stencil " + std::to_string(plantilla));
      const vector3D n = d->Normal_Celda(4, 4, &d->Proyeccion, 10, 10, plantilla, 0);
      EXPECT_NEAR(n.x, esperada.x, 1e-9);
      EXPECT_NEAR(n.y, esperada.y, 1e-9);
      EXPECT_NEAR(n.z, esperada.z, 1e-9);
    }
    // The step follows the spacing: 20 m reads every second cell, the same plane.
    const vector3D n2 = d->Normal_Celda(4, 4, &d->Proyeccion, 20, 20, 3, 0);
    EXPECT_NEAR(n2.x, esperada.x, 1e-9);
    TPuntoCoord p;
    ASSERT_TRUE(d->Celda_a_Grados(4, 4, p));
    vector3D n;
    double h = 0;
    ASSERT_TRUE(d->Altura_y_Normal(p, &d->Proyeccion, n, h, 0, 10, 10, -1));
    EXPECT_NEAR(h, 500 + 10 * (c.pe * 4 + c.pn * 4), 1e-4);
    EXPECT_NEAR(n.x, esperada.x, 1e-9);
    EXPECT_NEAR(n.y, esperada.y, 1e-9);
  }
  // Negative elevations count as 0, so a sunken plane is flat.
  auto hundido = Rejilla(5, 5, 500000, 4600000, 10, 10, [](int c, int) { return -100 - 10 * c; });
  EXPECT_NEAR(hundido->Normal_Celda(2, 2, nullptr, 10, 10, 0, 0).z, 1, 1e-12);
  // Outside the grid: no elevation, the normal stays up and the answer is the default's.
  vector3D n;
  double h = 123;
  EXPECT_FALSE(hundido->Altura_y_Normal(TPuntoCoord(20, 60), nullptr, n, h, 0, 10, 10, 0));
  EXPECT_TRUE(hundido->Altura_y_Normal(TPuntoCoord(20, 60), nullptr, n, h, 0, 10, 10, -1));
  EXPECT_EQ(n.z, 1);
}

TEST_F(DemRejilla, ContainsCoordinatesWithMarginAndWithoutData) {
  auto d = Rejilla(5, 5, 500000, 4600000, 100, 100, [](int c, int r) { return c == 2 && r == 2 ? -9999 : 50; });
  TPuntoCoord dentro, fuera, hueco;
  d->Proyeccion.XY_a_Grados(vector2D(500150, 4599850), dentro, -1);
  d->Proyeccion.XY_a_Grados(vector2D(499950, 4599850), fuera, -1);  // half a cell west of the grid
  d->Proyeccion.XY_a_Grados(vector2D(500230, 4599770), hueco, -1);
  EXPECT_TRUE(d->Contiene_Coord(dentro, false, true));
  EXPECT_FALSE(d->Contiene_Coord(fuera, false, false));
  EXPECT_TRUE(d->Contiene_Coord(fuera, true, false));
  EXPECT_TRUE(d->Contiene_Coord(hueco, false, false));
  EXPECT_FALSE(d->Contiene_Coord(hueco, false, true));
  int c0, c1, r0, r1;
  TRectCoord r(dentro, hueco);
  ASSERT_TRUE(d->Rango_Celdas(r, true, c0, c1, r0, r1));
  EXPECT_EQ(std::make_tuple(c0, c1, r0, r1), std::make_tuple(1, 3, 1, 3));
}

TEST_F(DemRejilla, ElevationRangeSkipsSpikesAndVoidsAndRunsAgainWhenNothingWasFound) {
  auto d = Rejilla(3, 2, 500000, 4600000, 10, 10, [](int, int) { return -9999; });
  d->Calcula_Max_Min();
  EXPECT_EQ(d->Altura_Min, 9999);
  EXPECT_EQ(d->Altura_Max, -9999);
  d->Asigna_Altura(0, 0, 10000);
  d->Asigna_Altura(1, 0, -500);
  d->Asigna_Altura(2, 0, -499);
  d->Asigna_Altura(0, 1, 9999);
  d->Calcula_Max_Min();
  EXPECT_EQ(d->Altura_Min, -499);
  EXPECT_EQ(d->Altura_Max, 9999);
  // Once a positive maximum is known it is kept.
  d->Asigna_Altura(1, 1, 5);
  d->Asigna_Altura(0, 1, 7);
  d->Calcula_Max_Min();
  EXPECT_EQ(d->Altura_Max, 9999);
}

TEST_F(DemRejilla, DataFields) {
  Tdem d(nullptr, nullptr);
  dem_test::Utm31(d.Proyeccion);
  d.Num_Columnas = 1201;
  d.Num_Filas = 1200;
  d.Bytes_Muestra = 2;
  d.Bytes_Fila = 2402;
  d.Tam_Datos = d.Tamano_Datos();
  d.Indice_Datum = geo_test::Indice("WGS 84");
  DString e;
  ASSERT_TRUE(d.Reserva_Datos(e));
  struct Caso {
    int id;
    const char* texto;
  };
  const Caso casos[] = {{813, "1201 x 1200"}, {1603, "1200"}, {1604, "1201"}, {807, "2.9 Mb"}, {815, ""},
                        {816, "WGS 84"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    TValCampo v;
    v.Texto = "old";
    EXPECT_TRUE(d.Retorna_Val_Campo_Global(c.id, v, false, false));
    EXPECT_EQ(v.Texto, c.texto);
  }
  TValCampo v;
  d.Retorna_Val_Campo_Global(807, v, false, false);
  EXPECT_NEAR(v.Valor(), 2.88240, 1e-9);
  EXPECT_FALSE(d.Retorna_Val_Campo_Global(814, v, false, false));
  EXPECT_EQ(d.Tipo, TIPO_ELEM_DEM);
}

// A paged image that remembers what was asked of it.
class Paginas : public TFuentePaginadaDem {
 public:
  int Ancho() const override { return 1000; }
  int Alto() const override { return 800; }
  int Num_Capas() const override { return 3; }
  uint16_t Pixel(int capa, int columna, int fila) override {
    pedido = {capa, columna, fila};
    return 0x0064;
  }
  std::tuple<int, int, int> pedido;
};

TEST_F(DemRejilla, PagedGridsReadTheReducedLayerOfTheLevel) {
  Tdem d(nullptr, nullptr);
  auto paginas = std::make_unique<Paginas>();
  Paginas* p = paginas.get();
  d.Num_Columnas = 1000;
  d.Num_Filas = 800;
  d.Orden_Intel = 1;
  d.Asigna_Paginado(std::move(paginas));
  EXPECT_TRUE(d.Es_Paginado());
  struct Caso {
    int c, r, nivel;
    std::tuple<int, int, int> pedido;
  };
  const Caso casos[] = {
      {400, 200, 5, {2, 100, 50}},  // 5 -> 2 -> 1: two halvings
      {400, 200, 1, {0, 400, 200}},  {401, 201, 3, {1, 200, 100}},
      {999, 799, 64, {2, 249, 199}},  // fewer layers than halvings: the last one
      {-3, 5000, 1, {0, 0, 799}},      // past the border: clamped
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nivel);
    EXPECT_EQ(d.Altura_Celda(c.c, c.r, c.nivel), 100);
    EXPECT_EQ(p->pedido, c.pedido);
  }
  d.Orden_Intel = 0;
  EXPECT_EQ(d.Altura_Celda(1, 1, 1), 0x6400);
  EXPECT_EQ(Tdem::Capa_De_Nivel(5), 2);
  EXPECT_EQ(Tdem::Capa_De_Nivel(0), 0);
  EXPECT_EQ(Tdem::Capa_De_Nivel(4), 2);
  DString e;
  EXPECT_FALSE(d.Gravate_Como("x.hdr", e, nullptr));
  EXPECT_EQ(e, "Error: Senderix cannot save a ZDEM to other formats.");
}

TEST_F(DemRejilla, ContoursOfARealGridThroughTheAdapter) {
  // A cone of 30 m cells with one void on its flank.
  auto d = Rejilla(41, 41, 430000, 4581000, 30, 30, [](int c, int r) {
    if (c == 30 && r == 20) return -32768.0;
    return 1000 - 20 * std::hypot(c - 20, r - 20);
  });
  d->Sin_Datos = -32768;
  TCjtoPolilineasCoords s(nullptr);
  DString error;
  ASSERT_EQ(d->Genera_Curvas_Nivel(s, 100, error, nullptr), 1) << error.Texto();
  ASSERT_GT(s.Num_Polilineas(), 0);
  int puntos = 0;
  for (int i = 0; i < s.Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = s.Polilinea(i);
    for (int k = 0; k < p.Num_Puntos(); ++k, ++puntos) {
      const TPuntoCoord& c = p.Punto(k);
      EXPECT_GT(c.Altitud, 499);  // nothing traced at the void's level
      // Each vertex lies on a cell edge, where the grid is linear.
      EXPECT_NEAR(d->Altura_Coord(c, 0, -1), c.Altitud, 0.05) << i << " " << k;
    }
  }
  EXPECT_GT(puntos, 100);
}

}  // namespace
