#pragma once
// Why an element refused a value. Asigna_Val_Campo answers only true or
// false; an element that has something to tell the user about a refusal
// leaves the text here, on the calling thread, and the editor that asked
// takes it and shows it.
#include "Dstring.h"

// Replaces the text of the last refusal on this thread.
void Pon_Error_Campo(const char* texto);
// The text left since the last call (emptied by taking it).
DString Toma_Error_Campo();
