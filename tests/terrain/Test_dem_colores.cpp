// Grids in the 2D map view: the relief map (which grids get one, its three
// calibration points under another datum, its coloured picture), the direct
// drawing as lit triangles with its cell step, the outline, and the lit
// hypsometric export picture read back from a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "../geo/Geo_util.h"
#include "Charts.h"
#include "Color_variable.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Dem.h"
#include "Dem_util.h"
#include "Dib_formato.h"
#include "Filtros_dib.h"
#include "Idc_senderix.h"
#include "Luz.h"
#include "Monitor_proc.h"
#include "Proy_utm.h"
#include "Punt_utm.h"

namespace {

// A viewer context over UTM zone 31 drawing into a white picture, centred on
// a projected point at the given metres per pixel.
class Vista : public IDC_Senderix {
 public:
  Vista(int ancho, int alto, double x, double y, double metros_por_pixel) {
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
    Zoom_Escala_Centro(c, 1.0 / metros_por_pixel);
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::Blanco());
    Pinta_Rectangulo(TRectIG(-1, -1, ancho + 2, alto + 2));
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  int Cuenta(TColorIG c) const {
    int n = 0;
    for (int y = 0; y < imagen.Alto(); ++y)
      for (int x = 0; x < imagen.Ancho(); ++x) n += Pixel(x, y) == c;
    return n;
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

// A grid of floats (4-byte samples) in UTM 31 N.
std::unique_ptr<Tdem> Rejilla_Float(int columnas, int filas, double x0, double y0, double paso,
                                   const std::function<double(int, int)>& h) {
  auto d = dem_test::Rejilla(columnas, filas, x0, y0, paso, paso, [](int, int) { return 0; });
  d->Bytes_Muestra = 4;
  d->Bytes_Fila = 4 * int64_t(columnas);
  d->Tam_Datos = d->Tamano_Datos();
  DString error;
  EXPECT_TRUE(d->Reserva_Datos(error));
  for (int r = 0; r < filas; ++r)
    for (int c = 0; c < columnas; ++c) {
      const float f = float(h(c, r));
      std::memcpy(d->Datos + r * d->Bytes_Fila + 4 * c, &f, 4);
    }
  return d;
}

// The relief light: half ambient, half direct from the north and above.
TLuzIG Luz_Relieve() {
  TLuzIG l;
  l.Ambiente = 0.5;
  l.Maximo = 0.5;
  l.Direccion = vector3D(0, 1, 1);
  l.Direccion.Normaliza();
  return l;
}

class DemColores : public ::testing::Test {
 protected:
  void SetUp() override {
    dem_test::Carga_Entorno();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    Colores_Hipsometricos.Pon_Defecto();
  }
  void TearDown() override { config = anterior_; }
  test::Temp_Dir dir;

 private:
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

TEST_F(DemColores, CalibrationPointsAndTheMapUnderAnotherDatum) {
  config->Datum.Set_Valor(geo_test::Indice("European 1950"));
  auto d = dem_test::Rejilla(1000, 500, 430000, 4600000, 30, 30, [](int c, int r) { return 100 + c % 7; });
  TPuntoCoord c[3];
  int p[3][2];
  ASSERT_TRUE(d->Puntos_Calibracion(c, p));
  const int esperados[3][2] = {{100, 50}, {900, 450}, {100, 450}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p[i][0], esperados[i][0]);
    EXPECT_EQ(p[i][1], esperados[i][1]);
    TPuntoCoord e;
    ASSERT_TRUE(d->Coord_Celda(esperados[i][0], esperados[i][1], 1, e));
    EXPECT_DOUBLE_EQ(c[i].Longitud, e.Longitud);
    EXPECT_DOUBLE_EQ(c[i].Latitud, e.Latitud);
    EXPECT_FLOAT_EQ(c[i].Altitud, e.Altitud);
  }
  TMapa mapa(nullptr);
  EXPECT_TRUE(d->Calibra_Mapa(mapa));
  EXPECT_EQ(mapa.Ancho, 1000);
  EXPECT_EQ(mapa.Alto, 500);
  EXPECT_EQ(mapa.Datum, geo_test::Indice("European 1950"));
  TProyeccion pm;
  ASSERT_TRUE(mapa.Proyeccion(pm));
  EXPECT_EQ(pm.Tipo(), TProyeccionUTM::Numero_Proyeccion);
  // Each sample is the middle of its pixel: the picture's corners lie half a
  // cell outside the first and last samples, (-0.5, -0.5) and (C - 0.5, R - 0.5).
  TPuntoCoord esquinas[4], a, b;
  ASSERT_TRUE(mapa.Esquinas(esquinas));
  const vector2D medio = (d->Celda_a_XY(1, 1) - d->Celda_a_XY(0, 0)) * 0.5;
  ASSERT_TRUE(d->Proyeccion.XY_a_Grados(d->Celda_a_XY(0, 0) - medio, a, -1));
  ASSERT_TRUE(d->Proyeccion.XY_a_Grados(d->Celda_a_XY(999, 499) + medio, b, -1));
  EXPECT_NEAR(esquinas[0].Longitud, a.Longitud, 1e-9);
  EXPECT_NEAR(esquinas[0].Latitud, a.Latitud, 1e-9);
  EXPECT_NEAR(esquinas[2].Longitud, b.Longitud, 1e-9);
  EXPECT_NEAR(esquinas[2].Latitud, b.Latitud, 1e-9);
  EXPECT_NEAR(mapa.Metros_Pixel(), 30, 0.05);
}

// A source of pages that answers one height everywhere.
class Paginas_Planas : public TFuentePaginadaDem {
 public:
  int Ancho() const override { return 2000; }
  int Alto() const override { return 1200; }
  int Num_Capas() const override { return 1; }
  uint16_t Pixel(int, int, int) override { return 0x0064; }
};

TEST_F(DemColores, WhichGridsGetAReliefMapAndAColouredPicture) {
  struct Caso {
    const char* nombre;
    int columnas, filas, bytes;
    bool paginado;
    bool con_mapa, con_imagen;
  };
  const Caso casos[] = {
      {"16-bit 1000 x 500 in memory", 1000, 500, 2, false, true, true},
      {"16-bit 2000 x 1200 in memory (4,800,000 bytes)", 2000, 1200, 2, false, false, false},
      {"the same grid paged", 2000, 1200, 2, true, true, false},
      {"floats", 300, 200, 4, false, true, false},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    auto h = [](int c, int r) { return c < 50 ? 3 : 1500; };
    std::unique_ptr<Tdem> d = k.bytes == 4 ? Rejilla_Float(k.columnas, k.filas, 430000, 4600000, 30, h)
                                           : dem_test::Rejilla(k.columnas, k.filas, 430000, 4600000, 30, 30, h);
    if (k.paginado) d->Asigna_Paginado(std::make_unique<Paginas_Planas>());
    d->Fichero.Asigna("/mapas/relieve.bil");
    TMonitorProc monitor;
    d->Crea_Colores_Hipsometricos(false, &monitor);
    ASSERT_EQ(d->Relieve != nullptr, k.con_mapa);
    ASSERT_EQ(d->Imagen_Relieve != nullptr, k.con_imagen);
    if (!k.con_mapa) continue;
    EXPECT_EQ(monitor.Texto_Propio(), "Creating ipsometric colors...");
    TMapa* m = dynamic_cast<TMapa*>(d->Relieve);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Padre(), d.get());
    EXPECT_EQ(m->Puntos.Num(), 3);  // calibrated on the grid's three points
    EXPECT_STREQ(m->Fichero_Imagen.Texto(), "/mapas/relieve.bil");
    if (!k.con_imagen) continue;
    // The filter holds the grid's byte order, 500 and the no-data value; the
    // picture is its 24-bit output: a flat pixel is the scale's colour at
    // 156/256 (shading with no slope), water and land apart.
    ASSERT_NE(d->Filtro, nullptr);
    EXPECT_TRUE(d->Filtro->Orden_Nativo);
    EXPECT_EQ(d->Filtro->Divisor_Sombra, 500);
    EXPECT_EQ(d->Filtro->Sin_Datos, -9999);
    const TDibIG& img = *d->Imagen_Relieve;
    EXPECT_EQ(img.Bits_Por_Pixel(), 24);
    EXPECT_EQ(img.Ancho(), k.columnas);
    EXPECT_EQ(img.Alto(), k.filas);
    for (int altura : {3, 1500}) {
      TColorIG e = Colores_Hipsometricos.Get_Color(altura);
      const TColorIG g = img.Get_Pixel(altura == 3 ? 10 : 500, 250);
      EXPECT_EQ(g.GetR(), e.GetR() * 156 / 256) << altura;
      EXPECT_EQ(g.GetG(), e.GetG() * 156 / 256) << altura;
      EXPECT_EQ(g.GetB(), e.GetB() * 156 / 256) << altura;
    }
    // Once made, the map stays unless asked to rebuild it.
    TElementoGPS* antes = d->Relieve;
    d->Crea_Colores_Hipsometricos(false, nullptr);
    EXPECT_EQ(d->Relieve, antes);
    d->Crea_Colores_Hipsometricos(true, nullptr);
    EXPECT_EQ(d->Relieve, antes);
    EXPECT_EQ(d->Imagen_Relieve->Bits_Por_Pixel(), 24);
  }
}

TEST_F(DemColores, TriangleStepFollowsTheZoom) {
  // 1000 x 1000 cells of 1 m; the views lie inside the grid.
  auto d = dem_test::Rejilla(1000, 1000, 430000, 4600000, 1, 1, [](int, int) { return 100; });
  struct Caso {
    double metros_por_pixel;
    int calidad, paso;
  };
  const Caso casos[] = {
      {0.01, 1, 1},      // 1 cell per 100 pixels
      {50.01, 1, 1000},  // 50 cells per pixel, triangles of 20 pixels
      {49.99, 1, 999},   {50.01, 2, 2000}, {49.99, 2, 1999},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.metros_por_pixel);
    SCOPED_TRACE(k.calidad);
    const int lado = k.metros_por_pixel > 1 ? 10 : 200;
    Vista v(lado, lado, 430500, 4599500, k.metros_por_pixel);
    int paso, c0, f0, c1, f1;
    ASSERT_TRUE(d->Paso_Triangulos(v, k.calidad, paso, c0, f0, c1, f1));
    EXPECT_EQ(paso, k.paso);
  }
  // The cell rectangle: the view's cells grown by one to the left and top
  // and two to the right and bottom.
  Vista v(200, 100, 430500, 4599500, 0.5);
  int paso, c0, f0, c1, f1;
  ASSERT_TRUE(d->Paso_Triangulos(v, 1, paso, c0, f0, c1, f1));
  EXPECT_EQ(c0, 500 - 50 + 1 - 1);  // two pixels are one metre
  EXPECT_EQ(c1, 500 + 50 + 2);
  EXPECT_EQ(f0, 500 - 25 - 1);
  EXPECT_EQ(f1, 500 + 25 + 1 + 2);
}

// The lit triangles end on the grid's last cell: with a step that does not
// divide the cell range, the last row and column of vertices are pinned to the
// last cell instead of one step past it.
TEST_F(DemColores, TheTrianglesEndOnTheLastCellWhateverTheStep) {
  // 101 x 61 cells of 100 m; the whole grid lies inside the view.
  auto d = dem_test::Rejilla(101, 61, 430000, 4600000, 100, 100, [](int c, int f) { return 100 + c + f; });
  int sin_dividir = 0;
  for (double metros_por_pixel : {40.0, 60.0, 80.0, 110.0, 150.0}) {
    SCOPED_TRACE(metros_por_pixel);
    Vista v(400, 300, 435000, 4597000, metros_por_pixel);
    int paso, c0, f0, c1, f1;
    ASSERT_TRUE(d->Paso_Triangulos(v, 1, paso, c0, f0, c1, f1));
    ASSERT_GT(paso, 1);
    ASSERT_EQ(c0, 0);
    ASSERT_EQ(f0, 0);
    ASSERT_EQ(c1, 100);  // the last column and row: the view holds them all
    ASSERT_EQ(f1, 60);
    sin_dividir += c1 % paso != 0 || f1 % paso != 0;
    std::vector<TVerticeDegradado> vertices;
    std::vector<uint32_t> mallas;
    ASSERT_TRUE(d->Triangulos(v, 1, vertices, mallas));
    // The device places of the first and the last cell.
    auto lugar = [&](int col, int fila) {
      TPuntoCoord c;
      vector2D p;
      EXPECT_TRUE(d->Celda_a_Grados(col, fila, c) && v.Coord_a_Vector2D(c, p));
      return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};  // truncated, as the vertices
    };
    const auto [x0, y0] = lugar(0, 0);
    const auto [x1, y1] = lugar(100, 60);
    int xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
    for (const TVerticeDegradado& p : vertices) {
      xmin = std::min(xmin, int(p.x)), xmax = std::max(xmax, int(p.x));
      ymin = std::min(ymin, int(p.y)), ymax = std::max(ymax, int(p.y));
    }
    EXPECT_EQ(xmin, std::min(x0, x1));
    EXPECT_EQ(xmax, std::max(x0, x1));
    EXPECT_EQ(ymin, std::min(y0, y1));
    EXPECT_EQ(ymax, std::max(y0, y1));
    // The last vertex is the last cell, with its height's colour.
    const TVerticeDegradado& ultimo = vertices.back();
    EXPECT_EQ(std::pair(int(ultimo.x), int(ultimo.y)), lugar(100, 60));
  }
  EXPECT_GE(sin_dividir, 3);  // steps that do not divide the range were tried
}

TEST_F(DemColores, FloatGridsDrawAsLitTrianglesWithTheirOutline) {
  // A flat plateau of 1500 m on 60 x 40 cells of 100 m.
  auto d = Rejilla_Float(60, 40, 430000, 4600000, 100, [](int, int) { return 1500.0; });
  Vista v(200, 200, 433000, 4598000, 50);
  d->Pinta(v, 1);
  ASSERT_NE(d->Relieve, nullptr);
  EXPECT_EQ(d->Imagen_Relieve, nullptr);
  // Flat: every pixel inside is the scale's colour lit by 0.5 + 0.5·0.5·cos 45°.
  TColorIG e = Colores_Hipsometricos.Get_Color(1500);
  Luz_Normal(Luz_Relieve(), e, vector3D(0, 0, 1), false);
  EXPECT_EQ(e.GetR(), int(Colores_Hipsometricos.Get_Color(1500).GetR() * (0.5 + 0.25 * std::sqrt(0.5))));
  for (auto [x, y] : {std::pair{100, 100}, {50, 80}, {150, 120}}) {
    const TColorIG p = v.Pixel(x, y);
    EXPECT_NEAR(p.GetR(), e.GetR(), 1) << x << "," << y;
    EXPECT_NEAR(p.GetG(), e.GetG(), 1);
    EXPECT_NEAR(p.GetB(), e.GetB(), 1);
  }
  // The grid spans 6,000 x 4,000 m: 120 x 80 pixels around the centre.
  EXPECT_EQ(v.Pixel(30, 100), TColorIG::Blanco());
  EXPECT_EQ(v.Pixel(100, 50), TColorIG::Blanco());
  // The outline: from the first sample (0, 0) to the last (C - 1, R - 1),
  // 5,900 x 3,900 m, dark grey.
  Vista r(200, 200, 433000, 4598000, 50);
  d->Pinta_Recuadro(r);
  // Top edge at y = 60, left edge at x = 40, bottom edge at y = 138 and
  // right edge at x = 158, give or take the truncation.
  auto gris_cerca = [&r](int x, int y, bool vertical) {
    int n = 0;
    for (int i = -1; i <= 1; ++i) n += r.Pixel(vertical ? x : x + i, vertical ? y + i : y) == TColorIG::Gris_Oscuro();
    return n;
  };
  EXPECT_EQ(gris_cerca(100, 60, true), 1);
  EXPECT_EQ(gris_cerca(40, 100, false), 1);
  EXPECT_EQ(gris_cerca(100, 138, true), 1);
  EXPECT_EQ(gris_cerca(158, 100, false), 1);
  EXPECT_EQ(r.Pixel(100, 140), TColorIG::Blanco());
  EXPECT_EQ(r.Pixel(160, 100), TColorIG::Blanco());
  EXPECT_NEAR(r.Cuenta(TColorIG::Gris_Oscuro()), 2 * 118 + 2 * 78, 4);
  EXPECT_EQ(r.Pixel(100, 100), TColorIG::Blanco());
  config->Pinter_Recuadros_DEM.Set_Valor(false);
  Vista sin(200, 200, 433000, 4598000, 50);
  d->Pinta_Recuadro(sin);
  EXPECT_EQ(sin.Cuenta(TColorIG::Blanco()), 200 * 200);
  config->Pintar_Grid_Todo__DEM.Set_Valor(false);
  d->Pinta(sin, 1);
  EXPECT_EQ(sin.Cuenta(TColorIG::Blanco()), 200 * 200);
}

TEST_F(DemColores, ATilesOutlineRunsThroughItsCornerSamplesOnTheWholeDegrees) {
  // N41E002: 1201 x 1201 samples from 2 E 42 N to 3 E 41 N. At 10 m a pixel a
  // 3" cell is 7 pixels wide and 9 high: an outline one cell past the last
  // sample would pass that far right of and below the south-east corner.
  const std::string tile = dir.File("N41E002.hgt");
  test::Write_File(tile, dem_test::Muestras(1201, 1201, false, [](int, int) { return 100; }));
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(tile.c_str(), error, nullptr)) << error.Texto();
  TProyeccion utm;
  dem_test::Utm31(utm);
  struct Esquina {
    double lon, lat;
    int dx, dy;  // the way the outline's two edges leave the corner
  };
  for (const Esquina e : {Esquina{3, 41, -1, -1}, Esquina{2, 42, 1, 1}, Esquina{3, 42, -1, 1}, Esquina{2, 41, 1, -1}}) {
    SCOPED_TRACE(std::to_string(e.lon) + " E " + std::to_string(e.lat) + " N");
    vector3D xy;
    ASSERT_TRUE(utm.Grados_a_Proyeccion(TPuntoCoord(e.lon, e.lat), xy, -1));
    Vista v(200, 200, xy.x, xy.y, 10);
    d.Pinta_Recuadro(v);
    // 60 pixels along each edge from the corner (the middle pixel), the edge
    // crosses within 2 pixels of the corner's column or row; nothing is
    // drawn on the far side of the corner.
    auto cruce = [&v](int x0, int y0, int px, int py) {
      for (int k = -6; k <= 6; ++k)
        if (v.Pixel(x0 + k * px, y0 + k * py) == TColorIG::Gris_Oscuro()) return k;
      return 99;
    };
    EXPECT_LE(std::abs(cruce(100, 100 + 60 * e.dy, 1, 0)), 2);  // the meridian edge
    EXPECT_LE(std::abs(cruce(100 + 60 * e.dx, 100, 0, 1)), 2);  // the parallel edge
    EXPECT_EQ(cruce(100 - 60 * e.dx, 100 + 60 * e.dy, 1, 0), 99);
    EXPECT_EQ(cruce(100 + 60 * e.dx, 100 - 60 * e.dy, 0, 1), 99);
    int lejos = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if ((x - 100) * e.dx < -4 || (y - 100) * e.dy < -4) lejos += v.Pixel(x, y) == TColorIG::Gris_Oscuro();
    EXPECT_EQ(lejos, 0);
  }
}

TEST_F(DemColores, SlopesFacingTheLightAreBrighter) {
  // A ridge running east-west: north face rising to the south, south face
  // falling; the light comes from the north.
  auto d = Rejilla_Float(60, 60, 430000, 4600000, 100, [](int, int r) { return 2000.0 - std::abs(r - 30) * 40.0; });
  Vista v(200, 200, 433000, 4597000, 50);
  d->Pinta(v, 1);
  const TColorIG norte = v.Pixel(100, 60), sur = v.Pixel(100, 140);
  EXPECT_GT(norte.GetR() + norte.GetG() + norte.GetB(), sur.GetR() + sur.GetG() + sur.GetB());
}

TEST_F(DemColores, ReliefPicturesDrawThroughTheMapSetUnlessAsked) {
  auto d = dem_test::Rejilla(60, 40, 430000, 4600000, 100, 100, [](int, int) { return 1500; });
  Vista v(200, 200, 433000, 4598000, 50);
  d->Pinta(v, 1);
  ASSERT_NE(d->Imagen_Relieve, nullptr);
  EXPECT_EQ(v.Cuenta(TColorIG::Blanco()), 200 * 200);  // the map set draws it
  config->Dems_as_Maps.Set_Valor(false);
  d->Pinta(v, 1);
  EXPECT_EQ(v.Pixel(100, 100), d->Imagen_Relieve->Get_Pixel(30, 20));
  EXPECT_EQ(v.Pixel(30, 100), TColorIG::Blanco());
}

// A monitor cancelled once the position reaches the row.
class Cancela_En_Fila : public TMonitorProc {
 public:
  explicit Cancela_En_Fila(int fila) : fila_(fila) {}
  void Refresca() override {
    if (Posicion >= fila_) Cancela();
  }

 private:
  int fila_;
};

// The export picture by the steps of its definition, cell by cell.
TColorIG Color_Esperado(Tdem& d, TColorVariableParams& escala, int k, int j) {
  const int h = int(d.Altura_Celda(k, j, 1));
  if (h < 4) return TColorIG::Azul();
  TColorIG c = escala.Get_Color(h);
  Luz_Normal(Luz_Relieve(), c, d.Normal_Celda(k, j, nullptr, -1, -1, 0, 0), false);
  return c;
}

TEST_F(DemColores, ExportPictureIsLitPerCellWaterBlueAndReadsBackFromPng) {
  uint32_t s = 7;
  auto azar = [&s](int c, int r) {
    s = s * 1103515245u + 12345u;
    return c == 0 && r == 0 ? 3 : c == 1 && r == 0 ? 4 : int((s >> 16) % 3000) - 100;
  };
  struct Caso {
    const char* nombre;
    int bytes;
    bool intel;
  };
  for (const Caso& k : {Caso{"16-bit Intel", 2, true}, Caso{"16-bit Motorola", 2, false}, Caso{"floats", 4, true}}) {
    SCOPED_TRACE(k.nombre);
    std::unique_ptr<Tdem> d = k.bytes == 4 ? Rejilla_Float(23, 17, 430000, 4600000, 30, azar)
                                           : dem_test::Rejilla(23, 17, 430000, 4600000, 30, 30, azar);
    if (!k.intel) {
      for (int64_t i = 0; i + 1 < d->Tam_Datos; i += 2) Invierte_Bytes_16(d->Datos + i);
      d->Orden_Intel = 0;
    }
    TMonitorProc monitor;
    std::unique_ptr<TDibIGformat> img = d->Crea_Imagen_Sombreada(&monitor);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(monitor.Total, 17);
    EXPECT_EQ(monitor.Posicion, 17);
    ASSERT_EQ(img->Bits_Por_Pixel(), 24);
    ASSERT_EQ(img->Ancho(), 23);
    ASSERT_EQ(img->Alto(), 17);
    TColorVariableParams escala;
    escala.Pon_Colores_Hipsometricos(true);
    escala.Set_Rango(d->Altura_Min, d->Altura_Max);
    const bool abajo_arriba = img->Alto_Con_Signo() > 0;
    int distintos = 0;
    for (int j = 0; j < 17; ++j)
      for (int c = 0; c < 23; ++c)
        distintos += img->Get_Pixel(c, abajo_arriba ? 16 - j : j) != Color_Esperado(*d, escala, c, j);
    EXPECT_EQ(distintos, 0);
    // Row 0 is the top: 3 m is water, 4 m is land.
    const int arriba = abajo_arriba ? 16 : 0;
    EXPECT_EQ(img->Get_Pixel(0, arriba), TColorIG::Azul());
    EXPECT_NE(img->Get_Pixel(1, arriba), TColorIG::Azul());
    const std::string png = dir.File("relieve.png");
    DString error;
    ASSERT_TRUE(img->Graba(png.c_str(), error)) << error.Texto();
    TDibIGformat leida;
    ASSERT_TRUE(leida.Lee(png.c_str(), error)) << error.Texto();
    const bool la = leida.Alto_Con_Signo() > 0;
    for (int j = 0; j < 17; ++j)
      for (int c = 0; c < 23; ++c)
        ASSERT_EQ(leida.Get_Pixel(c, la ? 16 - j : j), img->Get_Pixel(c, abajo_arriba ? 16 - j : j)) << c << "," << j;
  }
  // Cancelled on the way: no picture.
  auto d = dem_test::Rejilla(5, 5, 430000, 4600000, 30, 30, [](int, int) { return 100; });
  Cancela_En_Fila monitor(2);
  EXPECT_EQ(d->Crea_Imagen_Sombreada(&monitor), nullptr);
  EXPECT_EQ(monitor.Posicion, 2);
}

// The picture's bytes, top row first, without row padding (FNV-1a).
uint64_t Huella_Imagen(TDibIGformat& img) {
  uint64_t h = 1469598103934665603ull;
  const bool abajo_arriba = img.Alto_Con_Signo() > 0;
  for (int j = 0; j < img.Alto(); ++j) {
    const uint8_t* f = img.Bits() + int64_t(abajo_arriba ? img.Alto() - 1 - j : j) * img.Bytes_Fila();
    for (int i = 0; i < 3 * img.Ancho(); ++i) h = (h ^ f[i]) * 1099511628211ull;
  }
  return h;
}

// The export picture of a made-up tile holds the very bytes it held before:
// hills, noise, cliffs of thousands of metres, sea and holes below zero, in
// every sample layout, on widths that are no multiple of any vector width.
TEST_F(DemColores, ExportPictureKeepsItsBytes) {
  auto altura = [](int c, int r) {
    const double colina = 900 + 700 * std::sin(c * 0.21) * std::cos(r * 0.17) + 3.7 * ((c * 7919 + r * 104729) % 97);
    if (c > 40 && c < 46) return colina + 6500;  // a wall
    if ((c - 10) * (c - 10) + (r - 30) * (r - 30) < 30) return -50.0 + c;  // a sea with a shore at 0..4 m
    if (c == 52 && r % 5 == 0) return -32000.0;  // holes
    return colina;
  };
  struct Caso {
    const char* nombre;
    int bytes;
    bool intel;
    bool fraccion;
    uint64_t huella;
  };
  for (const Caso& k : {Caso{"16-bit Intel", 2, true, false, 7285046420850887766ull},
                        Caso{"16-bit Motorola", 2, false, false, 7285046420850887766ull},
                        Caso{"floats", 4, true, true, 13548124304567045657ull}}) {
    SCOPED_TRACE(k.nombre);
    auto h = [&](int c, int r) { return k.fraccion ? altura(c, r) + 0.37 * ((c + 3 * r) % 5) : altura(c, r); };
    std::unique_ptr<Tdem> d = k.bytes == 4 ? Rejilla_Float(61, 43, 430000, 4600000, 30, h)
                                           : dem_test::Rejilla(61, 43, 430000, 4600000, 30, 30, h);
    if (!k.intel) {
      for (int64_t i = 0; i + 1 < d->Tam_Datos; i += 2) Invierte_Bytes_16(d->Datos + i);
      d->Orden_Intel = 0;
    }
    std::unique_ptr<TDibIGformat> img = d->Crea_Imagen_Sombreada(nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(Huella_Imagen(*img), k.huella) << std::hex << Huella_Imagen(*img);
  }
  // Peaks above the colour scale's range and rises of the whole 16 bits
  // (holes of -32768 beside 32767) light and colour as cell by cell.
  auto d = dem_test::Rejilla(19, 13, 430000, 4600000, 30, 30, [](int c, int r) {
    return c == 4 && r == 6 ? 32767 : c == 5 && r == 6 ? -32768 : (c + r) % 4 == 0 ? 12000 + 37 * c : 900 + 13 * r;
  });
  std::unique_ptr<TDibIGformat> img = d->Crea_Imagen_Sombreada(nullptr);
  ASSERT_NE(img, nullptr);
  TColorVariableParams escala;
  escala.Pon_Colores_Hipsometricos(true);
  escala.Set_Rango(d->Altura_Min, d->Altura_Max);
  const bool abajo_arriba = img->Alto_Con_Signo() > 0;
  for (int j = 0; j < 13; ++j)
    for (int c = 0; c < 19; ++c)
      ASSERT_EQ(img->Get_Pixel(c, abajo_arriba ? 12 - j : j), Color_Esperado(*d, escala, c, j)) << c << "," << j;
}

}  // namespace

namespace {

// Opening, filling holes and shifting keep the relief map in step with the grid.
TEST_F(DemColores, OpeningFillingAndShiftingKeepTheReliefMap) {
  auto d = dem_test::Rejilla(40, 30, 430000, 4600000, 30, 30, [](int c, int r) { return c == 5 && r == 5 ? -9999 : 700; });
  DString error;
  const std::string hdr = dir.File("rejilla.hdr");
  ASSERT_TRUE(d->Gravate_Como(hdr.c_str(), error, nullptr)) << error.Texto();
  Tdem leido(nullptr, nullptr);
  ASSERT_TRUE(leido.Abre(hdr.c_str(), error, nullptr)) << error.Texto();
  ASSERT_NE(leido.Relieve, nullptr);
  ASSERT_NE(leido.Imagen_Relieve, nullptr);

  // A cancelled fill leaves the colours alone; a finished one rebuilds them.
  Tdem a(nullptr, nullptr), b(nullptr, nullptr);
  for (Tdem* x : {&a, &b}) ASSERT_TRUE(x->Lee2(hdr.c_str(), error, true, nullptr)) << error.Texto();
  ASSERT_EQ(a.Relieve, nullptr);
  Cancela_En_Fila cancela(1);
  EXPECT_FALSE(a.Arregla_Agujeros(&cancela, -9000, error, nullptr));
  EXPECT_EQ(a.Relieve, nullptr);
  ASSERT_TRUE(b.Arregla_Agujeros(nullptr, -9000, error, nullptr)) << error.Texto();
  ASSERT_NE(b.Relieve, nullptr);
  EXPECT_EQ(b.Altura_Celda(5, 5, 1), 700);
  ASSERT_NE(b.Imagen_Relieve, nullptr);
  EXPECT_EQ(b.Imagen_Relieve->Get_Pixel(5, 5), b.Imagen_Relieve->Get_Pixel(20, 20));

  // A shift moves the map's calibration with the grid.
  TMapa* m = dynamic_cast<TMapa*>(b.Relieve);
  ASSERT_NE(m, nullptr);
  TPuntoCoord antes[4], despues[4];
  ASSERT_TRUE(m->Esquinas(antes));
  b.Desplaza(vector2D(300, 0));
  ASSERT_TRUE(m->Esquinas(despues));
  TPuntoUTM u0, u1;
  ASSERT_TRUE(antes[0].A_UTM(u0));
  ASSERT_TRUE(despues[0].A_UTM(u1));
  EXPECT_NEAR(u1.x - u0.x, 300, 0.01);
  EXPECT_NEAR(u1.y - u0.y, 0, 0.01);
}

}  // namespace
