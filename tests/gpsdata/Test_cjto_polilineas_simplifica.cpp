// Thinning a polyline set's lines: which vertices stay, worked out by hand
// for small lines, the threshold, rings, kilometre marks and cancellation.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Cjto_polilineas.h"
#include "Monitor_proc.h"
#include "Polilineas_util.h"

namespace {

// Plane units of the metric test projection: degrees x 100000.
constexpr double kUnidad = 1.0 / 100000.0;

TPolilineaCoords* Linea(const std::vector<std::pair<double, double>>& plano, int8_t tipo = POLIL_PK) {
  auto* p = new TPolilineaCoords(nullptr);
  for (auto& q : plano) p->Anyade_Punto(TPuntoCoord(q.first * kUnidad, q.second * kUnidad, 0));
  p->Tipo_Polilinea = tipo;
  p->Calcula_Limites();
  return p;
}

std::vector<std::pair<double, double>> Plano(const TPolilineaCoords& p) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; i < p.Num_Puntos(); ++i)
    v.push_back({std::round(p.Punto(i).Longitud / kUnidad), std::round(p.Punto(i).Latitud / kUnidad)});
  return v;
}

double Distancia(std::pair<double, double> q, std::pair<double, double> a, std::pair<double, double> b) {
  const double dx = b.first - a.first, dy = b.second - a.second;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((q.first - a.first) * dx + (q.second - a.second) * dy) / l2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(q.first - a.first - t * dx, q.second - a.second - t * dy);
}

}  // namespace

// The line of the example, tolerance 100: the farthest vertex from 0-6 is 3
// (250 off); from 0-3, vertex 2 is 158.8 off (kept), vertex 1 then 49.0 off
// 0-2 (dropped); from 3-6, vertex 4 is 128.0 off (kept), vertex 5 then 10 off
// 4-6 (dropped). Every dropped vertex lies within the tolerance of the result.
TEST(SimplificaPolilineas, DouglasPeuckerOnAHandMadeLine) {
  Proy_Test proy(true);
  TCjtoPolilineasCoords cjto(nullptr);
  const std::vector<std::pair<double, double>> original = {{0, 0},   {100, 30}, {200, -40}, {300, 250},
                                                           {400, 0}, {500, 10}, {600, 0}};
  cjto.Anyade_Polilinea(Linea(original));
  EXPECT_EQ(cjto.Simplifica(100.0, nullptr, &proy), 2);
  const auto queda = Plano(cjto.Polilinea(0));
  EXPECT_EQ(queda, (std::vector<std::pair<double, double>>{{0, 0}, {200, -40}, {300, 250}, {400, 0}, {600, 0}}));
  for (const auto& q : original) {
    double mejor = 1e9;
    for (size_t i = 1; i < queda.size(); ++i) mejor = std::min(mejor, Distancia(q, queda[i - 1], queda[i]));
    EXPECT_LE(mejor, 100.0) << q.first;
  }
  EXPECT_TRUE(cjto.Esta_Modificado());
  // Nothing left to thin: a second run removes nothing.
  EXPECT_EQ(cjto.Simplifica(100.0, nullptr, &proy), 0);
}

// A vertex within the tolerance goes, one just beyond it stays.
TEST(SimplificaPolilineas, TheToleranceIsTheLimit) {
  Proy_Test proy(true);
  struct Caso {
    double alto;
    int quedan;
  } casos[] = {{99.9, 2}, {100.1, 3}, {-100.1, 3}, {0, 2}};
  for (const Caso& c : casos) {
    TCjtoPolilineasCoords cjto(nullptr);
    cjto.Anyade_Polilinea(Linea({{0, 0}, {300, c.alto}, {600, 0}}));
    cjto.Simplifica(100.0, nullptr, &proy);
    EXPECT_EQ(cjto.Polilinea(0).Num_Puntos(), c.quedan) << c.alto;
  }
}

// Rings keep enough vertices to stay areas, each ring by itself; points and
// kilometre marks are never dropped; the bounds follow.
TEST(SimplificaPolilineas, RingsPartsPointsAndMarks) {
  Proy_Test proy(true);
  TCjtoPolilineasCoords cjto(nullptr);
  // A small closed square (every vertex within 100 of the 0-0 baseline):
  // dropping would leave no area, so it stays whole.
  cjto.Anyade_Polilinea(Linea({{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}, POLIL_AREA));
  // Two rings: a large square with a slightly bent side, and a tiny one.
  auto* dos = Linea({{0, 0},
                     {1000, 0},
                     {1000, 500},
                     {1000, 1000},
                     {0, 1000},
                     {0, 0},
                     {2000, 2000},
                     {2010, 2000},
                     {2010, 2010},
                     {2000, 2000}},
                    POLIL_AREA);
  dos->Partes = std::make_unique<std::vector<int>>(std::vector<int>{6, 4});
  cjto.Anyade_Polilinea(dos);
  cjto.Anyade_Polilinea(Linea({{0, 0}, {10, 10}, {20, 0}}, POLIL_PUNTO));
  // A kilometre mark on a straight stretch stays; an unmarked vertex goes.
  auto* pk = Linea({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
  pk->Activa_PK(AUX_PK);
  pk->Punto(1).Valor_Punto = 1.5f;
  cjto.Anyade_Polilinea(pk);
  ASSERT_GT(cjto.Simplifica(100.0, nullptr, &proy), 0);
  EXPECT_EQ(cjto.Polilinea(0).Num_Puntos(), 5);
  EXPECT_EQ(Plano(cjto.Polilinea(1)), (std::vector<std::pair<double, double>>{{0, 0},
                                                                             {1000, 0},
                                                                             {1000, 1000},
                                                                             {0, 1000},
                                                                             {0, 0},
                                                                             {2000, 2000},
                                                                             {2010, 2000},
                                                                             {2010, 2010},
                                                                             {2000, 2000}}));
  ASSERT_TRUE(cjto.Polilinea(1).Partes);
  EXPECT_EQ(*cjto.Polilinea(1).Partes, (std::vector<int>{5, 4}));
  EXPECT_EQ(cjto.Polilinea(2).Num_Puntos(), 3);
  EXPECT_EQ(Plano(cjto.Polilinea(3)), (std::vector<std::pair<double, double>>{{0, 0}, {100, 0}, {300, 0}}));
  EXPECT_FLOAT_EQ(cjto.Polilinea(3).Punto(1).Valor_Punto, 1.5f);
}

// A cancelled run says so; a polyline that cannot be projected is left alone.
TEST(SimplificaPolilineas, CancelAndUnprojectableLines) {
  Proy_Test proy(true, 0.005);  // nothing east of 500 plane units
  TCjtoPolilineasCoords cjto(nullptr);
  cjto.Anyade_Polilinea(Linea({{0, 0}, {100, 1}, {200, 0}}));
  cjto.Anyade_Polilinea(Linea({{0, 0}, {300, 1}, {600, 0}}));
  EXPECT_EQ(cjto.Simplifica(100.0, nullptr, &proy), 1);
  EXPECT_EQ(cjto.Polilinea(0).Num_Puntos(), 2);
  EXPECT_EQ(cjto.Polilinea(1).Num_Puntos(), 3);
  // Cancelled after the first line: the run says so, the first line is
  // thinned and the second left whole.
  struct Cancela_Tras_Uno : TMonitorProc {
    void Avanza(int32_t n) override {
      TMonitorProc::Avanza(n);
      Cancela();
    }
  } monitor;
  TCjtoPolilineasCoords otro(nullptr);
  otro.Anyade_Polilinea(Linea({{0, 0}, {100, 1}, {200, 0}}));
  otro.Anyade_Polilinea(Linea({{0, 0}, {100, 1}, {200, 0}}));
  EXPECT_EQ(otro.Simplifica(100.0, &monitor, &proy), -1);
  EXPECT_EQ(otro.Polilinea(0).Num_Puntos(), 2);
  EXPECT_EQ(otro.Polilinea(1).Num_Puntos(), 3);
  EXPECT_TRUE(otro.Esta_Modificado());
}
