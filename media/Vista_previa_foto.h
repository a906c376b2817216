#pragma once
// The small picture of a photo for the map: a JPEG decoded at the coarsest
// DCT scale (1/8 .. 1/2) that still gives at least the wanted height, then
// reduced to exactly that height.
#include <cstddef>
#include <cstdint>

#include "Dib_ig.h"
#include "Dstring.h"

// The DCT scale denominator (8, 4, 2 or 1) for a picture alto rows high.
int Escala_DCT(int alto, int alto_minimo);
// A JPEG file or memory block into a 24-bit picture alto_final rows high and
// width x alto_final / height wide.
bool Reduce_JPEG(const char* fichero, int alto_final, TDibIG& salida, DString& error);
bool Reduce_JPEG_Memoria(const uint8_t* datos, size_t n, int alto_final, TDibIG& salida, DString& error);
