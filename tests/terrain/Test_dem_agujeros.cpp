// Hole filling: the rules of the scan on small grids, float grids, refusals,
// cancelling, and the fast scan against a plain walk of the steps on random
// grids with voids.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Dem.h"
#include "Dem_util.h"
#include "Monitor_proc.h"

namespace {

// Lies one below the -9998 threshold used in most cases, so the strict "less than" test takes it
// as a hole; -32768 passes the same test.
constexpr int H = -9999;

// A 16-bit (or float) grid in memory from rows of values.
std::unique_ptr<Tdem> De_Filas(const std::vector<std::vector<double>>& filas, int bytes = 2, uint8_t intel = 1) {
  auto d = std::make_unique<Tdem>(nullptr, nullptr);
  d->Num_Filas = int(filas.size());
  d->Num_Columnas = int(filas[0].size());
  d->Bytes_Muestra = bytes;
  d->Bytes_Fila = int64_t(d->Num_Columnas) * bytes;
  // Rows and bytes per row must be set by now, since the size comes from them and the buffer is
  // reserved from the size.
  d->Tam_Datos = d->Tamano_Datos();
  d->Orden_Intel = intel;
  d->Fichero.Asigna("/datos/n41e002.hgt");
  DString e;
  EXPECT_TRUE(d->Reserva_Datos(e));
  for (int r = 0; r < d->Num_Filas; ++r)
    for (int c = 0; c < d->Num_Columnas; ++c) {
      // Asigna_Altura truncates to 16 bits and writes in the grid's byte order, but leaves 4-byte
      // samples as they were, so floats are copied straight into the buffer.
      if (bytes == 2) {
        d->Asigna_Altura(c, r, filas[size_t(r)][size_t(c)]);
      } else {
        const float f = float(filas[size_t(r)][size_t(c)]);
        std::memcpy(d->Datos + (int64_t(r) * d->Num_Columnas + c) * 4, &f, 4);
      }
    }
  return d;
}

std::vector<std::vector<double>> Valores(const Tdem& d) {
  std::vector<std::vector<double>> v(size_t(d.Num_Filas), std::vector<double>(size_t(d.Num_Columnas)));
  for (int r = 0; r < d.Num_Filas; ++r)
    for (int c = 0; c < d.Num_Columnas; ++c) v[size_t(r)][size_t(c)] = d.Altura_Celda(c, r, 1);
  return v;
}

// The steps as written: four walks per hole, column by column.
void Arregla_Paso_A_Paso(Tdem& d, double umbral) {
  const int N = d.Num_Columnas, F = d.Num_Filas;
  // Walks from the hole until a sample exceeds the threshold or the grid ends. On running off,
  // valor keeps the last sample read and k is the distance to the first place outside. In {20, 30,
  // 100} with threshold 50, the left walk from column 1 returns 20 with k = 2, and the fill is
  // (100/1 + 20/2) / (1 + 1/2) = 73.3, stored as 73.
  auto camina = [&](int c, int r, int dc, int dr, double& valor, int& k) {
    // Stays -1 when the first step already leaves the grid, which makes the pair fail its test for
    // values above 0.
    valor = -1;
    for (k = 1;; ++k) {
      const int x = c + dc * k, y = r + dr * k;
      if (x < 0 || y < 0 || x >= N || y >= F) return;
      valor = d.Altura_Celda(x, y, 1);
      if (valor > umbral) return;
    }
  };
  // The order matters because fills are written in place and feed later holes. In {100, H, H, 200}
  // column 1 gets (100 + 200/2) / 1.5 = 133, then column 2 gets (133 + 200) / 2 = 166.
  for (int c = 0; c < N; ++c)
    for (int r = 0; r < F; ++r) {
      if (!(d.Altura_Celda(c, r, 1) < umbral)) continue;
      double l, rt, u, dn;
      int kl, kr, ku, kd;
      camina(c, r, -1, 0, l, kl);
      camina(c, r, 1, 0, rt, kr);
      camina(c, r, 0, -1, u, ku);
      camina(c, r, 0, 1, dn, kd);
      double S = 0, W = 0;
      // A pair counts only with both ends above 0; one good side alone contributes nothing, so a
      // hole at the border can be filled only along the other axis.
      if (u > 0 && dn > 0) S += u / ku + dn / kd, W += 1.0 / ku + 1.0 / kd;
      if (rt > 0 && l > 0) S += rt / kr + l / kl, W += 1.0 / kr + 1.0 / kl;
      if (W > 0.0001 && S > 0) d.Asigna_Altura(c, r, S / W);
    }
}

TEST(DemAgujeros, RulesOfTheScan) {
  struct Caso {
    const char* nombre;
    std::vector<std::vector<double>> antes, despues;
    double umbral;
  };
  const Caso casos[] = {
      {"inverse distance, filled cells count after", {{100, H, H, 200}}, {{100, 133, 166, 200}}, -9998},
      {"border on the right", {{50, H}}, {{50, H}}, -9998},
      {"a source at 0 is no source", {{0, H, 70}}, {{0, H, 70}}, -9998},
      {"column 0 takes the column pair only", {{10, 5, 5}, {H, 40, 5}, {30, 5, 5}}, {{10, 5, 5}, {20, 40, 5}, {30, 5, 5}},
       -9998},
      {"both pairs", {{9, 60, 9}, {30, H, 90}, {9, 100, 9}}, {{9, 60, 9}, {30, 70, 90}, {9, 100, 9}}, -9998},
      {"lower voids are holes too", {{100, -32768, 300}}, {{100, 200, 300}}, -9998},
      // A threshold above 0: the left walk runs off the grid over 20 and brings it from distance 2.
      {"threshold above zero", {{20, 30, 100}}, {{20, 73, 100}}, 50},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (uint8_t intel : {0, 1}) {
      auto d = De_Filas(c.antes, 2, intel);
      DString error;
      ASSERT_TRUE(d->Arregla_Agujeros(nullptr, c.umbral, error, nullptr)) << error.Texto();
      EXPECT_EQ(Valores(*d), c.despues);
    }
  }
}

// Same arithmetic without truncation: (1.25 + 5/2) / 1.5 = 2.5, then (2.5 + 5) / 2 = 3.75.
TEST(DemAgujeros, FloatGridsAreFilledUntruncatedAndGridsItCannotWriteAreRefused) {
  auto f = De_Filas({{1.25, H, H, 5.0}}, 4);
  DString error;
  ASSERT_TRUE(f->Arregla_Agujeros(nullptr, -9998, error, nullptr));
  EXPECT_EQ(Valores(*f), (std::vector<std::vector<double>>{{1.25, 2.5, 3.75, 5.0}}));

  auto ocho = De_Filas({{1, 2}}, 2);
  // Changed after the buffer is filled, so the sample width is what causes the refusal.
  ocho->Bytes_Muestra = 1;
  EXPECT_FALSE(ocho->Arregla_Agujeros(nullptr, -9998, error, nullptr));
  EXPECT_EQ(error, "This dem cannot bee fixed.");
  Tdem paginado(nullptr, nullptr);
  // Cleared so that the next check sees a message written by this call, not the one left by the
  // previous refusal.
  error = "";
  EXPECT_FALSE(paginado.Arregla_Agujeros(nullptr, -9998, error, nullptr));
  EXPECT_EQ(error, "This dem cannot bee fixed.");
}

// Cancels once the scan reaches a column.
class Cancela_En : public TMonitorProc {
 public:
  explicit Cancela_En(int columna) : columna_(columna) {}
  void Refresca() override {
    if (Posicion >= columna_) Cancela();
  }

 private:
  int columna_;
};

TEST(DemAgujeros, MonitorCountsColumnsAndACancelKeepsWhatWasFilled) {
  auto d = De_Filas({{10, H, 10, H, 10}});
  Cancela_En m(4);
  DString error;
  EXPECT_FALSE(d->Arregla_Agujeros(&m, -9998, error, nullptr));
  // Column 1 is already filled, while column 3 still holds its void once the position reads 4.
  EXPECT_EQ(Valores(*d), (std::vector<std::vector<double>>{{10, 10, 10, H, 10}}));
  EXPECT_EQ(m.Total, 5);
  EXPECT_EQ(m.Texto_Propio(), "Fixing DEM holes n41e002.hgt");
  // The second run starts from the partly filled grid, so only column 3 is left to fill.
  TMonitorProc libre;
  EXPECT_TRUE(d->Arregla_Agujeros(&libre, -9998, error, nullptr));
  EXPECT_EQ(libre.Posicion, 5);
  EXPECT_EQ(Valores(*d), (std::vector<std::vector<double>>{{10, 10, 10, 10, 10}}));
}

TEST(DemAgujeros, OnlyTheCellsOfTheRectangle) {
  dem_test::Carga_Entorno();
  auto d = dem_test::Rejilla(6, 3, 500000, 4600000, 100, 100, [](int c, int) { return c % 2 ? H : 100; });
  // The corners lie half a cell outside the first row and midway between cells elsewhere. Column 3
  // keeps its voids although it has 100 on both sides, as it is beyond the rectangle.
  TPuntoCoord a, b;
  d->Proyeccion.XY_a_Grados(vector2D(500050, 4600050), a, -1);
  d->Proyeccion.XY_a_Grados(vector2D(500250, 4599750), b, -1);
  const TRectCoord r(a, b);
  DString error;
  ASSERT_TRUE(d->Arregla_Agujeros(nullptr, -9998, error, &r)) << error.Texto();
  // Columns 0 to 2 and rows 0 to 1 (the last ones excluded): only the holes of column 1 there.
  EXPECT_EQ(Valores(*d), (std::vector<std::vector<double>>{
                             {100, 100, 100, H, 100, H}, {100, 100, 100, H, 100, H}, {100, H, 100, H, 100, H}}));
}

TEST(DemAgujeros, FastScanFillsTheCellsOfThePlainWalk) {
  // The fixed seed repeats the same grids on each run with the same standard library, so a failing
  // trial number can be reproduced.
  std::mt19937 g(11);
  for (int prueba = 0; prueba < 200; ++prueba) {
    SCOPED_TRACE(prueba);
    const int filas = 1 + int(g() % 12), columnas = 1 + int(g() % 12);
    const double hueco = 0.05 + (g() % 80) / 100.0;
    // Every fifth trial uses a threshold above 0. Samples run from -30 to 369, so low ordinary
    // heights become holes too and walks can leave the grid carrying a positive value.
    const double umbral = prueba % 5 == 0 ? 40 : -9998;
    std::vector<std::vector<double>> v(size_t(filas), std::vector<double>(size_t(columnas), 0.0));
    std::uniform_real_distribution<double> u(0, 1);
    for (auto& fila : v)
      for (double& x : fila) x = u(g) < hueco ? (u(g) < 0.5 ? H : -32768) : double(int(g() % 400) - 30);
    const uint8_t intel = uint8_t(g() % 2);
    // Both fills write in place, so each needs its own copy of the same values.
    auto rapido = De_Filas(v, 2, intel);
    auto paso = De_Filas(v, 2, intel);
    DString error;
    ASSERT_TRUE(rapido->Arregla_Agujeros(nullptr, umbral, error, nullptr));
    Arregla_Paso_A_Paso(*paso, umbral);
    ASSERT_EQ(Valores(*rapido), Valores(*paso));
    // Grid offsets make every search walk: the same cells again.
    auto con_offset = De_Filas(v, 2, intel);
    auto paso_offset = De_Filas(v, 2, intel);
    // Reads of row r now give row r + 1, clamped to the last row. Both grids need the same offset,
    // or the two scans would see different neighbours.
    con_offset->Offset_Grid_Y = paso_offset->Offset_Grid_Y = 1;
    ASSERT_TRUE(con_offset->Arregla_Agujeros(nullptr, umbral, error, nullptr));
    Arregla_Paso_A_Paso(*paso_offset, umbral);
    ASSERT_EQ(Valores(*con_offset), Valores(*paso_offset));
  }
}

}  // namespace
