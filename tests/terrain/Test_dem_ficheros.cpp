// Files of the elevation grid: BIL grids with their HDR, PRJ, BLW and EXT side
// files as other programs write them, .tar.gz archives of them, damaged
// headers and sample files, the written header and its round trip, the zdem
// header text, and the cross-check with GDAL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Datums.h"
#include "Dem.h"
#include "Dem_util.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Proy_geograficas.h"
#include "Proy_utm.h"
#include "Punt_grados.h"

namespace {

namespace fs = std::filesystem;
using dem_test::I16;
using dem_test::M16;
using dem_test::Muestras;

// Googletest builds a new fixture object for each TEST_F, so each test starts with its own empty
// directory in `dir` and names such as x.hdr or y.hdr cannot clash between tests.
class DemFicheros : public ::testing::Test {
 protected:
  void SetUp() override { dem_test::Carga_Entorno(); }
  test::Temp_Dir dir;

  // Only builds a path inside the test's directory and creates nothing, so it also serves for
  // files that are meant to be absent, such as falta.hdr.
  std::string Ruta(const std::string& nombre) const { return dir.File(nombre); }
  void Escribe(const std::string& nombre, const std::string& bytes) const { test::Write_File(Ruta(nombre), bytes); }
};

// The two PRJ texts spell the datum differently, WGS84 here and WGS 84 in the UTM one, and the
// tests that open grids with them need both spellings to be accepted. The lines end in CRLF, while
// Hdr below ends its lines in LF, so both line endings go through the reader.
const char* kPrjGeo = "Projection    GEOGRAPHIC\r\nDatum         WGS84\r\nZunits        NO\r\nUnits         DD\r\n";
const char* kPrjUtm = "Projection    UTM\r\nZone          31\r\nDatum         WGS 84\r\nUnits         METERS\r\n";

// Writes the six fields the grids share and appends `resto` as it is, so `resto` has to end its
// own lines. A field repeated there, like the second NBITS of the "gigante" case, follows the
// first one in the text.
std::string Hdr(const std::string& orden, int filas, int columnas, const std::string& resto) {
  return "BYTEORDER      " + orden + "\nLAYOUT         BIL\nNROWS          " + std::to_string(filas) +
         "\nNCOLS          " + std::to_string(columnas) + "\nNBANDS         1\nNBITS          16\n" + resto;
}

// Gives each cell its own value while the grid has at most ten columns; the largest one here, 7 by
// 5, ends at 346. From 300 up both bytes of the sample are nonzero and different, so a wrong byte
// order shows: 300 is 0x012C and would read as 0x2C01, 11265.
int Altura(int c, int r) { return 300 + 10 * r + c; }

// Copies the three fixture files under one base name, since the samples and the PRJ are found from
// the header's name, then follows the grid from its raw fields to its rectangle and to lookups by
// position.
TEST_F(DemFicheros, FixtureOfAnotherProgramInEd50ReadsEveryField) {
  for (const char* ext : {"hdr", "bil", "prj"})
    fs::copy_file(test::Fixture(std::string("terrain/ed50_utm31.") + ext), Ruta(std::string("ed50_utm31.") + ext));
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(Ruta("ed50_utm31.hdr").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(d.Num_Filas, 3);
  EXPECT_EQ(d.Num_Columnas, 4);
  EXPECT_EQ(d.Bytes_Muestra, 2);
  // Four columns of 2 bytes make a row of 8, and three rows make the 24 bytes of Tam_Datos.
  EXPECT_EQ(d.Bytes_Fila, 8);
  EXPECT_EQ(d.Tam_Datos, 24);
  EXPECT_EQ(d.Orden_Intel, 1);
  EXPECT_EQ(d.Dx, 30);
  EXPECT_EQ(d.Dy, 30);
  EXPECT_EQ(d.Sin_Datos, -9999);
  EXPECT_EQ(d.Num_Bandas, 1);
  EXPECT_EQ(d.Esquina_Sup_Izq.x, 430015);
  EXPECT_EQ(d.Esquina_Sup_Izq.y, 4581985);
  // Corners are sample positions, not outer cell edges, so the far one lies n - 1 cells away:
  // 430015 + 3 * 30 = 430105 and 4581985 - 2 * 30 = 4581925.
  EXPECT_EQ(d.Esquina_Inf_Der.x, 430105);
  EXPECT_EQ(d.Esquina_Inf_Der.y, 4581925);
  EXPECT_EQ(d.Indice_Datum, geo_test::Indice("European 1950"));
  EXPECT_EQ(d.Proyeccion.Tipo(), TProyeccionUTM::Numero_Proyeccion);
  // Esquina1 is the lower left and Esquina2 the upper right, both still in the numbers of the
  // file's own datum, unlike Rect_XY below.
  const TPuntoCoordProy& e1 = d.Rect_Coord_Fichero.Esquina1;
  const TPuntoCoordProy& e2 = d.Rect_Coord_Fichero.Esquina2;
  EXPECT_EQ(e1.Proyeccion, 0);
  EXPECT_EQ(e1.Zona.Numero, 31);
  EXPECT_EQ(e2.Zona.Numero, 31);
  EXPECT_EQ(e1.X(), 430015);
  EXPECT_EQ(e1.Y(), 4581925);
  EXPECT_EQ(e2.X(), 430105);
  EXPECT_EQ(e2.Y(), 4581985);
  // In WGS 84 the grid sits some tens of metres away from its ED50 numbers.
  EXPECT_NEAR(d.Rect_XY.xDer - d.Rect_XY.xIzq, 90, 0.01);
  EXPECT_NEAR(d.Rect_XY.ySup - d.Rect_XY.yInf, 60, 0.01);
  EXPECT_GT(std::hypot(d.Rect_XY.xIzq - 430015, d.Rect_XY.yInf - 4581925), 50);
  // The mean of width / columns and height / rows, positions spanning n - 1 cells.
  EXPECT_NEAR(d.Tam_Celda_Metros, (90.0 / 4 + 60.0 / 3) / 2, 0.01);
  // A sample position given in ED50 finds its sample.
  for (auto [c, r] : {std::pair{1, 1}, std::pair{3, 0}, std::pair{0, 2}}) {
    // Labels a failure with column and row in one number: 11, 30 or 2 for the three samples.
    SCOPED_TRACE(c * 10 + r);
    TPuntoCoordProy p;
    p.Proyeccion = 0;
    p.Zona = TZonaUTM(31, 'T');
    // Columns grow to the east and rows to the south, so the sample (3, 0) is at 430105, 4581985
    // and holds 1000 + 0 + 3 = 1003.
    p.Pon_X(430015 + 30 * c);
    p.Pon_Y(4581985 - 30 * r);
    TPuntoGrados g;
    ASSERT_TRUE(p.Calcula_Grados(g, d.Indice_Datum));
    DString e;
    // Calcula_Grados leaves the degrees on the grid's own datum. They must be moved to the datum
    // that Altura_Coord is asked for, -1 in both calls, or the lookup would land more than 50
    // metres away, beyond the next 30 metre cell.
    ASSERT_TRUE(Transforma_Grados_Datum(g, d.Indice_Datum, -1, e));
    EXPECT_NEAR(d.Altura_Coord(TPuntoCoord(g.x, g.y), 0, -1), 1000 + 100 * r + c, 0.01);
  }
  // This cell holds the no-data value in place of the 1103 its neighbours' pattern would give, and
  // it comes back as stored.
  EXPECT_EQ(d.Altura_Celda(3, 1, 1), -9999);
  TValCampo v;
  d.Retorna_Val_Campo_Global(816, v, false, false);
  EXPECT_EQ(v.Texto, "European 1950");
}

// Each case gives the files to write and the fields expected after Abre, then compares every
// sample. The cases differ in byte order, case of names and extensions, spacing, line endings and
// in which side files exist.
TEST_F(DemFicheros, BilVariantsOfOtherProgramsRead) {
  // The first members describe what is written and those from `orden` on what the reader must
  // report. An empty `blw` or `ext` means that file is not created.
  struct Caso {
    const char* nombre;  // of the header; the samples take .bil unless it is a GTOPO30 tile
    std::string hdr;
    // Byte order in which the samples are written; `orden` is the order the reader must deduce
    // from the header, and the two have to agree in each case.
    bool intel;
    const char* prj;  // null: only default.prj
    std::string blw, ext;
    uint8_t orden;
    double dx, dy, ulx, uly;
    // The type expected in `proyeccion` is 1 for geographic grids and 0 for UTM.
    int off_x, off_y, proyeccion;
  };
  // Rules the rows pin down: without XDIM and YDIM the cell is 1; a BLW overrides the header, so
  // "mundo" gets 30 and 431000 instead of 5 and 1; EXT keys count only in lower case, so
  // "mayusculas" keeps just the y offset; a blank line ends the EXT, so "tras_vacia" keeps just
  // the x offset; the name W020N40 brings an x offset of -1 with no EXT at all. Header keys are
  // read in either case, with tabs, and with comments after a semicolon.
  const Caso casos[] = {
      {"motorola.hdr", Hdr("M", 2, 3, "ULXMAP 2.5\nULYMAP 41.5\nXDIM 0.25\nYDIM 0.125\n"), false, kPrjGeo, "", "", 0,
       0.25, 0.125, 2.5, 41.5, 0, 0, 1},
      {"intel.HDR", Hdr("I", 2, 3, "ULXMAP 2.5\nULYMAP 41.5\nXDIM 0.25\nYDIM 0.125\nNODATA -32768\n"), true, kPrjGeo,
       "", "", 1, 0.25, 0.125, 2.5, 41.5, 0, 0, 1},
      {"sin_dims.hdr", Hdr("I", 2, 3, "ULXMAP 10\nULYMAP 20\n"), true, kPrjGeo, "", "", 1, 1, 1, 10, 20, 0, 0, 1},
      {"mundo.hdr", Hdr("I", 2, 3, "ULXMAP 1\nULYMAP 1\nXDIM 5\nYDIM 5\n"), true, kPrjUtm,
       "30.0\n0.0\n0.0\n-30.0\n431000.0\n4582000.0\n", "", 1, 30, 30, 431000, 4582000, 0, 0, 0},
      {"desplazada.hdr", Hdr("I", 2, 3, "ULXMAP 431000\nULYMAP 4582000\nXDIM 30\nYDIM 30\n"), true, kPrjUtm, "",
       "offset_grid_x=2\n", 1, 30, 30, 431000, 4582000, 2, 0, 0},
      {"mayusculas.hdr", Hdr("I", 2, 3, "ULXMAP 431000\nULYMAP 4582000\nXDIM 30\nYDIM 30\n"), true, kPrjUtm, "",
       "OFFSET_GRID_X=2\noffset_grid_y=1\n", 1, 30, 30, 431000, 4582000, 0, 1, 0},
      {"tras_vacia.hdr", Hdr("I", 2, 3, "ULXMAP 431000\nULYMAP 4582000\nXDIM 30\nYDIM 30\n"), true, kPrjUtm, "",
       "offset_grid_x=1\r\n\r\noffset_grid_y=1\r\n", 1, 30, 30, 431000, 4582000, 1, 0, 0},
      {"defecto.hdr", Hdr("M", 2, 3, "ULXMAP 431000\nULYMAP 4582000\nXDIM 30\nYDIM 30\n"), false, nullptr, "", "",
       0, 30, 30, 431000, 4582000, 0, 0, 0},
      {"sur.hdr", Hdr("M", 2, 3, "ULXMAP 431000\nULYMAP 4582000\nXDIM 30\nYDIM -30\n"), false, kPrjUtm, "", "", 0,
       30, -30, 431000, 4582000, 0, 0, 0},
      {"W020N40.HDR",
       "BYTEORDER      M\r\nLAYOUT       BIL\r\nNROWS         2\r\nNCOLS         3\r\nNBANDS        1\r\n"
       "NBITS         16\r\nBANDROWBYTES         6\r\nTOTALROWBYTES        6\r\nBANDGAPBYTES         0\r\n"
       "NODATA        -9999\r\nULXMAP        -19.99583333333333\r\nULYMAP        39.99583333333333\r\n"
       "XDIM          0.00833333333333\r\nYDIM          0.00833333333333\r\n",
       false, kPrjGeo, "", "", 0, 0.00833333333333, 0.00833333333333, -19.99583333333333, 39.99583333333333, -1,
       0, 1},
      {"comentada.hdr", "; written by hand\r\nbyteorder\tI\r\n\r\nnrows 2 ; two rows\r\nNCOLS\t\t3\r\nnbits 16\r\n"
       "ulxmap 2\r\nulymap 42\r\nxdim 0.5\r\nydim 0.5\r\n",
       true, kPrjGeo, "", "", 1, 0.5, 0.5, 2, 42, 0, 0, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A folder per case, so that the default.prj of one case cannot serve another.
    test::Temp_Dir carpeta;
    const std::string base = fs::path(c.nombre).stem().string();
    test::Write_File(carpeta.File(c.nombre), c.hdr);
    // Only this case has its samples under .DEM; the others use .bil.
    const bool gtopo = base == "W020N40";
    test::Write_File(carpeta.File(base + (gtopo ? ".DEM" : ".bil")), Muestras(3, 2, c.intel, Altura));
    test::Write_File(carpeta.File(c.prj ? base + ".prj" : "default.prj"), c.prj ? c.prj : kPrjUtm);
    if (!c.blw.empty()) test::Write_File(carpeta.File(base + ".blw"), c.blw);
    if (!c.ext.empty()) test::Write_File(carpeta.File(base + ".ext"), c.ext);
    Tdem d(nullptr, nullptr);
    DString error;
    ASSERT_TRUE(d.Abre(carpeta.File(c.nombre).c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(d.Orden_Intel, c.orden);
    // Exact comparison of doubles: the number parsed from the header or BLW text has to be the
    // same double as the literal in the table, even for 0.00833333333333.
    EXPECT_EQ(d.Dx, c.dx);
    EXPECT_EQ(d.Dy, c.dy);
    EXPECT_EQ(d.Esquina_Sup_Izq.x, c.ulx);
    EXPECT_EQ(d.Esquina_Sup_Izq.y, c.uly);
    EXPECT_EQ(d.Offset_Grid_X, c.off_x);
    EXPECT_EQ(d.Offset_Grid_Y, c.off_y);
    EXPECT_EQ(d.Proyeccion.Tipo(), c.proyeccion);
    EXPECT_EQ(d.Num_Filas, 2);
    EXPECT_EQ(d.Num_Columnas, 3);
    // Cell (0, 0) is the header's upper-left sample, at the top for a
    // positive cell height and at the bottom for a negative one.
    const vector2D p00 = d.Celda_a_XY(0, 0);
    EXPECT_NEAR(p00.x, d.Rect_XY.xIzq, 1e-9);
    EXPECT_NEAR(p00.y, c.dy > 0 ? d.Rect_XY.ySup : d.Rect_XY.yInf, 1e-9);
    // Geographic positions are in degrees and UTM ones in metres, so the tolerance is 1e-9 of a
    // degree or one millimetre.
    const double escala = c.proyeccion == 1 ? 1e-9 : 1e-3;
    EXPECT_NEAR(p00.x, c.ulx, escala);
    EXPECT_NEAR(p00.y, c.uly, escala);
    // Every sample, taking the offsets into account.
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 3; ++col) {
        // An offset shifts which sample a cell reads, and the index is held at the grid's edge.
        // With an x offset of 2 the three columns all read sample 2; with -1 they read samples 0,
        // 0 and 1.
        const int cc = std::clamp(col + c.off_x, 0, 2), rr = std::clamp(r + c.off_y, 0, 1);
        EXPECT_EQ(d.Altura_Celda(col, r, 1), Altura(cc, rr)) << col << "," << r;
      }
  }
}

// Each case spoils one thing, in the header, the samples or the projection, and expects an exact
// text, so a change in the order of the reader's checks can show up here as a different message.
TEST_F(DemFicheros, BrokenHeadersSidesAndSampleFilesAreRefusedWithTheirTexts) {
  // A good header for the cases whose fault lies in another file. It asks for 3 * 2 samples of 2
  // bytes, 12 bytes in all.
  const std::string ok = Hdr("M", 2, 3, "ULXMAP 2\nULYMAP 42\nXDIM 0.5\nYDIM 0.5\n");
  const std::string muestras = Muestras(3, 2, false, Altura);
  // Projection in well-known text instead of the field lines of kPrjGeo; it is refused even though
  // it describes WGS 84 degrees.
  const std::string wkt =
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  // An empty `bil` or `prj` means the file is not created, which is how sin_bil and sin_prj are
  // made.
  struct Caso {
    const char* nombre;
    std::string hdr, bil, prj;
    std::string error;  // "@dir/" stands for the folder
  };
  // The refusal for a sample file whose size does not match the header, taken from the language
  // table so that it follows the loaded texts. Files of 13 and 11 bytes get it, one above and one
  // below the 12 expected.
  const std::string t65 = Idioma_Relieves.Texto(65);
  // The value of BYTEORDER must be upper case, although the keys need not be. A row count beyond
  // 32 bits is refused like a missing one. The "gigante" grid would take 1.6e19 bytes, more than a
  // signed 64-bit number holds, and must still end as a size mismatch. With no .bil the message
  // names the .dem file. Without PIXELTYPE the type is reported as SIGNEDINT, and a type written
  // in lower case is reported in capitals.
  const Caso casos[] = {
      {"envi", "ENVI\ndescription = {x}\nsamples = 3\n", muestras, kPrjGeo, "Senderix cannot read ENVI dem files"},
      {"orden", "BYTEORDER X\nNROWS 2\nNCOLS 3\nNBITS 16\n", muestras, kPrjGeo, "Error in BYTEORDER DEM HDR"},
      {"minusculas", "BYTEORDER i\nNROWS 2\nNCOLS 3\nNBITS 16\n", muestras, kPrjGeo, "Error in BYTEORDER DEM HDR"},
      {"campo", "BYTEORDER M\nNROWS\nNCOLS 3\n", muestras, kPrjGeo, "Error 1 in DEM HDR"},
      {"sin_ncols", "BYTEORDER M\nNROWS 2\nNBITS 16\n", muestras, kPrjGeo,
       "Wrong HDR format, no NROWS or NCOLS defined."},
      {"negativas", "NROWS -2\nNCOLS 3\nNBITS 16\n", muestras, kPrjGeo, "Wrong HDR format, no NROWS or NCOLS defined."},
      {"enormes", "NROWS 99999999999\nNCOLS 3\nNBITS 16\n", muestras, kPrjGeo,
       "Wrong HDR format, no NROWS or NCOLS defined."},
      {"celda", Hdr("M", 2, 3, "XDIM 0\n"), muestras, kPrjGeo, "Error in dx or dy value"},
      {"largo", ok, muestras + "x", kPrjGeo, t65},
      {"corto", ok, muestras.substr(1), kPrjGeo, t65},
      {"gigante", Hdr("M", 2000000000, 2000000000, "NBITS 32\n"), muestras, kPrjGeo, t65},
      {"sin_bil", ok, "", kPrjGeo, Formatea_Idioma(Idioma_DorodEDE.Texto(50), "@dir/sin_bil.dem").Texto()},
      {"sin_prj", ok, muestras, "", Formatea_Idioma(Idioma_DorodEDE.Texto(50), "@dir/sin_prj.prj").Texto()},
      {"datum", ok, muestras, "Projection    GEOGRAPHIC\nDatum         Marte 2030\n",
       std::string(Idioma_DorodEDE.Texto(56)) + "Marte 2030"},
      {"wkt", ok, muestras, wkt, "Error reading DEM, projection not accepted: @dir/wkt.prj"},
      {"ocho_bits", "BYTEORDER I\nNROWS 2\nNCOLS 3\nNBITS 8\n", muestras, kPrjGeo,
       "Error in DEM HDR: samples of 8 bits of type SIGNEDINT cannot be read (16 or 32-bit integers or 32-bit floats)"},
      {"real_16", "BYTEORDER I\nNROWS 2\nNCOLS 3\nNBITS 16\nPIXELTYPE FLOAT\n", muestras, kPrjGeo,
       "Error in DEM HDR: samples of 16 bits of type FLOAT cannot be read (16 or 32-bit integers or 32-bit floats)"},
      {"complejo", "BYTEORDER I\nNROWS 2\nNCOLS 3\nNBITS 32\nPIXELTYPE complex\n", muestras, kPrjGeo,
       "Error in DEM HDR: samples of 32 bits of type COMPLEX cannot be read (16 or 32-bit integers or 32-bit floats)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    test::Temp_Dir carpeta;
    const std::string base = carpeta.File(c.nombre);
    test::Write_File(base + ".hdr", c.hdr);
    if (!c.bil.empty()) test::Write_File(base + ".bil", c.bil);
    if (!c.prj.empty()) test::Write_File(base + ".prj", c.prj);
    Tdem d(nullptr, nullptr);
    DString error;
    EXPECT_FALSE(d.Abre((base + ".hdr").c_str(), error, nullptr));
    std::string esperado = c.error;
    // The folder is known only at run time, so the mark is replaced here. Just its four characters
    // go, and the slash after it stays.
    const size_t p = esperado.find("@dir");
    if (p != std::string::npos) esperado.replace(p, 4, carpeta.Path());
    EXPECT_EQ(std::string(error.Texto()), esperado);
    // A refused grid holds no sample buffer, whichever check failed.
    EXPECT_EQ(d.Datos, nullptr);
  }
  // Without samples the header alone reads, the sample file is not looked at.
  test::Write_File(Ruta("cabecera.hdr"), ok);
  test::Write_File(Ruta("cabecera.prj"), kPrjGeo);
  Tdem d(nullptr, nullptr);
  DString error;
  // No cabecera.bil was written, so success here shows that Lee_Cabecera does without it.
  EXPECT_TRUE(d.Lee_Cabecera(Ruta("cabecera.hdr").c_str(), error)) << error.Texto();
  EXPECT_EQ(d.Datos, nullptr);
  EXPECT_EQ(d.Num_Columnas, 3);
  // The same header fails through Lee2, which does need the samples.
  EXPECT_FALSE(d.Lee2(Ruta("cabecera.hdr").c_str(), error, true, nullptr));
  // Names the dispatcher does not know, and the refusal of a missing header.
  for (const char* n : {"x.xyz", "x.bin"}) {
    EXPECT_FALSE(d.Lee2(Ruta(n).c_str(), error, true, nullptr));
    EXPECT_EQ(std::string(error.Texto()), std::string(Idioma_Mapas.Texto(24)) + " " + Ruta(n));
  }
  // GeoTIFF and zdem names go to their readers, which miss the file.
  for (const char* n : {"x.tif", "x.TIFF", "x.zdem"}) {
    EXPECT_FALSE(d.Lee2(Ruta(n).c_str(), error, true, nullptr));
    // The missing-file text tells these names apart from the unknown ones above, which get the
    // Idioma_Mapas text: it can only come from a reader that was chosen and then failed to find
    // the file. x.TIFF shows that the extension's case does not matter.
    EXPECT_EQ(error, Formatea_Idioma(Idioma_DorodEDE.Texto(50), Ruta(n).c_str()));
  }
  EXPECT_FALSE(d.Lee2(Ruta("falta.hdr").c_str(), error, true, nullptr));
  EXPECT_EQ(error, Formatea_Idioma(Idioma_DorodEDE.Texto(50), Ruta("falta.hdr").c_str()));
}

// Goes through three states of the same archive name: files absent, files present beside a spoiled
// archive, and one file missing beside that spoiled archive.
TEST_F(DemFicheros, TarGzArchivesAreUnpackedBesideThemselvesUnlessTheirFilesAreThere) {
  // The originals live in another folder, so whatever appears next to the archive must have been
  // unpacked from it.
  test::Temp_Dir fuente;
  test::Write_File(fuente.File("x.hdr"), Hdr("M", 2, 3, "ULXMAP 2\nULYMAP 42\nXDIM 0.5\nYDIM 0.5\n"));
  test::Write_File(fuente.File("x.prj"), kPrjGeo);
  test::Write_File(fuente.File("x.bil"), Muestras(3, 2, false, Altura));
  if (!dem_test::Hay_Herramienta("tar")) GTEST_SKIP() << "tar is not installed";
  // With -C the members are stored under their bare names, without the source folder.
  ASSERT_EQ(std::system(("tar czf " + Ruta("x.tar.gz") + " -C " + fuente.Path() + " x.hdr x.prj x.bil").c_str()), 0);
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(Ruta("x.tar.gz").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(d.Altura_Celda(2, 1, 1), Altura(2, 1));
  // After opening, the grid is known by its unpacked header and not by the archive.
  EXPECT_EQ(std::string(d.Fichero.Texto()), Ruta("x.hdr"));
  EXPECT_TRUE(fs::exists(Ruta("x.bil")));
  // The files already there are read, the archive is not opened again.
  test::Write_File(Ruta("x.tar.gz"), "not an archive");
  // All samples become 7, so the value read tells this file from the unpacked one, which has 312
  // in that cell.
  test::Write_File(Ruta("x.bil"), Muestras(3, 2, false, [](int, int) { return 7; }));
  Tdem otra(nullptr, nullptr);
  ASSERT_TRUE(otra.Abre(Ruta("x.tar.gz").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(otra.Altura_Celda(2, 1, 1), 7);
  // A damaged archive whose files are missing.
  fs::remove(Ruta("x.prj"));
  // The header and samples are still there; the missing PRJ alone is enough to send the reader
  // back to the archive.
  EXPECT_FALSE(otra.Abre(Ruta("x.tar.gz").c_str(), error, nullptr));
  EXPECT_EQ(error, "Error unziping the tar.gz file");
}

// Compares the written header byte for byte, then the samples and the projection, and reads
// everything back into a second object.
TEST_F(DemFicheros, WrittenHeaderHasThePartsFieldFormAndTheGridReadsBack) {
  auto d = dem_test::Rejilla(4, 3, 430015, 4581985, 30, 30, [](int c, int r) { return 1000 + 100 * r + c; });
  d->Indice_Datum = geo_test::Indice("European 1950");
  DString error;
  ASSERT_TRUE(d->Gravate_Como(Ruta("y.hdr").c_str(), error, nullptr)) << error.Texto();
  // In the UTM form ULXMAP to YDIM make one block with three decimals, so ULYMAP, XDIM and YDIM
  // start their lines without the space that leads the other fields. Any change of spacing breaks
  // this comparison.
  EXPECT_EQ(test::Read_File(Ruta("y.hdr")),
            "BYTEORDER      I \r\n LAYOUT        BIL\r\n NROWS          3 \r\n NCOLS          4 \r\n"
            " NBANDS        1\r\n NBITS          16 \r\n ULXMAP       430015.000\r\nULYMAP       4581985.000\r\n"
            "XDIM         30.000\r\nYDIM         30.000\r\n NODATA        -9999 \r\n ");
  EXPECT_EQ(test::Read_File(Ruta("y.dem")), Muestras(4, 3, true, [](int c, int r) { return 1000 + 100 * r + c; }));
  EXPECT_NE(test::Read_File(Ruta("y.prj")).find("Datum         European 1950"), std::string::npos);
  // Saving under a new name also changes the name the grid carries.
  EXPECT_EQ(std::string(d->Fichero.Texto()), Ruta("y.hdr"));

  Tdem l(nullptr, nullptr);
  ASSERT_TRUE(l.Abre(Ruta("y.hdr").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(l.Num_Filas, 3);
  EXPECT_EQ(l.Num_Columnas, 4);
  EXPECT_EQ(l.Esquina_Sup_Izq.x, 430015);
  EXPECT_EQ(l.Esquina_Sup_Izq.y, 4581985);
  EXPECT_EQ(l.Indice_Datum, d->Indice_Datum);
  EXPECT_EQ(l.Dx, 30);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(l.Altura_Celda(c, r, 1), d->Altura_Celda(c, r, 1));

  // UTM cells below a metre cannot be written in this form.
  auto fina = dem_test::Rejilla(4, 3, 430015, 4581985, 0.5, 0.5, [](int, int) { return 1; });
  // The refusal covers cells under one metre in UTM only; the Mercator and geographic forms are
  // not written with this block.
  EXPECT_FALSE(fina->Gravate_Como(Ruta("fina.hdr").c_str(), error, nullptr));
  EXPECT_EQ(error, "Error saving dem: idx<1 or idy<1 (utm proj)");
  EXPECT_FALSE(fina->Gravate_Como(Ruta("fina.asc").c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Unknown dem format for saving: " + Ruta("fina.hdr"));
}

// Same round trip for a projection that is neither UTM nor geographic, where the fractions of the
// corner and the cell must survive the text.
TEST_F(DemFicheros, OtherProjectionsWriteTheirRealsWithEveryDigit) {
  // A corner and a cell size that one decimal would move.
  TProyeccion merc;
  ASSERT_TRUE(merc.Asigna_Nombre("Mercator"));
  auto d = std::make_unique<Tdem>(nullptr, nullptr);
  // The extent goes from lower left to upper right, 4.5 cells wide and 3.5 high. Its upper-left
  // corner, 600000.25 and 4800000.5, is what the file has to give back.
  ASSERT_TRUE(d->Crea_Vacia(merc, 600000.25, 4800000.5 - 3.5 * 12.345, 600000.25 + 4.5 * 12.345, 4800000.5, 12.345,
                            12.345));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) d->Asigna_Altura(c, r, 10 * r + c);
  d->Indice_Datum = 0;
  DString error;
  ASSERT_TRUE(d->Gravate_Como(Ruta("m.hdr").c_str(), error, nullptr)) << error.Texto();
  const std::string hdr = test::Read_File(Ruta("m.hdr"));
  std::istringstream lineas(hdr);
  std::string linea;
  // The first line is checked apart because no separator comes before it.
  std::getline(lineas, linea);
  EXPECT_EQ(linea.rfind("BYTEORDER      I ", 0), 0u);
  // Unlike the UTM block, here ULYMAP, XDIM and YDIM are pieces of their own and so start with a
  // space too.
  while (std::getline(lineas, linea))
    if (!linea.empty()) EXPECT_EQ(linea[0], ' ') << linea;  // each piece is followed by the separator
  Tdem l(nullptr, nullptr);
  ASSERT_TRUE(l.Abre(Ruta("m.hdr").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(l.Proyeccion.Tipo(), merc.Tipo());
  // Exact equality: with one decimal the cell would come back as 12.3, and the corner's .25 would
  // be lost as well.
  EXPECT_EQ(l.Dx, 12.345);
  EXPECT_EQ(l.Dy, 12.345);
  EXPECT_EQ(l.Esquina_Sup_Izq.x, 600000.25);
  EXPECT_EQ(l.Esquina_Sup_Izq.y, 4800000.5);
  EXPECT_EQ(l.Altura_Celda(3, 2, 1), 23);
}

// The zdem text is the HDR part, a line with a bar, and the PRJ part. The test builds it, reads it
// back without any samples, and then feeds damaged versions of it.
TEST_F(DemFicheros, ZdemHeaderTextAndItsChecks) {
  auto d = dem_test::Rejilla(4, 3, 430015, 4581985, 30, 30, [](int c, int r) { return 1000 + 100 * r + c; });
  d->Indice_Datum = 0;
  DString texto, error;
  ASSERT_TRUE(d->Texto_Zdem(texto, error)) << error.Texto();
  const std::string t(texto.Texto());
  const size_t barra = t.find("\r\n|\r\n");
  ASSERT_NE(barra, std::string::npos);
  EXPECT_EQ(t.rfind("BYTEORDER      I \r\n LAYOUT        BIL", 0), 0u);
  EXPECT_LT(t.find("NODATA"), barra);
  // The separator takes five characters, so the projection begins after one more.
  EXPECT_EQ(t.find("Projection    UTM", barra), barra + 6);

  Tdem l(nullptr, nullptr);
  // The 4 and 3 are the columns and rows of the image the text belongs to, and they must match
  // NCOLS and NROWS.
  ASSERT_TRUE(l.Interpreta_Texto_Zdem(t.c_str(), 4, 3, error)) << error.Texto();
  EXPECT_EQ(l.Num_Columnas, 4);
  EXPECT_EQ(l.Esquina_Sup_Izq.x, 430015);
  EXPECT_EQ(l.Proyeccion.Tipo(), 0);
  // Only the header was interpreted, so no sample bytes are counted.
  EXPECT_EQ(l.Tam_Datos, 0);
  EXPECT_NEAR(l.Rect_XY.xIzq, 430015, 1e-3);
  EXPECT_NEAR(l.Rect_XY.ySup, 4581985, 1e-3);
  // A header that does not describe its image is refused.
  Tdem m(nullptr, nullptr);
  // The image has two rows while the text says three.
  EXPECT_FALSE(m.Interpreta_Texto_Zdem(t.c_str(), 4, 2, error));
  EXPECT_EQ(error, Idioma_Relieves.Texto(65));
  // Emptied so that the check after the next call proves that this call wrote a message, and not
  // the one before.
  error = "";
  EXPECT_FALSE(m.Interpreta_Texto_Zdem("|Projection    UTM\r\n", 4, 3, error));
  EXPECT_FALSE(error.Es_Vacia());
  // Cut just before the bar, the text has a complete header but no projection part.
  EXPECT_FALSE(m.Interpreta_Texto_Zdem(t.substr(0, barra).c_str(), 4, 3, error));

  // Only 16-bit grids in memory go to zdem; the name takes the extension first.
  d->Bytes_Muestra = 4;
  EXPECT_FALSE(d->Gravate_Como(Ruta("z.zdem").c_str(), error, nullptr));
  EXPECT_EQ(error, "Sorry, this dem cannot be saved as zdem: only dems with 16 bits can be saved as zdem");
  // The name was already changed, with its extension in capitals, although nothing was saved.
  EXPECT_EQ(std::string(d->Fichero.Texto()), Ruta("z.ZDEM"));
  Tdem vacia(nullptr, nullptr);
  // A grid with no samples is refused with a message of its own.
  EXPECT_FALSE(vacia.Gravate_Como(Ruta("v.zdem").c_str(), error, nullptr));
  EXPECT_EQ(error, "This DEM cannot be saved. ");
}

// Asks gdallocationinfo for the value at the coordinates where this reader places each sample, so
// a shift in position or a wrong byte order shows against an independent program.
TEST_F(DemFicheros, GdalReadsTheSameSamplesAtTheSamePositions) {
  if (!dem_test::Hay_Herramienta("gdallocationinfo")) GTEST_SKIP() << "gdallocationinfo is not installed";
  // The fixture (UTM, Intel) and a Motorola geographic grid, both without EXT, BLW or a GTOPO30 name.
  for (const char* ext : {"hdr", "bil", "prj"})
    fs::copy_file(test::Fixture(std::string("terrain/ed50_utm31.") + ext), Ruta(std::string("utm.") + ext));
  // The cell is twice as wide as high and the grid is not square, so swapped axes would be
  // noticed. The steps 0.125 and 0.0625 are exact in binary, which keeps the positions exact.
  Escribe("geo.hdr", Hdr("M", 5, 7, "ULXMAP 2.25\nULYMAP 41.75\nXDIM 0.125\nYDIM 0.0625\nNODATA -9999\n"));
  Escribe("geo.bil", Muestras(7, 5, false, Altura));
  Escribe("geo.prj", kPrjGeo);
  for (const char* n : {"utm", "geo"}) {
    SCOPED_TRACE(n);
    Tdem d(nullptr, nullptr);
    DString error;
    ASSERT_TRUE(d.Abre(Ruta(std::string(n) + ".hdr").c_str(), error, nullptr)) << error.Texto();
    std::string posiciones;
    // Filled in the same order as `posiciones`; the answers are matched to it by order alone.
    std::vector<double> esperadas;
    for (int r = 0; r < d.Num_Filas; ++r)
      for (int c = 0; c < d.Num_Columnas; c += 2) {
        // ULXMAP and ULYMAP give the centre of the first sample, so no half cell is added. For
        // geo, column 2 of row 1 is at 2.5, 41.6875 and holds 312.
        const double x = d.Esquina_Sup_Izq.x + c * d.Dx, y = d.Esquina_Sup_Izq.y - r * d.Dy;
        char b[80];
        std::snprintf(b, sizeof b, "%.10f %.10f\n", x, y);
        posiciones += b;
        esperadas.push_back(d.Altura_Celda(c, r, 1));
        // Only the geographic grid can be asked directly: its file coordinates are already WGS 84
        // degrees, while the other holds ED50 metres.
        if (std::string(n) == "geo") EXPECT_EQ(d.Altura_Coord(TPuntoCoord(x, y), 0, -1), esperadas.back());
      }
    Escribe("pos.txt", posiciones);
    std::istringstream salida(
        dem_test::Ejecuta("gdallocationinfo -valonly -geoloc " + Ruta(std::string(n) + ".bil") + " < " + Ruta("pos.txt")));
    for (double e : esperadas) {
      // If the output ends early the extraction leaves this value untouched, and it matches no
      // sample, so a missing answer fails.
      double v = 1e9;
      salida >> v;
      EXPECT_EQ(v, e);
    }
  }
}

// One grid as gdal_translate writes it in Int16, Int32 and Float32, in its
// own byte order and swapped to BYTEORDER M: every cell as GDAL reads it.
TEST_F(DemFicheros, IntegerAndFloatSamplesInBothByteOrdersReadAsGdalReadsThem) {
  if (!dem_test::Hay_Herramienta("gdallocationinfo") || !dem_test::Hay_Herramienta("gdal_translate"))
    GTEST_SKIP() << "gdal-bin is not installed";
  // Fractions and values above 32767 do not survive every sample type, so the expected numbers are
  // taken from GDAL's reading of each file and not from this text.
  Escribe("origen.asc",
          "ncols 4\nnrows 3\nxllcorner 2.0\nyllcorner 41.0\ncellsize 0.25\n"
          "1000 -50.25 40000.5 0\n8848 1.5 -432 123456\n7 2500.75 -1 65535\n");
  std::string posiciones;
  // Without -geoloc gdallocationinfo takes column and row, in that order.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) posiciones += std::to_string(c) + " " + std::to_string(r) + "\n";
  Escribe("pixeles.txt", posiciones);
  // `bytes` must be the width of `tipo`, because the byte swap below goes by it.
  struct Caso {
    const char* tipo;
    int bytes;
  } casos[] = {{"Int16", 2}, {"Int32", 4}, {"Float32", 4}};
  for (const Caso& c : casos) {
    const std::string i = std::string("i_") + c.tipo, m = std::string("m_") + c.tipo;
    // The output is exactly "ok" only if gdal_translate succeeded and printed nothing.
    ASSERT_EQ(dem_test::Ejecuta("gdal_translate -q -ot " + std::string(c.tipo) + " -of EHdr " + Ruta("origen.asc") + " " +
                                Ruta(i + ".bil") + " && echo ok"),
              "ok\n");
    // The Motorola copy: the header says M and every sample is turned round.
    std::string hdr = test::Read_File(Ruta(i + ".hdr"));
    const size_t p = hdr.find("BYTEORDER      I");
    ASSERT_NE(p, std::string::npos) << hdr;
    // BYTEORDER and its six spaces take 15 characters, so this is the position of the I.
    hdr[p + 15] = 'M';
    Escribe(m + ".hdr", hdr);
    std::string bil = test::Read_File(Ruta(i + ".bil"));
    // Reverses each sample by itself, not the whole file, so the order of the cells stays the
    // same. 1000 as Int16 goes from E8 03 to 03 E8.
    for (size_t k = 0; k + size_t(c.bytes) <= bil.size(); k += size_t(c.bytes))
      std::reverse(bil.begin() + std::ptrdiff_t(k), bil.begin() + std::ptrdiff_t(k) + c.bytes);
    Escribe(m + ".bil", bil);
    for (const std::string& n : {i, m}) {
      SCOPED_TRACE(n);
      // Abre refuses a header with no PRJ beside it, so both copies get one.
      Escribe(n + ".prj", kPrjGeo);
      Tdem d(nullptr, nullptr);
      DString error;
      ASSERT_TRUE(d.Abre(Ruta(n + ".hdr").c_str(), error, nullptr)) << error.Texto();
      // These stop the test before the loops below read cells of a grid with another size.
      ASSERT_EQ(d.Num_Filas, 3);
      ASSERT_EQ(d.Num_Columnas, 4);
      std::istringstream gdal(dem_test::Ejecuta("gdallocationinfo -valonly " + Ruta(n + ".bil") + " < " + Ruta("pixeles.txt")));
      for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 4; ++col) {
          double v = 1e9;
          gdal >> v;
          EXPECT_EQ(d.Altura_Celda(col, r, 1), v) << "cell " << col << "," << r;
        }
      // Fixed values besides the comparison with GDAL. 123456 fits only the 32-bit types and
      // -50.25 keeps its fraction only as Float32, hence the conditions on the next two.
      EXPECT_EQ(d.Altura_Celda(0, 0, 1), 1000.0);
      if (std::string(c.tipo) != "Int16") EXPECT_EQ(d.Altura_Celda(3, 1, 1), 123456.0);
      if (std::string(c.tipo) == "Float32") EXPECT_EQ(d.Altura_Celda(1, 0, 1), -50.25);
    }
  }
}

}  // namespace
