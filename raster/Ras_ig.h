#pragma once
// Sun raster files (standard type): 1, 8 (with its colour map), 24 and 32
// bits per pixel, rows padded to 16 bits, read top-down. Width, height,
// depth, map and data length come from the file and are checked before
// anything is allocated; no more than a bitmap row holds is ever copied.
#include "Dib_ig.h"
#include "Dstring.h"

class TMonitorProc;

bool Lee_RAS(const char* nombre, TDibIG& imagen, DString& error, TMonitorProc* monitor = nullptr);
