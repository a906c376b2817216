#pragma once
// The rest of the polygon clipper's interface: results as triangle strips,
// the text form of polygons, and appending a contour.
#include <cstdint>
#include <cstdio>

#include "Gpc.h"

// Triangle strips: in each strip every three consecutive vertices form a triangle.
struct ClipTristrip {
  int32_t num_strips;
  ClipContour* strip;  // owned (malloc)
};

// As Clip_Polygons, with the result as triangle strips (the result record is
// overwritten, not freed). Failures as in Clip_Polygons.
void Clip_Tristrips(int32_t op, ClipPolygon* subject, ClipPolygon* clip, ClipTristrip* result);

// Triangulates one polygon (its even-odd interior).
void Polygon_To_Tristrips(ClipPolygon* polygon, ClipTristrip* result);

// Frees the strips and leaves 0 strips. Null is accepted.
void Free_Tristrip(ClipTristrip* tristrip);

// Text form: the contour count, then per contour its vertex count, its hole
// flag (only when `hole_flags` is set) and one line "x y" per vertex, the
// numbers with 15 decimals. Reading and writing must agree on `hole_flags`.
//
// Reading overwrites `polygon` (it is not freed first). False, with `polygon`
// left empty, when the text ends early, holds something other than a number
// where one is expected, or holds a negative count.
bool Read_Polygon(FILE* stream, bool hole_flags, ClipPolygon* polygon);
// False when the stream reports a write error.
bool Write_Polygon(FILE* stream, bool hole_flags, const ClipPolygon* polygon);

// Appends a copy of `contour` with the given hole flag. A polygon without hole
// flags gets them (0 for its earlier contours).
void Add_Contour(ClipPolygon* polygon, const ClipContour* contour, int32_t hole);
