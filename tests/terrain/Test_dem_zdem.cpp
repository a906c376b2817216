// zdem files: a BIL grid saved as zdem becomes paged and answers the same
// elevations from the container, the file opens again as a paged grid with a
// picture, its header text is checked, a cancelled save keeps the older file,
// and the DEM set joins grids straight into a zdem.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "Dem.h"
#include "Dem_util.h"
#include "Dib_formato.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Relieve.h"
#include "Rmap.h"

namespace {

namespace fs = std::filesystem;

class DemZdem : public ::testing::Test {
 protected:
  void SetUp() override { dem_test::Carga_Entorno(); }
  test::Temp_Dir dir;
  std::string Ruta(const std::string& nombre) const { return dir.File(nombre); }
};

// 300 x 260 cells: three bands of tile rows and two reduced levels.
constexpr int kColumnas_Zdem = 300, kFilas_Zdem = 260;
int Altura_Zdem(int c, int r) { return 100 + 7 * r + c % 50 - (c > 150 ? 40 : 0); }

// A Motorola UTM grid in ED50, as another program writes it.
void Escribe_Bil_Zdem(const test::Temp_Dir& dir, const std::string& base) {
  test::Write_File(dir.File(base + ".hdr"), "BYTEORDER M\nLAYOUT BIL\nNROWS " + std::to_string(kFilas_Zdem) + "\nNCOLS " +
                                                std::to_string(kColumnas_Zdem) +
                                                "\nNBANDS 1\nNBITS 16\nULXMAP 430015\nULYMAP 4581985\nXDIM 30\n"
                                                "YDIM 30\nNODATA -9999\n");
  test::Write_File(dir.File(base + ".prj"),
                   "Projection    UTM\r\nZone          31\r\nDatum         European 1950\r\nUnits         METERS\r\n");
  test::Write_File(dir.File(base + ".bil"), dem_test::Muestras(kColumnas_Zdem, kFilas_Zdem, false, Altura_Zdem));
}

// Cancels once the position reaches the given value.
class Cancela_En_Zdem : public TMonitorProc {
 public:
  explicit Cancela_En_Zdem(int n) : n_(n) {}
  void Avanza(int32_t n) override {
    TMonitorProc::Avanza(n);
    if (Posicion >= n_) Cancela();
  }

 private:
  int n_;
};

TEST_F(DemZdem, BilSavedAsZdemBecomesPagedAndOpensAgainWithTheSameElevations) {
  Escribe_Bil_Zdem(dir, "x");
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(Ruta("x.hdr").c_str(), error, nullptr)) << error.Texto();
  static constexpr int celdas[][2] = {{0, 0}, {299, 0}, {127, 127}, {128, 128}, {151, 200}, {299, 259}, {0, 259}};
  TPuntoCoord posiciones[std::size(celdas)];
  double alturas_coord[std::size(celdas)];
  for (size_t i = 0; i < std::size(celdas); ++i) {
    ASSERT_TRUE(d.Celda_a_Grados(celdas[i][0], celdas[i][1], posiciones[i]));
    alturas_coord[i] = d.Altura_Coord(posiciones[i], 0, -1);
    ASSERT_GT(alturas_coord[i], 0);
    ASSERT_EQ(d.Altura_Celda(celdas[i][0], celdas[i][1], 1), Altura_Zdem(celdas[i][0], celdas[i][1]));
  }

  ASSERT_TRUE(d.Gravate_Como(Ruta("y.zdem").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(std::string(d.Fichero.Texto()), Ruta("y.ZDEM"));
  EXPECT_TRUE(fs::exists(Ruta("y.ZDEM")));
  EXPECT_TRUE(d.Es_Paginado());
  EXPECT_EQ(d.Datos, nullptr);
  EXPECT_EQ(d.Tam_Datos, 0);
  for (size_t i = 0; i < std::size(celdas); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.Altura_Celda(celdas[i][0], celdas[i][1], 1), Altura_Zdem(celdas[i][0], celdas[i][1]));
    EXPECT_EQ(d.Altura_Coord(posiciones[i], 0, -1), alturas_coord[i]);
  }
  {
    // Rows top-down (Dy > 0): the container's image is -rows high, with the
    // header text and the projection as its extra data.
    TVisorSenderixFormat visor;
    ASSERT_TRUE(visor.Abre(Ruta("y.ZDEM").c_str(), error, true)) << error.Texto();
    EXPECT_EQ(visor.Ancho, kColumnas_Zdem);
    EXPECT_EQ(visor.Alto, -kFilas_Zdem);
    EXPECT_EQ(visor.Bits, 16);
    DString texto;
    ASSERT_TRUE(visor.Lee_Datos_Extra(texto, error)) << error.Texto();
    const std::string t(texto.Texto());
    EXPECT_EQ(t.rfind("BYTEORDER      M", 0), 0u) << t;
    EXPECT_NE(t.find("\r\n|\r\n Projection    UTM"), std::string::npos) << t;
  }
  // A paged grid is not written to other formats, nor again as zdem.
  EXPECT_FALSE(d.Gravate_Como(Ruta("z.hdr").c_str(), error, nullptr));
  EXPECT_EQ(error, "Error: Senderix cannot save a ZDEM to other formats.");
  EXPECT_FALSE(fs::exists(Ruta("z.hdr")));
  EXPECT_FALSE(d.Gravate_Como(Ruta("w.zdem").c_str(), error, nullptr));
  EXPECT_EQ(error, "This DEM cannot be saved. ");

  // The file alone: a paged grid with the header, datum and corners it was saved with.
  Tdem z(nullptr, nullptr);
  ASSERT_TRUE(z.Abre(Ruta("y.ZDEM").c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(z.Es_Paginado());
  EXPECT_EQ(z.Num_Columnas, kColumnas_Zdem);
  EXPECT_EQ(z.Num_Filas, kFilas_Zdem);
  EXPECT_EQ(z.Orden_Intel, 0);
  EXPECT_EQ(z.Dx, 30);
  EXPECT_EQ(z.Indice_Datum, d.Indice_Datum);
  EXPECT_EQ(z.Esquina_Sup_Izq.x, 430015);
  EXPECT_EQ(z.Esquina_Sup_Izq.y, 4581985);
  EXPECT_NEAR(z.Rect_XY.xIzq, d.Rect_XY.xIzq, 1e-6);
  EXPECT_NEAR(z.Rect_XY.ySup, d.Rect_XY.ySup, 1e-6);
  for (size_t i = 0; i < std::size(celdas); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(z.Altura_Celda(celdas[i][0], celdas[i][1], 1), Altura_Zdem(celdas[i][0], celdas[i][1]));
    EXPECT_EQ(z.Altura_Coord(posiciones[i], 0, -1), alturas_coord[i]);
  }
  // Level 2 reads the first reduced level, whose elevations are the finer
  // level's own (never blended like colours): cell (5, 3) is pixel (2, 1) there.
  EXPECT_EQ(z.Altura_Celda(5, 3, 2), Altura_Zdem(4, 2));
  // Its picture is the container, coloured by the grid's filter.
  ASSERT_NE(z.Imagen_Relieve, nullptr);
  EXPECT_TRUE(z.Imagen_Relieve->Es_Imagen_Grande() || !z.Imagen_Relieve->Vacio());
  EXPECT_EQ(z.Imagen_Relieve->Ancho(), kColumnas_Zdem);
  // Coloured by the filter (24 bits of hypsometric colour), not grey: low
  // land is green.
  const TColorIG c = z.Imagen_Relieve->Get_Pixel(10, 10);
  EXPECT_GT(c.GetG(), c.GetB() + 20);
  EXPECT_GT(c.GetG(), c.GetR());

  // Header only: no container kept.
  Tdem h(nullptr, nullptr);
  ASSERT_TRUE(h.Lee_Cabecera(Ruta("y.ZDEM").c_str(), error)) << error.Texto();
  EXPECT_FALSE(h.Es_Paginado());
  EXPECT_EQ(h.Num_Filas, kFilas_Zdem);
  // The header beside a zdem of the same name reads its samples from it.
  fs::copy_file(Ruta("x.hdr"), Ruta("y.hdr"));
  fs::copy_file(Ruta("x.prj"), Ruta("y.prj"));
  Tdem b(nullptr, nullptr);
  ASSERT_TRUE(b.Lee2(Ruta("y.hdr").c_str(), error, true, nullptr)) << error.Texto();
  EXPECT_TRUE(b.Es_Paginado());
  EXPECT_EQ(b.Altura_Celda(151, 200, 1), Altura_Zdem(151, 200));
}

TEST_F(DemZdem, DamagedHeaderTextsFailWithTheParsersText) {
  auto d = dem_test::Rejilla(4, 3, 430015, 4581985, 30, 30, [](int c, int r) { return 1000 + 100 * r + c; });
  d->Indice_Datum = 0;
  DString texto, error;
  ASSERT_TRUE(d->Texto_Zdem(texto, error)) << error.Texto();
  const std::string t(texto.Texto());
  const size_t barra = t.find('|');
  const std::string cabecera = t.substr(0, barra), prj = t.substr(barra + 1);
  struct Caso {
    const char* nombre;
    std::string texto;
    std::string error;
  };
  const Caso casos[] = {
      {"no bar", cabecera, "Damaged zdem header: no elevation header before its projection"},
      {"bar first", "|" + prj, "Damaged zdem header: no elevation header before its projection"},
      {"blank header", "\r\n \r\n|" + prj, "Wrong HDR format, no NROWS or NCOLS defined."},
      {"header line of one field", "NROWS\r\n" + cabecera + "|" + prj, "Error 1 in DEM HDR"},
      {"bad byte order", "BYTEORDER X\r\n" + cabecera.substr(cabecera.find("LAYOUT")) + "|" + prj,
       "Error in BYTEORDER DEM HDR"},
      {"zero cell size", cabecera + "XDIM 0\r\n|" + prj, "Error in dx or dy value"},
      {"unknown datum", cabecera + "|" + prj.substr(0, prj.find("Datum")) + "Datum         Nowhere 1900\r\n",
       std::string(Idioma_DorodEDE.Texto(56))},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    // In the text itself and in a container that carries it.
    Tdem m(nullptr, nullptr);
    error = "";
    EXPECT_FALSE(m.Interpreta_Texto_Zdem(k.texto.c_str(), 4, 3, error));
    EXPECT_EQ(std::string(error.Texto()).rfind(k.error, 0), 0u) << error.Texto();
    const std::string nombre = Ruta(std::string("malo_") + std::to_string(&k - casos) + ".zdem");
    {
      TEscritorZdem w;
      const std::string muestras = dem_test::Muestras(4, 3, true, [](int c, int r) { return c + r; });
      ASSERT_TRUE(w.Crea(nombre.c_str(), 4, 3, true, error)) << error.Texto();
      ASSERT_TRUE(w.Anade_Filas(reinterpret_cast<const uint8_t*>(muestras.data()), 8, 3, error, nullptr));
      ASSERT_TRUE(w.Termina(k.texto.c_str(), error, nullptr)) << error.Texto();
    }
    Tdem f(nullptr, nullptr);
    error = "";
    EXPECT_FALSE(f.Abre(nombre.c_str(), error, nullptr));
    EXPECT_EQ(std::string(error.Texto()).rfind(k.error, 0), 0u) << error.Texto();
    EXPECT_FALSE(f.Es_Paginado());
  }
  // A container without any text, and a file that is no container.
  test::Write_File(Ruta("nada.zdem"), "not a container at all");
  Tdem f(nullptr, nullptr);
  EXPECT_FALSE(f.Abre(Ruta("nada.zdem").c_str(), error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
}

TEST_F(DemZdem, CancelledOrRefusedSaveKeepsTheOlderFileAndTheGridInMemory) {
  Escribe_Bil_Zdem(dir, "x");
  const std::string antiguo = "an older zdem that must survive";
  test::Write_File(Ruta("y.ZDEM"), antiguo);
  Tdem d(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d.Abre(Ruta("x.hdr").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(d.Altura_Celda(151, 200, 1), Altura_Zdem(151, 200));
  Cancela_En_Zdem monitor(1);
  EXPECT_FALSE(d.Gravate_Como(Ruta("y.zdem").c_str(), error, &monitor));
  EXPECT_EQ(test::Read_File(Ruta("y.ZDEM")), antiguo);
  EXPECT_FALSE(d.Es_Paginado());
  ASSERT_NE(d.Datos, nullptr);
  EXPECT_EQ(d.Altura_Celda(151, 200, 1), Altura_Zdem(151, 200));
  EXPECT_EQ(std::string(d.Fichero.Texto()), Ruta("y.ZDEM"));
  // No temporary file is left beside it.
  int ficheros = 0;
  for (const auto& e : fs::directory_iterator(dir.Path())) ficheros += e.is_regular_file();
  EXPECT_EQ(ficheros, 4);
  // The same grid saves afterwards.
  ASSERT_TRUE(d.Gravate_Como(Ruta("y.zdem").c_str(), error, nullptr)) << error.Texto();
  EXPECT_NE(test::Read_File(Ruta("y.ZDEM")), antiguo);
}

TEST_F(DemZdem, JoinedGridsAreWrittenAsZdemStrips) {
  // Two 200-row grids side by side: the union has 200 rows of 400 columns.
  auto a = dem_test::Rejilla(200, 200, 430000, 4590000, 30, 30, [](int c, int r) { return 10 + c + r; });
  auto b = dem_test::Rejilla(200, 200, 436000, 4590000, 30, 30, [](int c, int r) { return 1000 + c + r; });
  TRelieves set;
  for (auto* g : {a.release(), b.release()}) {
    auto* r = new TRelieve(&set);
    g->Asigna_Padre(r);
    g->Relieve = r;
    r->dem = g;
    set.Anyade_Relieve(r, -1);
  }
  DString error;
  const std::string salida = Ruta("union.zdem");
  ASSERT_TRUE(set.Une_DEMS(salida.c_str(), error, nullptr)) << error.Texto();
  Tdem u(nullptr, nullptr);
  ASSERT_TRUE(u.Abre(salida.c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(u.Es_Paginado());
  EXPECT_EQ(u.Orden_Intel, 1);
  EXPECT_EQ(u.Num_Filas, 200);
  EXPECT_GE(u.Num_Columnas, 399);
  for (auto [c, r] : {std::pair{1, 0}, std::pair{150, 130}, std::pair{199, 199}}) {
    SCOPED_TRACE(c * 1000 + r);
    EXPECT_EQ(u.Altura_Celda(c, r, 1), 10 + c + r);
    EXPECT_EQ(u.Altura_Celda(c + 200, r, 1), 1000 + c + r);
  }
}

}  // namespace
