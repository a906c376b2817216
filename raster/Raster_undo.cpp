/*
 * Keeps the first value of each edited grid cell in lazily made tiles. Recording lays out the tile
 * table on the first accepted cell and allocates a tile on its first touch; reading back uses the
 * same index arithmetic. Grid size and marker must be set before the first recording, since table
 * and tiles are built from them.
 */
#include "Raster_undo.h"

#include <algorithm>

TRasterUndo::~TRasterUndo() = default;

void TRasterUndo::Crea_Bloque() {
  Origen_Columna = Origen_Fila = 0;
  Ancho_Bloque = Ancho_Grid;
  Alto_Bloque = Alto_Grid;
  // Rounded up to cover a partial last tile: 600 cells need (600 + 255) / 256 = 3.
  teselas_x_ = (Ancho_Bloque + Lado_Tesela - 1) / Lado_Tesela;
  const int teselas_y = (Alto_Bloque + Lado_Tesela - 1) / Lado_Tesela;
  teselas_.resize(size_t(teselas_x_) * size_t(teselas_y));
}

int32_t* TRasterUndo::Crea_Tesela(size_t indice) {
  auto celdas = std::make_unique<int32_t[]>(size_t(Lado_Tesela) * Lado_Tesela);
  // Guarda_Valor takes the marker as a free cell, so a new tile must be filled with it.
  std::fill_n(celdas.get(), size_t(Lado_Tesela) * Lado_Tesela, Marcador);
  teselas_[indice] = std::move(celdas);
  return teselas_[indice].get();
}

int32_t TRasterUndo::Guarda_Valor(int columna, int fila, int32_t valor) {
  // Unsigned compare: a negative cell is refused with the too-large ones.
  if (unsigned(columna) >= unsigned(Ancho_Grid) || unsigned(fila) >= unsigned(Alto_Grid)) return Marcador;
  if (teselas_.empty()) Crea_Bloque();
  // Cell (300, 10) lies in tile column 1, row 0, at offset 10 * 256 + 44 = 2604.
  const size_t t = size_t(fila >> Bits_Tesela) * size_t(teselas_x_) + size_t(columna >> Bits_Tesela);
  int32_t* celdas = teselas_[t].get();
  if (!celdas) celdas = Crea_Tesela(t);
  int32_t& c = celdas[(fila & (Lado_Tesela - 1)) * Lado_Tesela + (columna & (Lado_Tesela - 1))];
  // Later changes leave the first value alone, so undoing goes back to the state before the whole
  // stroke.
  if (c == Marcador) c = valor;
  return Marcador;
}

int32_t TRasterUndo::Valor_Guardado(int columna, int fila) const {
  if (teselas_.empty() || unsigned(columna) >= unsigned(Ancho_Bloque) || unsigned(fila) >= unsigned(Alto_Bloque))
    return Marcador;
  const int32_t* celdas =
      teselas_[size_t(fila >> Bits_Tesela) * size_t(teselas_x_) + size_t(columna >> Bits_Tesela)].get();
  if (!celdas) return Marcador;
  return celdas[(fila & (Lado_Tesela - 1)) * Lado_Tesela + (columna & (Lado_Tesela - 1))];
}

int64_t TRasterUndo::Bytes_Celdas() const {
  int64_t n = 0;
  for (const auto& t : teselas_)
    if (t) n += int64_t(Lado_Tesela) * Lado_Tesela * int64_t(sizeof(int32_t));
  return n;
}

// ---------------------------------------------------------------------------

bool TRasterUndoGroup::Deshace() {
  bool alguno = false;
  // Every record is asked, whatever the earlier ones answered.
  for (TRasterUndo* r : Registros)
    if (r && r->Deshace()) alguno = true;
  return alguno;
}

TRasterUndo* TRasterUndoGroup::Busca(const TElementoGPS* elemento) const {
  for (TRasterUndo* r : Registros)
    if (r && r->Elemento == elemento) return r;
  return nullptr;
}
