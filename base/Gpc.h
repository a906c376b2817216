#pragma once
// Set operations on plane polygons (difference, intersection, exclusive-or,
// union) by scan-beam clipping. Polygons are plain records on the C heap: any
// number of contours (outer rings, holes, overlapping or self-crossing rings),
// each covering the plane by the even-odd rule; hole flags of inputs are not read.
#include <cstddef>
#include <cstdint>

struct ClipVertex {
  double x;
  double y;
};

struct ClipContour {
  int32_t num_vertices;
  ClipVertex* vertex;  // owned (malloc)
};

struct ClipPolygon {
  int32_t num_contours;
  int32_t* hole;         // owned, one flag per contour; may be null in inputs
  ClipContour* contour;  // owned
};

enum : int32_t {
  CLIP_DIFFERENCE = 0,  // subject minus clip
  CLIP_INTERSECTION = 1,
  CLIP_XOR = 2,
  CLIP_UNION = 3
};

// Computes `subject op clip` into `result`. The result may be the subject or
// the clip record itself: that input is then replaced. A result record that is
// neither input is overwritten without being freed (it may be uninitialised).
// Inputs are not modified. Contours holding a coordinate that is not finite
// contribute nothing. When memory runs out, "gpc malloc failure: <item>" goes
// to stderr and std::bad_alloc is thrown; an input given as result is then left
// unchanged or empty, and nothing leaks. An unknown operation throws std::invalid_argument.
void Clip_Polygons(int32_t op, ClipPolygon* subject, ClipPolygon* clip, ClipPolygon* result);

// Frees the contours' vertices, the hole flags and the contour array and leaves
// an empty polygon (0 contours, null arrays). Null is accepted.
void Free_Polygon(ClipPolygon* polygon);

// The clipper's single allocation step (malloc): 0 bytes give null; a refused
// block writes "gpc malloc failure: <item>" to stderr and throws std::bad_alloc.
void* Gpc_Asigna(size_t bytes, const char* item);

namespace gpc_prueba {
// Test hook: the allocation step refuses the block after `n` more successful
// allocations on this thread; a negative n switches the failure off.
void Falla_Tras(long n);
}  // namespace gpc_prueba
