#pragma once
// BMP files: a device-independent bitmap after a 14-byte file header. Reads
// core (12-byte) and info headers (40 bytes, and the longer version 4 and 5
// headers other programs write, of which the first 40 bytes and the masks
// are used), colour tables, channel masks, gaps before the pixel data, and
// RLE8 data, which is unpacked while reading so that no image in memory is
// ever compressed. Every header field is untrusted: sizes are checked against
// what the file holds before anything is allocated.
//
// Writes a 40-byte info header, the masks of a bit-field image, the colour
// table and the rows as they stand in memory (top-down images keep their
// negative height). Large transfers report progress every 10000 bytes and
// stop when the monitor is cancelled.
#include <cstdint>

#include "Dib_ig.h"
#include "Dstring.h"

class TFicheroQOR;
class TMonitorProc;

// Reads the file into the image (released first). False with the error text
// "Error: File not found: " and the name when it cannot be opened, or the
// texts of Lee_DIB.
bool Lee_BMP(TDibIG& dib, const char* nombre, DString& error, TMonitorProc* monitor = nullptr);
// Reads a bitmap at the file's current position, with its 14-byte file
// header when asked. Failures give "Error reading the BMP file." followed by
// the reason; the image is then empty.
bool Lee_DIB(TDibIG& dib, TFicheroQOR& f, bool con_cabecera_fichero, DString& error,
             TMonitorProc* monitor = nullptr);
// Only the headers: width, signed height and depth. False on any short read
// or unknown header.
bool Lee_Info_BMP(const char* nombre, int& ancho, int& alto, int& bits);

// Writes through a safe save. False when the image is empty or a write fails.
bool Graba_BMP(const TDibIG& dib, const char* nombre, TMonitorProc* monitor = nullptr);
bool Graba_DIB(const TDibIG& dib, TFicheroQOR& f, bool con_cabecera_fichero, TMonitorProc* monitor = nullptr);
