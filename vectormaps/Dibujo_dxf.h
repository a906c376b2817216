#pragma once
// The program's own ASCII DXF reader and writer of vector drawings, so that
// drawings open and export without the drawing plug-in. The writer gives
// R12 files (layers by name, POLYLINE with VERTEX, POINT, TEXT) in
// Windows-1252; the reader takes LINE, LWPOLYLINE, POLYLINE/VERTEX, POINT,
// TEXT and MTEXT of the ENTITIES section of any ASCII version. Binary DXF
// and DWG are not read.
#include "Dibujo_vectorial.h"

class TMonitorProc;

// Reads a DXF file into the drawing (layers, polylines, labels); false with
// the error text.
bool Lee_Dibujo_DXF(const char* fichero, TDibujoVectorial& dibujo, DString& error, TMonitorProc* monitor);
// Writes the drawing as a DXF file through the safe save; false with the
// error text.
bool Graba_Dibujo_DXF(const char* fichero, const TDibujoVectorial& dibujo, DString& error, TMonitorProc* monitor);

// Registers both for "dxf". Called at start-up before the map plug-ins
// register theirs, so that a plug-in that handles DXF takes over.
void Registra_Dibujo_DXF();
