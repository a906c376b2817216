#pragma once
// Undo of edits that change single cells of a raster grid. A record keeps,
// for one edited element, the value each cell had before its first change; a
// group gathers the records of every element one user action touched (a brush
// stroke over elevation grids) and undoes them as one step of the viewer's
// element history.
//
// The saved values live in a block as large as the grid, filled with the
// marker that means "not touched". The block is kept in square tiles that are
// made on their first touched cell: a stroke over a 20000 x 20000 grid costs
// the tiles it crossed, not 1.6 GB, and recording a cell stays one comparison
// and at most one store, with no search. A derived record supplies the grid's
// size and marker and does the actual restoring.
#include <cstdint>
#include <memory>
#include <vector>

#include "Deshacer.h"
#include "Vectorq.h"

class TElementoGPS;

class TRasterUndo {
 public:
  // Side of a tile, in cells (a power of two: the tile of a cell is two shifts).
  static constexpr int Bits_Tesela = 8;
  static constexpr int Lado_Tesela = 1 << Bits_Tesela;

  explicit TRasterUndo(TElementoGPS* elemento) : Elemento(elemento) {}
  virtual ~TRasterUndo();
  TRasterUndo(const TRasterUndo&) = delete;
  TRasterUndo& operator=(const TRasterUndo&) = delete;

  // Records a cell's value before a change: kept only when the cell had none
  // saved yet. Cells outside the grid are refused (nothing is recorded).
  // Answers the marker.
  int32_t Guarda_Valor(int columna, int fila, int32_t valor);
  // Restores the saved cells; the base restores nothing.
  virtual bool Deshace() { return false; }

  // The saved value of a cell of the block, or the marker.
  int32_t Valor_Guardado(int columna, int fila) const;
  // True once a change was recorded (the block exists).
  bool Tiene_Celdas() const { return !teselas_.empty(); }
  // Bytes held by the tiles made so far.
  int64_t Bytes_Celdas() const;
  // Calls f(columna, fila, valor) for every cell whose saved value differs
  // from the marker, row after row inside each tile, tiles in order.
  template <class F>
  void Recorre_Guardados(F&& f) const;

  TElementoGPS* Elemento;  // not owned
  int32_t Origen_Columna = 0, Origen_Fila = 0;
  int32_t Ancho_Grid = 0, Alto_Grid = 0;
  int32_t Ancho_Bloque = 0, Alto_Bloque = 0;
  int32_t Marcador = 0;

 private:
  void Crea_Bloque();
  int32_t* Crea_Tesela(size_t indice);

  int32_t teselas_x_ = 0;
  std::vector<std::unique_ptr<int32_t[]>> teselas_;
};

// The records of one user action; undone together. Owns its records.
class TRasterUndoGroup : public TUndoVirtual {
 public:
  TRasterUndoGroup() : Registros(10, 10, true) {}
  ~TRasterUndoGroup() override = default;

  // Asks every record, first to last; true when any of them changed something.
  bool Deshace() override;
  // The first record of the element, or null.
  TRasterUndo* Busca(const TElementoGPS* elemento) const;
  bool Tiene_Registros() const { return Registros.Num_Elems() > 0; }
  // Appends the record; the group owns it from now on.
  void Anyade(TRasterUndo* registro) { Registros.Inserta(registro); }

  VectorP<TRasterUndo> Registros;
};

// ---------------------------------------------------------------------------

template <class F>
void TRasterUndo::Recorre_Guardados(F&& f) const {
  for (size_t t = 0; t < teselas_.size(); ++t) {
    const int32_t* celdas = teselas_[t].get();
    if (!celdas) continue;
    const int x0 = int(t % size_t(teselas_x_)) * Lado_Tesela, y0 = int(t / size_t(teselas_x_)) * Lado_Tesela;
    for (int i = 0; i < Lado_Tesela && y0 + i < Alto_Bloque; ++i)
      for (int j = 0; j < Lado_Tesela && x0 + j < Ancho_Bloque; ++j) {
        const int32_t v = celdas[i * Lado_Tesela + j];
        if (v != Marcador) f(Origen_Columna + x0 + j, Origen_Fila + y0 + i, v);
      }
  }
}
