#pragma once
// Saving a track that keeps growing while it is recorded: only the points
// recorded since the last save are appended to its IGC or TRK file, and then
// the oldest points are dropped from memory so that at most a limit remain.
// The file then holds more than the track, so every later save of that track
// appends too.
#include "Dstring.h"

class TVolGPS;

// Appends to the track's own file (IGC, or TRK/PLE); another kind of file is
// saved whole, and refused once points were dropped. The first save (no file
// yet, or nothing saved before) writes the whole file. Every write is
// checked: a failed append leaves the file as it was (nothing half written
// stays behind for the next append to follow), the track and its last-saved
// mark unchanged. When a point cannot be written the points before it stay
// appended and the mark moves to the last of them. Points are dropped only
// after their records reached the disk.
bool GravateAppendReduciendo(TVolGPS& vol, DString& error, int limite);
