#pragma once
// A grid over the screen positions that the last paint stored in the track
// points, so that the nearest track point to the mouse is found by looking
// only at the cells around it (the hit test runs on every mouse move, over
// documents of millions of points). It answers exactly what a scan of every
// visible point answers: the smallest Manhattan distance, and among equal
// distances the first track, then the first point.
//
// The grid covers the view and a margin. The points outside it (a zoom into
// a long track leaves most of them there) keep their own coarser grid over
// their bounds, searched only while one of them could still be nearer, so a
// search never walks every point. It is rebuilt when the paint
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
  // The grid of the points off the view has at most this many cells a side.
  static constexpr int Max_Celdas_Fuera = 128;

  // The nearest visible point to the pixel (by the positions of the last
  // paint); false when no visible track has points. The track index is the
  // list's index.
  bool Busca(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion, const TPointIG& pixel,
             int64_t& distancia, int& track, int& punto);
  void Invalida() { generacion_ = ~uint64_t(0); }
  // How many times the grid was built, and how many points lay off the
  // view at the last build (for tests).
  int Construcciones() const { return construcciones_; }
  size_t Puntos_Fuera() const { return fuera_.entradas.size(); }

 private:
  struct TEntrada {
    int32_t x, y, track, punto;
  };
  struct TFirma {
    const TVolGPS* track;
    uint64_t id;
    int32_t puntos;
  };
  struct TMejor;
  // Points bucketed in square cells over a rectangle that holds them all.
  // A pixel outside the rectangle is searched from its nearest cell: with
  // Manhattan distances the way to any point inside goes through the
  // rectangle's edge, so the rings' bounds only grow by that offset.
  struct TCeldas {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the last cell
    int desplazamiento = 0;                   // cell side = 1 << desplazamiento
    int columnas = 0, filas = 0;
    std::vector<uint32_t> inicio;  // columnas * filas + 1 offsets into entradas
    std::vector<TEntrada> entradas;
    // A side of at least lado_minimo pixels, a power of two (the cell of a
    // point is then two shifts, as every point of every build is bucketed).
    void Prepara(int64_t x_min, int64_t y_min, int64_t x_max, int64_t y_max, int64_t lado_minimo);
    int64_t Lado() const { return int64_t(1) << desplazamiento; }
    bool Contiene(int64_t x, int64_t y) const { return x >= x0 && y >= y0 && x < x1 && y < y1; }
    size_t Celda(int64_t x, int64_t y) const {
      return size_t((y - y0) >> desplazamiento) * size_t(columnas) + size_t((x - x0) >> desplazamiento);
    }
    void Vacia();
    void Busca(int64_t px, int64_t py, TMejor& mejor) const;
  };
  bool Vigente(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion);
  void Construye(VectorP<TVolGPS>& vuelos, const TRectIG& vista, uint64_t generacion);
  void Firma(VectorP<TVolGPS>& vuelos, std::vector<TFirma>& firma) const;

  uint64_t generacion_ = ~uint64_t(0);
  TRectIG vista_{0, 0, 0, 0};
  TCeldas dentro_;  // the view and its margin, cells of Lado_Celda
  TCeldas fuera_;   // the rest, at most Max_Celdas_Fuera cells a side
  std::vector<TFirma> firma_;
  std::vector<TEntrada> muestras_;
  std::vector<TEntrada> todas_;  // every visible point, gathered once per build
  int construcciones_ = 0;
};
