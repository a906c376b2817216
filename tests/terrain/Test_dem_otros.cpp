// Other elevation files: Arc/Info ASCII grids as GDAL and other tools write
// them (and damaged ones), the import that asks for a projection, the fixed
// text grid, USGS files, the point list and the map-index record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Dem.h"
#include "Dem_util.h"
#include "Fichero_idioma.h"
#include "Fichero_qor_datos.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Proy_nacionales.h"
#include "Proy_utm.h"

namespace {

// Gives each test its own folder and a UTM projection of zone 31, the one most reads here are
// handed because the ASCII grids name none.
class DemOtros : public ::testing::Test {
 protected:
  void SetUp() override {
    dem_test::Carga_Entorno();
    dem_test::Utm31(utm);
  }
  // Returns the full path, ready to be passed to a reader. Writing the same name again replaces
  // the text, which the table tests rely on.
  std::string Escribe(const std::string& nombre, const std::string& texto) {
    test::Write_File(dir.File(nombre), texto);
    return dir.File(nombre);
  }
  test::Temp_Dir dir;
  TProyeccion utm;
};

// As gdal_translate -of AAIGrid writes a grid with voids.
const char* kGdal =
    "ncols        4\n"
    "nrows        3\n"
    "xllcorner    430000.000000000000\n"
    "yllcorner    4581900.000000000000\n"
    "cellsize     30.000000000000\n"
    "NODATA_value  -9999\n"
    " 1000 1001 1002 1003\n"
    " 1100 1101 -9999 1103\n"
    " 1200 1201 1202 1203\n";

// The import takes two calls. The first, without a projection, succeeds but only reports that one
// is needed and gives the extent; the second, with a projection and a datum index, loads the
// samples.
TEST_F(DemOtros, AsciiGridAsGdalWritesItAsksForAProjectionAndThenReadsEveryField) {
  const std::string f = Escribe("gdal.asc", kGdal);
  Tdem d(nullptr, nullptr);
  bool necesita = false;
  DString error;
  ASSERT_TRUE(d.Importa(f.c_str(), necesita, error, nullptr, -1, nullptr)) << error.Texto();
  // Asking is not a failure: the call returned true, and the caller must look at this flag before
  // using the samples.
  EXPECT_TRUE(necesita);
  EXPECT_EQ(d.Datos, nullptr);
  EXPECT_EQ(d.Rect_XY.xIzq, 430000);
  // The lowest row plus two steps: 4581900 + 2 * 30. Three rows of samples are only two steps
  // apart.
  EXPECT_EQ(d.Rect_XY.ySup, 4581960);
  // Given one, the samples are read.
  ASSERT_TRUE(d.Importa(f.c_str(), necesita, error, &utm, 0, nullptr)) << error.Texto();
  EXPECT_FALSE(necesita);
  EXPECT_EQ(d.Num_Columnas, 4);
  EXPECT_EQ(d.Num_Filas, 3);
  EXPECT_EQ(d.Dx, 30);
  EXPECT_EQ(d.Dy, 30);
  EXPECT_EQ(d.Bytes_Muestra, 2);
  EXPECT_EQ(d.Bytes_Fila, 8);
  // Whole numbers are held in 2 bytes, so a row takes 4 * 2 = 8 bytes and the three rows 24.
  EXPECT_EQ(d.Tam_Datos, 24);
  EXPECT_EQ(d.Orden_Intel, 1);
  EXPECT_EQ(d.Sin_Datos, -9999);
  // The datum index handed to the second call, since the file names no datum.
  EXPECT_EQ(d.Indice_Datum, 0);
  EXPECT_EQ(d.Proyeccion.Tipo(), TProyeccionUTM::Numero_Proyeccion);
  EXPECT_EQ(d.Rect_Coord_Fichero.Esquina1.Zona.Numero, 31);
  // The lower-left value is taken as the lower-left sample itself.
  EXPECT_EQ(d.Esquina_Sup_Izq.x, 430000);
  EXPECT_EQ(d.Esquina_Sup_Izq.y, 4581960);
  // Three steps of 30 from the first column: the corners are positions of samples, not outer edges
  // of cells.
  EXPECT_EQ(d.Esquina_Inf_Der.x, 430090);
  EXPECT_EQ(d.Esquina_Inf_Der.y, 4581900);
  const int esperadas[3][4] = {{1000, 1001, 1002, 1003}, {1100, 1101, -9999, 1103}, {1200, 1201, 1202, 1203}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.Altura_Celda(c, r, 1), esperadas[r][c]) << c << "," << r;
  // One step east and one south of the upper-left sample, so exactly on cell (1, 1), where
  // interpolation must return the sample itself.
  EXPECT_NEAR(d.Altura_XY(vector2D(430030, 4581930), 0, -1, 1), 1101, 1e-3);
}

TEST_F(DemOtros, AsciiGridsOfOtherToolsAndTheirSampleTypes) {
  struct Caso {
    const char* nombre;
    std::string texto;
    int bytes;
    double dx, dy, x0_ultima, primera;
  };
  // The values decide the sample size: a decimal such as 12.5 makes all samples 4 bytes wide,
  // while signs and whole exponents such as 1e2 still fit the 2-byte form. Keywords are accepted
  // in either case, with blanks or tabs between fields.
  const Caso casos[] = {
      {"centre, decimals, CRLF",
       "NCOLS 3\r\nNROWS 2\r\nXLLCENTER 1000\r\nYLLCENTER 2000\r\nCELLSIZE 10\r\nNODATA_VALUE -9999.0\r\n"
       "12.5 13 14\r\n15 16 17\r\n",
       4, 10, 10, 1000, 12.5},
      {"x and y cell sizes, tabs", "ncols\t3\nnrows\t2\nxllcenter\t1000\nyllcenter\t2000\nxcellsize\t10\n"
                                  "ycellsize\t20\nnodata_value\t-1\n7\t8\t9\n10\t11\t12\n",
       2, 10, 20, 1000, 7},
      {"no NODATA line, as GDAL writes a grid without voids",
       "ncols 3\nnrows 2\nxllcorner 1000\nyllcorner 2000\ncellsize 10\n 1 2 3\n 4 5 6\n", 2, 10, 10, 1000, 1},
      {"integers with a sign and an exponent", "NCOLS 3\nNROWS 2\nXLLCORNER 1000\nYLLCORNER 2000\nCELLSIZE 10\n"
                                               "NODATA_VALUE -9999\n+3 -4 1e2\n4 5 6\n",
       2, 10, 10, 1000, 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = Escribe("g.asc", c.texto);
    Tdem d(nullptr, nullptr);
    // Starts as true so that the read has to clear it.
    bool necesita = true;
    DString error;
    ASSERT_TRUE(d.Lee_Grid_Ascii(f.c_str(), necesita, error, &utm, 0, nullptr)) << error.Texto();
    EXPECT_FALSE(necesita);
    EXPECT_EQ(d.Bytes_Muestra, c.bytes);
    EXPECT_EQ(d.Dx, c.dx);
    EXPECT_EQ(d.Dy, c.dy);
    EXPECT_NEAR(d.Celda_a_XY(0, 1).x, c.x0_ultima, 1e-3);  // first sample of the last row
    // 2000 is the last row's position for the corner and the centre keywords alike: the reader
    // makes no half-cell shift between them.
    EXPECT_NEAR(d.Celda_a_XY(0, 1).y, 2000, 1e-3);
    EXPECT_EQ(d.Altura_Celda(0, 0, 1), c.primera);
    // The last value of each text: 17 for the decimals, 12 for the grid that starts with 7, and 6
    // for the other two.
    EXPECT_EQ(d.Altura_Celda(2, 1, 1), c.bytes == 4 ? 17 : (c.primera == 7 ? 12 : 6));
  }
}

// A grid whose values stop before its header's count (a download cut short)
// or hold a word that is no number is refused: no value is taken for 0.
TEST_F(DemOtros, AnAsciiGridWithValuesMissingOrUnreadableIsRefused) {
  // Announces 4 * 3 = 12 values, the total that the messages below quote.
  const std::string cabecera = "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 10\nNODATA_value -9999\n";
  struct Caso {
    const char* nombre;
    std::string valores, error;
  };
  // The messages count the values really read, so two full rows and two more make 10. Row and
  // column in the message start at 1: the page begins where the first value of the second row
  // should be.
  const Caso casos[] = {
      {"two rows of three", "100 110 120 130\n200 210 220 230\n",
       "ends after 8 of the 12 values its header announces: it may have been cut short."},
      {"cut in a row", "100 110 120 130\n200 210 220 230\n300 310",
       "ends after 10 of the 12 values its header announces: it may have been cut short."},
      {"cut, then blanks", "100 110 120 130\n200 210 220 230\n300 310 320 \n\n  \n",
       "ends after 11 of the 12 values its header announces: it may have been cut short."},
      {"a page in place of values", "100 110 120 130\n<html> <body>gone</body></html>\n",
       "holds a value that is no number at row 2, column 1."},
      {"floats cut", "1.5 110 120 130\n200 210 220 230\n300\n",
       "ends after 9 of the 12 values its header announces: it may have been cut short."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Long enough to pass the size check: blanks and line ends read as nothing.
    const std::string f = Escribe("cortado.asc", cabecera + c.valores + std::string(40, ' '));
    Tdem d(nullptr, nullptr);
    bool necesita = false;
    DString error;
    EXPECT_FALSE(d.Lee_Grid_Ascii(f.c_str(), necesita, error, &utm, 0, nullptr));
    EXPECT_EQ(std::string(error.Texto()), "The grid " + f + " " + c.error);
    // The rows read before the fault are not kept, unlike after a cancel.
    EXPECT_EQ(d.Datos, nullptr);
  }
  // Whole, the same grid reads.
  const std::string f = Escribe("entero.asc", cabecera + "100 110 120 130\n200 210 220 230\n300 310 320 330\n");
  Tdem d(nullptr, nullptr);
  bool necesita = false;
  DString error;
  ASSERT_TRUE(d.Lee_Grid_Ascii(f.c_str(), necesita, error, &utm, 0, nullptr)) << error.Texto();
  // The last of the twelve values, so the count check does not refuse a grid that is just
  // complete.
  EXPECT_EQ(d.Altura_Celda(3, 2, 1), 330);
}

TEST_F(DemOtros, DamagedAsciiGridsAreRefusedBeforeAnythingIsAllocated) {
  // A sound rest of a 2 by 2 grid, so that what precedes it is the only reason for refusal.
  const std::string cola = "xllcorner 0\nyllcorner 0\ncellsize 10\nNODATA_value -9999\n1 2\n3 4\n";
  struct Caso {
    const char* nombre;
    std::string texto, error;
  };
  // 100000 by 100000 asks for ten thousand million samples from a file of 89 bytes, and
  // 99999999999 does not even fit a 32-bit count. Both must be caught by comparing with the file's
  // size or range before memory is asked for.
  const Caso casos[] = {
      {"3DEM", "ncols 2\nnrows 2\n3DEM 1\n" + cola, "Senderix cannot import this DEM format. (3DEM)"},
      {"GDAL's non-square cells", "ncols 2\nnrows 2\ndx 10\ndy 20\n" + cola, "Unknown line: dx 10"},
      {"three fields", "ncols 2 2\nnrows 2\n" + cola, "This file seems not to be a TXT Arcview DEM"},
      {"one field", "ncols\nnrows 2\n" + cola, "This file seems not to be a TXT Arcview DEM"},
      {"no columns", "ncols 0\nnrows 2\n" + cola, "This file seems not to be a TXT Arcview DEM"},
      {"negative rows", "ncols 2\nnrows -2\n" + cola, "This file seems not to be a TXT Arcview DEM"},
      {"more samples than bytes", "ncols 100000\nnrows 100000\n" + cola, "This file seems not to be a TXT Arcview DEM"},
      {"absurd counts", "ncols 99999999999\nnrows 99999999999\n" + cola, "This file seems not to be a TXT Arcview DEM"},
      {"NODATA before the counts", "NODATA_value -9999\nncols 2\nnrows 2\n1 2\n3 4\n",
       "This file seems not to be a TXT Arcview DEM"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = Escribe("m.asc", c.texto);
    Tdem d(nullptr, nullptr);
    bool necesita = false;
    DString error;
    EXPECT_FALSE(d.Lee_Grid_Ascii(f.c_str(), necesita, error, &utm, 0, nullptr));
    EXPECT_EQ(std::string(error.Texto()), c.error);
    EXPECT_EQ(d.Datos, nullptr);
  }
  Tdem d(nullptr, nullptr);
  bool necesita = false;
  DString error;
  EXPECT_FALSE(d.Importa(dir.File("falta.asc").c_str(), necesita, error, &utm, 0, nullptr));
  // A missing file gets the general message with its path, not the one about the format.
  EXPECT_EQ(error, Formatea_Idioma(Idioma_DorodEDE.Texto(50), dir.File("falta.asc").c_str()));
}

// Cancels once a number of rows has been read.
class Cancela_Lectura_En_Fila : public TMonitorProc {
 public:
  explicit Cancela_Lectura_En_Fila(int fila) : fila_(fila) {}
  // Relies on the reader storing its row in Posicion before it calls this; the cancel is then seen
  // at that same row.
  void Refresca() override {
    if (Posicion >= fila_) Cancela();
  }

 private:
  int fila_;
};

TEST_F(DemOtros, AsciiSamplesInFeetBecomeMetresAndACancelStopsTheRead) {
  const std::string f = Escribe("pies.asc", "ncols 2\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 10\n"
                                            "NODATA_value -9999\n100 -9999\n1000 10\n7 8\n");
  TProyeccion pies;
  dem_test::Utm31(pies);
  // With this unit 100 becomes 30.48 m and 1000 becomes 304.8 m. The void value must be recognised
  // before the conversion, or it would turn into an ordinary depth.
  pies.Unidad_Z = 14;
  Tdem d(nullptr, nullptr);
  bool necesita = false;
  DString error;
  ASSERT_TRUE(d.Lee_Grid_Ascii(f.c_str(), necesita, error, &pies, 0, nullptr)) << error.Texto();
  EXPECT_EQ(d.Altura_Celda(0, 0, 1), 30);      // 30.48 truncated
  EXPECT_EQ(d.Altura_Celda(1, 0, 1), -9999);   // voids stay voids
  EXPECT_EQ(d.Altura_Celda(0, 1, 1), 304);

  // Stops at position 2 of 3, when the rows 0 and 1 are in and the last is not.
  Cancela_Lectura_En_Fila m(2);
  Tdem c(nullptr, nullptr);
  // Read with the projection in metres, so the 1000 checked below is the file's own number.
  EXPECT_FALSE(c.Lee_Grid_Ascii(f.c_str(), necesita, error, &utm, 0, &m));
  EXPECT_EQ(m.Total, 3);
  EXPECT_EQ(m.Posicion, 2);
  EXPECT_EQ(c.Altura_Celda(0, 1, 1), 1000);  // what was read stays
}

TEST_F(DemOtros, GdalReadsAsciiGridsAtTheSamePlacesByPositionOrByCell) {
  if (!dem_test::Hay_Herramienta("gdallocationinfo")) GTEST_SKIP() << "gdallocationinfo is not installed";
  // XLLCENTER: the Part's positions and GDAL's agree, compared by position.
  std::string centro = "ncols 5\nnrows 4\nxllcenter 430015\nyllcenter 4581895\ncellsize 30\nNODATA_value -9999\n";
  // With fewer than ten columns, 500 + 10 * r + c is different in every cell, so a value read from
  // the wrong place cannot match by chance.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) centro += std::to_string(500 + 10 * r + c) + " ";
    centro += "\n";
  }
  // XLLCORNER as GDAL writes it: GDAL puts the samples half a cell north-east
  // of where the Part does, so the two are compared by cell.
  const std::string esquina = kGdal;
  for (const auto& [nombre, texto, por_posicion] :
       {std::tuple{"centro.asc", centro, true}, std::tuple{"esquina.asc", esquina, false}}) {
    SCOPED_TRACE(nombre);
    const std::string f = Escribe(nombre, texto);
    Tdem d(nullptr, nullptr);
    bool necesita = false;
    DString error;
    ASSERT_TRUE(d.Lee_Grid_Ascii(f.c_str(), necesita, error, &utm, 0, nullptr)) << error.Texto();
    std::string pedidos;
    // Kept in the order of the request lines, as GDAL's answers are matched to them by order
    // alone.
    std::vector<double> esperadas;
    for (int r = 0; r < d.Num_Filas; ++r)
      for (int c = 0; c < d.Num_Columnas; ++c) {
        const vector2D p = d.Celda_a_XY(c, r);
        char b[80];
        if (por_posicion)
          std::snprintf(b, sizeof b, "%.6f %.6f\n", p.x, p.y);
        else
          std::snprintf(b, sizeof b, "%d %d\n", c, r);
        pedidos += b;
        // By position, the height goes through the interpolation at the sample's own place; by
        // cell, the sample is taken directly, voids included.
        esperadas.push_back(por_posicion ? d.Altura_XY(p, 0, -1, 1) : d.Altura_Celda(c, r, 1));
      }
    test::Write_File(dir.File("pedidos.txt"), pedidos);
    // Without -geoloc the two numbers of each line are taken as column and row.
    std::istringstream salida(dem_test::Ejecuta("gdallocationinfo -valonly " + std::string(por_posicion ? "-geoloc " : "") +
                                                f + " < " + dir.File("pedidos.txt")));
    for (double e : esperadas) {
      // If the output has run out, the extraction leaves this value untouched and the comparison
      // fails.
      double v = 1e9;
      salida >> v;
      EXPECT_NEAR(v, e, 1e-6);
    }
  }
}

TEST_F(DemOtros, FixedTextGridStartsWithItsSouthernRowInTheSwissGrid) {
  std::string t;
  // Each number holds its file row and column. Lines break after ten values, so a row of 71
  // spreads over eight lines and the reader has to count values, not lines.
  for (int fila = 0; fila < 49; ++fila) {
    for (int c = 0; c < 71; ++c) t += std::to_string(fila * 100 + c) + (c % 10 == 9 ? "\n" : " ");
    t += "\n";
  }
  // The last line holds the limits in hundreds of metres: 6000 to 6175 east and 1900 to 2020
  // north. With 250 m steps, 17500 / 250 + 1 = 71 columns and 12000 / 250 + 1 = 49 rows.
  t += "0 0 0 0 6000 6175 1900 2020 0 0\n";
  const std::string f = Escribe("mapa.dat", t);
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Lee_Cabecera(f.c_str(), error)) << error.Texto();  // samples are always read
  EXPECT_EQ(d.Num_Columnas, 71);
  EXPECT_EQ(d.Num_Filas, 49);
  // 71 * 49 samples of 2 bytes.
  EXPECT_EQ(d.Tam_Datos, 6958);
  EXPECT_EQ(d.Bytes_Fila, 142);
  EXPECT_EQ(d.Dx, 250);
  EXPECT_EQ(d.Indice_Datum, -1);
  EXPECT_EQ(d.Proyeccion.Tipo(), TProyeccionSuiza::Numero_Proyeccion);
  EXPECT_EQ(d.Esquina_Sup_Izq.x, 600000);
  EXPECT_EQ(d.Esquina_Sup_Izq.y, 202000);
  EXPECT_EQ(d.Esquina_Inf_Der.x, 617500);
  EXPECT_EQ(d.Esquina_Inf_Der.y, 190000);
  EXPECT_EQ(d.Altura_Celda(0, 48, 1), 0);     // the first file row is the bottom row
  EXPECT_EQ(d.Altura_Celda(5, 0, 1), 4805);   // the last one the top row
  // Row 47 is the second from the bottom, hence file row 1: 1 * 100 + 70.
  EXPECT_EQ(d.Altura_Celda(70, 47, 1), 170);
}

TEST_F(DemOtros, UsgsFilesAreRecognisedAndRefused) {
  // Blanks alone carry no mark of the format, so it is the name that identifies the file.
  const std::string f = Escribe("x.usgs", std::string(2000, ' '));
  Tdem d(nullptr, nullptr);
  DString error;
  EXPECT_FALSE(d.Abre(f.c_str(), error, nullptr));
  EXPECT_EQ(error, "Senderix cannot open USGS dems");
  // The missing file is reported as such even though the format would be refused anyway; the
  // extension is in capitals here.
  EXPECT_FALSE(d.Abre(dir.File("falta.USGS").c_str(), error, nullptr));
  EXPECT_EQ(error, Formatea_Idioma(Idioma_DorodEDE.Texto(50), dir.File("falta.USGS").c_str()));
}

TEST_F(DemOtros, PointListSkipsLowCellsAndNumbersWithoutGaps) {
  // The heights sit on both sides of the limit: -776 at cell (0, 0) is written and -777 beside it
  // is left out, as is the void in the last cell.
  auto d = dem_test::Rejilla(3, 2, 430000, 4581960, 30, 30, [](int c, int r) {
    if (c == 1 && r == 0) return -777.0;
    if (c == 2 && r == 1) return -9999.0;
    return 100.0 * r + c - 776;
  });
  // The export takes its projection and datum from these globals, which are set back at the end so
  // that later tests do not inherit them.
  Proyeccion_Exportacion.Copia(&utm);
  Datum_Exportacion = 0;
  DString error;
  ASSERT_TRUE(d->Gravate_Como(dir.File("puntos.txt").c_str(), error, nullptr)) << error.Texto();
  // Numbers count the points written, not the cells: cell (2, 0) is the third cell but point 2.
  // Rows go from north to south.
  EXPECT_EQ(test::Read_File(dir.File("puntos.txt")),
            "1  430000.000  4581960.000  -776.000  0\r\n"
            "2  430060.000  4581960.000  -774.000  0\r\n"
            "3  430000.000  4581930.000  -676.000  0\r\n"
            "4  430030.000  4581930.000  -675.000  0\r\n");
  Cancela_Lectura_En_Fila m(1);
  EXPECT_FALSE(d->Gravate_Como(dir.File("otra.txt").c_str(), error, &m));
  EXPECT_EQ(error, "Canceled!");
  // A cancelled export must not leave a partial list behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("otra.txt")));
  Proyeccion_Exportacion.Borra_Proyeccion();
  Datum_Exportacion = -1;
}

// Checks the bytes of the record one by one as well as the round trip, because an index file
// written earlier has to stay readable.
TEST_F(DemOtros, MapIndexRecordRoundTripAndDamagedRecords) {
  auto d = dem_test::Rejilla(4, 3, 430015, 4581985, 30, 30, [](int, int) { return 1; });
  d->Indice_Datum = geo_test::Indice("European 1950");
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 100);
  ASSERT_TRUE(d->Graba_Cabecera_Binaria(f));
  int32_t n = 0;
  char* bytes = f.Extrae_Datos(n);
  // Copied with its length, as the record holds zero bytes, and before the buffer is freed, which
  // is up to the caller.
  const std::string registro(bytes, size_t(n));
  std::free(bytes);
  int32_t cabeza[3];
  std::memcpy(cabeza, registro.data(), 12);
  EXPECT_EQ(cabeza[0], 1);
  EXPECT_EQ(cabeza[1], 3);
  EXPECT_EQ(cabeza[2], 4);
  double reales[6];
  // The six doubles follow the three 4-byte counts directly, at offset 12 with no padding; memcpy
  // copes with that alignment. The last four are the west, south, east and north limits.
  std::memcpy(reales, registro.data() + 12, 48);
  EXPECT_EQ(reales[0], 30);
  EXPECT_EQ(reales[2], 430015);
  EXPECT_EQ(reales[3], 4581925);
  EXPECT_EQ(reales[4], 430105);
  EXPECT_EQ(reales[5], 4581985);
  const std::string datum = "European 1950";
  // The record ends with the datum: a 2-byte length, low byte first (13), then the 13 letters and
  // a zero byte that the length leaves out.
  EXPECT_EQ(registro.substr(registro.size() - datum.size() - 3),
            std::string("\x0D\x00", 2) + datum + std::string(1, '\0'));

  // The reader is given a pointer into this string, so the string has to outlive it.
  std::string copia = registro;
  TFicheroQORdatos l(MODO_LEER | MODO_BINARIO, copia.data(), int32_t(copia.size()));
  Tdem g(nullptr, nullptr);
  ASSERT_TRUE(g.Lee_Cabecera_Binaria(l));
  EXPECT_EQ(g.Num_Filas, 3);
  EXPECT_EQ(g.Num_Columnas, 4);
  EXPECT_EQ(g.Dx, 30);
  EXPECT_EQ(g.Indice_Datum, d->Indice_Datum);
  EXPECT_EQ(g.Proyeccion.Tipo(), TProyeccionUTM::Numero_Proyeccion);
  EXPECT_EQ(g.Rect_Coord_Fichero.Esquina2.Zona.Numero, 31);
  EXPECT_EQ(g.Esquina_Sup_Izq.x, 430015);
  EXPECT_EQ(g.Esquina_Sup_Izq.y, 4581985);
  // Three steps of 30 m between the first and the last sample, not four cells.
  EXPECT_NEAR(g.Rect_XY.xDer - g.Rect_XY.xIzq, 90, 0.01);
  EXPECT_EQ(g.Datos, nullptr);

  // An unknown datum, and every truncation of the record.
  std::string otro = registro;
  // The wrong name has the same 13 letters, so the length stays right and only the lookup of the
  // datum can fail.
  otro.replace(otro.size() - datum.size() - 1, datum.size(), "Europian 1950");
  TFicheroQORdatos lo(MODO_LEER | MODO_BINARIO, otro.data(), int32_t(otro.size()));
  Tdem h(nullptr, nullptr);
  EXPECT_FALSE(h.Lee_Cabecera_Binaria(lo));
  // Cuts from an empty record upwards in steps of 5 bytes, so they fall within the counts, the
  // doubles and the datum name; each one must be refused, not read as zeros.
  for (size_t corte = 0; corte < registro.size(); corte += 5) {
    std::string trozo = registro.substr(0, corte);
    TFicheroQORdatos lt(MODO_LEER | MODO_BINARIO, trozo.data(), int32_t(trozo.size()));
    Tdem t(nullptr, nullptr);
    EXPECT_FALSE(t.Lee_Cabecera_Binaria(lt)) << corte;
  }
}

}  // namespace
