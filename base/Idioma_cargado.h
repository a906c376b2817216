#pragma once
// After every successful load of the program's language file (Idioma_gps.h)
// the shell brings what the toolkit itself shows to the same language.
#include <functional>

// Runs after each successful load, with the language loaded (set at start-up;
// an empty one does nothing).
using TAlCargarIdioma = std::function<void(int idioma)>;
void Pon_Al_Cargar_Idioma(TAlCargarIdioma funcion);
