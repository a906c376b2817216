#pragma once
// How many cells the raster-cell caches have read from their files so far,
// by every cache: the 3D layers' timing lines count the reads of a build.
#include <atomic>
#include <cstdint>

inline std::atomic<int64_t> Celdas_Leidas_Cache{0};
