#pragma once
// The contents of the projection list: every prototype in its fixed order,
// then the user's transverse Mercator files. TListaProyecciones::Llena
// (declared with the list) is defined here.
#include "Proyecciones.h"

// The numbers of the fixed prototypes, in list order.
inline constexpr int Numeros_Prototipos[] = {19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 21, 22, 18, 25};
// The number of the first user file.
inline constexpr int Primer_Numero_Usuario = 100;
