// Raster undo records and groups: first old value per cell, the marker as
// "untouched", cells outside the grid refused, tiles made only where a cell
// was touched, and a group that asks every record.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "Deshacer.h"
#include "Elemento_gps.h"
#include "Raster_undo.h"

namespace {

constexpr int32_t Marca = 0x7fff;

// A record over an in-memory grid of its own, restoring through the saved cells.
class TRegistroPrueba : public TRasterUndo {
 public:
  TRegistroPrueba(TElementoGPS* e, int ancho, int alto, std::vector<int32_t>* grid, int* preguntas = nullptr,
                  bool respuesta_fija = false)
      : TRasterUndo(e), grid_(grid), preguntas_(preguntas), fija_(respuesta_fija) {
    Ancho_Grid = ancho;
    Alto_Grid = alto;
    Marcador = Marca;
  }
  bool Deshace() override {
    if (preguntas_) ++*preguntas_;
    if (!grid_) return fija_;
    bool alguno = false;
    Recorre_Guardados([&](int c, int f, int32_t v) {
      (*grid_)[size_t(f) * size_t(Ancho_Grid) + size_t(c)] = v;
      alguno = true;
    });
    return alguno;
  }

 private:
  std::vector<int32_t>* grid_;
  int* preguntas_;
  bool fija_;
};

TEST(RasterUndo, ACellKeepsItsValueFromBeforeTheFirstChange) {
  std::vector<int32_t> grid(600 * 300, 100);
  TRegistroPrueba r(nullptr, 600, 300, &grid);
  EXPECT_FALSE(r.Tiene_Celdas());
  EXPECT_EQ(r.Bytes_Celdas(), 0);
  // The cell goes 100 -> 7 -> 8 -> 9; each change records the value before it.
  int32_t antes = grid[5 * 600 + 4];
  for (int32_t nuevo : {7, 8, 9}) {
    EXPECT_EQ(r.Guarda_Valor(4, 5, antes), Marca);
    grid[5 * 600 + 4] = antes = nuevo;
  }
  EXPECT_TRUE(r.Tiene_Celdas());
  EXPECT_EQ(r.Valor_Guardado(4, 5), 100);
  EXPECT_EQ(r.Valor_Guardado(5, 5), Marca);
  EXPECT_EQ(r.Ancho_Bloque, 600);
  EXPECT_EQ(r.Alto_Bloque, 300);
  EXPECT_EQ(r.Origen_Columna, 0);
  EXPECT_EQ(r.Origen_Fila, 0);
  EXPECT_TRUE(r.Deshace());
  EXPECT_EQ(grid[5 * 600 + 4], 100);
}

TEST(RasterUndo, AnOldValueEqualToTheMarkerCountsAsUntouched) {
  std::vector<int32_t> grid(10 * 10, Marca);
  TRegistroPrueba r(nullptr, 10, 10, &grid);
  r.Guarda_Valor(3, 3, Marca);
  grid[33] = 50;
  // A later change records the value the cell has then: the marker hid the first one.
  r.Guarda_Valor(3, 3, 50);
  grid[33] = 60;
  r.Guarda_Valor(4, 4, Marca);
  grid[44] = 70;
  EXPECT_TRUE(r.Deshace());
  EXPECT_EQ(grid[33], 50);
  EXPECT_EQ(grid[44], 70);  // not restored
}

TEST(RasterUndo, CellsOutsideTheGridAreRefused) {
  struct Caso {
    int columna, fila;
  };
  const Caso casos[] = {{-1, 0}, {0, -1}, {10, 0}, {0, 7}, {-2147483647 - 1, 3}, {2147483647, 2147483647}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.columna << "," << c.fila);
    TRegistroPrueba r(nullptr, 10, 7, nullptr);
    EXPECT_EQ(r.Guarda_Valor(c.columna, c.fila, 5), Marca);
    EXPECT_FALSE(r.Tiene_Celdas());
  }
  // The base record has no grid size: nothing is ever recorded.
  TRasterUndo base(nullptr);
  EXPECT_EQ(base.Guarda_Valor(0, 0, 5), 0);
  EXPECT_FALSE(base.Tiene_Celdas());
  EXPECT_FALSE(base.Deshace());
}

// A stroke across a huge grid holds the tiles it crossed, not the grid.
TEST(RasterUndo, TilesAreMadeOnlyWhereACellWasTouched) {
  TRegistroPrueba r(nullptr, 20000, 20000, nullptr);
  const int64_t tesela = int64_t(TRasterUndo::Lado_Tesela) * TRasterUndo::Lado_Tesela * 4;
  EXPECT_EQ(TRasterUndo::Lado_Tesela, 256);
  r.Guarda_Valor(0, 0, 1);
  r.Guarda_Valor(255, 255, 2);
  EXPECT_EQ(r.Bytes_Celdas(), tesela);
  r.Guarda_Valor(256, 255, 3);
  r.Guarda_Valor(19999, 19999, 4);  // the last, partial tile
  EXPECT_EQ(r.Bytes_Celdas(), 3 * tesela);
  std::map<std::pair<int, int>, int32_t> vistos;
  r.Recorre_Guardados([&](int c, int f, int32_t v) { vistos[{c, f}] = v; });
  const std::map<std::pair<int, int>, int32_t> esperados = {
      {{0, 0}, 1}, {{255, 255}, 2}, {{256, 255}, 3}, {{19999, 19999}, 4}};
  EXPECT_EQ(vistos, esperados);
  EXPECT_EQ(r.Valor_Guardado(19998, 19999), Marca);
  EXPECT_EQ(r.Valor_Guardado(20000, 0), Marca);
}

TEST(RasterUndoGroup, AsksEveryRecordAndAnswersTrueWhenOneDid) {
  struct Caso {
    std::vector<bool> respuestas;
    bool esperado;
  };
  const Caso casos[] = {{{}, false}, {{false, false, false}, false}, {{true, false, false}, true},
                        {{false, false, true}, true}, {{true, true}, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.respuestas.size() << " records");
    TRasterUndoGroup g;
    int preguntas = 0;
    for (bool b : c.respuestas) g.Anyade(new TRegistroPrueba(nullptr, 1, 1, nullptr, &preguntas, b));
    EXPECT_EQ(g.Tiene_Registros(), !c.respuestas.empty());
    EXPECT_EQ(g.Deshace(), c.esperado);
    EXPECT_EQ(preguntas, int(c.respuestas.size()));
  }
}

TEST(RasterUndoGroup, FindsTheFirstRecordOfAnElement) {
  TElementoGPS a(0, nullptr), b(0, nullptr), c(0, nullptr);
  TRasterUndoGroup g;
  auto* ra = new TRegistroPrueba(&a, 1, 1, nullptr);
  auto* rb = new TRegistroPrueba(&b, 1, 1, nullptr);
  g.Anyade(ra);
  g.Anyade(rb);
  g.Anyade(new TRegistroPrueba(&a, 1, 1, nullptr));
  EXPECT_EQ(g.Busca(&a), ra);
  EXPECT_EQ(g.Busca(&b), rb);
  EXPECT_EQ(g.Busca(&c), nullptr);
}

// The element history keeps a group as one raster step and deletes it with the step.
TEST(RasterUndoGroup, IsOneStepOfTheElementHistory) {
  std::vector<int32_t> grid(4, 1);
  TUndoEditElementoGPS historia(nullptr);
  auto* g = new TRasterUndoGroup;
  auto* r = new TRegistroPrueba(nullptr, 2, 2, &grid);
  g->Anyade(r);
  r->Guarda_Valor(1, 1, grid[3]);
  grid[3] = 9;
  ASSERT_TRUE(historia.Anyade_Grupo_Raster(g));
  EXPECT_EQ(historia.Num_Pasos(), 1);
  EXPECT_TRUE(historia.Deshace());
  EXPECT_EQ(grid[3], 1);
  EXPECT_EQ(historia.Num_Pasos(), 0);
}

}  // namespace
