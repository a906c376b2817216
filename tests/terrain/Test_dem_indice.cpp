// Elevation grids in the map index: the best grid at a point, grids found in
// the map folders and kept in indexmap.dat as headers.
#include <gtest/gtest.h>

#include <filesystem>

#include "../raster/Charts_util.h"
#include "Dem_indice.h"
#include "Dem_util.h"
#include "Indice_mapas.h"

namespace {

namespace fs = std::filesystem;

// A grid of n × n cells of `celda` metres whose upper-left cell is at (x0, y0), UTM 31.
std::unique_ptr<Tdem> Rejilla(int n, double celda, double x0 = 430000, double y0 = 4630000) {
  auto d = dem_test::Rejilla(n, n, x0, y0, celda, celda, [](int c, int r) { return 100 + c + r; });
  return d;
}

TPuntoCoord En(double este, double norte) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(este, norte, TZonaUTM(31, 'T')));
  return c;
}

TEST(IndiceDems, TheFinestGridWinsAndOfLikeCellsTheSmaller) {
  mapas_test::Datum_Configurado cfg("European 1950");
  Instala_Dems_Indice_Mapas();
  const TPuntoCoord p = En(430500, 4629500);
  for (bool grande_primero : {true, false}) {
    SCOPED_TRACE(grande_primero);
    TIndiceMapas indice;
    // Cells of 100 m over 60 × 60 and of 105 m over 20 × 20: within 10 % of each other.
    auto grande = Rejilla(60, 100);
    auto pequena = Rejilla(20, 105);
    grande->Fichero.Asigna("/dem/grande.hdr");
    pequena->Fichero.Asigna("/dem/pequena.hdr");
    if (grande_primero) {
      indice.Dems.Inserta(grande.release());
      indice.Dems.Inserta(pequena.release());
    } else {
      indice.Dems.Inserta(pequena.release());
      indice.Dems.Inserta(grande.release());
    }
    TStringNomFitx f;
    ASSERT_GE(indice.Mejor_Dem_Punto(p, &f), 0);
    EXPECT_STREQ(f.Texto(), "/dem/pequena.hdr");
    // A grid of half the cell size beats both.
    auto fina = Rejilla(40, 50);
    fina->Fichero.Asigna("/dem/fina.hdr");
    indice.Dems.Inserta(fina.release());
    ASSERT_GE(indice.Mejor_Dem_Punto(p, &f), 0);
    EXPECT_STREQ(f.Texto(), "/dem/fina.hdr");
    // Outside every grid: none.
    EXPECT_EQ(indice.Mejor_Dem_Punto(En(300000, 4629500)), -1);
    // The grids at the point, finest first, through the name filter.
    const auto l = indice.Lectura();
    VectorP<TElementoGPS> lista(10, 10, false);
    indice.Dems_En_Punto(p, lista, "");
    ASSERT_EQ(lista.Num_Elems(), 3);
    EXPECT_STREQ(lista.Elem(0).Fichero.Texto(), "/dem/fina.hdr");
    VectorP<TElementoGPS> filtrada(10, 10, false);
    indice.Dems_En_Punto(p, filtrada, "PEQ");
    ASSERT_EQ(filtrada.Num_Elems(), 1);
  }
}

// A grid file in a map folder is indexed by its header and kept in the file.
TEST(IndiceDems, ScannedAndKeptInTheIndexFile) {
  mapas_test::Datum_Configurado cfg("European 1950");
  Instala_Dems_Indice_Mapas();
  test::Temp_Dir dir;
  const std::string carpeta = dir.File("mapas");
  fs::create_directories(carpeta);
  auto d = Rejilla(30, 100);
  DString error;
  ASSERT_TRUE(d->Gravate_Como((carpeta + "/valle.hdr").c_str(), error, nullptr)) << error.Texto();
  config->Dir_Mapas.Vacia();
  config->Dir_Mapas.Anade(carpeta.c_str());
  config->Relieves.Set_Valor("");
  config->Scan_Trks_Wpts_Rtes.Set_Valor(false);
  TIndiceMapas indice;
  indice.Fichero_Indice.Asigna(dir.File("indexmap.dat").c_str());
  indice.Actualiza(nullptr, true);
  ASSERT_EQ(indice.Num_Dems(), 1);
  TIndiceMapas otro;
  otro.Fichero_Indice = indice.Fichero_Indice;
  ASSERT_TRUE(otro.Lee_Fichero());
  ASSERT_EQ(otro.Num_Dems(), 1);
  TStringNomFitx f;
  ASSERT_EQ(otro.Mejor_Dem_Punto(En(431000, 4629000), &f), 0);
  EXPECT_TRUE(f.Igual((carpeta + "/valle.hdr").c_str())) << f.Texto();
  VectorP<TItemElemRectRet> todo(10, 10, true);
  otro.Contenido_En_Punto(En(431000, 4629000), "", todo);
  ASSERT_EQ(todo.Num_Elems(), 1);
  EXPECT_EQ(todo.Elem(0).Tipo, TIPO_ELEM_DEM);
  // One over the cell size in metres (about 100 m).
  EXPECT_NEAR(todo.Elem(0).Resolucion, 0.01, 0.0005);
  // The grid gone from the folder goes from the index.
  for (const auto& e : fs::directory_iterator(carpeta)) fs::remove(e.path());
  indice.Actualiza(nullptr, true);
  EXPECT_EQ(indice.Num_Dems(), 0);
}

}  // namespace
