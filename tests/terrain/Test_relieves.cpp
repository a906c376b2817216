// Reliefs and the DEM set: opening and saving by extension, names, fields,
// flattening with and without a cancel; the set's lists under [Mapa]
// Dems_as_Maps, the relief chosen at a point, the ground under a ray, and
// the joining of grids (its size with the last row and column kept).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "Config_gps.h"
#include "Config_util.h"
#include "Dem.h"
#include "Dem_util.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Polilineas.h"
#include "Relieve.h"
#include "Tin.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

namespace {

class Relieves : public ::testing::Test {
 protected:
  void SetUp() override {
    dem_test::Carga_Entorno();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
  }
  void TearDown() override { config = anterior_; }

  // A relief holding a grid of UTM 31 N whose upper-left cell lies at (x0, y0).
  static TRelieve* Relieve_Dem(TElementoGPS* padre, int columnas, int filas, double x0, double y0, double paso,
                               double altura, const char* nombre) {
    auto* r = new TRelieve(padre);
    std::unique_ptr<Tdem> d =
        dem_test::Rejilla(columnas, filas, x0, y0, paso, paso, [altura](int, int) { return altura; });
    d->Asigna_Padre(r);
    d->Relieve = r;
    r->dem = d.release();
    r->Fichero = TStringNomFitx(nombre);
    return r;
  }
  static TPuntoCoord Utm(double x, double y) {
    TPuntoCoord c;
    TProyeccion p;
    dem_test::Utm31(p);
    EXPECT_TRUE(p.XY_a_Grados(vector2D(x, y), c, -1));
    return c;
  }

  test::Temp_Dir dir;

 private:
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

TEST_F(Relieves, TheActiveListFollowsDemsAsMapsAndTheFinerReliefWins) {
  TRelieves set;
  EXPECT_EQ(set.Resolucion_Minima(), -1);
  // 100 m over 10 km, then 25 m over the middle 2.5 km: the finer sorts first.
  set.Anyade_Relieve(Relieve_Dem(&set, 101, 101, 430000, 4610000, 100, 1000, "/d/grueso.hdr"), -1);
  set.Anyade_Relieve(Relieve_Dem(&set, 101, 101, 433000, 4607000, 25, 2000, "/d/fino.hdr"), -1);
  TRelieve de_mapa(nullptr);
  set.Vacia_Dems_De_Mapas();
  set.Anyade_Dem_De_Mapa(&de_mapa);
  set.Rehace_Lista_Combinada();
  config->Dems_as_Maps.Set_Valor(true);
  EXPECT_EQ(set.Num_Relieves(), 3);
  config->Dems_as_Maps.Set_Valor(false);
  EXPECT_EQ(set.Num_Relieves(), 2);
  EXPECT_EQ(&set.Relieve(0), set.Busca_Relieve("/D/FINO.HDR"));
  EXPECT_DOUBLE_EQ(set.Resolucion_Minima(), set.Relieve(0).dem->Tam_Celda_Metros);
  EXPECT_LT(set.Resolucion_Minima(), 30.0);
  EXPECT_TRUE(set.Todos_Son_DEM());

  struct Caso {
    double x, y;
    double altura;
  };
  for (const Caso& k : {Caso{434000, 4606000, 2000},   // inside both: the finer
                        Caso{431000, 4601000, 1000},   // only the coarse one
                        Caso{435510, 4606000, 2000},   // within the fine grid's one-cell margin: 50 < 100
                        Caso{445000, 4606000, -7}}) {  // outside both
    SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
    EXPECT_DOUBLE_EQ(set.Altura_Coord(Utm(k.x, k.y), -7), k.altura);
  }
  // A margin-only match counts twice its cell size: 2 × 60 > 100.
  set.Anyade_Relieve(Relieve_Dem(&set, 11, 11, 437000, 4606000, 60, 3000, "/d/medio.hdr"), -1);
  EXPECT_DOUBLE_EQ(set.Altura_Coord(Utm(437630, 4605700), -7), 1000);
  EXPECT_DOUBLE_EQ(set.Altura_Coord(Utm(437500, 4605700), -7), 3000);

  // Removing a relief leaves no trace in the joined list, whatever the setting.
  TRelieve* fino = set.Busca_Relieve("/d/fino.hdr");
  EXPECT_TRUE(set.Quita_Relieve(fino));
  config->Dems_as_Maps.Set_Valor(true);
  EXPECT_EQ(set.Num_Relieves(), 3);
  for (int i = 0; i < set.Num_Relieves(); ++i) EXPECT_NE(set.Relieve(i).Fichero.Texto(), std::string("/d/fino.hdr"));
  set.Vacia_Dems_De_Mapas();
}

TEST_F(Relieves, ASingleReliefAnswersEvenOutsideItself) {
  TRelieves set;
  EXPECT_EQ(set.Altura_Coord(Utm(430000, 4600000), -5), -5);
  set.Anyade_Relieve(Relieve_Dem(&set, 11, 11, 430000, 4601000, 100, 800, "/d/a.hdr"), -1);
  // The grid's own rule: within a cell beyond the edge it still answers.
  EXPECT_DOUBLE_EQ(set.Altura_Coord(Utm(431050, 4600500), -5), 800);
  EXPECT_EQ(set.Indice_Relieve_Coord(Utm(439000, 4600500), true), -1);
}

TEST_F(Relieves, TheRayWalkEndsOnTheGroundAndNeverStallsOnAZeroCellSize) {
  TRelieves set;
  set.Anyade_Relieve(Relieve_Dem(&set, 101, 101, 430000, 4610000, 100, 1000, "/d/a.hdr"), -1);
  TProyeccion p;
  dem_test::Utm31(p);
  TPuntoCoord c;
  // Straight down from 9000 m in steps of one cell: the first point at most
  // 5 m above the ground.
  ASSERT_TRUE(set.Interseccion_Rayo(vector3D(435000, 4605000, 9000), vector3D(435000, 4605000, 8000), p, c));
  EXPECT_LE(c.Altitud, 1005.0);
  EXPECT_GT(c.Altitud, 1005.0 - set.Relieve(0).dem->Tam_Celda_Metros);
  // A start below the ground answers that point at once.
  ASSERT_TRUE(set.Interseccion_Rayo(vector3D(435000, 4605000, 500), vector3D(436000, 4605000, 500), p, c));
  EXPECT_NEAR(c.Altitud, 500, 1e-3);
  // A grid claiming cells of 0 m: the walk still advances and ends.
  set.Relieve(0).dem->Tam_Celda_Metros = 0;
  EXPECT_FALSE(set.Interseccion_Rayo(vector3D(435000, 4605000, 2000), vector3D(436000, 4605000, 2001), p, c));
  EXPECT_FALSE(set.Interseccion_Rayo(vector3D(1, 1, 1), vector3D(1, 1, 1), p, c));
}

TEST_F(Relieves, JoiningKeepsTheLastRowAndColumnAndChecksTheResolution) {
  struct Caso {
    double paso_b;
    bool une;
    const char* error;
  };
  for (const Caso& k : {Caso{30, true, ""}, Caso{31, false, "This DEMS have not the same resolution"}}) {
    SCOPED_TRACE(k.paso_b);
    TRelieves set;
    DString error;
    set.Anyade_Relieve(Relieve_Dem(&set, 41, 41, 430000, 4601000, 25, 100, "/d/a.hdr"), -1);
    EXPECT_FALSE(set.Une_DEMS(dir.File("uno.hdr").c_str(), error, nullptr));
    EXPECT_TRUE(error.Es_Vacia());
    set.Anyade_Relieve(Relieve_Dem(&set, 21, 21, 431000, 4600500, k.paso_b, 200, "/d/b.hdr"), -1);
    EXPECT_EQ(set.Une_DEMS(dir.File("union.hdr").c_str(), error, nullptr), k.une);
    EXPECT_STREQ(error.Texto(), k.error);
  }
  // Two 25 m grids side by side, each 1000 m wide: 81 columns, not 80; the
  // east edge holds the eastern grid's samples; a cell that no grid covers
  // holds -9999.
  TRelieves set;
  set.Anyade_Relieve(Relieve_Dem(&set, 41, 41, 430000, 4601000, 25, 100, "/d/a.hdr"), -1);
  set.Anyade_Relieve(Relieve_Dem(&set, 41, 21, 431000, 4601000, 25, 200, "/d/b.hdr"), -1);
  DString error;
  const std::string salida = dir.File("union.hdr");
  ASSERT_TRUE(set.Une_DEMS(salida.c_str(), error, nullptr)) << error.Texto();
  Tdem leido(nullptr, nullptr);
  ASSERT_TRUE(leido.Lee2(salida.c_str(), error, true, nullptr)) << error.Texto();
  EXPECT_EQ(leido.Num_Columnas, 81);
  EXPECT_EQ(leido.Num_Filas, 41);
  EXPECT_EQ(leido.Altura_Celda(0, 0, 0), 100);
  EXPECT_EQ(leido.Altura_Celda(80, 0, 0), 200);
  EXPECT_EQ(leido.Altura_Celda(80, 40, 0), -9999);
}

TEST_F(Relieves, OpeningAndSavingByExtensionAndTheNames) {
  TRelieve r(nullptr);
  DString error;
  EXPECT_FALSE(r.Abre("/tmp/notes.xyz", error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), std::string(Idioma_Mapas.Texto(24)) + " /tmp/notes.xyz");
  EXPECT_TRUE(r.Esta_Vacio());
  EXPECT_EQ(r.Altura_Coord(Utm(430000, 4600000), -3), -3);
  // A landscape cannot save as a grid.
  EXPECT_FALSE(r.Gravate_Como(dir.File("x.hdr").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "This is a void DEM");

  std::unique_ptr<TRelieve> g(Relieve_Dem(nullptr, 5, 5, 430000, 4600000, 100, 10, "/d/a.tif"));
  EXPECT_FALSE(g->Esta_Vacio());
  EXPECT_FALSE(g->Gravate_Como(dir.File("x.3dr").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "This landscape cannot be saved as 3DR");
  EXPECT_STREQ(g->Nombre_Fichero_Grabar().Texto(), "/d/a.HDR");
  g->Fichero = TStringNomFitx("/d/a.zdem");
  EXPECT_STREQ(g->Nombre_Fichero_Grabar().Texto(), "/d/a.zdem");
  // Saved as a grid, it takes the new name and reads back.
  const std::string hdr = dir.File("a.hdr");
  ASSERT_TRUE(g->Gravate_Como(hdr.c_str(), error, nullptr)) << error.Texto();
  EXPECT_STREQ(g->Fichero.Texto(), hdr.c_str());
  TRelieve leido(nullptr);
  ASSERT_TRUE(leido.Abre(hdr.c_str(), error, nullptr)) << error.Texto();
  ASSERT_NE(leido.dem, nullptr);
  EXPECT_DOUBLE_EQ(leido.Altura_Coord(Utm(430200, 4599800), -1), 10);

  struct Caso {
    const char* fichero;
    const char* nombre;
  };
  for (const Caso& k : {Caso{"/d/a.zdem|North", "North"}, Caso{"/d/|North", "|North"}, Caso{"/d/b.hdr", "b.hdr"}}) {
    SCOPED_TRACE(k.fichero);
    TRelieve n(nullptr);
    n.Fichero = TStringNomFitx(k.fichero);
    DString t;
    n.Nombre(t);
    EXPECT_STREQ(t.Texto(), k.nombre);
  }
}

// A grid's side files are written in the case of the name the user gave:
// a new x.hdr beside an older X-case set is the one that reads back as
// "x.hdr", and a grid written upper-case still opens under a lower-case name.
TEST_F(Relieves, GridSideFilesFollowTheCaseOfTheName) {
  namespace fs = std::filesystem;
  DString error;
  std::unique_ptr<TRelieve> viejo(Relieve_Dem(nullptr, 5, 5, 430000, 4600000, 100, 10, "/d/a.tif"));
  ASSERT_TRUE(viejo->Gravate_Como(dir.File("x.HDR").c_str(), error, nullptr)) << error.Texto();
  for (const char* n : {"x.HDR", "x.PRJ", "x.DEM"}) EXPECT_TRUE(fs::exists(dir.File(n))) << n;
  std::unique_ptr<TRelieve> nuevo(Relieve_Dem(nullptr, 5, 5, 430000, 4600000, 100, 20, "/d/a.tif"));
  ASSERT_TRUE(nuevo->Gravate_Como(dir.File("x.hdr").c_str(), error, nullptr)) << error.Texto();
  for (const char* n : {"x.hdr", "x.prj", "x.dem"}) EXPECT_TRUE(fs::exists(dir.File(n))) << n;
  struct Caso {
    const char* nombre;
    double altura;
  };
  for (const Caso& c : {Caso{"x.hdr", 20}, Caso{"x.HDR", 10}}) {
    SCOPED_TRACE(c.nombre);
    TRelieve leido(nullptr);
    ASSERT_TRUE(leido.Abre(dir.File(c.nombre).c_str(), error, nullptr)) << error.Texto();
    EXPECT_DOUBLE_EQ(leido.Altura_Coord(Utm(430200, 4599800), -1), c.altura);
  }
  // Upper-case files under a lower-case name: found whatever their case.
  std::unique_ptr<TRelieve> z(Relieve_Dem(nullptr, 5, 5, 430000, 4600000, 100, 30, "/d/a.tif"));
  ASSERT_TRUE(z->Gravate_Como(dir.File("Z.HDR").c_str(), error, nullptr)) << error.Texto();
  EXPECT_FALSE(fs::exists(dir.File("Z.prj")));
  TRelieve leido(nullptr);
  ASSERT_TRUE(leido.Abre(dir.File("z.hdr").c_str(), error, nullptr)) << error.Texto();
  EXPECT_DOUBLE_EQ(leido.Altura_Coord(Utm(430200, 4599800), -1), 30);
}

// Cancels once the progress has reached the row.
class Cancela_Tras_Filas : public TMonitorProc {
 public:
  explicit Cancela_Tras_Filas(int n) : n_(n) {}
  void Avanza(int32_t n) override {
    TMonitorProc::Avanza(n);
    if (Posicion >= n_) Cancela();
  }

 private:
  int n_;
};

TEST_F(Relieves, FlatteningMarksTheReliefModifiedWheneverTheGridChanged) {
  struct Caso {
    const char* nombre;
    double x0, x1;  // the polygon's west and east edges
    int cancela;    // rows before the cancel; 0 never
    bool modificado;
    int cero_en_fila_5;
  };
  for (const Caso& k : {Caso{"whole run", 430150, 430650, 0, true, 0},
                        Caso{"cancelled after changes", 430150, 430650, 2, true, 100},
                        Caso{"cancelled before any change", 440150, 440650, 2, false, 100},
                        Caso{"whole run without a change", 440150, 440650, 0, true, 100}}) {
    SCOPED_TRACE(k.nombre);
    std::unique_ptr<TRelieve> r(Relieve_Dem(nullptr, 11, 11, 430000, 4601000, 100, 100, "/d/a.hdr"));
    TPolilineaCoords poligono(nullptr);
    for (const vector2D& v : {vector2D(k.x0, 4600150), vector2D(k.x1, 4600150), vector2D(k.x1, 4600850),
                              vector2D(k.x0, 4600850)})
      poligono.Anyade_Punto(Utm(v.x, v.y));
    Cancela_Tras_Filas monitor(k.cancela > 0 ? k.cancela : 1 << 30);
    r->Aplana_Poligono(poligono, &monitor);
    EXPECT_EQ(r->Esta_Modificado(), k.modificado);
    EXPECT_EQ(r->dem->Esta_Modificado(), k.modificado);
    EXPECT_EQ(r->dem->Altura_Celda(4, 2, 0), k.x0 < 435000 ? 0 : 100);
    EXPECT_EQ(r->dem->Altura_Celda(4, 5, 0), k.cero_en_fila_5 == 0 && k.x0 < 435000 ? 0 : 100);
    EXPECT_EQ(r->dem->Altura_Celda(0, 2, 0), 100);
  }
}

TEST_F(Relieves, FieldsAndMenus) {
  std::unique_ptr<TRelieve> g(Relieve_Dem(nullptr, 5, 5, 430000, 4600000, 100, 10, "/d/sierra.hdr"));
  TValCampo v;
  ASSERT_TRUE(g->Retorna_Val_Campo_Global(1601, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "sierra.hdr");
  TRelieve vacio(nullptr);
  EXPECT_FALSE(vacio.Retorna_Val_Campo_Global(812, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "Internal Error");
  TVectorComandas c;
  config->Dems_as_Maps.Set_Valor(true);
  g->Crea_Menu_Contextual(c, 0);
  std::vector<int> ids;
  for (int i = 0; i < c.Num_Elems(); ++i) ids.push_back(c.Elem(i).Id);
  EXPECT_EQ(ids, (std::vector<int>{653, 650, 654, 10, 652, 655, 10, -1, -1, -1}));
  TRelieves set;
  TVectorComandas cs;
  set.Crea_Menu_Contextual(cs, 0);
  EXPECT_EQ(cs.Num_Elems(), 4);
  EXPECT_EQ(cs.Elem(0).Id, 601);
}

}  // namespace
