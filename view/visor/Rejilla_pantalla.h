#pragma once
// A grid over the screen positions that the last paint stored in the track
// points, so that the nearest track point to the mouse is found by looking
// only at the cells around it (the hit test runs on every mouse move, over
// documents of millions of points). It answers exactly what a scan of every
// visible point answers: the smallest Manhattan distance, and among equal
// distances the first track, then the first point.
//
// The grid covers the view and a margin; points outside it are scanned only
// when one of them could still be nearer. It is rebuilt when the paint
// generation, the visible tracks or their point counts changed, or when a
// sample of the points no longer lies where it was put. Main thread only.
#include <cstdint>
#include <vector>

#include "Rect_ig.h"
#include "Vectorq.h"

class TVolGPS;

class TRejillaPantalla {
 public:
  // Cell side and the margin round the view, pixels.
  static constexpr int Lado_Celda = 16;
  static constexpr int Margen = 64;
  // Points checked against their stored position before the grid is trusted.
  static constexpr int Muestras_Track = 16;

  // The nearest visible point to the pixel (by the positions of the last
  // paint); false when no visible track has points. The track index is the
  // list's index.
  bool Busca(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion, const TPointIG& pixel,
             int64_t& distancia, int& track, int& punto);
  void Invalida() { generacion_ = ~uint64_t(0); }
  // How many times the grid was built (for tests).
  int Construcciones() const { return construcciones_; }

 private:
  struct TEntrada {
    int32_t x, y, track, punto;
  };
  struct TFirma {
    const TVolGPS* track;
    uint64_t id;
    int32_t puntos;
  };
  bool Vigente(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion);
  void Construye(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion);
  void Firma(VectorP<TVolGPS>& vuelos, std::vector<TFirma>& firma) const;

  uint64_t generacion_ = ~uint64_t(0);
  TRectIG vista_{0, 0, 0, 0};
  int x0_ = 0, y0_ = 0, columnas_ = 0, filas_ = 0;
  std::vector<uint32_t> inicio_;  // columnas_ * filas_ + 1 offsets into entradas_
  std::vector<TEntrada> entradas_;
  std::vector<TFirma> firma_;
  std::vector<TEntrada> muestras_;
  int construcciones_ = 0;
};
