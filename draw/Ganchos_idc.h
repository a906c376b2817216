#pragma once
// What start-up installed in this folder's hooks, for the program's check of
// its start-up wiring.
#include "Color_variable.h"

// The data-field texts of Instala_Textos_Campo, or null.
TTextosCampo Textos_Campo_Instalados();
