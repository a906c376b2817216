#pragma once
// The program's own shapefile writer of vector drawings (SHP, SHX and the
// DBF table with each polyline's name and layer), so that drawings and zone
// maps export without a map plug-in. A drawing of areas only becomes a
// polygon shapefile; any other an arc (polyline) shapefile, areas closed and
// single points doubled.
#include "Dibujo_vectorial.h"

class TMonitorProc;

// Writes the three files beside each other through the safe save; false with
// the error text.
bool Graba_Dibujo_SHP(const char* fichero, const TDibujoVectorial& dibujo, DString& error, TMonitorProc* monitor);

// Registers it for "shp" unless a writer (a map plug-in's) is there already.
void Registra_Dibujo_SHP();
