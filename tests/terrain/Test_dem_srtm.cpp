// SRTM .hgt tiles read as grids: corners and cell sizes from the name and the
// size, voids, repaired samples written back into the tile, and GDAL reading
// the same elevations at the same places and its EHdr copy of a tile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../geo/Geo_util.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datums.h"
#include "Dem.h"
#include "Dem_util.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Proy_geograficas.h"
#include "Punt_grados.h"

namespace {

namespace fs = std::filesystem;

// Elevations of the generated 3" tile: known corners and one void.
int Altura_Tile(int c, int r) {
  // The four corners carry values the formula would not give there (0, 900, 600 and 1500), so a
  // grid read flipped or transposed fails at a corner.
  if (c == 0 && r == 0) return 111;
  if (c == 1200 && r == 0) return 222;
  if (c == 0 && r == 1200) return 333;
  if (c == 1200 && r == 1200) return 444;
  // This single void is what the coverage test probes and the repair test overwrites. The formula
  // stays within 0 to 2499, so no other sample can be mistaken for it.
  if (c == 600 && r == 300) return -32768;
  // A step of 7 per column and 13 per row makes neighbours differ, so an index off by one or
  // swapped shows. Cell (17, 933) gives 119 + 12129 = 12248, hence 2248.
  return (c * 7 + r * 13) % 2500;
}

class DemSrtm : public ::testing::Test {
 protected:
  // The tile is written anew for each test, so the repair test can modify it without affecting the
  // others.
  void SetUp() override {
    dem_test::Carga_Entorno();
    tile = dir.File("N41E002.hgt");
    test::Write_File(tile, dem_test::Muestras(1201, 1201, false, Altura_Tile));
  }
  test::Temp_Dir dir;
  std::string tile;
};

TEST_F(DemSrtm, ThreeSecondTileTakesItsCornersFromItsNameAndItsSamplesInMotorolaOrder) {
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(tile.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(d.Num_Filas, 1201);
  EXPECT_EQ(d.Num_Columnas, 1201);
  // The 1201 samples include both edges of the degree, which leaves 1200 intervals between them.
  EXPECT_EQ(d.Dx, 1.0 / 1200);
  EXPECT_EQ(d.Dy, 1.0 / 1200);
  EXPECT_EQ(d.Orden_Intel, 0);
  EXPECT_EQ(d.Sin_Datos, -32768);
  EXPECT_EQ(d.Proyeccion.Tipo(), TProyeccionLatLon::Numero_Proyeccion);
  EXPECT_EQ(std::string(d.Fichero.Texto()), tile);  // so a repair goes back into the tile
  // The name gives the south-west corner, 41 N 2 E, while the samples start at the north-west one,
  // so row 0 lies at latitude 42. The rectangle passes through the outer samples, with no
  // half-cell margin.
  EXPECT_NEAR(d.Rect_XY.xIzq, 2, 1e-12);
  EXPECT_NEAR(d.Rect_XY.xDer, 3, 1e-12);
  EXPECT_NEAR(d.Rect_XY.yInf, 41, 1e-12);
  EXPECT_NEAR(d.Rect_XY.ySup, 42, 1e-12);
  const vector2D p00 = d.Celda_a_XY(0, 0);
  EXPECT_NEAR(p00.x, 2, 1e-12);
  EXPECT_NEAR(p00.y, 42, 1e-12);
  struct Caso {
    int c, r;
  };
  // Cell (600, 299) touches the void just south of it: a position exactly on a sample must return
  // that sample, 587, untouched by its neighbour.
  const Caso casos[] = {{0, 0}, {1200, 0}, {0, 1200}, {1200, 1200}, {1, 1}, {17, 933}, {1199, 2}, {600, 299}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.c) + "," + std::to_string(c.r));
    EXPECT_NEAR(d.Altura_Coord(TPuntoCoord(2 + c.c / 1200.0, 42 - c.r / 1200.0), 0, -1), Altura_Tile(c.c, c.r),
                1e-6);
  }
  EXPECT_EQ(d.Altura_Celda(600, 300, 1), -32768);
  // Position (600.2, 300.2) has the void as its nearest sample and as one of the four around it.
  // One row further south none of the four is void, so the answer changes.
  EXPECT_FALSE(d.Contiene_Coord(TPuntoCoord(2 + 600.2 / 1200, 42 - 300.2 / 1200), false, true));
  EXPECT_TRUE(d.Contiene_Coord(TPuntoCoord(2 + 600.2 / 1200, 42 - 301.2 / 1200), false, true));
  // Between samples: bilinear.
  const double medio = d.Altura_Coord(TPuntoCoord(2 + 17.5 / 1200, 42 - 933.5 / 1200), 0, -1);
  // Halfway in both directions each sample weighs a quarter: (2248 + 2255 + 2261 + 2268) / 4 =
  // 2258.
  EXPECT_NEAR(medio, (Altura_Tile(17, 933) + Altura_Tile(18, 933) + Altura_Tile(17, 934) + Altura_Tile(18, 934)) / 4.0,
              1e-6);
}

// A tile is WGS 84 whatever the user works in: under European 1950 a point
// given in that datum reads the sample of the same ground.
TEST_F(DemSrtm, UnderAnotherDatumAPointReadsTheSampleOfTheSameGround) {
  TConfig* anterior = config;
  auto cfg = test::Config_Nueva(dir.File("gps.ini"));
  config = cfg.get();
  const int ed50 = geo_test::Indice("European 1950");
  ASSERT_GE(ed50, 0);
  config->Datum.Set_Valor(ed50);
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(tile.c_str(), error, nullptr)) << error.Texto();
  const int wgs84 = d.Indice_Datum;
  ASSERT_NE(wgs84, ed50);
  struct Caso {
    int c, r;
  };
  const Caso casos[] = {{17, 933}, {600, 600}, {1100, 40}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.c) + "," + std::to_string(c.r));
    // The point starts as the WGS 84 position of the sample and is converted in place, so
    // afterwards g holds European 1950 numbers.
    TPuntoGrados g(2 + c.c / 1200.0, 42 - c.r / 1200.0, 0);
    // 0.0005 degrees is 0.6 of a cell, so a lookup that ignored the datum would miss the sample.
    ASSERT_TRUE(Transforma_Grados_Datum(g, wgs84, ed50, error)) << error.Texto();
    // The same ground lies some hundred metres away in European 1950's numbers.
    EXPECT_GT(std::abs(g.x - (2 + c.c / 1200.0)) + std::abs(g.y - (42 - c.r / 1200.0)), 0.0005);
    // With slopes of 7 and 13 per cell, a tolerance of 0.5 allows an error of only a few
    // hundredths of a cell.
    EXPECT_NEAR(d.Altura_Coord(TPuntoCoord(g.x, g.y), 0, -1), Altura_Tile(c.c, c.r), 0.5);
  }
  // cfg is destroyed when the test returns, so the global must stop pointing at it first.
  config = anterior;
}

TEST_F(DemSrtm, OneSecondTilesInTheSouthWestAndNamesOrSizesThatFitNoTile) {
  const std::string sur = dir.File("s12w077.hgt");
  // The last column holds 5 on every row, which tells the east edge from the interior, where the
  // value depends on the row alone.
  test::Write_File(sur, dem_test::Muestras(3601, 3601, false, [](int c, int r) { return c == 3600 ? 5 : r % 100; }));
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(sur.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(d.Dx, 1.0 / 3600);
  EXPECT_NEAR(d.Celda_a_XY(0, 0).x, -77, 1e-12);
  EXPECT_NEAR(d.Celda_a_XY(0, 0).y, -11, 1e-12);
  EXPECT_NEAR(d.Celda_a_XY(3600, 3600).x, -76, 1e-12);
  EXPECT_NEAR(d.Celda_a_XY(3600, 3600).y, -12, 1e-12);
  EXPECT_NEAR(d.Altura_Coord(TPuntoCoord(-77 + 10 / 3600.0, -11 - 57 / 3600.0), 0, -1), 57, 1e-6);
  // Longitude -76 is column 3600 and latitude -11.5 is row 1800. The interior would give 1800 %
  // 100 = 0 there, so 5 proves the edge column was read.
  EXPECT_NEAR(d.Altura_Coord(TPuntoCoord(-76, -11.5), 0, -1), 5, 1e-6);
  d.Calcula_Max_Min();
  EXPECT_EQ(d.Altura_Min, 0);
  EXPECT_EQ(d.Altura_Max, 99);

  const std::string t24 = Idioma_Mapas.Texto(24);
  struct Caso {
    const char* nombre;
    size_t bytes;
  };
  // The first two names are valid but their sizes are not: one far too short, one a single sample
  // too long. The rest have the exact size of a 3" tile, so only the hemisphere letter, digit
  // count, latitude or extension can refuse them.
  const Caso casos[] = {{"N41E003.hgt", 100}, {"N41E004.hgt", 2 * 1201 * 1201 + 2}, {"X41E002.hgt", 2 * 1201 * 1201},
                        {"N41E0021.hgt", 2 * 1201 * 1201}, {"N91E002.hgt", 2 * 1201 * 1201},
                        {"N41E002.dem", 2 * 1201 * 1201}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    test::Write_File(dir.File(c.nombre), std::string(c.bytes, '\0'));
    Tdem m(nullptr, nullptr);
    EXPECT_FALSE(m.Abre(dir.File(c.nombre).c_str(), error, nullptr));
    EXPECT_EQ(std::string(error.Texto()), t24 + " " + dir.File(c.nombre));
  }
  Tdem m(nullptr, nullptr);
  EXPECT_FALSE(m.Abre(dir.File("N10E010.hgt").c_str(), error, nullptr));
  // A well-formed name with no file behind it gets a different message from a file that is no
  // tile.
  EXPECT_EQ(error, Formatea_Idioma(Idioma_DorodEDE.Texto(50), dir.File("N10E010.hgt").c_str()));
}

TEST_F(DemSrtm, ARepairedVoidIsWrittenBackIntoTheTile) {
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(tile.c_str(), error, nullptr)) << error.Texto();
  d.Asigna_Altura(600, 300, 555);
  ASSERT_TRUE(d.Graba_Bil(error, nullptr)) << error.Texto();
  const std::string antes = dem_test::Muestras(1201, 1201, false, Altura_Tile);
  std::string despues = test::Read_File(tile);
  ASSERT_EQ(despues.size(), antes.size());
  // Samples are stored row by row in two bytes each: (300 * 1201 + 600) * 2 = 721800.
  const size_t o = (300 * 1201 + 600) * 2;
  EXPECT_EQ(despues.substr(o, 2), dem_test::M16(555));
  // Putting the void's old bytes back lets one whole-file comparison show that no other byte
  // changed.
  despues.replace(o, 2, antes.substr(o, 2));
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of almost 3 MB.
  EXPECT_TRUE(despues == antes);
  EXPECT_FALSE(fs::exists(dir.File("N41E002.DEM")));
}

TEST_F(DemSrtm, GdalFindsTheSameElevationsAndItsEhdrCopyReadsBack) {
  if (!dem_test::Hay_Herramienta("gdallocationinfo") || !dem_test::Hay_Herramienta("gdal_translate"))
    GTEST_SKIP() << "GDAL's tools are not installed";
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(tile.c_str(), error, nullptr)) << error.Texto();
  std::string posiciones;
  std::vector<double> esperadas;
  for (int k = 0; k < 12; ++k) {
    // The multipliers scatter twelve distinct columns over the tile, and none is column 600, so
    // the void is never sampled.
    const int c = (k * 397) % 1201, r = (k * 631 + 5) % 1201;
    const double lon = 2 + c / 1200.0, lat = 42 - r / 1200.0;
    char b[80];
    std::snprintf(b, sizeof b, "%.12f %.12f\n", lon, lat);
    posiciones += b;
    esperadas.push_back(d.Altura_Coord(TPuntoCoord(lon, lat), 0, -1));
    EXPECT_NEAR(esperadas.back(), Altura_Tile(c, r), 1e-6);
  }
  test::Write_File(dir.File("pos.txt"), posiciones);
  std::istringstream salida(dem_test::Ejecuta("gdallocationinfo -valonly -geoloc " + tile + " < " + dir.File("pos.txt")));
  for (double e : esperadas) {
    // If GDAL prints too few values, v keeps 1e9 and the comparison fails.
    double v = 1e9;
    salida >> v;
    EXPECT_NEAR(v, e, 1e-6);
  }

  const std::string copia = dir.File("copia.bil");
  // The echo runs only if the conversion succeeds, which makes its exit status visible in the
  // captured output.
  ASSERT_EQ(dem_test::Ejecuta("gdal_translate -q -of EHdr " + tile + " " + copia + " && echo ok"), "ok\n");
  Tdem wkt(nullptr, nullptr);
  EXPECT_FALSE(wkt.Abre(dir.File("copia.hdr").c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Error reading DEM, projection not accepted: " + dir.File("copia.prj"));
  // The grid reader refuses the projection file GDAL wrote, so it is replaced by one in the
  // keyword form it accepts.
  test::Write_File(dir.File("copia.prj"), "Projection    GEOGRAPHIC\r\nDatum         WGS 84\r\n");
  Tdem g(nullptr, nullptr);
  ASSERT_TRUE(g.Abre(dir.File("copia.hdr").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(g.Num_Filas, d.Num_Filas);
  EXPECT_EQ(g.Num_Columnas, d.Num_Columnas);
  EXPECT_NEAR(g.Dx, d.Dx, 1e-15);
  EXPECT_NEAR(g.Dy, d.Dy, 1e-15);
  EXPECT_NEAR(g.Esquina_Sup_Izq.x, d.Esquina_Sup_Izq.x, 1e-12);
  EXPECT_NEAR(g.Esquina_Sup_Izq.y, d.Esquina_Sup_Izq.y, 1e-12);
  EXPECT_NEAR(g.Esquina_Inf_Der.x, d.Esquina_Inf_Der.x, 1e-12);
  EXPECT_NEAR(g.Esquina_Inf_Der.y, d.Esquina_Inf_Der.y, 1e-12);
  // Differences are counted rather than checked one by one, since there are 1442401 cells. The
  // void is compared too.
  int distintas = 0;
  for (int r = 0; r < d.Num_Filas; ++r)
    for (int c = 0; c < d.Num_Columnas; ++c) distintas += g.Altura_Celda(c, r, 1) != d.Altura_Celda(c, r, 1);
  EXPECT_EQ(distintas, 0);
}

}  // namespace
