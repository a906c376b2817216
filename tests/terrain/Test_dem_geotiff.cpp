// GeoTIFF elevation files as GDAL writes them (Int16 and Float32, striped and
// tiled, geographic and UTM) read with the heights and sample positions GDAL
// itself reports; damaged and unsupported files are refused with a text; and
// grids served by the test map plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Dem.h"
#include "Dem_util.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Mapas_dll.h"
#include "Plat_folders.h"

namespace {

namespace fs = std::filesystem;
using dem_test::Ejecuta;
using dem_test::Hay_Herramienta;

// Neither count is a multiple of the 16-cell tiles or the 7-row strips used below: 40 columns
// leave a third tile with 8 used, and 30 rows end in a strip of 2. The partly filled blocks at the
// edges get read too.
constexpr int kColumnas_Tiff = 40, kFilas_Tiff = 30;

// Columns and rows change the height by different amounts, so swapped axes or a row offset give
// another value. Heights run from 442 to 617, and the 0.25 is exact in a Float32, which lets the
// test compare without a tolerance.
double Altura_Tiff(int c, int r, bool flotante) { return 500 + 3 * c - 2 * r + (flotante ? 0.25 : 0); }

class DemGeoTiff : public ::testing::Test {
 protected:
  // Without the tools the test is skipped, not failed; a skip here also keeps the test body from
  // running.
  void SetUp() override {
    dem_test::Carga_Entorno();
    if (!Hay_Herramienta("gdal_translate") || !Hay_Herramienta("gdallocationinfo"))
      GTEST_SKIP() << "GDAL's tools are not installed";
  }
  test::Temp_Dir dir;

  // An ASCII grid turned into a GeoTIFF by gdal_translate with the options.
  std::string Crea(const std::string& nombre, double xll, double yll, double celda, bool flotante,
                   const std::string& opciones) {
    std::string asc = "ncols " + std::to_string(kColumnas_Tiff) + "\nnrows " + std::to_string(kFilas_Tiff) +
                      "\nxllcorner " + std::to_string(xll) + "\nyllcorner " + std::to_string(yll) +
                      "\ncellsize " + std::to_string(celda) + "\nNODATA_value -9999\n";
    for (int r = 0; r < kFilas_Tiff; ++r) {
      // Rows go out from north to south, so r = 0 is the top row of the file, as in the grid read
      // back.
      for (int c = 0; c < kColumnas_Tiff; ++c) asc += std::to_string(Altura_Tiff(c, r, flotante)) + " ";
      asc += "\n";
    }
    test::Write_File(dir.File(nombre + ".asc"), asc);
    const std::string tif = dir.File(nombre + ".tif");
    const std::string orden = "gdal_translate -q -of GTiff " + opciones + " " + dir.File(nombre + ".asc") + " " + tif;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(std::system(orden.c_str()), 0) << orden;
    return tif;
  }
};

TEST_F(DemGeoTiff, GdalFilesReadWithGdalsHeightsAtTheirSamplePositions) {
  struct Caso {
    const char* nombre;
    double xll, yll, celda;
    bool flotante;
    const char* opciones;
    int proyeccion;
    const char* datum;
  };
  // The cases cross the sample type, the block layout and the coordinate system. The projection
  // number is 1 for the geographic files and 0 for the UTM ones. Strips of 7 rows split the last
  // grid into four full ones and a short one.
  const Caso casos[] = {
      {"int16_geo_strips", 2.0, 41.0, 0.01, false, "-ot Int16 -a_srs EPSG:4326", 1, "WGS 84"},
      {"int16_utm_tiled", 430000, 4580000, 30, false,
       "-ot Int16 -a_srs EPSG:32631 -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16", 0, "WGS 84"},
      {"float32_geo_tiled", 2.0, 41.0, 0.01, true,
       "-ot Float32 -a_srs EPSG:4326 -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 -co COMPRESS=DEFLATE", 1,
       "WGS 84"},
      {"float32_ed50_utm_strips", 430000, 4580000, 30, true, "-ot Float32 -a_srs EPSG:23031 -co BLOCKYSIZE=7", 0,
       "European 1950"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    const std::string tif = Crea(k.nombre, k.xll, k.yll, k.celda, k.flotante, k.opciones);
    Tdem d(nullptr, nullptr);
    DString error;
    ASSERT_TRUE(d.Abre(tif.c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(d.Num_Columnas, kColumnas_Tiff);
    EXPECT_EQ(d.Num_Filas, kFilas_Tiff);
    EXPECT_EQ(d.Bytes_Muestra, k.flotante ? 4 : 2);
    EXPECT_EQ(d.Proyeccion.Tipo(), k.proyeccion);
    EXPECT_EQ(d.Indice_Datum, geo_test::Indice(k.datum));
    EXPECT_EQ(d.Sin_Datos, -9999);
    // Pixel centres: half a cell in from the file's corner.
    EXPECT_NEAR(d.Esquina_Sup_Izq.x, k.xll + k.celda / 2, k.celda * 1e-6);
    // yll is the bottom edge, so the top samples lie at yll plus all rows less half a cell: 41 +
    // 30 * 0.01 - 0.005 = 41.295, or 4580885 for the 30 m grids.
    EXPECT_NEAR(d.Esquina_Sup_Izq.y, k.yll + kFilas_Tiff * k.celda - k.celda / 2, k.celda * 1e-6);
    EXPECT_DOUBLE_EQ(d.Dx, k.celda);
    std::string posiciones;
    // Filled in step with the position text: the n-th cell here belongs to the n-th line sent to
    // GDAL.
    std::vector<std::pair<int, int>> celdas;
    // Rows 0, 7, 14, 21 and 28 are the first rows of the five strips of the last case, and the
    // columns 0 to 36 fall in each of the three tile columns.
    for (int r = 0; r < kFilas_Tiff; r += 7)
      for (int c = 0; c < kColumnas_Tiff; c += 9) {
        celdas.push_back({c, r});
        char b[100];
        // The positions come from the corner and steps just read, so an error in them makes GDAL
        // look up another cell. Rows go south, hence the minus.
        std::snprintf(b, sizeof b, "%.10f %.10f\n", d.Esquina_Sup_Izq.x + c * d.Dx, d.Esquina_Sup_Izq.y - r * d.Dy);
        posiciones += b;
      }
    // The steps above end at column 36 and row 28; this adds the far corner, the last cell of the
    // last block.
    celdas.push_back({kColumnas_Tiff - 1, kFilas_Tiff - 1});
    {
      char b[100];
      std::snprintf(b, sizeof b, "%.10f %.10f\n", d.Esquina_Sup_Izq.x + (kColumnas_Tiff - 1) * d.Dx,
                    d.Esquina_Sup_Izq.y - (kFilas_Tiff - 1) * d.Dy);
      posiciones += b;
    }
    test::Write_File(dir.File("posiciones.txt"), posiciones);
    std::istringstream gdal(Ejecuta("gdallocationinfo -valonly -geoloc " + tif + " < " + dir.File("posiciones.txt")));
    for (const auto& [c, r] : celdas) {
      // Column and row in one number: cell (9, 7) shows as 907.
      SCOPED_TRACE(c * 100 + r);
      double v = -1;
      ASSERT_TRUE(gdal >> v);
      EXPECT_DOUBLE_EQ(d.Altura_Celda(c, r, 1), v);
      // The formula is checked besides GDAL's answer, so that an error in making the file does not
      // pass just because both readers agree on it.
      EXPECT_DOUBLE_EQ(d.Altura_Celda(c, r, 1), Altura_Tiff(c, r, k.flotante));
    }
    // The header alone.
    Tdem h(nullptr, nullptr);
    ASSERT_TRUE(h.Lee_Cabecera(tif.c_str(), error)) << error.Texto();
    EXPECT_EQ(h.Datos, nullptr);
    EXPECT_EQ(h.Num_Filas, kFilas_Tiff);
  }
}

TEST_F(DemGeoTiff, DamagedAndUnsupportedFilesFailWithAText) {
  const std::string bueno = Crea("bueno", 2.0, 41.0, 0.01, false, "-ot Int16 -a_srs EPSG:4326");
  struct Caso {
    const char* nombre;
    // Left empty for the first three cases, whose files are made further down.
    std::string fichero;
    // The start of the expected text; an empty one accepts whatever text the failure gives.
    const char* error;
  };
  const std::string datos = test::Read_File(bueno);
  test::Write_File(dir.File("cortado.tif"), datos.substr(0, datos.size() / 2));
  test::Write_File(dir.File("basura.tif"), "II*\0garbage that is no TIFF at all");
  const Caso casos[] = {
      {"three bands", "", "A GeoTIFF DEM must hold one band"},
      {"no coordinate system", "", "This GeoTIFF file names no coordinate system"},
      {"unsupported system", "", "GeoTIFF coordinate system not supported"},
      {"truncated", dir.File("cortado.tif"), ""},
      {"not a TIFF", dir.File("basura.tif"), "This file is not a GeoTIFF that Senderix can read"},
  };
  // A copy that can be changed, since the table above is const and lacks three paths.
  std::vector<Caso> tabla(std::begin(casos), std::end(casos));
  tabla[0].fichero = dir.File("tres.tif");
  // Naming band 1 three times gives a file of three equal bands.
  ASSERT_EQ(std::system(("gdal_translate -q -b 1 -b 1 -b 1 " + bueno + " " + tabla[0].fichero).c_str()), 0);
  tabla[1].fichero = Crea("sin", 2.0, 41.0, 0.01, false, "-ot Int16");
  tabla[2].fichero = Crea("mercator", 200000, 5000000, 30, false, "-ot Int16 -a_srs EPSG:3857");
  for (const Caso& k : tabla) {
    SCOPED_TRACE(k.nombre);
    Tdem d(nullptr, nullptr);
    DString error;
    EXPECT_FALSE(d.Abre(k.fichero.c_str(), error, nullptr));
    EXPECT_FALSE(error.Es_Vacia());
    // rfind from position 0 tests for a prefix. An empty prefix matches anything, which is why the
    // line before checks that there is a text at all.
    EXPECT_EQ(std::string(error.Texto()).rfind(k.error, 0), 0u) << error.Texto();
    EXPECT_EQ(d.Datos, nullptr);
  }
  Tdem d(nullptr, nullptr);
  DString error;
  EXPECT_FALSE(d.Abre(dir.File("falta.tif").c_str(), error, nullptr));
  EXPECT_EQ(error, Formatea_Idioma(Idioma_DorodEDE.Texto(50), dir.File("falta.tif").c_str()));
}

class Padre_Prueba : public TElementoGPS {
 public:
  Padre_Prueba() : TElementoGPS(TIPO_ELEM_CJTO_CHARTS, nullptr) {}
};

class DemPlugIn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    carpeta_ = new test::Temp_Dir;
    fs::copy_file(fs::path(TEST_PLUGINS_DIR) / "VetraPlugIn_Raster.so", carpeta_->File("VetraPlugIn_Raster.so"));
    // The plug-in search is pointed at the temporary folder only while loading; the former folder
    // is put back for whatever runs later.
    const std::string anterior = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_->Path());
    DString error;
    Lista_Mapas_PlugIn().Carga_PlugIns(error);
    plat::Set_Program_Folder(anterior);
  }
  static void TearDownTestSuite() {
    // Emptied before the folder object goes, because the plug-ins were loaded from a file in it.
    Lista_Mapas_PlugIn().Vacia();
    delete carpeta_;
  }
  void SetUp() override { dem_test::Carga_Entorno(); }
  static test::Temp_Dir* carpeta_;
};
test::Temp_Dir* DemPlugIn::carpeta_ = nullptr;

TEST_F(DemPlugIn, GridOfThePlugInOpensAsANewGridWithItsSamples) {
  Padre_Prueba padre;
  Tdem d(&padre, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre("/somewhere/x.grid.tdem", error, nullptr)) << error.Texto();
  EXPECT_EQ(d.Num_Columnas, 4);
  EXPECT_EQ(d.Num_Filas, 3);
  // 4 columns by 3 rows of 2-byte samples.
  EXPECT_EQ(d.Tam_Datos, 24);
  EXPECT_EQ(d.Esquina_Sup_Izq.x, 2.5);
  EXPECT_EQ(d.Esquina_Sup_Izq.y, 41.5);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.Altura_Celda(c, r, 1), 10 * (4 * r + c));
  // From the corner (2.5, 41.5), this point is two steps of 0.25 east and one south: cell (2, 1),
  // height 60.
  EXPECT_EQ(d.Altura_Coord(TPuntoCoord(3.0, 41.25), 0, -1), 10 * (4 * 1 + 2));
  // No file of its own: saving asks for a name, for it and its parent.
  EXPECT_TRUE(d.Es_Nuevo());
  // The parent starts without a file as well, and opening the grid has to mark both.
  EXPECT_TRUE(padre.Es_Nuevo());
  EXPECT_NE(d.Relieve, nullptr);

  // A header promising more than the block holds, a plug-in failure, and a
  // projection in a form the grid does not read.
  Tdem m(nullptr, nullptr);
  // The same object takes three failed opens in a row, so each one must leave it fit for the next.
  EXPECT_FALSE(m.Abre("/somewhere/x.gridlies.tdem", error, nullptr));
  EXPECT_EQ(error, Idioma_Relieves.Texto(65));
  EXPECT_EQ(m.Datos, nullptr);
  EXPECT_FALSE(m.Abre("/somewhere/x.grid.failafter.tdem", error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("broken grid"), std::string::npos) << error.Texto();
  EXPECT_FALSE(m.Abre("/somewhere/x.tdem", error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
}

}  // namespace
