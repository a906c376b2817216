#pragma once
// The pieces of turning a landscape's lines into a grid: the samples sorted
// by y exactly as the program's selection sort with swaps leaves them (its
// order decides which near-duplicate stays and which sample is nearer on a
// tie), and the three nearest samples of a cell.
#include <vector>

#include "Vectores.h"

class TMonitorProc;

// Ascending y, samples within 0.01 (x and y) of the previous sorted one
// dropped, the last one never compared; the order of the quadratic selection
// sort with swaps, found in n log n. False when cancelled.
bool Ordena_Muestras_Y(std::vector<vector3D>& muestras, TMonitorProc* monitor);

// The quadratic selection sort itself, for comparison.
void Ordena_Muestras_Y_Seleccion(std::vector<vector3D>& muestras);
