// Profiles, polyline altitudes, resampled copies, shifts and elliptical edits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Dem.h"
#include "Dem_util.h"
#include "Monitor_proc.h"
#include "Polilineas.h"

namespace {

class DemPerfiles : public ::testing::Test {
 protected:
  void SetUp() override { dem_test::Carga_Entorno(); }
};

std::vector<double> Alturas(const TPolilineaCoords& p) {
  std::vector<double> v;
  for (int i = 0; i < p.Num_Puntos(); ++i) v.push_back(p.Punto(i).Altitud);
  return v;
}

TEST_F(DemPerfiles, ProfilesStepByCellDropVoidsAndCanKeepAboveTheLine) {
  // 30 m cells rising 1 m per cell eastwards; a void band at columns 10 and 11.
  auto d = dem_test::Rejilla(40, 5, 500000, 4600000, 30, 30,
                             [](int c, int) { return c == 10 || c == 11 ? -9999 : 200 + c; });
  TPolilineaCoords p(nullptr);
  // 1 m apart: two points, A and the midpoint.
  d->Perfil_XY({500030, 4599940, 0}, {500031, 4599940, 0}, p, false, 0, false);
  ASSERT_EQ(p.Num_Puntos(), 2);
  EXPECT_NEAR(p.Punto(0).Longitud, 500030, 1e-3);
  EXPECT_NEAR(p.Punto(1).Longitud, 500030.5, 1e-3);
  // 300 m eastwards from column 1.25: ten points, the one over the void dropped
  // and the one beside it taking its valid corners.
  TPolilineaCoords q(nullptr);
  d->Perfil_XY({500037.5, 4599940, 0}, {500337.5, 4599940, 0}, q, false, 0, false);
  EXPECT_EQ(Alturas(q), (std::vector<double>{201.25, 202.25, 203.25, 204.25, 205.25, 206.25, 207.25, 208.25, 209}));
  // Keeping above the line from 500 to 1500 over ground at about 200: the line itself.
  TPolilineaCoords s(nullptr);
  d->Perfil_XY({500360, 4599940, 500}, {500660, 4599940, 1500}, s, false, 0, true);
  EXPECT_EQ(Alturas(s), (std::vector<double>{500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400}));
  // A longer minimum step: fewer points; coordinates through the projection.
  TPolilineaCoords t(nullptr);
  TPuntoCoord a, b;
  d->Proyeccion.XY_a_Grados(d->Celda_a_XY(12.25, 2), a, -1);
  d->Proyeccion.XY_a_Grados(d->Celda_a_XY(32.25, 2), b, -1);
  d->Perfil_Coords(a, b, t, 120, false);  // reduced levels: no interpolation
  ASSERT_EQ(t.Num_Puntos(), 5);
  EXPECT_NEAR(t.Punto(1).Altitud, 216, 1e-3);
  EXPECT_NEAR(t.Punto(4).Longitud, b.Longitud - (b.Longitud - a.Longitud) / 5, 1e-7);
}

TEST_F(DemPerfiles, PolylineAltitudesAreMinusOneMoreThanACellOutside) {
  auto d = dem_test::Rejilla(10, 10, 500000, 4600000, 30, 30, [](int c, int r) { return 100 + c + 10 * r; });
  TPolilineaCoords p(nullptr);
  TPuntoCoord dentro, borde, fuera;
  d->Celda_a_Grados(3, 4, dentro);
  d->Proyeccion.XY_a_Grados(vector2D(500000 + 30 * 9 + 20, 4600000 - 30 * 4), borde, -1);  // 2/3 of a cell beyond
  d->Proyeccion.XY_a_Grados(vector2D(500000 + 30 * 11 + 1, 4600000 - 30 * 4), fuera, -1);
  p.Anyade_Punto(dentro);
  p.Anyade_Punto(borde);
  p.Anyade_Punto(fuera);
  d->Asigna_Alturas_Polilinea(p, 0);
  EXPECT_NEAR(p.Punto(0).Altitud, 143, 1e-3);
  EXPECT_NEAR(p.Punto(1).Altitud, 149, 1e-3);
  EXPECT_EQ(p.Punto(2).Altitud, -1);
}

TEST_F(DemPerfiles, RegionCopiesAreSubsampledToTheirMaximum) {
  auto d = dem_test::Rejilla(1000, 1000, 500000, 4600000, 10, 10, [](int c, int r) { return (c + 2 * r) % 3000; });
  TPuntoCoord a, b;
  d->Celda_a_Grados(0, 0, a);
  d->Celda_a_Grados(999, 999, b);
  const TRectCoord r(a, b);
  Tdem copia(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(d->Extrae_Zona(r, copia, 1000 * 1000 / 4, nullptr, error)) << error.Texto();
  EXPECT_EQ(copia.Num_Columnas, 334);
  EXPECT_EQ(copia.Num_Filas, 334);
  EXPECT_EQ(copia.Dx, 30);
  EXPECT_EQ(copia.Dy, 30);
  EXPECT_EQ(copia.Bytes_Muestra, 2);
  EXPECT_EQ(copia.Altura_Celda(5, 7, 1), (15 + 2 * 21) % 3000);
  EXPECT_EQ(copia.Altura_Celda(333, 333, 1), (999 + 2 * 999) % 3000);
  EXPECT_NEAR(copia.Celda_a_XY(1, 1).x, 500030, 1e-3);
  EXPECT_NEAR(copia.Celda_a_XY(1, 1).y, 4600000 - 30, 1e-3);
  // The copy answers by coordinate as the source does.
  TPuntoCoord p;
  d->Celda_a_Grados(300, 600, p);
  EXPECT_NEAR(copia.Altura_Coord(p, 0, -1), d->Altura_Coord(p, 0, -1), 1e-3);
  // Without a maximum every cell.
  d->Proyeccion.XY_a_Grados(d->Celda_a_XY(10.25, 20.25), a, -1);
  d->Proyeccion.XY_a_Grados(d->Celda_a_XY(14.25, 22.25), b, -1);
  Tdem entera(nullptr, nullptr);
  ASSERT_TRUE(d->Extrae_Zona(TRectCoord(a, b), entera, 0, nullptr, error));
  EXPECT_EQ(entera.Num_Columnas, 6);  // the range takes one cell more on the far side
  EXPECT_EQ(entera.Num_Filas, 4);
  EXPECT_EQ(entera.Altura_Celda(0, 0, 1), 10 + 40);
}

TEST_F(DemPerfiles, ShiftMovesTheGridAndEllipsesEditOnlyCellsInside) {
  auto d = dem_test::Rejilla(10, 10, 500000, 4600000, 30, 30, [](int c, int r) { return 100 + c + 10 * r; });
  TPuntoCoord antes;
  d->Celda_a_Grados(4, 4, antes);
  d->Desplaza(vector2D(100, -60));
  EXPECT_NEAR(d->Esquina_Sup_Izq.x, 500100, 1e-6);
  EXPECT_NEAR(d->Esquina_Sup_Izq.y, 4599940, 1e-6);
  TPuntoCoord despues;
  d->Proyeccion.XY_a_Grados(vector2D(500120 + 100, 4599880 - 60), despues, -1);
  EXPECT_NEAR(d->Altura_Coord(despues, 0, -1), 144, 1e-3);

  // An ellipse over the grid's north-west corner, half outside it.
  auto e = dem_test::Rejilla(10, 10, 500000, 4600000, 30, 30, [](int, int) { return 1; });
  TPuntoCoord a, b;
  e->Proyeccion.XY_a_Grados(vector2D(500000 - 100, 4600000 + 100), a, -1);
  e->Proyeccion.XY_a_Grados(vector2D(500000 + 100, 4600000 - 100), b, -1);
  e->Modifica_Elipse(TRectCoord(a, b), 50);
  int cambiadas = 0;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      const bool dentro = c * c + r * r <= 11;  // radius 3.33 cells
      EXPECT_EQ(e->Altura_Celda(c, r, 1), dentro ? 50 : 1) << c << "," << r;
      cambiadas += dentro;
    }
  EXPECT_EQ(cambiadas, 13);
}

}  // namespace
