#pragma once
// What start-up installed in this folder's hooks, for the program's check of
// its start-up wiring.
#include "Punt_grados.h"

// The language-text reader of Pon_Texto_Idioma_Geo, or null.
TTextoIdioma Texto_Idioma_Geo_Instalado();
