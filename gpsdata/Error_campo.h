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

// Likewise for a container that refuses an element handed to its
// Anyade_Elemento (which answers only a count): the reason is left here for
// the window that asked to show.
void Pon_Error_Anyade(const char* texto);
DString Toma_Error_Anyade();
