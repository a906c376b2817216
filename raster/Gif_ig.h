#pragma once
// GIF files (GIF87a and GIF89a with their variable-length LZW codes) read into
// and written from palette images. The reader takes the first image of the
// file with its local or global colour table, interlacing and the
// transparent index of a graphic control extension (whose table entry
// becomes white); the writer makes a single-image GIF87a file with one
// graphic control extension, top picture row first whatever the row order.
// Every length read from a file is bounded by what the file holds.
#include "Dib_ig.h"
#include "Dstring.h"

// False with "Error opening gif:", "Error 2 opening gif" (not a GIF) or
// "Error 3 opening gif" (the image cannot be made) directly followed by the
// name. A broken code stream leaves a partly decoded image and succeeds.
bool Lee_GIF(const char* nombre, TDibIG& imagen, DString& error);
// Images of 8 bits per pixel or fewer only; false when the file cannot be
// written.
bool Graba_GIF(const char* nombre, const TDibIG& imagen);
