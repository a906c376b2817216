/*
 * Checks glider polars, the curves of sink against speed: reading and writing their files, fitting
 * a formula to the points and working out the speed to fly. Most tests write a small file, open it
 * and compare the points, the fitted coefficients and the speeds with values worked out by hand.
 * Files hold speeds in km/h, while Velocidad takes and returns m/s. The default polar is shared by
 * the whole program, so the fixture points the program folder at a temporary one and frees that
 * polar after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "Entorno_datos.h"
#include "Plat_folders.h"
#include "Polar.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {



class Polares : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    anterior_ = plat::Program_Folder();
    std::filesystem::create_directories(carpeta_.File("polars"));
    plat::Set_Program_Folder(carpeta_.Path());
  }
  void TearDown() override {
    // A default polar loaded by one test would otherwise still be there for the next, whose folder
    // is a different one.
    TPolar::Libera_Polar_Defecto();
    plat::Set_Program_Folder(anterior_);
  }
  std::string Escribe(const std::string& nombre, const std::string& texto) {
    const std::string f = carpeta_.File(nombre);
    test::Write_File(f, texto);
    return f;
  }
  test::Temp_Dir carpeta_;
  std::string anterior_;
};

// Four points on sink = -0.002 v^2 + 0.14 v - 3.451.
const char* const kMano =
    "version=1\r\nPoint=45.000000,-1.201000,0\r\nPoint=25.000000,-1.201000,1\r\n"
    "Point=55.000000,-1.801000,0\r\nPoint=35.000000,-1.001000,0\r\n";

TEST_F(Polares, HandCaseFitsTheParabolaAndGivesTheSpeedToFly) {
  TPolar p;
  DString error;
  ASSERT_TRUE(p.Abre(Escribe("mano.pol", kMano).c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(p.Puntos.Num_Elems(), 4);
  // The file lists 45, 25, 55 and 35, so opening it sorts the points by speed. The mark stays with
  // its point, the one at 25.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.Puntos.Elem(i).Velocidad, 25 + 10 * i);
  EXPECT_TRUE(p.Puntos.Elem(0).Marca);
  auto* f = dynamic_cast<TFormulaParabolica*>(p.Formula.get());
  ASSERT_NE(f, nullptr);
  // The four points lie exactly on the parabola, so the fit must return its coefficients up to
  // rounding.
  EXPECT_NEAR(f->A, -0.002, 1e-12);
  EXPECT_NEAR(f->B, 0.14, 1e-10);
  EXPECT_NEAR(f->C, -3.451, 1e-9);
  EXPECT_FALSE(p.Esta_Modificado());

  // With wind w in km/h against the flight, d = w^2 + (C + B w) / A and the speed is w + sqrt(d),
  // divided by 3.6. Without wind d is 3.451 / 0.002 = 1725.5, and an ascendencia of 1 adds 1 /
  // 0.002 = 500. With w = 18 it is 324 + 1725.5 - 1260 = 789.5, cut to 789. A tailwind enters as a
  // negative w.
  struct Caso {
    double ascendencia, rumbo, vel_viento, dir_viento, esperado;
  } casos[] = {
      {0, 0, 0, 0, std::sqrt(1725.0) / 3.6},  // d = 1725.5 truncated
      {1, 0, 0, 0, std::sqrt(2225.0) / 3.6},
      // Into a headwind of 5 m/s (18 km/h) the speed rises; with a tailwind it drops.
      {0, 0, 5, 0, (std::sqrt(789.0) + 18) / 3.6},
      {0, 0, 5, std::numbers::pi, (std::sqrt(3309.0) - 18) / 3.6},
      // A headwind of 36 km/h in air sinking 2 m/s makes d negative: no speed helps.
      {-2, 0, 10, 0, 0},
      {-2, 0, 10, std::numbers::pi, (std::sqrt(4541.0) - 36) / 3.6},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    EXPECT_NEAR(p.Velocidad(c.ascendencia, c.rumbo, c.vel_viento, c.dir_viento), c.esperado, 1e-9);
  }
  EXPECT_NEAR(p.Velocidad(0, 0, 0, 0), 11.537, 5e-4);
  EXPECT_NEAR(p.Velocidad(1, 0, 0, 0), 13.103, 5e-4);
}

TEST_F(Polares, FilesThatGiveNoFormula) {
  // These files open without an error, but their points give no usable parabola, so Formula stays
  // null and the speed is 0. Two points can't settle three coefficients, and in the last case C /
  // A is -500, which has no square root.
  struct Caso {
    const char* nombre;
    const char* texto;
    int puntos;
  } casos[] = {
      {"two points", "version=1\r\nPoint=30,-1.1,0\r\nPoint=40,-1.3,0\r\n", 2},
      {"reading stops at the first empty line",
       "version=1\r\nPoint=30,-1.1,0\r\nPoint=40,-1.3,0\r\n\r\nPoint=50,-2,0\r\nPoint=60,-3,0\r\n", 2},
      {"lines of fewer than three fields are skipped",
       "version=1\r\nPoint=30,-1.1\r\nPoint=40,-1.3,0\r\nPoint=50\r\nOther=1,2,3\r\n", 1},
      // sink = -0.002 v^2 + 0.14 v + 1: C/A < 0.
      {"C/A negative", "version=1\r\nPoint=25,3.25,0\r\nPoint=35,3.45,0\r\nPoint=45,3.25,0\r\n", 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPolar p;
    DString error;
    ASSERT_TRUE(p.Abre(Escribe("p.pol", c.texto).c_str(), error, nullptr));
    EXPECT_EQ(p.Puntos.Num_Elems(), c.puntos);
    EXPECT_EQ(p.Formula, nullptr);
    EXPECT_EQ(p.Velocidad(0, 0, 0, 0), 0);
  }
}

TEST_F(Polares, CubicFormula) {
  TPolar p;
  DString error;
  ASSERT_TRUE(p.Abre(Escribe("mano.pol", kMano).c_str(), error, nullptr));
  // Changing the type does nothing by itself; the points are fitted again only by Ajusta_Formula.
  p.Tipo_Formula = 2;
  p.Ajusta_Formula();
  auto* f = dynamic_cast<TFormulaCubica*>(p.Formula.get());
  ASSERT_NE(f, nullptr);
  // The formula is a v^3 + b / v, which has no value at zero, so a speed this close to it gives
  // the fixed -100.
  EXPECT_EQ(f->Valor(0.00005), -100);
  EXPECT_NEAR(f->Valor(30), f->a * 27000 + f->b / 30, 1e-12);
  EXPECT_EQ(p.Velocidad(1, 0, 0, 0), 0);
  // The least-squares conditions hold at the fit.
  double ga = 0, gb = 0;
  for (int i = 0; i < 4; ++i) {
    const TPuntPolar& q = p.Puntos.Elem(i);
    const double r = f->Valor(q.Velocidad) - q.Hundimiento;
    // At a least-squares fit the residuals, weighted by each term of the formula, add up to zero.
    // The terms are v^3 and 1 / v.
    ga += r * std::pow(q.Velocidad, 3);
    gb += r / q.Velocidad;
  }
  EXPECT_NEAR(ga, 0, 1e-6);
  EXPECT_NEAR(gb, 0, 1e-9);
}

TEST_F(Polares, SavesExactBytesAndNamesNewFilesInThePolarsFolder) {
  TPolar p;
  // The fields are sink, speed and mark, while the file has the speed first. Points added by hand
  // are saved in the order given, 80 before 32.5, as sorting belongs to opening a file.
  p.Puntos.Inserta(TPuntPolar{-1.2, 80, true});
  p.Puntos.Inserta(TPuntPolar{-0.95, 32.5, false});
  p.Asigna_Nombre_Nuevo();
  const std::string nombre = p.Fichero.Texto();
  EXPECT_EQ(nombre.rfind(carpeta_.File("polars/polar"), 0), 0u) << nombre;
  EXPECT_EQ(nombre.substr(nombre.size() - 4), ".pol");
  // Set on purpose, so that the check after saving shows that Gravate clears it.
  p.Marca_Modificado();
  DString error;
  ASSERT_TRUE(p.Gravate(error, nullptr)) << error.Texto();
  EXPECT_EQ(test::Read_File(nombre), "version=1\r\nPoint=80.000000,-1.200000,1\r\nPoint=32.500000,-0.950000,0\r\n");
  EXPECT_FALSE(p.Esta_Modificado());

  TPolar q;
  q.Fichero.Asigna(carpeta_.File("no/such/folder/x.pol").c_str());
  EXPECT_FALSE(q.Gravate(error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("x.pol"), std::string::npos) << error.Texto();
}

TEST_F(Polares, MissingFileFailsWithItsName) {
  TPolar p;
  DString error;
  EXPECT_FALSE(p.Abre("nowhere.pol", error, nullptr));
  EXPECT_NE(std::string(error.Texto()).find("nowhere.pol"), std::string::npos) << error.Texto();
}

TEST_F(Polares, DefaultPolarComesFromThePolarsFolderAndTracksGetACopy) {
  namespace fs = std::filesystem;
  EXPECT_EQ(TPolar::Polar_Defecto(true), nullptr);  // not there yet: a later call tries again
  fs::copy_file(fs::path(SENDERIX_SOURCE_DIR) / "data" / "polars" / "sport2_paraglider.POL",
                carpeta_.File("polars/sport2_paraglider.POL"));
  TPolar* defecto = TPolar::Polar_Defecto(true);
  ASSERT_NE(defecto, nullptr);
  ASSERT_NE(defecto->Formula, nullptr);
  // With false it hands back the polar already loaded, the same object and not a second one.
  EXPECT_EQ(TPolar::Polar_Defecto(false), defecto);
  // The shipped polar flies faster in sinking air and into a headwind.
  const double quieto = defecto->Velocidad(0, 0, 0, 0);
  EXPECT_GT(quieto, 8);
  EXPECT_LT(quieto, 14);
  EXPECT_GT(defecto->Velocidad(1, 0, 0, 0), quieto);
  EXPECT_GT(defecto->Velocidad(0, 0, 5, 0), quieto);

  navegacion::Instala_Ganchos_Track();
  {
    // The track deletes the polar it holds; the default must outlive it.
    TVolGPS track(nullptr);
    TElementoGPS* suya = track.Polar_Track();
    ASSERT_NE(suya, nullptr);
    EXPECT_NE(suya, defecto);
  }
  // The track and its copy are gone by now, so a formula still in place shows that the default was
  // not freed with them.
  EXPECT_NE(TPolar::Polar_Defecto(false)->Formula, nullptr);
  // The hooks are global, so they are taken out again before other tests create tracks.
  vol_gps::Pon_Calculador_Viento(nullptr);
  vol_gps::Pon_Polares(nullptr, nullptr);
}

}  // namespace
