#pragma once
// JPEG and PNG files through libjpeg-turbo and libpng, their rows going
// straight between the library and the bitmap's rows.
//
// Reading: grey JPEG gives an 8-bit image with a grey table, colour JPEG a
// 24-bit one; PNG grey gives 8 bits with a grey table, palette PNG 8 bits
// with its table (a transparency chunk marks the first transparent entry as
// the transparent index), colour 24 bits, colour or grey with alpha (or a
// transparency chunk) 32 bits with the alpha in the fourth byte; 16-bit
// channels are reduced to 8. Images come top-down (negative height).
//
// Writing goes through a safe save, top picture row first whatever the row
// order: JPEG from grey 8-bit images as grey, anything else as colour; PNG
// as a palette image up to 8 bits (with a transparency chunk for the
// transparent index), colour at 16 and 24 bits, colour with alpha at 32.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Dib_ig.h"
#include "Dstring.h"

class TMonitorProc;

// The quality of the JPEG files the program writes.
inline constexpr int kCalidad_JPEG = 85;

bool Lee_JPEG(const char* nombre, TDibIG& imagen, DString& error, TMonitorProc* monitor = nullptr);
// A complete JPEG file in memory (the tiles of the tiled container); the
// name only goes into the error text.
bool Lee_JPEG_Memoria(const uint8_t* datos, size_t n, TDibIG& imagen, DString& error, const char* nombre = "",
                      TMonitorProc* monitor = nullptr);
bool Graba_JPEG(const char* nombre, const TDibIG& imagen, DString& error, int calidad = kCalidad_JPEG);
// The same JPEG file into memory (the tiles of the tiled container); the
// name only goes into the error text.
bool Graba_JPEG_Memoria(const TDibIG& imagen, std::vector<uint8_t>& salida, DString& error, const char* nombre = "",
                        int calidad = kCalidad_JPEG);
bool Lee_PNG(const char* nombre, TDibIG& imagen, DString& error, TMonitorProc* monitor = nullptr);
// A PNG stream in memory (the PNG entries of icon files).
bool Lee_PNG_Memoria(const uint8_t* datos, size_t n, TDibIG& imagen, DString& error);
bool Graba_PNG(const char* nombre, const TDibIG& imagen, DString& error);

// The whole file, bounded; false when it cannot be read.
bool Lee_Fichero_Entero(const char* nombre, std::vector<uint8_t>& datos);
// Bytes to a file through a safe save.
bool Graba_Fichero_Entero(const char* nombre, const uint8_t* datos, size_t n);
